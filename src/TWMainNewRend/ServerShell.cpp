// The server shell's operations: levels and the map list, the next level and
// its check, remote administration and its settings file, the content
// checksum files; and the application's level operations that read the map
// list before the engine starts or answer the game through its interface.
#include "TWMainNewRend/ServerShell.h"

#include <cstdio>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformSafeFile.h"
#include "TWMainNewRend/MapListScan.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverShellSource = "TWMainNewRend\\Setup";
constexpr const char* c_mapListFile = "Settings/maplist.con";
// Written by saveAdminSettings and run as a console script by loadAdminSettings, so each line in
// it has to be a valid console command.
constexpr const char* c_adminSettingsFile = "Settings/AdminSettings.con";
constexpr size_t c_maxRemoteAdminPassword = 8;

// The file setNextLevelChecked looks for in a level's gametypes folder to decide whether the level
// supports a mode. Any value without a case of its own falls back to the conquest script, so the
// result is never null.
const char* gameTypeScript(int mode)
{
    switch (mode) {
    case GPM_CTF:
        return "ctf.con";
    case GPM_TDM:
        return "tdm.con";
    case GPM_COOP:
        return "coop.con";
    case GPM_OBJECTIVEMODE:
        return "objectivemode.con";
    default:
        return "conquest.con";
    }
}

// Shared by both refusals: setNextLevel passes the mode name as it was typed, setNextLevelChecked
// the name derived from the mode's number.
void printLevelRefused(const std::string& map, const std::string& mod, const std::string& modeName)
{
    io::mainConsole->print("error: couldn't set the game mode for the level " + map + "\n(in mod " + mod + ") to " +
                           modeName +
                           ".\nEither the level doesn't exist, or it exists but doesn't support\n the specified game "
                           "mode.\n");
}

// A file manager of its own for the level check, so the global mounts stay.
// The holders release in the reverse order of making.
struct LocalFileManager {
    InterfacePtr<IFileManager> manager;
    InterfacePtr<IFileSystem> disk;
    InterfacePtr<IArchiveHandler> archives;

    // The instance is asked for by T's own interface id, which is what makes the cast to T valid.
    // The result can be null, so create tests each holder before going on.
    template <class T>
    static T* make(const char* className)
    {
        return static_cast<T*>(classManager->createInstanceByName(className, T::c_iid, nullptr));
    }

    // Stops at the first part that can't be made and returns false; what was made until then stays
    // in the holders and goes with the struct. The parts are wired together only once all three
    // exist, so the manager is ready for use only after true.
    bool create()
    {
        manager.assign(make<IFileManager>("tovi.kov2.io.FileManager.Standard"));
        if (!manager) {
            io::mainConsole->print("couldn't initialize filemanager, out of memory?\n");
            return false;
        }
        disk.assign(make<IFileSystem>("tovi.kov2.io.FileSystem.Win32"));
        if (!disk) {
            io::mainConsole->print("couldn't initialize local filesystem, out of memory?\n");
            return false;
        }
        archives.assign(make<IArchiveHandler>("tovi.kov2.io.ArchiveHandler.Flat"));
        if (!archives) {
            io::mainConsole->print("couldn't initialize archive manager, out of memory?\n");
            return false;
        }
        manager->setBaseSystem(disk.get());
        manager->addArchiveHandler(archives.get());
        return true;
    }
};

// The whole file through the host's case-insensitive names: start-up reads
// it before any file manager exists. The size is checked before anything is
// read, and no more than the cap is (a file growing meanwhile is cut there);
// false with the reason in error.
bool readHostTextFile(const std::string& name, size_t cap, std::string& text, std::string& error)
{
    platform::FileHandle file =
        platform::openFile(platform::resolvePath(name), platform::FileDisposition::OpenExisting, true, false);
    if (file == platform::c_invalidFile) {
        error = "couldn't open '" + name + "'";
        return false;
    }
    uint64_t size = 0;
    // A file of exactly cap bytes is accepted: with a cap of 100, size 100 passes and 101 is
    // refused. The cap also has to fit 32 bits, because the read below takes the size as uint32_t.
    if (!platform::fileSize(file, size) || size > cap) {
        platform::closeFile(file);
        error = "'" + name + "' is larger than " + std::to_string(cap) + " bytes";
        return false;
    }
    text.assign(size_t(size), '\0');
    // An empty file skips the read and counts as success with empty text.
    int64_t got = size > 0 ? platform::readFile(file, text.data(), uint32_t(size)) : 0;
    // Closed before the result is looked at, so the failure return below doesn't leak the handle.
    platform::closeFile(file);
    if (got < 0) {
        error = "couldn't read '" + name + "'";
        return false;
    }
    // A file that shrank after the size was taken yields fewer bytes; without this the text would
    // end in the zero bytes it was filled with.
    text.resize(size_t(got));
    return true;
}

} // namespace

