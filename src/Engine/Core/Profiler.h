/*
 * The profiler: where the time of each frame goes.
 *
 * Code brackets a piece of work with a named section, in practice through
 * ProfileScope with a static id slot per call site:
 *
 *     KOV2_PROFILE_SCOPE("Render");          // or, by hand:
 *     static unsigned s_render = Profiler::NoTimerId;
 *     ProfileScope scope("Render", &s_render);
 *
 * Sections nest. Each path of section names has its own statistics node, so
 * "Render" under "Main" is counted apart from "Render" under another parent.
 * The frame loop brackets every frame with startGlobalTimer/stopGlobalTimer
 * (timer 0, "GlobalTimer"), which also sample the CPU time of the process and
 * of each registered thread. enable(true) takes effect at the next frame
 * start; enable(false) at once. Timers can be switched off one by one, and a
 * timer's runs can be fed to an on-screen line graph.
 *
 * report, reportPerTimer and listTimers turn the statistics into text, and
 * reportFile writes them through io::fileManager; they change nothing.
 *
 * theProfiler is the engine's profiler (made by the Core module's init);
 * consoleProfiler is a separate one that console scripts time themselves with.
 * Neither is thread-safe: all calls come from the main thread.
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Platform/PlatformThread.h"

namespace tovi::kov2 {

namespace rend {
class SimpleLineGraphD3D;
}

// Where the profiler reads its clock and CPU times. Tests install their own;
// the default reads the platform. CPU times are in 100-nanosecond units.
struct ProfilerTimeSource {
    uint64_t (*ticks)();
    uint64_t frequency;
    bool (*processTimes)(uint64_t& kernelTime, uint64_t& userTime);
    bool (*threadTimes)(platform::ThreadHandle handle, uint64_t& kernelTime, uint64_t& userTime);
    bool (*threadActive)(platform::ThreadHandle handle, bool& active);
};
void setProfilerTimeSource(const ProfilerTimeSource& source);
void resetProfilerTimeSource();
uint64_t profilerTicks();
uint64_t profilerFrequency();
double profilerTicksToMilliseconds(uint64_t ticks);

// Statistics of one path of section names.
struct ProfilerNode {
    static constexpr uint64_t c_initialMinimum = 100000000000ull;
    static constexpr uint64_t c_windowMinimum = 10000000ull;

    explicit ProfilerNode(uint32_t timerId);
    ~ProfilerNode();
    ProfilerNode(const ProfilerNode&) = delete;
    ProfilerNode& operator=(const ProfilerNode&) = delete;

    uint64_t m_startTime = 0;  // 0 while not running
    uint64_t m_totalTime = 0;
    uint64_t m_minTime = c_initialMinimum;  // of the current window
    uint64_t m_maxTime = 0;
    uint64_t m_sumWindowMax = 0;
    uint64_t m_sumWindowMin = 0;
    uint32_t m_calls = 0;
    uint32_t m_timerId;
    std::unique_ptr<rend::SimpleLineGraphD3D> m_graph;
    float m_graphScale = 10.0f;  // applied to each run's milliseconds before graphing
    std::array<std::unique_ptr<ProfilerNode>, 256> m_children;
};

// CPU times of one registered thread, in 100-nanosecond units.
struct ThreadTimes {
    static constexpr uint64_t c_initialMinimum = 10000000000ull;

    uint32_t m_threadId = 0;
    std::string m_name;
    uint64_t m_startKernelTime = 0;
    uint64_t m_startUserTime = 0;
    uint64_t m_sumKernelTime = 0;
    uint64_t m_sumUserTime = 0;
    uint64_t m_minKernelTime = c_initialMinimum;
    uint64_t m_minUserTime = c_initialMinimum;
    uint64_t m_maxKernelTime = 0;
    uint64_t m_maxUserTime = 0;
};

// CPU times of the process over the measured frames, 100-nanosecond units.
struct ProcessTimes {
    uint64_t m_startKernelTime = 0;
    uint64_t m_startUserTime = 0;
    uint64_t m_sumKernelTime = 0;
    uint64_t m_sumUserTime = 0;
    uint64_t m_minKernelTime = 0;
    uint64_t m_minUserTime = 0;
    uint64_t m_maxKernelTime = 0;
    uint64_t m_maxUserTime = 0;
};

class Profiler {
public:
    static constexpr uint32_t NoTimerId = 512;
    static constexpr uint32_t MaxTimers = 256;
    static constexpr uint32_t MaxDepth = 16;
    static constexpr uint32_t WindowCalls = 30;
    static constexpr uint8_t c_timerEnabled = 1;
    static constexpr uint8_t c_timerVTune = 2;

    explicit Profiler(bool enabled);
    ~Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // Opens a section; the slot caches the timer id after the first call.
    // Callers test isEnabled() first.
    void startTimer(unsigned* slot, const char* name);
    // Closes the innermost section (of that timer).
    void stopTimer(uint32_t timerId);
    void startGlobalTimer();
    void stopGlobalTimer();

    // On: statistics are cleared now, measuring starts at the next frame.
    // Off: open sections are dropped and measuring stops at once.
    void enable(bool on);
    bool isEnabled() const { return m_enabled; }
    void reset();

    void enableTimer(uint32_t timerId);
    void disableTimer(uint32_t timerId);
    void enableVTuneForTimer(uint32_t timerId);
    void disableVTuneForTimer(uint32_t timerId);
    void enableTimerFromName(const std::string& name);
    void disableTimerFromName(const std::string& name);
    void enableVTuneForTimerFromName(const std::string& name);
    void disableVTuneForTimerFromName(const std::string& name);
    // First timer whose name begins with the text (ignoring case); NoTimerId if none.
    uint32_t findTimerByName(const std::string& name) const;
    void enableAllTimers();
    void disableAllTimers();
    void setVTune(bool on) { m_vtune = on; }
    bool getVTune() const { return m_vtune; }

    // Graphs the runs of the first node of the timer (depth-first from the root).
    void enableGraphForTimer(uint32_t timerId, float scale, float red, float green, float blue);
    void disableGraphForTimer(uint32_t timerId);
    // Draws the graphs of all profilers, newest first.
    static void drawGraphs();

    // Threads whose CPU times the frames sample; a failed time query records nothing.
    void registerThread(platform::ThreadHandle handle, uint32_t threadId, const std::string& name);
    void unregisterThread(platform::ThreadHandle handle);

    // Reports (read only). threshold: percent of the frame below which a
    // section and everything under it is left out; depth: levels of sections.
    std::string report(float threshold = 0.0f, int depth = 16, bool perFrame = true) const;
    // Each timer added up over all its paths.
    std::string reportPerTimer() const;
    // Every timer with its enable and VTune flags.
    std::string listTimers() const;
    // Writes report, two line breaks and reportPerTimer through io::fileManager,
    // replacing the file without following links; false when it cannot be written.
    bool reportFile(const std::string& fileName, float threshold = 0.0f, int depth = 16, bool perFrame = true) const;
    // The same, to the first "Profile%02d.txt" (n = 1, 2, ...) that does not exist.
    bool reportFile(float threshold = 0.0f, int depth = 16, bool perFrame = true) const;

    // Read access for the reports.
    const ProfilerNode& getRootNode() const { return m_root; }
    const std::string& getTimerName(uint32_t timerId) const;
    uint8_t getTimerFlags(uint32_t timerId) const { return timerId < MaxTimers ? m_timerFlags[timerId] : 0; }
    uint32_t getNumTimers() const { return m_numTimers; }
    uint32_t getFrameCount() const { return m_frameCount; }
    uint32_t getStackDepth() const { return m_stackDepth; }
    uint32_t getCurrentTimerId(uint32_t level) const { return level < MaxDepth ? m_currentTimerId[level] : NoTimerId; }
    bool isEnableRequested() const { return m_enableRequested; }
    uint32_t getProcessId() const { return m_processId; }
    const ProcessTimes& getProcessTimes() const { return m_process; }
    const std::map<platform::ThreadHandle, ThreadTimes>& getThreads() const { return m_threads; }

private:
    uint32_t lookUpTimer(const char* name);
    void closeTopSection();
    void takeRun(ProfilerNode& node, uint64_t run);
    void dropOpenSections();
    void setTimerFlag(uint32_t timerId, uint8_t flag, bool on);
    ProfilerNode* findFirstNode(uint32_t timerId);
    void sampleFrameStartTimes();
    void sampleFrameEndTimes();

    ProfilerNode m_root;
    std::string m_timerNames[MaxTimers];
    uint8_t m_timerFlags[MaxTimers];
    ProfilerNode* m_nodeStack[MaxDepth];
    uint32_t m_currentTimerId[MaxDepth];
    uint32_t m_stackDepth = 0;
    uint32_t m_frameCount = 0;
    bool m_enabled;
    bool m_enableRequested;
    bool m_vtune = false;
    uint32_t m_numTimers = 1;
    uint32_t m_processId = 0;
    ProcessTimes m_process;
    std::map<platform::ThreadHandle, ThreadTimes> m_threads;
    // Starts that pushed nothing (timer off, stack full) and still await
    // their stop, per timer: their stops must not close another section.
    uint16_t m_skippedStarts[MaxTimers];
};

// The engine's profiler; null before the Core module's init and after shutdown.
extern Profiler* theProfiler;
// The console scripts' own profiler.
extern Profiler consoleProfiler;

// Creates theProfiler (off) and registers the calling thread as "MainThread".
void createTheProfiler();
void destroyTheProfiler();

// Times its scope as a section of theProfiler while profiling is on.
class ProfileScope {
public:
    ProfileScope(const char* name, unsigned* slot);
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    unsigned* m_slot;
};

} // namespace tovi::kov2

#define KOV2_PROFILE_CONCAT2(a, b) a##b
#define KOV2_PROFILE_CONCAT(a, b) KOV2_PROFILE_CONCAT2(a, b)
// A profiled section from here to the end of the enclosing scope.
#define KOV2_PROFILE_SCOPE(name)                                                                       \
    static unsigned KOV2_PROFILE_CONCAT(s_profileSlot, __LINE__) = ::tovi::kov2::Profiler::NoTimerId; \
    ::tovi::kov2::ProfileScope KOV2_PROFILE_CONCAT(profileScope, __LINE__)(name, &KOV2_PROFILE_CONCAT(s_profileSlot, __LINE__))
