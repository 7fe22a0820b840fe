/*
 * GameStatistics: what the statistics overlays read of a running game,
 * answered alike by the server and the client, so that the overlays never
 * need to know which side they draw for:
 *
 *     if (GameStatistics* stats = game->statistics(); stats != nullptr && stats->isHost())
 *         stats->connectionStats(playerId, rates);
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::io {
struct ConnectionStats;
} // namespace tovi::kov2::io

namespace tovi::tw {

class GameStatistics {
public:
    // True on the side that hosts the game.
    virtual bool isHost() const = 0;
    // Whether the side's transport exists yet.
    virtual bool hasTransport() const = 0;
    // The transport's rates for one connection: on the host the connection
    // of the player with the id, on a client its own (the id is not read).
    // False when the rates are not known.
    virtual bool connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const = 0;
    // The side's own debug lines, in world space; a client has none.
    virtual void drawDebugLines() {}

protected:
    ~GameStatistics() = default;
};

} // namespace tovi::tw
