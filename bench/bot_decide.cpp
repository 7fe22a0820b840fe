// 64 idle bots on the hosted demo level (the level's own AI set-up, its
// bot count raised to 64): the cost of one bot's decision beside the share
// the planning pass gives one bot (budget x 0.875 x 0.95 x 0.6 x 0.2 / 4,
// budget = a 1/30 s tick x 0.2). Goal: p95 within 0.5 of the share. The
// decisions are timed as the bot manager's frames make them, over 60 s of
// ticks, and each bot's interval between decisions is counted in ticks.
//
//     bench_bot_decide            prints median, p95 and the median interval
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AI/BotMain.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AI/BotManager.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/DemoLevel.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int c_bots = 64;
constexpr float c_tick = 1.0f / 30.0f;
constexpr double c_share = double(c_tick) * 0.2 * 0.875 * 0.95 * 0.6 * 0.2 / 4.0;
constexpr int c_ticks = 30 * 60;

void quietMessages(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                   const std::string&)
{
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main()
{
    registerEngineModules();
    AI::registerAIConsoleMethods();
    AI::reset();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    // The level as an AI level, room for 64 bots.
    const std::string level = "'" + demo.root() + "/Levels/Demo/";
    const std::string edit = "sed -i 's/^game.isAiLevel 0$/game.isAiLevel 1/' " + level + "Init.con' && " +
                             "sed -i 's/^aiSettings.setMaxNBots 12$/aiSettings.setMaxNBots 64/' " + level +
                             "AI/AISetup.con'";
    if (!demo.ok() || std::system(edit.c_str()) != 0 || !demo.host() || world::aiMain == nullptr) {
        std::fprintf(stderr, "the demo level or its AI could not be set up\n");
        return 1;
    }
    for (int type : {DTDebug, DTInfo, DTWarning})
        setDebugHandler(type, &quietMessages);
    GameServer* server = demo.server();
    server->setGamePlayMode(GPM_CQ);
    server->setMaxNrOfPlayers(c_bots);
    server->round().spawnWaves = false;
    server->round().spawnDelay = 0.0f;
    server->update(1, c_tick);
    for (int i = 0; i < c_bots; ++i)
        server->players().createAIPlayer("Bot" + std::to_string(i), 1 + i % 2, 1, Vec3());
    auto* bots = static_cast<BotManager*>(IBotManager::getInstance());
    if (bots == nullptr || bots->getBotCount() != uint32_t(c_bots)) {
        std::fprintf(stderr, "%u bots, %d wanted\n", bots != nullptr ? bots->getBotCount() : 0u, c_bots);
        return 1;
    }

    // The manager's frames decide as they go: a bot's decision count says when.
    std::vector<int32_t> lastCount(c_bots, 0);
    std::vector<int32_t> lastTick(c_bots, -1);
    std::vector<double> intervals;
    for (int tick = 0; tick < c_ticks; ++tick) {
        server->update(1, c_tick);
        for (int i = 0; i < c_bots; ++i) {
            const int32_t count = bots->getDecisionCount(uint32_t(i));
            if (count == lastCount[size_t(i)])
                continue;
            if (lastTick[size_t(i)] >= 0)
                intervals.push_back(double(tick - lastTick[size_t(i)]));
            lastTick[size_t(i)] = tick;
            lastCount[size_t(i)] = count;
        }
    }
    // Each bot decides again and again with the planning pass's share, timed on its own.
    std::vector<double> costs;
    IAITimer* timer = IAITimer::getInstance();
    for (int round = 0; round < 50; ++round)
        for (int i = 0; i < c_bots; ++i) {
            Bot* bot = bots->getBotOrNull(uint32_t(i));
            if (bot == nullptr || bot->isDead())
                continue;
            const double start = timer->getElapsedTime();
            bot->makeDecision(c_share);
            costs.push_back(timer->getElapsedTime() - start);
        }
    // Idle bots: alive, each running the plan of its idle behaviour.
    int alive = 0;
    int idle = 0;
    for (int i = 0; i < c_bots; ++i) {
        auto* bot = static_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
        if (bot == nullptr || bot->isDead())
            continue;
        ++alive;
        idle += bot->hasPlan() && bot->getActiveBehaviour() != nullptr &&
                        bot->getActiveBehaviour()->getClassName() == "BBIdle"
                    ? 1
                    : 0;
    }
    const double median = percentile(costs, 0.5);
    const double p95 = percentile(costs, 0.95);
    std::printf("bots alive %d of %d, idle %d, decisions timed %zu\n", alive, c_bots, idle, costs.size());
    std::printf("share %.2f us, decision median %.2f us, p95 %.2f us: p95/share %.3f (goal <= 0.5)\n", c_share * 1e6,
                median * 1e6, p95 * 1e6, p95 / c_share);
    std::printf("median interval between a bot's decisions: %.0f ticks (%zu intervals)\n", percentile(intervals, 0.5),
                intervals.size());
    return 0;
}
