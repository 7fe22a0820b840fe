// Shared by the benchmark programs: wall-clock timing of a shell command (a
// fresh process, for comparisons with outside tools), the path of our own
// helper program, and a reporter that keeps each run's time so the program
// can print its ratios beside their goals; for the programs that host the
// demo level (their build defines HALVO_SOURCE_DIR), the engine and the demo
// mod started once.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace halvo::bench {

// A program built next to this one (bench_readtool).
inline std::string siblingProgram(const char* name)
{
    std::vector<char> self(4096);
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path(self.data(), n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Runs the command through the shell and takes its wall time as the
// iteration's time (use with UseManualTime); false when it failed.
inline bool timeCommand(benchmark::State& state, const std::string& command)
{
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (status != 0) {
        state.SkipWithError(("failed: " + command).c_str());
        return false;
    }
    return true;
}

// Console output as usual, and the real time per iteration of each run,
// keyed by the benchmark's function name and arguments ("lookup/5000"). With
// --benchmark_repetitions the median of the repetitions is kept.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred)
                continue;
            std::string key = run.run_name.function_name;
            if (!run.run_name.args.empty())
                key += "/" + run.run_name.args;
            seconds[key] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "what: ratio (goal ...)" for the time of ours over the time of
    // the peer, when both ran; scale turns the times into like units first.
    void printTimeRatio(const char* what, const std::string& ours, const std::string& peer, const char* goal,
                        double scale = 1.0) const
    {
        auto a = seconds.find(ours), b = seconds.find(peer);
        if (a == seconds.end() || b == seconds.end() || b->second <= 0) {
            std::printf("%s: not measured (%s or %s did not run)\n", what, ours.c_str(), peer.c_str());
            return;
        }
        std::printf("%s: %.3f (goal %s)\n", what, a->second * scale / b->second, goal);
    }

    std::map<std::string, double> seconds;
};

// Runs the registered benchmarks with the reporter, then the caller prints.
inline void runAll(int argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

// Runs the registered benchmarks as usual, then the program's own summary,
// whose result is the exit code.
inline int runThenSummarise(int argc, char** argv, int (*summary)())
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return summary();
}

} // namespace halvo::bench

#ifdef HALVO_SOURCE_DIR
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "support/DemoLevel.h"

namespace halvo::bench {

// The engine started as the dedicated server starts it and the demo mod
// written, once for the program; each run hosts its level anew.
inline halvo::test::DemoLevel& demo()
{
    using namespace tovi::kov2;
    static struct Started {
        Started()
        {
            registerEngineModules();
            if (rend::renderer != nullptr)
                rend::renderer->init(nullptr, nullptr);
        }
        ~Started()
        {
            if (rend::renderer != nullptr)
                rend::renderer->shutdown();
            shutdownEngineModules();
        }
    } started;
    static halvo::test::DemoLevel level(HALVO_SOURCE_DIR);
    return level;
}

// The demo level hosted anew; the program ends when it cannot be.
inline tovi::tw::GameServer* hostDemo()
{
    if (!demo().ok() || !demo().host()) {
        std::fprintf(stderr, "the demo level could not be hosted\n");
        std::exit(1);
    }
    return demo().server();
}

// A console line with every access right, its result dropped.
inline void runLine(const std::string& line)
{
    using namespace tovi::kov2;
    std::string result;
    io::mainConsole->executeLine(line, result, c_totalAccess);
}

} // namespace halvo::bench
#endif