// Picks the mod and the game mode from the current level named in the map list. The text is only
// scanned here, not run as a script. Each failure is logged and returns before anything is set, so
// the earlier mod and mode stay in force.
void ServerShell::chooseModFromMapList()
{
    const std::string path = replaceSeparatorsCopy(m_app.mods().m_settingsPath + c_mapListFile, '/');
    DebugMessage(DTWarning, c_serverShellSource, __LINE__) << "setting mod path based on maplist.con (" << path << ")";
    std::string text;
    std::string error;
    // The list is run as a script later, which may not be larger either.
    if (!readHostTextFile(path, Console::c_maxScriptFileSize, text, error)) {
        DebugMessage(DTError, c_serverShellSource, __LINE__) << error;
        return;
    }
    const MapListCurrentLevel level = scanMapListCurrentLevel(text);
    // The mod names a folder that every later path is built on.
    if (!level.complete || !isSafeLevelName(level.mod)) {
        DebugMessage(DTError, c_serverShellSource, __LINE__) << "couldn't find current mod from maplist.con, corrupt file?";
        return;
    }
    // Goes through setGamePlayMode rather than the session directly, so a checksum run keeps the
    // mode from its command line.
    setGamePlayMode(gamePlayModeFromName(level.mode));
    m_app.mods().m_currentModName = level.mod;
    // The name and the path have to change together: a mod "foo" gives the name "foo" and the path
    // "mods/foo/".
    m_app.mods().m_currentModPath = "mods/" + level.mod + "/";
    std::printf("using gpm '%s' mod %s\n from %s\n", level.mode.c_str(), level.mod.c_str(), path.c_str());
    // Standard output may be buffered, for instance when redirected to a file; the flush makes the
    // line appear at once.
    std::fflush(stdout);
}

ServerShell::ServerShell(Setup& app) : m_app(app) { }

ServerShell::~ServerShell() = default;

// The list gets the mode both as a number and as the name it was given by.
bool ServerShell::addMapToMapList(const std::string& map, const std::string& gamePlayModeName, const std::string& mod)
{
    return m_maps.add(map, gamePlayModeFromName(gamePlayModeName), gamePlayModeName, mod);
}

// Refused names leave the current level untouched. True means the names were accepted; in a
// checksum run the overload below still records the command line's level instead of this one.
bool ServerShell::setCurrentLevel(const std::string& map, const std::string& gamePlayModeName, const std::string& mod)
{
    if (!checkLevelNames(map, mod, "game.setCurrentLevel"))
        return false;
    setCurrentLevel(LevelRecord{map, gamePlayModeFromName(gamePlayModeName), mod});
    return true;
}

void ServerShell::setCurrentLevel(const LevelRecord& level)
{
    // A checksum run works on the level its command line names.
    if (m_app.launchOptions().m_contentCrcRequest)
        m_maps.current = LevelRecord{m_app.launchOptions().m_levelName, m_app.launchOptions().m_commandLineGamePlayMode,
                                     m_app.mods().m_currentModName};
    else
        m_maps.current = level;
    // Built from the level just recorded, not from the argument, so in a checksum run the path
    // follows the command line's level too. A map "foo" gives "Levels/foo/".
    m_app.mods().m_levelPath = "Levels/" + m_maps.current.map + "/";
}

