/*
 * ModState: the running mod and what the application knows of the others:
 * its name and content folders, the settings and level paths, the language,
 * the custom games found under "Mods/", their server-list icons and intro
 * movies, and the world size content sets. The application object owns one;
 * the mod operations (SetupMods.cpp) and the content's game.* commands fill
 * it:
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
    std::string m_currentModName = "Halvo";
    std::string m_currentModPath = "mods/Halvo/";
    std::string m_defaultModName = "Halvo";
    std::string m_settingsPath = "mods/Halvo/";
    std::string m_levelPath = "Levels/coastRidge/";
    std::string m_language = "English";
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
