// The game client's part of a join that the application drives: the
// request for a local player and its wait.
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/World/WorldManagers.h"
#include "Platform/PlatformTime.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_sourcePath = "TWMultiPlayer\\ClientJoin";
constexpr uint32_t c_waitSliceMs = 10;

} // namespace

int32_t GameClient::addLocalPlayer(const std::string& name, int32_t team)
{
    if (m_netClient == nullptr || m_connection == nullptr) {
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Must have a server connection to be able to create a player";
        return -1;
    }
    if (m_localPlayerCount >= getMaxNrOfPlayers())
        return -1;
    ++m_localPlayerCount;
    DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Sending CreateRequest for player" << name;
    GameEventManager* events = m_connection->getGameEventManager();
    if (events == nullptr || !events->sendCreatePlayerRequest(name, uint32_t(team)))
        return -1;
    // Out at once, before the server's welcome starts the level's load: the
    // server closes connections that ask for no player within seconds.
    ProcessGameState(0, 0.0f);
    // A server that never answers must not hang the start: the wait ends
    // with the transport's time-out, and when the program is asked to quit.
    const double timeout = double(m_netClient->getTimeout()) * 0.001;
    const double start = io::getTime();
    while (m_netClient != nullptr && m_localPlayer == nullptr) {
        if (m_waitHook && m_waitHook()) {
            DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Create request abandoned: quitting";
            return -1;
        }
        if (io::getTime() - start > timeout) {
            DebugMessage(DTWarning, c_sourcePath, __LINE__) << "No answer to the create request: the join failed";
            disconnect(c_reasonCreateTimeout);
            return -1;
        }
        update(0, 1.0f / GameServer::c_tickRate);
        platform::sleepMilliseconds(c_waitSliceMs);
    }
    if (m_netClient == nullptr || m_localPlayer == nullptr)
        return -1;
    DebugMessage(DTDebug, c_sourcePath, __LINE__) << formatString("localID %d", int(m_localPlayer->getId()));
    return m_localPlayer->getId();
}

void GameClient::removeLocalPlayer(int32_t playerId)
{
    if (m_localPlayer == nullptr || m_localPlayer->getId() != playerId)
        return;
    destroyClientPlayer(playerId);
    if (m_localPlayerCount > 0)
        --m_localPlayerCount;
}

} // namespace tovi::tw
