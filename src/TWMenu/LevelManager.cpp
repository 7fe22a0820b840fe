/*
 * Turns the folders below a levels root into the records the menus read. parseDirectory filters
 * and orders the folders and hands each chosen one to addLevel, which fills a record from disk,
 * makes it the current level, runs its menu script and appends it. The script has no direct link
 * to the record: it writes through m_currentLevel, so that pointer must be set before the script
 * runs. findLevel and hasGameType then answer from the finished records. The file manager and
 * console are globals that may be null, and their uses here are guarded.
 */
#include "TWMenu/LevelManager.h"

#include <algorithm>
#include <array>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_levelManagerSource = "TWMenu\\LevelManager";

// The menus resolve pictures from their own folder, two levels below the root.
constexpr const char* c_menuRelative = "../../";

// Folds only A to Z, so u"Coast" equals u"COAST" while accented letters must match exactly.
// Lengths are compared first, which lets the loop index both strings with one counter.
bool equalsNoCase16(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Accepts both slash kinds: "Levels/coast_ridge" gives "coast_ridge", and a name without a slash
// comes back whole.
std::string lastComponent(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool fileExists(const std::string& name) { return io::fileManager != nullptr && io::fileManager->exists(name); }

// "coast_ridge" becomes "COAST RIDGE". findLevel accepts either form.
std::string displayNameOf(const std::string& folder)
{
    std::string name = folder;
    std::replace(name.begin(), name.end(), '_', ' ');
    toUpper(name);
    return name;
}

// A folder name a level may have: the name goes into paths, scripts and
// the menus' texts.
bool isLevelFolderName(const std::string& name)
{
    return name.size() <= LevelManager::c_maxFolderName && isPrintableText(name);
}

// Keeps the folder beside its localised name, because levels are ordered by the latter but added
// by the former.
struct LevelFolder {
    std::string folder;
    std::u16string localizedName;
};

} // namespace

void LevelManager::parseDirectory(const std::string& root)
{
    std::vector<FileInfo> entries;
    if (io::fileManager == nullptr || io::fileManager->listDirectory(root, false, entries) == 0) {
        DebugMessage(DTError, c_levelManagerSource, __LINE__) << "No directories found!";
        return;
    }
    std::vector<LevelFolder> folders;
    for (const FileInfo& entry : entries) {
        if (!entry.isDirectory)
            continue;
        const std::string folder = lastComponent(entry.name);
        if (!isLevelFolderName(folder)) {
            DebugMessage(DTWarning, c_levelManagerSource, __LINE__)
                << "Level folder skipped, its name is longer than " << c_maxFolderName
                << " characters or holds control characters: " << quotedText(folder);
            continue;
        }
        DebugMessage(DTDebug, c_levelManagerSource, __LINE__)
            << "Parsing directory, looking for levels: " << root << "/" << folder;
        // The lexicon gives the key itself back when it has no text for it.
        folders.push_back({folder, Locale::instance().getWString(folder)});
    }
    std::vector<std::u16string> order;
    for (const LevelFolder& entry : folders)
        order.push_back(entry.localizedName);
    // Sorts by UTF-16 code unit, so capitals come before small letters and accented letters after
    // "z".
    std::sort(order.begin(), order.end());
    std::vector<std::u16string> added;
    for (const std::u16string& name : order) {
        for (const LevelFolder& entry : folders) {
            if (entry.localizedName != name)
                continue;
            // Tested inside the inner loop because several folders can share one name. For "COAST"
            // and "Coast" the capitals sort first and add their folder; the second name then
            // matches an entry in added and is skipped. Among identical names the folder listed
            // first wins.
            if (std::any_of(added.begin(), added.end(), [&](const std::u16string& a) { return equalsNoCase16(a, name); }))
                continue;
            addLevel(root, entry.folder);
            added.push_back(name);
        }
    }
}

// Looks for the .dds before the .tga. The file is tested by its path from the root, but the
// returned path carries the menu prefix, so the result cannot be passed to fileExists again.
std::string LevelManager::menuPicture(const std::string& levelPath, const std::string& base)
{
    const std::string folder = levelPath + "/Menu/";
    for (const char* extension : {".dds", ".tga"})
        if (fileExists(folder + base + extension))
            return c_menuRelative + folder + base + extension;
    return std::string();
}

// Fills the level's own list and the list shared by all levels. The last four characters are cut,
// so "conquest.con" gives "conquest"; a name shorter than four gives an empty type instead of
// letting the unsigned size wrap.
void LevelManager::addGameTypes(MenuLevelRecord& level, const std::string& levelPath)
{
    std::vector<FileInfo> entries;
    if (io::fileManager == nullptr)
        return;
    io::fileManager->listDirectory(levelPath + "/GameTypes", false, entries);
    for (const FileInfo& entry : entries) {
        const std::string name = lastComponent(entry.name);
        DebugMessage(DTDebug, c_levelManagerSource, __LINE__) << "found gametype:" << name;
        // The entries are mode scripts: "<type>.con".
        const std::string type = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
        level.gameTypes.push_back(type);
        if (std::find(m_gameTypes.begin(), m_gameTypes.end(), type) == m_gameTypes.end())
            m_gameTypes.push_back(type);
    }
}

void LevelManager::addLevel(const std::string& root, const std::string& folder)
{
    // Joined without a separator, so the root must end in a slash: "Levels/" and "coast_ridge"
    // give "Levels/coast_ridge".
    const std::string levelPath = root + folder;
    auto level = std::make_unique<MenuLevelRecord>();
    level->displayName = displayNameOf(folder);
    level->folderName = folder;
    level->root = root;
    level->thumbnail = menuPicture(levelPath, "thumbnail");
    // The raw pointer stays valid after the record is moved into m_levels, since only the
    // unique_ptr moves and not the record. After parseDirectory the level added last is still
    // current.
    m_currentLevel = level.get();
    level->alliedSinglePlayer = fileExists(levelPath + "/SinglePlayerAllied.con");
    level->axisSinglePlayer = fileExists(levelPath + "/SinglePlayerAxis.con");
    addGameTypes(*level, levelPath);
    level->briefingPicture = menuPicture(levelPath, "briefing");

    // The level's own script fills the current record through the
    // level-text commands.
    const std::string script = levelPath + "/Menu/init.con";
    if (io::mainConsole != nullptr && fileExists(script)) {
        std::string result;
        io::mainConsole->run(script, std::array<std::string, 8>{}, result);
    }
    const std::string loadPicture = levelPath + "/Menu/Load.tga";
    // Must follow the script: a picture the script chose wins, and the default file is used only
    // when the field is still empty.
    if (level->loadPicture.empty() && fileExists(loadPicture))
        level->loadPicture = c_menuRelative + loadPicture;

    DebugMessage(DTDebug, c_levelManagerSource, __LINE__)
        << "Adding level: " << level->displayName << " in directory: " << levelPath;
    m_levels.push_back(std::move(level));
}

MenuLevelRecord* LevelManager::findLevel(const std::string& name)
{
    for (const std::unique_ptr<MenuLevelRecord>& level : m_levels)
        if (equalsNoCase(level->folderName, name) || equalsNoCase(level->displayName, name))
            return level.get();
    return nullptr;
}

bool LevelManager::hasGameType(int mode, const std::string& levelName)
{
    const MenuLevelRecord* level = findLevel(levelName);
    const std::string type = getGameTypeName(mode);
    // The empty check matters because addGameTypes can store an empty type, which would otherwise
    // match an unknown mode.
    if (level == nullptr || type.empty())
        return false;
    return std::any_of(level->gameTypes.begin(), level->gameTypes.end(),
                       [&](const std::string& t) { return equalsNoCase(t, type); });
}

std::string LevelManager::getGameTypeName(int mode)
{
    static const char* const names[] = {"ctf", "conquest", "tdm", "coop", "objectivemode"};
    // Modes count from 1, so 2 reads names[1], "conquest"; the range test keeps the index within 0
    // to 4.
    return mode >= 1 && mode <= 5 ? names[mode - 1] : std::string();
}

} // namespace tovi::tw
