// The AI's information grid with the demo's numbers: 64 soldiers and 16
// cars (units of two sides, 32 + 8 each) moving over the 512 x 512 map.
// GridQueries: 64 radius-75 queries of the sides' unit grids, one around
// each soldier; ScanQueries: the same answers from a scan over every
// record. Goal: the grid at least 4 times the scan. Tick: one AI tick's
// share of this, every object moved and its AI object's record updated and
// moved in its grid, then the 64 queries; beside Budget, a spin of the AI's
// budget share (a 1/30 s tick x 0.2, x 0.05). Goal: the tick within it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "AI/AIConsoleMethods.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIManagers.h"
#include "AI/AIObject.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplate.h"
#include "AI/AITemplateManagers.h"
#include "AIUtils/Curves.h"
#include "BenchRatio.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "tests/Engine/WorldObjTemplBase/TemplateTestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::TemplateTestWorld;

namespace {

// Times one crowd of units shared by the benchmarks, which is built at the first call that asks
// for it and then kept for the whole program. GridQueries and ScanQueries only read it, while Tick
// moves the units and carries their records and grid entries along. The query benchmarks are
// therefore registered before Tick, so that both count over the starting positions. Budget touches
// none of this and only burns a fixed time for Tick to be held against.
constexpr int c_soldiers = 64;
constexpr int c_cars = 16;
constexpr float c_mapSize = 512.0f;
constexpr float c_radius = 75.0f;
constexpr float c_tick = 1.0f / 30.0f;

// Time stands still except where move() advances now, by a fixed 1/30 s per step, so the simulated
// time does not depend on how fast the benchmark runs.
class BenchClock final : public IAITimer {
public:
    float getTime() override { return now; }
    float getFrameTime() override { return c_tick; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
    float now = 0.0f;
};

void quietMessages(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                   const std::string&)
{
}

// Both pointers are plain ones: nothing here releases them, and they must stay valid as long as
// the battlefield is used.
struct Unit {
    IObject* object;
    AIObjectReal* ai;
    Vec3 velocity;
};

// Soldiers come first in units, at 0 to 63, and cars follow at 64 to 79. The query loops rely on
// this order, and on side 1 + i % 2.
struct Battlefield {
    TemplateTestWorld world;
    BenchClock clock;
    std::vector<Unit> units;

    Battlefield()
    {
        for (int type : {DTDebug, DTInfo, DTWarning})
            setDebugHandler(type, &quietMessages);
        AI::createStartupManagers();
        AI::registerAIConsoleMethods();
        AI::reset();
        AI::buildCurveSmoothStep();
        std::string result;
        // Order matters: addPlugIn names no template, so it has to follow the create of the one it
        // extends, which is why BenchUnit is added twice.
        for (const char* line :
             {"aiSettings.setNSides 2", "AITemplatePlugIn.create Unit BenchUnit", "AITemplate.create BenchSoldier",
              "AITemplate.addPlugIn BenchUnit", "AITemplate.create BenchCar", "AITemplate.addPlugIn BenchUnit",
              "ObjectTemplate.create SimpleObject BenchBox"})
            io::mainConsole->executeLine(line, result, c_totalAccess);
        AI::createInformationGrids(2, 32, 0.0f, 0.0f, c_mapSize, c_mapSize);
        AITemplate* soldier = AITemplateManager::getInstance()->getTemplate("BenchSoldier");
        AITemplate* car = AITemplateManager::getInstance()->getTemplate("BenchCar");
        IObjectTemplate* box = objectTemplateManager->getTemplateByName("BenchBox");
        for (int i = 0; i < c_soldiers + c_cars; ++i) {
            IObject* object = box->createObject();
            const float a = float(i) * 2.39996f;
            // Starting points stay inside the map, as neither offset exceeds 239 from the centre
            // at 256. Unit 40, for example, has factors 120 for x and 280 % 240 = 40 for z.
            object->setAbsolutePosition(Vec3(256.0f + std::cos(a) * float(i * 3 % 240), 0.0f,
                                             256.0f + std::sin(a) * float(i * 7 % 240)));
            AIObject* ai = AI::createAIObject(i < c_soldiers ? *soldier : *car, object);
            object->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
            // The reference from creation is given up only once the object has the AI object as
            // its component.
            ai->release();
            ai->setSide(1 + i % 2);
            const float speed = i < c_soldiers ? 5.0f : 8.0f;
            units.push_back({object, static_cast<AIObjectReal*>(ai), Vec3(std::cos(a * 3.0f) * speed, 0.0f,
                                                                       std::sin(a * 3.0f) * speed)});
        }
    }

