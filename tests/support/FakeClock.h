/*
 * A clock for tests that moves only when told: installed as the platform's
 * clock source while it lives, so the performance counter, the millisecond
 * clock, the wall clock and every sleep of the code under test follow it.
 *
 *     FakeClock clock;
 *     clock.advance(3000);                  // three seconds later, at once
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

#include "Platform/PlatformTime.h"

namespace halvo::test {

// A clock that moves only by advance() or a sleep; installed as the
// platform's clock source while it lives.
class FakeClock : public tovi::platform::ClockSource {
public:
    static constexpr uint64_t c_ticksPerMillisecond = 1000000;
    static constexpr std::time_t c_startWallClock = 1700000000;

    FakeClock();
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint64_t counter() override { return m_ticks.load(); }
    std::time_t wallClock() override;
    void sleep(uint64_t ticks) override { m_ticks += ticks; }

    void advance(uint64_t milliseconds) { m_ticks += milliseconds * c_ticksPerMillisecond; }
    // Milliseconds since the clock was made.
    uint64_t milliseconds() const { return (m_ticks.load() - c_startTicks) / c_ticksPerMillisecond; }
    void setWallClock(std::time_t time);

private:
    static constexpr uint64_t c_startTicks = 1000 * c_ticksPerMillisecond;

    std::atomic<uint64_t> m_ticks{c_startTicks};
    std::atomic<int64_t> m_wallOffset{0};
    tovi::platform::ClockSource* m_previous;
};

} // namespace halvo::test
