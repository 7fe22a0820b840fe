/*
 * Reads the clocks and sleeps through one switch: an atomic pointer to an installed ClockSource,
 * looked up afresh at each call, with the system's own calls used while it is null. The
 * performance counter and the millisecond clock come from the same nanosecond reading, so they
 * move together. The process start count and the local time conversion bypass the switch.
 */
#include "Platform/PlatformTime.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace tovi::platform {

namespace {
constexpr uint64_t c_nanosecondsPerSecond = 1000000000ull;

std::atomic<ClockSource*> g_clockSource{nullptr};

uint64_t realNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * c_nanosecondsPerSecond + uint64_t(ts.tv_nsec);
}

uint64_t monotonicNanoseconds()
{
    // One load into a local serves both the test and the call, so a swap in between can't turn the
    // pointer null.
    if (ClockSource* source = g_clockSource.load(std::memory_order_acquire))
        return source->counter();
    return realNanoseconds();
}

// Taken while the program's static objects are made, before main.
const uint64_t g_processStart = realNanoseconds();
} // namespace

uint64_t processStartCounter() { return g_processStart; }

ClockSource* setClockSource(ClockSource* source) { return g_clockSource.exchange(source, std::memory_order_acq_rel); }

uint64_t performanceCounter() { return monotonicNanoseconds(); }

uint64_t performanceFrequency() { return c_nanosecondsPerSecond; }

// Dividing before truncating makes the value wrap after 2^32 ms, about 49.7 days; unsigned
// subtraction of two readings stays right across one wrap.
uint32_t millisecondClock() { return uint32_t(monotonicNanoseconds() / 1000000ull); }

std::time_t wallClock()
{
    if (ClockSource* source = g_clockSource.load(std::memory_order_acquire))
        return source->wallClock();
    return std::time(nullptr);
}

void sleepMilliseconds(uint32_t milliseconds)
{
    if (ClockSource* source = g_clockSource.load(std::memory_order_acquire)) {
        source->sleep(uint64_t(milliseconds) * 1000000ull);
        return;
    }
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a nanosecond field of 1000000000 or
    // more.
    timespec request{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    // A signal cuts the sleep short; sleep on for what is left.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void sleepUntilCounter(uint64_t counter)
{
    if (ClockSource* source = g_clockSource.load(std::memory_order_acquire)) {
        uint64_t now = source->counter();
        if (counter > now)
            source->sleep(counter - now);
        return;
    }
    timespec deadline{time_t(counter / c_nanosecondsPerSecond), long(counter % c_nanosecondsPerSecond)};
    // clock_nanosleep returns the error instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

std::tm localTime(std::time_t time)
{
    std::tm local = {};
    localtime_r(&time, &local);
    return local;
}

} // namespace tovi::platform
