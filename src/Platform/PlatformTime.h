/*
 * Clocks and sleeping. The performance counter is a monotonic tick count with
 * a fixed frequency (ticks per second); the millisecond clock wraps like a
 * 32-bit counter. Both are safe to read from any thread.
 *
 * Tests put a clock source of their own behind the counter, the millisecond
 * clock, the wall clock and the sleeps, and move it on themselves, so that
 * nothing they drive sleeps for real:
 *
 *     ClockSource* before = setClockSource(&fake);   // fake.counter() now rules
 *     ...
 *     setClockSource(before);
 */
#pragma once

#include <cstdint>
#include <ctime>

namespace tovi::platform {

// Monotonic high-resolution tick count; never 0 on a running system.
uint64_t performanceCounter();
// Ticks of performanceCounter per second.
uint64_t performanceFrequency();
// The monotonic clock's count as the process started (not a test's clock).
uint64_t processStartCounter();
// Milliseconds of a monotonic clock, truncated to 32 bits.
uint32_t millisecondClock();
// Gives up the processor for at least the given time.
void sleepMilliseconds(uint32_t milliseconds);
// Sleeps until performanceCounter reaches the value (at once when it has);
// an absolute deadline does not drift by the time spent getting here.
void sleepUntilCounter(uint64_t counter);
// Seconds since the epoch, as the C library's time() counts them.
std::time_t wallClock();
// The calendar time in the local time zone.
std::tm localTime(std::time_t time);

// What stands behind the clocks while installed. counter() counts ticks of
// performanceFrequency() and must never go back; sleep() is called instead of
// sleeping (a fake clock moves itself on by the ticks).
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint64_t counter() = 0;
    virtual std::time_t wallClock() = 0;
    virtual void sleep(uint64_t ticks) = 0;
};

// Installs a source (null: the system's clocks again) and returns the one
// installed before. The caller keeps the source alive while it is installed.
ClockSource* setClockSource(ClockSource* source);

} // namespace tovi::platform
