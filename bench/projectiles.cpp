// Projectile flights on the demo level, one core, headless: the engine
// started as the dedicated server starts it, the demo mod written by the
// generator (its terrain a generated height map), its level hosted by the
// game server in this process. A tick is the frame's game update of one
// input period: objects, physics, collision.
//
//  - Projectiles: 1,000 pooled demo bullets launched at 200 units/s, 5 to 60
//    degrees downwards, flown until every one rests.
//  - Points: 1,000 objects with the same point-mass node and point response
//    and no projectile logic, thrown the same way for as many ticks (the peer).
//
// The mean tick of each and their ratio (projectiles over points). Goal: at
// most 1.3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "WorldObjTemplTW/Projectile.h"
#include "support/DemoLevel.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;

using halvo::bench::hostDemo;
using halvo::bench::runLine;

namespace {

constexpr float c_tickLength = 1.0f / 30.0f;
constexpr int c_count = 1000;
constexpr float c_speed = 200.0f;
constexpr int c_maxTicks = 600;
constexpr double c_goal = 1.3;

// The level hosted anew with N throwable objects of the template placed
// above the middle of the map, each given its launch velocity.
class Range {
public:
    explicit Range(bool projectiles)
    {
        m_server = hostDemo();
        m_server->setRoundState(GameServer::c_roundStatePlaying);
        if (!projectiles) {
            // The bullet's physics without the projectile.
            runLine("ObjectTemplate.create SimpleObject BenchPoint");
            runLine("ObjectTemplate.hasMobilePhysics 1");
            runLine("ObjectTemplate.hasPointPhysics 1");
            runLine("ObjectTemplate.material 200");
        }
        IObjectTemplate* t = objectTemplateManager->getTemplateByName(projectiles ? "DemoBullet" : "BenchPoint");
        for (int i = 0; i < c_count; ++i) {
            IObject* object = m_server->createObject(t, start(i), Vec3());
            if (auto* projectile = dynamic_cast<Projectile*>(object))
                projectile->launch();
            if (IPhysicsNode* node = physicsNodeOf(object))
                node->setVelocity(velocity(i));
            m_objects.push_back(object);
        }
    }

    void tick() { m_server->update(1, c_tickLength); }

    int flying() const
    {
        int n = 0;
        for (IObject* object : m_objects)
            if (auto* projectile = dynamic_cast<Projectile*>(object); projectile != nullptr && !projectile->isDone())
                ++n;
        return n;
    }

private:
    // A ring 30 units above the ground around the middle of the map.
    static Vec3 start(int i)
    {
        float angle = 6.2831853f * float(i) / float(c_count);
        float x = 256.0f + 60.0f * std::cos(angle);
        float z = 256.0f + 60.0f * std::sin(angle);
        float ground = geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f;
        return Vec3(x, ground + 30.0f, z);
    }
    // Outwards along the ring, 5 to 60 degrees down.
    static Vec3 velocity(int i)
    {
        float angle = 6.2831853f * float(i) / float(c_count);
        float down = (5.0f + 55.0f * float(i % 12) / 11.0f) * 0.0174533f;
        return Vec3(std::cos(angle) * std::cos(down), -std::sin(down), std::sin(angle) * std::cos(down)) * c_speed;
    }

    GameServer* m_server = nullptr;
    std::vector<IObject*> m_objects;
};

void BM_Projectiles(benchmark::State& state)
{
    Range range(true);
    for (auto _ : state)
        range.tick();
}

void BM_Points(benchmark::State& state)
{
    Range range(false);
    for (auto _ : state)
        range.tick();
}

BENCHMARK(BM_Projectiles)->Iterations(60)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Points)->Iterations(60)->Unit(benchmark::kMicrosecond)->UseRealTime();

double milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

int summary()
{
    int ticks = 0;
    double projectiles = 0.0;
    {
        Range range(true);
        auto start = std::chrono::steady_clock::now();
        while (range.flying() > 0 && ticks < c_maxTicks) {
            range.tick();
            ++ticks;
        }
        projectiles = milliseconds(start) / ticks;
        std::printf("\n%d projectiles flown to rest in %d ticks (%d still flying): %.3f ms a tick\n", c_count, ticks,
                    range.flying(), projectiles);
    }
    double points = 0.0;
    {
        Range range(false);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ticks; ++i)
            range.tick();
        points = milliseconds(start) / ticks;
        std::printf("%d point masses for as many ticks: %.3f ms a tick\n", c_count, points);
    }
    double ratio = projectiles / points;
    std::printf("projectiles over point masses: %.2f (goal <= %.1f): %s\n", ratio, c_goal,
                ratio <= c_goal ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
