/*
 * Checks a bot's memory: what it has seen, heard and been shot at with. Most tests drive one piece
 * alone, such as the cone cycle, direction timers, sight, fire or hearing memory, by passing times
 * as plain arguments, so no real time passes and each expected number can be worked out by hand.
 * The fixture at the end instead builds a small world with a player, its vehicle and an enemy, and
 * sends the same events through a whole bot whose clock the test sets. Steps within a test build
 * on each other, since the memory object carries its state from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../Engine/World/TestPlayers.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "../support/TestSupport.h"
#include "AI/AIObject.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/InformationManager.h"
#include "AITestSupport.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {
namespace {

// Degrees to radians. Fields of view are compared in radians, turns as cosines of the angle.
constexpr float c_deg = 3.14159265f / 180.0f;

// The second argument is the cosine of the turn since the last view, so 1 means no turn and a
// larger turn gives a smaller value. The turn is judged against the cone that would come next, not
// the one just used.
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
    // Cone 2 follows as 5 degrees is a small enough turn for it, and the call after that wraps to
    // 0. This leaves cone 1 next in line, which is why the 20 degree turn is measured against 15
    // degrees.
    EXPECT_EQ(cycle.nextCone(false, std::cos(5.0f * c_deg)), 2);
    EXPECT_EQ(cycle.nextCone(false, 1.0f), 0);
    EXPECT_EQ(cycle.nextCone(false, std::cos(20.0f * c_deg)), 0);
    // The narrow set's cone 1 has 45 degrees: 12 degrees is beyond its 11.25.
    EXPECT_EQ(cycle.nextCone(true, std::cos(12.0f * c_deg)), 0);
    // The restart above used cone 0, so cone 1 is due again. Now 11 degrees lies under 11.25 and
    // the cycle goes on.
    EXPECT_EQ(cycle.nextCone(true, std::cos(11.0f * c_deg)), 1);

    EXPECT_NEAR(sightCone(false, 0).fieldOfView, 100.0f * c_deg, 1e-5f);
    // The threshold is kept as a cosine, a quarter of the field like the others: 60 / 4 = 15 and
    // 45 / 4 = 11.25 degrees.
    EXPECT_NEAR(sightCone(true, 2).turnThreshold, std::cos(3.75f * c_deg), 1e-6f);
    EXPECT_FLOAT_EQ(sightCone(false, 1).nearFraction, 0.5f);
    EXPECT_FLOAT_EQ(sightCone(false, 2).farFraction, 1.0f);
}

// The count grows with radius over distance and is held between 1 and 10. Distance 0 must be
// handled apart, since the ratio has no value there, even for radius 0.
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

// Eight sectors of 90 degrees overlap in two sets: 0 to 3 are centred on the axes' directions, 4
// to 7 lie between the axes. A timer drops by the share of its sector that the view covers.
TEST(SightCones, DirectionTimersCountAndTheViewLowersItsSectorsAndNeighbours)
{
    DirectionTimers timers;
    // The first update adds now + 100 everywhere; looking along +z with a
    // 50 degree half angle clears diagonal sector 0 and lowers its
    // neighbours 3 (wrapped) and 1; on the axes sector 4 and its wrapped neighbour 7.
    timers.update(0.0, 0.0f, 1.0f, 50.0f * c_deg);
    EXPECT_NEAR(timers.get(0), 0.0f, 1e-3f);
    // The view spans 50 degrees to each side of +z and sector 0 takes 45 of them, so 5 of a
    // neighbour's 90 degrees are seen: 100 x (1 - 5/90) = 94.4.
    const float neighbour = 100.0f * (1.0f - 5.0f / 90.0f);
    EXPECT_NEAR(timers.get(1), neighbour, 1e-2f);
    EXPECT_NEAR(timers.get(3), neighbour, 1e-2f);
    EXPECT_FLOAT_EQ(timers.get(2), 100.0f);
    // Sectors 4 and 7 meet at +z, so each has 50 of its 90 degrees in view: 100 x (1 - 50/90) =
    // 44.4. Sectors 5 and 6 lie behind and keep the full 100.
    EXPECT_NEAR(timers.get(4), 100.0f * (1.0f - 50.0f / 90.0f), 1e-2f);
    EXPECT_NEAR(timers.get(7), 100.0f * (1.0f - 50.0f / 90.0f), 1e-2f);
    EXPECT_FLOAT_EQ(timers.get(5), 100.0f);
    EXPECT_FLOAT_EQ(timers.get(6), 100.0f);

    // No horizontal view: the timers only count.
    timers.update(2.0, 0.0f, 0.0f, 50.0f * c_deg);
    // Two seconds have passed since the update at time 0, so 100 becomes 102. Only the first
    // update adds the extra 100.
    EXPECT_FLOAT_EQ(timers.get(2), 102.0f);
    timers.reset(2);
    EXPECT_FLOAT_EQ(timers.get(2), 0.0f);
}

// A record goes through two stages: the first failed refresh only marks it out of sight, and a
// later one may remove it. The check order is a queue in which a refreshed handle goes to the
// back, so the one waiting longest comes first.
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
    // The 60 s run from the first failed refresh at 10 s, and later failures do not restart them:
    // at 69 s it is 59 s and the record stays, at 71 s it is 61 s and it goes.
    memory.refresh(8, false, true, 69.0f);
    EXPECT_NE(memory.find(8), nullptr);
    memory.refresh(8, false, true, 71.0f);
    EXPECT_EQ(memory.find(8), nullptr);
    EXPECT_TRUE(memory.checkSightMemory());
}

// Possible damage adds up over the shots and dealt damage over the hits, each in its weapon slot.
// Without a sight record for the handle nothing can be counted, and the calls return false.
TEST(SightMemoryTest, ShotsAndHitsCountPerWeaponSlot)
{
    SightMemory memory;
    const kov2::Vec3 zero(0.0f, 0.0f, 0.0f);
    memory.recordSighting(7, zero, -1, zero, 1.0f);
    EXPECT_FALSE(memory.noteShot(8, 0, 1.0f)) << "no record";
    EXPECT_FALSE(memory.noteHit(8, 0, 1.0f));
    struct Case {
        int32_t slot;
        float damage;
        bool hit;
    } cases[] = {{0, 2.0f, true}, {0, 3.0f, false}, {7, 4.0f, true}, {8, 100.0f, true}, {-1, 100.0f, false}};
    for (const Case& c : cases) {
        // True even for slots 8 and -1: the return value tells whether the object has a record,
        // not whether the slot is valid.
        EXPECT_TRUE(memory.noteShot(7, c.slot, c.damage));
        if (c.hit) {
            EXPECT_TRUE(memory.noteHit(7, c.slot, c.damage));
        }
    }
    const SightRecord& record = memory.find(7)->record;
    EXPECT_TRUE(record.firedAt);
    // All five shots count here, including the two whose slots have no damage entry.
    EXPECT_EQ(record.shots, 5);
    EXPECT_EQ(record.fireCounter, 3);
    // 2 + 3 from the hit and the miss in slot 0; only the 2 was dealt.
    EXPECT_FLOAT_EQ(record.possibleDamage[0], 5.0f);
    EXPECT_FLOAT_EQ(record.dealtDamage[0], 2.0f);
    EXPECT_FLOAT_EQ(record.possibleDamage[7], 4.0f);
    EXPECT_FLOAT_EQ(record.dealtDamage[7], 4.0f);
    float others = 0.0f;
    for (int32_t slot = 1; slot < 7; ++slot)
        others += record.possibleDamage[size_t(slot)] + record.dealtDamage[size_t(slot)];
    EXPECT_FLOAT_EQ(others, 0.0f) << "slots outside 0..7 count nowhere";
}

TEST(SightMemoryTest, FriendlyObjectsLeaveAtTheNextUpkeep)
{
    SightMemory memory;
    const kov2::Vec3 zero(0.0f, 0.0f, 0.0f);
    for (uint32_t handle : {1u, 2u, 3u, 4u})
        memory.recordSighting(handle, zero, -1, zero, float(handle));
    // 1 has turned to the bot's side 2; 2 is an enemy; 3 is neutral; 4 has no record.
    auto sideOf = [](uint32_t handle, int32_t& side) {
        // Indexed by handle, so entry 0 is a filler. Handle 4 would be past the end and has to
        // return before the lookup.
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
    // With its side unknown, 4 is neither removed nor put in a list, so three records remain while
    // the two lists hold one handle each.
    EXPECT_NE(memory.find(4), nullptr);
    EXPECT_EQ(memory.size(), 3u);
    EXPECT_TRUE(memory.checkSightMemory());
}

// Builds a record with a threat in category 0 only; tests that need another category set it
// afterwards.
FireRecord shot(float time, int32_t attacker, bool direct, float threat0 = 1.0f)
{
    FireRecord record;
    record.time = time;
    record.attacker = attacker;
    record.direct = direct;
    record.threat[0] = threat0;
    return record;
}

// The expected values follow 60 / count with at most 5 s for records, and 300 / count with at
// least 10 s for attackers. For 24 that gives 2.5 and 12.5 s; for 60 it gives 1 s, and 5 s raised
// to 10.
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

// A record's danger is its threat, times 10 for a direct hit, divided by 1 + its age in seconds.
// At 1 s this gives 5 for the hit and 1 for the fresh near miss.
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
    // At 7 s the remaining record is 6 s old. It stays because attacker 7 is still remembered and
    // this is its newest record.
    memory.update(7.0f, 0);
    ASSERT_EQ(memory.getRecords().size(), 1u);
    EXPECT_FLOAT_EQ(memory.getRecords()[0].time, 1.0f);
    // One attacker: 300 s, then it leaves the map and its record goes with the next pass.
    memory.update(301.5f, 0);
    EXPECT_EQ(memory.getAttackerCount(), 0u);
    EXPECT_FLOAT_EQ(memory.getAttackerDanger(), 0.0f);
    EXPECT_FALSE(memory.getLastFireTimeFrom(7, time));
    // The output is written on failure too, with a time far in the past.
    EXPECT_FLOAT_EQ(time, -1000.0f);
    memory.update(302.0f, 0);
    EXPECT_TRUE(memory.getRecords().empty());
}

// The own kind picks one entry of the threat table, while the total adds all entries: 1 + 2 = 3.
// An index past the table gives 0 instead of a read out of bounds, and attacker -1 adds no
// attacker danger.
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

// A clock that stands still until a test sets its time, so the bot's 3 s and 30 s limits can be
// hit exactly.
class MemoryClock final : public IAITimer {
public:
    float getTime() override { return time; }
    float getFrameTime() override { return 1.0f / 30.0f; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
    float time = 0.0f;
};

// The chance goes in a straight line from the near to the far value and is then scaled by 1 -
// speed factor. Halfway it is 0.055; a speed factor of 0.5 leaves 0.0275, and 1 leaves nothing to
// miss.
TEST(Hearing, TheChanceToMissRunsFromNearToFarAndShrinksWithTheHearersSpeed)
{
    struct Case {
        float speedFactor, distance, radius, miss;
    } cases[] = {
        {0.0f, 0.0f, 100.0f, 0.01f}, {0.0f, 100.0f, 100.0f, 0.1f}, {0.0f, 50.0f, 100.0f, 0.055f},
        {0.5f, 50.0f, 100.0f, 0.0275f}, {1.0f, 50.0f, 100.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.01f}, // no radius: no division
    };
    for (const Case& c : cases)
        EXPECT_NEAR(hearingMissChance({0.01f, 0.1f, c.speedFactor}, c.distance, c.radius), c.miss, 1e-6f)
            << c.distance << " of " << c.radius << " at speed factor " << c.speedFactor;
}

TEST(Hearing, AWeaponIsHeardWithinItsRadiusAndMovementOnlyFromAnUprightMover)
{
    const HearingChances sure{0.0f, 0.0f, 0.0f};  // never misses
    const HearingChances deaf{1.0f, 1.0f, 0.0f};  // a draw never beats 1
    // Within this test the name hides the helper function shot() above.
    NoiseSource shot;
    shot.weaponRadius = 30.0f;
    NoiseSource walker;
    walker.mobile = true;
    walker.soundRadius = 10.0f;
    NoiseSource crouching = walker;
    crouching.quietStance = true;
    NoiseSource still;
    still.soundRadius = 10.0f;
    struct Case {
        const char* what;
        HearingChances chances;
        NoiseSource noise;
        float distance;
        bool heard;
    } cases[] = {
        {"shot within its radius", sure, shot, 30.0f, true},
        {"shot beyond its radius", sure, shot, 30.5f, false},
        {"shot missed", deaf, shot, 1.0f, false},
        {"walker within its radius", sure, walker, 10.0f, true},
        {"walker beyond its radius", sure, walker, 10.5f, false},
        {"crouching soldier", sure, crouching, 1.0f, false},
        {"no mobile plug-in", sure, still, 1.0f, false},
        {"a hearer at speed hears everything in range", {1.0f, 1.0f, 1.0f}, walker, 5.0f, true},
    };
    // A fixed seed makes the draws the same in each run.
    kov2::Random random(1973207376);
    for (const Case& c : cases)
        EXPECT_EQ(hearsNoise(c.chances, c.noise, c.distance, random), c.heard) << c.what;

    // A miss chance of one half: about half the draws hear.
    int heard = 0;
    for (int i = 0; i < 1000; ++i)
        heard += hearsNoise({0.5f, 0.5f, 0.0f}, shot, 0.0f, random) ? 1 : 0;
    // 500 are expected with a standard deviation of about 16, so the band of 80 to either side
    // still holds if cases added above shift the sequence.
    EXPECT_GT(heard, 420);
    EXPECT_LT(heard, 580);
}

// The check callback decides each record's fate and may move it; the second callback tells whether
// there is time to go on. Adding a known handle returns false and makes no second record.
TEST(Hearing, HeardObjectsGoQuietAndAreForgottenAfter30QuietSeconds)
{
    HearingMemory memory;
    EXPECT_TRUE(memory.add({1, kov2::Vec3(), true, 0.0f}));
    EXPECT_TRUE(memory.add({2, kov2::Vec3(), true, 0.0f}));
    EXPECT_TRUE(memory.add({3, kov2::Vec3(), true, 0.0f}));
    EXPECT_FALSE(memory.add({1, kov2::Vec3(5.0f, 0.0f, 0.0f), true, 1.0f}));
    // 1 still heard (at a new place), 2 quiet, 3 gone from the world.
    auto check = [](HearingRecord& record) {
        if (record.handle == 3)
            return HearingMemory::HCMissing;
        if (record.handle == 2)
            return HearingMemory::HCNotHeard;
        record.position = kov2::Vec3(1.0f, 0.0f, 0.0f);
        return HearingMemory::HCHeard;
    };
    auto always = [] { return true; };
    memory.update(2.0f, check, always);
    ASSERT_EQ(memory.size(), 2u);
    EXPECT_EQ(memory.getRecords().front().handle, 1u);
    EXPECT_EQ(memory.getRecords().front().position, kov2::Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(memory.getRecords().back().heard);
    EXPECT_FLOAT_EQ(memory.getRecords().back().time, 2.0f) << "quiet since now";
    // Record 2 is still unheard, but its time stays at 2 s, when it first went quiet. Were it
    // renewed at each check, the 30 s would never run out.
    memory.update(32.0f, check, always);
    EXPECT_EQ(memory.size(), 2u) << "quiet for exactly 30 s";
    memory.update(32.5f, check, always);
    ASSERT_EQ(memory.size(), 1u);
    // Out of time: nothing is checked.
    memory.update(100.0f, [](HearingRecord&) { return HearingMemory::HCMissing; }, [] { return false; });
    EXPECT_EQ(memory.size(), 1u);
    EXPECT_TRUE(memory.add({2, kov2::Vec3(), true, 40.0f})) << "a forgotten handle may come back";
}

// A bot hears a moving enemy within its sound radius, but nothing for 3 s
// after asking what lies on its course; it keeps the shots at it as fire
// records whose danger it sums.
class BotHearingTest : public ::testing::Test {
protected:
    // The order matters: the plug-in and the template must exist before one is added to the other,
    // and Walker and Box before make() looks them up. The Mobile plug-in is what lets the enemy be
    // heard as a mover.
    BotHearingTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        for (const char* line : {"aiSettings.setNSides 2", "AITemplatePlugIn.create Mobile Legs",
                                 "AITemplate.create Walker", "AITemplate.addPlugIn Legs"})
            halvo::test::runAI(line);
        halvo::test::TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        m_player.setId(4);
        m_installed.manager.addPlayer(&m_player);
        m_player.vehicle = make(1, kov2::Vec3(0.0f, 0.0f, 0.0f));
        m_player.alive = true;
        m_enemy = make(2, kov2::Vec3(5.0f, 0.0f, 0.0f));
    }
    ~BotHearingTest() override
    {
        // The player goes first because its vehicle is one of the objects released next; the AI is
        // shut down once they have been let go.
        m_installed.manager.removePlayer(&m_player);
        for (kov2::world::IObject* object : m_objects)
            object->release();
        AI::kill();
    }
    kov2::world::IObject* make(int32_t side, const kov2::Vec3& at)
    {
        kov2::world::IObject* object =
            kov2::world::objectTemplateManager->getTemplateByName("Box")->createObject();
        object->setAbsolutePosition(at);
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Walker"), object);
        object->setComponent(kov2::world::c_iidAIObject, static_cast<IAIObject*>(ai));
        // Gives up the creator's reference. The object must have the AI object as its component by
        // now, as ai is still used below.
        ai->release();
        ai->setSide(side);
        m_objects.push_back(object);
        return object;
    }
    // Asks with 1, the side the bot's vehicle is made with, for the handle by which the bot's side
    // knows the enemy.
    uint32_t enemyHandle() { return AI::aiObjectOf(m_enemy)->getInformation(1); }

    // Members are built in this order before the constructor body runs and destroyed in reverse
    // after the destructor body, so the clock and the world outlive the rest.
    MemoryClock m_clock;
    halvo::test::TemplateTestWorld m_world;
    halvo::test::InstalledPlayerManager m_installed;
    halvo::test::StandInPlayer m_player{"Alpha"};
    std::vector<kov2::world::IObject*> m_objects;
    kov2::world::IObject* m_enemy = nullptr;
};

TEST_F(BotHearingTest, HearingIsMutedAfterACollisionQueryAndShotsBecomeDanger)
{
    // The id and name match the player set up by the fixture, through which the bot finds its
    // vehicle; the next check would fail without one.
    BotMain bot(4, 1, "", "Alpha");
    ASSERT_NE(bot.getCurrentEquipment(), 0u);
    const uint32_t heard = enemyHandle();
    ASSERT_NE(heard, 0u);
    bool accepted = false;
    // The query carries its own time of 9 s, and hearing is muted until 9 + 3 = 12 s. Hence
    // nothing at 11.9 s and a record at 12.1 s.
    bot.getCollisionQuery().request(accepted, 1, kov2::Vec3(0.0f, 0.0f, 0.0f), 9.0f);
    m_clock.time = 11.9f;
    bot.hear(heard);
    EXPECT_TRUE(bot.getHeard().empty());
    m_clock.time = 12.1f;
    bot.hear(heard);
    bot.hear(heard + 1); // no record
    ASSERT_EQ(bot.getHeard().size(), 1u);
    EXPECT_EQ(bot.getHeard().front().handle, heard);
    EXPECT_TRUE(bot.getHeard().front().heard);

    ThreatRecord hit;
    hit.hit = 1;
    hit.categories[0] = 2.0f;
    hit.time = 12.0f;
    bot.addThreat(hit, 5);
    m_clock.time = 13.0f;
    bot.updateMemory(1.0);
    ASSERT_EQ(bot.getFireRecords().size(), 1u);
    EXPECT_TRUE(bot.getFireRecords()[0].direct);
    EXPECT_EQ(bot.getFireRecords()[0].attacker, 5);
    EXPECT_FLOAT_EQ(bot.getAttackerDanger(), 1.0f);
    // The hit is 1 s old at 13 s, counted from its own time and not from when it was added: 10 x 2
    // / (1 + 1) = 10.
    EXPECT_FLOAT_EQ(bot.getFireMemory().getTotalDanger(), 10.0f);
    EXPECT_TRUE(bot.getHeard().front().heard) << "still within the sound radius";

    // Walked out of its sound radius (100 at speed, the template having no top speed): quiet, and forgotten 30 s later.
    m_enemy->setAbsolutePosition(kov2::Vec3(101.0f, 0.0f, 0.0f));
    m_clock.time = 14.0f;
    bot.updateMemory(1.0);
    ASSERT_EQ(bot.getHeard().size(), 1u);
    EXPECT_FALSE(bot.getHeard().front().heard);
    // Quiet since 14 s, so 30.5 s have passed and the record is dropped.
    m_clock.time = 44.5f;
    bot.updateMemory(1.0);
    EXPECT_TRUE(bot.getHeard().empty());
    bot.hear(heard);
    EXPECT_TRUE(bot.getHeard().empty()) << "out of range";
}

} // namespace
} // namespace tovi::tw
