// The services of a running program: the remote console, the network
// layer and the end of a running game.
#include <ctime>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/IGame.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/LogService.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupServicesSource = "TWMainNewRend\\SetupServices";

} // namespace

bool initNetworking()
{
    deleteNetworkManager();
    io::networkManager = new (std::nothrow) io::NetworkManager();
    return io::networkManager != nullptr && io::createSocketLayer();
}

void deleteNetworkManager()
{
    delete io::networkManager;
    io::networkManager = nullptr;
}

bool Setup::initServices(const std::string& user, const std::string& password, int port)
{
    if (!m_session.m_gameStarted)
        return false;
    if (m_serverShell.m_remoteConsoleStarted)
        return true;
    if (m_game == nullptr || queryInterfaceAs<world::IGameServer>(m_game) == nullptr)
        return false;
    // The server listens on loopback: its login travels barely hidden, so it
    // is reached from elsewhere through a tunnel.
    m_serverShell.m_remoteConsole = std::make_unique<RemoteConsoleServer>(std::string(), port, user, password);
    m_serverShell.m_remoteConsole->registerHandler(m_serverShell.m_consoleRun.get());
    m_serverShell.m_remoteConsole->registerHandler(m_serverShell.m_consoleMessage.get());
    m_serverShell.m_remoteConsole->registerHandler(m_serverShell.m_consoleInfo.get());
    m_serverShell.m_remoteConsole->registerHandler(&logService());
    m_serverShell.m_remoteConsole->update();
    m_serverShell.m_remoteConsoleStarted = true;
    DebugMessage(DTWarning, c_setupServicesSource, __LINE__) << "initServices";
    return true;
}

bool Setup::enableRemoteConsole(const std::string& user, const std::string& password, int port)
{
    // The admin settings file writes them bare, separated by blanks.
    if (user.empty() || password.empty() || !isSafeCredential(user) || !isSafeCredential(password)) {
        DebugMessage(DTWarning, c_setupServicesSource, __LINE__)
            << "Remote console not enabled: user name and password must be given without blanks, double quotes or "
               "control characters";
        return false;
    }
    m_serverShell.m_remoteConsoleRequested = true;
    m_serverShell.m_remoteConsoleUser = user;
    m_serverShell.m_remoteConsolePassword = password;
    m_serverShell.m_remoteConsolePort = port;
    return initServices(user, password, port);
}

bool Setup::stopRemoteConsole()
{
    m_serverShell.m_remoteConsoleStarted = false;
    // The server's destructor ends its connections and listening socket.
    m_serverShell.m_remoteConsole.reset();
    return true;
}

bool Setup::disableRemoteConsole()
{
    m_serverShell.m_remoteConsoleRequested = false;
    return stopRemoteConsole();
}

bool Setup::deleteAllRegisteredObjects()
{
    if (!m_session.m_gameRunning)
        return false;
    m_session.m_gameRunning = false;
    // Hosting ends with the game: nothing is announced for a server that is gone.
    // The menus' host screen stops the listing it started.
    TWMenu* menu = m_clientShell.getMenuHost();
    CreateGameMenu* create = menu != nullptr && menu->menuComponents() != nullptr
                                 ? menu->menuComponents()->createGameMenu() : nullptr;
    if (create != nullptr)
        create->stopHost();
    else
        stopHostListing();
    if (m_game != nullptr)
        m_game->stop();
    // The sky lets its sun object go while the world still holds it.
    if (fx::sky() != nullptr)
        fx::sky()->closeSky();
    // The weather is the level's too: the next level brings its own.
    if (fx::weather() != nullptr)
        fx::weather()->removeAllWeather();
    IBase* registration = world::objectManager != nullptr
                              ? world::objectManager->queryInterface(world::IObjectManager::c_iidForImpl)
                              : nullptr;
    if (registration != nullptr) {
        DebugMessage(DTDebug, c_setupServicesSource, __LINE__) << "deleteAllRegisteredObjects start";
        static_cast<world::IObjectManager*>(registration)->clearWorld();
        DebugMessage(DTDebug, c_setupServicesSource, __LINE__) << "deleteAllRegisteredObjects end";
    }
    if (m_game != nullptr) {
        m_game->shutdown();
        setGame(nullptr);
    }
    return true;
}

// The event log comes with the server game; there is none to close yet.
void Setup::openEventLog()
{
    if (!m_serverShell.m_serverSettings.eventLogging)
        return;
    bool compressed = m_serverShell.m_serverSettings.eventLogCompression;
    const std::tm local =
        platform::localTime(m_serverShell.m_wallClock != nullptr ? m_serverShell.m_wallClock() : std::time(nullptr));
    const std::string folder = m_mods.m_currentModPath + "Logs/";
    std::string name = folder +
        unusedFileName(folder,
                       "ev_" + std::to_string(m_serverShell.m_serverSettings.serverPort) + "-" + fileDateStamp(local) +
                           (compressed ? ".zxml" : ".xml"));
    m_serverShell.m_eventLogger = std::make_unique<EventLogger>(compressed);
    if (!m_serverShell.m_eventLogger->open(name)) {
        DebugMessage(DTLog, c_setupServicesSource, __LINE__) << "Couldn't open event log " << name;
        m_serverShell.m_eventLogger.reset();
        return;
    }
    m_serverShell.m_eventLogger->beginLog();
}

bool Setup::closeEventLog()
{
    m_serverShell.m_eventLogger.reset();
    return true;
}

} // namespace tovi::tw