    void move()
    {
        clock.now += c_tick;
        for (Unit& unit : units) {
            Vec3 p = unit.object->getAbsolutePosition();
            p.x += unit.velocity.x * c_tick;
            p.z += unit.velocity.z * c_tick;
            // The turn comes after the step, so a unit can stand just outside the map for a tick,
            // by at most 8/30, about 0.27 m, before it heads back.
            if (p.x < 0.0f || p.x >= c_mapSize)
                unit.velocity.x = -unit.velocity.x;
            if (p.z < 0.0f || p.z >= c_mapSize)
                unit.velocity.z = -unit.velocity.z;
            unit.object->setAbsolutePosition(p);
        }
    }

    size_t gridQueries(std::vector<uint32_t>& found)
    {
        size_t total = 0;
        for (int i = 0; i < c_soldiers; ++i) {
            const Vec3 p = units[size_t(i)].object->getAbsolutePosition();
            found.clear();
            // Asks the grid of the soldier's own side, with the side worked out from the index
            // exactly as the constructor set it.
            AI::informationGrid(1 + i % 2, true)->collectInRadius(p.x, p.z, c_radius, found, nullptr);
            total += found.size();
        }
        return total;
    }

    size_t scanQueries(std::vector<uint32_t>& found)
    {
        size_t total = 0;
        for (int i = 0; i < c_soldiers; ++i) {
            const Vec3 p = units[size_t(i)].object->getAbsolutePosition();
            const int32_t side = 1 + i % 2;
            found.clear();
            // Every query looks up all 80 units, which makes 64 x 80 = 5120 record lookups a pass
            // for the grid to beat.
            for (const Unit& unit : units) {
                const uint32_t handle = unit.ai->getHandle(side);
                Information* info = informationManager->getInformation(handle);
                if (info == nullptr || info->getOwnerSide() != side)
                    continue;
                const Vec3 q = info->getPosition();
                // Compares squares, 5625 for radius 75, and ignores height; a record at exactly 75
                // is left out.
                if (c_radius * c_radius > (p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z))
                    found.push_back(handle);
            }
            total += found.size();
        }
        return total;
    }
};

Battlefield& battlefield()
{
    // Callers fetch this ahead of their timing loop, which keeps the costly set-up out of the
    // measured time.
    static Battlefield b;
    return b;
}

void GridQueries(benchmark::State& state)
{
    Battlefield& b = battlefield();
    std::vector<uint32_t> found;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.gridQueries(found));
    // One more pass after the timed loop supplies the count; equal counts from both query
    // benchmarks show that they did the same work.
    state.counters["found"] = double(b.gridQueries(found));
}

void ScanQueries(benchmark::State& state)
{
    Battlefield& b = battlefield();
    std::vector<uint32_t> found;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.scanQueries(found));
    state.counters["found"] = double(b.scanQueries(found));
}

void Tick(benchmark::State& state)
{
    Battlefield& b = battlefield();
    std::vector<uint32_t> found;
    for (auto _ : state) {
        // Positions change first, then records and grid entries, so that the queries at the end
        // search this tick's state.
        b.move();
        for (Unit& unit : b.units) {
            if (Information* info = informationManager->getInformation(unit.ai->getHandle(unit.ai->getSide())))
                info->update(b.clock.now);
            unit.ai->updateGrid();
        }
        benchmark::DoNotOptimize(b.gridQueries(found));
    }
}

void Budget(benchmark::State& state)
{
    // Comes to about 333 microseconds. The loop below spins on the clock instead of sleeping,
    // since a sleep could overrun so short a span by a wide margin.
    const auto share = std::chrono::duration<double>(double(c_tick) * 0.2 * 0.05);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < share) {
        }
    }
}

BENCHMARK(GridQueries)->UseRealTime();
BENCHMARK(ScanQueries)->UseRealTime();
BENCHMARK(Tick)->UseRealTime();
BENCHMARK(Budget)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Each ratio is the second name's time over the first's: a tick of 200 microseconds against
    // the 333 of Budget gives about 1.67 and meets 1.0. A missed goal is only printed and leaves
    // the exit code at 0.
    return halvo::bench::runWithRatios(argc, argv,
                                       {{"64 radius-75 queries, grid against scan", "GridQueries", "ScanQueries", 4.0},
                                        {"AI tick share against its budget", "Tick", "Budget", 1.0}});
}
