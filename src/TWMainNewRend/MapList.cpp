/*
 * Keeps the server's level rotation and works out what comes after the current level. Names are
 * checked before a level enters the list. The stored records then serve both the choice of the
 * following level and the text written back as console commands.
 */
#include "TWMainNewRend/MapList.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_mapListSource = "TWMainNewRend\\Setup";

std::string levelLine(const char* command, const LevelRecord& level)
{
    return std::string("game.") + command + " " + level.map + " " + gamePlayModeName(level.gamePlayMode) + " " +
           level.mod + "\n";
}

} // namespace

bool checkLevelNames(const std::string& map, const std::string& mod, const char* command)
{
    if (isSafeLevelName(map) && isSafeLevelName(mod))
        return true;
    DebugMessage(DTWarning, c_mapListSource, __LINE__)
        << command << " refused: a map or mod name holds '/', '\\', ':', \"..\" or a control character";
    return false;
}

// The name check comes first, so a refused level leaves both containers untouched. A level added
// twice is listed twice, while its mod is held once. modeName only feeds the log line.
bool MapList::add(const std::string& map, int gamePlayMode, const std::string& modeName, const std::string& mod)
{
    if (!checkLevelNames(map, mod, "game.addLevel"))
        return false;
    levels.push_back({map, gamePlayMode, mod});
    mods.insert(mod);
    DebugMessage(DTWarning, c_mapListSource, __LINE__)
        << "added map='" << map << "' gpm=" << modeName << " mod=" << mod << " to maplist";
    return true;
}

const LevelRecord& MapList::following(bool wrap) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const LevelRecord none;
    if (!next.map.empty())
        return next;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] == current) {
            if (i + 1 < levels.size())
                return levels[i + 1];
            break;
        }
    }
    // Reached when current is last or not in the list at all.
    if (wrap && !levels.empty())
        return levels.front();
    return none;
}

std::string MapList::fileText(const LevelRecord& currentLine) const
{
    std::string text;
    for (const LevelRecord& level : levels)
        text += levelLine("addLevel", level);
    // An empty current-level line would read back as a broken command.
    if (!currentLine.map.empty())
        text += levelLine("setCurrentLevel", currentLine);
    return text;
}

} // namespace tovi::tw
