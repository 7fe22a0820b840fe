/*
 * Checks how monitor video modes are filtered, completed and searched, and how a saved mode record
 * is read back from raw bytes. The first test passes one list through selectMonitorModes,
 * selectDisplayModes and findVideoMode, each step working on the result of the one before. The
 * second builds byte records with record() and feeds them to readDisplayModeRecord, counting
 * warnings as well as results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/RendPCOpenGL/VideoModes.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

TEST(VideoModesTest, MonitorModesKeepStandardRatesAndSaneSizes)
{
    const std::vector<tovi::platform::VideoMode> found = {
        {1024, 768, 24, 60}, {1024, 768, 32, 75}, {800, 600, 16, 0}, {640, 480, 8, 60},
        {0, 600, 32, 60},    {-5, 5, 32, 60},     {100000, 600, 32, 60}, {1280, 1024, 32, 1},
    };
    MessageCapture capture;
    // With true the 75 Hz mode is dropped too. The 8-bit mode and the widths 0, -5 and 100000 go
    // in either case, which leaves 3 modes here and 4 with false.
    std::vector<DisplayMode> standard = selectMonitorModes(found, true);
    ASSERT_EQ(standard.size(), 3u);
    EXPECT_EQ(standard[0].bitsPerPixel, 32); // the desktop's 24-bit format is a 32-bit mode
    EXPECT_EQ(standard[1].refreshRate, 60);  // 0 and 1 read as 60
    EXPECT_EQ(standard[2].refreshRate, 60);
    EXPECT_TRUE(capture.contains(DTWarning, "Storing monitor mode  w: 1024 h: 768 b: 32 r: 60 "));
    EXPECT_EQ(selectMonitorModes(found, false).size(), 4u);

    // The small modes are always offered; a 75 Hz mode only when the monitor has it.
    std::vector<DisplayMode> modes = selectDisplayModes(selectMonitorModes(found, false));
    std::vector<std::string> listed;
    for (const DisplayMode& mode : modes)
        listed.push_back(std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                         std::to_string(mode.bitsPerPixel) + "@" + std::to_string(mode.refreshRate));
    // The two small 32-bit modes come after the monitor's own. 800x600x16 does not count as
    // 800x600x32, so both appear.
    EXPECT_EQ(listed, (std::vector<std::string>{"1024x768x32@60", "1024x768x32@75", "800x600x16@60",
                                                "1280x1024x32@60", "640x480x32@60", "800x600x32@60"}));
    DisplayMode request;
    request.width = 1024;
    request.height = 768;
    request.bitsPerPixel = 32;
    EXPECT_EQ(findVideoMode(modes, request), 0);
    request.refreshRate = 75;
    EXPECT_EQ(findVideoMode(modes, request), 1);
    EXPECT_EQ(selectDisplayModes({}).size(), 2u);
}

// Lays the four values into a zeroed block, low byte first. Bytes past size are skipped, so a
// short record can be built without overrunning the string.
std::string record(uint32_t bits, uint32_t width, uint32_t height, uint32_t frequency, size_t size = 156)
{
    std::string bytes(size, '\0');
    auto put = [&](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4 && at + i < size; ++i)
            bytes[at + i] = char(value >> (8 * i));
    };
    put(104, bits);
    put(108, width);
    put(112, height);
    put(120, frequency);
    return bytes;
}

TEST(VideoModesTest, SavedModeRecordsOfBadShapeAreRefused)
{
    struct Row {
        std::string bytes;
        bool accepted;
    };
    // Zero is accepted as a frequency but not as a width. 155 is one byte short of a full record,
    // and 0xffffffff turns negative if read as a signed 32-bit height.
    const Row rows[] = {
        {record(32, 1024, 768, 60), true},        {record(16, 640, 480, 0), true},
        {record(32, 1024, 768, 60, 155), false},  {std::string(), false},
        {record(32, 0, 768, 60), false},          {record(32, 1024, 0xffffffffu, 60), false},
        {record(32, 70000, 768, 60), false},      {record(12, 1024, 768, 60), false},
        {record(32, 1024, 768, 100000), false},
    };
    for (const Row& row : rows) {
        MessageCapture capture;
        DisplayMode mode;
        EXPECT_EQ(readDisplayModeRecord(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size(), mode),
                  row.accepted);
        EXPECT_EQ(capture.texts(DTWarning).size(), row.accepted ? 0u : 1u);
    }
    DisplayMode mode;
    const std::string good = record(32, 1024, 768, 60);
    ASSERT_TRUE(readDisplayModeRecord(reinterpret_cast<const uint8_t*>(good.data()), good.size(), mode));
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.height, 768);
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_EQ(mode.refreshRate, 60);
}

} // namespace
