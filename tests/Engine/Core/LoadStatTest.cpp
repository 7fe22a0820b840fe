/*
 * Checks the load progress in percent, which comes from the bytes read against the bytes expected
 * or, while none are expected, from a counter that moves on with every query. It also checks when
 * the callback runs and is dropped, and which file openings are logged. Each test drives one
 * object through a sequence, so later values build on earlier calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

TEST(LoadStat, FallbackProgressRunsRound)
{
    LoadStat stats;
    std::vector<float> seen;
    for (int i = 0; i < 27; ++i)
        seen.push_back(stats.getProgress());
    // Each query adds 4: the 25th gives 100, the next starts again at 0.
    EXPECT_EQ(seen[0], 4.0f);
    EXPECT_EQ(seen[24], 100.0f);
    EXPECT_EQ(seen[25], 0.0f);
    EXPECT_EQ(seen[26], 4.0f);
    stats.reset();
    EXPECT_EQ(stats.getProgress(), 4.0f);
}

TEST(LoadStat, ProgressFromBytes)
{
    LoadStat stats;
    stats.setExpectedBytes(1000);
    struct Case {
        uint32_t add;
        float progress;
    };
    // The sums are 500, 950, 960 and 1200 of 1000. 950 still gives 95, but 960 gives 100 and not
    // 96. Going past the expected size raises it to 1200.
    const Case cases[] = {{500, 50.0f}, {450, 95.0f}, {10, 100.0f}, {240, 100.0f}};
    for (const Case& c : cases) {
        stats.addBytesRead(c.add);
        EXPECT_EQ(stats.getProgress(), c.progress) << stats.getBytesRead();
    }
    EXPECT_EQ(stats.getExpectedBytes(), 1200u);
}

TEST(LoadStat, FinishCallsBackFiveTimesAndRemovesCallback)
{
    static int calls;
    // The counter is static so that the lambda needs no capture, and it is cleared for repeated
    // runs.
    calls = 0;
    LoadStat stats;
    stats.finish(); // no callback: nothing but still none afterwards
    stats.setExpectedBytes(10);
    // With a size expected and nothing read, progress is 0 and not a step of the counter.
    EXPECT_EQ(stats.getProgress(), 0.0f);

    stats.setProgressCallback([] { ++calls; });
    stats.addBytesRead(7);
    EXPECT_EQ(calls, 1);
    stats.open("level.rfa");
    EXPECT_EQ(stats.getCurrentFile(), "level.rfa");
    stats.finish();
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(stats.getProgressCallback(), nullptr);
    // finish sets the expected size to the 7 bytes read, which makes the progress 100.
    EXPECT_EQ(stats.getExpectedBytes(), 7u);
    EXPECT_EQ(stats.getProgress(), 100.0f);
    stats.open("other.rfa"); // no callback: the current file stays
    EXPECT_EQ(stats.getCurrentFile(), "level.rfa");
    stats.reset();
    EXPECT_EQ(stats.getProgress(), 4.0f);
}

TEST(LoadStat, OutputLogsEachNamedOpen)
{
    halvo::test::MessageCapture capture;
    LoadStat stats;
    stats.open("data.rfa");
    stats.setOutputEnabled(true);
    stats.open("data.rfa");
    // An empty name is not logged, and neither was the opening before output was enabled.
    stats.open("");
    EXPECT_EQ(capture.texts(DTInfo), std::vector<std::string>{"Open:data.rfa"});
}
