// PeriodTimer: a frame-time counter of the game server and client.
#pragma once

namespace tovi::tw {

// Counts frame time and fires once it has passed more than the period; the
// remainder is dropped.
class PeriodTimer {
public:
    explicit PeriodTimer(float period) : m_period(period) {}
    // True when the timer fired in this call.
    bool advance(float seconds);
    float getAccumulated() const { return m_accumulated; }

private:
    float m_period;
    float m_accumulated = 0.0f;
};

} // namespace tovi::tw
