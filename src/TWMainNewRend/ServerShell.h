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

#include <string>

#include "TWGame/ServerSettings.h"
#include "TWMainNewRend/ContentCrcFile.h"
#include "TWMainNewRend/MapList.h"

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
};

} // namespace tovi::tw
