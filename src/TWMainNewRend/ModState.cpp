// Mods: the custom games under "Mods/", mod paths, archive mounting, and the
// intro movie table and world size the menus and the world read.
#include "TWMainNewRend/ModState.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/ServerSettings.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_modStateSource = "TWMainNewRend\\Setup";

// Mounted from each content directory, in this order: an earlier archive is
// searched first, so a "_001" patch overrides its base.
const char* const c_modArchives[] = {
    "Shaders.rfa",      "Objects.rfa", "Animations.rfa", "Font.rfa",     "TreeMesh.rfa",
    "Texture_001.rfa",  "Texture.rfa", "Sound_001.rfa",  "Sound.rfa",    "StandardMesh_001.rfa",
    "StandardMesh.rfa", "Ai.rfa",      "AiMeshes.rfa",   "Menu_001.rfa", "Common.rfa",
};

constexpr const char* c_unknownGameIcon = "Menu/serverInfo/unknown_game.tga";

bool isNoMod(const std::string& name) { return name.empty() || name == "(NONE)"; }

} // namespace

// Either name being the running mod's, or meaning no mod, settles it at once. Otherwise mod1 is
// looked for in m_customGames, so the answer depends on loadCustomGames having filled that list.
bool ModState::isModAvailable(const std::string& mod1, const std::string& mod2) const
{
    if (m_currentModName == mod1 || m_currentModName == mod2 || isNoMod(mod1) || isNoMod(mod2))
        return true;
    for (const CustomGameRecord& game : m_customGames)
        if (compareNoCase(game.modName, mod1) == 0)
            return true;
    return false;
}

// Tries in order the fixed multiMod icon, the cached answer, an icon file in the mod's folder, and
// the unknown-game icon. The last goes only to a name that is neither "no mod", the base game nor
// a listed custom game. Those three get an empty string, which is cached like any other result.
std::string ModState::getServerInfoIcon(const std::string& modName)
{
    if (modName == "multiMod")
        return "Menu/serverInfo/menu_icon_maps_16x16.dds";
    auto cached = m_serverInfoIconCache.find(modName);
    if (cached != m_serverInfoIconCache.end())
        return cached->second;
    std::string icon;
    for (const char* file : {"serverInfo.dds", "serverInfo.tga"}) {
        const std::string path = "Mods/" + modName + "/" + file;
        // The name check comes first so that a refused name never reaches the file lookup. A
        // folder "Foo" holding serverInfo.dds gives "../../Mods/Foo/serverInfo.dds", and the .tga
        // is then not looked for.
        if (isSafeLevelName(modName) && io::fileManager != nullptr && io::fileManager->exists(path)) {
            icon = "../../" + path;
            break;
        }
    }
    if (icon.empty() && !isNoMod(modName) && compareNoCase(modName, "Halvo") != 0) {
        bool custom = false;
        for (const CustomGameRecord& game : m_customGames)
            custom = custom || compareNoCase(game.modName, modName) == 0;
        if (!custom)
            icon = c_unknownGameIcon;
    }
    m_serverInfoIconCache[modName] = icon;
    return icon;
}

void ModState::setNextMod(const std::string& name)
{
    DebugMessage(DTDebug, c_modStateSource, __LINE__) << "setting next mod to " << name;
    m_nextModName = name;
}