// The command line's mode wins over the argument in a checksum run, matching what setCurrentLevel
// does for the level.
void ServerShell::setGamePlayMode(int mode)
{
    const LaunchOptions& launch = m_app.launchOptions();
    m_app.session().m_gamePlayMode = launch.m_contentCrcRequest ? launch.m_commandLineGamePlayMode : mode;
}

// Empties the list before running the script, so levels from an earlier load don't remain beside
// the new ones. The file is then written back with the level that follows, wrapping at the end of
// the list.
void ServerShell::reloadMapList()
{
    m_maps.levels.clear();
    std::string result;
    io::mainConsole->run(m_app.getReadPath("Settings/maplist.con"), {}, result);
    // Without levels there is nothing to write back, and writing would drop
    // a current-level line the file may hold.
    if (!m_maps.levels.empty()) {
        // A copy, since getNextLevel returns a reference and the record is handed on to
        // saveMapList.
        const LevelRecord next = getNextLevel(true);
        saveMapList(&next);
    }
}

const LevelRecord& ServerShell::getNextLevel(bool wrap) const { return m_maps.following(wrap); }

// A null next means the level that follows in the list, with wrapping. The whole text is put
// together before the file is written.
bool ServerShell::saveMapList(const LevelRecord* next)
{
    const std::string text = m_maps.fileText(next != nullptr ? *next : getNextLevel(true));
    if (!writeSettingsFile(m_app.getWritePath(c_mapListFile), text, 0644, false)) {
        io::mainConsole->print("error: couldn't open maplist.con for writing\n");
        return false;
    }
    return true;
}

// The names are checked first because setNextLevelChecked builds mount and file paths from them.
bool ServerShell::setNextLevel(const std::string& map, const std::string& gamePlayModeName, const std::string& mod)
{
    if (!isSafeLevelName(map) || !isSafeLevelName(mod)) {
        printLevelRefused(map, mod, gamePlayModeName);
        return false;
    }
    return setNextLevelChecked(LevelRecord{map, gamePlayModeFromName(gamePlayModeName), mod});
}

// Accepts a level only if its archive or folder holds the script of the wanted mode. It doesn't
// check the names, so a caller with names from outside has to do that first, as setNextLevel does.
// A refusal changes neither the map list file nor the next level.
bool ServerShell::setNextLevelChecked(const LevelRecord& level)
{
    const std::string dir = "mods/" + level.mod + "/";
    const std::string modeName = gamePlayModeName(level.gamePlayMode);
    DebugMessage(DTDebug, c_serverShellSource, __LINE__) << "vuq: creating local filemanager to mount possible cross-mod archive";
    // Lives only for this call: the mounts of a level from another mod go when the function
    // returns.
    LocalFileManager local;
    if (!local.create())
        return false;
    DebugMessage(DTDebug, c_serverShellSource, __LINE__) << "vuq: adding merge director " << dir << " for Levels/";
    local.manager->addMergeDirectory("Mods/" + level.mod + "/", "Levels/", level.map);
    const char* script = gameTypeScript(level.gamePlayMode);
    DebugMessage(DTDebug, c_serverShellSource, __LINE__)
        << "vuq: checking to see if " << dir << level.map << ".rfa" << " has " << script;
    // For a map "foo" in GPM_CTF the file looked for is "Levels/foo/gametypes/ctf.con".
    if (!local.manager->exists("Levels/" + level.map + "/gametypes/" + script)) {
        printLevelRefused(level.map, level.mod, modeName);
        return false;
    }
    // The result isn't used: if the file can't be written, saveMapList prints the error and the
    // level still becomes the next one in memory.
    saveMapList(&level);
    m_maps.next = level;
    io::mainConsole->print("next level is " + level.map + " " + modeName + " " + level.mod + "\n");
    return true;
}

// Does nothing when the game doesn't offer the server administration interface.
void ServerShell::runNextLevel()
{
    if (auto* server = queryInterfaceAs<world::IGameServerAdministration>(m_app.getGame()))
        server->runNextLevel();
}

// A restart is a change to the level already running. The current level becomes the next one
// first, which also writes it to the map list file, and then the game is told to move on.
void ServerShell::restartServer()
{
    setNextLevelChecked(m_maps.current);
    runNextLevel();
}

