// Conditions on positions, read through information records: bare-position
// records stand for the bot's equipment and its target.
#include <gtest/gtest.h>

#include <memory>

#include "AI/AIDebugRenderer.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPAimInterfaces.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "Engine/Core/DebugMessage.h"
#include "PlanTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Checks plan conditions one at a time by placing records, sight entries, a view or a scripted aim
// and asking test() for a yes or no. Conditions hold handles and look the records up through the
// global informationManager when tested, so a test can change the bot or a record between two
// calls on the same condition. Some conditions remember earlier calls, such as the last position
// or the closest miss, which makes the order of test() calls part of what is checked. FixedLook,
// FixedAim and FixedAim3d replace real solvers, so that a miss or an angle can be set directly.
class PositionConditionTest : public ::testing::Test {
protected:
    PositionConditionTest()
    {
        // An existing manager is shared; one made here is also remembered in m_ownManager, so the
        // destructor resets the global only in that case.
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        bot.currentEquipment = add(m_botRecord);
        target = add(m_targetRecord);
    }
    ~PositionConditionTest() override
    {
        // Handles go first, while the records are still alive: the manager holds raw pointers to
        // them.
        for (uint32_t handle : m_handles)
            informationManager->removeInformation(handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    uint32_t add(std::unique_ptr<DummyInformation>& record)
    {
        const uint32_t handle = informationManager->addInformation(record.get());
        m_handles.push_back(handle);
        return handle;
    }
    std::unique_ptr<InformationManager> m_ownManager;
    // Bare records face +x (their forward row).
    std::unique_ptr<DummyInformation> m_botRecord = std::make_unique<DummyInformation>(Vec3(0, 0, 0), 1, 0);
    // The distance of 10 along x is the number that the distance, front and movement tests are
    // built around.
    std::unique_ptr<DummyInformation> m_targetRecord = std::make_unique<DummyInformation>(Vec3(10, 0, 0), 2, 0);
    std::vector<uint32_t> m_handles;
    FakeClock clock;
    FakeBot bot;
    uint32_t target = 0;
};

TEST_F(PositionConditionTest, DistancesInThePlaneAndInSpace)
{
    struct Case {
        float minimum, maximum;
        bool flat;
        bool holds;
    };
    // Bot at the origin, target at (10, 0, 0).
    for (const Case& c : {Case{-1.0f, 10.0f, false, true}, Case{-1.0f, 9.9f, false, false},
                          Case{10.5f, 20.0f, true, false}, Case{9.5f, 20.0f, true, true}}) {
        // A negative minimum selects the constructor that has no minimum. The target is exactly 10
        // away: a maximum of 10 holds, so that limit is inclusive, while 9.9 is too short and a
        // minimum of 10.5 is too far.
        BAPConObjectDistance distance = c.minimum < 0.0f
                                            ? BAPConObjectDistance(target, c.maximum, false, c.flat)
                                            : BAPConObjectDistance(target, c.minimum, c.maximum, false, c.flat);
        EXPECT_EQ(distance.test(&bot), c.holds) << c.minimum << " " << c.maximum;
    }
    BAPConObjectDistance gone(12345, 1.0f, false, false);
    EXPECT_TRUE(gone.test(&bot)); // a missing target holds
    // The point is 3 from the target, beyond the limit of 2; the bot's own position plays no part.
    BAPConObjectDistanceToPoint fromPoint(Vec3(10.0f, 0.0f, 3.0f), target, 2.0f, false, true);
    EXPECT_FALSE(fromPoint.test(&bot));
    // The bot is about 0.71 from (0.5, 0.5), within 1.
    BAPConPosition near(Vec2(0.5f, 0.5f), 1.0f);
    EXPECT_TRUE(near.test(&bot));
    // Height counts when a Vec3 is given: the point is 5 straight above the bot.
    BAPConPosition far(Vec3(0.0f, 5.0f, 0.0f), 1.0f);
    EXPECT_FALSE(far.test(&bot));
    BAPConObjectExists exists(target);
    EXPECT_TRUE(exists.test(&bot));
}

TEST_F(PositionConditionTest, InFrontBehindAndMovedAway)
{
    // Both face +x: the bot at the origin, the target 10 ahead of it.
    BAPConObjectInFront inFront(target, 5.0f);
    EXPECT_TRUE(inFront.test(&bot));
    BAPConObjectInFront beyond(target, 12.0f);
    EXPECT_FALSE(beyond.test(&bot));
    // Seen from the target the bot is straight behind it: cos = -1.
    BAPConObjectBehind behind(target, -0.9f, false);
    EXPECT_TRUE(behind.test(&bot));
    // No cosine goes below -1, so a limit of -1.5 cannot be met even from straight behind.
    BAPConObjectBehind tooStrict(target, -1.5f, false);
    EXPECT_FALSE(tooStrict.test(&bot));

    BAPConDistanceTo moved(target, 4.0f);
    // A passing test stores the target's position. The second call therefore measures 0 moved, not
    // 10, and fails although nothing else changed.
    EXPECT_TRUE(moved.test(&bot));  // 10 from the origin
    EXPECT_FALSE(moved.test(&bot)); // remembered where it was
}

TEST_F(PositionConditionTest, HealthAndSpeedReadTheTargetsPlugIns)
{
    MessageCapture capture;
    BAPConObjectHealth noTarget(12345, 0.5f);
    EXPECT_FALSE(noTarget.test(&bot));
    EXPECT_TRUE(capture.contains(DTDebug, "No target"));
    BAPConObjectHealth health(target, 0.5f);
    EXPECT_FALSE(health.test(&bot)); // no physical plug-in
    BAPConObjectSpeed still(target, 1.0f);
    EXPECT_TRUE(still.test(&bot)); // not mobile
    // A missing target fails here, whereas BAPConObjectDistance holds for one.
    BAPConObjectSpeed gone(12345, 1.0f);
    EXPECT_FALSE(gone.test(&bot));

    // Snapshot plug-ins: no health and no speed recorded yet.
    ASSERT_TRUE(m_targetRecord->addPlugIn(new PhysicalInformation(m_targetRecord.get(), false)));
    ASSERT_TRUE(m_targetRecord->addPlugIn(new MobileInformation(m_targetRecord.get(), false)));
    EXPECT_TRUE(health.test(&bot));
    EXPECT_TRUE(still.test(&bot));
    EXPECT_TRUE(capture.contains(DTDebug, "Speed: 0"));
    // The speed limit is exclusive: a speed of 0 passes a limit of 1 but not a limit of 0.
    BAPConObjectSpeed stopped(target, 0.0f);
    EXPECT_FALSE(stopped.test(&bot));
}

TEST_F(PositionConditionTest, BattleZoneWithoutBotInformationIsReported)
{
    // A separate bot that is given no equipment record, unlike the fixture's own.
    FakeBot nobody;
    MessageCapture capture;
    BAPConInsideBattleZone zone(5.0f);
    EXPECT_FALSE(zone.test(&nobody));
    EXPECT_TRUE(capture.contains(DTAssert, "botInfo"));
}

TEST_F(PositionConditionTest, AnInformationWrapperForATargetTakesItsPositionAtOnce)
{
    BAPInfoWrapper wrapper(target, nullptr, &bot);
    EXPECT_EQ(wrapper.getInfoKind(), BAPInfoWrapper::Cover);
    EXPECT_TRUE(wrapper.isTargetForm());
    // The position is there straight after construction, with no step of the wrapper run first.
    EXPECT_EQ(wrapper.getVector().x, 10.0f);
}

// A look whose direction the test sets.
class FixedLook final : public BAPALook {
public:
    FixedLook() : BAPALook(0.0f, nullptr, 0, nullptr) {}
    // The direction is written even when the look is invalid, so a caller has to check isValid
    // before using it.
    void getTargetDirection(Vec3& out, bool& isValid) override
    {
        out = direction;
        isValid = valid;
    }
    Vec3 direction{0.0f, 0.0f, 1.0f};
    bool valid = true;
};

// An aim whose solution the test sets: the target's predicted position and
// the shot's position at any time.
class FixedAim final : public BAPAAimAt {
public:
    FixedAim() : BAPAAimAt(nullptr) { matrix.setIdentity(); }
    int32_t isObjectAim() const override { return 1; }
    bool aim(const Mat4&, const Vec3&, const Vec3&, bool, float, Vec3&, float, float, float, float, bool,
             Bot*) override
    {
        // Nothing is computed and the direction argument is left untouched; tests steer the result
        // through solved, predicted and shot.
        return solved;
    }
    bool getTargetOffset(const Vec3&, Vec3&) const override { return false; }
    const Mat4& getMatrix() const override { return matrix; }
    bool hasSolution() const override { return solved; }
    bool getAimDirection(Vec3& out) const override
    {
        out = Vec3(0.0f, 0.0f, 1.0f);
        return solved;
    }
    // Like the other getters here, it fills the output even without a solution; the return value
    // alone says whether it counts.
    bool getPredictedPosition(Vec3& out) const override
    {
        out = predicted;
        return solved;
    }
    bool getImpactTime(float& out) const override
    {
        out = 1.0f;
        return solved;
    }
    // The time is ignored, so the shot stands still and its distance from predicted is the miss at
    // every moment.
    Vec3 getProjectilePosition(float) const override { return shot; }
    Mat4 matrix;
    bool solved = true;
    // With the target at the origin, the x of shot is directly the size of the miss.
    Vec3 predicted{0.0f, 0.0f, 0.0f};
    Vec3 shot{0.0f, 0.0f, 0.0f};
};

TEST_F(PositionConditionTest, SightConditionsReadTheBotsSightRecords)
{
    BAPConObjectVisible visible(target);
    BAPConObjectLineOfFire lineOfFire(target);
    // With no sight record at all, neither condition holds.
    EXPECT_FALSE(visible.test(&bot));
    EXPECT_FALSE(lineOfFire.test(&bot));
    bot.sightings[target] = SightRecord{};
    EXPECT_TRUE(visible.test(&bot));
    EXPECT_TRUE(lineOfFire.test(&bot));
    // This separates the two conditions: a target that is known but out of sight still counts as
    // visible, but there is no line of fire to it.
    bot.sightings[target].outOfSight = true;
    EXPECT_TRUE(visible.test(&bot));
    EXPECT_FALSE(lineOfFire.test(&bot));
    // A remembered record of a target whose information is gone gives no line of fire.
    bot.sightings[777] = SightRecord{};
    BAPConObjectLineOfFire gone(777);
    EXPECT_FALSE(gone.test(&bot));
    // Bare records are no units: nobody occupies them.
    BAPConObjectOccupied occupied(target);
    BAPConObjectEnemyOccupied enemy(target);
    EXPECT_FALSE(occupied.test(&bot));
    EXPECT_FALSE(enemy.test(&bot));
}

TEST_F(PositionConditionTest, LookDeviationComparesTheLookWithTheBotsView)
{
    FixedLook look;
    const float thirty = 30.0f * 3.14159265f / 180.0f;
    // Same limit of 30 degrees for both: one measures the full angle in space, the other leaves
    // height out.
    BAPCConLookDeviation spatial(&look, thirty, false);
    BAPCConLookDeviation flat(&look, thirty, true);
    EXPECT_FALSE(spatial.test(&bot)); // no view yet
    bot.view.setIdentity();           // facing +z
    bot.hasView = true;
    struct Case {
        Vec3 direction;
        bool spatial, flat;
    };
    for (const Case& c : {Case{Vec3(0.0f, 0.0f, 2.0f), true, true}, Case{Vec3(1.0f, 0.0f, 1.0f), false, false},
                          Case{Vec3(0.0f, 5.0f, 1.0f), false, true}, Case{Vec3(0.0f, 5.0f, 0.0f), false, false},
                          Case{Vec3(0.0f, 0.0f, -1.0f), false, false}}) {
        // (1, 0, 1) is 45 degrees off and fails both. (0, 5, 1) is about 79 degrees up, but
        // without its height it points straight ahead, so the flat form holds. (0, 5, 0) has
        // nothing left once flattened and fails. The length of 2 in the first case makes no
        // difference.
        look.direction = c.direction;
        EXPECT_EQ(spatial.test(&bot), c.spatial) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_EQ(flat.test(&bot), c.flat) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
    look.direction = Vec3(0.0f, 0.0f, 1.0f);
    // The direction is straight ahead again, so the failure can only come from the invalid flag.
    look.valid = false;
    EXPECT_FALSE(spatial.test(&bot));
    // Angles beyond pi are clamped: every direction then holds.
    look.valid = true;
    look.direction = Vec3(0.0f, 0.0f, -1.0f);
    BAPCConLookDeviation all(&look, 10.0f, false);
    EXPECT_TRUE(all.test(&bot));
}

TEST_F(PositionConditionTest, PrecisionWaitsForTheClosestMissAndMarksTheBotEngaged)
{
    FixedAim aim;
    clock.now = 4.0f;
    // The last argument makes the condition wait for the closest approach instead of passing as
    // soon as the miss is inside the radius.
    BAPCConPrecision waiting(target, &aim, 1.5f, true);
    // The miss shrinks from 3 to 1 and grows again: one hold, when it grows.
    for (const auto& [miss, holds] : std::vector<std::pair<float, bool>>{{3.0f, false}, {2.0f, false},
                                                                       {1.0f, false}, {2.0f, true}, {2.5f, false}}) {
        aim.shot = Vec3(miss, 0.0f, 0.0f);
        // The hold comes at a miss of 2, outside the radius of 1.5, because the closest miss of 1
        // is what is compared. The next growth, to 2.5, does not hold again.
        EXPECT_EQ(waiting.test(&bot), holds) << miss;
    }
    EXPECT_FLOAT_EQ(bot.engageTime, 4.0f);

    // A closest miss outside the radius never holds.
    BAPCConPrecision wide(target, &aim, 0.5f, true);
    // A value no clock reading here would give, so finding it unchanged proves that a failed
    // condition does not mark the bot engaged.
    bot.engageTime = -1.0f;
    for (float miss : {3.0f, 1.0f, 2.0f}) {
        aim.shot = Vec3(miss, 0.0f, 0.0f);
        EXPECT_FALSE(wide.test(&bot));
    }
    EXPECT_FLOAT_EQ(bot.engageTime, -1.0f);

    BAPCConPrecision direct(target, &aim, 1.5f, false);
    aim.shot = Vec3(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(direct.test(&bot));
    // The radius is exclusive: a miss of exactly 1.5 fails.
    aim.shot = Vec3(1.5f, 0.0f, 0.0f);
    EXPECT_FALSE(direct.test(&bot));
    // No solution or no target: never precise.
    aim.shot = Vec3(0.0f, 0.0f, 0.0f);
    aim.solved = false;
    EXPECT_FALSE(direct.test(&bot));
    aim.solved = true;
    BAPCConPrecision missing(4242, &aim, 1.5f, false);
    EXPECT_FALSE(missing.test(&bot));
}

// An aircraft's aim whose shot, bomb and target the test places.
class FixedAim3d final : public BAPAAimAt3d {
public:
    // Unlike FixedAim, this one reports a solution at all times; only the bomb can be switched
    // off, through dropping.
    FixedAim3d() : BAPAAimAt3d(nullptr) { matrix.setIdentity(); }
    int32_t isObjectAim() const override { return 1; }
    bool aim(const Mat4&, const Vec3&, const Vec3&, Vec3&, float, float, float, float, bool, Bot*) override
    {
        return true;
    }
    bool getTargetOffset(const Vec3&, Vec3&) const override { return false; }
    const Mat4& getMatrix() const override { return matrix; }
    bool hasSolution() const override { return true; }
    bool getAimDirection(Vec3& out) const override
    {
        out = Vec3(0.0f, 0.0f, 1.0f);
        return true;
    }
    // The target stays at the origin whatever the time, so the x of shot or bomb is the miss.
    Vec3 getPredictedTarget(float) const override { return Vec3(0.0f, 0.0f, 0.0f); }
    bool getPredictedPosition(Vec3& out) const override
    {
        out = Vec3(0.0f, 0.0f, 0.0f);
        return true;
    }
    bool getImpactTime(float& out) const override
    {
        out = 1.0f;
        return true;
    }
    Vec3 getProjectilePosition(float) const override { return shot; }
    bool getBombImpact(Vec3& point, float& time) const override
    {
        point = bomb;
        time = 2.0f;
        // The point and time are filled in even when nothing is dropped, so the result has to be
        // checked first.
        return dropping;
    }
    Mat4 matrix;
    Vec3 shot{5.0f, 0.0f, 0.0f};
    Vec3 bomb{5.0f, 0.0f, 0.0f};
    bool dropping = true;
};

TEST_F(PositionConditionTest, AircraftPrecisionForShotsAndBombs)
{
    FixedAim3d aim;
    BAPCConPrecision3d closing(target, &aim, 0.8f, true);
    for (const auto& [miss, holds] :
         std::vector<std::pair<float, bool>>{{2.0f, false}, {1.0f, false}, {0.5f, false}, {1.0f, true}}) {
        aim.shot = Vec3(miss, 0.0f, 0.0f);
        // The closest miss, 0.5, is inside the radius of 0.8; the hold comes one step later, when
        // the miss has grown to 1.
        EXPECT_EQ(closing.test(&bot), holds) << miss;
    }

    // The shot misses by 5: the bomb decides. The line from the aircraft
    // to where its bomb would land goes to the AI's debug display.
    aim.shot = Vec3(5.0f, 0.0f, 0.0f);
    // An aircraft position away from the origin lets the check below tell the line's start from a
    // default point.
    aim.matrix.setRow(3, Vec3(1.0f, 50.0f, 2.0f));
    // The display has to exist before the condition is tested, because the line is drawn during
    // test().
    AIDebugRenderer debug;
    BAPCConBombPrecision3d direct(&aim, 1.0f, false);
    aim.bomb = Vec3(0.5f, 0.0f, 0.0f);
    EXPECT_TRUE(direct.test(&bot));
    // One test() call leaves exactly one line; the count is read before further tests can add
    // more.
    ASSERT_EQ(debug.getLines().size(), 1u);
    EXPECT_EQ(debug.getLines()[0].from, Vec3(1.0f, 50.0f, 2.0f));
    EXPECT_EQ(debug.getLines()[0].to, aim.bomb);
    EXPECT_EQ(debug.getLines()[0].colour, 65280u);
    aim.bomb = Vec3(3.0f, 0.0f, 0.0f);
    EXPECT_FALSE(direct.test(&bot));
    // The bomb point is back inside the radius, so only the refused drop can make this fail.
    aim.bomb = Vec3(0.5f, 0.0f, 0.0f);
    aim.dropping = false;
    EXPECT_FALSE(direct.test(&bot));
    aim.dropping = true;

    // Waiting: the bomb's miss closes in and holds once, as it grows again.
    BAPCConBombPrecision3d waiting(&aim, 1.0f, true);
    bot.engageTime = -1.0f;
    for (const auto& [miss, holds] :
         std::vector<std::pair<float, bool>>{{3.0f, false}, {2.0f, false}, {0.5f, false}, {1.0f, true}}) {
        aim.bomb = Vec3(miss, 0.0f, 0.0f);
        EXPECT_EQ(waiting.test(&bot), holds) << miss;
    }
    EXPECT_GE(bot.engageTime, 0.0f);
    // Without the bot's record nothing is precise.
    FakeBot nobody;
    // The aim still offers a hit at this point or near it, but the bot has been given no equipment
    // record.
    EXPECT_FALSE(direct.test(&nobody));
}

TEST_F(PositionConditionTest, TheViewFrustumIsNarrowerForAnObstructedView)
{
    bot.view.setIdentity(); // at the origin, facing +z
    bot.hasView = true;
    struct Case {
        Vec3 position;
        bool open, obstructed;
    };
    // Half angles of 60 and 45 degrees; the view reaches 100.
    for (const Case& c : {Case{Vec3(0.0f, 0.0f, 10.0f), true, true}, Case{Vec3(8.0f, 0.0f, 10.0f), true, true},
                          Case{Vec3(15.0f, 0.0f, 10.0f), true, false}, Case{Vec3(50.0f, 0.0f, 10.0f), false, false},
                          Case{Vec3(0.0f, 0.0f, -10.0f), false, false}, Case{Vec3(0.0f, 0.0f, 150.0f), false, false}}) {
        // Both records are locals of this pass through the loop, so their handles must be removed
        // before it ends or the manager would keep dangling pointers.
        DummyInformation record(c.position, 2, 0);
        const uint32_t handle = informationManager->addInformation(&record);
        BAPConObjectInsideFrustum open(handle);
        // Off the view axis, (8, 10) lies at about 39 degrees, inside both cones; (15, 10) at
        // about 56, between 45 and 60; (50, 10) at about 79, outside both. At 150 straight ahead
        // the angle fits but the reach does not.
        EXPECT_EQ(open.test(&bot), c.open) << c.position.x << " " << c.position.z;
        // The flag sits on the bot's equipment, not on the target: the same target is tested again
        // with only the equipment swapped.
        DummyInformation narrowRecord(Vec3(0.0f, 0.0f, 0.0f), 1, 1 << ai::ITObstructedView);
        const uint32_t narrow = informationManager->addInformation(&narrowRecord);
        const uint32_t wide = bot.currentEquipment;
        bot.currentEquipment = narrow;
        BAPConObjectInsideFrustum obstructed(handle);
        EXPECT_EQ(obstructed.test(&bot), c.obstructed) << c.position.x << " " << c.position.z;
        // The usual equipment is put back before the narrow record is removed, so the bot never
        // refers to a handle that is gone and the next case starts with the open view.
        bot.currentEquipment = wide;
        informationManager->removeInformation(narrow);
        informationManager->removeInformation(handle);
    }
    BAPConObjectInsideFrustum disabled(target, true);
    EXPECT_FALSE(disabled.test(&bot));
    BAPConObjectInsideFrustum missing(4321);
    EXPECT_FALSE(missing.test(&bot));
}

} // namespace
