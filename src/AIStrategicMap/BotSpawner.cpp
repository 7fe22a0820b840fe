// The spawn group and kit roulettes of a side's bots.
#include "AIStrategicMap/BotSpawner.h"

#include <algorithm>

#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

constexpr const char* c_spawnerSource = "AIStrategicMap\\BotSpawner";
// Beyond this squared distance a group is not "near" an area.
constexpr float c_maxGroupDistanceSquared = 1e9f;

// Borrowed, not owned: nothing here deletes it, so whoever installs a world must install null or
// another one before destroying it.
IBotSpawnerWorld* s_world = nullptr;

struct GroupCandidate {
    int32_t group = 0;
    int32_t deficit = 0;
    float temperature = 0.0f;
};

// An Assert that repeats for every respawn: once per side until it clears.
void assertOnce(int32_t side, int32_t cause, const char* expression, const char* text)
{
    // The reports are keyed by the negated side, and chooseKit clears them under the same key;
    // change both together or a cleared cause stays raised.
    uint32_t times = 0;
    if (AI::reportLimiter().raise(-side, cause, times))
        kov2::DebugMessage(kov2::DTAssert, c_spawnerSource, __LINE__, expression) << text;
}

int32_t nearestUsableGroup(IBotSpawnerWorld& world, int32_t side, const std::vector<int32_t>& groups, float x, float z)
{
    // 0 stands for no group and is returned when none is usable or all lie too far off. The limit
    // of 1e9 is about 31,623 units of distance, and on a tie the earlier group stays.
    int32_t best = 0;
    float bestDistance = c_maxGroupDistanceSquared;
    for (int32_t group : groups) {
        if (!world.isSpawnGroupUsable(side, group))
            continue;
        float gx = 0.0f;
        float gz = 0.0f;
        world.getSpawnGroupPosition(group, gx, gz);
        const float distance = (gx - x) * (gx - x) + (gz - z) * (gz - z);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = group;
        }
    }
    return best;
}

} // namespace

IBotSpawnerWorld* AI::botSpawnerWorld() { return s_world; }
void AI::setBotSpawnerWorld(IBotSpawnerWorld* world) { s_world = world; }

int32_t BotSpawner::chooseSpawnGroup(int32_t side)
{
    IBotSpawnerWorld* world = AI::botSpawnerWorld();
    if (world == nullptr)
        return 0;
    const std::vector<int32_t> groups = world->getSpawnGroupIdsOfTeam(side);
    std::vector<GroupCandidate> candidates;
    float sum = 0.0f;
    float maxT = 0.0f;
    int32_t deficit = 0;
    for (int32_t group : groups) {
        if (!world->isSpawnGroupUsable(side, group))
            continue;
        float x = 0.0f;
        float z = 0.0f;
        world->getSpawnGroupPosition(group, x, z);
        IBotSpawnerWorld::SpawnArea area;
        if (!world->findSpawnArea(x, z, side, area))
            continue;
        // Goes negative once more bots were sent to the group than units stand near its area,
        // which then lowers the group's weight. An object that is not an area counts as 0.
        const int32_t m = area.isArea ? area.unitsNear - world->getRequestCount(side, group) : 0;
        deficit += m;
        candidates.push_back({group, m, area.temperature});
        sum += area.temperature;
        maxT = std::max(maxT, area.temperature);
    }
    if (candidates.empty())
        return 0;
    const float c = 0.1f * maxT;
    // Example: temperatures 10 and 4 with differences 2 and 0 give c = 1, weights 2*5+10+1 = 21
    // and 0+4+1 = 5, and a total of 26. A draw of 0.5 makes r 13 and picks the first group; 0.9
    // makes it 23.4 and picks the second. The extra c keeps a cold group in the draw. With no
    // temperature above 0 the total is 0 and the first candidate wins.
    const float total = std::max(0.0f, float(deficit) * c * 5.0f + sum) + c * float(candidates.size());
    float r = world->nextRandom() * total;
    // Kept if rounding leaves r just above 0 after the last candidate.
    int32_t chosen = candidates.back().group;
    for (const GroupCandidate& candidate : candidates) {
        r -= std::max(0.0f, float(candidate.deficit) * c * 5.0f + candidate.temperature) + c;
        if (r <= 0.0f) {
            chosen = candidate.group;
            break;
        }
    }
    world->countRequest(side, chosen);
    return chosen;
}

