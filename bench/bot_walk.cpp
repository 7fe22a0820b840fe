// Bots walking between random reachable points of the hosted demo level
// for 120 s of ticks: the time from a bot's path request to its first path
// (goal: p95 within 1 s at 16 bots), and each tick the pathfinding pass's
// time beside its share, 0.24 of the bot manager's budget (goal: within
// 1.05 of it). A bot that arrives, fails its path or walks for 60 s gets the
// next point. Ticks over 1.05 that spent longer off the processor than they
// overran are counted apart: the machine took the thread away.
//
//     bench_bot_walk [bots]        16 when not given; run with 16 and 64
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIObject.h"
#include "AI/BotMain.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "BotBench.h"
#include "Engine/Math/Random.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::bench::hasPath;
using halvo::bench::overruns;
using halvo::bench::percentile;

namespace {

// Steps the hosted server tick by tick and, after each update, reads every bot's planner and
// position from outside. Each bot has one record whose tick stamps move forward in order: point
// given, request seen, first path seen. The gaps between stamps become the latency samples, so
// they come in whole ticks. The same loop collects the pathfinding pass's time against its share.
// When a walk ends, the record is replaced and the bot gets a new waypoint; the lists are
// summarised after the last tick.
constexpr int c_ticks = 30 * 120;
// These ticks run before the first point is given, and nothing is sampled during them.
constexpr int c_warmUp = 30 * 3;
constexpr int c_giveUp = 30 * 60;
constexpr float c_arrived = 8.0f;
// Infantry's search type on the demo.
constexpr int32_t c_infantry = 0;

// Stamps are numbers of the measuring loop's ticks, and -1 means not reached yet. A later stamp is
// set only when the one before it is. The goal's y stays 0, as distances are taken in x and z
// only.
struct Walker {
    Vec3 goal;
    int goalTick = -1;
    int requestTick = -1;
    int pathTick = -1;
};

// A point of the demo's open ground that infantry may stand on.
bool randomGoal(Random& random, Vec3& goal)
{
    IAIPathfinding* paths = IAIPathfinding::getInstance();
    // With no pathfinding instance the loop body never runs. After 200 rejected draws the result
    // is false as well, and the goal is left as it was.
    for (int attempt = 0; attempt < 200 && paths != nullptr; ++attempt) {
        const float x = random.uniform(30.0f, 480.0f);
        const float z = random.uniform(30.0f, 480.0f);
        if (paths->isValidPosition(c_infantry, Vec2(x, z))) {
            goal = Vec3(x, 0.0f, z);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 here and is turned down by the range check below.
    const int count = argc > 1 ? std::atoi(argv[1]) : 16;
    if (count < 1 || count > 64) {
        std::fprintf(stderr, "1 to 64 bots\n");
        return 1;
    }
    halvo::bench::startBotEngine();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    BotManager* bots = halvo::bench::hostBots(demo, count);
    if (bots == nullptr)
        return 1;
    GameServer* server = demo.server();
    for (int tick = 0; tick < c_warmUp; ++tick)
        server->update(1, halvo::bench::c_botTick);

    // A fixed seed repeats the sequence of points; which bot draws which point still depends on
    // the order in which walks end.
    Random random(20261216);
    std::vector<Walker> walkers(static_cast<size_t>(count));
    std::vector<double> firstPath;
    std::vector<double> toRequest;
    std::vector<double> passRatio;
    std::vector<double> offProcessor;
    halvo::bench::TickClock clock;
    int requests = 0, arrivals = 0, failures = 0, timeouts = 0;
    for (int tick = 0; tick < c_ticks; ++tick) {
        clock.start();
        server->update(1, halvo::bench::c_botTick);
        const BotManager::PassTimes& pass = bots->getLastPassTimes();
        // A tick without a share would divide by zero, so it is left out. Both lists grow
        // together: the same index means the same tick, which the overrun count at the end relies
        // on.
        if (pass.pathfindingShare > 0.0) {
            passRatio.push_back(pass.pathfinding / pass.pathfindingShare);
            offProcessor.push_back(clock.offProcessor());
        }
        for (int i = 0; i < count; ++i) {
            auto* bot = static_cast<BotMain*>(bots->getBotOrNull(uint32_t(i)));
            BotPathPlanner* planner = bot != nullptr ? bot->getPathPlanner() : nullptr;
            auto* body = bot != nullptr ? static_cast<AIObject*>(bot->getVehicleAIObject()) : nullptr;
            if (planner == nullptr || body == nullptr || bot->isDead())
                continue;
            Walker& w = walkers[size_t(i)];
            const Vec2 aimed = planner->getActivePathGoal();
            // The planner's 2D goal holds world z in its y. A point at x 100, z 200 counts as
            // requested once the planner aims at, say, 100.4 and 199.5.
            if (w.goalTick >= 0 && w.requestTick < 0 && std::fabs(aimed.x - w.goal.x) < 1.0f &&
                std::fabs(aimed.y - w.goal.z) < 1.0f) {
                w.requestTick = tick;
                toRequest.push_back(double(tick - w.goalTick) * double(halvo::bench::c_botTick));
            }
            // Request and path may be seen in the same tick, giving 0 s. A request at tick 30 with
            // a path at tick 45 gives 15 ticks, half a second.
            if (w.requestTick >= 0 && w.pathTick < 0 && hasPath(*planner, planner->getActiveCacheType())) {
                w.pathTick = tick;
                firstPath.push_back(double(w.pathTick - w.requestTick) * double(halvo::bench::c_botTick));
            }
            const Vec3 at = body->getPosition();
            const bool arrived = w.goalTick >= 0 && std::hypot(at.x - w.goal.x, at.z - w.goal.z) < c_arrived;
            // Losing the path counts as a failure only after a first path was seen and while no
            // search is running, so a replan in progress does not end the walk.
            const bool failed = w.pathTick >= 0 && planner->cache(planner->getActiveCacheType()).state ==
                                                       PathCache::SNone && !planner->isSearching();
            const bool tooLong = w.goalTick >= 0 && tick - w.goalTick > c_giveUp;
            // A record without a point has none of the three endings set, so it passes through
            // here and gets its first point without touching the counters.
            if (w.goalTick >= 0 && !arrived && !failed && !tooLong)
                continue;
            // Arrival outranks failure and failure outranks the time limit, so one tick adds to at
            // most one of the three counters for a bot.
            arrivals += arrived ? 1 : 0;
            failures += failed && !arrived ? 1 : 0;
            timeouts += tooLong && !arrived && !failed ? 1 : 0;
            Vec3 goal;
            if (!randomGoal(random, goal))
                continue;
            // Overwriting the whole record clears both later stamps. The waypoint is first acted
            // on in the next update, so the shortest time to a request is one tick.
            w = Walker{goal, tick, -1, -1};
            ++requests;
            std::deque<RoutePoint> route{{goal, -1}};
            bot->setWaypoint(std::make_unique<WPAreaRoute>(5.0f, 1, std::move(route)));
        }
    }
    int unanswered = 0;
    for (const Walker& w : walkers)
        unanswered += w.requestTick >= 0 && w.pathTick < 0 ? 1 : 0;
    // This nominal share serves the printout and the overrun count; the ratios were taken against
    // the share reported in each tick.
    const double share = halvo::bench::c_botManagerBudget * 0.24;
    std::printf("%d bots, %d s: %d points given, %d reached, %d paths failed, %d given up after 60 s\n", count,
                c_ticks / 30, requests, arrivals, failures, timeouts);
    std::printf("path request to first path: %zu paths (%d requests still waiting), median %.3f s, p95 %.3f s, "
                "max %.3f s (goal p95 <= 1 s at 16 bots)\n",
                firstPath.size(), unanswered, percentile(firstPath, 0.5), percentile(firstPath, 0.95),
                percentile(firstPath, 1.0));
    std::printf("point given to path request (the decision and the plan step): median %.3f s, p95 %.3f s\n",
                percentile(toRequest, 0.5), percentile(toRequest, 0.95));
    std::printf("pathfinding pass / its share (%.1f us): median %.3f, p95 %.3f, p99 %.3f, max %.3f (goal <= 1.05); "
                "%d of %zu ticks over 1.05, %d of them off the processor for longer than they overran\n",
                share * 1e6, percentile(passRatio, 0.5), percentile(passRatio, 0.95), percentile(passRatio, 0.99),
                percentile(passRatio, 1.0), overruns(passRatio), passRatio.size(),
                halvo::bench::descheduledOverruns(passRatio, offProcessor, share));
    return 0;
}
