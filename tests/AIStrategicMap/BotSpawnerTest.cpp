// The spawn group roulette by the areas' temperatures and the units near
// them, and the kit roulette against the enemy's units.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "AIStrategicMap/BotSpawner.h"
#include "AIUtils/ReportLimiter.h"
#include "support/TestSupport.h"

namespace botSpawnerTest {
namespace {

using namespace tovi::tw;

class FakeSpawnerWorld final : public IBotSpawnerWorld {
public:
    // The tests fill this by position: {100, 10, 4} is x 100, temperature 10 and four units near.
    // Values left out keep their defaults, so a group is usable unless a test says otherwise.
    struct Group {
        float x = 0.0f;
        float temperature = 0.0f;
        int32_t units = 0;
        bool usable = true;
    };

    FakeSpawnerWorld()
    {
        // The previous world is remembered before this one is installed, and the destructor puts
        // it back. A second fake may therefore be made inside a test while the first is alive, as
        // long as the later one goes first.
        m_previous = AI::botSpawnerWorld();
        AI::setBotSpawnerWorld(this);
    }
    ~FakeSpawnerWorld() override { AI::setBotSpawnerWorld(m_previous); }

    std::vector<int32_t> getSpawnGroupIdsOfTeam(int32_t) override
    {
        std::vector<int32_t> ids;
        // The map gives the ids in ascending order, so the draws worked out in the tests can count
        // on group 1 coming before group 2.
        for (const auto& entry : groups)
            ids.push_back(entry.first);
        return ids;
    }
    bool isSpawnGroupUsable(int32_t, int32_t group) override { return groups.at(group).usable; }
    void getSpawnGroupPosition(int32_t group, float& x, float& z) override
    {
        x = groups.at(group).x;
        z = 0.0f;
    }
    // Each group has its own area, found by the group's x.
    bool findSpawnArea(float x, float, int32_t, SpawnArea& area) override
    {
        // Comparing floats for equality works because x is the unchanged value handed out by
        // getSpawnGroupPosition. Groups in one test need different x values, otherwise the lowest
        // id answers for them all.
        for (const auto& entry : groups)
            if (entry.second.x == x) {
                area.temperature = entry.second.temperature;
                area.unitsNear = entry.second.units;
                return true;
            }
        return false;
    }
    bool getAreaCentre(int32_t areaIndex, int32_t, float& x, float& z) override
    {
        // The area index also serves as its x, so area 190 lies at x 190 and is easy to place
        // between the groups. A negative index has no centre.
        if (areaIndex < 0)
            return false;
        x = float(areaIndex);
        z = 0.0f;
        return true;
    }
    // Asking for a count already creates an entry of 0. An empty map therefore proves that no
    // count was even asked for.
    int32_t getRequestCount(int32_t, int32_t group) override { return requests[group]; }
    void countRequest(int32_t, int32_t group) override { ++requests[group]; }
    std::vector<KitSlot> getKitSlots() override { return kits; }
    float nextRandom() override
    {
        // The numbers are used up in the order the code under test draws them. Once they run out,
        // each further draw gives 0.5.
        const float r = randoms.empty() ? 0.5f : randoms.front();
        if (!randoms.empty())
            randoms.pop_front();
        return r;
    }
    int32_t getBotSide(int32_t) override { return side; }
    int32_t getBotSpawnGroup(int32_t) override { return playerGroup; }
    void setSpawnGroupAndKit(int32_t, int32_t group, int32_t kitType) override
    {
        playerGroup = group;
        playerKit = kitType;
    }

