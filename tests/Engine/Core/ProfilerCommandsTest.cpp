/*
 * Drives the profiler's console commands through a Console and checks them against direct calls on
 * the same profiler. The fixture swaps in a clock that the tests move by hand, then brings up the
 * Core module, so theProfiler exists before a test body runs. Most report tests record two small
 * frames, switch measuring off and compare a command's text with what the matching method returns.
 * Script sections go to a second, global profiler, consoleProfiler, which outlasts the module's
 * shutdown. The file commands run in a temporary working folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>
#include <filesystem>
#include <functional>
#include <string>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FileManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

using namespace tovi::kov2;

namespace {

// Time stands still unless a test adds to this counter, so measured durations are exact and
// repeatable.
uint64_t g_now = 1000;
uint64_t commandTicks() { return g_now; }
// The comma operator zeroes both outputs and then yields true: the query succeeds and reports no
// CPU time.
bool noProcessTimes(uint64_t& kernel, uint64_t& user) { return (kernel = user = 0), true; }
bool noThreadTimes(uint32_t, uint64_t&, uint64_t&) { return false; }
bool noThreadActive(uint32_t, bool& active) { return (active = false), true; }

// The Core module's init makes theProfiler and registers the Core bindings.
class ProfilerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000;
        // Set before init makes theProfiler, so that its readings come from the fake clock from
        // the start.
        setProfilerTimeSource({commandTicks, 1000, noProcessTimes, noThreadTimes, noThreadActive});
        core = createModule_Engine_Core();
        ASSERT_TRUE(core->init());
    }
    void TearDown() override
    {
        // Googletest runs TearDown even after a failed ASSERT in SetUp, so a module whose init
        // failed is still shut down and released.
        if (core) {
            core->shutdown();
            core->release();
        }
        // consoleProfiler is global, so a test that left it on would change the starting state of
        // the next one.
        consoleProfiler.enable(false);
        resetProfilerTimeSource();
    }

    // Runs a line that must succeed; its result text.
    std::string run(const std::string& line, int access = c_totalAccess)
    {
        std::string result;
        // ASSERT needs a void function; with EXPECT a failed line is recorded and the test goes on
        // with the text it got.
        EXPECT_NE(console.executeLine(line, result, access), LOError) << line << " -> " << result;
        return result;
    }
    void refused(const std::string& line, int access = c_totalAccess)
    {
        std::string result;
        EXPECT_EQ(console.executeLine(line, result, access), LOError) << line << " -> " << result;
    }

    // One frame with "Work" (id 1) holding "Render" (id 2).
    void frame()
    {
        theProfiler->startGlobalTimer();
        // The slots start empty in each frame, so startTimer finds the timer by its name, and a
        // second frame gets the same ids again.
        unsigned work = Profiler::NoTimerId, render = Profiler::NoTimerId;
        theProfiler->startTimer(&work, "Work");
        g_now += 4;
        // Started while Work is running, which makes Render its child. Work lasts 4 + 6 = 10
        // ticks, Render 6 and the whole frame 12, so Work takes 83.33% of the frame and Render
        // 50%.
        theProfiler->startTimer(&render, "Render");
        g_now += 6;
        theProfiler->stopTimer(render);
        theProfiler->stopTimer(work);
        g_now += 2;
        theProfiler->stopGlobalTimer();
    }
    void measuredFrames()
    {
        // Enabling counts from the next startGlobalTimer, so it has to come before the first
        // frame.
        theProfiler->enable(true);
        frame();
        frame();
        // The console times each command it runs: off, so the data stays as measured.
        theProfiler->enable(false);
    }

    IModule* core = nullptr;
    Console console{true};
};

} // namespace

TEST_F(ProfilerCommandsTest, EnableTakesEffectAtTheNextFrame)
{
    EXPECT_EQ(run("profiler.enable"), "0");
    run("profiler.enable 1");
    EXPECT_EQ(run("profiler.enable"), "0");
    theProfiler->startGlobalTimer();
    EXPECT_EQ(run("profiler.enable"), "1");
    // Switching off shows at once, without a new frame, unlike switching on above.
    run("profiler.enable 0");
    EXPECT_EQ(run("profiler.enable"), "0");
    // End users may drive the engine's profiler.
    EXPECT_EQ(run("Profiler.enable", c_endUserAccess), "0");
}

TEST_F(ProfilerCommandsTest, ReportsWithDefaultsAndArguments)
{
    measuredFrames();
    EXPECT_EQ(run("profiler.report"), theProfiler->report(0.0f, 16, true));
    EXPECT_EQ(run("profiler.report 0.0 16 1"), theProfiler->report(0.0f, 16, true));
    // Arguments left out at the end keep their defaults: here the threshold is 50, the depth 1 and
    // the unit still per frame.
    EXPECT_EQ(run("profiler.report 50 1"), theProfiler->report(50.0f, 1, true));
    EXPECT_EQ(run("profiler.report 0 16 0"), theProfiler->report(0.0f, 16, false));
    // Depth 1 stops at Work and leaves out Render, so the texts must differ. This shows that the
    // arguments reach the report at all.
    EXPECT_NE(run("profiler.report 0 1"), run("profiler.report"));
    EXPECT_EQ(run("profiler.reportPerTimer"), theProfiler->reportPerTimer());
    EXPECT_EQ(run("profiler.listTimers"), theProfiler->listTimers());
    run("profiler.reset");
    EXPECT_EQ(run("profiler.report"), "No profiling data available\n");
}

TEST_F(ProfilerCommandsTest, TimerSwitches)
{
    measuredFrames();
    auto flags = [](uint32_t id) { return theProfiler->getTimerFlags(id); };
    const uint8_t on = Profiler::c_timerEnabled, vtune = Profiler::c_timerVTune;
    struct Case {
        const char* line;
        uint8_t work;    // flags of timer 1 afterwards
        uint8_t render;  // flags of timer 2 afterwards
    };
    // The rows build on each other: each one starts from the flags the row before it left, so they
    // can't be reordered or removed singly. Row 4, for example, clears the VTune flag that row 3
    // set on timer 2. Names match without regard to case.
    const Case cases[] = {
        {"profiler.disableTimer 1", 0, on},
        {"profiler.enableTimer 1", on, on},
        {"profiler.enableVTuneForTimer 2", on, on | vtune},
        {"profiler.disableVTuneForTimer 2", on, on},
        {"profiler.disableAllTimers", 0, 0},
        {"profiler.enableAllTimers", on, on},
        {"profiler.disableTimerFromName rEN", on, 0},  // the first name with that beginning
        {"profiler.enableTimerFromName Render", on, on},
        {"profiler.enableVTuneForTimerFromName Work", on | vtune, on},
        {"profiler.disableVTuneForTimerFromName work", on, on},
        {"profiler.disableTimer -1", on, on},  // no timer has that id
        {"profiler.disableTimer 7", on, on},
    };
    for (const Case& c : cases) {
        run(c.line);
        EXPECT_EQ(flags(1), c.work) << c.line;
        EXPECT_EQ(flags(2), c.render) << c.line;
    }
    // Without an argument the command reads the profiler's overall VTune switch, with one it sets
    // it. The flags of single timers in the table are separate from it.
    EXPECT_EQ(run("profiler.enableVTune"), "0");
    run("profiler.enableVTune 1");
    EXPECT_TRUE(theProfiler->getVTune());
    EXPECT_EQ(run("profiler.enableVTune"), "1");
}

TEST_F(ProfilerCommandsTest, GraphNeedsAllFiveArguments)
{
    measuredFrames();
    // The root's children are indexed by timer id, so 1 is Work. The graph pointer is null as long
    // as no graph is enabled for the node.
    auto graphOfWork = [] { return theProfiler->getRootNode().m_children[1]->m_graph.get(); };
    // One argument short: the command has to fail as a whole and must not create a graph with a
    // default for the fifth.
    refused("profiler.enableGraphForTimer 1 2.0 1 0");
    EXPECT_EQ(graphOfWork(), nullptr);
    run("profiler.enableGraphForTimer 1 2.0 1 0 0.5");
    EXPECT_NE(graphOfWork(), nullptr);
    EXPECT_EQ(theProfiler->getRootNode().m_children[1]->m_graphScale, 2.0f);
    run("profiler.disableGraphForTimer 1");
    EXPECT_EQ(graphOfWork(), nullptr);
}

TEST_F(ProfilerCommandsTest, ProfilerCommandsExistOnlyWithTheProfiler)
{
    // Takes theProfiler and its commands away, so from here to the next init the test must not
    // touch theProfiler.
    core->shutdown();
    refused("profiler.report");
    refused("profiler.enable");
    // The script profiler stays.
    EXPECT_EQ(run("ConsoleProfiler.enable"), "0");
    // Init works again on the same module object and brings a profiler without data. It also gives
    // TearDown a running module to shut down.
    ASSERT_TRUE(core->init());
    EXPECT_EQ(run("profiler.report"), "No profiling data available\n");
}

TEST_F(ProfilerCommandsTest, ConsoleProfilerTimesScriptSections)
{
    // Earlier tests in the same process may have used this global profiler, so its state is
    // cleared first.
    consoleProfiler.enable(false);
    consoleProfiler.reset();
    refused("ConsoleProfiler.report", c_endUserAccess);  // full access only
    EXPECT_EQ(run("ConsoleProfiler.enable"), "0");
    // Off: the global timer does nothing, but names still get their timers.
    run("ConsoleProfiler.startGlobalTimer");
    // Command results are text, so the id is kept as a string and can be pasted into the stopTimer
    // line later.
    std::string id = run("ConsoleProfiler.startTimer scriptA");
    EXPECT_EQ(run("ConsoleProfiler.startTimer scriptA"), id);
    EXPECT_NE(run("ConsoleProfiler.startTimer scriptB"), id);
    EXPECT_EQ(consoleProfiler.getFrameCount(), 0u);

    run("ConsoleProfiler.enable 1");
    consoleProfiler.reset();
    run("ConsoleProfiler.startGlobalTimer");
    std::string a = run("ConsoleProfiler.startTimer scriptA");
    // The reset dropped measured data but not the timer's name, so scriptA keeps the id it got
    // while the profiler was off.
    EXPECT_EQ(a, id);
    // scriptA gets 8 of the frame's 10 ticks, or 80%, which is below the threshold of 90 used
    // further down.
    g_now += 8;
    run("ConsoleProfiler.stopTimer " + a);
    g_now += 2;
    run("ConsoleProfiler.stopGlobalTimer");
    EXPECT_EQ(consoleProfiler.getFrameCount(), 1u);
    EXPECT_EQ(run("ConsoleProfiler.report"), consoleProfiler.report(0.0f, 16, true));
    EXPECT_EQ(run("ConsoleProfiler.report 90 3"), consoleProfiler.report(90.0f, 3, true));
    EXPECT_NE(run("ConsoleProfiler.report").find("scriptA"), std::string::npos);
}

class ProfilerFileCommandsTest : public ProfilerCommandsTest {
protected:
    // The order matters: workingFolder needs the path of dir, and since members are destroyed in
    // reverse, dir goes last.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder workingFolder{dir.path()};
    halvo::test::DiskFileManager files;
};

TEST_F(ProfilerFileCommandsTest, ReportFileWritesNumberedFiles)
{
    measuredFrames();
    EXPECT_EQ(run("profiler.reportFile"), "1");
    EXPECT_EQ(dir.readFile("Profile01.txt"), theProfiler->report() + "\n\n" + theProfiler->reportPerTimer());
    // A plain number as the first argument is the threshold, not a file name, so the file is still
    // numbered.
    EXPECT_EQ(run("profiler.reportFile 50"), "1");
    EXPECT_EQ(dir.readFile("Profile02.txt"),
              theProfiler->report(50.0f, 16, true) + "\n\n" + theProfiler->reportPerTimer());
    EXPECT_EQ(run("profiler.reportFile 0 1 0"), "1");
    EXPECT_EQ(dir.readFile("Profile03.txt"), theProfiler->report(0.0f, 1, false) + "\n\n" + theProfiler->reportPerTimer());
}

TEST_F(ProfilerFileCommandsTest, NamedReportFileKeepsToTheWorkingFolder)
{
    measuredFrames();
    EXPECT_EQ(run("profiler.reportFile mine.txt"), "1");
    EXPECT_EQ(dir.readFile("mine.txt"), theProfiler->report() + "\n\n" + theProfiler->reportPerTimer());
    EXPECT_EQ(run("profiler.reportFile sub/Loading.txt 50"), "1");
    EXPECT_EQ(dir.readFile("sub/Loading.txt"),
              theProfiler->report(50.0f, 16, true) + "\n\n" + theProfiler->reportPerTimer());
    // A name that starts with a digit is still a name.
    EXPECT_EQ(run("profiler.reportFile 1.txt 0 1 0"), "1");
    EXPECT_EQ(dir.readFile("1.txt"), theProfiler->report(0.0f, 1, false) + "\n\n" + theProfiler->reportPerTimer());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Profile01.txt"));

    // These cover climbing out directly, climbing out through a folder that exists, an absolute
    // path, a drive letter and a backslash. The second goes down one level and up two, so it ends
    // above the working folder.
    for (const char* name : {"../up.txt", "sub/../../up.txt", "/tmp/abs.txt", "c:\\abs.txt", "..\\up.txt"}) {
        // Made anew for each name, so the count of one warning below belongs to this name alone.
        halvo::test::MessageCapture capture;
        size_t before = console.copyOutputLines().size();
        // A refused path is an ordinary result of 0, not a console error; run would report a
        // failure for LOError.
        EXPECT_EQ(run(std::string("profiler.reportFile ") + name), "0") << name;
        // The console wraps long lines: look at its whole output.
        std::string output;
        const std::deque<std::string> lines = console.copyOutputLines();
        // Joined without separators, so that a message split by wrapping can be found as one
        // string.
        for (size_t i = before; i < lines.size(); ++i)
            output += lines[i];
        EXPECT_NE(output.find(std::string("Error: profiler.reportFile: refused path \"") + name), std::string::npos)
            << output;
        // ASSERT, because the next line indexes the first warning.
        ASSERT_EQ(capture.texts(DTWarning).size(), 1u) << name;
        EXPECT_NE(capture.texts(DTWarning)[0].find("refused path"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../up.txt"));
    // A refused name must not fall back to a numbered file either.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Profile01.txt"));
}
