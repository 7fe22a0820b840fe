/*
 * Finds the current level in the map list's text without running it as a script. One position
 * moves through the text word by word, so the search for the command and the reading of its three
 * values continue from the same place.
 */
#include "TWMainNewRend/MapListScan.h"

#include <cctype>

#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

namespace {

// The cast matters: isspace is undefined for negative values, which a plain char can hold for
// bytes above 0x7f.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next white-space separated word at or after pos; false at the end.
bool nextWord(const std::string& text, size_t& pos, std::string& word)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return false;
    const size_t begin = pos;
    while (pos < text.size() && !isBlank(text[pos]))
        ++pos;
    word.assign(text, begin, pos - begin);
    return true;
}

bool isPlainWord(const std::string& word)
{
    if (word.empty() || word.size() > c_maxMapListWord)
        return false;
    for (char c : word) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

} // namespace

MapListCurrentLevel scanMapListCurrentLevel(const std::string& text)
{
    MapListCurrentLevel level;
    size_t pos = 0;
    std::string word;
    while (nextWord(text, pos, word)) {
        if (kov2::compareNoCase(word, "game.setcurrentlevel") != 0)
            continue;
        level.found = true;
        std::string* fields[] = {&level.map, &level.mode, &level.mod};
        size_t taken = 0;
        for (std::string* field : fields) {
            if (!nextWord(text, pos, *field))
                break;
            ++taken;
        }
        // With only "game.setCurrentLevel Ridgeway GPM_CQ", taken is 2: found is true and complete
        // false, yet map and mode stay filled, so callers must check complete.
        level.complete = taken == 3 && isPlainWord(level.map) && isPlainWord(level.mode) && isPlainWord(level.mod);
        break;
    }
    return level;
}

} // namespace tovi::tw
