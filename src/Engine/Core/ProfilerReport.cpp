// The profiler's text reports and report files. They only read the statistics.
#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/ReportText.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2 {

namespace {

// Turns the collected statistics into text without changing them. report prints the frame totals
// of the root node, then the CPU times, then walks the node tree through TreeReport;
// reportPerTimer flattens the same tree into one sum per timer id. reportFile joins both texts and
// writes them, and its overload without a name first searches for a free one. Two time units meet
// here: section times are clock ticks and go through ms, while CPU times are divided by 10000 to
// reach milliseconds, so neither may take the other's path.
const char* const c_threadLine =
    "%-25s %2x: userTime/f = %5.2fms [%5.2f, %5.2f], kernelTime/f = %5.2fms  [%5.2f, %5.2f]\n";
const char* const c_unknownThread = "UnknownThread";

// Over the closed windows of 30 runs once there is one, else the current extremes.
uint64_t typicalMinimum(const ProfilerNode& node)
{
    // Below 30 calls no window has closed and the division below would be by zero. From then on
    // the open window is left out: 95 calls make 95 / 30 = 3 windows, and the 5 latest runs do not
    // count.
    if (node.m_calls < Profiler::WindowCalls)
        return node.m_minTime;
    return node.m_sumWindowMin / (node.m_calls / Profiler::WindowCalls);
}

// The result is the mean of the window peaks, not the highest run: peaks of 8, 10 and 12 give 10,
// so one slow run is evened out.
uint64_t typicalMaximum(const ProfilerNode& node)
{
    if (node.m_calls < Profiler::WindowCalls)
        return node.m_maxTime;
    return node.m_sumWindowMax / (node.m_calls / Profiler::WindowCalls);
}

double ms(uint64_t ticks) { return profilerTicksToMilliseconds(ticks); }

// CPU times are in 100 ns units; whole milliseconds first, then per frame.
void appendCpuLine(std::string& text, const char* format, const std::string& name, uint32_t id, uint64_t sumUser,
                   uint64_t minUser, uint64_t maxUser, uint64_t sumKernel, uint64_t minKernel, uint64_t maxKernel,
                   uint32_t frames)
{
    // The integer division drops fractions of a millisecond before the average is taken: a sum of
    // 25000 units becomes 2 ms, which over 4 frames prints 0.50. Minimum and maximum already
    // belong to single frames and are not divided by the frame count.
    appendFormat(text, format, name.c_str(), id, double(sumUser / 10000) / frames, double(minUser / 10000),
                 double(maxUser / 10000), double(sumKernel / 10000) / frames, double(minKernel / 10000),
                 double(maxKernel / 10000));
}

// A thread without any sample still holds its initial minimum of 10000000000 units and prints it
// as 1000000.00 ms.
void appendThreadLine(std::string& text, const ThreadTimes& thread, uint32_t frames)
{
    appendCpuLine(text, c_threadLine, thread.m_name, thread.m_threadId, thread.m_sumUserTime, thread.m_minUserTime,
                  thread.m_maxUserTime, thread.m_sumKernelTime, thread.m_minKernelTime, thread.m_maxKernelTime,
                  frames);
}

// Holds what stays the same during the recursion and collects the lines in text. rootTotal is a
// divisor and must not be 0, which report ensures by returning early.
struct TreeReport {
    const Profiler& profiler;
    float threshold;
    char unit;
    double factor;
    uint64_t rootTotal;
    std::string text;

