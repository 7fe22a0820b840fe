// The game server's chat and radio, and the rates that hold a client's
// chat, renames, radio messages and the other events a flood of which costs
// the server or every client, each to a few a second.
#include <cmath>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/WorldServices.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/ClientViews.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEventSizes.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/GhostManager.h"
#include "WorldObjTemplTW/Kit.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverChatSource = "TWMultiPlayer\\GameServer";

// The object the player controls, null without one.
world::IObject* controlledObject(world::IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    return game != nullptr ? game->getBodyObject() : nullptr;
}

} // namespace

// ---- chat ----

bool ServerChat::say(int32_t senderId, const std::string& text, bool teamOnly, bool broadcast)
{
    DebugMessage(DTWarning, c_serverChatSource, __LINE__) << "say: " << teamOnly << " " << broadcast;
    // What is measured, sent and logged from here on is the cut text, not the argument, so the
    // length field below matches the copied bytes. A text that is empty after the cut is refused
    // with false before anything is queued.
    const std::string cut = cutAtCharacter(text, c_chatMessageChars);
    if (cut.empty())
        return false;
    ChatMessage message;
    message.toAll = teamOnly ? 0 : 1;
    copyEventText(message.text, sizeof message.text, cut, c_chatMessageChars);
    // deliverChat rebuilds the string from this length and does not look for a terminator, so it
    // must be the size of the cut text.
    message.length = int32_t(cut.size());
    message.senderId = senderId;
    message.fromServer = senderId == -1;
    message.broadcast = broadcast;
    DebugMessage(DTWarning, c_serverChatSource, __LINE__) << "end say: " << message.fromServer << " " << broadcast;
    deliverChat(message);
    // The remote console's ConsoleInfo service follows what the server says.
    if (IGameApplication* app = getGameApplication()) {
        // The server's own lines skip the lookup. A sender id without a player gives the same form
        // as a server line, "Msg : " and the text.
        IPlayer* sender = message.fromServer ? nullptr : m_host.game().getPlayer(senderId);
        app->addConsoleInfoLine(sender != nullptr ? "Msg : " + sender->getName() + " : " + cut : "Msg : " + cut);
    }
    return true;
}

// Rebuilds the text once, queues it on each connection that may hear it, and then shows it on this
// machine. The last step is outside the loop, so the terminal gets the line once, even with no
// client connected.
void ServerChat::deliverChat(const ChatMessage& message)
{
    IPlayer* sender = message.senderId >= 0 ? m_host.game().getPlayer(message.senderId) : nullptr;
    const int32_t senderTeam = teamOfPlayer(sender);
    const std::string text(message.text, size_t(message.length));
    for (auto& [id, connection] : m_host.connections().getConnections()) {
        IPlayer* receiver = connection->getPlayer();
        if (!connection->isConnected())
            continue;
        // A server line (-1) passes this test, so it also reaches a connected client that has no
        // player yet. A player's line needs a receiving player and is not echoed to its sender.
        if (message.senderId != -1 && (receiver == nullptr || receiver == sender))
            continue;
        // A team line stays with the sender's team: from a sender on team 1, a receiver on team 2
        // is passed over.
        if (message.toAll == 0 && (receiver == nullptr || teamOfPlayer(receiver) != senderTeam))
            continue;
        connection->getStringManager().queueMessage(text, message.toAll != 0, message.senderId, message.fromServer,
                                                    message.broadcast);
    }
    showHere(message, sender, text);
}

// Only a player's own line gets a speaker: "Name: text" to all, "Name [team]: text" to the team.
// Team 1 takes the axis string, any other team the allies one.
std::string ServerChat::shownLine(const ChatMessage& message, IPlayer* sender, const std::string& text)
{
    if (message.fromServer || message.broadcast || sender == nullptr)
        return text;
    std::string line = sender->getName();
    if (message.toAll == 0)
        line += " [" + Locale::instance().getString(teamOfPlayer(sender) == 1 ? "TEAM_CHAT_AXIS" : "TEAM_CHAT_ALLIES") +
                "]";
    return line + ": " + text;
}

