// Small-object allocation through the engine's pools (engineNew and
// engineDelete, what global new and delete call in the pooled build) against
// the C heap (glibc malloc and free), on the main thread after the Core
// module's start-up. The pools exist to be faster: goal ratio >= 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Memory.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

namespace {

using Allocate = void* (*)(size_t);
using Release = void (*)(void*);

// One object made and destroyed at a time.
template <Allocate allocate, Release release>
void pairs(benchmark::State& state)
{
    size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = allocate(size);
        benchmark::DoNotOptimize(p);
        release(p);
    }
}

// Many live objects of mixed small sizes, released in scattered order.
template <Allocate allocate, Release release>
void batches(benchmark::State& state)
{
    constexpr int c_count = 4096;
    std::vector<size_t> sizes(c_count);
    std::vector<int> order(c_count);
    std::mt19937 random(7);
    for (int i = 0; i < c_count; ++i) {
        sizes[i] = 4 + random() % 253;
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);
    std::vector<void*> blocks(c_count);
    for (auto _ : state) {
        for (int i = 0; i < c_count; ++i)
            blocks[i] = allocate(sizes[i]);
        benchmark::ClobberMemory();
        for (int i : order)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * c_count);
}

using tovi::kov2::engineDelete;
using tovi::kov2::engineNew;

BENCHMARK_TEMPLATE(pairs, engineNew, engineDelete)->Name("PoolNewDelete")->Arg(8)->Arg(24)->Arg(64)->Arg(200)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK_TEMPLATE(pairs, std::malloc, std::free)->Name("MallocFree")->Arg(8)->Arg(24)->Arg(64)->Arg(200)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK_TEMPLATE(batches, engineNew, engineDelete)->Name("PoolNewDeleteMixedBatch")->UseRealTime()->Repetitions(5);
BENCHMARK_TEMPLATE(batches, std::malloc, std::free)->Name("MallocFreeMixedBatch")->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    tovi::kov2::IModule* core = tovi::kov2::createModule_Engine_Core();
    core->init();
    int result = halvo::bench::runWithRatios(
        argc, argv,
        {
            {"pools/malloc, 4096 mixed sizes, scattered frees", "PoolNewDeleteMixedBatch", "MallocFreeMixedBatch", 1.0},
            {"pools/malloc, one 8-byte object at a time", "PoolNewDelete/8", "MallocFree/8", 1.0},
            {"pools/malloc, one 24-byte object at a time", "PoolNewDelete/24", "MallocFree/24", 1.0},
            {"pools/malloc, one 64-byte object at a time", "PoolNewDelete/64", "MallocFree/64", 1.0},
            {"pools/malloc, one 200-byte object at a time", "PoolNewDelete/200", "MallocFree/200", 1.0},
        });
    core->release();
    return result;
}
