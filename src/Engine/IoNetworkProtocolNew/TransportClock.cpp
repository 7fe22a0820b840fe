/*
 * Measures platform counter ticks from a stored start and scales them to milliseconds.
 */
#include "Engine/IoNetworkProtocolNew/TransportClock.h"

#include "Platform/PlatformTime.h"

namespace tovi::kov2::io {

void TransportClock::restart()
{
    m_start = platform::performanceCounter();
    m_frequency = platform::performanceFrequency();
    // Keeps milliseconds() from dividing by zero.
    if (m_frequency == 0)
        m_frequency = 1;
    m_offset = 0;
}

int64_t TransportClock::milliseconds() const
{
    uint64_t ticks = platform::performanceCounter() - m_start;
    // Scaling seconds and remainder separately avoids overflowing ticks * 1000: 25000000 ticks at
    // 10000000 per second give 2000 + 500.
    return int64_t(ticks / m_frequency * 1000 + ticks % m_frequency * 1000 / m_frequency);
}

} // namespace tovi::kov2::io
