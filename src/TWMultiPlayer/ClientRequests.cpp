// What the player of a game client asks of the server. The server decides;
// the client only asks.
#include "TWMultiPlayer/ClientRequests.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientHost.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/StringManager.h"
#include "TWUtils/InfoBuffer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Turns the local player's wishes into messages for the server. Most requests check the connection
// and their arguments, build a small event on the stack and pass it to the connection's
// GameEventManager; chat goes through the StringManager instead and is echoed into the host's
// message list. The connection is fetched from the ClientHost anew on each request, so no pointer
// to it outlives a call. Nothing here changes team, kit or name locally, and a true result does
// not mean that the server agreed.
constexpr const char* c_clientRequestsSource = "TWMultiPlayer\\ClientRequests";

} // namespace

// Only the local player can ask: any other player, a null one, team -1 or a missing connection
// gives false and nothing is sent.
bool ClientRequests::requestTeam(IPlayer* player, int32_t team)
{
    ClientConnection* connection = m_host.connection();
    if (player == nullptr || player != m_host.localPlayer() || team == -1 || connection == nullptr)
        return false;
    DebugMessage(DTDebug, c_clientRequestsSource, __LINE__) << "Setteam request " << team;
    // Team and player id travel in one byte each, so only values from 0 to 255 arrive unchanged.
    const GESetTeam event(uint8_t(team), uint8_t(player->getId()));
    return connection->getGameEventManager()->sendEvent(&event);
}

// Group 0 counts as no choice and is refused. The kit is not a parameter: it is read from the
// player at the moment of asking, so a kit chosen later is not part of this request.
bool ClientRequests::requestSpawn(IPlayer* player, int32_t group)
{
    ClientConnection* connection = m_host.connection();
    if (player == nullptr || player != m_host.localPlayer() || group == 0 || connection == nullptr)
        return false;
    TWPlayer* game = TWPlayer::from(player);
    // A player that is no TWPlayer asks with kit 0.
    const GESpawnRequest event(uint8_t(group), uint8_t(game != nullptr ? game->getKit() : 0));
    return connection->getGameEventManager()->sendEvent(&event);
}

bool ClientRequests::requestSuicide()
{
    ClientConnection* connection = m_host.connection();
    DebugMessage(DTDebug, c_clientRequestsSource, __LINE__) << "Committing Suicide";
    const GESuicide event;
    // The null test must stay first: the short circuit keeps a call without a connection from
    // dereferencing it.
    return connection != nullptr && connection->getGameEventManager()->sendEvent(&event);
}

bool ClientRequests::changeKit(IPlayer*, int32_t kitIndex)
{
    ClientConnection* connection = m_host.connection();
    // The server gives the kit to the sender's player, whoever is named here.
    if (connection == nullptr)
        return false;
    const GEClientOption event{uint8_t(kitIndex)};
    return connection->getGameEventManager()->sendEvent(&event);
}

// Codes other than 2 and 3 are refused before an event is built.
bool ClientRequests::requestPlayerState(int32_t code)
{
    ClientConnection* connection = m_host.connection();
    if (connection == nullptr || (code != 2 && code != 3))
        return false;
    const GEPlayerStateCode event{uint32_t(code)};
    return connection->getGameEventManager()->sendEvent(&event);
}

// Asking for the name already held returns false and sends nothing. The local player keeps the old
// name here.
bool ClientRequests::changePlayerName(const std::string& name)
{
    ClientConnection* connection = m_host.connection();
    IPlayer* localPlayer = m_host.localPlayer();
    if (localPlayer == nullptr || m_host.netClient() == nullptr || connection == nullptr ||
        name == localPlayer->getName())
        return false;
    const GESetPlayerName event(name, 0);
    connection->getGameEventManager()->sendEvent(&event);
    // True says that the request was made; the result of sendEvent is not passed on.
    return true;
}

// The flag given to queueChat is what separates this from sayTeam: true here, false there.
bool ClientRequests::say(const std::string& text)
{
    ClientConnection* connection = m_host.connection();
    IPlayer* localPlayer = m_host.localPlayer();
    if (connection == nullptr || !connection->getStringManager().queueChat(text, true))
        return false;
    // The echo comes after queueing, so a line the queue refused is not shown as said. Without a
    // local player the line starts with ": ".
    m_host.messages().addLine((localPlayer != nullptr ? localPlayer->getName() : std::string()) + ": " + text, true);
    return true;
}

bool ClientRequests::sayTeam(const std::string& text)
{
    ClientConnection* connection = m_host.connection();
    IPlayer* localPlayer = m_host.localPlayer();
    if (connection == nullptr || !connection->getStringManager().queueChat(text, false))
        return false;
    TWPlayer* local = TWPlayer::from(localPlayer);
    const std::string name = localPlayer != nullptr ? localPlayer->getName() : std::string();
    // A player of neither team gets a line without a team mark.
    const int32_t team = local != nullptr ? local->getTeam() : 0;
    // For a player named Player on team 2, the text "hello" shows as "Player [allied]: hello".
    const char* mark = team == 1 ? " [axis]: " : team == 2 ? " [allied]: " : ": ";
    m_host.messages().addLine(name + mark + text, true);
    return true;
}

bool ClientRequests::sendRadioMessage(int32_t message, bool broadcast)
{
    ClientConnection* connection = m_host.connection();
    IPlayer* localPlayer = m_host.localPlayer();
    if (localPlayer == nullptr || connection == nullptr)
        return false;
    const GERadioMessage event(uint16_t(message), broadcast, uint8_t(localPlayer->getId()));
    return connection->getGameEventManager()->sendEvent(&event);
}

// Items 0 to 255 pass; 256 would become 0 in the byte below, so it is refused before the cast.
bool ClientRequests::sendVoteRequest(int32_t voteType, int32_t item)
{
    ClientConnection* connection = m_host.connection();
    // The target travels in a byte: another map or player must not get the vote.
    if (connection == nullptr || item < 0 || item > 255)
        return false;
    GEVote vote;
    vote.m_voteItem = uint8_t(item);
    vote.m_voteStatus = 3;
    vote.m_voteType = uint32_t(voteType);
    return connection->getGameEventManager()->sendEvent(&vote);
}

// The name is resolved to a player id on this client, and that id becomes the vote item. An
// unknown name gives false, and an id above 255 is refused by sendVoteRequest.
bool ClientRequests::voteByName(int32_t voteType, const std::string& name)
{
    IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerByName(name) : nullptr;
    return player != nullptr && sendVoteRequest(voteType, player->getId());
}

// Needs remote admin enabled in the game as well as a connection. A line of exactly
// c_remoteCommandBytes is already too long; one byte less is the longest that goes out.
bool ClientRequests::execRemoteCommand(const std::string& line)
{
    ClientConnection* connection = m_host.connection();
    if (!m_host.game().isRemoteAdminEnabled() || connection == nullptr || connection->getGameEventManager() == nullptr)
        return false;
    // A longer line would reach the server cut: it is not sent at all.
    if (line.size() >= c_remoteCommandBytes)
        return false;
    return connection->getGameEventManager()->sendRemoteCommand(m_host.game().getRemoteAdminPassword(), line);
}

} // namespace tovi::tw
