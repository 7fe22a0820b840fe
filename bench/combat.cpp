// Combat on the demo level, one core, headless: the engine started as the
// dedicated server starts it, the demo mod written by the generator, its
// level hosted by the game server in this process.
//
// World ticks (a tick is the game update of one input period and the object
// manager's frame update), as shares of the 33.3 ms a tick may take:
//  - Empty: the demo level with nobody in it.
//  - Soldiers: 64 demo soldiers spawned with the assault kit on the flat
//    plateau, each player holding the throttle and the fire key and turning a
//    little: they walk in small circles and fire ten rounds a second (endless
//    magazines), one team, hit points beyond reach, so nobody dies.
//    Goal <= 0.15.
//  - Cars: the same plus 16 demo cars (box body, engine, four springs,
//    driver's seat), eight of them at full throttle. Goal <= 0.2.
//
// Sweeps: a bullet's one-tick sweep against 64 and 512 standing demo
// soldiers, the point response's test of the object grid's candidates beside
// a brute force that asks every soldier's bone capsules (the same collider,
// the same first-hit rule). Both must find the same soldier for every sweep.
// Goal: ratio >= 1 at 64, >= 8 at 512.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"
#include "Engine/WorldPhysics/PointResponse.h"
#include "Engine/WorldPhysics/ResponsePhysicsManager.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "support/DemoLevel.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

using halvo::bench::hostDemo;
using halvo::bench::runLine;

namespace {

constexpr float c_tickLength = 1.0f / 30.0f;
constexpr double c_budgetMilliseconds = 1000.0 / 30.0;
constexpr int c_soldiers = 64;
constexpr int c_cars = 16;
constexpr int c_drivenCars = 8;
constexpr int c_sweeps = 2000;
constexpr float c_bulletSpeed = 200.0f;

float groundAt(float x, float z) { return geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f; }

// ---- world ticks ----

class Battle {
public:
    Battle(int soldiers, int cars)
    {
        m_server = hostDemo();
        m_server->setGamePlayMode(tovi::tw::GPM_TDM);
        m_server->setMaxNrOfPlayers(soldiers + 1);
        m_server->setRoundState(GameServer::c_roundStatePlaying);
        m_server->round().spawnPlayers = false;
        runLine("ObjectTemplate.active DemoRifle");
        runLine("ObjectTemplate.numOfMag -1");
        for (int i = 0; i < soldiers; ++i)
            addSoldier(i);
        for (int i = 0; i < cars; ++i)
            addCar(i, i < c_drivenCars);
        for (int i = 0; i < 60; ++i)
            tick();
    }
    ~Battle()
    {
        for (int32_t id : m_players)
            m_server->players().removeLocalPlayer(id);
    }

    void tick()
    {
        io::PlayerInput input;
        for (int i : {io::PIThrottle, io::PIMouseLookX, io::PIFire})
            input.setInputBit(uint32_t(i), true);
        input.setInput(io::PIThrottle, 1.0f);
        input.setInput(io::PIMouseLookX, 0.02f);
        input.setInput(io::PIFire, 1.0f);
        for (int32_t id : m_players)
            m_server->addPlayerInput(id, input);
        for (Engine* engine : m_engines)
            engine->rotationState().input.z = 1.0f;
        m_server->update(1, c_tickLength);
        objectManager->update(c_tickLength);
    }

    int spawned() const { return int(m_players.size()); }
    int alive() const
    {
        int n = 0;
        for (int32_t id : m_players)
            n += TWPlayer::from(playerManager->getPlayerById(id))->isAlive() ? 1 : 0;
        return n;
    }

private:
    // An 8 x 8 grid, 3 units apart, on the plateau (80 .. 140 at height 30).
    void addSoldier(int i)
    {
        int32_t id = m_server->players().addLocalPlayer("Fighter" + std::to_string(i), 1);
        TWPlayer* player = TWPlayer::from(playerManager->getPlayerById(id));
        if (player == nullptr)
            return;
        player->setSpawnGroup(3);
        player->setKit(1);
        if (!m_server->rounds().spawnPlayer(playerManager->getPlayerById(id)))
            return;
        Vec3 at(88.0f + 3.0f * float(i % 8), 31.0f, 86.0f + 3.0f * float(i / 8));
        player->getVehicle()->setAbsolutePosition(at);
        // Hits count, but nobody falls: the load stays 64 soldiers.
        if (auto* armor = static_cast<IArmor*>(findArmor(player->getVehicle()))) {
            armor->setMaxHitPoints(1e9f);
            armor->setHitPoints(1e9f);
        }
        m_players.push_back(id);
    }
    // Two rows of cars beyond the soldiers, driven ones facing away from them.
    void addCar(int i, bool driven)
    {
        IObjectTemplate* car = objectTemplateManager->getTemplateByName("DemoCar");
        float x = 84.0f + 6.0f * float(i % 8);
        float z = 114.0f + 8.0f * float(i / 8);
        IObject* object = m_server->createObject(car, Vec3(x, groundAt(x, z) + 1.0f, z), Vec3());
        if (!driven || object == nullptr)
            return;
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            if (auto* engine = dynamic_cast<Engine*>(child)) {
                engine->handleEvent(c_eventEngineStart, nullptr);
                m_engines.push_back(engine);
            }
    }