// A password over the limit is refused without a log line, one with unfit characters with a
// warning; 8 characters pass, 9 don't. A refusal leaves an earlier password and its state as they
// were.
bool ServerShell::enableRemoteAdmin(const std::string& password)
{
    if (password.size() > c_maxRemoteAdminPassword)
        return false;
    if (!isSafeCredential(password)) {
        DebugMessage(DTWarning, c_serverShellSource, __LINE__)
            << "Remote admin not enabled: the password holds a blank, a double quote or a control character";
        return false;
    }
    // Kept here whether or not the game takes the call below, because saveAdminSettings writes its
    // line from these two fields.
    m_remoteAdminEnabled = true;
    m_remoteAdminPassword = password;
    if (auto* game = queryInterfaceAs<world::IGameRemoteAdministration>(m_app.getGame()))
        game->enableRemoteAdmin(password);
    return true;
}

// The password field keeps its value; the cleared flag alone keeps it out of the next saved file.
void ServerShell::disableRemoteAdmin()
{
    m_remoteAdminEnabled = false;
    if (auto* game = queryInterfaceAs<world::IGameRemoteAdministration>(m_app.getGame()))
        game->disableRemoteAdmin();
}

void ServerShell::loadAdminSettings()
{
    DebugMessage(DTDebug, c_serverShellSource, __LINE__) << "Setup::loadAdminSettings";
    // Cleared before the script runs, because the file has lines only for what is enabled. Without
    // this, a feature missing from the file would stay on from before.
    m_remoteConsoleRequested = false;
    m_remoteAdminEnabled = false;
    m_remoteAdminPassword.clear();
    std::string result;
    io::mainConsole->run(m_app.getReadPath(c_adminSettingsFile), {}, result);
}

// The voting values are read from the running game, so without its administration interface
// nothing is written and the file on disk stays as it is.
bool ServerShell::saveAdminSettings()
{
    DebugMessage(DTDebug, c_serverShellSource, __LINE__) << "Setup::saveAdminSettings";
    auto* server = queryInterfaceAs<world::IGameServerAdministration>(m_app.getGame());
    if (server == nullptr)
        return false;
    std::string text;
    // The password stands as a bare word on the script line, which is why enableRemoteAdmin
    // refuses blanks and double quotes.
    if (m_remoteAdminEnabled)
        text += "admin.enableRemoteAdmin " + m_remoteAdminPassword + "\n";
    if (m_remoteConsoleRequested)
        text += "admin.enableRemoteConsole " + m_remoteConsoleUser + " " + m_remoteConsolePassword + " " +
            std::to_string(m_remoteConsolePort) + "\n";
    text += formatString("admin.enableMapVote %d\n", server->isVoteEnabled(world::VTMap, 1) ? 1 : 0);
    text += formatString("admin.enableKickPlayerVote %d\n", server->isVoteEnabled(world::VTKick, 1) ? 1 : 0);
    text += formatString("admin.enableKickTeamPlayerVote %d\n", server->isVoteEnabled(world::VTKickTeam, 1) ? 1 : 0);
    // %f writes six decimals, so a majority of 0.6 becomes "0.600000".
    text += formatString("admin.voteMapMajority %f\n", double(server->getVoteMajority(world::VTMap, 1)));
    text += formatString("admin.voteKickPlayerMajority %f\n", double(server->getVoteMajority(world::VTKick, 1)));
    text += formatString("admin.voteKickTeamPlayerMajority %f\n", double(server->getVoteMajority(world::VTKickTeam, 1)));
    text += formatString("admin.votingTime %f\n", double(server->getVotingTime()));
    // True when the text holds at least one password. The file mode is 0600, the owner's access
    // only, in either case.
    const bool secret = m_remoteAdminEnabled || m_remoteConsoleRequested;
    return writeSettingsFile(m_app.getWritePath(c_adminSettingsFile), text, 0600, secret);
}

