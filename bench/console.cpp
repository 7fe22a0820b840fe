// Content-loading throughput of the console: a generated script of 100,000
// typical lines (template property sets on the active template, var and
// const lines, Utils arithmetic and conditions) run through io::mainConsole,
// against the same number of equivalent set/expr lines run by tclsh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Math/MathConsoleTypes.h"

using namespace tovi::kov2;

namespace {

// A block is ten lines in both generators, so 10,000 blocks give 100,000 lines. The lines/s
// counters multiply by the same ten, so a line added to a block must be added to both scripts and
// to both counters.
constexpr int c_blocks = 10000; // ten lines each

// A stand-in for an object template with typical properties.
struct BenchTemplate {
    int armor = 0;
    float mass = 0;
    Vec3 position;
    std::string geometry;
    bool hasCollision = false;
    int team = 0;
};
BenchTemplate g_template;
// The template is one fixed object, so the script needs no line that creates or activates one
// before it sets properties.
BenchTemplate* activeTemplate() { return &g_template; }

ConsoleMethodList& benchMethods()
{
    // A function-local static is built on the first call, so the list already exists when the
    // initialisers of the variables below add to it.
    static ConsoleMethodList list;
    return list;
}
ConsoleObjectScope s_scope("ObjectTemplate", c_fullAccess);
auto s_armor = consoleInstanceVariable(benchMethods(), "armor", &activeTemplate, &BenchTemplate::armor);
auto s_mass = consoleInstanceVariable(benchMethods(), "mass", &activeTemplate, &BenchTemplate::mass);
auto s_position = consoleInstanceVariable(benchMethods(), "position", &activeTemplate, &BenchTemplate::position);
auto s_geometry = consoleInstanceVariable(benchMethods(), "geometry", &activeTemplate, &BenchTemplate::geometry);
auto s_collision = consoleInstanceVariable(benchMethods(), "hasCollision", &activeTemplate, &BenchTemplate::hasCollision);
// The script writes this property as ObjectTemplate.setTeam, unlike the others, and the check
// after the run expects the 2 to arrive here.
auto s_team = consoleInstanceVariable(benchMethods(), "team", &activeTemplate, &BenchTemplate::team);

void registerOnce()
{
    // The library may enter a benchmark function several times in one process, for example with
    // repetitions, while the methods must go into the registry once.
    static bool done = false;
    if (done)
        return;
    done = true;
    ConsoleMethodRegistry::instance().registerMethods(ioConsoleMethods());
    ConsoleMethodRegistry::instance().registerMethods(benchMethods());
}

std::string consoleScript()
{
    std::ostringstream s;
    // This line stands outside the blocks and is not counted in lines/s.
    s << "var v_ok = 0\n";
    for (int n = 0; n < c_blocks; ++n) {
        // Block 3 declares v_b3 as 3, copies it to armor, then raises it to 4, so 4 > 3 sets v_ok
        // to 1. In block 2 the raised value is 3 and the condition is false.
        s << "var v_b" << n << " = " << n << "\n"
          << "const c_b" << n << " = 2.5\n"
          << "ObjectTemplate.armor v_b" << n << "\n"
          << "ObjectTemplate.mass c_b" << n << "\n"
          << "ObjectTemplate.position 1/2.5/" << n << "\n"
          << "ObjectTemplate.geometry tank_hull_" << n << "\n"
          << "ObjectTemplate.hasCollision 1\n"
          << "Utils.mathExprI v_b" << n << " + 1 -> v_b" << n << "\n"
          << "Utils.expr v_b" << n << " > 3 -> v_ok\n"
          << "ObjectTemplate.setTeam 2\n";
    }
    return s.str();
}

std::string tclScript()
{
    std::ostringstream s;
    s << "set v_ok 0\n";
    for (int n = 0; n < c_blocks; ++n) {
        // Each line mirrors the console line at the same place in its block, with the array tmpl
        // in the role of the template. The braces pass the expression to expr unsubstituted, so
        // expr reads the variable itself.
        s << "set v_b" << n << " " << n << "\n"
          << "set c_b" << n << " 2.5\n"
          << "set tmpl(armor) $v_b" << n << "\n"
          << "set tmpl(mass) $c_b" << n << "\n"
          << "set tmpl(position) 1/2.5/" << n << "\n"
          << "set tmpl(geometry) tank_hull_" << n << "\n"
          << "set tmpl(hasCollision) 1\n"
          << "set v_b" << n << " [expr {$v_b" << n << " + 1}]\n"
          << "set v_ok [expr {$v_b" << n << " > 3}]\n"
          << "set tmpl(team) 2\n";
    }
    return s.str();
}

void consoleLines(benchmark::State& state)
{
    registerOnce();
    // The text is generated before the loop, so building it is not part of the measured time.
    std::string script = consoleScript();
    std::string result;
    for (auto _ : state) {
        // A fresh level per pass, as a script run gets, so the vars are new each time.
        io::mainConsole->pushLevel();
        result.clear();
        io::mainConsole->execute(script, result, EFFromFile);
        io::mainConsole->popLevel();
    }
    // Armor is set before v_b9999 is raised to 10000, so it must end at 9999. The exact comparison
    // of the position works because 1, 2.5 and 9999 all have exact float values.
    if (g_template.team != 2 || g_template.armor != c_blocks - 1 || !(g_template.position == Vec3(1, 2.5f, c_blocks - 1)))
        state.SkipWithError("the script did not run as expected");
    // The library multiplies this count by the iterations and divides by the time: five passes in
    // 0.5 s would show 1,000,000 lines/s.
    state.counters["lines/s"] = benchmark::Counter(double(c_blocks * 10), benchmark::Counter::kIsIterationInvariantRate);
}

// tclsh times its own evaluation of the script text (read beforehand).
void tclLines(benchmark::State& state)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "halvo_bench_console";
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before tclsh opens it.
    std::ofstream(dir / "lines.tcl") << tclScript();
    std::ofstream(dir / "driver.tcl") << "set f [open [lindex $argv 0]]\nset s [read $f]\nclose $f\n"
                                         "set t [clock microseconds]\neval $s\n"
                                         "if {$tmpl(team) != 2} { puts -1; exit }\n"
                                         "puts [expr {[clock microseconds] - $t}]\n";
    std::string command = "tclsh " + (dir / "driver.tcl").string() + " " + (dir / "lines.tcl").string();
    for (auto _ : state) {
        // Each pass starts a new interpreter, so its variables are new, as the pushed level makes
        // them for the console.
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("tclsh could not be started");
            break;
        }
        long long micros = -1;
        // The pipe opens even if the shell finds no tclsh. The output is then empty, no number is
        // read, and -1 leads to the same error as the driver's own -1.
        if (std::fscanf(pipe, "%lld", &micros) != 1)
            micros = -1;
        // Closing comes before the check so that the failing path also waits for the child and
        // frees the pipe.
        pclose(pipe);
        if (micros < 0) {
            state.SkipWithError("tclsh did not run the script");
            break;
        }
        // The library wants seconds: 250,000 microseconds become 0.25. Process start and file
        // reading stay out of the figure.
        state.SetIterationTime(double(micros) / 1e6);
    }
    state.counters["lines/s"] = benchmark::Counter(double(c_blocks * 10), benchmark::Counter::kIsIterationInvariantRate);
    // The error paths only break out of the loop, so they also reach this clean-up.
    fs::remove_all(dir);
}

BENCHMARK(consoleLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(tclLines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

// The macro defines main, which has to be outside the unnamed namespace to be the program's entry
// point.
BENCHMARK_MAIN();
