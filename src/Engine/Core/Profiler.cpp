/*
 * Measures how long named code sections take on each frame and keeps the results as a tree that
 * mirrors how the sections nest. A frame runs from startGlobalTimer to stopGlobalTimer; in
 * between, ProfileScope objects call startTimer and stopTimer, which push and pop nodes on a stack
 * whose level 0 is the root. Closing a section books its run into its node, and the frame's end
 * also folds in the CPU times of the process and the registered threads. Clock readings go through
 * one replaceable time source shared by all profilers, and nodes that own a graph are also listed
 * in a shared vector for drawing.
 */
#include "Engine/Core/Profiler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Platform/PlatformSystem.h"
#include "Platform/PlatformTime.h"

namespace tovi::kov2 {

namespace {

const char* const c_profilerSource = "Engine\\Core\\Profiler";

// The minima start far above any CPU time a frame can use, so the first fold replaces them; until
// then a reader sees these values, not zero.
constexpr uint64_t c_processInitialKernelMinimum = 1000000000000000000ull;  // 10^18
constexpr uint64_t c_processInitialUserMinimum = 10000000000000000000ull;   // 10^19
constexpr int c_graphSamples = 200;

bool platformThreadActive(platform::ThreadHandle handle, bool& active) { return platform::isThreadActive(handle, active); }

ProfilerTimeSource platformTimeSource()
{
    return ProfilerTimeSource{platform::performanceCounter, platform::performanceFrequency(), platform::getProcessTimes,
                              platform::getThreadTimes, platformThreadActive};
}

ProfilerTimeSource g_timeSource = platformTimeSource();

// Nodes with a graph, newest first. Defined before consoleProfiler so that it
// outlives that profiler's nodes at exit.
std::vector<ProfilerNode*> g_graphNodes;

// Does nothing when the node is not listed.
void removeGraphNode(ProfilerNode* node) { std::erase(g_graphNodes, node); }

const char* printable(const char* name) { return name != nullptr ? name : ""; }

// The low byte of value * 255, truncated toward zero; 0 where that has no value.
uint32_t colorByte(float value)
{
    // For example 0.5 gives 127.5 and so 127, 1.0 gives 255, and 2.0 gives 510, whose low byte is
    // 254. Nothing is clamped.
    double scaled = double(value) * 255.0;
    // Converting a double outside the range of int32_t is undefined in C++, so NaN, infinities and
    // magnitudes from 2^31 up leave here.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0)
        return 0;
    return uint32_t(int32_t(scaled)) & 0xffu;
}

// With a sum of 10, a minimum of 4 and a maximum of 6, folding in 3 gives 13, 3 and 6.
void fold(uint64_t value, uint64_t& sum, uint64_t& minimum, uint64_t& maximum)
{
    sum += value;
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
}

// CPU time used since a start; a clock that went back counts as nothing.
uint64_t since(uint64_t now, uint64_t start) { return now >= start ? now - start : 0; }

// The process's or a thread's sums and extremes, ready for a new run of frames.
template <class Times>
void restartTimes(Times& times)
{
    times.m_sumKernelTime = 0;
    times.m_sumUserTime = 0;
    times.m_minKernelTime = c_processInitialKernelMinimum;
    times.m_minUserTime = c_processInitialUserMinimum;
    times.m_maxKernelTime = 0;
    times.m_maxUserTime = 0;
}

// Clears the figures of a whole subtree but keeps the nodes, their graphs and their start times,
// so a section open during a reset can still be closed.
void resetNode(ProfilerNode& node)
{
    node.m_totalTime = 0;
    node.m_calls = 0;
    node.m_minTime = ProfilerNode::c_initialMinimum;
    node.m_maxTime = 0;
    node.m_sumWindowMax = 0;
    node.m_sumWindowMin = 0;
    for (auto& child : node.m_children)
        if (child)
            resetNode(*child);
}

// Depth first, the node itself before its children. A timer has one node for each parent it ran
// under, so this finds just one of possibly several.
ProfilerNode* findNode(ProfilerNode& node, uint32_t timerId)
{
    if (node.m_timerId == timerId)
        return &node;
    for (auto& child : node.m_children)
        if (child)
            if (ProfilerNode* found = findNode(*child, timerId))
                return found;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Clock

void setProfilerTimeSource(const ProfilerTimeSource& source)
{
    g_timeSource = source;
    // The frequency is a divisor in profilerTicksToMilliseconds, so a source that reports 0 counts
    // as one tick per second.
    if (g_timeSource.frequency == 0)
        g_timeSource.frequency = 1;
}

void resetProfilerTimeSource() { g_timeSource = platformTimeSource(); }

uint64_t profilerTicks() { return g_timeSource.ticks(); }

uint64_t profilerFrequency() { return g_timeSource.frequency; }

// At a frequency of 1,000,000 ticks per second, 5,000 ticks are 5 ms.
double profilerTicksToMilliseconds(uint64_t ticks) { return double(ticks) * 1000.0 / double(g_timeSource.frequency); }

// ---------------------------------------------------------------------------
// Nodes

ProfilerNode::ProfilerNode(uint32_t timerId) : m_timerId(timerId) {}

ProfilerNode::~ProfilerNode()
{
    // The shared list holds plain pointers, so a node must leave it before it dies or drawGraphs
    // would follow a dangling one.
    if (m_graph)
        removeGraphNode(this);
}

// ---------------------------------------------------------------------------
// Profiler

Profiler* theProfiler = nullptr;
Profiler consoleProfiler(false);

Profiler::Profiler(bool enabled) : m_root(0), m_enabled(enabled), m_enableRequested(enabled)
{
    std::fill(std::begin(m_timerFlags), std::end(m_timerFlags), c_timerEnabled);
    std::fill(std::begin(m_nodeStack), std::end(m_nodeStack), nullptr);
    std::fill(std::begin(m_currentTimerId), std::end(m_currentTimerId), NoTimerId);
    std::fill(std::begin(m_skippedStarts), std::end(m_skippedStarts), uint16_t(0));
    // Level 0 points at this object's own root for its whole life, so a profiler must stay where
    // it was constructed.
    m_nodeStack[0] = &m_root;
    m_timerNames[0] = "GlobalTimer";
    m_processId = platform::currentProcessId();
}

Profiler::~Profiler() = default;

const std::string& Profiler::getTimerName(uint32_t timerId) const
{
    // Gives callers a valid reference for ids outside the table, such as NoTimerId in the report
    // of a faulty stop.
    static const std::string none;
    return timerId < MaxTimers ? m_timerNames[timerId] : none;
}

// Gives the id for a name, taking a new one when no timer has it. The name itself is not stored
// here: startTimer does that when it creates the node. A null name matches a timer with an empty
// name, which is how startTimer stores null.
uint32_t Profiler::lookUpTimer(const char* name)
{
    uint32_t found = NoTimerId;
    for (uint32_t id = 0; id < m_numTimers; ++id) {
        bool matches = name != nullptr ? m_timerNames[id] == name : m_timerNames[id].empty();
        if (matches)
            found = id;  // the last match wins
    }
    if (found != NoTimerId)
        return found;
    if (m_numTimers >= MaxTimers) {
        // The table is full: the section goes unmeasured.
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_numTimers < MaxTimers")
            << "Too many timers: " << (m_numTimers + 1);
        return NoTimerId;
    }
    found = m_numTimers++;
    // The last free id is still valid and returned; the report tells that the table is now full.
    if (!(m_numTimers < MaxTimers))
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_numTimers < MaxTimers") << "Too many timers: " << m_numTimers;
    return found;
}

// Opens a section below the one on top of the stack. The slot caches the timer id for its call
// site, so the search by name runs only while the slot holds no id this profiler has given out. A
// start that opens nothing is counted in m_skippedStarts, so that its stop can be told from a
// faulty one.
void Profiler::startTimer(unsigned* slot, const char* name)
{
    if (slot == nullptr)
        return;
    ProfilerNode* parent = m_nodeStack[m_stackDepth];
    // A slot filled by an earlier profiler may hold an id this one never gave out.
    if (*slot >= m_numTimers)
        *slot = lookUpTimer(name);
    uint32_t timerId = *slot;
    if (timerId >= MaxTimers)
        return;

    // Children are indexed by timer id, so the same timer started under two different parents gets
    // two nodes with separate figures.
    std::unique_ptr<ProfilerNode>& child = parent->m_children[timerId];
    // Done before the flag is checked: even a switched-off timer gets its node and name, so it can
    // be found by name and switched on later.
    if (!child) {
        child = std::make_unique<ProfilerNode>(timerId);
        m_timerNames[timerId] = printable(name);
    }
    if ((m_timerFlags[timerId] & c_timerEnabled) == 0) {
        ++m_skippedStarts[timerId];
        return;
    }
    // The deepest usable level is MaxDepth - 1. A deeper section is reported and skipped, and its
    // time still counts in the enclosing section.
    if (!(m_stackDepth + 1 < MaxDepth)) {
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_stackDepth < MaxDepth")
            << "Too deep stack: timer " << printable(name);
        ++m_skippedStarts[timerId];
        return;
    }

    // Read after the lookup and the node's creation, so their cost falls on the parent and not on
    // this section.
    child->m_startTime = profilerTicks();
    ++child->m_calls;
    ++m_stackDepth;
    m_nodeStack[m_stackDepth] = child.get();
    // closeTopSection and dropOpenSections clear the id of each level they leave, so a leftover id
    // here means the stack is out of step.
    if (m_currentTimerId[m_stackDepth] != NoTimerId)
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_currentTimerId[m_stackDepth] == NoTimerId")
            << "Faulty start of the timer " << printable(name);
    m_currentTimerId[m_stackDepth] = timerId;
}

// Tries the cases in order: the section on top is closed, a skipped start is paid off, a
// switched-off timer is ignored, and what remains is a mismatch.
void Profiler::stopTimer(uint32_t timerId)
{
    if (timerId >= MaxTimers)
        return;  // its start got no timer
    if (m_stackDepth > 0 && m_currentTimerId[m_stackDepth] == timerId) {
        // Closed even when the timer was switched off while open, so the
        // stack stays balanced.
        closeTopSection();
        return;
    }
    if (m_skippedStarts[timerId] > 0) {
        --m_skippedStarts[timerId];
        return;
    }
    if ((m_timerFlags[timerId] & c_timerEnabled) == 0)
        return;

    // After the report the top section is closed whatever its timer is, and the run is booked to
    // that section's node, not to the timer named in the call.
    DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_currentTimerId[m_stackDepth] == timerId")
        << "Faulty stop of the timer " << getTimerName(timerId)
        << ", current started timer: " << getTimerName(m_currentTimerId[m_stackDepth]);
    // Level 0 belongs to the global timer: a section stop never closes it.
    if (m_stackDepth > 0)
        closeTopSection();
}

void Profiler::closeTopSection()
{
    ProfilerNode& node = *m_nodeStack[m_stackDepth];
    m_currentTimerId[m_stackDepth] = NoTimerId;
    // The clock is read before the graph and the sums are updated, so that work is not charged to
    // the section. The run includes the time of nested sections.
    uint64_t run = profilerTicks() - node.m_startTime;
    // The graph shows scaled milliseconds: a run of 5 ms with a scale of 2 adds the value 10.
    if (node.m_graph)
        node.m_graph->addValue(float(profilerTicksToMilliseconds(run)) * node.m_graphScale);
    takeRun(node, run);
    --m_stackDepth;
}

// Books one finished run. The caller has already counted it in m_calls when it started, so the
// window test below sees the number of runs including this one.
void Profiler::takeRun(ProfilerNode& node, uint64_t run)
{
    node.m_totalTime += run;
    node.m_startTime = 0;
    node.m_maxTime = std::max(node.m_maxTime, run);
    node.m_minTime = std::min(node.m_minTime, run);
    // calls is 0 only when a reset came while the section ran: no window is full then.
    if (node.m_calls != 0 && node.m_calls % WindowCalls == 0) {
        // Each full window of WindowCalls runs adds its extremes to the sums and starts afresh. If
        // the windows' longest runs were 8 and 6 ticks, m_sumWindowMax is 14, so dividing by the
        // number of full windows gives an average peak of 7.
        node.m_sumWindowMax += node.m_maxTime;
        node.m_sumWindowMin += node.m_minTime;
        node.m_minTime = ProfilerNode::c_windowMinimum;
        node.m_maxTime = 0;
    }
}

// Empties the stack without booking any time; the dropped sections keep the call that startTimer
// counted. The skipped starts go too, as their stops no longer have a frame to match. Level 0
// loses its id as well, so no frame is running afterwards.
void Profiler::dropOpenSections()
{
    for (uint32_t level = 1; level <= m_stackDepth && level < MaxDepth; ++level)
        if (m_nodeStack[level] != nullptr)
            m_nodeStack[level]->m_startTime = 0;
    m_stackDepth = 0;
    std::fill(std::begin(m_currentTimerId), std::end(m_currentTimerId), NoTimerId);
    std::fill(std::begin(m_skippedStarts), std::end(m_skippedStarts), uint16_t(0));
}

void Profiler::startGlobalTimer()
{
    // A request to switch on takes effect here, at a frame boundary, and starts from cleared
    // figures.
    if (m_enableRequested != m_enabled && m_enableRequested)
        reset();
    m_enabled = m_enableRequested;
    if (!m_enabled)
        return;

    if (m_stackDepth != 0 || m_currentTimerId[m_stackDepth] != NoTimerId) {
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_stackDepth == 0 && m_currentTimerId[m_stackDepth] == NoTimerId")
            << "Faulty start of the global timer!";
        // Sections left open by the last frame are dropped so this frame starts balanced.
    }
    dropOpenSections();
    m_currentTimerId[0] = 0;
    m_root.m_startTime = profilerTicks();
    ++m_root.m_calls;
    sampleFrameStartTimes();
}

void Profiler::stopGlobalTimer()
{
    if (!m_enabled)
        return;
    if (m_stackDepth != 0 || m_currentTimerId[m_stackDepth] != 0) {
        uint32_t current = m_currentTimerId[m_stackDepth];
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "m_stackDepth == 0 && m_currentTimerId[m_stackDepth] == 0")
            << "Faulty stop of the global timer! stackDepth: " << m_stackDepth
            << ", m_currentTimerId[m_stackDepth]: " << current << ", current started timer: " << getTimerName(current);
    }
    // Must be read before dropOpenSections, which clears the id at level 0.
    bool frameRunning = m_currentTimerId[0] == 0;
    // Sections still open are dropped: the next frame starts balanced.
    dropOpenSections();
    if (!frameRunning)
        return;  // no frame was started: there is no run to take
    takeRun(m_root, profilerTicks() - m_root.m_startTime);
    ++m_frameCount;
    sampleFrameEndTimes();
}

void Profiler::sampleFrameStartTimes()
{
    uint64_t kernel = 0, user = 0;
    if (g_timeSource.processTimes(kernel, user)) {
        m_process.m_startKernelTime = kernel;
        m_process.m_startUserTime = user;
    }
    for (auto& [handle, thread] : m_threads) {
        if (g_timeSource.threadTimes(handle, kernel, user)) {
            thread.m_startKernelTime = kernel;
            thread.m_startUserTime = user;
        }
    }
}

// Adds the CPU time used since sampleFrameStartTimes. A thread whose times cannot be read is left
// out for this frame and keeps its earlier sums.
void Profiler::sampleFrameEndTimes()
{
    uint64_t kernel = 0, user = 0;
    for (auto& [handle, thread] : m_threads) {
        if (!g_timeSource.threadTimes(handle, kernel, user))
            continue;
        fold(since(kernel, thread.m_startKernelTime), thread.m_sumKernelTime, thread.m_minKernelTime, thread.m_maxKernelTime);
        fold(since(user, thread.m_startUserTime), thread.m_sumUserTime, thread.m_minUserTime, thread.m_maxUserTime);
    }
    if (g_timeSource.processTimes(kernel, user)) {
        fold(since(kernel, m_process.m_startKernelTime), m_process.m_sumKernelTime, m_process.m_minKernelTime,
             m_process.m_maxKernelTime);
        fold(since(user, m_process.m_startUserTime), m_process.m_sumUserTime, m_process.m_minUserTime,
             m_process.m_maxUserTime);
    }
}

// Switching on waits for the next startGlobalTimer, so no frame is measured from its middle.
// Switching off works at once and discards the open sections and the running frame.
void Profiler::enable(bool on)
{
    m_enableRequested = on;
    if (on) {
        reset();
        return;
    }
    dropOpenSections();
    m_enabled = false;
}

void Profiler::reset()
{
    resetNode(m_root);
    m_frameCount = 0;

    restartTimes(m_process);

    // Threads that have ended, or whose state cannot be queried, are forgotten here; erase returns
    // the next entry, so only kept ones advance the iterator.
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        bool active = false;
        if (!g_timeSource.threadActive(it->first, active) || !active) {
            it = m_threads.erase(it);
            continue;
        }
        restartTimes(it->second);
        ++it;
    }
}

// ---------------------------------------------------------------------------
// Timer flags

void Profiler::setTimerFlag(uint32_t timerId, uint8_t flag, bool on)
{
    // Also catches the NoTimerId that findTimerByName returns, so the calls by name do nothing for
    // an unknown name.
    if (timerId >= m_numTimers)
        return;
    if (on)
        m_timerFlags[timerId] |= flag;
    else
        m_timerFlags[timerId] &= uint8_t(~flag);
}

void Profiler::enableTimer(uint32_t timerId) { setTimerFlag(timerId, c_timerEnabled, true); }
void Profiler::disableTimer(uint32_t timerId) { setTimerFlag(timerId, c_timerEnabled, false); }
void Profiler::enableVTuneForTimer(uint32_t timerId) { setTimerFlag(timerId, c_timerVTune, true); }
void Profiler::disableVTuneForTimer(uint32_t timerId) { setTimerFlag(timerId, c_timerVTune, false); }
void Profiler::enableTimerFromName(const std::string& name) { enableTimer(findTimerByName(name)); }
void Profiler::disableTimerFromName(const std::string& name) { disableTimer(findTimerByName(name)); }
void Profiler::enableVTuneForTimerFromName(const std::string& name) { enableVTuneForTimer(findTimerByName(name)); }
void Profiler::disableVTuneForTimerFromName(const std::string& name) { disableVTuneForTimer(findTimerByName(name)); }

// Compares beginnings without regard to case, and the lowest id wins: with "Render" and
// "RenderShadows" registered in that order, "render" finds the first.
uint32_t Profiler::findTimerByName(const std::string& name) const
{
    for (uint32_t id = 0; id < m_numTimers; ++id) {
        const std::string& timerName = m_timerNames[id];
        if (startsWithNoCase(timerName, name))
            return id;
    }
    return NoTimerId;
}

void Profiler::enableAllTimers()
{
    // Covers the whole table, ids not yet given out included, so disableAllTimers also keeps
    // timers that first run later switched off.
    for (uint8_t& flags : m_timerFlags)
        flags |= c_timerEnabled;
}

void Profiler::disableAllTimers()
{
    for (uint8_t& flags : m_timerFlags)
        flags &= uint8_t(~c_timerEnabled);
}

// ---------------------------------------------------------------------------
// Graphs

ProfilerNode* Profiler::findFirstNode(uint32_t timerId) { return findNode(m_root, timerId); }

void Profiler::enableGraphForTimer(uint32_t timerId, float scale, float red, float green, float blue)
{
    if (timerId >= m_numTimers)
        return;
    ProfilerNode* node = findFirstNode(timerId);
    // The timer must have run at least once, since its node is made by its first start. An
    // existing graph is kept with its scale and colour.
    if (node == nullptr || node->m_graph)
        return;

    auto graph = std::make_unique<rend::SimpleLineGraphD3D>(short(c_graphSamples));
    bool res = graph->setDimension({0, 200, 600, 400});
    if (!res)
        DebugMessage(DTAssert, c_profilerSource, __LINE__, "res") << "Unable to set dimension!";
    // Opaque ARGB: red 1.0, green 0.5 and blue 0 give 0xffff7f00.
    uint32_t color = 0xff000000u | (colorByte(red) << 16) | (colorByte(green) << 8) | colorByte(blue);
    graph->setColors(color, color, color);
    graph->setMinMax(0.0f, 20.0f);
    node->m_graphScale = scale;
    graph->setAutoScale(1);
    graph->addValue(1.0f);
    node->m_graph = std::move(graph);
    // Listed only once the node owns its graph, because drawGraphs uses m_graph of each listed
    // node without a check.
    g_graphNodes.insert(g_graphNodes.begin(), node);
}

void Profiler::disableGraphForTimer(uint32_t timerId)
{
    if (timerId >= m_numTimers)
        return;
    ProfilerNode* node = findFirstNode(timerId);
    if (node == nullptr || !node->m_graph)
        return;
    // Unlisted before the graph is destroyed, for the same reason.
    removeGraphNode(node);
    node->m_graph.reset();
}

void Profiler::drawGraphs()
{
    for (ProfilerNode* node : g_graphNodes)
        node->m_graph->draw();
}

// ---------------------------------------------------------------------------
// Threads

void Profiler::registerThread(platform::ThreadHandle handle, uint32_t threadId, const std::string& name)
{
    // The current CPU times become the start values, so a thread registered within a frame is
    // measured from here on. Registering a handle again replaces its record and sums; a thread
    // whose times cannot be read is not added.
    uint64_t kernel = 0, user = 0;
    if (!g_timeSource.threadTimes(handle, kernel, user))
        return;
    ThreadTimes record;
    record.m_threadId = threadId;
    record.m_name = name;
    record.m_startKernelTime = kernel;
    record.m_startUserTime = user;
    m_threads[handle] = record;
}

void Profiler::unregisterThread(platform::ThreadHandle handle) { m_threads.erase(handle); }

// ---------------------------------------------------------------------------

void createTheProfiler()
{
    // A second call keeps the existing profiler. The calling thread is recorded as "MainThread",
    // so the first call belongs on the main thread.
    if (theProfiler != nullptr)
        return;
    theProfiler = new Profiler(false);
    theProfiler->registerThread(platform::currentThreadHandle(), platform::currentThreadSystemId(), "MainThread");
}

void destroyTheProfiler()
{
    delete theProfiler;
    // ProfileScope tests this pointer, so scopes that run after the shutdown do nothing.
    theProfiler = nullptr;
}

// Keeps the slot and not the id, because startTimer may fill the slot only now.
ProfileScope::ProfileScope(const char* name, unsigned* slot) : m_slot(slot)
{
    if (theProfiler != nullptr && theProfiler->isEnabled())
        theProfiler->startTimer(slot, name);
}

ProfileScope::~ProfileScope()
{
    // A scope open when the profiler is switched off sends no stop; enable(false) has already
    // dropped its section.
    if (theProfiler != nullptr && theProfiler->isEnabled() && m_slot != nullptr)
        theProfiler->stopTimer(*m_slot);
}

} // namespace tovi::kov2
