// 64 bots and up to 16 cars on the hosted demo level (the level's own AI
// set-up, its bot count raised to 64): the cost of the vehicle urgency
// calculation in one decision (the change behaviour's full update, which
// scores the bot's soldier and every car it knows of within 100 m) beside
// the share the planning pass gives one bot's decision (budget x 0.875 x
// 0.95 x 0.6 x 0.2 / 4, budget = a 1/30 s tick x 0.2), measured in the same
// run with 4, 8 and 16 cars. The cars stand in rings round the two bases
// where the bots spawn; each phase first runs 10 s of ticks so the bots see
// the new ones. Goal: p95 within 0.5 of the share with 16 cars.
//
//     bench_bot_vehicles          prints per phase: cars known, median, p95, ratio
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BotBench.h"

#include "AI/AIObject.h"
#include "AI/BotMain.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IObject.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int c_bots = 64;
constexpr double c_share = double(halvo::bench::c_botTick) * 0.2 * 0.875 * 0.95 * 0.6 * 0.2 / 4.0;
constexpr int c_rounds = 20;

void runLine(const std::string& line)
{
    std::string result;
    io::mainConsole->executeLine(line, result, c_totalAccess);
}

// Car k of the ring round base k % 2, 20 to 40 m out, standing on the ground.
void placeCar(int k)
{
    const float baseX = k % 2 == 0 ? 100.0f : 400.0f;
    const float baseZ = baseX;
    const float angle = 0.7f * float(k);
    const float radius = 20.0f + 2.5f * float(k % 8);
    const float x = baseX + radius * std::cos(angle);
    const float z = baseZ + radius * std::sin(angle);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    const float y = (environment != nullptr ? environment->getTerrainHeight(x, z) : 30.0f) + 1.0f;
    runLine("Object.create DemoCar");
    runLine("Object.absolutePosition " + std::to_string(x) + "/" + std::to_string(y) + "/" + std::to_string(z));
}

// The cars either side has a record of.
int knownCars(std::vector<world::IObject*>& cars)
{
    cars.clear();
    int known = 0;
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        if (object == nullptr || object->getParent() != nullptr)
            continue;
        auto* ai = dynamic_cast<AIObjectReal*>(AI::aiObjectOf(object));
        if (ai == nullptr || !ai->hasType(ai::ITGround) || ai->hasType(ai::ITSoldier))
            continue;
        cars.push_back(object);
        known += ai->getHandle(1) != 0 || ai->getHandle(2) != 0 ? 1 : 0;
    }
    return known;
}

BotBehaviour* changeOf(BotMain& bot)
{
    for (int32_t id = 0; id < bot.getBehaviourCount(); ++id)
        if (BotBehaviour* behaviour = bot.getBehaviour(id))
            if (behaviour->getClassName() == "BBChange")
                return behaviour;
    return nullptr;
}

} // namespace

int main()
{
    halvo::bench::startBotEngine();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    BotManager* bots = halvo::bench::hostBots(demo, c_bots);
    if (bots == nullptr)
        return 1;
    GameServer* server = demo.server();
    IAITimer* timer = IAITimer::getInstance();
    std::vector<world::IObject*> cars;
    int placed = 1; // DemoCar1
    double last = 0.0;
    for (int wanted : {4, 8, 16}) {
        for (; placed < wanted; ++placed)
            placeCar(placed);
        for (int tick = 0; tick < 30 * 10; ++tick)
            server->update(1, halvo::bench::c_botTick);
        const int known = knownCars(cars);
        std::vector<double> costs;
        int onFoot = 0;
        for (int round = 0; round < c_rounds; ++round)
            for (int i = 0; i < c_bots; ++i) {
                auto* bot = dynamic_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
                BotBehaviour* change = bot != nullptr && !bot->isDead() ? changeOf(*bot) : nullptr;
                if (change == nullptr)
                    continue;
                onFoot += round == 0 ? 1 : 0;
                const double start = timer->getElapsedTime();
                change->computeUrgency(int32_t(i), true, 1.0f);
                costs.push_back(timer->getElapsedTime() - start);
            }
        const double median = halvo::bench::percentile(costs, 0.5);
        const double p95 = halvo::bench::percentile(costs, 0.95);
        std::printf("cars %zu (known to a side %d), bots timed %d: median %.2f us, p95 %.2f us, share %.2f us: "
                    "p95/share %.3f (goal <= 0.5), p95 x%.2f of the last phase\n",
                    cars.size(), known, onFoot, median * 1e6, p95 * 1e6, c_share * 1e6, p95 / c_share,
                    last > 0.0 ? p95 / last : 1.0);
        last = p95;
    }
    return 0;
}
