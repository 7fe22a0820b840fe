// One side's force-map pass with its situation values: 32 units of both
// sides and 8 other objects over the demo's 512 x 512 world in 32 x 32
// cells, each iteration a whole SAIMap::update pass (all 25 stages: clearing,
// accounting, ten smoothings, ownership, situation tables). Share: a spin of
// ten of the strategic AI's shares of one 1/30 s frame (budget x 0.125 x
// 0.95, budget = frame x 0.2). Goal: the pass within them (ratio >= 1).
// After the runs, 300 passes are run under one share a call, as the
// strategic AI runs them: the calls a pass takes (goal: 10 at most) and the
// calls' overruns of their share in rows (a smoothing row, the longest step
// between two looks at the clock; goal: the 99th percentile 1 at most, the
// calls over one row counted: the machine can take the processor away in
// the middle of any call); then the same under a fiftieth of the share,
// which spreads each pass over calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "AIStrategicMap/SAIMap.h"
#include "AIUtils/AIEnums.h"
#include "BenchRatio.h"
#include "Engine/Core/DebugMessage.h"

using namespace tovi::tw;

namespace {

constexpr int c_units = 32;
constexpr int c_cells = 32;
constexpr float c_world = 512.0f;
constexpr double c_share = 1.0 / 30.0 * 0.2 * 0.125 * 0.95;

class Objects final : public ISAIMapSource {
public:
    Objects()
    {
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < c_units + 8; ++i) {
            SAIMapObject o;
            o.side = i < c_units ? 1 + i % 2 : 0;
            o.x = next() * c_world;
            o.z = next() * c_world;
            o.value = 0.9f;
            o.basicTemperature = 1.0f;
            const bool unit = i < c_units;
            o.hasUnit = unit;
            o.unitCheck = unit;
            o.mobile = unit;
            o.speed = 5.0f + float(i % 4) * 5.0f;
            o.strengthType = i % 3;
            o.battle = {30, 10, float(i % 5), 0, 0, 5};
            o.strategic = {2, 3};
            o.types = unit ? (1u << ai::ITUnit) | (1u << ai::ITMobile) |
                                 (1u << (i % 4 == 0 ? ai::ITGround : ai::ITSoldier)) | (1u << ai::ITGround)
                           : (1u << ai::ITControlpoint) | (1u << ai::ITRadar);
            objects.push_back(o);
        }
    }
    void collectHandles(int32_t, std::vector<int32_t>& handles) override
    {
        for (int i = 0; i < int(objects.size()); ++i)
            handles.push_back(i);
    }
    void describe(int32_t handle, int32_t, std::vector<SAIMapObject>& out) override
    {
        out.push_back(objects[size_t(handle)]);
    }
    std::vector<SAIMapObject> objects;
};

class Side1 final : public ISAIMapOwner {
public:
    bool isOwnSide(int32_t side) const override { return side == 1; }
    bool isEnemySide(int32_t side) const override { return side == 2; }
    void computeStrategicValues(SituationTable& friendly, SituationTable& enemy) override
    {
        friendly[size_t(ai::Conditional::Time)] = enemy[size_t(ai::Conditional::Time)] = 1.0f;
    }
};

void quietMessages(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                   const std::string&)
{
}

void Pass(benchmark::State& state)
{
    Objects objects;
    Side1 owner;
    SAIMap map(1, c_cells, c_cells, 0, 0, c_world, c_world);
    for (auto _ : state) {
        bool done = map.update(objects, owner, 1000.0f);
        benchmark::DoNotOptimize(done);
    }
}

void TenShares(benchmark::State& state)
{
    const auto spin = std::chrono::duration<double>(c_share * 10.0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < spin) {
        }
    }
}

BENCHMARK(Pass)->UseRealTime();
BENCHMARK(TenShares)->UseRealTime();

// Passes under one share a call: calls per pass and overruns in rows.
void budgetedPasses(double share, bool withGoal)
{
    Objects objects;
    Side1 owner;
    SAIMap map(1, c_cells, c_cells, 0, 0, c_world, c_world);
    // One row: a smoothing row of the grid, the longest step between two
    // looks at the clock.
    ScalarMap source(c_cells, c_cells);
    ScalarMap target(c_cells, c_cells);
    constexpr int c_timed = 2000;
    const auto rowStart = std::chrono::steady_clock::now();
    for (int i = 0; i < c_timed; ++i) {
        int32_t progress = 0;
        source.smooth(target, ~uint64_t(0), progress);
        benchmark::DoNotOptimize(target(1, 1));
    }
    const double row =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - rowStart).count() / c_timed / c_cells;
    std::vector<int> calls;
    std::vector<double> overruns;
    for (int pass = 0; pass < 300; ++pass) {
        int n = 0;
        bool done = false;
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            done = map.update(objects, owner, float(share));
            const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            overruns.push_back(std::max(0.0, spent - share));
            ++n;
        }
        calls.push_back(n);
    }
    std::sort(calls.begin(), calls.end());
    std::sort(overruns.begin(), overruns.end());
    const size_t over = size_t(std::count_if(overruns.begin(), overruns.end(), [row](double o) { return o > row; }));
    const double p99 = overruns[overruns.size() * 99 / 100];
    const double median = overruns[overruns.size() / 2];
    const char* calledMissed = withGoal && calls.back() > 10 ? "  MISSED" : "";
    const char* overrunMissed = withGoal && p99 > row ? "  MISSED" : "";
    std::printf("\nunder %.1f us a call: calls per pass min %d median %d max %d%s%s\n", share * 1e6, calls.front(),
                calls[calls.size() / 2], calls.back(), withGoal ? " (goal <= 10)" : "", calledMissed);
    std::printf("overrun in rows of %.3f us: median %.2f, 99th percentile %.2f%s%s; %zu of %zu calls over one "
                "row, worst %.2f us\n",
                row * 1e6, median / row, p99 / row, withGoal ? " (goal <= 1)" : "", overrunMissed, over,
                overruns.size(), overruns.back() * 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    for (int type = 0; type < tovi::kov2::c_debugTypeCount; ++type)
        tovi::kov2::setDebugHandler(type, &quietMessages);
    const int result = halvo::bench::runWithRatios(argc, argv, {{"pass within ten shares", "Pass", "TenShares", 1.0}});
    budgetedPasses(c_share, true);
    // A fiftieth of the share: the pass spreads over many calls (no goal).
    budgetedPasses(c_share / 50.0, false);
    return result;
}
