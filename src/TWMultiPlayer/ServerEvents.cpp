// The game server's handling of the game events its clients send. Every id a
// peer names for itself (its player, the sender of a radio message, the
// connection it confirms) is taken from the connection the event came on.
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWGame/EventLogger.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/ServerVotes.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Every DebugMessage in this file passes this name with its own __LINE__, so log entries from here
// appear under GameServer while their line numbers belong to this file.
constexpr const char* c_serverEventsSource = "TWMultiPlayer\\GameServer";

// Teams a client may ask for: 0 (the server chooses), 1 and 2.
bool isRequestableTeam(uint32_t team) { return team <= 2; }

// Gives the event as its concrete type. The cast checks nothing, so T must be the type that
// getType() reported; the switch in handleGameEvent settles that before a case or one of its
// handlers uses this.
template <class T>
const T& as(const GameEvent& event)
{
    return static_cast<const T&>(event);
}

} // namespace

// Dispatches one client event by its type, either acting on it here or passing it to the part that
// owns the rule. Every path returns true, dropped, refused and unrecognized events included, so
// the result does not tell a caller whether anything was done.
bool GameServer::handleGameEvent(int32_t connectionId, GameEvent* event)
{
    if (m_netServer == nullptr || event == nullptr)
        return true;
    // The order matters: the flood check needs a known connection and comes before the trace. An
    // event from an unknown connection skips that check, is still traced, and goes no further.
    ClientConnection* connection = connections().getConnection(connectionId);
    // A dropped event is not traced: a flood leaves one line a second.
    if (connection != nullptr && !chat().floodEventAllowed(connectionId, event->getType()))
        return true;
    event->trace(false, connectionId);
    if (connection == nullptr)
        return true;
    // This is null while the connection has no player, which is the normal state before
    // GECreatePlayer is handled. A case that dereferences it must test it first.
    IPlayer* player = connection->getPlayer();
    switch (event->getType()) {
    case GameEventType::GEAckEvent:
        connections().checkContent(connectionId, as<GEAckEvent>(*event).value);
        break;
    case GameEventType::GEDebugEvent: {
        const int32_t number = as<GEDebugEvent>(*event).number;
        // One lookup covers both situations: emplace stores the number for a connection's first
        // event, and otherwise leaves the stored one alone and returns it for the comparison
        // below.
        auto [last, added] = connections().debugNumbers().emplace(connectionId, number);
        // Only a forward jump is reported. After 5, a 6 passes and a 7 is logged because the
        // difference is 2; a repeated or lower number gives 0 or less and passes silently. The
        // 64-bit subtraction keeps numbers at opposite ends of the int32_t range from overflowing.
        if (!added && int64_t(number) - int64_t(last->second) > 1)
            DebugMessage(DTError, c_serverEventsSource, __LINE__) << "Debug Number for client" << connectionId << " out of range!!!!!";
        // The newest number becomes the reference even after a jump, so one gap is logged once and
        // not again for each event that follows.
        last->second = number;
        break;
    }
    case GameEventType::GECreatePlayer:
        handleCreatePlayer(connectionId, *event);
        break;
    case GameEventType::GESetPlayerName:
        handleSetPlayerName(connectionId, *event);
        break;
    case GameEventType::GEConnectionType:
        // The bandwidth is checked again only when SetConnectionType returns true.
        if (connections().SetConnectionType(connectionId, int32_t(as<GEConnectionType>(*event).connectionType)))
            connections().checkBandwidth();
        break;
    case GameEventType::GECreatePlayerAck:
        // The connection confirmed is the sender's, whatever id the event names.
        if (!connection->isConnected()) {
            logGameEvent("connectPlayer", player, {{"player_id", std::to_string(connectionId)}});
            DebugMessage(DTInfo, c_serverEventsSource, __LINE__) << "Player " << connectionId << " Connected Ok.";
        }
        break;
    case GameEventType::GEPlayerStateCode:
        // The response acts on the record of the sender's own player.
        if (const uint32_t code = as<GEPlayerStateCode>(*event).code; code == 2)
            players().tkForgive(player);
        else if (code == 3)
            players().tkPunish(player);
        else
            connections().sendSimulation(connectionId, true);
        break;
    case GameEventType::GEChatFragment:
        handleChatFragment(connectionId, *event);
        break;
    case GameEventType::GESpawnRequest:
        if (TWPlayer* game = TWPlayer::from(player)) {
            const auto& request = as<GESpawnRequest>(*event);
            if (request.spawnGroup != 0) {
                DebugMessage(DTDebug, c_serverEventsSource, __LINE__)
                    << "player " << printableText(game->getName()) << " will spawn on team " << game->getTeam()
                    << " sg " << int(request.spawnGroup);
                game->setSpawnGroup(request.spawnGroup);
                game->setKit(request.kit);
            } else {
                DebugMessage(DTDebug, c_serverEventsSource, __LINE__)
                    << "player " << printableText(game->getName()) << " must select a spawngroup";
                // Group 0 clears an earlier choice of spawn group, but the kit in the request is
                // not taken over, so the player keeps the one he had.
                game->setSpawnGroup(0);
            }
        }
        break;
    case GameEventType::GEScope:
        // The view is the sender's own, whatever player the event names.
        if (player != nullptr)
            players().externalCamera(as<GEScope>(*event).scopeId, player->getId());
        break;
    case GameEventType::GESuicide:
        if (player != nullptr)
            players().suicide(player->getId());
        break;
    case GameEventType::GEClientOption:
        if (player != nullptr)
            rounds().changeKit(player, as<GEClientOption>(*event).value);
        break;
    case GameEventType::GEDatabaseCompleteAck:
        handleDatabaseCompleteAck(connectionId);
        break;
    case GameEventType::GESetTeam:
        if (player != nullptr) {
            const uint32_t team = as<GESetTeam>(*event).team;
            // The test runs on the unsigned value, so only 0, 1 and 2 get as far as the conversion
            // to int32_t for setTeam. A refused request leaves the player's team as it was.
            if (!isRequestableTeam(team)) {
                DebugMessage(DTWarning, c_serverEventsSource, __LINE__) << "conn:" << connectionId << " asked for team " << team;
                break;
            }
            DebugMessage(DTDebug, c_serverEventsSource, __LINE__)
                << "setting team for player " << printableText(player->getName()) << " team " << team;
            players().setTeam(player, int32_t(team));
        }
        break;
    case GameEventType::GERadioMessage: {
        const auto& radio = as<GERadioMessage>(*event);
        DebugMessage(DTWarning, c_serverEventsSource, __LINE__) << "GameServer: RadioMessage: " << radio.messageType;
        chat().relayRadioMessage(connectionId, radio.messageType, radio.broadcast);
        // The entry is written after the relay whatever came of it, since no result of
        // relayRadioMessage is looked at here.
        logGameEvent("radioMessage", connections().playerOf(connectionId),
                 {{"message", std::to_string(radio.messageType)}, {"broadcast", radio.broadcast ? "1" : "0"}});
        break;
    }
    case GameEventType::GERemoteCommand:
        administration().handleRemoteCommand(connectionId, *event);
        break;
    // A vote of kind 3 or higher, or one from a connection without a player, is ignored without a
    // message.
    case GameEventType::GEVote:
        // Kinds 0 to 2 cast a yes for the sender's own player; kind 3 is the server's own.
        if (const auto& vote = as<GEVote>(*event); player != nullptr && vote.m_voteType <= 2)
            votes().castVote(int32_t(vote.m_voteType), player->getId(), vote.m_voteItem, 0, 0);
        break;
    default:
        DebugMessage(DTWarning, c_serverEventsSource, __LINE__) << "unrecognized event recvd";
        break;
    }
    return true;
}

