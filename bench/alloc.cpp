// Small-object new/delete through the engine's pools against the C heap, on
// the main thread after the Core module's start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "Engine/Core/IModule.h"
#include "Engine/Core/Memory.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

namespace {

using Allocate = void* (*)(size_t);
using Release = void (*)(void*);

void* poolNew(size_t size) { return ::operator new(size); }
void poolDelete(void* p) { ::operator delete(p); }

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

BENCHMARK_TEMPLATE(pairs, poolNew, poolDelete)->Name("PoolNewDelete")->Arg(8)->Arg(24)->Arg(64)->Arg(200);
BENCHMARK_TEMPLATE(pairs, std::malloc, std::free)->Name("MallocFree")->Arg(8)->Arg(24)->Arg(64)->Arg(200);
BENCHMARK_TEMPLATE(batches, poolNew, poolDelete)->Name("PoolNewDeleteMixedBatch");
BENCHMARK_TEMPLATE(batches, std::malloc, std::free)->Name("MallocFreeMixedBatch");

} // namespace

int main(int argc, char** argv)
{
    tovi::kov2::IModule* core = tovi::kov2::createModule_Engine_Core();
    core->init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    core->release();
    return 0;
}
