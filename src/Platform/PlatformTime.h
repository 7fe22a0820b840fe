/*
 * Clocks and sleeping. The performance counter is a monotonic tick count with
 * a fixed frequency (ticks per second); the millisecond clock wraps like a
 * 32-bit counter. Both are safe to read from any thread.
 */
#pragma once

#include <cstdint>
#include <ctime>

namespace tovi::platform {

// Monotonic high-resolution tick count; never 0 on a running system.
uint64_t performanceCounter();
// Ticks of performanceCounter per second.
uint64_t performanceFrequency();
// Milliseconds of a monotonic clock, truncated to 32 bits.
uint32_t millisecondClock();
// Gives up the processor for at least the given time.
void sleepMilliseconds(uint32_t milliseconds);
// Sleeps until performanceCounter reaches the value (at once when it has);
// an absolute deadline does not drift by the time spent getting here.
void sleepUntilCounter(uint64_t counter);
// The calendar time in the local time zone.
std::tm localTime(std::time_t time);

} // namespace tovi::platform
