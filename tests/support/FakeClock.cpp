/*
 * Derives wall time from the tick counter plus an offset in seconds, so setting the date leaves
 * the counter alone.
 */
#include "FakeClock.h"

namespace halvo::test {

std::time_t FakeClock::wallClock() { return c_startWallClock + std::time_t(milliseconds() / 1000) + m_wallOffset.load(); }

FakeClock::FakeClock() : m_previous(tovi::platform::setClockSource(this)) {}

FakeClock::~FakeClock() { tovi::platform::setClockSource(m_previous); }

void FakeClock::setWallClock(std::time_t time)
{
    // After 3000 ms, setting 1700000100 stores 97, and 1700000000 + 3 + 97 reads back the same.
    m_wallOffset = int64_t(time) - int64_t(c_startWallClock) - int64_t(milliseconds() / 1000);
}

} // namespace halvo::test
