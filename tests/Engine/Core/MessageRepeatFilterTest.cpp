// The filter of repeated log messages: one per place and text per window,
// with the count of what it held back, on an explicit clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MessageRepeatFilter.h"

using namespace tovi::kov2;

namespace {

TEST(MessageRepeatFilter, AMessageEveryFrameIsWrittenOnceASecondWithItsCount)
{
    MessageRepeatFilter filter;
    std::vector<std::string> written;
    // 150 frames at 30 a second: five seconds of the same error.
    for (int frame = 0; frame < 150; ++frame) {
        uint32_t held = 0;
        if (filter.admit(DTError, "Engine\\Spring", 187, "Root parent not mobile", frame / 30.0, held))
            written.push_back(held > 0 ? "Root parent not mobile" + MessageRepeatFilter::repeatNote(held)
                                       : std::string("Root parent not mobile"));
    }
    EXPECT_EQ(written, (std::vector<std::string>{"Root parent not mobile",
                                                 "Root parent not mobile (repeated 29 times)",
                                                 "Root parent not mobile (repeated 29 times)",
                                                 "Root parent not mobile (repeated 29 times)",
                                                 "Root parent not mobile (repeated 29 times)"}));
}

TEST(MessageRepeatFilter, PlaceTypeAndTextEachMakeAMessageOfItsOwn)
{
    MessageRepeatFilter filter;
    uint32_t held = 0;
    ASSERT_TRUE(filter.admit(DTWarning, "A\\B", 10, "text", 0.0, held));
    struct Other {
        int type;
        const char* path;
        int line;
        const char* text;
    };
    for (const Other& o : {Other{DTError, "A\\B", 10, "text"}, Other{DTWarning, "A\\C", 10, "text"},
                           Other{DTWarning, "A\\B", 11, "text"}, Other{DTWarning, "A\\B", 10, "text 2"}})
        EXPECT_TRUE(filter.admit(o.type, o.path, o.line, o.text, 0.1, held)) << o.path << o.line << o.text;
    EXPECT_FALSE(filter.admit(DTWarning, "A\\B", 10, "text", 0.5, held));
    // A message quiet for longer than the window is written again at once, without a count.
    EXPECT_TRUE(filter.admit(DTError, "A\\B", 10, "text", 1.5, held));
    EXPECT_EQ(held, 0u);
    EXPECT_TRUE(filter.admit(DTWarning, "A\\B", 10, "text", 1.0, held));
    EXPECT_EQ(held, 1u);
}

TEST(MessageRepeatFilter, ManyPlacesStayWithinTheTable)
{
    MessageRepeatFilter filter;
    uint32_t held = 0;
    for (int i = 0; i < 5000; ++i)
        EXPECT_TRUE(filter.admit(DTDebug, "P", i, "x", i * 0.01, held)) << i;
    // A place seen within the window is still held back.
    EXPECT_FALSE(filter.admit(DTDebug, "P", 4999, "x", 50.0, held));
}

// The held repeats of a message are handed out once its window is over, or
// at shutdown, whether or not the message comes again.
TEST(MessageRepeatFilter, HeldRepeatsAreHandedOutOnceTheWindowIsOverOrAtShutdown)
{
    constexpr double c_atShutdown = -1.0;
    struct Case {
        const char* name;
        std::vector<double> hits;
        double takenAt; // c_atShutdown: takeAll
        std::vector<uint32_t> counts;
    };
    std::vector<double> everyFrameForTwoAndAHalfSeconds;
    for (int frame = 0; frame < 75; ++frame)
        everyFrameForTwoAndAHalfSeconds.push_back(frame / 30.0);
    const Case cases[] = {
        {"four hits in a second, after it", {0.0, 0.2, 0.5, 0.9}, 1.0, {3}},
        {"four hits in a second, within it", {0.0, 0.2, 0.5, 0.9}, 0.99, {}},
        {"one hit", {0.0}, 5.0, {}},
        {"the count went with the next hit", {0.0, 0.5, 1.2}, 3.0, {}},
        {"the count of the last window", everyFrameForTwoAndAHalfSeconds, 4.0, {14}},
        {"at shutdown, within the window", {0.0, 0.3, 0.4}, c_atShutdown, {2}},
        {"at shutdown, nothing held", {0.0, 2.0}, c_atShutdown, {}},
    };
    for (const Case& c : cases) {
        MessageRepeatFilter filter;
        uint32_t held = 0;
        for (double hit : c.hits)
            filter.admit(DTWarning, "Engine\\Io\\File", 120, "x", hit, held, "");
        auto take = [&] { return c.takenAt == c_atShutdown ? filter.takeAll() : filter.takeEnded(c.takenAt); };
        std::vector<uint32_t> counts;
        for (const MessageRepeatFilter::HeldRepeats& repeat : take())
            counts.push_back(repeat.count);
        EXPECT_EQ(counts, c.counts) << c.name;
        // Each count is handed out once.
        EXPECT_TRUE(take().empty()) << c.name;
    }
}

TEST(MessageRepeatFilter, EachPlaceIsHandedOutWithWhatItsCountLineNeedsWhenItsOwnWindowEnds)
{
    MessageRepeatFilter filter;
    uint32_t held = 0;
    for (double t : {0.0, 0.1, 0.2})
        filter.admit(DTAssert, "Engine\\Core\\Pool", 7, "overwritten", t, held, "index >= 0");
    for (double t : {0.6, 0.7})
        filter.admit(DTLog, "TWGame\\Game", 9, "tick", t, held);
    EXPECT_TRUE(filter.takeEnded(0.9).empty());

    auto first = filter.takeEnded(1.0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, DTAssert);
    EXPECT_EQ(first[0].sourcePath, "Engine\\Core\\Pool");
    EXPECT_EQ(first[0].line, 7);
    EXPECT_EQ(first[0].expression, "index >= 0");
    EXPECT_EQ(first[0].text, "overwritten");
    EXPECT_EQ(first[0].count, 2u);
    // Once its count is out, the message is written at once again.
    EXPECT_TRUE(filter.admit(DTAssert, "Engine\\Core\\Pool", 7, "overwritten", 1.05, held, "index >= 0"));
    EXPECT_EQ(held, 0u);

    EXPECT_TRUE(filter.takeEnded(1.5).empty());
    auto second = filter.takeEnded(1.6);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].text, "tick");
    EXPECT_EQ(second[0].count, 1u);
}

} // namespace
