// Shared by the bot benchmarks: the hosted demo level as an AI level with
// room for the bots, the bots made as AI players of both teams (placed at
// once, or for the strategic AI's spawner), and the figures they print.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AIManagers.h"
#include "AI/BotManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/DemoLevel.h"

namespace halvo::bench {

constexpr float c_botTick = 1.0f / 30.0f;
// The bot manager's share of a tick: the AI's 0.2 of the tick, 0.875 of it for the bots, less 5 %.
constexpr double c_botManagerBudget = double(c_botTick) * 0.2 * 0.875 * 0.95;

inline void quietBotMessages(int, const std::string&, const std::string&, int, const std::string&,
                             const std::string&, const std::string&)
{
}

inline double percentile(const std::vector<double>& values, double p)
{
    if (values.empty())
        return 0.0;
    std::vector<double> sorted(values);
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size())));
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(at), sorted.end());
    return sorted[at];
}

// How many pass times passed 1.05 of their share.
inline int overruns(const std::vector<double>& ratios)
{
    return int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.05; }));
}

// The engine and the AI's console, before the demo level is made.
inline void startBotEngine()
{
    tovi::kov2::registerEngineModules();
    tovi::tw::AI::registerAIConsoleMethods();
    tovi::tw::AI::reset();
}

// How the bots come into the hosted demo.
enum class BotEntry {
    // Made at once as AI players of both teams, on the battle without its
    // strategic AI (DemoLayout::Battle).
    Placed,
    // Made unspawned, as the round's own bots, for the strategic AI's
    // spawner, on the battle as it ships (DemoLayout::BattleWithBots). The
    // round makes no bots of its own and no side loses tickets by the
    // minute, so it lasts the run.
    Spawner,
};

// Hosts the demo level as an AI level with room for count bots, runs the
// console lines given, then makes the bots, alternating teams; null (with
// a message) when that fails.
inline tovi::tw::BotManager* hostBots(test::DemoLevel& demo, int count, BotEntry entry = BotEntry::Placed,
                                      const std::vector<std::string>& setUp = {})
{
    using namespace tovi;
    const std::string level = "'" + demo.root() + "/Levels/Demo/";
    std::string edit = "sed -i 's/^game.isAiLevel 0$/game.isAiLevel 1/' " + level + "Init.con' && " +
                       "sed -i 's/^aiSettings.setMaxNBots 12$/aiSettings.setMaxNBots " + std::to_string(count) +
                       "/' " + level + "AI/AISetup.con'";
    if (entry == BotEntry::Spawner)
        edit += " && sed -i 's/^game.autoSpawnBots 1$/game.autoSpawnBots 0/' " + level + "conquest.con' && " +
                "sed -i 's/^game.setTicketLostPerMin \\([12]\\) 60$/game.setTicketLostPerMin \\1 0/' " + level +
                "gametypes/conquest.con'";
    if (!demo.ok() || std::system(edit.c_str()) != 0 || !demo.host() || kov2::world::aiMain == nullptr) {
        std::fprintf(stderr, "the demo level or its AI could not be set up\n");
        return nullptr;
    }
    auto* ai = dynamic_cast<tw::AIMain*>(kov2::world::aiMain);
    if (entry == BotEntry::Spawner) {
        // Hosted in-process the level comes without its strategic areas,
        // which the strategic AIs need to send the bots anywhere.
        if (tw::AIStrategicObjectManager* areas = tw::AIStrategicObjectManager::getInstance();
            areas != nullptr && areas->getAreas().empty()) {
            std::string result;
            kov2::io::mainConsole->executeLine("run Levels/Demo/AI/StrategicAreas.con", result, kov2::c_totalAccess);
        }
        if (ai == nullptr || ai->getSAI(1) == nullptr || !ai->isSAIEnabled()) {
            std::fprintf(stderr, "the strategic AIs do not run\n");
            return nullptr;
        }
    }
    for (const std::string& line : setUp) {
        std::string result;
        kov2::io::mainConsole->executeLine(line, result, kov2::c_totalAccess);
    }
    for (int type : {kov2::DTDebug, kov2::DTInfo, kov2::DTWarning})
        kov2::setDebugHandler(type, &quietBotMessages);
    tw::GameServer* server = demo.server();
    server->setGamePlayMode(tw::GPM_CQ);
    server->setMaxNrOfPlayers(entry == BotEntry::Spawner ? 64 : count);
    server->round().spawnWaves = false;
    server->round().spawnDelay = 0.0f;
    server->update(1, c_botTick);
    for (int i = 0; i < count; ++i) {
        const std::string name = "Bot" + std::to_string(i);
        if (entry == BotEntry::Spawner)
            server->players().createUnspawnedAIPlayer(name, 1 + i % 2);
        else
            server->players().createAIPlayer(name, 1 + i % 2, 1, kov2::Vec3());
    }
    auto* bots = static_cast<tw::BotManager*>(tw::IBotManager::getInstance());
    if (bots == nullptr || bots->getBotCount() != uint32_t(count)) {
        std::fprintf(stderr, "%u bots, %d wanted\n", bots != nullptr ? bots->getBotCount() : 0u, count);
        return nullptr;
    }
    return bots;
}

// Runs the server until every bot has lived once, at most the ticks given;
// the ticks it took.
inline int runUntilAllLived(tovi::tw::GameServer& server, tovi::tw::BotManager& bots, int maxTicks)
{
    const uint32_t count = bots.getBotCount();
    std::vector<bool> lived(count, false);
    int tick = 0;
    for (; tick < maxTicks; ++tick) {
        server.update(1, c_botTick);
        uint32_t all = 0;
        for (uint32_t i = 0; i < count; ++i) {
            tovi::tw::Bot* bot = bots.getBotOrNull(i);
            lived[i] = lived[i] || (bot != nullptr && !bot->isDead());
            all += lived[i] ? 1 : 0;
        }
        if (all == count)
            break;
    }
    return tick;
}

// One tick's wall time and the time the thread spent on the processor: on
// the shared machine a pass that overruns its share in a tick the thread
// spent off the processor for longer than the overrun was descheduled, not slow.
class TickClock {
public:
    void start()
    {
        m_wall = std::chrono::steady_clock::now();
        m_cpu = threadSeconds();
    }
    // The seconds the tick spent off the processor.
    double offProcessor() const
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
        return std::max(0.0, wall - (threadSeconds() - m_cpu));
    }

private:
    static double threadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0.0;
};

// Of the pass times over 1.05 of their share, how many overran by less than
// their tick spent off the processor.
inline int descheduledOverruns(const std::vector<double>& ratios, const std::vector<double>& offProcessor,
                               double share)
{
    int count = 0;
    for (size_t i = 0; i < ratios.size() && i < offProcessor.size(); ++i)
        count += ratios[i] > 1.05 && (ratios[i] - 1.05) * share <= offProcessor[i] ? 1 : 0;
    return count;
}

// A local search has ended: the whole way, or the stretch to the first strategic waypoint.
inline bool hasPath(tovi::tw::BotPathPlanner& planner, int32_t kind)
{
    const tovi::tw::PathCache& cache = planner.cache(kind);
    return cache.state == tovi::tw::PathCache::SComplete ||
           (cache.state == tovi::tw::PathCache::SLocal && (cache.flags & tovi::tw::PathCache::FAimValid) != 0);
}

} // namespace halvo::bench
