// 64 bots of both teams gathered on a ring of the hosted demo level, in view
// of each other and not fighting: each tick the sensing pass's time beside
// its share, 0.216 of the bot manager's budget (goal: within 1.05 of it),
// the bots sensed per tick and the median interval between two sensings of
// one bot; then the same with the level-of-detail manager on and no player,
// so that every bot runs at Light (the pass senses two bots a tick at any
// level, so that saves no pass time); last with half of each team at Light,
// where the pass still senses two bots a tick and serves the Light ones a
// third as often as the Full ones.
//
//     bench_bot_sense [seconds]      30 s a phase when not given
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AI/AILODManager.h"
#include "AI/AIObject.h"
#include "AI/BotMain.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIUtils/AIEnums.h"
#include "BotBench.h"
#include "Engine/World/IObject.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::bench::percentile;

namespace {

constexpr int c_bots = 64;
constexpr float c_ringCentre = 250.0f;
constexpr float c_ringRadius = 25.0f;

// Every living bot's soldier onto its place of the ring, facing the centre's side.
int gather(BotManager& bots)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    int placed = 0;
    for (int i = 0; i < c_bots; ++i) {
        Bot* bot = bots.getBotOrNull(uint32_t(i));
        auto* body = bot != nullptr && !bot->isDead() ? static_cast<AIObject*>(bot->getVehicleAIObject()) : nullptr;
        world::IObject* soldier = body != nullptr ? body->getObject() : nullptr;
        if (soldier == nullptr || environment == nullptr)
            continue;
        const float angle = 6.2831853f * float(i) / float(c_bots);
        const float x = c_ringCentre + c_ringRadius * std::cos(angle);
        const float z = c_ringCentre + c_ringRadius * std::sin(angle);
        soldier->setAbsolutePosition(Vec3(x, environment->getTerrainHeight(x, z) + 0.05f, z));
        ++placed;
    }
    return placed;
}

struct Phase {
    std::vector<double> ratio;
    std::vector<double> passTime;
    std::vector<double> sensedPerTick;
    std::vector<double> intervals;
};

Phase run(GameServer& server, BotManager& bots, int ticks)
{
    Phase phase;
    std::vector<int32_t> lastCount(c_bots), lastTick(c_bots, -1);
    for (int i = 0; i < c_bots; ++i)
        lastCount[size_t(i)] = bots.getSensingCount(uint32_t(i));
    for (int tick = 0; tick < ticks; ++tick) {
        server.update(1, halvo::bench::c_botTick);
        const BotManager::PassTimes& pass = bots.getLastPassTimes();
        if (pass.sensingShare > 0.0) {
            phase.ratio.push_back(pass.sensing / pass.sensingShare);
            phase.passTime.push_back(pass.sensing);
        }
        int sensed = 0;
        for (int i = 0; i < c_bots; ++i) {
            const int32_t count = bots.getSensingCount(uint32_t(i));
            if (count == lastCount[size_t(i)])
                continue;
            sensed += count - lastCount[size_t(i)];
            if (lastTick[size_t(i)] >= 0)
                phase.intervals.push_back(double(tick - lastTick[size_t(i)]));
            lastTick[size_t(i)] = tick;
            lastCount[size_t(i)] = count;
        }
        phase.sensedPerTick.push_back(double(sensed));
    }
    return phase;
}

double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

