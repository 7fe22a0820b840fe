/*
 * ServerChat: the game server's chat and radio. Chat lines go to every
 * connected client or to the sender's team, to the server's terminal and
 * log with their speaker, and to a listen server's own HUD; a client's
 * text is cleaned before anyone sees it. Radio messages reach the
 * sender's team or the players within radio range. A client's chat,
 * renames and radio messages are each held to a few a second, and so are
 * the other events of his that make the server work, relay or log: kit and
 * team changes, spawn requests, pickups, spawner triggers, scope views and
 * suicides. The server hands the part out for the chat interface, whose
 * references and other ids are the server's. It reaches the players and
 * connections through its host.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "Engine/Math/Vector.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::tw {

enum class GameEventType : uint32_t;
struct ChatMessage;
class ServerHost;

class ServerChat final : public ServerPart<kov2::world::IChatMessages> {
public:
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    static constexpr float c_radioRange = 70.0f;
    static constexpr int32_t c_chatPerSecond = 2;
    // A client's renames and radio messages reach every other client: each is held to a few a second.
    static constexpr int32_t c_renamesPerSecond = 1;
    static constexpr int32_t c_radioPerSecond = 2;
    // A kit change makes a kit and its weapons on every client; a team
    // change is relayed to all and may kill; the rest are logged. Each is
    // held below what a player at the keys can ask for.
    static constexpr int32_t c_kitChangesPerSecond = 1;
    static constexpr int32_t c_teamChangeSeconds = 3; // one change in this many seconds
    static constexpr int32_t c_spawnRequestsPerSecond = 3;
    static constexpr int32_t c_pickupsPerSecond = 2;
    static constexpr int32_t c_spawnerTriggersPerSecond = 2;
    static constexpr int32_t c_scopesPerSecond = 5;
    static constexpr int32_t c_suicidesPerSecond = 1;
    // A connection type is logged and checks the bandwidth; a player state
    // code answers with the simulation or judges a team kill.
    static constexpr int32_t c_connectionTypesPerSecond = 2; // the one sent at the connect and a change
    static constexpr int32_t c_playerStateCodesPerSecond = 2;

    // How many events of a kind a client may send within a window of seconds.
    struct FloodLimit {
        GameEventType type;
        int32_t count;
        double seconds;
        const char* kind;
    };
    // The limit of a kind of client event; null for a kind that is not held.
    static const FloodLimit* floodLimit(GameEventType type);

    explicit ServerChat(ServerHost& host) : ServerPart(host) {}
    ServerChat(const ServerChat&) = delete;
    ServerChat& operator=(const ServerChat&) = delete;
    ~ServerChat() = default;


    // A line of the sender (-1: the server) to all, or to the sender's team.
    bool say(int32_t senderId, const std::string& text, bool teamOnly, bool broadcast);
    void serverMessage(const std::string& text) { say(-1, text, false, true); }
    void sendMessageToPlayer(int32_t playerId, const std::string& text);
    // A chat message a client sent (its fragments joined): relayed as the sender's say.
    void chatMessage(bool toAll, const std::string& text, int32_t senderId);
    // The joined length and a client's server and broadcast flags are not taken.
    void chatMessage(bool toAll, const std::string& text, int32_t, int32_t senderId, bool, bool) override
    {
        chatMessage(toAll, text, senderId);
    }
    // The sender is the player of the connection (-1: the local player).
    void relayRadioMessage(int32_t senderConnectionId, uint16_t messageId, bool broadcast);
    static bool isWithinDistance(IPlayer* player, const Vec3& position, float distance);
    // False for an event beyond its sender's rate for its kind; kinds without a limit always pass.
    bool floodEventAllowed(int32_t connectionId, GameEventType type);
    // A closed connection's rates go with it.
    void forgetConnection(int32_t connectionId) { m_eventRates.erase(connectionId); }

private:
    // The times of a sender's events of one kind within their window, and when a drop was last reported.
    struct EventRate {
        std::deque<double> times;
        double dropReported = -1.0e9;
    };
    struct EventRates {
        EventRate chat;
        std::map<GameEventType, EventRate> events;
    };
    void deliverChat(const ChatMessage& message);
    // The line as a player's HUD shows it: the speaker (and team) before the text.
    static std::string shownLine(const ChatMessage& message, IPlayer* sender, const std::string& text);
    void showHere(const ChatMessage& message, IPlayer* sender, const std::string& text);
    bool chatAllowed(int32_t senderId);
    // Whether one more event fits the sender's window; a drop is reported at most once a second.
    static bool rateAllowed(EventRate& rate, int32_t count, double seconds, const char* kind, int32_t senderId);

    std::map<int32_t, EventRates> m_eventRates;
};

} // namespace tovi::tw
