/*
 * Checks the exact text of the profiler's reports against frames whose lengths are known to the
 * tick. A global fake clock supplies wall time, process times and thread times, and each test
 * advances it by hand between starting and stopping timers. Most tests record the same two frames
 * through the fixture and compare the output with shared expected lines, from which they leave out
 * what a threshold, a depth or a disabled timer should remove. The last tests write reports to a
 * temporary folder and cover replacing, numbering, links and failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/FileManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// One tick per millisecond; CPU times per thread handle, in 100 ns units.
struct FakeClock {
    uint64_t now = 1000;
    // CPU times are running totals, as a system would report them; the profiler takes the
    // differences between frames.
    uint64_t processKernel = 0;
    uint64_t processUser = 0;
    std::map<uint32_t, std::pair<uint64_t, uint64_t>> threads;  // handle -> kernel, user
};
FakeClock g_clock;

uint64_t fakeTicks() { return g_clock.now; }
bool fakeProcessTimes(uint64_t& kernel, uint64_t& user)
{
    kernel = g_clock.processKernel;
    user = g_clock.processUser;
    return true;
}
bool fakeThreadTimes(uint32_t handle, uint64_t& kernel, uint64_t& user)
{
    auto it = g_clock.threads.find(handle);
    // An unknown handle fails and leaves both outputs as they were.
    if (it == g_clock.threads.end())
        return false;
    kernel = it->second.first;
    user = it->second.second;
    return true;
}
bool fakeThreadActive(uint32_t handle, bool& active)
{
    // A thread counts as active as long as it has an entry in the map, even one with zero times.
    active = g_clock.threads.count(handle) != 0;
    return true;
}

class ProfilerReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces the whole clock, which also drops the thread entries an earlier test added.
        g_clock = FakeClock();
        setProfilerTimeSource({fakeTicks, 1000, fakeProcessTimes, fakeThreadTimes, fakeThreadActive});
    }
    void TearDown() override { resetProfilerTimeSource(); }

    void advance(uint64_t ticks) { g_clock.now += ticks; }
    void section(const char* name, uint64_t before, uint64_t after, void (*inside)(ProfilerReportTest&) = nullptr)
    {
        // The slot is empty on each call, so the timer is found by name: two calls with the same
        // name add to one timer, even under different parents.
        unsigned slot = Profiler::NoTimerId;
        profiler.startTimer(&slot, name);
        advance(before);
        if (inside)
            inside(*this);
        advance(after);
        profiler.stopTimer(slot);
    }

    // Two frames of 100 and 120 ms: Main (60, 80) holding Render (30, 50)
    // and Physics (2, 2), then Other (25, 25). Ids: Main 1, Render 2,
    // Physics 3, Other 4.
    void twoFrames()
    {
        g_clock.threads[3] = {0, 0};    // Loader
        g_clock.threads[7] = {0, 0};    // MainThread
        g_clock.threads[9] = {0, 0};    // UnknownThread with MainThread's id
        g_clock.threads[11] = {0, 0};   // UnknownThread
        g_clock.threads[12] = {0, 0};   // UnknownThread with the same id
        // Registered in another order than the report shows: Loader comes first there. The report
        // has one line per thread id, so handle 9 vanishes behind MainThread (1a), and handles 11
        // and 12 share the line for 2b.
        profiler.registerThread(7, 0x1a, "MainThread");
        profiler.registerThread(3, 0x05, "Loader");
        profiler.registerThread(9, 0x1a, "UnknownThread");
        profiler.registerThread(11, 0x2b, "UnknownThread");
        profiler.registerThread(12, 0x2b, "UnknownThread");
        profiler.enable(true);
        // Render is the one part that varies. The first frame is 10 + 5 + 30 + 3 + 2 + 20 + 5 + 25
        // = 100 ms, of which Main holds 5 + 30 + 3 + 2 + 20 = 60. With 50 for Render they become
        // 120 and 80.
        for (uint64_t render : {30, 50}) {
            profiler.startGlobalTimer();
            advance(10);
            unsigned main = Profiler::NoTimerId, renderSlot = Profiler::NoTimerId, physics = Profiler::NoTimerId;
            profiler.startTimer(&main, "Main");
            advance(5);
            profiler.startTimer(&renderSlot, "Render");
            advance(render);
            profiler.stopTimer(renderSlot);
            advance(3);
            profiler.startTimer(&physics, "Physics");
            advance(2);
            profiler.stopTimer(physics);
            advance(20);
            profiler.stopTimer(main);
            advance(5);
            section("Other", 25, 0);
            // Added before stopGlobalTimer, so that the time falls into this frame. In units of
            // 100 ns, 200000 is 20 ms and 400000 is 40 ms, which gives the 30.00ms [20.00, 40.00]
            // in the header.
            g_clock.processUser += render == 30 ? 200000 : 400000;
            g_clock.processKernel += render == 30 ? 50000 : 150000;
            // The pair holds kernel time first and user time second: 10 ms of user time and 2 ms
            // of kernel time per frame.
            g_clock.threads[7].second += 100000;
            g_clock.threads[7].first += 20000;
            profiler.stopGlobalTimer();
        }
    }

    std::string header() const
    {
        // Two frames in 0.22 s make 9.09091 fps. The extremes swap sides between the units: the
        // longest frame, 120 ms, is the minimum of 8.33333 fps. The process id differs from run to
        // run, so it is formatted in with the same width as in the report.
        return "Frames:           2\n"
               "Seconds:          0.22\n"
               "------------------\n"
               "Average fps:      9.09091\n"
               "Min     fps:      8.33333\n"
               "Max     fps:      10\n"
               "------------------\n"
               "Average ms/frame: 110\n"
               "Min     ms/frame: 100\n"
               "Max     ms/frame: 120\n"
               "------------------\n" +
               formatString("Process                   %2x", profiler.getProcessId()) +
               ": userTime/f = 30.00ms [20.00, 40.00], kernelTime/f = 10.00ms  [ 5.00, 15.00]\n\n"
               "Threads:\n"
               "Loader                     5: userTime/f =  0.00ms [ 0.00,  0.00], kernelTime/f =  0.00ms  [ 0.00,  0.00]\n"
               "MainThread                1a: userTime/f = 10.00ms [10.00, 10.00], kernelTime/f =  2.00ms  [ 2.00,  2.00]\n"
               "UnknownThread             2b: userTime/f =  0.00ms [ 0.00,  0.00], kernelTime/f =  0.00ms  [ 0.00,  0.00]\n"
               "\n";
    }

    // Googletest builds a new fixture object for each test, so timers, ids and frames start from
    // nothing each time.
    Profiler profiler{false};
};

// The global line is followed by a blank line, the child lines are not. Spaces count in these
// strings, including the one before the line break in the timer lines.
const char* const c_globalPerFrame = "0   Global timer                         110.0000 ms/f,  100.0000%\n\n";
const char* const c_main = "1   Main                                 70.0000 ms/f [ 60.0000,  80.0000]  1.00 c/f 63.64% (63.64%) \n";
// The first percentage is the share of the parent, the second the share of the frame: 40 of Main's
// 70 ms is 57.14%, and 40 of 110 ms is 36.36%. For timers straight under the frame the two are
// equal.
const char* const c_render =
    "2   | Render                               40.0000 ms/f [ 30.0000,  50.0000]  1.00 c/f 57.14% (36.36%) \n";
const char* const c_physics =
    "3   | Physics                              2.0000 ms/f [ 2.0000,  2.0000]  1.00 c/f 2.86% (1.82%) \n";
// The share of a timer's own time that its children cover, written after them: (40 + 2) / 70 =
// 60%. The rest is time spent in Main itself.
const char* const c_mainSum = "1   Main                                               60.00% (sum)\n";
const char* const c_other =
    "4   Other                                25.0000 ms/f [ 25.0000,  25.0000]  1.00 c/f 22.73% (22.73%) \n";
// (70 + 25) / 110 = 86.36%, from Main and Other. Render and Physics are already inside Main and
// are not added again.
const char* const c_globalSum = "0   Global timer                                     86.36% (sum)\n";

} // namespace

TEST_F(ProfilerReportTest, NoDataBeforeAFrameAndAfterReset)
{
    EXPECT_EQ(profiler.report(), "No profiling data available\n");
    twoFrames();
    EXPECT_NE(profiler.report(), "No profiling data available\n");
    profiler.reset();
    EXPECT_EQ(profiler.report(), "No profiling data available\n");
}

TEST_F(ProfilerReportTest, FullReportWithDefaults)
{
    twoFrames();
    std::string expected =
        header() + c_globalPerFrame + c_main + c_render + c_physics + c_mainSum + c_other + c_globalSum;
    EXPECT_EQ(profiler.report(), expected);
    EXPECT_EQ(profiler.report(0.0f, 16, true), expected);
}

TEST_F(ProfilerReportTest, ThresholdDepthAndUnit)
{
    struct Case {
        float threshold;
        int depth;
        bool perFrame;
        std::string tree;  // the text after the thread lines
    };
    // The depth counts levels below the global timer: 1 keeps Main and Other but drops Main's sum
    // line along with its children, and 0 leaves nothing to add up, hence 0.00%. In the per-second
    // unit the averages are scaled by the frame rate, 70 ms x 9.0909 = 636.3636, while the
    // extremes in brackets stay the length of one run.
    const Case cases[] = {
        // Physics (1.82% of the frame) goes, but Main's sum still counts it.
        {5.0f, 16, true, std::string(c_globalPerFrame) + c_main + c_render + c_mainSum + c_other + c_globalSum},
        // Other (22.73%) goes too; the global sum counts every child.
        {30.0f, 16, true, std::string(c_globalPerFrame) + c_main + c_render + c_mainSum + c_globalSum},
        {0.0f, 1, true, std::string(c_globalPerFrame) + c_main + c_other + c_globalSum},
        {0.0f, 0, true,
         std::string(c_globalPerFrame) + "0   Global timer                                     0.00% (sum)\n"},
        {0.0f, 16, false,
         "0   Global timer                         1000.0000 ms/s,  100.0000%\n\n"
         "1   Main                                 636.3636 ms/s [ 60.0000,  80.0000]  9.09 c/s 63.64% (63.64%) \n"
         "2   | Render                               363.6364 ms/s [ 30.0000,  50.0000]  9.09 c/s 57.14% (36.36%) \n"
         "3   | Physics                              18.1818 ms/s [ 2.0000,  2.0000]  9.09 c/s 2.86% (1.82%) \n" +
             std::string(c_mainSum) +
             "4   Other                                227.2727 ms/s [ 25.0000,  25.0000]  9.09 c/s 22.73% (22.73%) \n" +
             c_globalSum},
    };
    // Reporting does not change the data, so one measurement serves all the cases, and the header
    // is the same for each.
    twoFrames();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.depth << " " << c.perFrame);
        EXPECT_EQ(profiler.report(c.threshold, c.depth, c.perFrame), header() + c.tree);
    }
}

TEST_F(ProfilerReportTest, DisabledTimersLeaveTheTreeButTheirParentsKeepTheirOwnTime)
{
    twoFrames();
    // Disabled after measuring, so the recorded time is still there but no longer shown or added:
    // the sum falls from 60% to 40 / 70 = 57.14%. A threshold, by contrast, hides the line and
    // leaves the sum alone.
    profiler.disableTimer(3);
    std::string report = profiler.report();
    EXPECT_EQ(report.find("Physics"), std::string::npos);
    EXPECT_NE(report.find("1   Main                                               57.14% (sum)\n"), std::string::npos);
}

TEST_F(ProfilerReportTest, PerTimerSummaryAddsUpEveryPath)
{
    twoFrames();
    // Render also runs straight under the frame: its two paths add up.
    profiler.startGlobalTimer();
    // The third frame is 10 ms long, all of it Render. The averages now divide by three frames:
    // 230 / 3 = 76.6667 ms for the frame and (30 + 50 + 10) / 3 = 30 ms for Render. Main ran in
    // two of the three, hence 0.67 calls per frame.
    section("Render", 10, 0);
    profiler.stopGlobalTimer();
    EXPECT_EQ(profiler.reportPerTimer(),
              "    Global time                     76.6667 ms/f  1.00 c/f\n"
              "1   Main                            0.67 c/f  46.6667 ms/f (60.87%)\n"
              "2   Render                          1.00 c/f  30.0000 ms/f (39.13%)\n"
              "3   Physics                         0.67 c/f  1.3333 ms/f (1.74%)\n"
              "4   Other                           0.67 c/f  16.6667 ms/f (21.74%)\n");
}

TEST_F(ProfilerReportTest, PerTimerSummaryWithoutFramesHasOnlyTheGlobalLine)
{
    // With no frames the averages come out as zero, and the line is still written.
    EXPECT_EQ(profiler.reportPerTimer(), "    Global time                     0.0000 ms/f  0.00 c/f\n");
}

TEST_F(ProfilerReportTest, ListTimersShowsBothFlags)
{
    twoFrames();
    profiler.disableTimer(3);
    profiler.enableVTuneForTimer(2);
    // Id 0 belongs to the global timer, so named timers count from 1. The two flags are
    // independent: turning on VTune for Render leaves its enable flag as it was.
    EXPECT_EQ(profiler.listTimers(),
              "0   GlobalTimer                    enable(true), VTune(false)\n"
              "1   Main                           enable(true), VTune(false)\n"
              "2   Render                         enable(true), VTune(true)\n"
              "3   Physics                        enable(false), VTune(false)\n"
              "4   Other                          enable(true), VTune(false)\n");
}

TEST_F(ProfilerReportTest, TypicalExtremesComeFromClosedWindowsOfThirtyRuns)
{
    // Runs 1..30 ticks, then 32..61, then 100 each.
    struct Case {
        int calls;
        const char* extremes;
    };
    // With no window closed yet, the plain extremes are shown. Once windows close, their minima
    // and their maxima are averaged: 33 / 2 gives 16 and 91 / 2 gives 45, as the half tick is
    // dropped. In the last row the five runs of 100 ticks are in a third window that is not full,
    // so 100 does not show up.
    const Case cases[] = {
        {29, "[ 1.0000,  29.0000]"},   // current extremes
        {30, "[ 1.0000,  30.0000]"},   // the first window
        {60, "[ 16.0000,  45.0000]"},  // (1+32)/2 and (30+61)/2 in whole ticks
        {65, "[ 16.0000,  45.0000]"},  // an open window does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        profiler.enable(true);
        profiler.startGlobalTimer();
        // Leaving out 31 makes both sums odd, which is what brings the rounding to light: i = 30
        // gives 32 ticks and i = 59 gives 61.
        for (int i = 0; i < c.calls; ++i)
            section("Work", i < 30 ? i + 1 : i < 60 ? i + 2 : 100, 0);
        profiler.stopGlobalTimer();
        std::string report = profiler.report();
        size_t line = report.find("1   Work ");
        // Without this stop, substr would throw on npos.
        ASSERT_NE(line, std::string::npos);
        // Cut down to the one line, so that matching extremes elsewhere in the report can't
        // satisfy the check.
        std::string workLine = report.substr(line, report.find('\n', line) - line);
        EXPECT_NE(workLine.find(c.extremes), std::string::npos) << workLine;
    }
}

class ProfilerReportFileTest : public ProfilerReportTest {
protected:
    // workingFolder takes its path from dir, so dir has to be declared before it; it is also
    // destroyed after it.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder workingFolder{dir.path()};
    halvo::test::DiskFileManager files;
};

TEST_F(ProfilerReportFileTest, WritesReportAndSummaryToTheNamedFile)
{
    twoFrames();
    ASSERT_TRUE(profiler.reportFile("LoadingProfile.txt", 5.0f, 16, true));
    EXPECT_EQ(dir.readFile("LoadingProfile.txt"), profiler.report(5.0f, 16, true) + "\n\n" + profiler.reportPerTimer());
    // An existing file is replaced.
    profiler.reset();
    // Writing without data still succeeds. The new text is shorter than the old, so the exact
    // comparison would also catch leftovers at the end.
    ASSERT_TRUE(profiler.reportFile("LoadingProfile.txt", 0.0f, 16, true));
    EXPECT_EQ(dir.readFile("LoadingProfile.txt"),
              "No profiling data available\n\n\n    Global time                     0.0000 ms/f  0.00 c/f\n");
}

TEST_F(ProfilerReportFileTest, NumberedFilesTakeTheFirstFreeNumber)
{
    twoFrames();
    ASSERT_TRUE(profiler.reportFile());
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Profile01.txt"));
    // Takes the next number by hand: the report must skip to 03 and leave this file's content
    // alone.
    dir.writeFile("Profile02.txt", "taken");
    ASSERT_TRUE(profiler.reportFile(0.0f, 1, false));
    EXPECT_EQ(dir.readFile("Profile02.txt"), "taken");
    EXPECT_EQ(dir.readFile("Profile03.txt"), profiler.report(0.0f, 1, false) + "\n\n" + profiler.reportPerTimer());
}

TEST_F(ProfilerReportFileTest, FailsWithoutAWritableFile)
{
    twoFrames();
    // Writing a file below Busy.txt makes Busy.txt a folder, so no file of that name can be
    // opened.
    dir.writeFile("Busy.txt/inner", "a folder where the file should go");
    EXPECT_FALSE(profiler.reportFile("Busy.txt"));
    // A link planted in the folder is not followed.
    dir.writeFile("outside/LoadingProfile.txt", "keep");
    // The two links are treated differently: a path that leads through a linked folder fails,
    // while a link in the place of the file itself is replaced by a regular file, and its target
    // keeps its content.
    std::filesystem::create_directory_symlink(dir.path() + "/outside", dir.path() + "/Linked");
    std::filesystem::create_symlink(dir.path() + "/outside/LoadingProfile.txt", dir.path() + "/LoadingProfile.txt");
    EXPECT_FALSE(profiler.reportFile("Linked/Profile.txt"));
    ASSERT_TRUE(profiler.reportFile("LoadingProfile.txt"));
    EXPECT_EQ(dir.readFile("outside/LoadingProfile.txt"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/outside/Profile.txt"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/LoadingProfile.txt"));
    // Both forms, numbered and named, write through the file manager and have to return false
    // without one. This comes last, since the calls above need it.
    io::fileManager = nullptr;
    EXPECT_FALSE(profiler.reportFile());
    EXPECT_FALSE(profiler.reportFile("Profile.txt"));
}
