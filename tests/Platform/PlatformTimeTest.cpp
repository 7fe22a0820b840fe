/*
 * Checks the clocks and sleeps, first on the system's own counter and then on an installed source
 * whose time moves only when something sleeps, which makes exact values possible.
 */
#include <gtest/gtest.h>

#include "Platform/PlatformTime.h"

using namespace tovi::platform;

TEST(PlatformTime, AnAbsoluteSleepEndsAtItsDeadline)
{
    const uint64_t perMillisecond = performanceFrequency() / 1000;
    const uint64_t deadline = performanceCounter() + 20 * perMillisecond;
    sleepUntilCounter(deadline);
    const uint64_t woke = performanceCounter();
    // Only the lower bound is checked, since a busy system may wake the thread late.
    EXPECT_GE(woke, deadline);
    // A deadline already passed returns at once.
    const uint64_t before = performanceCounter();
    sleepUntilCounter(before - 50 * perMillisecond);
    EXPECT_LT(performanceCounter() - before, 10 * perMillisecond);
}

// A clock source stands behind every clock and sleep while installed; the
// system's clocks come back once it is gone.
TEST(PlatformTime, AnInstalledClockSourceRulesClocksAndSleeps)
{
    struct Source : ClockSource {
        uint64_t ticks = 5'000'000'000ull;
        uint64_t counter() override { return ticks; }
        std::time_t wallClock() override { return 1234 + std::time_t(ticks / 1'000'000'000ull); }
        void sleep(uint64_t t) override { ticks += t; }
    } source;
    ClockSource* before = setClockSource(&source);
    EXPECT_EQ(performanceCounter(), 5'000'000'000ull);
    // The source counts nanoseconds: 5,000,000,000 ticks are 5000 ms, and the wall clock adds 5
    // seconds to 1234.
    EXPECT_EQ(millisecondClock(), 5000u);
    EXPECT_EQ(wallClock(), 1239);
    sleepMilliseconds(250);
    EXPECT_EQ(millisecondClock(), 5250u);
    sleepUntilCounter(6'000'000'000ull);
    EXPECT_EQ(performanceCounter(), 6'000'000'000ull);
    sleepUntilCounter(1); // passed: no change
    EXPECT_EQ(performanceCounter(), 6'000'000'000ull);
    // The source is a local object, so it must be uninstalled before the test returns.
    EXPECT_EQ(setClockSource(before), &source);
    EXPECT_NE(performanceCounter(), 6'000'000'000ull);
    EXPECT_NEAR(double(wallClock()), double(std::time(nullptr)), 2.0);
}
