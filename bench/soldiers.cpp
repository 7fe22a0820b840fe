// Demo-level world ticks with walking soldiers, one core, headless: the
// engine started as the dedicated server starts it, the demo mod written by
// the generator, its level hosted by the game server in this process. Each
// of N local players holds the throttle and turns a little (its soldier
// walks in a small circle); beside them lie N crates at rest. A tick is the
// frame's game update of one input period (every player's input sample, then
// the world tick: players, objects, physics, collision, portals) and the
// object manager's frame update (the soldiers' animation layers and skeletons).
//
//  - Soldiers: N demo soldiers walking, N crates resting, N = 1, 8, 32, 64.
//  - Crates: the same N crates resting and nothing else (the peer).
//
// Per N: the tick's time, the soldiers' share of it per soldier, and the
// ratio of the tick with 32 soldiers to the budget of 3.3 ms (a tenth of a
// tick). Goal: at most 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Input.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/WorldTick.h"
#include "support/DemoLevel.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;

using halvo::bench::hostDemo;

namespace {

constexpr float c_tickLength = 1.0f / 30.0f;
constexpr double c_budgetMilliseconds = 1000.0 / 30.0 / 10.0;
constexpr float c_spacing = 4.0f;

class WalkingLevel {
public:
    WalkingLevel(int soldiers, int crates)
    {
        m_server = hostDemo();
        m_server->setMaxNrOfPlayers(soldiers + 1);
        m_server->setRoundState(GameServer::c_roundStatePlaying);
        IObjectTemplate* crate = objectTemplateManager->getTemplateByName("Crate");
        for (int i = 0; i < crates; ++i)
            m_server->createObject(crate, place(i, 0.6f, 40.0f), Vec3());
        IObjectTemplate* soldier = objectTemplateManager->getTemplateByName("DemoSoldier");
        for (int i = 0; i < soldiers; ++i) {
            int32_t id = m_server->players().addLocalPlayer("Walker" + std::to_string(i), 1 + i % 2);
            IObject* body = m_server->createObject(soldier, place(i, 1.05f, 0.0f), Vec3());
            auto* control = static_cast<IPlayerControlObject*>(body->queryInterface(IPlayerControlObject::c_iid));
            tovi::tw::TWPlayer* player = tovi::tw::TWPlayer::from(playerManager->getPlayerById(id));
            if (player == nullptr) {
                std::fprintf(stderr, "player %d of %d could not be added\n", i + 1, soldiers);
                std::exit(1);
            }
            control->enter(player, 0);
            tovi::tw::setObjectTreeMode(body, false);
            m_players.push_back(id);
            m_soldiers.push_back(body);
        }
        // The crates fall to rest and the soldiers find their feet.
        for (int i = 0; i < 150; ++i)
            tick();
    }
    ~WalkingLevel()
    {
        for (int32_t id : m_players)
            m_server->players().removeLocalPlayer(id);
    }

    void tick()
    {
        io::PlayerInput input;
        for (int i : {io::PIThrottle, io::PIMouseLookX})
            input.setInputBit(uint32_t(i), true);
        input.setInput(io::PIThrottle, 1.0f);
        input.setInput(io::PIMouseLookX, 0.02f);
        for (int32_t id : m_players)
            m_server->addPlayerInput(id, input);
        m_server->update(1, c_tickLength);
        objectManager->update(c_tickLength);
    }

private:
    // A grid around the middle of the map; the crates a row beside the soldiers.
    static Vec3 place(int i, float above, float shift)
    {
        float x = 200.0f + c_spacing * float(i % 8) + shift;
        float z = 230.0f + c_spacing * float(i / 8);
        float ground = geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f;
        return Vec3(x, ground + above, z);
    }

    GameServer* m_server = nullptr;
    std::vector<int32_t> m_players;

public:
    // The soldiers, to see that they walk.
    std::vector<IObject*> m_soldiers;
};

void BM_Soldiers(benchmark::State& state)
{
    WalkingLevel level(int(state.range(0)), int(state.range(0)));
    for (auto _ : state)
        level.tick();
}

void BM_Crates(benchmark::State& state)
{
    WalkingLevel level(0, int(state.range(0)));
    for (auto _ : state)
        level.tick();
}

BENCHMARK(BM_Soldiers)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Crates)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The median wall time of single ticks, in milliseconds, and how many
// soldiers walked less than a unit a second meanwhile (their paths are summed
// tick by tick, outside the timing: they circle).
double medianTickMilliseconds(int soldiers, int crates, int ticks, int& stood)
{
    WalkingLevel level(soldiers, crates);
    std::vector<Vec3> last;
    for (IObject* soldier : level.m_soldiers)
        last.push_back(soldier->getAbsolutePosition());
    std::vector<float> walked(last.size(), 0.0f);
    std::vector<double> times;
    for (int i = 0; i < ticks; ++i) {
        auto start = std::chrono::steady_clock::now();
        level.tick();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        for (size_t k = 0; k < last.size(); ++k) {
            Vec3 now = level.m_soldiers[k]->getAbsolutePosition();
            walked[k] += Vec3(now.x - last[k].x, 0.0f, now.z - last[k].z).length();
            last[k] = now;
        }
    }
    const float seconds = float(ticks) * c_tickLength;
    stood = int(std::count_if(walked.begin(), walked.end(), [seconds](float w) { return w < seconds; }));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How far the first soldier walks in a second: it circles, so its path is
// measured tick by tick.
float walkedInASecond()
{
    WalkingLevel level(1, 0);
    IObject* soldier = level.m_soldiers.front();
    float walked = 0.0f;
    Vec3 last = soldier->getAbsolutePosition();
    for (int i = 0; i < 30; ++i) {
        level.tick();
        Vec3 now = soldier->getAbsolutePosition();
        walked += Vec3(now.x - last.x, 0.0f, now.z - last.z).length();
        last = now;
    }
    return walked;
}

int summary()
{
    double at32 = 0.0;
    const float walked = walkedInASecond();
    std::printf("\nA walking soldier covers %.2f units a second.\n", walked);
    bool walking = walked >= 1.0f;
    for (int n : {1, 8, 32, 64}) {
        int stood = 0, none = 0;
        double soldiers = medianTickMilliseconds(n, n, 300, stood);
        double crates = medianTickMilliseconds(0, n, 300, none);
        std::printf("%2d soldiers and %2d crates: %.3f ms a tick; the crates alone %.3f ms; %.1f us a soldier\n", n, n,
                    soldiers, crates, 1000.0 * (soldiers - crates) / n);
        if (stood > 0)
            std::printf("   %d of the %d soldiers did not walk\n", stood, n);
        walking = walking && stood == 0;
        if (n == 32)
            at32 = soldiers;
    }
    double ratio = at32 / c_budgetMilliseconds;
    std::printf("32 soldiers' tick over the budget of %.1f ms: %.2f (goal <= 1): %s\n", c_budgetMilliseconds, ratio,
                ratio <= 1.0 ? "met" : "MISSED");
    if (!walking) {
        std::printf("FAILED: soldiers stood still, so the ticks above timed no walking\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
