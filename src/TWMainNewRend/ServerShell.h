/*
 * ServerShell: what the application keeps for the server it hosts: the
 * server settings and their file, the map list, remote administration and
 * the content checksums. The application object owns one; its settings and
 * map-list operations read and write these values, and the console's
 * server settings bind to them:
 *
 *     ServerShell& server = theSetup->serverShell();
 *     server.m_serverSettings.maxPlayers = 16;
 *     theSetup->saveServerSettings(server.m_serverSettings);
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

struct ServerShell {
    ServerSettings m_serverSettings;
    // The settings file's name under the settings folder ("+config").
    std::string m_serverSettingsFile = "ServerSettings.con";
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
};

} // namespace tovi::tw
