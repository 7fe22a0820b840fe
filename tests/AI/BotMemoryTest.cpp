#include <gtest/gtest.h>

#include <cmath>

#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AIInterfaces.h"

namespace tovi::tw {
namespace {

constexpr float c_deg = 3.14159265f / 180.0f;

TEST(SightCones, KeepingTheViewStepsTheConesAndATurnRestartsAtTheWidest)
{
    SightConeCycle cycle;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(cycle.nextCone(false, 1.0f));
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 0}));

    // The next cone (1) has a 60 degree field: a turn of 10 degrees keeps it,
    // one of 20 degrees (beyond 15) starts again at cone 0.
    EXPECT_EQ(cycle.nextCone(false, std::cos(10.0f * c_deg)), 1);
    EXPECT_EQ(cycle.nextCone(false, std::cos(5.0f * c_deg)), 2);
    EXPECT_EQ(cycle.nextCone(false, 1.0f), 0);
    EXPECT_EQ(cycle.nextCone(false, std::cos(20.0f * c_deg)), 0);
    // The narrow set's cone 1 has 45 degrees: 12 degrees is beyond its 11.25.
    EXPECT_EQ(cycle.nextCone(true, std::cos(12.0f * c_deg)), 0);
    EXPECT_EQ(cycle.nextCone(true, std::cos(11.0f * c_deg)), 1);

    EXPECT_NEAR(sightCone(false, 0).fieldOfView, 100.0f * c_deg, 1e-5f);
    EXPECT_NEAR(sightCone(true, 2).turnThreshold, std::cos(3.75f * c_deg), 1e-6f);
    EXPECT_FLOAT_EQ(sightCone(false, 1).nearFraction, 0.5f);
    EXPECT_FLOAT_EQ(sightCone(false, 2).farFraction, 1.0f);
}

TEST(SightCones, LineTestsPerCandidateFollowItsAngularSize)
{
    struct Case {
        float radius, distance;
        int32_t tests;
    } cases[] = {
        {1.0f, 0.0f, 10},   // at distance 0: the most
        {0.0f, 0.0f, 10},
        {1.0f, 10.0f, 3},   // 0.1 rad: 3 rays
        {1.0f, 300.0f, 1},  // tiny: at least one
        {5.0f, 1.0f, 10},   // huge: at most ten
    };
    for (const Case& c : cases)
        EXPECT_EQ(SightConeCycle::testCount(c.radius, c.distance), c.tests) << c.radius << " at " << c.distance;
}

TEST(SightCones, DirectionTimersCountAndTheViewLowersItsSectorsAndNeighbours)
{
    DirectionTimers timers;
    // The first update adds now + 100 everywhere; looking along +z with a
    // 50 degree half angle clears diagonal sector 0 and lowers its
    // neighbours 3 (wrapped) and 1; on the axes sector 4 and its wrapped neighbour 7.
    timers.update(0.0, 0.0f, 1.0f, 50.0f * c_deg);
    EXPECT_NEAR(timers.get(0), 0.0f, 1e-3f);
    const float neighbour = 100.0f * (1.0f - 5.0f / 90.0f);
    EXPECT_NEAR(timers.get(1), neighbour, 1e-2f);
    EXPECT_NEAR(timers.get(3), neighbour, 1e-2f);
    EXPECT_FLOAT_EQ(timers.get(2), 100.0f);
    EXPECT_NEAR(timers.get(4), 100.0f * (1.0f - 50.0f / 90.0f), 1e-2f);
    EXPECT_NEAR(timers.get(7), 100.0f * (1.0f - 50.0f / 90.0f), 1e-2f);
    EXPECT_FLOAT_EQ(timers.get(5), 100.0f);
    EXPECT_FLOAT_EQ(timers.get(6), 100.0f);

    // No horizontal view: the timers only count.
    timers.update(2.0, 0.0f, 0.0f, 50.0f * c_deg);
    EXPECT_FLOAT_EQ(timers.get(2), 102.0f);
    timers.reset(2);
    EXPECT_FLOAT_EQ(timers.get(2), 0.0f);
}