    std::map<int32_t, Group> groups;
    std::map<int32_t, int32_t> requests;
    std::vector<KitSlot> kits;
    std::deque<float> randoms;
    int32_t side = 2;
    int32_t playerGroup = 0;
    // A value no kit in these tests has, so it shows whether setSpawnGroupAndKit was called at
    // all.
    int32_t playerKit = -7;

private:
    IBotSpawnerWorld* m_previous = nullptr;
};

IBotSpawnerWorld::KitSlot kit(int32_t type, std::array<int32_t, 6> strengths, bool allowed = true)
{
    IBotSpawnerWorld::KitSlot slot;
    slot.present = true;
    slot.kitType = type;
    slot.battleStrengths = strengths;
    // Both sides get the same permission, so the side of the bot does not matter to these tests.
    slot.allowedAllied = slot.allowedAxis = allowed;
    return slot;
}

TEST(BotSpawnerTest, GroupsAreDrawnByTheirAreasTemperatures)
{
    // Weights 3 + 10 = 13 and 3 + 30 = 33 of 46.
    for (auto [random, chosen] : {std::pair{0.25f, 1}, std::pair{0.5f, 2}, std::pair{0.28f, 1}, std::pair{0.29f, 2}}) {
        FakeSpawnerWorld world;
        world.groups = {{1, {100.0f, 10.0f}}, {2, {200.0f, 30.0f}}};
        // The number is scaled to the total weight of 46. 0.28 gives 12.88, still within the 13 of
        // group 1, and 0.29 gives 13.34, which falls to group 2.
        world.randoms = {random};
        EXPECT_EQ(BotSpawner::chooseSpawnGroup(1), chosen) << random;
        EXPECT_EQ(world.requests[chosen], 1) << "a group counts a request at once";
    }
}

TEST(BotSpawnerTest, UnitsNearAnAreaDrawBotsUntilAsManyWereSent)
{
    FakeSpawnerWorld world;
    world.groups = {{1, {100.0f, 10.0f, 4}}, {2, {200.0f, 30.0f}}};
    // m = 4: weight 3 + 4 × 3 × 5 + 10 = 73 against 33.
    world.randoms = {0.6f};
    // 0.6 of the total 106 is 63.6, within the 73 of group 1.
    EXPECT_EQ(BotSpawner::chooseSpawnGroup(1), 1);
    // Four sent: m = 0 and the weights are 13 and 33 again.
    world.requests[1] = 4;
    // The same number now gives 0.6 × 46 = 27.6, past the 13 of group 1, so only the requests have
    // changed the choice.
    world.randoms = {0.6f};
    EXPECT_EQ(BotSpawner::chooseSpawnGroup(1), 2);

    world.groups[1].usable = world.groups[2].usable = false;
    // 0 stands for no group, which is why the groups in these tests start at 1.
    EXPECT_EQ(BotSpawner::chooseSpawnGroup(1), 0) << "no usable group";
    FakeSpawnerWorld empty;
    EXPECT_EQ(BotSpawner::chooseSpawnGroup(1), 0) << "no group at all";
}

TEST(BotSpawnerTest, KitsWeighAgainstTheEnemysUnits)
{
    const std::array<float, 6> weights{1.0f, 3.0f, 8.0f, 15.0f, 1.0f, 6.0f};
    const float enemies[6] = {0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(BotSpawner::kitWeight(weights, {0, 2, 0, 0, 0, 0}, enemies), 145.0f);
    // A kit without strengths still weighs 1 and not 0, so it can be drawn even when it is no use
    // against the enemy.
    EXPECT_EQ(BotSpawner::kitWeight(weights, {0, 0, 0, 0, 0, 0}, enemies), 1.0f);

    // Weights 1 (scout) and 145 (anti-tank): 0.5 × 146 = 73 passes the scout.
    FakeSpawnerWorld world;
    // With a single group the last draw cannot change the result, which leaves the kit as the only
    // open choice.
    world.groups = {{1, {100.0f, 10.0f}}};
    world.kits = {kit(0, {0, 0, 0, 0, 0, 0}), kit(2, {0, 2, 0, 0, 0, 0})};
    world.randoms = {0.2f, 0.5f, 0.5f};   // no target area; kit; group
    EXPECT_TRUE(BotSpawner::chooseKit(enemies, 7, 0));
    EXPECT_EQ(world.playerKit, 2);
    EXPECT_EQ(world.playerGroup, 1);
    EXPECT_EQ(world.requests[1], 1);

    // A kit the side may not use is never drawn.
    FakeSpawnerWorld other;
    // This world has taken the place of the one above, which keeps its own groups, kits and
    // counts.
    other.groups = {{1, {100.0f, 10.0f}}};
    other.kits = {kit(0, {0, 0, 0, 0, 0, 0}), kit(2, {0, 2, 0, 0, 0, 0}, false)};
    // 0.9 of 146 would be 131.4 and pick the second kit. With that kit not allowed only the weight
    // 1 of the first is left, so any number leads to it.
    other.randoms = {0.2f, 0.9f, 0.5f};
    EXPECT_TRUE(BotSpawner::chooseKit(enemies, 7, 0));
    EXPECT_EQ(other.playerKit, 0);
}

TEST(BotSpawnerTest, ABotWithAGroupKeepsGroupAndKit)
{
    FakeSpawnerWorld world;
    world.groups = {{1, {100.0f, 10.0f}}, {2, {200.0f, 30.0f}}};
    world.kits = {kit(1, {1, 0, 0, 0, 0, 0})};
    world.playerGroup = 2;
    const float enemies[6] = {};
    // A group other than 0 ends the choice with success before a kit is set or a request count is
    // read.
    EXPECT_TRUE(BotSpawner::chooseKit(enemies, 0, 5));
    EXPECT_EQ(world.playerGroup, 2);
    EXPECT_EQ(world.playerKit, -7) << "untouched";
    EXPECT_TRUE(world.requests.empty());
}

TEST(BotSpawnerTest, AHalfOfTheRespawnsGoNearTheBotsLastArea)
{
    FakeSpawnerWorld world;
    world.groups = {{1, {100.0f, 10.0f}}, {2, {200.0f, 30.0f}}};
    world.kits = {kit(1, {1, 0, 0, 0, 0, 0})};
    const float enemies[6] = {};
    // 0.9 takes the half that goes near the last area, where 0.2 in the kit test did not. Group 2
    // is 10 away from 190 and group 1 is 90 away. The nearest group needs no draw, so the second
    // number is for the kit.
    world.randoms = {0.9f, 0.5f};   // target area 190: group 2 is nearest
    EXPECT_TRUE(BotSpawner::chooseKit(enemies, 190, 0));
    EXPECT_EQ(world.playerGroup, 2);
    // A group found by distance counts its request just like a drawn one.
    EXPECT_EQ(world.requests[2], 1);
    EXPECT_EQ(world.playerKit, 1);
}

TEST(BotSpawnerTest, WithoutGroupsOrKitsTheBotIsToldSoOnce)
{
    // The limiter outlives a single test. A report already made elsewhere would keep this one from
    // appearing, and clearing it again at the end lets later tests report.
    AI::reportLimiter().clearAll();
    halvo::test::MessageCapture capture;
    FakeSpawnerWorld world;
    const float enemies[6] = {};
    world.playerGroup = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(BotSpawner::chooseKit(enemies, 0, 0));
        EXPECT_EQ(world.playerGroup, -1);
        // The failed call wrote -1. Going back to 0 starts the next pass as a bot without a group
        // and shows that each call writes the -1 anew.
        world.playerGroup = 0;
    }
    int reports = 0;
    for (const auto& message : capture.messages())
        reports += message.text == "No kits found." ? 1 : 0;
    EXPECT_EQ(reports, 1);
    AI::reportLimiter().clearAll();
}

} // namespace
} // namespace botSpawnerTest