bool ModState::loadCustomGames()
{
    // The scan uses m_modRecord as its scratch record, because addModPath writes there while
    // m_customGameScan is set. The running mod's record is therefore copied out first and put back
    // at the end, also when the listing fails.
    const CustomGameRecord running = m_modRecord;
    m_customGameScan = true;
    io::mainConsole->setCrcEnabled(true);
    m_customGames.clear();
    std::vector<FileInfo> entries;
    const bool listed = io::fileManager != nullptr && io::fileManager->listDirectory("Mods", false, entries) != 0;
    DebugMessage(DTWarning, c_modStateSource, __LINE__) << "number of custom games found: " << entries.size();
    if (listed) {
        for (const FileInfo& entry : entries) {
            m_modRecord = CustomGameRecord();
            // A listed "Mods/Foo" has its last slash at index 4, so the folder becomes "Foo"; a
            // name without a slash is kept whole.
            const std::string name = entry.name;
            // A listing names entries below "Mods"; keep the last component.
            const std::string folder =
                name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
            if (!isSafeLevelName(folder))
                continue;
            const std::string init = "Mods/" + folder + "/init.con";
            if (!io::fileManager->exists(init))
                continue;
            // Starting each script from a reset checksum keeps scriptCrc from depending on the
            // mods scanned before it.
            io::mainConsole->resetCrc();
            std::string result;
            io::mainConsole->run(init, {}, result);
            m_modRecord.scriptCrc = io::mainConsole->getCrc();
            m_modRecord.modName = folder;
            const std::string icon = getServerInfoIcon(folder);
            // The mod joins m_customGames only in the push below, so without an icon file it is
            // answered with the unknown-game icon; the record then holds an empty string instead.
            m_modRecord.serverInfoIcon = icon == c_unknownGameIcon ? std::string() : icon;
            m_customGames.push_back(m_modRecord);
        }
    }
    m_modRecord = running;
    m_customGameScan = false;
    io::mainConsole->setCrcEnabled(false);
    return listed;
}

void ModState::addModPath(const std::string& path)
{
    if (m_customGameScan) {
        m_modRecord.modPaths.push_back(path);
        return;
    }
    if (m_localizedTextsLoaded)
        return;
    m_modPaths.push_back(path);
    // The file name is joined without a separator, so the path must end in "/": "mods/Foo/" loads
    // "mods/Foo/lexiconAll.dat".
    Locale::instance().loadLexicon(path + "lexiconAll.dat", false, false);
}

// The reference points into this object, and loadCustomGames clears the list and reuses
// m_modRecord, so it must not be held across a scan.
const CustomGameRecord& ModState::findModName(const std::string& name) const
{
    for (const CustomGameRecord& game : m_customGames)
        if (compareNoCase(game.modName, name) == 0)
            return game;
    return m_modRecord;
}

void ModState::mountArchives(const std::string& modName)
{
    if (io::fileManager == nullptr)
        return;
    io::fileManager->unmountAll();
    const CustomGameRecord& mod = findModName(modName);
    for (const std::string& path : mod.modPaths) {
        const std::string dir = path.empty() || path.back() == '/' ? path : path + "/";
        DebugMessage(DTWarning, c_modStateSource, __LINE__) << "path to load archives from: " << dir;
        for (const char* archive : c_modArchives)
            io::fileManager->mountArchive(dir, archive);
    }
    io::mainConsole->setCrc(mod.scriptCrc);
    // Menu.rfa is not among c_modArchives, so it comes from the running mod even when another
    // mod's archives were mounted above.
    const CustomGameRecord& current = findModName(m_currentModName);
    for (const std::string& path : current.modPaths) {
        const std::string dir = path.empty() || path.back() == '/' ? path : path + "/";
        io::fileManager->mountArchive(dir, "Menu.rfa");
        io::fileManager->addMergeDirectory(dir, "Levels/", std::string());
    }
}

void ModState::setIntroMoviePath(const std::string& key, const std::string& path)
{
    DebugMessage(DTDebug, c_modStateSource, __LINE__) << "JJJJJ0 " << key << " " << path;
    // emplace does not overwrite: the first path set for a key stays.
    m_introMovies.emplace(key, path);
}

std::string ModState::getIntroMoviePath(const std::string& key) const
{
    auto found = m_introMovies.find(key);
    return found != m_introMovies.end() ? found->second : m_defaultIntroMovie;
}

// The grid spans (0, 0) to (size, size), so 2048 covers 2048 x 2048. Without an object manager
// only the two stored values change.
void ModState::setWorldSize(int size)
{
    m_worldSizeValue = float(size);
    m_worldSize = size;
    if (world::objectManager != nullptr)
        world::objectManager->initGrid(Vec2(0.0f, 0.0f), Vec2(float(size), float(size)), 7,
                                       Vec3(0.0f, 200.0f, 2000.0f));
}

} // namespace tovi::tw