TEST(SightMemoryTest, SightingsComeBackInSightAndAreForgottenOrKept)
{
    SightMemory memory;
    const kov2::Vec3 a(1.0f, 2.0f, 3.0f), b(0.0f, 1.0f, 0.0f), w(10.0f, 0.0f, 10.0f);
    memory.recordSighting(7, a, 2, w, 1.0f);
    memory.recordSighting(8, a, -1, w, 2.0f);
    ASSERT_NE(memory.find(7), nullptr);
    EXPECT_FALSE(memory.find(7)->record.outOfSight);
    EXPECT_EQ(memory.find(7)->partIndex, 2);

    // A record in sight is left as it is by a new sighting.
    memory.recordSighting(7, b, 5, w, 3.0f);
    EXPECT_EQ(memory.find(7)->partIndex, 2);
    EXPECT_EQ(memory.checkOrder(), (std::vector<uint32_t>{7, 8}));

    // A failed refresh puts it out of sight and moves it to the back; a new
    // sighting brings it back with the new point.
    memory.refresh(7, false, false, 4.0f);
    EXPECT_TRUE(memory.find(7)->record.outOfSight);
    EXPECT_FLOAT_EQ(memory.find(7)->outOfSightTime, 4.0f);
    EXPECT_EQ(memory.checkOrder(), (std::vector<uint32_t>{8, 7}));
    memory.recordSighting(7, b, 5, w, 5.0f);
    EXPECT_FALSE(memory.find(7)->record.outOfSight);
    EXPECT_EQ(memory.find(7)->partIndex, 5);
    EXPECT_TRUE(memory.checkSightMemory());

    // Out of sight twice: a small object goes, a big one stays for 60 s.
    memory.refresh(7, false, false, 6.0f);
    memory.refresh(7, false, false, 7.0f);
    EXPECT_EQ(memory.find(7), nullptr);
    memory.refresh(8, false, true, 10.0f);
    memory.refresh(8, false, true, 69.0f);
    EXPECT_NE(memory.find(8), nullptr);
    memory.refresh(8, false, true, 71.0f);
    EXPECT_EQ(memory.find(8), nullptr);
    EXPECT_TRUE(memory.checkSightMemory());
}

