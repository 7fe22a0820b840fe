// The AI's tick on the demo battle with both sides' strategic AIs on and N
// bots (16, 32 or 64), as the demo server runs it: after every bot lived
// once, 60 s of 1/30 s ticks, each two frames of 1/60 s as the program's
// frame loop makes them (the game server's update, one tick in the first
// frame and none in the second, then the object manager's frame update,
// then a sleep to the frame's end), so that every tick starts as cold as
// the program's do. Per tick the AI's stages that do not stop at
// the budget (strategic AIs, collisions, levels of detail, bots, radio),
// divided by the AI's budget (tick x 0.2): mean (goal <= 1.0) and p99 (goal
// <= 1.05); the share of living bots whose plan was stepped (goal >= 0.95
// at 16 and 32); the median interval between a bot's decisions (goal <=
// 0.6 s at 16); the time from a path request to its path, p95 (goal <= 1 s
// at 16); and the process's CPU time per tick beside the same level without
// bots in the same run. Run it for 16, 32 and 64 and compare the stages'
// mean (goal: at most 4.5 x from 16 to 64).
//
//     bench_ai_tick [bots]        16 when not given
//
// For instruction counts (repeatable on a busy machine): with
// HALVO_BENCH_FAKE_CLOCK=1 the platform clock moves only by the frames'
// sleeps, so no stage ever meets its deadline and a run does the same work
// every time; HALVO_BENCH_TICKS sets the measured ticks; under callgrind
// only the measured ticks are counted:
//
//     HALVO_BENCH_FAKE_CLOCK=1 HALVO_BENCH_TICKS=300
//         valgrind --tool=callgrind --collect-atstart=no bench_ai_tick 64
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "AI/AIObject.h"
#include "AI/BotMain.h"
#include "AIBot/BotPathPlanner.h"
#include "BotBench.h"
#include "Platform/PlatformTime.h"
#include "support/FakeClock.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::bench::hasPath;
using halvo::bench::percentile;

namespace {

constexpr int c_defaultTicks = 30 * 60;
constexpr float c_tick = halvo::bench::c_botTick;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// One tick as the dedicated server's frame loop runs it at 60 frames a
// second: two frames, the input sample in the first, each followed by the
// object manager's frame update and a sleep to its end.
void runTick(GameServer* server)
{
    const auto frame = uint64_t(double(tovi::platform::performanceFrequency()) * double(c_tick) / 2.0);
    for (int samples : {1, 0}) {
        const uint64_t end = tovi::platform::performanceCounter() + frame;
        server->update(samples, c_tick);
        world::objectManager->update(c_tick / 2.0f);
        tovi::platform::sleepUntilCounter(end);
    }
}

// CPU seconds per tick of the server over the ticks.
double cpuPerTick(GameServer* server, int ticks)
{
    const double start = cpuSeconds();
    for (int i = 0; i < ticks; ++i)
        runTick(server);
    return (cpuSeconds() - start) / double(ticks);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 16;
    if (count < 1 || count > 64) {
        std::fprintf(stderr, "1 to 64 bots\n");
        return 1;
    }
    const char* fake = std::getenv("HALVO_BENCH_FAKE_CLOCK");
    std::unique_ptr<halvo::test::FakeClock> clock;
    if (fake != nullptr && std::atoi(fake) != 0)
        clock = std::make_unique<halvo::test::FakeClock>();
    const char* ticksText = std::getenv("HALVO_BENCH_TICKS");
    const int ticks = ticksText != nullptr && std::atoi(ticksText) > 0 ? std::atoi(ticksText) : c_defaultTicks;
    halvo::bench::startBotEngine();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR, halvo::test::DemoLayout::BattleWithBots);
    BotManager* bots = halvo::bench::hostBots(demo, count, halvo::bench::BotEntry::Spawner);
    if (bots == nullptr)
        return 1;
    GameServer* server = demo.server();
    auto* ai = dynamic_cast<AIMain*>(world::aiMain);
    const int warmUp = halvo::bench::runUntilAllLived(*server, *bots, 30 * 30);

