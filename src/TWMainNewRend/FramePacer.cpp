#include "TWMainNewRend/FramePacer.h"

#include <cmath>

#include "Engine/Io/System.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw {

namespace {

constexpr double c_maxScheduleLag = 0.25;

} // namespace

double FramePacer::now() const { return m_clock.now != nullptr ? m_clock.now() : kov2::io::getTime(); }

void FramePacer::reset()
{
    m_lastFrameStart = 0.0;
    m_deadline = 0.0;
}

// The engine clock's time as a deadline of the monotonic counter it is read from.
void FramePacer::sleepUntil(double seconds) const
{
    if (m_clock.sleepUntil != nullptr) {
        m_clock.sleepUntil(seconds);
        return;
    }
    const double left = seconds - kov2::io::getTime();
    if (left <= 0.0)
        return;
    platform::sleepUntilCounter(platform::performanceCounter() +
                                uint64_t(std::ceil(left * double(platform::performanceFrequency()))));
}

double FramePacer::beginFrame(float frameRateLimit, bool dedicated)
{
    m_period = 1.0 / double(frameRateLimit);
    double deadline = m_deadline + m_period;
    double t = now();
    if (t - deadline > c_maxScheduleLag)
        deadline = t;
    // A dedicated server sleeps to the deadline rather than spinning; the
    // loop still ends on the first reading that reaches it.
    if (dedicated && t < deadline) {
        sleepUntil(deadline);
        t = now();
    }
    while (t < deadline)
        t = now();
    m_frameTime = float(t - m_lastFrameStart);
    m_deadline = deadline;
    return t;
}

// One absolute sleep to the next frame's deadline: the next beginFrame then
// finds its frame due and does not sleep again, so an idle server wakes once
// a frame instead of twice.
void FramePacer::sleepOutFrame()
{
    const double next = m_deadline + m_period;
    if (now() < next)
        sleepUntil(next);
}

} // namespace tovi::tw
