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

bool Setup::deleteAllRegisteredObjects()
{
    if (!m_session.m_gameRunning)
        return false;
    m_session.m_gameRunning = false;
    // Hosting ends with the game: nothing is announced for a server that is gone.
    if (m_lobby)
        m_lobby->stopHostServices();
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

} // namespace tovi::tw
