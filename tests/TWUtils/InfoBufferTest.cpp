// The message lines: a fixed number of lines, the oldest dropped first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "TWUtils/InfoBuffer.h"
#include "support/TestSupport.h"

using tovi::tw::InfoBuffer;

namespace {

// Reads through getSize and getLine alone, so comparing the result checks the line count and the
// order at once.
std::vector<std::string> linesOf(const InfoBuffer& buffer)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < buffer.getSize(); ++i)
        lines.push_back(buffer.getLine(i));
    return lines;
}

} // namespace

TEST(InfoBuffer, KeepsTheNewestLinesOldestFirst)
{
    halvo::test::MessageCapture capture;
    InfoBuffer buffer;
    // A default buffer already reports five lines, all empty.
    EXPECT_EQ(linesOf(buffer), std::vector<std::string>(5));
    for (const char* line : {"a", "b", "c", "d", "e", "f"})
        buffer.addLine(line, false);
    EXPECT_EQ(linesOf(buffer), (std::vector<std::string>{"b", "c", "d", "e", "f"}));
    EXPECT_TRUE(capture.texts(tovi::kov2::DTDebug).empty());
    // The second argument also sends the line to the debug output; the six lines added with false
    // left nothing there.
    buffer.addLine("g", true);
    EXPECT_EQ(capture.texts(tovi::kov2::DTDebug), std::vector<std::string>{"g"});
    EXPECT_EQ(buffer.getLine(4), "g");
    // Index 5 is one past the last line and gives an empty string.
    EXPECT_EQ(buffer.getLine(5), "");
}

TEST(InfoBuffer, SizeAndClear)
{
    InfoBuffer buffer(2);
    buffer.addLine("a", false);
    buffer.addLine("b", false);
    buffer.setSize(4); // new lines at the end are empty
    EXPECT_EQ(linesOf(buffer), (std::vector<std::string>{"a", "b", "", ""}));
    // Blank lines count as lines: "a" is dropped from the front although two places were empty.
    buffer.addLine("c", false);
    EXPECT_EQ(linesOf(buffer), (std::vector<std::string>{"b", "", "", "c"}));
    buffer.clear();
    // Clearing empties the text but keeps the size of four.
    EXPECT_EQ(linesOf(buffer), std::vector<std::string>(4));
    // With no lines at all, adding must neither fail nor grow the buffer.
    InfoBuffer none(0);
    none.addLine("x", false);
    EXPECT_EQ(none.getSize(), 0u);
}
