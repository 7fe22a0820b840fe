// N against N bots (16 when not given) fighting on the demo battle, the
// strategic AIs sending them over the areas, for 120 s of 1/30 s ticks
// after every bot lived once: the decisions per living bot per second, each
// tick the planning pass's time beside its share (0.12 of the bot
// manager's budget; goal: within 1.05 of it) and the kills per minute
// (reported, no goal); beside the same fight with the fire behaviour's
// weight set to 0. Each fight runs in a process of its own, one after the
// other: the engine and its AI are made once a process.
//
//     bench_bot_fight [bots a team]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "BotBench.h"
#include "Engine/World/IScoreManager.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using tovi::kov2::world::TeamScore;
using halvo::bench::overruns;
using halvo::bench::percentile;

namespace {

constexpr int c_ticks = 30 * 120;
constexpr float c_tick = halvo::bench::c_botTick;

// What a fight's process hands back (plain data through a pipe).
struct Fight {
    bool ok = false;
    float fireWeight = 0.0f;
    double livedAfter = 0.0;
    int bots = 0;
    double decisions = 0.0;
    double botSeconds = 0.0;
    int planTicks = 0;
    double planMedian = 0.0, planP95 = 0.0, planP99 = 0.0, planMax = 0.0, planMean = 0.0;
    double shareMicroseconds = 0.0;
    int planOver = 0;
    int kills = 0, teamKills = 0, deaths = 0;
    // Of the living bots' ticks, those whose chosen behaviour was the fire behaviour.
    double fireShare = 0.0;
    // The tick the round stopped being played, -1 while it lasted.
    int roundOverAt = -1;
};

int sumOfTeams(int32_t (TeamScore::*counter)() const)
{
    if (world::scoreManager == nullptr)
        return 0;
    return (world::scoreManager->getTeamScore(1).*counter)() + (world::scoreManager->getTeamScore(2).*counter)();
}

Fight fight(int perTeam, bool fireOff)
{
    Fight result;
    const int count = 2 * perTeam;
    halvo::bench::startBotEngine();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR, halvo::test::DemoLayout::BattleWithBots);
    // The bots take their weights from the side's personality when they first live.
    std::vector<std::string> setUp;
    if (fireOff)
        setUp.push_back("aiSettings.setBehaviourModifier Fire 0");
    BotManager* bots = halvo::bench::hostBots(demo, count, halvo::bench::BotEntry::Spawner, setUp);
    if (bots == nullptr)
        return result;
    std::string weight;
    io::mainConsole->executeLine("aiSettings.getBehaviourModifier Fire", weight, c_totalAccess);
    result.fireWeight = std::strtof(weight.c_str(), nullptr);
    const BotBehaviourManager* behaviours = BotBehaviourManager::getInstance();
    const int32_t fire = behaviours != nullptr ? behaviours->getBehaviourId("Fire") : -1;
    if (fire < 0) {
        std::fprintf(stderr, "no fire behaviour\n");
        return result;
    }
    GameServer* server = demo.server();
    result.livedAfter = double(halvo::bench::runUntilAllLived(*server, *bots, 30 * 30)) * double(c_tick);
    result.bots = count;