// The server's terminal and log name the speaker; a listen server's HUD
// shows what its player may hear.
void ServerChat::showHere(const ChatMessage& message, IPlayer* sender, const std::string& text)
{
    // Printed before the HUD is looked for, so a server without a local view still shows each
    // line, team lines of both sides included.
    m_host.game().printMessage(shownLine(message, sender, text));
    IClientViewSink* hud = localViewSink();
    if (hud == nullptr)
        return;
    const bool toAll = message.toAll != 0;
    // Tested before fromServer because serverMessage sets both flags. In the other order its lines
    // would appear as ordinary chat.
    if (message.broadcast) {
        hud->serverMessage(text);
        return;
    }
    if (message.fromServer) {
        hud->chatLine(text, -1, toAll, true);
        return;
    }
    IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    // The local player has to pass the same team rule as a client. His own lines show here too,
    // since his team equals the sender's.
    if (local != nullptr && (toAll || teamOfPlayer(local) == teamOfPlayer(sender)))
        hud->chatLine(text, message.senderId, toAll, false);
}

void ServerChat::sendMessageToPlayer(int32_t playerId, const std::string& text)
{
    ClientConnection* connection = m_host.connections().getConnection(playerId);
    if (connection != nullptr && connection->isConnected()) {
        // The player id doubles as the connection id. The three flags mark the line as to all,
        // from the server and broadcast.
        connection->getStringManager().queueMessage(text, true, playerId, true, true);
        return;
    }
    DebugMessage(DTDebug, c_serverChatSource, __LINE__) << "Trying to send message to nonexisting client";
}

// A sliding window over the times of accepted events. With 2 per 1.0 s, events at 0.0 and 0.4 pass
// and one at 0.7 is dropped. At 1.0 the first time has expired and the next event passes. Dropped
// events leave no time behind, so a flood does not prolong its own block.
bool ServerChat::rateAllowed(EventRate& rate, int32_t count, double seconds, const char* kind, int32_t senderId)
{
    const double now = io::getTime();
    // Times are appended in order, so the oldest is in front and the loop can stop at the first
    // one still inside the window.
    while (!rate.times.empty() && now - rate.times.front() >= seconds)
        rate.times.pop_front();
    // Since a time is stored only below the limit, the queue holds at most count entries however
    // many events arrive.
    if (int32_t(rate.times.size()) < count) {
        rate.times.push_back(now);
        return true;
    }
    // One line a second: a flood must not grow the log at its own rate.
    if (now - rate.dropReported >= 1.0) {
        rate.dropReported = now;
        DebugMessage(DTWarning, c_serverChatSource, __LINE__)
            << kind << " of conn:" << senderId << " dropped: too many messages";
    }
    return false;
}

bool ServerChat::chatAllowed(int32_t senderId)
{
    return rateAllowed(m_eventRates[senderId].chat, c_chatPerSecond, 1.0, "Chat", senderId);
}

const ServerChat::FloodLimit* ServerChat::floodLimit(GameEventType type)
{
    using T = GameEventType;
    // A new row is all it takes to hold another kind, because the windows are kept by event type.
    // The team change is the one row with a longer window: one event in 3 seconds.
    static constexpr FloodLimit limits[] = {
        {T::GESetPlayerName, c_renamesPerSecond, 1.0, "Rename"},
        {T::GERadioMessage, c_radioPerSecond, 1.0, "Radio message"},
        {T::GEClientOption, c_kitChangesPerSecond, 1.0, "Kit change"},
        {T::GESetTeam, 1, double(c_teamChangeSeconds), "Team change"},
        {T::GESpawnRequest, c_spawnRequestsPerSecond, 1.0, "Spawn request"},
        {T::GEHandlePickup, c_pickupsPerSecond, 1.0, "Pickup"},
        {T::GETriggerObjectSpawner, c_spawnerTriggersPerSecond, 1.0, "Spawner trigger"},
        {T::GEScope, c_scopesPerSecond, 1.0, "Scope"},
        {T::GESuicide, c_suicidesPerSecond, 1.0, "Suicide"},
        {T::GEConnectionType, c_connectionTypesPerSecond, 1.0, "Connection type"},
        {T::GEPlayerStateCode, c_playerStateCodesPerSecond, 1.0, "Player state code"},
    };
    for (const FloodLimit& limit : limits)
        if (limit.type == type)
            return &limit;
    return nullptr;
}

