/*
 * ServerShell: what the application keeps for the server it hosts: the
 * server settings and their file, the map list, remote administration, the
 * content checksums, the remote console and the event log, with the
 * operations on them: the map list and the next level, the settings files
 * and what a restart carries over, the admin settings, the remote console's
 * start once a game runs. The application object owns one; the console's
 * server settings and its level and admin commands work on it:
 *
 *     ServerShell& server = theSetup->serverShell();
 *     if (server.setNextLevel("coastRidge", "CTF", "Halvo"))
 *         server.runNextLevel();
 */
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "TWGame/EventLogger.h"
#include "TWGame/ServerSettings.h"
#include "TWMainNewRend/ContentCrcFile.h"
#include "TWMainNewRend/MapList.h"

namespace tovi::kov2 {
class RemoteConsoleServer;
class ConsoleRunHandler;
class ConsoleMessageHandler;
class ConsoleInfoHandler;
} // namespace tovi::kov2

namespace tovi::tw {

class Setup;

struct ServerShell {
    explicit ServerShell(Setup& app);
    ~ServerShell();
    ServerShell(const ServerShell&) = delete;
    ServerShell& operator=(const ServerShell&) = delete;

    // Levels and the map list (ServerShell.cpp). Reads the map list's
    // current-level line for its mod and play mode, before the engine
    // starts; a missing or corrupt list leaves both.
    void chooseModFromMapList();
    // Empties the map list, runs "Settings/maplist.con" and writes it back
    // naming the level after the current one.
    void reloadMapList();
    // The game's play mode; a content checksum run keeps its command line's.
    void setGamePlayMode(int mode);
    // False (and a Warning) for a map or mod name that could leave its folder.
    bool addMapToMapList(const std::string& map, const std::string& gamePlayModeName, const std::string& mod);
    bool setCurrentLevel(const std::string& map, const std::string& gamePlayModeName, const std::string& mod);
    // A content checksum run keeps the level its command line names.
    void setCurrentLevel(const LevelRecord& level);
    const LevelRecord& getNextLevel(bool wrap) const;
    // Writes the map list with next (or the following level) as its next line.
    bool saveMapList(const LevelRecord* next);
    bool setNextLevel(const std::string& map, const std::string& gamePlayModeName, const std::string& mod);
    // The level's mod must hold the level's game type script.
    bool setNextLevelChecked(const LevelRecord& level);
    // Asks the running server for the next level; nothing without one.
    void runNextLevel();
    void restartServer();
    // Remote administration as the admin settings file keeps it; false for
    // a password of more than 8 characters or one holding a blank.
    bool enableRemoteAdmin(const std::string& password);
    void disableRemoteAdmin();
    // Runs the admin settings file (a game's init).
    void loadAdminSettings();
    // Writes the admin settings file from the running server; false without one.
    bool saveAdminSettings();
    bool isRemoteConsoleRequested() const { return m_remoteConsoleRequested; }
    int getRemoteConsolePort() const { return m_remoteConsolePort; }
    // Reads each mod path's "contentCrc32.con" into the checksum table.
    void loadContentCrcs();
    // The stored checksums of the mod's menu key on the current level and play mode.
    std::vector<uint32_t> getContentCrcs(const std::string& menuKey) const;
    // One batch line per level and mode of the current mod; sets the quit flag.
    bool writeContentCrcBatch(const std::vector<LevelRecord>& levels);
    // Appends the checksum line to "mods/<mod>/contentCrc32.con" as a whole
    // line or not at all; sets the quit flag.
    bool writeContentCrc(uint32_t crc);