// Refuses a bad team before anything is created. Whether creation worked is judged afterwards by
// asking for the connection's player, so a connection that ends up without one is not marked as
// joined.
void GameServer::handleCreatePlayer(int32_t connectionId, const GameEvent& event)
{
    const auto& request = as<GECreatePlayer>(event);
    if (!isRequestableTeam(request.team)) {
        DebugMessage(DTWarning, c_serverEventsSource, __LINE__)
            << "conn:" << connectionId << " asked for a player in team " << request.team;
        return;
    }
    // The name is a fixed array that may arrive without a terminating zero; strnlen stops at the
    // array's size, so a completely filled name is copied whole and nothing behind it is read.
    players().createRemotePlayer(connectionId, std::string(request.name, strnlen(request.name, sizeof request.name)),
                                  int32_t(request.team));
    // A connection with a player is no longer idle: the transport stops counting it down.
    if (m_netServer != nullptr && connections().playerOf(connectionId) != nullptr)
        m_netServer->markJoined(connectionId);
}

// Renames the sender's own player and announces it. Without a player, or when changePlayerName
// refuses the name, nothing is sent.
void GameServer::handleSetPlayerName(int32_t connectionId, const GameEvent& event)
{
    IPlayer* player = connections().playerOf(connectionId);
    if (player == nullptr)
        return;
    const auto& request = as<GESetPlayerName>(event);
    const std::string name(request.name, strnlen(request.name, sizeof request.name));
    if (!players().changePlayerName(player->getId(), name))
        return;
    // The announcement takes the name from the player and not from the request, so clients are
    // told what the server now holds. The id travels as a uint8_t, which requires player ids to
    // stay within 0 to 255.
    GESetPlayerName renamed(player->getName(), uint8_t(player->getId()));
    connections().sendEventToAll(renamed, true);
}

// Finishes a client's loading: the simulation is sent, then the connection is marked ready. It
// relies on handleGameEvent having already found the connection, as the pointer is used here
// without a test.
void GameServer::handleDatabaseCompleteAck(int32_t connectionId)
{
    ClientConnection* connection = connections().getConnection(connectionId);
    connections().sendSimulation(connectionId, true);
    connection->setReady(true);
    DebugMessage(DTLog, c_serverEventsSource, __LINE__) << "conn:" << connectionId << " connection ready";
    // A connection can become ready without a player; only an existing one is marked connected.
    if (TWPlayer* game = TWPlayer::from(connection->getPlayer())) {
        DebugMessage(DTLog, c_serverEventsSource, __LINE__) << "conn:" << connectionId << " player is connected";
        game->setConnected(true);
    }
    // The verdict comes last, so a client that fails it has already been marked ready when its
    // disconnect is queued.
    if (!connection->hasPassedContentCheck()) {
        DebugMessage(DTWarning, c_serverEventsSource, __LINE__) << "Client Checksum differs from servers. Disconnecting";
        connections().queueDisconnect(connectionId, c_closeContentCheck);
    }
}

// Fragments go to the string manager of the connection they came on, so each connection's text is
// collected separately. When receiveFragment returns false, the whole connection is queued for
// disconnection, not just the fragment dropped.
void GameServer::handleChatFragment(int32_t connectionId, const GameEvent& event)
{
    ClientConnection* connection = connections().getConnection(connectionId);
    // The sender is the connection's player; a fragment cannot speak for another or for the server.
    if (!connection->getStringManager().receiveFragment(as<GEChatFragment>(event), connectionId))
        connections().queueDisconnect(connectionId, c_closeDisconnect);
}

} // namespace tovi::tw
