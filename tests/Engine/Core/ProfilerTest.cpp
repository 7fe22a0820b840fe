/*
 * Checks how a Profiler turns start and stop calls into a tree of timed nodes, frame counts, CPU
 * times and graphs. The fixture tests run on a clock that stands still until a test moves it, so
 * an expected time is the sum of the advances between a start and its stop. The functions given to
 * the profiler read one shared g_fake, reset before each of these tests. A frame has to be opened
 * before sections are measured and closed before it counts. The last test uses the platform's own
 * times through the core module.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/Core/IModule.h"
#include "Engine/Core/Profiler.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

// A clock of 1000 ticks per second (one tick per millisecond) and CPU times
// that the tests set.
struct FakeTimes {
    // Starts above 0, so a recorded start time can be told from the 0 that a closed node shows in
    // m_startTime.
    uint64_t now = 1000;
    bool processOk = true;
    uint64_t processKernel = 0;
    uint64_t processUser = 0;
    struct Thread {
        // Separate from active: a thread can be running while its times cannot be read, and
        // registration and reset depend on different ones of the two.
        bool timesOk = true;
        bool active = true;
        uint64_t kernel = 0;
        uint64_t user = 0;
    };
    // Keyed by the handle passed to registerThread. A handle without an entry makes both thread
    // queries fail.
    std::map<uint32_t, Thread> threads;
};
// Global because the time source consists of plain functions that get no context argument.
FakeTimes g_fake;

uint64_t fakeTicks() { return g_fake.now; }
bool fakeProcessTimes(uint64_t& kernel, uint64_t& user)
{
    // The values are written even when the call reports failure, so a test can show that the
    // profiler goes by the result and not by the numbers.
    kernel = g_fake.processKernel;
    user = g_fake.processUser;
    return g_fake.processOk;
}
bool fakeThreadTimes(uint32_t handle, uint64_t& kernel, uint64_t& user)
{
    // On failure kernel and user keep what the caller had in them.
    auto it = g_fake.threads.find(handle);
    if (it == g_fake.threads.end() || !it->second.timesOk)
        return false;
    kernel = it->second.kernel;
    user = it->second.user;
    return true;
}
bool fakeThreadActive(uint32_t handle, bool& active)
{
    auto it = g_fake.threads.find(handle);
    if (it == g_fake.threads.end())
        return false;
    active = it->second.active;
    return true;
}

// Gives each test its own profiler, which starts switched off, on top of the fake times.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_fake outlives the fixture object, so times and threads left by an earlier test have to
        // be cleared here. The profiler member is already built when SetUp runs.
        g_fake = FakeTimes();
        // With 1000 ticks per second one tick is one millisecond, which the graph test relies on
        // when it expects 3 ticks to count as 3 ms.
        setProfilerTimeSource({fakeTicks, 1000, fakeProcessTimes, fakeThreadTimes, fakeThreadActive});
    }
    // The time source is set for the whole program, not per profiler. Without the reset the module
    // test at the end would run on the fake clock.
    void TearDown() override { resetProfilerTimeSource(); }

    // Starts a section at the fake time.
    uint32_t start(const char* name, unsigned& slot)
    {
        // The slot is the call site's memory of its timer id. It must begin as NoTimerId; the
        // first start finds or creates the timer by name and stores the id, and the slot stays
        // NoTimerId if the table is full.
        profiler.startTimer(&slot, name);
        return slot;
    }
    void advance(uint64_t ticks) { g_fake.now += ticks; }
    // Leaves a frame open, so the caller has to end it with stopGlobalTimer() before the frame is
    // counted.
    void on()
    {
        // The order matters: enable() on a profiler that is off is only a request, which the next
        // startGlobalTimer() carries out.
        profiler.enable(true);
        profiler.startGlobalTimer();
    }

    Profiler profiler{false};
};

// Children are indexed by timer id. The result is null if that timer has not run directly below
// this node; otherwise it points into the tree, which keeps ownership.
const ProfilerNode* child(const ProfilerNode& node, uint32_t id) { return node.m_children[id].get(); }

} // namespace

// Times include nested sections. Counted from the frame start, Main runs from 10 to 70 (60 ticks)
// with Render inside from 20 to 50 (30), and Other runs from 70 to 90 with Render from 75 to 80
// (5). The frame ends at 100.
TEST_F(ProfilerTest, NestedSectionsGetOneNodePerPathOfNames)
{
    unsigned mainSlot = Profiler::NoTimerId, renderA = Profiler::NoTimerId, renderB = Profiler::NoTimerId,
             otherSlot = Profiler::NoTimerId;
    on();
    advance(10);
    uint32_t mainId = start("Main", mainSlot);
    advance(10);
    uint32_t renderId = start("Render", renderA);
    advance(30);
    profiler.stopTimer(renderId);
    advance(20);
    profiler.stopTimer(mainId);
    uint32_t otherId = start("Other", otherSlot);
    advance(5);
    // A second call site with its own slot finds the same timer by name.
    EXPECT_EQ(start("Render", renderB), renderId);
    advance(5);
    profiler.stopTimer(renderId);
    advance(10);
    profiler.stopTimer(otherId);
    advance(10);
    profiler.stopGlobalTimer();

    // GlobalTimer, Main, Render and Other: Render is one timer although it has two nodes.
    EXPECT_EQ(profiler.getNumTimers(), 4u);
    EXPECT_EQ(profiler.getTimerName(0), "GlobalTimer");
    EXPECT_EQ(profiler.getTimerName(renderId), "Render");
    const ProfilerNode& root = profiler.getRootNode();
    EXPECT_EQ(root.m_totalTime, 100u);
    EXPECT_EQ(profiler.getFrameCount(), 1u);
    ASSERT_NE(child(root, mainId), nullptr);
    EXPECT_EQ(child(root, mainId)->m_totalTime, 60u);
    ASSERT_NE(child(*child(root, mainId), renderId), nullptr);
    EXPECT_EQ(child(*child(root, mainId), renderId)->m_totalTime, 30u);
    ASSERT_NE(child(*child(root, otherId), renderId), nullptr);
    EXPECT_EQ(child(*child(root, otherId), renderId)->m_totalTime, 5u);
    // Render ran only inside other sections, so the root has no node of its own for it.
    EXPECT_EQ(child(root, renderId), nullptr);
    EXPECT_EQ(child(*child(root, mainId), renderId)->m_startTime, 0u);
}

// A node collects its shortest and longest run over 30 calls, then adds both to the window sums
// and begins a new window. Work runs for 1 to 31 ticks, and the frame around it is one tick longer
// each time.
TEST_F(ProfilerTest, FramesAccumulateAndWindowsCloseEveryThirtyCalls)
{
    unsigned slot = Profiler::NoTimerId;
    on();
    uint64_t expectedTotal = 0;
    uint32_t id = 0;
    for (uint64_t frame = 1; frame <= 31; ++frame) {
        // on() has already opened the first frame.
        if (frame > 1)
            profiler.startGlobalTimer();
        id = start("Work", slot);
        advance(frame);  // run of the section: 1, 2, ... ticks
        profiler.stopTimer(id);
        advance(1);
        profiler.stopGlobalTimer();
        expectedTotal += frame + 1;
        // The window closes with the 30th call itself, not with the start of the 31st: the sums
        // already hold 1 and 30, and the running minimum and maximum are back at their start
        // values.
        if (frame == 30) {
            const ProfilerNode& work = *child(profiler.getRootNode(), id);
            EXPECT_EQ(work.m_sumWindowMin, 1u);
            EXPECT_EQ(work.m_sumWindowMax, 30u);
            EXPECT_EQ(work.m_minTime, ProfilerNode::c_windowMinimum);
            EXPECT_EQ(work.m_maxTime, 0u);
        }
    }
    const ProfilerNode& root = profiler.getRootNode();
    const ProfilerNode& work = *child(root, id);
    EXPECT_EQ(profiler.getFrameCount(), 31u);
    EXPECT_EQ(root.m_calls, 31u);
    EXPECT_EQ(root.m_totalTime, expectedTotal);
    // The first 30 frames lasted 2 to 31 ticks. The 31st, of 32 ticks, is in the total but not yet
    // in a window sum.
    EXPECT_EQ(root.m_sumWindowMin, 2u);
    EXPECT_EQ(root.m_sumWindowMax, 31u);
    EXPECT_EQ(work.m_calls, 31u);
    // The second window holds one call so far, so minimum and maximum are both its 31 ticks.
    EXPECT_EQ(work.m_minTime, 31u);
    EXPECT_EQ(work.m_maxTime, 31u);
}

// Switching on waits for a frame start so that no half frame is measured, while switching off has
// to work in the middle of a frame.
TEST_F(ProfilerTest, EnableTakesEffectAtTheNextFrameAndDisableAtOnce)
{
    unsigned slot = Profiler::NoTimerId;
    profiler.startGlobalTimer();  // off: nothing happens
    profiler.enable(true);
    EXPECT_FALSE(profiler.isEnabled());
    advance(5);
    profiler.stopGlobalTimer();  // the running frame is not measured
    EXPECT_EQ(profiler.getFrameCount(), 0u);
    EXPECT_EQ(profiler.getRootNode().m_totalTime, 0u);

    // This start carries out the request made above, so the 5 ticks before it are not counted.
    profiler.startGlobalTimer();
    EXPECT_TRUE(profiler.isEnabled());
    advance(7);
    profiler.stopGlobalTimer();
    EXPECT_EQ(profiler.getFrameCount(), 1u);
    EXPECT_EQ(profiler.getRootNode().m_totalTime, 7u);

    // On while on: the statistics are cleared now and measuring goes on.
    profiler.startGlobalTimer();
    // The cleared frame is still open. Its stop counts it as frame 1 with the 3 ticks that follow.
    profiler.enable(true);
    EXPECT_EQ(profiler.getFrameCount(), 0u);
    EXPECT_EQ(profiler.getRootNode().m_totalTime, 0u);
    EXPECT_TRUE(profiler.isEnabled());
    advance(3);
    profiler.stopGlobalTimer();
    EXPECT_EQ(profiler.getFrameCount(), 1u);
    EXPECT_EQ(profiler.getRootNode().m_totalTime, 3u);

    // Off drops open sections at once and keeps what was gathered.
    profiler.startGlobalTimer();
    start("Open", slot);
    profiler.enable(false);
    EXPECT_FALSE(profiler.isEnabled());
    EXPECT_EQ(profiler.getStackDepth(), 0u);
    // Level 0 is given up too, so the frame itself is no longer open and the stop below has
    // nothing to measure.
    EXPECT_EQ(profiler.getCurrentTimerId(0), Profiler::NoTimerId);
    profiler.stopGlobalTimer();
    // Being off lasts across frame starts: without a new enable(true) the count stays 1 and the
    // total 3.
    profiler.startGlobalTimer();
    EXPECT_FALSE(profiler.isEnabled());
    EXPECT_EQ(profiler.getFrameCount(), 1u);
    EXPECT_EQ(profiler.getRootNode().m_totalTime, 3u);
}

// Starts and stops come in pairs from call sites that don't know the flags, so a change of flag
// between the two must not close the wrong section or report a faulty stop.
TEST_F(ProfilerTest, DisabledTimerIsNotMeasuredButKeepsTheStackBalanced)
{
    MessageCapture capture;
    unsigned mainSlot = Profiler::NoTimerId, renderSlot = Profiler::NoTimerId;
    on();
    // This first frame creates the nodes and ids, and gives Main and Render one call each.
    uint32_t mainId = start("Main", mainSlot);
    uint32_t renderId = start("Render", renderSlot);
    profiler.stopTimer(renderId);
    profiler.stopTimer(mainId);
    profiler.stopGlobalTimer();

    profiler.disableTimerFromName("rEn");
    EXPECT_EQ(profiler.getTimerFlags(renderId) & Profiler::c_timerEnabled, 0);
    profiler.startGlobalTimer();
    start("Main", mainSlot);
    start("Render", renderSlot);  // skipped: the slot keeps its id, nothing is pushed
    EXPECT_EQ(profiler.getStackDepth(), 1u);
    advance(4);
    // Main is on top of the stack here. The stop of the skipped Render must not close it.
    profiler.stopTimer(renderId);
    profiler.stopTimer(mainId);
    profiler.stopGlobalTimer();
    const ProfilerNode& render = *child(*child(profiler.getRootNode(), mainId), renderId);
    // Render keeps the one call of the first frame, while Main has one from each frame.
    EXPECT_EQ(render.m_calls, 1u);
    EXPECT_EQ(child(profiler.getRootNode(), mainId)->m_calls, 2u);

    // Switched off while open: the stop still closes it.
    profiler.enableTimer(renderId);
    profiler.startGlobalTimer();
    start("Render", renderSlot);
    // The flag decides about later starts only; the section that is already on the stack still has
    // to come off it.
    profiler.disableTimer(renderId);
    profiler.stopTimer(renderId);
    EXPECT_EQ(profiler.getStackDepth(), 0u);
    // Switched on while its start was skipped: the stop leaves the parent open.
    start("Main", mainSlot);
    start("Render", renderSlot);
    // The enabled flag alone can't tell the stop what to do: Render is enabled again, yet it was
    // not pushed, and closing the top of the stack would end Main too early.
    profiler.enableTimer(renderId);
    profiler.stopTimer(renderId);
    EXPECT_EQ(profiler.getStackDepth(), 1u);
    profiler.stopTimer(mainId);
    profiler.stopGlobalTimer();
    // None of these mismatches between flag and stack may count as a faulty stop.
    EXPECT_TRUE(capture.texts(DTAssert).empty());
}

// The text has to be a prefix of the timer's name, and the lowest matching id wins. The calls that
// take a name change that one timer, not all that match.
TEST_F(ProfilerTest, TimersAreFoundByCaseInsensitivePrefix)
{
    unsigned a = Profiler::NoTimerId, b = Profiler::NoTimerId, c = Profiler::NoTimerId;
    on();
    profiler.stopTimer(start("Physics", a));
    profiler.stopTimer(start("Render", b));
    profiler.stopTimer(start("RenderShadows", c));
    // The slots are read when the table is built, so it has to come after the starts. "ren" fits
    // Render and RenderShadows and gives Render; "RENDERs" fits only the second; the empty text
    // fits every name and gives timer 0. A text longer than the name does not match.
    struct Case {
        const char* text;
        uint32_t id;
    } cases[] = {
        {"ren", b}, {"RENDERs", c}, {"physics", a}, {"", 0}, {"glob", 0}, {"xyz", Profiler::NoTimerId},
        {"RenderShadowsAndMore", Profiler::NoTimerId},
    };
    for (const Case& t : cases)
        EXPECT_EQ(profiler.findTimerByName(t.text), t.id) << t.text;

    profiler.disableAllTimers();
    // RenderShadows matches as well but stays off, because only the first match is changed.
    profiler.enableTimerFromName("ren");
    profiler.disableTimerFromName("xyz");  // matches nothing: no change
    EXPECT_EQ(profiler.getTimerFlags(b), Profiler::c_timerEnabled);
    EXPECT_EQ(profiler.getTimerFlags(c), 0);
    // VTune has its own bit. Physics was switched off with the others, so this bit is all that is
    // left.
    profiler.enableVTuneForTimerFromName("phy");
    EXPECT_EQ(profiler.getTimerFlags(a), Profiler::c_timerVTune);
    // Valid ids end one below the count, so the count itself is the first id that has to be
    // refused.
    profiler.enableTimer(profiler.getNumTimers());  // not below the count: ignored
    EXPECT_EQ(profiler.getTimerFlags(profiler.getNumTimers()), 0);
    // Sets the enabled bit and leaves the VTune bit as it was.
    profiler.enableAllTimers();
    EXPECT_EQ(profiler.getTimerFlags(a), Profiler::c_timerEnabled | Profiler::c_timerVTune);
    profiler.disableVTuneForTimer(a);
    EXPECT_EQ(profiler.getTimerFlags(a), Profiler::c_timerEnabled);
}

// The limit includes the global timer at id 0, which leaves ids 1 to 255 for sections.
TEST_F(ProfilerTest, TheTimerTableHoldsAtMost256Timers)
{
    MessageCapture capture;
    std::vector<unsigned> slots(260, Profiler::NoTimerId);
    std::vector<std::string> names;
    for (int i = 0; i < 260; ++i)
        names.push_back("T" + std::to_string(i));
    on();
    // Uses ids 1 to 254. With the global timer that makes 255, one short of the limit.
    for (int i = 0; i < 254; ++i)
        profiler.stopTimer(start(names[i].c_str(), slots[i]));
    EXPECT_EQ(profiler.getNumTimers(), 255u);
    EXPECT_TRUE(capture.texts(DTAssert).empty());

    // The timer that fills the table is reported, but it is still created and measured as usual.
    uint32_t last = start(names[254].c_str(), slots[254]);
    EXPECT_EQ(last, 255u);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Too many timers: 256"});
    advance(2);
    profiler.stopTimer(last);
    EXPECT_EQ(child(profiler.getRootNode(), 255)->m_totalTime, 2u);

    capture.clear();
    // Here the table is full: the message counts the timer that was asked for, nothing is created
    // and nothing is pushed.
    uint32_t none = start(names[255].c_str(), slots[255]);
    EXPECT_EQ(none, Profiler::NoTimerId);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Too many timers: 257"});
    EXPECT_EQ(profiler.getStackDepth(), 0u);
    // A call site without a timer still calls its stop, which must not disturb the frame: the
    // frame ends and counts below.
    profiler.stopTimer(none);
    profiler.stopGlobalTimer();
    EXPECT_EQ(profiler.getNumTimers(), 256u);
    EXPECT_EQ(profiler.getFrameCount(), 1u);
}

// Level 0 of the stack belongs to the global timer, so of 16 nested starts the last one is
// refused.
TEST_F(ProfilerTest, AtMostFifteenSectionsNestBelowTheGlobalTimer)
{
    MessageCapture capture;
    std::vector<unsigned> slots(16, Profiler::NoTimerId);
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i)
        names.push_back("Level" + std::to_string(i + 1));
    on();
    for (int i = 0; i < 16; ++i)
        ids.push_back(start(names[i].c_str(), slots[i]));
    EXPECT_EQ(profiler.getStackDepth(), 15u);
    // An assert rather than an expectation, since the checks below read element 0.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "Too deep stack: timer Level16");
    EXPECT_EQ(capture.messages()[0].expression, "m_stackDepth < MaxDepth");
    EXPECT_EQ(capture.messages()[0].sourcePath, "Engine\\Core\\Profiler");
    // The first stop is for Level16, which was not pushed. It has to leave Level15 open, or the
    // stops after it would all be one level off and add messages.
    for (int i = 15; i >= 0; --i)
        profiler.stopTimer(ids[i]);
    EXPECT_EQ(profiler.getStackDepth(), 0u);
    profiler.stopGlobalTimer();
    EXPECT_EQ(capture.messages().size(), 1u);
}

// A stop with the wrong id is reported and then ends whatever section is on top, so the stack
// still gets shorter by one. Only level 0 is exempt.
TEST_F(ProfilerTest, FaultyStopClosesTheOpenSectionAndNeverTheGlobalTimer)
{
    MessageCapture capture;
    unsigned a = Profiler::NoTimerId, b = Profiler::NoTimerId;
    on();
    // B is run once only to get a valid id that is not open later.
    uint32_t bId = start("B", b);
    profiler.stopTimer(bId);
    uint32_t aId = start("A", a);
    advance(6);
    profiler.stopTimer(bId);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Faulty stop of the timer B, current started timer: A"});
    EXPECT_EQ(capture.messages()[0].expression, "m_currentTimerId[m_stackDepth] == timerId");
    // A receives the 6 ticks although the stop named B.
    EXPECT_EQ(child(profiler.getRootNode(), aId)->m_totalTime, 6u);
    EXPECT_EQ(profiler.getStackDepth(), 0u);

    capture.clear();
    profiler.stopTimer(aId);  // nothing open: level 0 stays the global timer's
    EXPECT_EQ(capture.texts(DTAssert),
              std::vector<std::string>{"Faulty stop of the timer A, current started timer: GlobalTimer"});
    EXPECT_EQ(profiler.getStackDepth(), 0u);
    EXPECT_EQ(profiler.getCurrentTimerId(0), 0u);
    capture.clear();
    // The frame survived both faulty stops and ends without a message.
    profiler.stopGlobalTimer();
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(profiler.getFrameCount(), 1u);
}

TEST_F(ProfilerTest, AFrameEndingWithOpenSectionsIsReportedAndTheNextStartsClean)
{
    MessageCapture capture;
    unsigned slot = Profiler::NoTimerId;
    on();
    uint32_t id = start("Main", slot);
    advance(9);
    // Main is still open at level 1, which the message names. The frame is measured all the same,
    // with its 9 ticks.
    profiler.stopGlobalTimer();
    EXPECT_EQ(capture.texts(DTAssert),
              std::vector<std::string>{"Faulty stop of the global timer! stackDepth: 1, m_currentTimerId[m_stackDepth]: " +
                                       std::to_string(id) + ", current started timer: Main"});
    EXPECT_EQ(profiler.getFrameCount(), 1u);
    EXPECT_EQ(profiler.getRootNode().m_totalTime, 9u);

    capture.clear();
    profiler.startGlobalTimer();
    // Main can be started and stopped without a message because the section left open before is no
    // longer on the stack.
    profiler.stopTimer(start("Main", slot));
    profiler.stopGlobalTimer();
    profiler.stopGlobalTimer();  // a second stop has no frame to end
    // The one message belongs to the second stop, which also leaves the frame count at 2.
    EXPECT_EQ(capture.texts(DTAssert).size(), 1u);
    EXPECT_EQ(profiler.getFrameCount(), 2u);
}

// Render has two nodes, one below Main and one below Other, but a timer gets one graph, on the
// node below Main. The frame stays open throughout, so the new value must arrive when the section
// stops, not at the frame end.
TEST_F(ProfilerTest, GraphFollowsTheFirstNodeOfItsTimer)
{
    unsigned mainSlot = Profiler::NoTimerId, otherSlot = Profiler::NoTimerId, renderSlot = Profiler::NoTimerId;
    on();
    uint32_t mainId = start("Main", mainSlot);
    uint32_t renderId = start("Render", renderSlot);
    profiler.stopTimer(renderId);
    profiler.stopTimer(mainId);
    uint32_t otherId = start("Other", otherSlot);
    profiler.stopTimer(start("Render", renderSlot));
    profiler.stopTimer(otherId);

    // The first number scales the values; the other three are red, green and blue from 0 to 1.
    // With full alpha, 1.0, 0.5 and 0.0 become ff, 7f and 00.
    profiler.enableGraphForTimer(renderId, 2.0f, 1.0f, 0.5f, 0.0f);
    const ProfilerNode& underMain = *child(*child(profiler.getRootNode(), mainId), renderId);
    const ProfilerNode& underOther = *child(*child(profiler.getRootNode(), otherId), renderId);
    ASSERT_TRUE(underMain.m_graph);
    EXPECT_FALSE(underOther.m_graph);
    // Refers to the graph held by the node. It must not be used after disableGraphForTimer(),
    // which removes that graph.
    const rend::SimpleLineGraphD3D& graph = *underMain.m_graph;
    EXPECT_EQ(graph.getColor(0), 0xffff7f00u);
    EXPECT_EQ(graph.getColor(2), 0xffff7f00u);
    EXPECT_EQ(graph.getDimension().top, 200);
    EXPECT_EQ(graph.getDimension().right, 600);
    EXPECT_EQ(graph.getMaximum(), 20.0f);
    EXPECT_TRUE(graph.isAutoScale());
    // A new graph already holds one value, so measured values begin at the second place.
    EXPECT_EQ(graph.getValues(), std::vector<float>{1.0f});

    // A second enable changes nothing; an unknown id does nothing.
    profiler.enableGraphForTimer(renderId, 5.0f, 0.0f, 0.0f, 1.0f);
    profiler.enableGraphForTimer(profiler.getNumTimers(), 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(graph.getColor(0), 0xffff7f00u);
    EXPECT_EQ(underMain.m_graphScale, 2.0f);

    start("Main", mainSlot);
    start("Render", renderSlot);
    advance(3);
    profiler.stopTimer(renderId);
    profiler.stopTimer(mainId);
    EXPECT_EQ(graph.getValues(), (std::vector<float>{1.0f, 6.0f}));  // 3 ms x 2

    // Static: it draws the graphs from a list that profilers share. The call after the disable
    // checks that the removed graph has left that list.
    Profiler::drawGraphs();
    profiler.disableGraphForTimer(renderId);
    EXPECT_FALSE(underMain.m_graph);
    Profiler::drawGraphs();
}

// The inner block ends the profiler's life before the drawing, with graphs on a section node and
// on the root.
TEST_F(ProfilerTest, DestroyedProfilerLeavesNoGraphToDraw)
{
    {
        Profiler local(false);
        unsigned slot = Profiler::NoTimerId;
        local.enable(true);
        local.startGlobalTimer();
        local.startTimer(&slot, "Graphed");
        local.stopTimer(slot);
        local.stopGlobalTimer();
        local.enableGraphForTimer(slot, 1.0f, 1.0f, 1.0f, 1.0f);
        // Id 0 is the global timer, so this graph goes on the root node, which is no child of
        // another node.
        local.enableGraphForTimer(0, 1.0f, 1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(local.getRootNode().m_graph);
    }
    Profiler::drawGraphs();  // would touch freed graphs if the list kept them
}

// The queries return running totals, and the profiler folds the growth within each frame into sum,
// minimum and maximum.
TEST_F(ProfilerTest, CpuTimesOfProcessAndThreadsAreFoldedPerFrame)
{
    g_fake.threads[7] = {};
    g_fake.threads[8] = {false, true, 0, 0};
    profiler.registerThread(7, 1234, "Worker");
    profiler.registerThread(8, 99, "Unreadable");  // its times cannot be read: not recorded
    ASSERT_EQ(profiler.getThreads().size(), 1u);
    EXPECT_EQ(profiler.getThreads().at(7).m_name, "Worker");
    EXPECT_EQ(profiler.getThreads().at(7).m_threadId, 1234u);

    // The totals grow between start and stop, so the arguments are the frame's own times. The
    // process gets double, which keeps its numbers apart from the thread's.
    auto frame = [&](uint64_t kernel, uint64_t user) {
        profiler.startGlobalTimer();
        g_fake.threads[7].kernel += kernel;
        g_fake.threads[7].user += user;
        g_fake.processKernel += kernel * 2;
        g_fake.processUser += user * 2;
        profiler.stopGlobalTimer();
    };
    profiler.enable(true);
    frame(10, 20);
    frame(30, 5);
    // Kernel times of 10 and 30 give sum 40, and user times of 20 and 5 give sum 25. Minimum and
    // maximum are kept separately for the two kinds.
    const ThreadTimes& worker = profiler.getThreads().at(7);
    EXPECT_EQ(worker.m_sumKernelTime, 40u);
    EXPECT_EQ(worker.m_sumUserTime, 25u);
    EXPECT_EQ(worker.m_minKernelTime, 10u);
    EXPECT_EQ(worker.m_minUserTime, 5u);
    EXPECT_EQ(worker.m_maxKernelTime, 30u);
    EXPECT_EQ(worker.m_maxUserTime, 20u);
    // The doubled times are 20 and 60 for kernel, 40 and 10 for user.
    const ProcessTimes& process = profiler.getProcessTimes();
    EXPECT_EQ(process.m_sumKernelTime, 80u);
    EXPECT_EQ(process.m_minUserTime, 10u);
    EXPECT_EQ(process.m_maxKernelTime, 60u);

    // A frame whose times cannot be read leaves the statistics alone.
    g_fake.processOk = false;
    g_fake.threads[7].timesOk = false;
    // If this frame were counted, the kernel sums would rise to 1040 and 2080.
    frame(1000, 1000);
    EXPECT_EQ(worker.m_sumKernelTime, 40u);
    EXPECT_EQ(process.m_sumKernelTime, 80u);

    // Reset keeps running threads (cleared) and drops ended ones.
    g_fake.threads[9] = {};
    profiler.registerThread(9, 5, "Ended");
    g_fake.threads[9].active = false;
    // Whether a thread is kept depends on its being active: thread 7 stays although its times
    // still cannot be read.
    profiler.reset();
    ASSERT_EQ(profiler.getThreads().size(), 1u);
    EXPECT_EQ(profiler.getThreads().at(7).m_sumKernelTime, 0u);
    // The minimums restart at huge values so that the first frame replaces them. Kernel and user
    // start at different ones, and the user value fits only an unsigned 64-bit integer.
    EXPECT_EQ(profiler.getThreads().at(7).m_minKernelTime, 1000000000000000000ull);
    EXPECT_EQ(profiler.getThreads().at(7).m_minUserTime, 10000000000000000000ull);
    EXPECT_EQ(profiler.getProcessTimes().m_minKernelTime, 1000000000000000000ull);
    EXPECT_EQ(profiler.getRootNode().m_calls, 0u);

    profiler.unregisterThread(7);
    EXPECT_TRUE(profiler.getThreads().empty());
}

TEST_F(ProfilerTest, ProfileScopeTimesOnlyWhileTheEngineProfilerIsOn)
{
    // One call site, run with no profiler, with one that is off, and twice with one that is on.
    auto section = [] {
        KOV2_PROFILE_SCOPE("Scoped");
        g_fake.now += 4;
    };
    ASSERT_EQ(theProfiler, nullptr);
    section();  // no profiler: nothing happens

    theProfiler = &profiler;
    section();  // off
    // Only the global timer exists: a scope that runs while the profiler is off does not even
    // register its name.
    EXPECT_EQ(profiler.getNumTimers(), 1u);
    on();
    section();
    section();
    profiler.stopGlobalTimer();
    // The pointer is only borrowed from the fixture. It is cleared before the asserts below, which
    // could leave the test early and let it dangle.
    theProfiler = nullptr;

    uint32_t id = profiler.findTimerByName("Scoped");
    ASSERT_NE(id, Profiler::NoTimerId);
    EXPECT_EQ(child(profiler.getRootNode(), id)->m_calls, 2u);
    // Two measured runs of 4 ticks; the two earlier runs moved the clock as well but are not in
    // the total.
    EXPECT_EQ(child(profiler.getRootNode(), id)->m_totalTime, 8u);
}

// A plain test without the fixture, so the profiler that the module creates reads real times.
TEST(ProfilerModule, CoreInitCreatesTheProfilerWithTheMainThread)
{
    IModule* core = createModule_Engine_Core();
    ASSERT_TRUE(core->init());
    ASSERT_NE(theProfiler, nullptr);
    EXPECT_FALSE(theProfiler->isEnabled());
    ASSERT_EQ(theProfiler->getThreads().size(), 1u);
    const ThreadTimes& main = theProfiler->getThreads().begin()->second;
    EXPECT_EQ(main.m_name, "MainThread");
    EXPECT_EQ(main.m_threadId, tovi::platform::currentThreadSystemId());

    // With the platform's clock and CPU times: a real frame is measured.
    theProfiler->enable(true);
    theProfiler->startGlobalTimer();
    theProfiler->stopGlobalTimer();
    EXPECT_EQ(theProfiler->getFrameCount(), 1u);
    // Enabling and measuring leave the main thread registered, and registered once.
    EXPECT_EQ(theProfiler->getThreads().size(), 1u);

    EXPECT_TRUE(core->shutdown());
    EXPECT_EQ(theProfiler, nullptr);
    core->release();
}