    // The server settings and their file (ServerShellSettings.cpp).
    // Resets the record, runs the settings file (in a restarted process
    // then the settings the restart carried over) and tidies what it set;
    // the record is copied to out.
    bool loadServerSettings(ServerSettings& out);
    // Writes the record as the settings file, then loads it again; nothing
    // while a load runs. The only writer of the settings file: the operator
    // edits it too.
    void saveServerSettings(ServerSettings settings);
    // What a restart carries over to the new process: the settings the
    // record holds unlike the settings file as last loaded (typed on the
    // console meanwhile), written to "Settings/Restart/"; the file stays
    // as the operator left it.
    void keepServerSettingsForRestart();
    static bool isLoadingServerSettings();
    // Sets the record's value and the process's dedicated flag.
    void setServerDedicated(bool dedicated);
    // 0 for an unpure current mod, else the record's level.
    int getServerContentCheck() const;
    // Rewrites "Settings/banlist.con" from the running server's ban list.
    bool saveBanList();

    // The services of a running server (ServerShellServices.cpp): the
    // remote console, which listens once a game is started, and the event log.
    bool initServices(const std::string& user, const std::string& password, int port);
    bool enableRemoteConsole(const std::string& user, const std::string& password, int port);
    bool disableRemoteConsole();
    bool stopRemoteConsole();
    // With event logging on: creates the event logger, names it after the
    // port and the local time under the mod's "Logs/" and writes its
    // opening; a log that cannot be opened is logged and dropped.
    void openEventLog();
    // Ends the document and drops the logger; true.
    bool closeEventLog();
    // The local time event logs are named after.
    void setWallClock(std::time_t (*clock)()) { m_wallClock = clock; }
    kov2::RemoteConsoleServer* getRemoteConsole() const { return m_remoteConsole.get(); }
    bool isRemoteConsoleStarted() const { return m_remoteConsoleStarted; }
    // Only the next line in order is taken; "_" become blanks.
    void setServerWelcomeMessage(int index, const std::string& text) { m_serverSettings.setWelcomeLine(index, text); }
    void setServerUnpureMods(const std::string& text) { m_serverSettings.setUnpureMods(text); }
    std::string getUnpureModsText() const { return joinUnpureMods(m_serverSettings.unpureMods); }
    void setConsoleInfoServerEnabled(bool on) { m_consoleInfoServerEnabled = on; }
    bool isConsoleInfoServerEnabled() const { return m_consoleInfoServerEnabled; }
    // While the ConsoleInfo service is on, the server's chat lines are queued for it.
    void addConsoleInfoLine(const std::string& line);

    ServerSettings m_serverSettings;
    static constexpr const char* c_defaultSettingsFile = "ServerSettings.con";
    // The settings file's name under the settings folder ("+config").
    std::string m_serverSettingsFile = c_defaultSettingsFile;
    // The record as the settings file alone set it at the last load, tidied
    // as a load tidies: what the record holds beyond it is carried over a
    // restart.
    ServerSettings m_fileServerSettings;
    bool m_serverSettingsLoaded = false;
    // The remote console's ConsoleInfo service: while on, the server's chat
    // lines are queued for it.
    bool m_consoleInfoServerEnabled = false;
    // Levels, the map list and administration settings.
    MapList m_maps;
    bool m_remoteAdminEnabled = false;
    std::string m_remoteAdminPassword;
    ContentCrcTable m_contentCrcs;

    // The remote console: its handlers of the second console, the server
    // and the credentials and port the admin settings ask it for.
    std::unique_ptr<kov2::ConsoleRunHandler> m_consoleRun;
    std::unique_ptr<kov2::ConsoleMessageHandler> m_consoleMessage;
    std::unique_ptr<kov2::ConsoleInfoHandler> m_consoleInfo;
    std::unique_ptr<kov2::RemoteConsoleServer> m_remoteConsole;
    // The event log while event logging is on, and the clock it is named by.
    std::unique_ptr<EventLogger> m_eventLogger;
    std::time_t (*m_wallClock)() = nullptr;
    bool m_remoteConsoleStarted = false;
    bool m_remoteConsoleRequested = false;
    std::string m_remoteConsoleUser;
    std::string m_remoteConsolePassword;
    int m_remoteConsolePort = 0;

private:
    // The file a restart keeps the server settings in, and its removal
    // (the per-user copy and the installed one).
    std::string restartSettingsName() const;
    void removeRestartSettings();

    Setup& m_app;
};

} // namespace tovi::tw
