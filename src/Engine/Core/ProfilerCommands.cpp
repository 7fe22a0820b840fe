// Console objects of the profilers: "profiler" drives theProfiler (while it
// exists), "ConsoleProfiler" the profiler that scripts time themselves with.
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/CoreConsoleMethods.h"
#include "Engine/Core/Profiler.h"

namespace tovi::kov2 {

namespace {

// Registers the console properties and commands of both profilers while static objects are
// constructed. Bindings of the first group receive engineProfiler as an accessor to call, not a
// pointer to keep, because theProfiler is still null at that time and is null again after
// shutdown. Most of them forward straight to a Profiler method; the small adapters above them turn
// signed ids into unsigned ones and sort out the two argument layouts of reportFile. Objects in
// one source file are constructed top to bottom, so each ConsoleObjectScope must stay above the
// bindings listed under it.
Profiler* engineProfiler() { return theProfiler; }

// Whether the whole text reads as a number: a threshold, not a file name
// ("1.txt" is a name).
bool isNumberText(const std::string& text)
{
    const char* cursor = text.c_str();
    float value = 0.0f;
    if (!parseConsoleFloatAt(cursor, value))
        return false;
    // Blanks after the number are accepted, so "5 " is still a threshold; any other leftover text
    // turns the whole argument into a file name.
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    return *cursor == '\0';
}

// The type of the default picks the parser: 0.0f reads a float, 16 an int, true a bool. Empty text
// stands for an omitted argument and returns the default unchanged.
template <class T>
T argumentOr(const std::string& text, T value)
{
    if (!text.empty())
        ConsoleType<T>::parse(text, value);
    return value;
}

// One binding for both variants: with a number first (or nothing) the report
// goes to the next numbered file, otherwise the first argument names the
// file. Names on console lines come from scripts and remote administrators:
// they stay below the working folder.
bool reportFileCommand(Profiler& profiler, const std::string& first, const std::string& second,
                       const std::string& third, const std::string& fourth)
{
    // Here the arguments are threshold, depth, perFrame, and a fourth is ignored: "5", "3" gives
    // threshold 5, depth 3, per frame. A file cannot be named with a bare number, since "2024" is
    // taken as a threshold.
    if (first.empty() || isNumberText(first))
        return profiler.reportFile(argumentOr(first, 0.0f), argumentOr(second, 16), argumentOr(third, true));
    // Only this branch needs the check, because the numbered one makes up its own file name. It
    // must come before reportFile, which opens whatever name it is given.
    if (!isConsoleSafePath(first))
        return refuseConsolePath("profiler.reportFile", first, "Engine\\Core\\Profiler", __LINE__);
    // With a name in front, the other arguments move one place: "a.txt", "5", "3" gives threshold
    // 5 and depth 3.
    return profiler.reportFile(first, argumentOr(second, 0.0f), argumentOr(third, 16), argumentOr(fourth, true));
}

// Timer ids arrive as int: a negative one becomes a huge unsigned id that no timer has.
void enableTimer(Profiler& p, int id) { p.enableTimer(uint32_t(id)); }
void disableTimer(Profiler& p, int id) { p.disableTimer(uint32_t(id)); }
void enableVTuneForTimer(Profiler& p, int id) { p.enableVTuneForTimer(uint32_t(id)); }
void disableVTuneForTimer(Profiler& p, int id) { p.disableVTuneForTimer(uint32_t(id)); }
// The scale multiplies each run's milliseconds before they are graphed: at scale 10, a run of 2 ms
// is plotted as 20.
void enableGraphForTimer(Profiler& p, int id, float scale, float red, float green, float blue)
{
    p.enableGraphForTimer(uint32_t(id), scale, red, green, blue);
}
void disableGraphForTimer(Profiler& p, int id) { p.disableGraphForTimer(uint32_t(id)); }

ConsoleObjectScope s_profilerScope("Profiler", c_endUserAccess);

// Reading gives the state in force, not the requested one: after setting true it can still read
// false until the next frame starts.
auto s_enable = consoleInstanceProperty(coreConsoleMethods(), "enable", &engineProfiler, &Profiler::isEnabled,
                                        &Profiler::enable);
// Default arguments are not part of a function's type, so they are repeated here and should be
// kept in step with Profiler.h.
auto s_report = consoleInstanceCommand(
    coreConsoleMethods(), "report", &engineProfiler,
    [](Profiler& p, float threshold, int depth, bool perFrame) { return p.report(threshold, depth, perFrame); },
    consoleDefaults(0.0f, 16, true));
// All four parameters are strings because the first may be a number or a name, and its kind
// decides what the others mean. reportFileCommand does the parsing.
auto s_reportFile = consoleInstanceCommand(coreConsoleMethods(), "reportFile", &engineProfiler, &reportFileCommand,
                                           consoleDefaults(std::string(), std::string(), std::string(), std::string()));
auto s_reset = consoleInstanceCommand(coreConsoleMethods(), "reset", &engineProfiler,
                           [](Profiler& p) { return p.reset(); });
// This is the profiler-wide switch, held apart from the per-timer VTune flags that listTimers
// prints.
auto s_enableVTune = consoleInstanceProperty(coreConsoleMethods(), "enableVTune", &engineProfiler,
                                             &Profiler::getVTune, &Profiler::setVTune);
auto s_enableAllTimers =
    consoleInstanceCommand(coreConsoleMethods(), "enableAllTimers", &engineProfiler,
                           [](Profiler& p) { return p.enableAllTimers(); });
auto s_disableAllTimers =
    consoleInstanceCommand(coreConsoleMethods(), "disableAllTimers", &engineProfiler,
                           [](Profiler& p) { return p.disableAllTimers(); });
auto s_enableTimer = consoleInstanceCommand(coreConsoleMethods(), "enableTimer", &engineProfiler, &enableTimer);
auto s_disableTimer = consoleInstanceCommand(coreConsoleMethods(), "disableTimer", &engineProfiler, &disableTimer);
auto s_enableVTuneForTimer =
    consoleInstanceCommand(coreConsoleMethods(), "enableVTuneForTimer", &engineProfiler, &enableVTuneForTimer);
auto s_disableVTuneForTimer =
    consoleInstanceCommand(coreConsoleMethods(), "disableVTuneForTimer", &engineProfiler, &disableVTuneForTimer);
auto s_enableGraphForTimer =
    consoleInstanceCommand(coreConsoleMethods(), "enableGraphForTimer", &engineProfiler, &enableGraphForTimer);
auto s_disableGraphForTimer =
    consoleInstanceCommand(coreConsoleMethods(), "disableGraphForTimer", &engineProfiler, &disableGraphForTimer);
auto s_enableTimerFromName = consoleInstanceCommand(coreConsoleMethods(), "enableTimerFromName", &engineProfiler,
                                                    &Profiler::enableTimerFromName);
auto s_disableTimerFromName = consoleInstanceCommand(coreConsoleMethods(), "disableTimerFromName", &engineProfiler,
                                                     &Profiler::disableTimerFromName);
auto s_enableVTuneForTimerFromName = consoleInstanceCommand(
    coreConsoleMethods(), "enableVTuneForTimerFromName", &engineProfiler, &Profiler::enableVTuneForTimerFromName);
auto s_disableVTuneForTimerFromName = consoleInstanceCommand(
    coreConsoleMethods(), "disableVTuneForTimerFromName", &engineProfiler, &Profiler::disableVTuneForTimerFromName);
auto s_listTimers = consoleInstanceCommand(coreConsoleMethods(), "listTimers", &engineProfiler,
                           [](Profiler& p) { return p.listTimers(); });
auto s_reportPerTimer =
    consoleInstanceCommand(coreConsoleMethods(), "reportPerTimer", &engineProfiler,
                           [](Profiler& p) { return p.reportPerTimer(); });

// The lambdas below touch consoleProfiler only when a command runs, so these bindings do not
// depend on that global being constructed before them.
ConsoleObjectScope s_consoleProfilerScope("ConsoleProfiler", c_fullAccess);

auto s_cpEnable = consoleProperty(
    coreConsoleMethods(), "enable", [] { return consoleProfiler.isEnabled(); },
    [](bool on) { consoleProfiler.enable(on); });
// Figures are per frame, where a frame is one startGlobalTimer/stopGlobalTimer pair issued by the
// script.
auto s_cpReport = consoleCommand(
    coreConsoleMethods(), "report",
    [](float threshold, int depth) { return consoleProfiler.report(threshold, depth, true); },
    consoleDefaults(0.0f, 16));
auto s_cpStartGlobalTimer =
    consoleCommand(coreConsoleMethods(), "startGlobalTimer", [] { consoleProfiler.startGlobalTimer(); });
auto s_cpStopGlobalTimer =
    consoleCommand(coreConsoleMethods(), "stopGlobalTimer", [] { consoleProfiler.stopGlobalTimer(); });
// A fresh slot each time: the name is looked up (or its timer made) at every call.
auto s_cpStartTimer = consoleCommand(coreConsoleMethods(), "startTimer", [](const std::string& name) {
    unsigned slot = Profiler::NoTimerId;
    consoleProfiler.startTimer(&slot, name.c_str());
    // The script must keep this id, as stopTimer takes an id and not a name.
    return uint32_t(slot);
});
auto s_cpStopTimer =
    consoleCommand(coreConsoleMethods(), "stopTimer", [](uint32_t timerId) { consoleProfiler.stopTimer(timerId); });

} // namespace

} // namespace tovi::kov2
