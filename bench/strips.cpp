// The strip builder on the terrain's index lists: the cell grids of the four
// levels (16, 8, 4 and 2 quads a side, triangles in row order, as the cells
// emit them) in list mode beside strip mode. Each run reports the vertex-cache
// misses per drawn triangle of a 16-entry first-in-first-out cache: "raw" for
// the emitted order, "misses" for the builder's output. Goal: list mode, the
// terrain's mode, takes at most 1.25 times strip mode's time (ratio >= 0.8).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Geom/TriangleStrips.h"

using namespace tovi::kov2::geom;

namespace {

constexpr int c_cache = 16;

std::vector<uint16_t> cellGrid(int quads)
{
    const int step = 16 / quads;
    std::vector<uint16_t> out;
    auto v = [&](int x, int z) { return uint16_t(x * step + 17 * z * step); };
    for (int i = 0; i < quads; ++i)
        for (int j = 0; j < quads; ++j) {
            if (((i + j) & 1) == 0)
                out.insert(out.end(), {v(j, i), v(j, i + 1), v(j + 1, i + 1), v(j + 1, i + 1), v(j + 1, i), v(j, i)});
            else
                out.insert(out.end(), {v(j, i), v(j, i + 1), v(j + 1, i), v(j, i + 1), v(j + 1, i + 1), v(j + 1, i)});
        }
    return out;
}

const std::vector<std::vector<uint16_t>>& lists()
{
    static const std::vector<std::vector<uint16_t>> all = {cellGrid(16), cellGrid(8), cellGrid(4), cellGrid(2)};
    return all;
}

// Misses of a FIFO cache over the indexes in draw order.
int misses(const std::vector<uint16_t>& indexes)
{
    std::vector<int> cache(c_cache, -1);
    int count = 0;
    for (uint16_t v : indexes) {
        if (std::find(cache.begin(), cache.end(), v) != cache.end())
            continue;
        ++count;
        cache.pop_back();
        cache.insert(cache.begin(), v);
    }
    return count;
}

size_t triangles(const StripGroup& g)
{
    if (g.kind == 0)
        return g.indexes.size() / 3;
    size_t n = 0;
    for (size_t i = 2; i < g.indexes.size(); ++i)
        n += g.indexes[i] != g.indexes[i - 1] && g.indexes[i] != g.indexes[i - 2] && g.indexes[i - 1] != g.indexes[i - 2];
    return n;
}

void run(benchmark::State& state, bool listMode)
{
    setStripListsOnly(listMode);
    setStripCacheSize(c_cache);
    double raw = 0, built = 0, drawn = 0;
    for (const auto& list : lists()) {
        raw += misses(list);
        for (const StripGroup& g : generateStrips(list.data(), uint32_t(list.size()))) {
            built += misses(g.indexes);
            drawn += double(triangles(g));
        }
    }
    for (auto _ : state)
        for (const auto& list : lists())
            benchmark::DoNotOptimize(generateStrips(list.data(), uint32_t(list.size())));
    double all = 0;
    for (const auto& list : lists())
        all += double(list.size() / 3);
    state.counters["raw"] = raw / all;
    state.counters["misses"] = built / drawn;
    setStripListsOnly(false);
}

void ListMode(benchmark::State& state) { run(state, true); }
void StripMode(benchmark::State& state) { run(state, false); }

BENCHMARK(ListMode)->UseRealTime()->Repetitions(5);
BENCHMARK(StripMode)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return halvo::bench::runWithRatios(argc, argv, {{"list mode", "ListMode", "StripMode", 0.8}});
}