    std::vector<int32_t> lastDecisions(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        lastDecisions[size_t(i)] = bots->getDecisionCount(uint32_t(i));
    const int kills = sumOfTeams(&TeamScore::getKills), teamKills = sumOfTeams(&TeamScore::getTKs),
              deaths = sumOfTeams(&TeamScore::getDeaths);
    std::vector<double> plan;
    double share = 0.0;
    long aliveTicks = 0, fireTicks = 0;
    for (int tick = 0; tick < c_ticks; ++tick) {
        server->update(1, c_tick);
        if (result.roundOverAt < 0 && server->getRoundState() != GameServer::c_roundStatePlaying)
            result.roundOverAt = tick;
        const BotManager::PassTimes& pass = bots->getLastPassTimes();
        if (pass.planningShare > 0.0) {
            plan.push_back(pass.planning / pass.planningShare);
            share += pass.planningShare;
        }
        for (int i = 0; i < count; ++i) {
            auto* bot = static_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
            const int32_t decisions = bots->getDecisionCount(uint32_t(i));
            result.decisions += double(decisions - lastDecisions[size_t(i)]);
            lastDecisions[size_t(i)] = decisions;
            if (bot == nullptr || bot->isDead())
                continue;
            ++aliveTicks;
            fireTicks += bot->getCurrentBehaviourId() == fire ? 1 : 0;
        }
    }
    result.botSeconds = double(aliveTicks) * double(c_tick);
    result.fireShare = aliveTicks > 0 ? double(fireTicks) / double(aliveTicks) : 0.0;
    result.kills = sumOfTeams(&TeamScore::getKills) - kills;
    result.teamKills = sumOfTeams(&TeamScore::getTKs) - teamKills;
    result.deaths = sumOfTeams(&TeamScore::getDeaths) - deaths;
    result.planTicks = int(plan.size());
    result.planMedian = percentile(plan, 0.5);
    result.planP95 = percentile(plan, 0.95);
    result.planP99 = percentile(plan, 0.99);
    result.planMax = percentile(plan, 1.0);
    for (double r : plan)
        result.planMean += r;
    result.planMean /= double(plan.empty() ? 1 : plan.size());
    result.shareMicroseconds = plan.empty() ? 0.0 : share / double(plan.size()) * 1e6;
    result.planOver = overruns(plan);
    result.ok = true;
    return result;
}

// The fight in a child process; its result, or one not ok when it failed.
Fight fightApart(int perTeam, bool fireOff)
{
    Fight result;
    int ends[2];
    if (pipe(ends) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const Fight fought = fight(perTeam, fireOff);
        const bool written = write(ends[1], &fought, sizeof fought) == ssize_t(sizeof fought);
        close(ends[1]);
        std::exit(written ? 0 : 1);
    }
    close(ends[1]);
    if (child > 0 && read(ends[0], &result, sizeof result) != ssize_t(sizeof result))
        result = Fight();
    close(ends[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return result;
}

double decisionRate(const Fight& f) { return f.botSeconds > 0.0 ? f.decisions / f.botSeconds : 0.0; }

void print(const char* name, const Fight& f)
{
    const double minutes = double(c_ticks) * double(c_tick) / 60.0;
    const std::string roundText =
        f.roundOverAt < 0 ? "played throughout" : "over after " + std::to_string(f.roundOverAt / 30) + " s";
    std::printf("%s (fire weight %.2f): %d bots, all lived after %.1f s; round %s\n", name, double(f.fireWeight),
                f.bots, f.livedAfter, roundText.c_str());
    std::printf("  decisions per living bot per second: %.3f (%.0f decisions, %.0f bot seconds alive)\n",
                decisionRate(f), f.decisions, f.botSeconds);
    std::printf("  planning pass / its share (%.1f us): mean %.3f, median %.3f, p95 %.3f, p99 %.3f, max %.3f "
                "(goal <= 1.05); %d of %d ticks over 1.05\n",
                f.shareMicroseconds, f.planMean, f.planMedian, f.planP95, f.planP99, f.planMax, f.planOver,
                f.planTicks);
    std::printf("  kills per minute %.2f (%d kills, %d team kills, %d deaths in %.0f s); fire behaviour chosen in "
                "%.1f %% of living bot ticks\n",
                double(f.kills) / minutes, f.kills, f.teamKills, f.deaths, minutes * 60.0, f.fireShare * 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int perTeam = argc > 1 ? std::atoi(argv[1]) : 16;
    if (perTeam < 1 || perTeam > 32) {
        std::fprintf(stderr, "1 to 32 bots a team\n");
        return 1;
    }
    const Fight firing = fightApart(perTeam, false);
    const Fight holding = fightApart(perTeam, true);
    if (!firing.ok || !holding.ok) {
        std::fprintf(stderr, "a fight could not be run\n");
        return 1;
    }
    print("fighting", firing);
    print("fire weight 0", holding);
    std::printf("planning pass mean / share, fire weight 0 beside fighting: %.3f / %.3f; decisions per bot second "
                "%.3f / %.3f\n",
                holding.planMean, firing.planMean, decisionRate(holding), decisionRate(firing));
    return 0;
}
