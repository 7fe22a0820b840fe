// The server shell's services of a running server: the remote console and
// the event log.
#include <ctime>
#include <memory>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "Engine/World/IGame.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/LogService.h"
#include "TWMainNewRend/ProcessInfo.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TextLogs.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_serverServicesSource = "TWMainNewRend\\SetupServices";
} // namespace

bool ServerShell::initServices(const std::string& user, const std::string& password, int port)
{
    if (!m_app.session().m_gameStarted)
        return false;
    if (m_remoteConsoleStarted)
        return true;
    if (m_app.getGame() == nullptr || queryInterfaceAs<world::IGameServer>(m_app.getGame()) == nullptr)
        return false;
    // The server listens on loopback: its login travels barely hidden, so it
    // is reached from elsewhere through a tunnel.
    m_remoteConsole = std::make_unique<RemoteConsoleServer>(std::string(), port, user, password);
    m_remoteConsole->registerHandler(m_consoleRun.get());
    m_remoteConsole->registerHandler(m_consoleMessage.get());
    m_remoteConsole->registerHandler(m_consoleInfo.get());
    m_remoteConsole->registerHandler(&logService());
    m_remoteConsole->update();
    m_remoteConsoleStarted = true;
    DebugMessage(DTWarning, c_serverServicesSource, __LINE__) << "initServices";
    return true;
}

bool ServerShell::enableRemoteConsole(const std::string& user, const std::string& password, int port)
{
    // The admin settings file writes them bare, separated by blanks.
    if (user.empty() || password.empty() || !isSafeCredential(user) || !isSafeCredential(password)) {
        DebugMessage(DTWarning, c_serverServicesSource, __LINE__)
            << "Remote console not enabled: user name and password must be given without blanks, double quotes or "
               "control characters";
        return false;
    }
    m_remoteConsoleRequested = true;
    m_remoteConsoleUser = user;
    m_remoteConsolePassword = password;
    m_remoteConsolePort = port;
    return initServices(user, password, port);
}

bool ServerShell::stopRemoteConsole()
{
    m_remoteConsoleStarted = false;
    // The server's destructor ends its connections and listening socket.
    m_remoteConsole.reset();
    return true;
}

bool ServerShell::disableRemoteConsole()
{
    m_remoteConsoleRequested = false;
    return stopRemoteConsole();
}

// The event log comes with the server game; there is none to close yet.
void ServerShell::openEventLog()
{
    if (!m_serverSettings.eventLogging)
        return;
    bool compressed = m_serverSettings.eventLogCompression;
    const std::tm local =
        platform::localTime(m_wallClock != nullptr ? m_wallClock() : std::time(nullptr));
    const std::string folder = m_app.mods().m_currentModPath + "Logs/";
    std::string name = folder +
        unusedFileName(folder,
                       "ev_" + std::to_string(m_serverSettings.serverPort) + "-" + fileDateStamp(local) +
                           (compressed ? ".zxml" : ".xml"));
    m_eventLogger = std::make_unique<EventLogger>(compressed);
    if (!m_eventLogger->open(name)) {
        DebugMessage(DTLog, c_serverServicesSource, __LINE__) << "Couldn't open event log " << name;
        m_eventLogger.reset();
        return;
    }
    m_eventLogger->beginLog();
}

bool ServerShell::closeEventLog()
{
    m_eventLogger.reset();
    return true;
}

} // namespace tovi::tw
