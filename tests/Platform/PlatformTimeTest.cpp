#include <gtest/gtest.h>

#include "Platform/PlatformTime.h"

using namespace tovi::platform;

TEST(PlatformTime, AnAbsoluteSleepEndsAtItsDeadline)
{
    const uint64_t perMillisecond = performanceFrequency() / 1000;
    const uint64_t deadline = performanceCounter() + 20 * perMillisecond;
    sleepUntilCounter(deadline);
    const uint64_t woke = performanceCounter();
    EXPECT_GE(woke, deadline);
    // A deadline already passed returns at once.
    const uint64_t before = performanceCounter();
    sleepUntilCounter(before - 50 * perMillisecond);
    EXPECT_LT(performanceCounter() - before, 10 * perMillisecond);
}
