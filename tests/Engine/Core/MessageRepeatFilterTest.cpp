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

} // namespace
