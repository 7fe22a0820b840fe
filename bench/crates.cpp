// World ticks with crates (unit boxes of 8 collision vertices) on a
// 2048 x 2048 grid over the flat terrain stand-in, one core, headless. A tick
// is what the game's world tick runs: the object update, the physics nodes,
// the culler update and the collision pass.
//
//  - Busy: 10,000 static crates and 2,000 crates kept awake on top of 2,000
//    of them: one tick against the real-time budget of 1/30 s (goal <= 1).
//  - Resting: 10,000 crates put to rest on the ground: ticks per second
//    (goal >= 300).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "tests/Engine/WorldPhysics/PhysicsWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

constexpr float c_ground = 10.0f;
constexpr int c_static = 10000;
constexpr int c_awake = 2000;
constexpr int c_resting = 10000;

struct Crates {
    PhysicsWorld world{true};
    LiveTerrain terrain{c_ground};
    std::vector<IObject*> awake;

    // A unit crate whose lowest face is at the height.
    IObject* crate(BodyKind kind, float x, float bottom, float z)
    {
        return world.createBody(kind, Vec3(x, bottom + 0.5f, z));
    }

    // Every crate of the grid, 100 a row, the spacing apart.
    template <class Place>
    static void onGrid(int count, float spacing, Place place)
    {
        for (int i = 0; i < count; ++i)
            place(20.0f + spacing * static_cast<float>(i % 100), 20.0f + spacing * static_cast<float>(i / 100));
    }

    // Brings the cullers up to date and lets the crates settle.
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            tick();
    }

    void tick()
    {
        for (IObject* crate : awake)
            physicsNodeOf(crate)->wakeUp();
        PhysicsWorld::tick();
    }
};

std::unique_ptr<Crates> busyScene()
{
    auto scene = std::make_unique<Crates>();
    int n = 0;
    Crates::onGrid(c_static, 20.0f, [&](float x, float z) {
        scene->crate(BodyKind::Static, x, c_ground, z);
        if (n++ % (c_static / c_awake) == 0)
            scene->awake.push_back(scene->crate(BodyKind::Rigid, x, c_ground + 1.0f, z));
    });
    scene->settle();
    return scene;
}

std::unique_ptr<Crates> restingScene()
{
    auto scene = std::make_unique<Crates>();
    Crates::onGrid(c_resting, 20.0f, [&](float x, float z) {
        physicsNodeOf(scene->crate(BodyKind::Rigid, x, c_ground, z))->putToRest();
    });
    scene->settle();
    return scene;
}

void BM_BusyTick(benchmark::State& state)
{
    auto scene = busyScene();
    for (auto _ : state)
        scene->tick();
}

void BM_RestingTick(benchmark::State& state)
{
    auto scene = restingScene();
    for (auto _ : state)
        scene->tick();
}

BENCHMARK(BM_BusyTick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestingTick)->Unit(benchmark::kMillisecond)->UseRealTime();

// The median wall time of single ticks, in milliseconds.
double medianTickMilliseconds(Crates& scene, int ticks)
{
    std::vector<double> times;
    for (int i = 0; i < ticks; ++i) {
        auto start = std::chrono::steady_clock::now();
        scene.tick();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int summary()
{
    constexpr int c_busyTicks = 100;
    double busy = 0.0;
    size_t awakeAtEnd = 0;
    CollisionStatistics before;
    CollisionStatistics after;
    {
        auto scene = busyScene();
        before = collisionStatistics;
        busy = medianTickMilliseconds(*scene, c_busyTicks);
        after = collisionStatistics;
        for (IObject* crate : scene->awake)
            awakeAtEnd += physicsNodeOf(crate)->isAtRest() ? 0 : 1;
    }
    double resting = 0.0;
    {
        auto scene = restingScene();
        resting = medianTickMilliseconds(*scene, 300);
    }
    double budget = 1000.0 / 30.0;
    std::printf("\nbusy tick, %d static and %d awake crates (%zu awake at the end): %.2f ms, %.2f of the 1/30 s "
                "budget (goal <= 1): %s\n",
                c_static, c_awake, awakeAtEnd, busy, busy / budget, busy <= budget ? "met" : "MISSED");
    std::printf("  per tick: %u candidates from the cullers, %u collision vertices tested\n",
                (after.candidatesExamined - before.candidatesExamined) / c_busyTicks,
                (after.verticesTested - before.verticesTested) / c_busyTicks);
    std::printf("resting tick, %d crates at rest: %.3f ms, %.0f ticks/s (goal >= 300): %s\n", c_resting, resting,
                1000.0 / resting, 1000.0 / resting >= 300.0 ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
