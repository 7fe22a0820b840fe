/*
 * GameClock: the running game's clock. The server counts one tick per world
 * frame; a client follows the server's tick and counts its own between
 * updates. The tick counter and the time in seconds move together:
 *
 *     game.clock().setTicks(game.clock().ticks() + 1);
 *     double now = game.clock().seconds();
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class GameClock {
public:
    static constexpr float c_tickRate = 30.0f;

    uint32_t ticks() const { return m_ticks; }
    double seconds() const { return m_seconds; }
    void setTicks(uint32_t ticks)
    {
        m_ticks = ticks;
        m_seconds = double(ticks) / double(c_tickRate);
    }

private:
    uint32_t m_ticks = 0;
    double m_seconds = 0.0;
};

} // namespace tovi::tw