// Writes one command line per level of the current mod, each starting a separate checksum run.
// Levels of other mods, compared without regard to case, and levels with unfit names are left out;
// if none remain, the batch file is written empty. The application is told to quit whether or not
// the write succeeded.
bool ServerShell::writeContentCrcBatch(const std::vector<LevelRecord>& levels)
{
    std::string text;
    for (const LevelRecord& level : levels) {
        if (compareNoCase(level.mod, m_app.mods().m_currentModName) != 0 || !isSafeLevelName(level.map))
            continue;
        text += "Halvo_r.exe +getContentCRC 1 +hostServer 1 +restart 1 +level " + level.map + " +gamePlayMode " +
                gamePlayModeName(level.gamePlayMode) + " +game " + level.mod + "\n";
    }
    bool written = writeWholeFile("getcrc-" + m_app.mods().m_currentModName + ".bat", text, 0644);
    m_app.setQuit();
    return written;
}

// The names go into a path and into one script line: a separator, ".." or a
// line end in either is refused.
bool ServerShell::writeContentCrc(uint32_t crc)
{
    const std::string path = "mods/" + m_app.mods().m_currentModName + "/contentCrc32.con";
    // The map is the one setCurrentLevel took from the command line, and the checksum is written
    // in decimal: mod "foo", map "bar" and 255 give "game.addContentCrc32 foo bar", the mode's
    // name and "255".
    const std::string line = "game.addContentCrc32 " + m_app.mods().m_currentModName + " " +
        m_maps.current.map + " " + gamePlayModeName(m_app.launchOptions().m_commandLineGamePlayMode) + " " +
        std::to_string(crc) + "\n";
    bool written = false;
    if (m_app.mods().m_currentModName.empty() || !isSafeLevelName(m_app.mods().m_currentModName) ||
        !isSafeLevelName(m_maps.current.map)) {
        DebugMessage(DTWarning, c_serverShellSource, __LINE__) << "Couldn't write the content checksum: unsafe mod or level name";
    } else {
        std::string base, name;
        splitOwnFilePath(path, base, name);
        // Appending keeps the lines of earlier runs, so the runs started from the batch file build
        // up one file, a level at a time.
        written = platform::appendLineBelow(base, name, line, 0644);
        if (!written)
            DebugMessage(DTWarning, c_serverShellSource, __LINE__) << "Couldn't write " << path;
    }
    m_app.setQuit();
    return written;
}

// Gathers the checksums of all mod paths into one map, which isn't emptied first. A mod without
// the file is logged and passed over.
void ServerShell::loadContentCrcs()
{
    for (const std::string& path : m_app.mods().m_modPaths) {
        const std::string name = path + "contentCrc32.con";
        DebugMessage(DTDebug, c_serverShellSource, __LINE__) << "CRC: trying to open " << name;
        File file;
        if (!file.open(name, OMOpenExisting, OARead)) {
            DebugMessage(DTLog, c_serverShellSource, __LINE__) << "No contentCrc32.con file for mod " << path;
            continue;
        }
        std::string text;
        std::string line;
        // Each line gets its line end back, the last one too, even if the file doesn't end in one.
        while (file.readLine(line, '\n'))
            text += line + "\n";
        readContentCrcText(text, m_contentCrcs);
    }
}

// The key joins three parts with underscores: menu key "a", map "b" and a mode named "c" give
// "a_b_c". The map and mode are the current ones, so the answer changes with the level. An unknown
// key gives an empty list.
std::vector<uint32_t> ServerShell::getContentCrcs(const std::string& menuKey) const
{
    const std::string key =
        menuKey + "_" + m_maps.current.map + "_" + gamePlayModeName(m_app.session().m_gamePlayMode);
    DebugMessage(DTDebug, c_serverShellSource, __LINE__) << "looking up CRC key: " << key;
    auto found = m_contentCrcs.find(key);
    return found != m_contentCrcs.end() ? found->second : std::vector<uint32_t>();
}

// Lines are dropped, not kept for later, while the info server is disabled or doesn't exist.
void ServerShell::addConsoleInfoLine(const std::string& line)
{
    if (m_consoleInfoServerEnabled && m_consoleInfo != nullptr)
        m_consoleInfo->addLine(line);
}

} // namespace tovi::tw
