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
 * Players and objects it returns are valid for the current frame only.
 */
#pragma once

#include <cstddef>
#include <cstdint>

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
    virtual Game& game() = 0;

    // ---- the parts ----
    virtual ServerConnections& connections() = 0;
    virtual ServerRounds& rounds() = 0;
    virtual ServerDamage& damage() = 0;
    virtual ServerGhosts& ghosting() = 0;
    virtual ServerVotes& votes() = 0;
    virtual ServerChat& chat() = 0;
    virtual ServerScore& score() = 0;
    virtual ServerPlayers& players() = 0;
    virtual ServerAdministration& administration() = 0;
    virtual ServerObjects& objects() = 0;

    // ---- the settings of the start and of the round ----
    virtual HostSettings& settings() = 0;
    virtual RoundSettings& round() = 0;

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
    ~ServerHost() = default;
};

} // namespace tovi::tw