TEST(SightMemoryTest, FriendlyObjectsLeaveAtTheNextUpkeep)
{
    SightMemory memory;
    const kov2::Vec3 zero(0.0f, 0.0f, 0.0f);
    for (uint32_t handle : {1u, 2u, 3u, 4u})
        memory.recordSighting(handle, zero, -1, zero, float(handle));
    // 1 has turned to the bot's side 2; 2 is an enemy; 3 is neutral; 4 has no record.
    auto sideOf = [](uint32_t handle, int32_t& side) {
        const int32_t sides[] = {0, 2, 1, 0};
        if (handle == 4)
            return false;
        side = sides[handle];
        return true;
    };
    memory.rebuildLists(2, sideOf);
    EXPECT_EQ(memory.find(1), nullptr);
    EXPECT_EQ(memory.getEnemies(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(memory.getNeutrals(), (std::vector<uint32_t>{3}));
    EXPECT_NE(memory.find(4), nullptr);
    EXPECT_EQ(memory.size(), 3u);
    EXPECT_TRUE(memory.checkSightMemory());
}

FireRecord shot(float time, int32_t attacker, bool direct, float threat0 = 1.0f)
{
    FireRecord record;
    record.time = time;
    record.attacker = attacker;
    record.direct = direct;
    record.threat[0] = threat0;
    return record;
}

TEST(FireMemoryTest, WindowsShrinkWithTheNumberOfRecordsAndAttackers)
{
    struct Case {
        size_t count;
        float records, attackers;
    } cases[] = {{1, 5.0f, 300.0f}, {24, 2.5f, 12.5f}, {60, 1.0f, 10.0f}, {2, 5.0f, 150.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FireMemory::recordWindow(c.count), c.records) << c.count;
        EXPECT_FLOAT_EQ(FireMemory::attackerWindow(c.count), c.attackers) << c.count;
    }
}

TEST(FireMemoryTest, DangerSumsDecayAndTheNewestRecordOfAnAttackerOutlivesItsWindow)
{
    FireMemory memory;
    memory.add(shot(0.0f, 7, true));
    memory.add(shot(1.0f, 7, false));
    memory.update(1.0f, 0);
    // direct: 10 x 1/(1 + 1); near miss: 1 x 1/1
    EXPECT_FLOAT_EQ(memory.getTotalDanger(), 6.0f);
    EXPECT_FLOAT_EQ(memory.getOwnKindDanger(), 6.0f);
    EXPECT_FLOAT_EQ(memory.getAttackerDanger(), 1.0f);
    float time = 0.0f;
    ASSERT_TRUE(memory.getLastFireTimeFrom(7, time));
    EXPECT_FLOAT_EQ(time, 1.0f);

    // Two records: a 5 s window. The older goes, the attacker's newest stays past it.
    memory.update(5.5f, 0);
    EXPECT_EQ(memory.getRecords().size(), 1u);
    memory.update(7.0f, 0);
    ASSERT_EQ(memory.getRecords().size(), 1u);
    EXPECT_FLOAT_EQ(memory.getRecords()[0].time, 1.0f);
    // One attacker: 300 s, then it leaves the map and its record goes with the next pass.
    memory.update(301.5f, 0);
    EXPECT_EQ(memory.getAttackerCount(), 0u);
    EXPECT_FLOAT_EQ(memory.getAttackerDanger(), 0.0f);
    EXPECT_FALSE(memory.getLastFireTimeFrom(7, time));
    EXPECT_FLOAT_EQ(time, -1000.0f);
    memory.update(302.0f, 0);
    EXPECT_TRUE(memory.getRecords().empty());
}

TEST(FireMemoryTest, AnOwnKindOutsideTheTableCountsNothing)
{
    FireMemory memory;
    FireRecord record = shot(0.0f, -1, false);
    record.threat[3] = 2.0f;
    memory.add(record);
    memory.update(0.0f, 3);
    EXPECT_FLOAT_EQ(memory.getOwnKindDanger(), 2.0f);
    EXPECT_FLOAT_EQ(memory.getTotalDanger(), 3.0f);
    memory.update(0.0f, 6);
    EXPECT_FLOAT_EQ(memory.getOwnKindDanger(), 0.0f);
    EXPECT_FLOAT_EQ(memory.getAttackerDanger(), 0.0f);
}

class MemoryClock final : public IAITimer {
public:
    float getTime() override { return time; }
    float getFrameTime() override { return 1.0f / 30.0f; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
    float time = 0.0f;
};

// A bot hears nothing for 3 s after asking what lies on its course, and
// keeps the shots at it as fire records whose danger it sums.
TEST(BotMemories, HearingIsMutedAfterACollisionQueryAndShotsBecomeDanger)
{
    MemoryClock clock;
    InformationManager* saved = informationManager;
    InformationManager manager;
    informationManager = &manager;
    const uint32_t heard = manager.addInformation(reinterpret_cast<Information*>(uintptr_t(64)));
    {
        BotMain bot(-1, 1, "", "Alpha");
        bool accepted = false;
        bot.getCollisionQuery().request(accepted, 1, kov2::Vec3(0.0f, 0.0f, 0.0f), 9.0f);
        clock.time = 11.9f;
        bot.hear(heard);
        EXPECT_TRUE(bot.getHeard().empty());
        clock.time = 12.1f;
        bot.hear(heard);
        bot.hear(heard + 1); // no record
        ASSERT_EQ(bot.getHeard().size(), 1u);
        EXPECT_EQ(bot.getHeard().begin()->first, heard);

        ThreatRecord hit;
        hit.hit = 1;
        hit.categories[0] = 2.0f;
        hit.time = 12.0f;
        bot.addThreat(hit, 5);
        clock.time = 13.0f;
        bot.updateMemory(1.0);
        ASSERT_EQ(bot.getFireRecords().size(), 1u);
        EXPECT_TRUE(bot.getFireRecords()[0].direct);
        EXPECT_EQ(bot.getFireRecords()[0].attacker, 5);
        EXPECT_FLOAT_EQ(bot.getAttackerDanger(), 1.0f);
        EXPECT_FLOAT_EQ(bot.getFireMemory().getTotalDanger(), 10.0f);
        // Quiet for more than 30 s: forgotten.
        clock.time = 42.2f;
        bot.updateMemory(1.0);
        EXPECT_TRUE(bot.getHeard().empty());
    }
    manager.removeInformation(heard);
    informationManager = saved;
}

} // namespace
} // namespace tovi::tw
