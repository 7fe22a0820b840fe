/*
 * ModState: the running mod and what the application knows of the others:
 * its name and content folders, the settings and level paths, the language,
 * the custom games found under "Mods/", their server-list icons and intro
 * movies, and the world size content sets. The application object owns one;
 * its start-up and the content's game.* commands fill it:
 *
 *     const ModState& mods = theSetup->mods();
 *     std::string init = mods.m_currentModPath + "init.con";
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovi::tw {

// A mod as its "init.con" describes it: the running one, or a custom game
// found under "Mods/".
struct CustomGameRecord {
    std::string modName;
    std::string name;
    std::string serverInfoIcon;
    std::string version;
    std::string url;
    std::string info;
    // Content directories, each ending in "/" as init.con names them.
    std::vector<std::string> modPaths;
    uint32_t scriptCrc = 0;
};

struct ModState {
    // Reads each mod's "init.con" under "Mods/" for its record.
    bool loadCustomGames();
    // While loadCustomGames reads a mod, the path goes to its record;
    // otherwise, while the localised texts are not loaded, it is kept and
    // its lexicon loaded.
    void addModPath(const std::string& path);
    // The custom game of that name, else the running mod's record.
    const CustomGameRecord& findModName(const std::string& name) const;
    // Whether a server of mod1 or mod2 can be played here: the running mod,
    // no mod named, or a custom game found.
    bool isModAvailable(const std::string& mod1, const std::string& mod2) const;
    // The server list icon of a mod (cached per name).
    std::string getServerInfoIcon(const std::string& modName);
    void setNextMod(const std::string& name);
    // Mounts the named mod's archives from each of its content directories,
    // then the running mod's menu archive and level folders.
    void mountArchives(const std::string& modName);
    void setIntroMoviePath(const std::string& key, const std::string& path);
    std::string getIntroMoviePath(const std::string& key) const;
    // Sets the world size and the object manager's grid over it.
    void setWorldSize(int size);

    std::string m_currentModName = "Halvo";
    std::string m_currentModPath = "mods/Halvo/";
    std::string m_defaultModName = "Halvo";
    std::string m_settingsPath = "mods/Halvo/";
    std::string m_levelPath = "Levels/coastRidge/";
    std::string m_language = "English";
    int m_languageId = 9;
    // The current mod's name, "halvo" without one.
    std::string m_productId;
    // The installed product: "Halvo", or the expansion "REdaz1" or "VIrev2".
    std::string m_productFlavour = "Halvo";
    // While clear, game.addModPath loads the mod's localised texts too.
    bool m_localizedTextsLoaded = true;

    CustomGameRecord m_modRecord{"Halvo", {}, {}, {}, {}, {}, {}, 0};
    std::vector<CustomGameRecord> m_customGames;
    // While loadCustomGames runs the mods' "init.con" files.
    bool m_customGameScan = false;
    std::vector<std::string> m_modPaths;
    std::map<std::string, std::string> m_modServerInfoIcons;
    std::map<std::string, std::string> m_introMovies;
    std::string m_defaultIntroMovie;
    float m_worldSizeValue = 4096.0f;
    int m_worldSize = 4096;
    // The mod setNextMod names.
    std::string m_nextModName;
    std::map<std::string, std::string> m_serverInfoIconCache;
};

} // namespace tovi::tw