    const double budget = double(c_tick) * ai->getSystemQuotient();
    std::vector<double> stages, stepped, intervals, paths;
    std::vector<int32_t> lastDecisions(static_cast<size_t>(count), 0), lastSteps(static_cast<size_t>(count), 0);
    std::vector<int> decidedAt(static_cast<size_t>(count), -1), requestedAt(static_cast<size_t>(count), -1);
    std::vector<Vec2> goals(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        lastDecisions[size_t(i)] = bots->getDecisionCount(uint32_t(i));
        lastSteps[size_t(i)] = bots->getPlanExecutionCount(uint32_t(i));
    }
    std::vector<Vec3> starts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto* bot = static_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
        auto* body = bot != nullptr ? static_cast<AIObject*>(bot->getVehicleAIObject()) : nullptr;
        if (body != nullptr)
            starts[size_t(i)] = body->getPosition();
    }
    const double cpuStart = cpuSeconds();
    CALLGRIND_TOGGLE_COLLECT;
    for (int tick = 0; tick < ticks; ++tick) {
        runTick(server);
        stages.push_back(ai->getLastStagesSeconds() / budget);
        int alive = 0, steps = 0;
        for (int i = 0; i < count; ++i) {
            auto* bot = static_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
            if (bot == nullptr || bot->isDead())
                continue;
            ++alive;
            const int32_t step = bots->getPlanExecutionCount(uint32_t(i));
            steps += step != lastSteps[size_t(i)] ? 1 : 0;
            lastSteps[size_t(i)] = step;
            const int32_t decisions = bots->getDecisionCount(uint32_t(i));
            if (decisions != lastDecisions[size_t(i)]) {
                if (decidedAt[size_t(i)] >= 0)
                    intervals.push_back(double(tick - decidedAt[size_t(i)]) * double(c_tick));
                decidedAt[size_t(i)] = tick;
                lastDecisions[size_t(i)] = decisions;
            }
            // A path request: the planner's goal moves; its answer: a path to walk.
            BotPathPlanner* planner = bot->getPathPlanner();
            if (planner == nullptr)
                continue;
            const Vec2 goal = planner->getActivePathGoal();
            Vec2& last = goals[size_t(i)];
            if (std::fabs(goal.x - last.x) > 1.0f || std::fabs(goal.y - last.y) > 1.0f) {
                last = goal;
                requestedAt[size_t(i)] = tick;
            }
            if (requestedAt[size_t(i)] >= 0 && hasPath(*planner, planner->getActiveCacheType())) {
                paths.push_back(double(tick - requestedAt[size_t(i)]) * double(c_tick));
                requestedAt[size_t(i)] = -1;
            }
        }
        if (alive > 0)
            stepped.push_back(double(steps) / double(alive));
    }
    CALLGRIND_TOGGLE_COLLECT;
    const double withBots = (cpuSeconds() - cpuStart) / double(ticks);
    // Figures of bots that stand still say little about a battle: how many walked.
    int walked = 0;
    for (int i = 0; i < count; ++i) {
        auto* bot = static_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
        auto* body = bot != nullptr ? static_cast<AIObject*>(bot->getVehicleAIObject()) : nullptr;
        if (body != nullptr) {
            const Vec3 at = body->getPosition();
            walked += std::hypot(at.x - starts[size_t(i)].x, at.z - starts[size_t(i)].z) > 20.0f ? 1 : 0;
        }
    }
    // The same level with its AI but without bots: every bot's player goes.
    const world::PlayerList players = world::playerManager->getPlayers();
    for (world::IPlayer* player : players)
        server->players().destroyPlayer(player);
    cpuPerTick(server, 30 * 3);
    const double withoutBots = cpuPerTick(server, 30 * 20);

    double mean = 0.0;
    for (double s : stages)
        mean += s;
    mean /= double(stages.empty() ? 1 : stages.size());
    double steppedMean = 0.0;
    for (double s : stepped)
        steppedMean += s;
    steppedMean /= double(stepped.empty() ? 1 : stepped.size());
    std::printf("%d bots (all lived after %.1f s), %d s; %d walked more than 20 m\n", count,
                double(warmUp) * double(c_tick), ticks / 30, walked);
    std::printf("AI stages / budget (%.2f ms): mean %.3f (goal <= 1.0), p99 %.3f (goal <= 1.05), max %.3f\n",
                budget * 1e3, mean, percentile(stages, 0.99), percentile(stages, 1.0));
    std::printf("living bots stepped per tick: mean %.3f, p5 %.3f (goal >= 0.95 at 16 and 32)\n", steppedMean,
                percentile(stepped, 0.05));
    std::printf("between a bot's decisions: median %.3f s, p95 %.3f s (goal median <= 0.6 s at 16)\n",
                percentile(intervals, 0.5), percentile(intervals, 0.95));
    std::printf("path request to path: %zu paths, median %.3f s, p95 %.3f s (goal p95 <= 1 s at 16)\n", paths.size(),
                percentile(paths, 0.5), percentile(paths, 0.95));
    std::printf("process CPU per tick: %.3f ms with the bots, %.3f ms without (ratio %.2f)\n", withBots * 1e3,
                withoutBots * 1e3, withoutBots > 0.0 ? withBots / withoutBots : 0.0);
    return 0;
}