void report(const char* name, const Phase& phase, BotManager& bots)
{
    int alive = 0, light = 0, remembered = 0;
    for (int i = 0; i < c_bots; ++i) {
        auto* bot = static_cast<BotMain*>(bots.getBotOrNull(uint32_t(i)));
        if (bot == nullptr || bot->isDead())
            continue;
        ++alive;
        light += bot->getLodLevel() == ai::BLLLight ? 1 : 0;
        remembered += int(bot->getSightMemory().size());
    }
    std::printf("%s: %d bots alive (%d at Light), %.1f objects remembered a bot\n", name, alive, light,
                alive > 0 ? double(remembered) / alive : 0.0);
    std::printf("  sensing pass / its share (%.1f us): median %.3f, p95 %.3f, p99 %.3f, max %.3f (goal <= 1.05); "
                "%d of %zu ticks over 1.05\n",
                halvo::bench::c_botManagerBudget * 0.216 * 1e6, percentile(phase.ratio, 0.5),
                percentile(phase.ratio, 0.95), percentile(phase.ratio, 0.99), percentile(phase.ratio, 1.0),
                halvo::bench::overruns(phase.ratio), phase.ratio.size());
    std::printf("  pass time mean %.1f us, median %.1f us; bots sensed a tick %.2f; median interval between two "
                "sensings of a bot %.0f ticks\n",
                mean(phase.passTime) * 1e6, percentile(phase.passTime, 0.5) * 1e6, mean(phase.sensedPerTick),
                percentile(phase.intervals, 0.5));
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    halvo::bench::startBotEngine();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    // Without fighting: at Light a bot's fire is a draw that kills, and the
    // ring would empty before the last phase.
    BotManager* bots =
        halvo::bench::hostBots(demo, c_bots, halvo::bench::BotEntry::Placed, {"aiSettings.setBehaviourModifier Fire 0"});
    if (bots == nullptr)
        return 1;
    GameServer* server = demo.server();
    for (int tick = 0; tick < 90; ++tick)
        server->update(1, halvo::bench::c_botTick);
    std::printf("%d of %d soldiers gathered on a ring of radius %.0f\n", gather(*bots), c_bots, c_ringRadius);
    for (int tick = 0; tick < 15; ++tick)
        server->update(1, halvo::bench::c_botTick);

    const Phase full = run(*server, *bots, 30 * seconds);
    report("full detail", full, *bots);

    if (!AILODManager::create(100.0f, 1.0f)) {
        std::fprintf(stderr, "the level-of-detail manager could not be made\n");
        return 1;
    }
    gather(*bots);
    for (int tick = 0; tick < 60; ++tick)
        server->update(1, halvo::bench::c_botTick);
    const Phase lod = run(*server, *bots, 30 * seconds);
    report("level of detail on, no player", lod, *bots);
    const double saving = mean(full.passTime) > 0.0 ? 1.0 - mean(lod.passTime) / mean(full.passTime) : 0.0;
    std::printf("saving of the sensing pass with every bot at Light: %.0f %% of its mean time\n", saving * 100.0);

    // Half of each team at Light, set directly once the manager is gone
    // (without a player it would keep none at Full); bots alternate teams, so
    // pairs alternate levels.
    AILODManager::destroyCreated();
    auto atLight = [](int i) { return (i / 2) % 2 == 1; };
    gather(*bots);
    for (int tick = 0; tick < 15; ++tick)
        server->update(1, halvo::bench::c_botTick);
    std::vector<int32_t> before(c_bots);
    for (int i = 0; i < c_bots; ++i)
        if (Bot* bot = bots->getBotOrNull(uint32_t(i))) {
            bot->setLodLevel(atLight(i) ? ai::BLLLight : ai::BLLFull);
            before[size_t(i)] = bots->getSensingCount(uint32_t(i));
        }
    const Phase mixed = run(*server, *bots, 30 * seconds);
    report("half of each team at Light", mixed, *bots);
    double sensedFull = 0.0, sensedLight = 0.0;
    for (int i = 0; i < c_bots; ++i)
        (atLight(i) ? sensedLight : sensedFull) += double(bots->getSensingCount(uint32_t(i)) - before[size_t(i)]);
    std::printf("  sensings a Full bot %.1f, a Light bot %.1f (ratio %.2f)\n", sensedFull / (c_bots / 2),
                sensedLight / (c_bots / 2), sensedLight > 0.0 ? sensedFull / sensedLight : 0.0);
    return 0;
}