    // Writes the sections below the node and returns their shares of it in percent.
    double lines(const ProfilerNode& node, const std::string& prefix, int depth)
    {
        // The depth counts down to exactly 0, so a negative one never stops the walk and prints
        // the whole tree. Returning 0 also keeps the caller from writing a "(sum)" line.
        if (depth == 0)
            return 0.0;
        std::vector<const ProfilerNode*> children;
        for (uint32_t id = 0; id < profiler.getNumTimers() && id < Profiler::MaxTimers; ++id) {
            const ProfilerNode* child = node.m_children[id].get();
            // A timer that is switched off disappears together with everything nested in it, and
            // its share is missing from the sum too.
            if (child != nullptr && (profiler.getTimerFlags(id) & Profiler::c_timerEnabled) != 0 &&
                !profiler.getTimerName(id).empty())
                children.push_back(child);
        }
        // Largest total first; the stable sort keeps equal totals in order of timer id.
        std::stable_sort(children.begin(), children.end(),
                         [](const ProfilerNode* a, const ProfilerNode* b) { return a->m_totalTime > b->m_totalTime; });

        double sum = 0.0;
        for (const ProfilerNode* child : children) {
            // A parent cut short by a reset can have no time of its own.
            double ofParent = node.m_totalTime != 0 ? double(child->m_totalTime) * 100.0 / double(node.m_totalTime) : 0.0;
            double ofFrame = double(child->m_totalTime) * 100.0 / double(rootTotal);
            // Added before the threshold test, so sections too small to print still count:
            // children of 60% and 1% sum to 61% even when the second is hidden.
            sum += ofParent;
            // The threshold applies to the share of the frame, not of the parent. With a root of
            // 200, a parent of 100 and a child of 25, the child is 25% of its parent but is tested
            // as 12.5%.
            if (ofFrame < threshold)
                continue;
            const std::string& name = profiler.getTimerName(child->m_timerId);
            appendFormat(text, "%-3d ", int(child->m_timerId));
            text += prefix;
            // Total and calls are scaled per frame or per second, while the bracketed extremes are
            // times of single runs and stay unscaled.
            appendFormat(text, "%-35s % 3.4f ms/%c [% 3.4f, % 3.4f] % 3.2f c/%c %3.2f%% (%3.2f%%) \n", name.c_str(),
                         ms(child->m_totalTime) * factor, unit, ms(typicalMinimum(*child)), ms(typicalMaximum(*child)),
                         double(child->m_calls) * factor, unit, ofParent, ofFrame);
            double below = lines(*child, prefix + "| ", depth - 1);
            if (below > 0.0) {
                appendFormat(text, "%-3d ", int(child->m_timerId));
                text += prefix;
                appendFormat(text, "%-35s                %3.2f%% (sum)\n", name.c_str(), below);
            }
        }
        return sum;
    }
};

// Adds every path of a timer into one slot: 3 ticks under one parent and 5 under another give 8. A
// timer nested in itself adds both its outer and its inner time. The node passed in first, the
// root, is not counted.
void addTimerTotals(const ProfilerNode& node, uint64_t totals[], uint64_t calls[])
{
    for (const auto& child : node.m_children) {
        if (!child)
            continue;
        totals[child->m_timerId] += child->m_totalTime;
        calls[child->m_timerId] += child->m_calls;
        addTimerTotals(*child, totals, calls);
    }
}

} // namespace

std::string Profiler::report(float threshold, int depth, bool perFrame) const
{
    const ProfilerNode& root = m_root;
    // Protects the later divisions by seconds and by the root total.
    if (root.m_totalTime == 0)
        return "No profiling data available\n";

    double frequency = double(profilerFrequency());
    uint32_t frames = m_frameCount;
    double seconds = double(root.m_totalTime) / frequency;

    std::ostringstream out;
    out << "Frames:           " << frames << "\n";
    out << "Seconds:          " << seconds << "\n";
    out << "------------------\n";
    out << "Average fps:      " << frames / seconds << "\n";
    // Minimum fps comes from the longest frame and maximum fps from the shortest: a typical
    // maximum of 0.05 s prints 20.
    out << "Min     fps:      " << frequency / double(typicalMaximum(root)) << "\n";
    out << "Max     fps:      " << frequency / double(typicalMinimum(root)) << "\n";
    out << "------------------\n";
    out << "Average ms/frame: " << seconds * 1000.0 / frames << "\n";
    out << "Min     ms/frame: " << ms(typicalMinimum(root)) << "\n";
    out << "Max     ms/frame: " << ms(typicalMaximum(root)) << "\n";
    out << "------------------\n";

    std::string text;
    appendCpuLine(text, "%-25s %2x: userTime/f = %5.2fms [%5.2f, %5.2f], kernelTime/f = %5.2fms  [%5.2f, %5.2f]\n\n",
                  "Process", m_processId, m_process.m_sumUserTime, m_process.m_minUserTime, m_process.m_maxUserTime,
                  m_process.m_sumKernelTime, m_process.m_minKernelTime, m_process.m_maxKernelTime, frames);
    text += "Threads:\n";
    // Named threads are written first and their ids remembered, so that a thread registered under
    // several handles appears with its real name.
    std::set<uint32_t> written;
    for (const auto& [handle, thread] : m_threads) {
        if (thread.m_name == c_unknownThread)
            continue;
        appendThreadLine(text, thread, frames);
        written.insert(thread.m_threadId);
    }
    for (const auto& [handle, thread] : m_threads) {
        // insert both tests and records the id, so unnamed entries that share an id give one line.
        if (thread.m_name != c_unknownThread || !written.insert(thread.m_threadId).second)
            continue;
        appendThreadLine(text, thread, frames);
    }
    text += "\n";

    char unit = perFrame ? 'f' : 's';
    // For 600 ms over 120 frames and 2 seconds, this gives 5 ms/f or 300 ms/s.
    double factor = perFrame ? 1.0 / frames : 1.0 / seconds;
    appendFormat(text, "%-3d %-35s % 3.4f ms/%c, % 3.4f%%\n\n", 0, "Global timer", ms(root.m_totalTime) * factor, unit,
                 100.0);
    TreeReport tree{*this, threshold, unit, factor, root.m_totalTime, std::string()};
    double sum = tree.lines(root, std::string(), depth);
    text += tree.text;
    // What is missing to 100% is frame time that no listed top-level section covers.
    appendFormat(text, "%-3d %-35s              %3.2f%% (sum)\n", 0, "Global timer", sum);

    out << text;
    return out.str();
}

