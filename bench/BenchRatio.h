/*
 * Benchmarks that set our code beside a peer doing the same work. The runs
 * are reported as usual (wall time drives them: register each with
 * UseRealTime, and with repetitions on a busy machine), then each pair's
 * ratio, the peer's median wall time per iteration over ours (above 1: ours
 * is faster), beside its goal.
 *
 *     int main(int argc, char** argv)
 *     {
 *         return halvo::bench::runWithRatios(argc, argv, {{"write", "Ours", "Peer", 0.8}});
 *     }
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace halvo::bench {

struct RatioGoal {
    const char* what;
    std::string ours; // benchmark names with their arguments, e.g. "Pool/8"
    std::string peer;
    double goal;      // the least ratio that meets it
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (median)
                m_medians[name] = seconds;
            else
                m_runs[name].push_back(seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median seconds per iteration, or 0 when the benchmark did not run.
    double seconds(const std::string& name) const
    {
        if (auto found = m_medians.find(name); found != m_medians.end())
            return found->second;
        auto found = m_runs.find(name);
        if (found == m_runs.end() || found->second.empty())
            return 0.0;
        std::vector<double> runs = found->second;
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

private:
    std::map<std::string, double> m_medians;
    std::map<std::string, std::vector<double>> m_runs;
};

inline int runWithRatios(int argc, char** argv, const std::vector<RatioGoal>& goals)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nratios, the peer's wall time over ours:\n");
    for (const RatioGoal& goal : goals) {
        double ours = reporter.seconds(goal.ours), peer = reporter.seconds(goal.peer);
        if (ours <= 0.0 || peer <= 0.0)
            continue; // filtered out or failed
        double ratio = peer / ours;
        std::printf("%-44s ratio %5.2f (goal >= %.2f)%s\n", goal.what, ratio, goal.goal,
                    ratio >= goal.goal ? "" : "  MISSED");
    }
    return 0;
}

} // namespace halvo::bench
