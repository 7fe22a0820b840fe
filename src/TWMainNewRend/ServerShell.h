/*
 * ServerShell: what the application keeps for the server it hosts: the
 * server settings and their file, the map list, remote administration, the
 * content checksums, the remote console and the event log, with the
 * map-list and administration operations on them. The application object
 * owns one; its settings operations, the console's server settings and its
 * level and admin commands work on it:
 *
 *     ServerShell& server = theSetup->serverShell();
 *     if (server.setNextLevel("coastRidge", "CTF", "Halvo"))
 *         server.runNextLevel();
 */
#pragma once

#include <ctime>
#include <memory>
#include <string>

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

    // Levels and the map list (ServerShell.cpp). False (and a Warning) for
    // a map or mod name that could leave its folder.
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
    // Writes the admin settings file from the running server; false without one.
    bool saveAdminSettings();
    bool isRemoteConsoleRequested() const { return m_remoteConsoleRequested; }
    int getRemoteConsolePort() const { return m_remoteConsolePort; }
    // Reads each mod path's "contentCrc32.con" into the checksum table.
    void loadContentCrcs();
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
    Setup& m_app;
};

} // namespace tovi::tw