// Each kind has its own window, so a burst of pickups does not use up the spawn requests. The
// limit is looked up first, and a kind without one makes no entry in the rates.
bool ServerChat::floodEventAllowed(int32_t connectionId, GameEventType type)
{
    const FloodLimit* limit = floodLimit(type);
    if (limit == nullptr)
        return true;
    return rateAllowed(m_eventRates[connectionId].events[type], limit->count, limit->seconds, limit->kind, connectionId);
}

void ServerChat::chatMessage(bool toAll, const std::string& text, int32_t senderId)
{
    // A client speaks only for its own player: its server and broadcast flags are not taken.
    if (m_host.game().getPlayer(senderId) == nullptr || m_host.connections().getConnection(senderId) == nullptr)
        return;
    // What the others, the terminal and the log see of it: no controls, no
    // reordering marks, well-formed text.
    const std::string clean = cleanChatCharacters(text);
    if (clean != text)
        DebugMessage(DTWarning, c_serverChatSource, __LINE__)
            << "Chat of conn:" << senderId << " cleaned of characters it may not show";
    // Comes after the sender check, so an unknown id makes no entry in the rates. A text that say
    // then refuses as empty has still used a place in the window.
    if (!chatAllowed(senderId))
        return;
    // say takes the opposite flag, team only, hence the negation.
    say(senderId, clean, !toAll, false);
}

// ---- radio ----

bool ServerChat::isWithinDistance(IPlayer* player, const Vec3& position, float distance)
{
    // Distance is measured from the body the player controls. A player without one is out of range
    // at any distance.
    world::IObject* object = controlledObject(player);
    if (object == nullptr)
        return false;
    const Vec3 d = object->getAbsolutePosition() - position;
    // Squares are compared, which saves the root, and the edge counts as inside. For 70 the bound
    // is 4900, and an offset of 42, 56, 0 gives 1764 + 3136 = 4900, which is still heard.
    return d.x * d.x + d.y * d.y + d.z * d.z <= distance * distance;
}

void ServerChat::relayRadioMessage(int32_t senderConnectionId, uint16_t messageId, bool broadcast)
{
    IPlayer* sender = senderConnectionId >= 0 ? m_host.connections().playerOf(senderConnectionId) : nullptr;
    if (sender == nullptr)
        sender = firstLocalPlayer();
    TWPlayer* game = TWPlayer::from(sender);
    if (game == nullptr || !game->isAlive())
        return;
    world::IObject* senderObject = controlledObject(sender);
    for (auto& [id, connection] : m_host.connections().getConnections()) {
        IPlayer* receiver = connection->getPlayer();
        if (!connection->isConnected() || receiver == nullptr || receiver == sender)
            continue;
        // A broadcast goes to the sender's team at any distance and needs no body. Otherwise
        // players of either team within c_radioRange hear it, and nobody does when the sender has
        // no body to measure from.
        const bool reaches = broadcast ? teamOfPlayer(receiver) == game->getTeam()
                                       : senderObject != nullptr &&
                                             isWithinDistance(receiver, senderObject->getAbsolutePosition(), c_radioRange);
        if (!reaches)
            continue;
        GERadioMessage event(messageId, broadcast, uint8_t(sender->getId()));
        connection->getGameEventManager()->sendEvent(&event);
    }
    // On an AI level the bots of the sender's team hear it too.
    world::IGame* current = world::getCurrentGame();
    if (current != nullptr && current->isAiLevel() && world::aiMain != nullptr && world::aiMain->isActive()) {
        // A sender without a body is given to the AI at the world's origin.
        const Vec3 origin = senderObject != nullptr ? senderObject->getAbsolutePosition() : Vec3(0.0f, 0.0f, 0.0f);
        world::aiMain->sendRadioMessage(int32_t(messageId), game->getTeam(), sender->getId(), origin, c_radioRange,
                                        broadcast);
    }
}

} // namespace tovi::tw
