/*
 * ServerHost: what the parts of the game server share and how they reach each
 * other. GameServer owns the parts (connections and joins, rounds and
 * spawning, damage, ghosting, votes, chat, score, players, administration,
 * objects made on every client) and hands each this interface at
 * construction; a part asks another through it:
 *
 *     ServerVotes::ServerVotes(ServerHost& host) : m_host(host) {}
 *     m_host.connections().closeConnection(id, c_closeKicked, reason);
 *
 * The parts stand in layers and a part calls only the parts below it: bots,
 * connections (the send path), chat, objects, ghosts, votes, players, score,
 * damage, rounds, administration. What a part needs of a higher one (a
 * leaving player's death, a ban) is a hook in its header that the game
 * server wires at construction.
 *
 * It holds the parts (ServerParts, which the server owns) and the settings,
 * so callers of the server reach a part the same way
 * (server.rounds().killPlayerById(id)). Players and objects it returns are
 * valid for the current frame only.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovi::kov2::io {
class NetServer;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
}

namespace tovi::tw {

class Game;
class GameEvent;
class HostSettings;
struct RoundSettings;
class ServerAdministration;
class ServerChat;
class ServerConnections;
class ServerDamage;
class ServerGhosts;
class ServerObjects;
class ServerPlayers;
class ServerRounds;
class ServerScore;
class ServerVotes;

// The network id of the object's networkable; 0 without one.
uint16_t networkIdOfObject(kov2::world::IObject* object);
// The first player this program plays itself (not over the network); null without one.
kov2::world::IPlayer* firstLocalPlayer();
// The player's team; -1 without a game player.
int32_t teamOfPlayer(kov2::world::IPlayer* player);

// The server's parts, made in this order and destroyed in the reverse.
struct ServerParts {
    std::unique_ptr<ServerGhosts> ghosts;
    std::unique_ptr<ServerObjects> objects;
    std::unique_ptr<ServerScore> score;
    std::unique_ptr<ServerVotes> votes;
    std::unique_ptr<ServerChat> chat;
    std::unique_ptr<ServerDamage> damage;
    std::unique_ptr<ServerRounds> rounds;
    std::unique_ptr<ServerConnections> connections;
    std::unique_ptr<ServerAdministration> administration;
    std::unique_ptr<ServerPlayers> players;
};

class ServerHost {
public:
    // The round states.
    static constexpr int32_t c_roundStatePlaying = 1;
    static constexpr int32_t c_roundStateOver = 2;
    static constexpr int32_t c_roundStatePreRound = 3;
    static constexpr int32_t c_roundStatePaused = 4;
    static constexpr int32_t c_roundStateOverRestart = 5;
    // Reasons with which the server closes a connection itself.
    static constexpr int32_t c_closeTimeOut = 10;
    static constexpr int32_t c_closeDisconnect = 13;
    static constexpr int32_t c_closeContentCheck = 27;
    static constexpr int32_t c_closePacketFailed = 28;
    static constexpr int32_t c_closeReadFailed = 29;
    // The longest spawn countdown a player is given.
    static constexpr float c_maxSpawnTimer = 127.0f;

    // A player with a living game player.
    static bool isAlive(kov2::world::IPlayer* player);

    // The game the parts make up: its players and objects.
    Game& game() { return m_game; }

    // ---- the parts ----
    ServerConnections& connections() { return *m_parts.connections; }
    ServerRounds& rounds() { return *m_parts.rounds; }
    ServerDamage& damage() { return *m_parts.damage; }
    ServerGhosts& ghosting() { return *m_parts.ghosts; }
    ServerVotes& votes() { return *m_parts.votes; }
    ServerChat& chat() { return *m_parts.chat; }
    ServerScore& score() { return *m_parts.score; }
    ServerPlayers& players() { return *m_parts.players; }
    ServerAdministration& administration() { return *m_parts.administration; }
    ServerObjects& objects() { return *m_parts.objects; }

    // ---- the settings of the start and of the round ----
    HostSettings& settings() { return m_settings; }
    RoundSettings& round() { return m_round; }

    // ---- time, state and the transport ----
    virtual int32_t getServerFrame() const = 0;
    virtual int32_t getRoundState() const = 0;
    // Tells every connection.
    virtual void setRoundState(int32_t state) = 0;
    // The transport while the server runs, else null.
    virtual kov2::io::NetServer* getNetServer() const = 0;
    // The next frames destroy the player once he is no longer alive.
    virtual void addToRemovalList(kov2::world::IPlayer* player) = 0;
    virtual size_t getRemovalCount() const = 0;
    // A client's game event, read from its datagram; the event stays the caller's.
    virtual bool handleGameEvent(int32_t connectionId, GameEvent* event) = 0;

protected:
    // The references are the server's own members and bases; they may not be made yet.
    ServerHost(Game& game, HostSettings& settings, RoundSettings& round, ServerParts& parts)
        : m_game(game), m_settings(settings), m_round(round), m_parts(parts)
    {
    }
    ~ServerHost() = default;

private:
    Game& m_game;
    HostSettings& m_settings;
    RoundSettings& m_round;
    ServerParts& m_parts;
};

} // namespace tovi::tw