std::string Profiler::reportPerTimer() const
{
    // Before the first measured frame there is nothing to divide by: per-frame figures are 0.
    double factor = m_frameCount != 0 ? 1.0 / m_frameCount : 0.0;
    double rootMs = ms(m_root.m_totalTime);
    std::string text;
    appendFormat(text, "    %-30s % 3.4f ms/f % 3.2f c/f\n", "Global time", rootMs * factor, m_root.m_calls * factor);

    std::vector<uint64_t> totals(MaxTimers, 0), calls(MaxTimers, 0);
    addTimerTotals(m_root, totals.data(), calls.data());
    for (uint32_t id = 0; id < MaxTimers; ++id) {
        // Leaves out unused ids and timers that have not yet completed a run with measurable time.
        if (totals[id] == 0)
            continue;
        double timerMs = ms(totals[id]);
        // Shares are of the whole frame time and nested timers count inside their parents as well,
        // so the column can add up to more than 100%.
        appendFormat(text, "%-3d %-30s % 3.2f c/f % 3.4f ms/f (%2.2f%%)\n", int(id), m_timerNames[id].c_str(),
                     double(calls[id]) * factor, timerMs * factor, rootMs > 0.0 ? timerMs * 100.0 / rootMs : 0.0);
    }
    return text;
}

std::string Profiler::listTimers() const
{
    std::string text;
    for (uint32_t id = 0; id < m_numTimers && id < MaxTimers; ++id)
        appendFormat(text, "%-3d %-30s enable(%s), VTune(%s)\n", int(id), m_timerNames[id].c_str(),
                     (m_timerFlags[id] & c_timerEnabled) != 0 ? "true" : "false",
                     (m_timerFlags[id] & c_timerVTune) != 0 ? "true" : "false");
    return text;
}

bool Profiler::reportFile(const std::string& fileName, float threshold, int depth, bool perFrame) const
{
    if (io::fileManager == nullptr) {
        DebugMessage(DTWarning, "Engine\\Core\\Profiler", __LINE__) << "No file manager to write " << fileName;
        return false;
    }
    // Without measured frames the file is still written, holding the "No profiling data" line and
    // the zero totals.
    std::string text = report(threshold, depth, perFrame) + "\n\n" + reportPerTimer();
    // The file is the engine's to name: a link planted at it or on its way is not followed.
    INonlinearStream* stream = io::fileManager->open(fileName, OMCreate, OAWrite, OONoFollow);
    if (stream == nullptr)
        return false;
    // A short write counts as failure, yet the stream is released either way and whatever was
    // written stays in the file.
    bool written = stream->write(text.data(), uint32_t(text.size())) == text.size();
    stream->release();
    return written;
}

bool Profiler::reportFile(float threshold, int depth, bool perFrame) const
{
    if (io::fileManager == nullptr) {
        DebugMessage(DTWarning, "Engine\\Core\\Profiler", __LINE__) << "No file manager to write a profile";
        return false;
    }
    std::string name;
    // Takes the first gap: with 01 and 03 present it picks 02. The two digits are a minimum width,
    // so 100 follows 99.
    for (unsigned n = 1;; ++n) {
        name = formatString("Profile%02u.txt", n);
        if (!io::fileManager->exists(name))
            break;
    }
    return reportFile(name, threshold, depth, perFrame);
}

} // namespace tovi::kov2
