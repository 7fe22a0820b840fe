/*
 * The start-up's look at the map list: before the engine runs, a dedicated
 * or hosting process reads "Settings/maplist.con" as plain words to learn
 * which mod and play mode its current level needs, so that the right mod's
 * archives are mounted:
 *
 *     MapListCurrentLevel level = scanMapListCurrentLevel(text);
 *     if (level.complete) ... level.mode, level.mod
 *
 * Only the first "game.setCurrentLevel" (any case) counts; the words are
 * separated by white space and carry no quoting.
 */
#pragma once

#include <cstddef>
#include <string>

namespace tovi::tw {

struct MapListCurrentLevel {
    // The command word was seen.
    bool found = false;
    // Map, mode and mod all follow it, each short and free of control bytes.
    bool complete = false;
    std::string map;
    std::string mode;
    std::string mod;
};

// Longer words than this cannot be a map, mode or mod name.
constexpr size_t c_maxMapListWord = 255;

MapListCurrentLevel scanMapListCurrentLevel(const std::string& text);

} // namespace tovi::tw
