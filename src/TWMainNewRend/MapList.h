/*
 * The map list the server runs through: its levels in order, the mods they
 * come from, the current level and the next level a command chose. Console
 * lines of "Settings/maplist.con" fill it; the file is written back as the
 * same lines:
 *
 *     maps.add("Ridgeway", GPM_CQ, "Halvo");                  // game.addLevel
 *     const LevelRecord& after = maps.following(true);        // the one after current
 *     std::string text = maps.fileText(after);                // the file's lines
 *
 * Map and mod names become folder and file names: checkLevelNames refuses
 * the ones that could leave their folder.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "TWGame/GameApplication.h"

namespace tovi::tw {

// False (and a Warning naming the command) for a map or mod name holding '/',
// '\\', ':', ".." or a control character.
bool checkLevelNames(const std::string& map, const std::string& mod, const char* command);

struct MapList {
    std::vector<LevelRecord> levels;
    std::set<std::string> mods;
    LevelRecord current;
    // Empty until a command sets it.
    LevelRecord next;

    // Appends the level; false (nothing added) for unsafe names.
    bool add(const std::string& map, int gamePlayMode, const std::string& modeName, const std::string& mod);
    // The next level when one is set, else the level after the current one
    // in the list; past the end the first with wrap, else none.
    const LevelRecord& following(bool wrap) const;
    // One "game.addLevel" line per level, then "game.setCurrentLevel" with
    // the given level unless it is none.
    std::string fileText(const LevelRecord& currentLine) const;
};

} // namespace tovi::tw
