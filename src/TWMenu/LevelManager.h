/*
 * The level manager: the levels of the running mod as the menus show them.
 * When the menus start it lists the folders below "Levels/" (loose and in
 * mounted archives) and keeps one record per level: its names, pictures,
 * single-player flags and game types found on disk, and the briefing,
 * debriefing and loading texts that the level's own "Menu/init.con" writes
 * through the level-text commands of the console object "game" while the
 * level is added (they always write the current level).
 *
 *     LevelManager levels;                     // the menu host's, from its start on
 *     levels.parseDirectory("Levels/");
 *     if (const MenuLevelRecord* level = levels.findLevel("coast ridge"))
 *         ... level->loadPicture, level->allied.hints ...
 *     levels.hasGameType(GPM_CQ, "coastRidge");
 *
 * Main thread only.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tovi::tw {

// Briefing texts of one side.
struct SideBriefing {
    std::string campaign;
    std::string skirmish;
    std::string objectives;
    std::string hints;
};

// Debriefing texts of one side.
struct SideDebriefing {
    std::string majorVictory;
    std::string minorVictory;
    std::string majorDefeat;
    std::string minorDefeat;
};

struct MultiplayerBriefing {
    std::string objectives;
    std::string mapType;
};

// Texts of objective mode.
struct ObjectiveTexts {
    std::string briefing;
    std::string alliedVictory;
    std::string alliedDefeat;
    std::string axisVictory;
    std::string axisDefeat;
};

struct MenuLevelRecord {
    // Found by the discovery.
    std::string displayName; // folder name, "_" as blanks, upper case
    std::string folderName;
    std::string root;        // the folder holding the level folders ("Levels/")
    std::string thumbnail;   // "../../<root><folder>/Menu/thumbnail.dds" (or .tga), else empty
    std::string briefingPicture;
    bool alliedSinglePlayer = false;
    bool axisSinglePlayer = false;
    std::vector<std::string> gameTypes; // "GameTypes" entries without ".con"

    // Written by the level's menu script.
    std::string loadPicture; // else "Menu/Load.tga" of the level when it exists
    std::string mapId;       // the game (mod) the level belongs to
    std::string serverInfoIcon;
    std::string backgroundMusic; // the loading screen's, relative to the mod folder
    SideBriefing allied;
    SideBriefing axis;
    MultiplayerBriefing multiplayerBriefing;
    SideDebriefing alliedDebriefing;
    SideDebriefing axisDebriefing;
    ObjectiveTexts objective;
    // Set: the texts are lexicon keys.
    bool localized = false;
};

class LevelManager {
public:
    // Folder names longer than this are not levels.
    static constexpr size_t c_maxFolderName = 127;

    // Empty.
    LevelManager() = default;
    LevelManager(const LevelManager&) = delete;
    LevelManager& operator=(const LevelManager&) = delete;

    // Adds every level below the root ("Levels/"), in the order of their
    // localised names; folders whose localised names are equal (ignoring
    // case) give one level.
    void parseDirectory(const std::string& root);
    // Discovers one level and appends its record, which becomes the current
    // level while its menu script runs.
    void addLevel(const std::string& root, const std::string& folder);

    // The first record whose folder or display name equals the name, ignoring case.
    MenuLevelRecord* findLevel(const std::string& name);
    // Whether the level lists the game type of the game play mode (ignoring case).
    bool hasGameType(int mode, const std::string& levelName);
    // 1 "ctf", 2 "conquest", 3 "tdm", 4 "coop", 5 "objectivemode"; else empty.
    static std::string getGameTypeName(int mode);

    // In the order added; the records live as long as the manager.
    const std::vector<std::unique_ptr<MenuLevelRecord>>& getLevels() const { return m_levels; }
    // Every game type of any level, once each, in the order found.
    const std::vector<std::string>& getGameTypes() const { return m_gameTypes; }

    // The record the level-text commands write; null before the first level.
    MenuLevelRecord* getCurrentLevel() { return m_currentLevel; }
    void setCurrentLevel(MenuLevelRecord* level) { m_currentLevel = level; }
    MenuLevelRecord* getChosenSkirmishLevel() { return m_chosenSkirmishLevel; }
    void setChosenSkirmishLevel(MenuLevelRecord* level) { m_chosenSkirmishLevel = level; }

private:
    // "../../<root><folder>/Menu/<base>.dds", else the .tga, else empty.
    static std::string menuPicture(const std::string& levelPath, const std::string& base);
    void addGameTypes(MenuLevelRecord& level, const std::string& levelPath);

    MenuLevelRecord* m_currentLevel = nullptr;
    MenuLevelRecord* m_chosenSkirmishLevel = nullptr;
    std::vector<std::unique_ptr<MenuLevelRecord>> m_levels;
    std::vector<std::string> m_gameTypes;
};

} // namespace tovi::tw
