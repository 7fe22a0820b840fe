// The bot manager's fixed work with 64 stand-in bots alive: each iteration
// is one 1/30 s tick of BotManager::update (revival, rebuild, damage that
// eight bots dealt each other handed to a counting game, queueing, control
// output, and the passes' share of empty decisions and sensings) on a real
// frame clock. Share: a spin of 0.1 of the bot
// manager's share of that tick (budget x 0.875 x 0.95, budget = tick x 0.2).
// Goal: the update within it. After the runs, 1,800 ticks are timed one by
// one and the ticks that overran the whole share are counted (goal: none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>
#include <string>

#include "AI/BotManager.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "BenchRatio.h"
#include "Engine/Core/DebugMessage.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int c_bots = 64;
constexpr float c_tick = 1.0f / 30.0f;
constexpr double c_share = double(c_tick) * 0.2 * 0.875 * 0.95;

class FrameClock final : public IAITimer {
public:
    float getTime() override { return 0.0f; }
    float getFrameTime() override { return c_tick; }
    double getElapsedTime() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    bool restart() override
    {
        start = std::chrono::steady_clock::now();
        return true;
    }
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// A stand-in bot: alive in its vehicle, without plan, deciding nothing.
class StandInBot final : public Bot {
public:
    StandInBot(int32_t side, uint32_t equipment) : m_side(side), m_equipment(equipment) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getTeam() const override { return m_side; }
    uint32_t getCurrentEquipment() const override { return m_equipment; }

private:
    int32_t m_side;
    uint32_t m_equipment;
};

void quietMessages(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                   const std::string&)
{
}

// The game's side of bot damage: counts what it is handed.
class CountingGame final : public IAIEnvironment {
public:
    void giveDamage(tovi::kov2::world::IObject*, Bot*, float amount) override { total += amount; }
    double total = 0.0;

    void findFriendlyUnitsNear(std::vector<uint32_t>&, const Vec3&, AIObject*) override {}
    void findUnitsNear(std::vector<uint32_t>&, const Vec3&, float, int32_t, const Information*) override {}
    void findAroundObject(std::vector<uint32_t>&, AIObject*) override {}
    void findEnemyUnitsNear(std::vector<uint32_t>&, AIObject*, float) override {}
    void updateEnvironment() override {}
    void findInRadius(std::vector<uint32_t>&, const Vec3&, float, int32_t, bool, const AIInformationFilter*) override {}
    void findInRadiusOfObject(std::vector<uint32_t>&, float, AIObject*, int32_t, bool,
                              const AIInformationFilter*) override
    {
    }
    bool isLineBlocked(const Vec3&, const Vec3&, const std::vector<tovi::kov2::world::IObject*>&, bool, float, bool) override
    {
        return false;
    }
    int32_t countControlPointsOfTeam(int32_t) override { return 0; }
    void getControlPoint(int32_t, Vec3&, float&) override {}
    float getTerrainHeight(float, float) override { return 0.0f; }
    float getHeightAboveTerrain(const Vec3&) override { return 0.0f; }
    int32_t getTerrainMaterial(float, float) override { return 0; }
    void getTerrainNormal(float, float, Vec3&) override {}
    float getTerrainHeightAndNormal(float, float, Vec3&) override { return 0.0f; }
    float getTerrainSlope(float, float) override { return 0.0f; }
    float getWaterLevel(float, float) override { return 0.0f; }
    std::vector<int32_t> getSpawnGroupsOfTeam(int32_t) override { return {}; }
    Vec3 getSpawnGroupPosition(int32_t) override { return Vec3(); }
    int32_t getControlPointTeam(int32_t) override { return 0; }
    int32_t findControlPointInBox(const Vec2&, const Vec2&) override { return -1; }
    AIInformationGrid* getInformationGrid(int32_t, bool) override { return nullptr; }
    float getGravity() override { return -9.81f; }
    void findInBox(std::vector<uint32_t>&, const Vec2&, const Vec2&, int32_t, bool, const AIInformationFilter*) override
    {
    }
    void findObjectsA(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void findObjectsB(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void findObjectsC(std::vector<uint32_t>&, int32_t) override {}
    void findObjectsD(std::vector<uint32_t>&, int32_t) override {}
    void findObjectsE(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void getSecondaryHandles(std::vector<uint32_t>&, AIObject*) override {}
    void findInFrustum(std::vector<uint32_t>&, const AIFrustum&, int32_t, bool, float) override {}
    int32_t getTeamTickets(int32_t) override { return 0; }
    bool isSpawnGroupUsable(int32_t, int32_t) override { return false; }
};

struct World {
    // The game's environment becomes the instance as it is made.
    World()
    {
        // Each bot's coming to life is a debug line.
        for (int type : {DTDebug, DTInfo, DTWarning})
            setDebugHandler(type, &quietMessages);
        informationManager = &information;
        for (int i = 0; i < c_bots; ++i) {
            records.push_back(std::make_unique<InformationReal>(nullptr, 0, 1.0f, 0.0f, 0.0f));
            manager.createBot(std::make_unique<StandInBot>(1 + i % 2, information.addInformation(records.back().get())));
        }
        clock.restart();
        manager.update(0.0);
    }
    ~World()
    {
        informationManager = nullptr;
    }
    // Eight bots hit their neighbours this tick.
    void dealDamage()
    {
        for (uint32_t i = 0; i < 8; ++i)
            manager.addDamage(1.0f, i * 8, i * 8 + 1);
    }

    CountingGame game;
    FrameClock clock;
    InformationManager information;
    std::vector<std::unique_ptr<InformationReal>> records;
    BotManager manager;
};

World& world()
{
    static World made;
    return made;
}

void Update(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        w.clock.restart();
        w.dealDamage();
        w.manager.update(c_share);
    }
}

void Share(benchmark::State& state)
{
    const auto spin = std::chrono::duration<double>(c_share * 0.1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < spin) {
        }
    }
}

BENCHMARK(Update)->UseRealTime();
BENCHMARK(Share)->UseRealTime();

void countOverruns()
{
    World& w = world();
    int overruns = 0;
    double longest = 0.0;
    for (int tick = 0; tick < 1800; ++tick) {
        w.clock.restart();
        w.dealDamage();
        w.manager.update(c_share);
        const double took = w.clock.getElapsedTime();
        longest = std::max(longest, took);
        overruns += took > c_share ? 1 : 0;
    }
    std::printf("1800 ticks of %d bots: %d overran the share of %.3f ms; longest %.4f ms\n", c_bots, overruns,
                c_share * 1000.0, longest * 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int result = halvo::bench::runWithRatios(
        argc, argv, {{"bot manager's fixed work against 0.1 of its share", "Update", "Share", 1.0}});
    countOverruns();
    return result;
}