float BotSpawner::kitWeight(const std::array<float, 6>& typeWeights, const std::array<int32_t, 6>& strengths,
                            const float* enemyUnitCounts)
{
    // Starting at 1 keeps an allowed kit drawable when no enemy is known, and above the -1 that
    // marks a refused slot in chooseKit. Squaring favours the best match: weight 3, strength 2 and
    // count 1 give a term of 6 and a result of 37. The counts must hold six floats.
    float weight = 1.0f;
    for (size_t i = 0; i < 6; ++i) {
        const float term = typeWeights[i] * float(strengths[i]) * enemyUnitCounts[i];
        weight += term * term;
    }
    return weight;
}

bool BotSpawner::chooseKit(const float* enemyUnitCounts, int32_t areaIndex, int32_t botId)
{
    IBotSpawnerWorld* world = AI::botSpawnerWorld();
    if (world == nullptr || enemyUnitCounts == nullptr)
        return false;
    const int32_t side = world->getBotSide(botId);
    // A bot that already has a spawn group keeps it and its kit.
    if (world->getBotSpawnGroup(botId) >= 1)
        return true;
    const bool toArea = world->nextRandom() > 0.5f;

    const std::vector<IBotSpawnerWorld::KitSlot> slots = world->getKitSlots();
    bool anyKit = false;
    for (const auto& slot : slots)
        anyKit = anyKit || slot.present;
    if (!anyKit)
        assertOnce(side, RCNoKits, "!kitTemplates.empty()", "No kits found.");
    const std::array<float, 6> typeWeights = world->getStrengthTypeWeights();
    std::vector<float> weights(slots.size(), -1.0f);
    float sum = 0.0f;
    for (size_t i = 0; i < slots.size(); ++i) {
        const auto& slot = slots[i];
        if (!slot.present || !(side == 1 ? slot.allowedAxis : slot.allowedAllied))
            continue;
        weights[i] = kitWeight(typeWeights, slot.battleStrengths, enemyUnitCounts);
        sum += weights[i];
    }
    // -1: no kit allowed for the side, the player keeps the one he has.
    int32_t kitType = -1;
    float r = world->nextRandom() * sum;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (weights[i] < 0.0f)
            continue;
        // Set before the subtraction, so the last allowed slot is the fallback when rounding
        // leaves r above 0.
        kitType = slots[i].kitType;
        r -= weights[i];
        if (r <= 0.0f)
            break;
    }
    if (kitType < 0 && anyKit)
        assertOnce(side, RCNoValidKit, "false", "No valid Kit found to spawn with.");
    if (kitType >= 0) {
        AI::reportLimiter().clear(-side, RCNoKits);
        AI::reportLimiter().clear(-side, RCNoValidKit);
    }

    const std::vector<int32_t> groups = world->getSpawnGroupIdsOfTeam(side);
    if (groups.empty()) {
        world->setSpawnGroupAndKit(botId, -1, kitType);
        return false;
    }
    int32_t group = 0;
    float x = 0.0f;
    float z = 0.0f;
    if (toArea && world->getAreaCentre(areaIndex, side, x, z))
        group = nearestUsableGroup(*world, side, groups, x, z);
    // chooseSpawnGroup counts its own choice, so only a group found near the area is counted here;
    // counting both would skew later draws.
    if (group > 0)
        world->countRequest(side, group);
    else
        group = chooseSpawnGroup(side);   // no area, or none of its groups in reach
    world->setSpawnGroupAndKit(botId, group, kitType);
    return true;
}

} // namespace tovi::tw
