/*
 * Checks the engine's clock and timer, the naming and measuring of the processor, the memory
 * queries and the clipboard. Processor names are tested through a fake identification function
 * that answers from a shared table of leaves, so the results do not depend on the machine; each of
 * those tests clears the table before filling it. The clock, detection and memory tests use the
 * real machine and therefore check bounds or relations, not exact values. Memory queries give
 * results only between loading and unloading their library, and the clipboard tests leave no text
 * or reader behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>

#include "Engine/Io/System.h"
#include "Platform/PlatformSystem.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

// Identification leaves that a test sets; unknown leaves read as zeros.
std::map<uint32_t, std::array<uint32_t, 4>> g_leaves;

// Fills the registers in the order eax, ebx, ecx, edx, which is also the order of each array in
// the table.
void fakeCpuid(uint32_t leaf, uint32_t registers[4])
{
    auto it = g_leaves.find(leaf);
    for (int i = 0; i < 4; ++i)
        registers[i] = it != g_leaves.end() ? it->second[size_t(i)] : 0;
}

// Packs four characters in memory order, as a register holds them. The pointer must have four
// readable bytes; no terminator is needed, so it can point into the middle of a longer string.
uint32_t text(const char* four)
{
    uint32_t value;
    std::memcpy(&value, four, 4);
    return value;
}

// The name must have twelve characters. "GenuineIntel" puts "Genu" in ebx, "ntel" in ecx and
// "ineI" in edx. The 1 in eax says that leaf 1 is the highest basic leaf.
void setVendor(const char* vendor)
{
    // The vendor reads from ebx, edx, ecx in that order.
    g_leaves[0] = {1, text(vendor), text(vendor + 8), text(vendor + 4)};
}

// Builds the eax value of leaf 1 with a stepping of zero: family 6, model 8 gives 0x680. Family
// and model have four bits each, so a model of 16 or more would spill into the family.
uint32_t signature(uint32_t type, uint32_t family, uint32_t model, uint32_t extendedFamily = 0)
{
    return (extendedFamily << 20) | (type << 12) | (family << 8) | (model << 4);
}

} // namespace

TEST(SystemTime, EngineClockCountsFromInitAndSleepAdvancesIt)
{
    // What the Io module's init does first; the module itself would leave its
    // console bindings registered for the other tests of this program.
    io::initTime();
    // Shortly after the init the clock must be near zero; an upper bound of one second leaves room
    // for a slow machine.
    double start = io::getTime();
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 1.0);
    io::sleep(20);
    // One millisecond less than the sleep is allowed for rounding.
    EXPECT_GE(io::getTime() - start, 0.019);
}

TEST(SystemTime, TimerStepsAndResetsToAGivenTime)
{
    io::Timer timer;
    timer.reset(2.5);
    EXPECT_GE(timer.getTime(), 2.5);
    EXPECT_LT(timer.getTime(), 2.6);
    io::sleep(10);
    timer.update();
    EXPECT_GE(timer.getDelta(), 0.009);
    // The update moved the time on by the delta, counted from the 2.5 given to the reset or a
    // little later.
    EXPECT_GE(timer.getTime(), 2.5 + timer.getDelta());
    timer.reset(-1.0);  // no negative time: starts from zero
    EXPECT_LT(timer.getTime(), 0.1);
}

TEST(SystemProcessor, SpeedSnapsToTheNearestUsualStep)
{
    // 1441 is 8 above 1433 and 9 below 1450, so it goes down; 1442 is 9 above and 8 below, so it
    // goes up. 1473 lies 7 from both 1466 and 1480 and takes the higher one.
    struct Case {
        uint32_t measured, snapped;
    } cases[] = {{1497, 1500}, {1490, 1490}, {1433, 1433}, {2017, 2020}, {1466, 1466}, {1473, 1480},
                 {1475, 1480}, {1400, 1400}, {1410, 1420}, {1441, 1433}, {1442, 1450}, {0, 0}, {99, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(io::snapProcessorSpeed(c.measured), c.snapped) << c.measured;
}

TEST(SystemProcessor, IntelNamesComeFromFamilyAndModel)
{
    // The type matters as well as family and model: 5 and 3 give a different name with type 1.
    // With an extended family of 1, family 15 no longer matches the name it has with 0.
    struct Case {
        uint32_t signature;
        const char* name;
    } cases[] = {
        {signature(0, 4, 4), "486(TM) SL"},
        {signature(0, 4, 8), "DX4(TM)"},
        {signature(1, 5, 3), "Pentium(R) OverDrive(R)"},
        {signature(0, 5, 3), "Pentium(R)"},
        {signature(0, 5, 5), "Unknown processor"},
        {signature(0, 6, 6), "Celeron(TM)"},
        {signature(0, 6, 8), "Pentium(R) III"},
        {signature(0, 6, 10), "Pentium(R) III Xeon"},
        {signature(0, 15, 2), "Pentium(R) 4"},
        {signature(0, 15, 2, 1), "Unknown processor"},
        {signature(0, 6, 14), "Unknown processor"},
    };
    for (const Case& c : cases) {
        g_leaves.clear();
        setVendor("GenuineIntel");
        // The last value is edx, the feature bits, which must arrive in the info unchanged for
        // this vendor.
        g_leaves[1] = {c.signature, 0, 0, 0x06800000u};
        io::ProcessorInfo info;
        io::identifyProcessor(fakeCpuid, info);
        EXPECT_STREQ(info.vendor, "GenuineIntel");
        EXPECT_STREQ(info.name, c.name) << std::hex << c.signature;
        EXPECT_EQ(info.features, 0x06800000u);
    }
}

// The first call has no extended leaves: the features come from leaf 1 and the name stays empty.
// The second call has them, and both the features and the name are then taken from there.
TEST(SystemProcessor, AmdFeaturesAndNameDependOnExtendedLeaves)
{
    g_leaves.clear();
    setVendor("AuthenticAMD");
    g_leaves[1] = {signature(0, 6, 4), 0, 0, 0x00800000u};
    io::ProcessorInfo info;
    io::identifyProcessor(fakeCpuid, info);
    EXPECT_EQ(info.features, 0x00800000u);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(info.family, 6u);
    EXPECT_EQ(info.model, 4u);

    const char* name = "AMD Test Processor 1234                         ";  // 48 characters
    // The first register of this leaf is the highest extended leaf; 0x80000004 covers the three
    // leaves that hold the name.
    g_leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
    g_leaves[0x80000001u] = {0, 0, 0, 0xc0000000u};
    // Each leaf carries 16 characters in its four registers, this time in the plain order eax,
    // ebx, ecx, edx. Three leaves make 48, and the blanks at the end stay part of the name.
    for (uint32_t leaf = 0; leaf < 3; ++leaf) {
        const char* part = name + leaf * 16;
        g_leaves[0x80000002u + leaf] = {text(part), text(part + 4), text(part + 8), text(part + 12)};
    }
    io::identifyProcessor(fakeCpuid, info);
    EXPECT_EQ(info.features, 0xc0000000u);
    EXPECT_STREQ(info.name, name);
}

// For a vendor that is not recognized the feature bits are dropped, even though leaf 1 reports
// them all set; the vendor text itself is kept.
TEST(SystemProcessor, OtherVendorsAndFaultsGiveNoFeatures)
{
    g_leaves.clear();
    setVendor("SomeVendorXY");
    g_leaves[1] = {signature(0, 6, 4), 0, 0, 0xffffffffu};
    io::ProcessorInfo info;
    io::identifyProcessor(fakeCpuid, info);
    EXPECT_STREQ(info.vendor, "SomeVendorXY");
    EXPECT_EQ(info.features, 0u);
    EXPECT_STREQ(info.name, "");

    g_leaves.clear();  // every leaf reads as 0, as when the instruction faults
    // The same info is used again, so this also shows that the vendor of the call before is
    // cleared.
    io::identifyProcessor(fakeCpuid, info);
    EXPECT_STREQ(info.vendor, "");
    EXPECT_EQ(info.features, 0u);
}

TEST(SystemProcessor, DetectionMeasuresOnceAndIsLogged)
{
    // The speed is timed over a short sleep, not a half-second spin.
    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(io::detectProcessor());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(400));
    before = std::chrono::steady_clock::now();
    // The second call must return much sooner, since the measured speed is kept.
    EXPECT_TRUE(io::detectProcessor());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
#if defined(__x86_64__)
    // The vendor and the clock rate are only required on x86-64, where the identification
    // instruction exists.
    EXPECT_EQ(std::strlen(io::getProcessorVendor()), 12u);
    EXPECT_GT(io::getProcessorMHz(), 0u);
    EXPECT_LT(io::measureTimeStampOverhead(), 0xffffffu);
#endif

    MessageCapture capture;
    io::logProcessorInfo();
    auto lines = capture.texts(DTLog);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "CPU Information:");
    EXPECT_EQ(lines[1], std::string("CPU Vendor: ") + io::getProcessorVendor());
    // A search backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with the expected text. What follows " Mhz " is left open.
    EXPECT_EQ(lines[2].rfind(std::string("System Processor: ") + io::getProcessorName() + " " +
                                 std::to_string(io::getProcessorMHz()) + " Mhz ",
                             0),
              0u);
    // The last line ends with a line break of its own; the first two are compared whole and have
    // none.
    EXPECT_EQ(lines[2].back(), '\n');
    EXPECT_EQ(capture.messages()[0].sourcePath, "Engine\\Io\\System");
}

TEST(SystemMemory, QueriesWorkOnlyWhileTheLibraryIsLoaded)
{
    // A value that no real query is expected to give: finding it afterwards shows that the call
    // did not write to its output.
    const uint32_t untouched = 0xdeadbeef;
    uint32_t ws = untouched, peak = untouched, faults = untouched, file = untouched, peakFile = untouched;
    io::getMemUsage(ws, peak);
    io::getMemUsageEx(ws, peak, faults, file, peakFile);
    EXPECT_EQ(ws, untouched);
    EXPECT_EQ(peakFile, untouched);

    io::loadProcessStatusLibrary();
    io::getMemUsageEx(ws, peak, faults, file, peakFile);
    EXPECT_GT(ws, 0u);
    // The current value can never exceed its peak, whatever the machine reports; the same relation
    // is checked for the file figures below.
    EXPECT_GE(peak, ws);
    EXPECT_GT(faults, 0u);
    EXPECT_GE(file, ws);
    EXPECT_GE(peakFile, file);
    uint32_t ws2 = untouched, peak2 = untouched;
    io::getMemUsage(ws2, peak2);
    EXPECT_NE(ws2, untouched);
    // The peak of a running process does not fall, so the later query cannot give less.
    EXPECT_GE(peak2, peak);

    io::unloadProcessStatusLibrary();
    // Marked again, because the earlier query has overwritten it; after the unloading the call
    // must leave it alone once more.
    ws = untouched;
    io::getMemUsage(ws, peak);
    EXPECT_EQ(ws, untouched);
}

TEST(SystemClipboard, ReadingEmptiesTheClipboard)
{
    EXPECT_EQ(io::getClipboardText(), "");
    tovi::platform::setClipboardText("pasted text");
    EXPECT_EQ(io::getClipboardText(), "pasted text");
    // The first read took the text away, so the second finds nothing.
    EXPECT_EQ(io::getClipboardText(), "");
}

// A windowed client pastes what other programs copied, and what the game
// put on its own clipboard first.
TEST(SystemClipboard, TheWindowSystemsTextPastesWhenTheGameHoldsNone)
{
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer.
    tovi::platform::setSystemClipboardReader(+[] { return std::string("copied elsewhere"); });
    EXPECT_EQ(io::getClipboardText(), "copied elsewhere");
    EXPECT_EQ(io::getClipboardText(), "copied elsewhere") << "the other program's text stays";
    // The reader is still installed here, so this shows that the game's own text is asked for
    // first.
    tovi::platform::setClipboardText("the game's");
    EXPECT_EQ(io::getClipboardText(), "the game's");
    // The reader outlives the test unless it is removed. The game's text went with the read above,
    // so with no reader left the result is empty.
    tovi::platform::setSystemClipboardReader(nullptr);
    EXPECT_EQ(io::getClipboardText(), "");
}