    GameServer* m_server = nullptr;
    std::vector<int32_t> m_players;
    std::vector<Engine*> m_engines;
};

void BM_Empty(benchmark::State& state)
{
    Battle battle(0, 0);
    for (auto _ : state)
        battle.tick();
}

void BM_Soldiers(benchmark::State& state)
{
    Battle battle(c_soldiers, 0);
    for (auto _ : state)
        battle.tick();
}

void BM_SoldiersAndCars(benchmark::State& state)
{
    Battle battle(c_soldiers, c_cars);
    for (auto _ : state)
        battle.tick();
}

BENCHMARK(BM_Empty)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Soldiers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SoldiersAndCars)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The median wall time of single ticks, in milliseconds, and who still lives.
double medianTickMilliseconds(int soldiers, int cars, int ticks, int& alive)
{
    Battle battle(soldiers, cars);
    std::vector<double> times;
    for (int i = 0; i < ticks; ++i) {
        auto start = std::chrono::steady_clock::now();
        battle.tick();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    alive = battle.alive();
    if (battle.spawned() != soldiers)
        std::printf("only %d of %d soldiers spawned\n", battle.spawned(), soldiers);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// ---- sweeps ----

struct Sweep {
    Vec3 from;
    Vec3 to;
};

class Range {
public:
    explicit Range(int soldiers)
    {
        m_server = hostDemo();
        m_server->setRoundState(GameServer::c_roundStatePreRound);
        IObjectTemplate* soldier = objectTemplateManager->getTemplateByName("DemoSoldier");
        for (int i = 0; i < soldiers; ++i) {
            float x = 160.0f + 2.0f * float(i % 32);
            float z = 160.0f + 2.0f * float(i / 32);
            IObject* object = m_server->createObject(soldier, Vec3(x, groundAt(x, z) + 1.05f, z), Vec3());
            if (object != nullptr)
                addColliding(object);
        }
        runLine("ObjectTemplate.create SimpleObject BenchSweepPoint");
        runLine("ObjectTemplate.hasMobilePhysics 1");
        runLine("ObjectTemplate.hasPointPhysics 1");
        m_point = m_server->createObject(objectTemplateManager->getTemplateByName("BenchSweepPoint"),
                                         Vec3(0.0f, 200.0f, 0.0f), Vec3());
        for (int i = 0; i < 60; ++i) {
            m_server->update(1, c_tickLength);
            objectManager->update(c_tickLength);
        }
        makeSweeps();
    }

    size_t bodies() const { return m_bodies.size(); }
    const std::vector<Sweep>& sweeps() const { return m_sweeps; }

    // The point response's answer: the soldier body hit first, or null.
    IObject* ours(const Sweep& sweep)
    {
        m_point->setAbsolutePosition(sweep.to);
        physicsNodeOf(m_point)->setVelocity((sweep.to - sweep.from) * (1.0f / c_tickLength));
        static_cast<ResponsePhysicsManager*>(responsePhysicsManager)->testAgainstObjects(m_point, c_tickLength);
        auto* response = static_cast<PointResponse*>(responseOf(m_point));
        IObject* hit = response->getBestHitDistanceSquared() >= 0.0f ? response->getHitObject() : nullptr;
        response->applyCorrection(nullptr);
        return hit != nullptr ? getRootParent(hit) : nullptr;
    }

    // Every soldier's capsules, the hit farthest from the sweep's end first.
    IObject* bruteForce(const Sweep& sweep) const
    {
        IObject* best = nullptr;
        float bestDistance = -1.0f;
        const Vec3 displacement = sweep.to - sweep.from;
        for (IObject* body : m_bodies) {
            IResponsePhysics* response = responseOf(body);
            geom::IVectorCollider* mesh = response != nullptr ? response->getCollisionMesh(1) : nullptr;
            IPhysicsNode* root = rootNodeOf(body);
            if (mesh == nullptr || root == nullptr)
                continue;
            const Vec3 relative = displacement - root->getVelocity() * c_tickLength;
            SegmentHit hit;
            hit.material = -1;
            if (!testSegment(mesh, body->getAbsoluteMatrix(), sweep.to - relative, relative, hit))
                continue;
            float d2 = distanceSquared(sweep.to, hit.point);
            if (d2 > bestDistance) {
                bestDistance = d2;
                best = getRootParent(body);
            }
        }
        return best;
    }

private:
    // The soldier and every part of it that has collision geometry.
    void addColliding(IObject* object)
    {
        IResponsePhysics* response = responseOf(object);
        if (response != nullptr && response->getCollisionMesh(1) != nullptr)
            m_bodies.push_back(object);
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            addColliding(child);
    }

    // Level sweeps of one tick's flight at a random soldier's chest, give
    // or take half a unit up and down and sideways: about half of them hit.
    void makeSweeps()
    {
        std::mt19937 random(47);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_int_distribution<size_t> pick(0, m_bodies.empty() ? 0 : m_bodies.size() - 1);
        const float length = c_bulletSpeed * c_tickLength;
        for (int i = 0; i < c_sweeps && !m_bodies.empty(); ++i) {
            Vec3 target = m_bodies[pick(random)]->getAbsolutePosition() + Vec3(0.5f * unit(random), 0.2f + 0.5f * unit(random), 0.0f);
            Vec3 direction(unit(random), 0.05f * unit(random), unit(random));
            if (direction.normalize() != 0)
                direction = Vec3(0.0f, 0.0f, 1.0f);
            Vec3 from = target - direction * (0.5f * length);
            m_sweeps.push_back({from, from + direction * length});
        }
    }

    GameServer* m_server = nullptr;
    std::vector<IObject*> m_bodies;
    IObject* m_point = nullptr;
    std::vector<Sweep> m_sweeps;
};

double secondsOf(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Both sides' median time of five passes over the sweeps; false when an answer differs.
bool compareSweeps(int soldiers, double& ours, double& peer, int& hits)
{
    Range range(soldiers);
    std::vector<IObject*> answers;
    hits = 0;
    for (const Sweep& sweep : range.sweeps()) {
        IObject* a = range.ours(sweep);
        IObject* b = range.bruteForce(sweep);
        if (a != b) {
            std::printf("sweep %.2f/%.2f/%.2f to %.2f/%.2f/%.2f: ours %s, brute force %s\n", sweep.from.x, sweep.from.y,
                        sweep.from.z, sweep.to.x, sweep.to.y, sweep.to.z, a != nullptr ? a->getName().c_str() : "none",
                        b != nullptr ? b->getName().c_str() : "none");
            return false;
        }
        hits += a != nullptr ? 1 : 0;
    }
    std::vector<double> mine, theirs;
    for (int pass = 0; pass < 5; ++pass) {
        auto start = std::chrono::steady_clock::now();
        for (const Sweep& sweep : range.sweeps())
            benchmark::DoNotOptimize(range.ours(sweep));
        mine.push_back(secondsOf(start));
        start = std::chrono::steady_clock::now();
        for (const Sweep& sweep : range.sweeps())
            benchmark::DoNotOptimize(range.bruteForce(sweep));
        theirs.push_back(secondsOf(start));
    }
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    ours = mine[2];
    peer = theirs[2];
    std::printf("%d soldiers standing (%zu colliding parts), %zu sweeps, %d hits\n", soldiers, range.bodies(), range.sweeps().size(), hits);
    return true;
}

int summary()
{
    int alive = 0;
    double empty = medianTickMilliseconds(0, 0, 300, alive);
    double soldiers = medianTickMilliseconds(c_soldiers, 0, 300, alive);
    std::printf("\nan empty demo level: %.3f ms a tick (share %.3f)\n", empty, empty / c_budgetMilliseconds);
    std::printf("%d soldiers walking and firing (%d alive at the end): %.3f ms a tick, share %.3f (goal <= 0.15): %s\n",
                c_soldiers, alive, soldiers, soldiers / c_budgetMilliseconds,
                soldiers / c_budgetMilliseconds <= 0.15 ? "met" : "MISSED");
    double cars = medianTickMilliseconds(c_soldiers, c_cars, 300, alive);
    std::printf("the same with %d cars, %d at full throttle: %.3f ms a tick, share %.3f (goal <= 0.2): %s\n", c_cars,
                c_drivenCars, cars, cars / c_budgetMilliseconds, cars / c_budgetMilliseconds <= 0.2 ? "met" : "MISSED");
    for (auto [n, goal] : {std::pair{64, 1.0}, std::pair{512, 8.0}}) {
        double ours = 0.0, peer = 0.0;
        int hits = 0;
        if (!compareSweeps(n, ours, peer, hits)) {
            std::printf("sweeps against %d soldiers: the answers differ: MISSED\n", n);
            continue;
        }
        double ratio = peer / ours;
        std::printf("sweeps against %d soldiers: %.1f us a sweep, brute force %.1f us; ratio %.2f (goal >= %.0f): %s\n",
                    n, 1e6 * ours / c_sweeps, 1e6 * peer / c_sweeps, ratio, goal, ratio >= goal ? "met" : "MISSED");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
