#include "Engine/Tool/ToolBenchmarkConsole.h"

#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Tool/IToolBenchmark.h"

namespace tovi::kov2 {

IToolBenchmark* toolBenchmark = nullptr;

ConsoleMethodList& toolBenchmarkConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

const char* const c_toolBenchmarkConsoleSource = "Engine\\Tool\\ToolBenchmarkConsole";

ConsoleMethodList& benchmarkMethods() { return toolBenchmarkConsoleMethods(); }
IToolBenchmark* benchmark() { return toolBenchmark; }

// The path script is written where the line says, so the name keeps to the
// working folder like every file name from a console line.
void saveBenchmarkPath(IToolBenchmark& tool, const std::string& fileName)
{
    if (!isConsoleSafePath(fileName)) {
        refuseConsolePath("ToolBenchmark.save", fileName, c_toolBenchmarkConsoleSource, __LINE__);
        return;
    }
    tool.save(fileName);
}

ConsoleObjectScope s_toolBenchmarkScope("ToolBenchmark", c_fullAccess);
auto s_setActive = consoleInstanceCommand(benchmarkMethods(), "setActive", &benchmark,
                                          [](IToolBenchmark& t, bool active) { t.setActive(active); });
auto s_addSplinePoint = consoleInstanceCommand(benchmarkMethods(), "addSplinePoint", &benchmark,
                                               [](IToolBenchmark& t, const Vec3& point) { t.addSplinePoint(point); });
auto s_clearAllSplinePoints = consoleInstanceCommand(benchmarkMethods(), "clearAllSplinePoints", &benchmark,
                                                     [](IToolBenchmark& t) { t.clearAllSplinePoints(); });
auto s_buildSpline =
    consoleInstanceCommand(benchmarkMethods(), "buildSpline", &benchmark, [](IToolBenchmark& t) { t.buildSpline(); });
auto s_save = consoleInstanceCommand(benchmarkMethods(), "save", &benchmark, &saveBenchmarkPath);
auto s_start =
    consoleInstanceCommand(benchmarkMethods(), "start", &benchmark, [](IToolBenchmark& t, bool loop) { t.start(loop); });
auto s_stop = consoleInstanceCommand(benchmarkMethods(), "stop", &benchmark, [](IToolBenchmark& t) { t.stop(); });
auto s_setSpeed = consoleInstanceCommand(benchmarkMethods(), "setSpeed", &benchmark,
                                         [](IToolBenchmark& t, float speed) { t.setSpeed(speed); });
auto s_showSpline = consoleInstanceCommand(benchmarkMethods(), "showSpline", &benchmark,
                                           [](IToolBenchmark& t, bool on) { t.showSpline(on); });

} // namespace

} // namespace tovi::kov2
