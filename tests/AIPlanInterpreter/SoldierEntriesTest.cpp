// The soldier's interpreter entries on a stand-in bot and move statement,
// and the information wrapper's simulated fire.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AI/AIObjectPlugIns.h"
#include "AI/InformationManager.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIPlanInterpreter/EntryInfantery.h"
#include "AIPlanInterpreter/EntryCar.h"
#include "AIPlanInterpreter/EntryInfoWrapper.h"
#include "AIPlanInterpreter/EntryTank.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// A soldier bot: its record, its input (every channel carried), the leg of
// its path and the pose it was asked for.
class SoldierBot final : public Bot {
public:
    SoldierBot()
    {
        for (uint32_t index = 0; index < PlayerInput::c_channelCount; ++index)
            input.setInputBit(index, true);
    }
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    uint32_t getCurrentEquipment() const override { return equipment; }
    PlayerInput* getPlayerInput() override { return &input; }
    bool isOnLastLeg() const override { return lastLeg; }
    void setWantedPose(int32_t pose) override { wantedPose = pose; }
    bool getViewTransform(Mat4& view) override
    {
        view = this->view;
        return hasView;
    }

    uint32_t equipment = 0;
    PlayerInput input;
    bool lastLeg = false;
    int32_t wantedPose = 0;
    bool hasView = false;
    Mat4 view;
};

// A move statement with a way point the test sets.
class StandInMove final : public BAPAction, public BAPMoveToAccess {
public:
    StandInMove(ai::BAPStatementType id, const bool* end) : BAPAction(nullptr), m_id(id), m_end(end) {}
    ai::BAPStatementType getId() const override { return m_id; }
    BAPCondition* getEndCondition() const override { return const_cast<SwitchCondition*>(&m_end); }
    bool update(Bot*) override { return valid; }
    Vec2 getNextWaypoint(bool& isValid) override
    {
        isValid = valid;
        return waypoint;
    }
    float getArrivalRadius() override { return radius; }
    void setStatus(int32_t value) override { status = value; }
    int32_t getStatus() const override { return status; }
    uint32_t getTargetHandle() const override { return target; }
    int32_t choosePose(float, float, float, const Vec3&) override { return pose; }

    Vec2 waypoint;
    bool valid = true;
    float radius = 2.0f;
    int32_t status = -1;
    uint32_t target = 0;
    int32_t pose = 2;

private:
    ai::BAPStatementType m_id;
    SwitchCondition m_end;
};

class SoldierEntryTest : public ::testing::Test {
protected:
    // Faces +x from the origin.
    SoldierEntryTest() : SoldierEntryTest(std::make_unique<DummyInformation>(Vec3(0, 0, 0), 1, 0)) {}
    explicit SoldierEntryTest(std::unique_ptr<DummyInformation> record) : m_record(std::move(record))
    {
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_record->addPlugIn(new MobileInformation(m_record.get(), true));
        bot.equipment = informationManager->addInformation(m_record.get());
    }
    ~SoldierEntryTest() override
    {
        informationManager->removeInformation(bot.equipment);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    Step run(BAPEntry& entry, BAPStatement& statement)
    {
        Step s{false, true, false};
        s.result = entry.execute(&statement, &bot, s.success, s.finished);
        return s;
    }

    std::unique_ptr<InformationManager> m_ownManager;
    std::unique_ptr<DummyInformation> m_record;
    FakeClock clock;
    SoldierBot bot;
    bool end = false;
    MessageCapture capture;
};

TEST_F(SoldierEntryTest, AMoveWithoutWayPointStepsOut)
{
    EntryInfanteryMoveTo entry;
    StandInMove move(ai::BAPSTMoveTo, &end);
    move.valid = false;
    const Step s = run(entry, move);
    EXPECT_TRUE(s.result);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(capture.contains(DTDebug, "Step out!"));
}

TEST_F(SoldierEntryTest, WithinTheArrivalRadiusOnlyTheLastLegOfAMoveFinishes)
{
    EntryInfanteryMoveTo moveTo;
    EntryInfanteryMoveToObject moveToObject;
    StandInMove move(ai::BAPSTMoveTo, &end);
    StandInMove follow(ai::BAPSTMoveToObject, &end);
    follow.target = bot.equipment;
    move.waypoint = follow.waypoint = Vec2(1.0f, 1.0f);
    struct Case {
        BAPEntry* entry;
        StandInMove* statement;
        bool lastLeg;
        bool finished;
    };
    const Case cases[] = {
        {&moveTo, &move, false, false},
        {&moveTo, &move, true, true},
        {&moveToObject, &follow, true, false},
    };
    for (const Case& c : cases) {
        bot.lastLeg = c.lastLeg;
        bot.input.setInput(PIThrottle, 1.0f);
        const Step s = run(*c.entry, *c.statement);
        EXPECT_TRUE(s.success);
        EXPECT_EQ(s.finished, c.finished);
        EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);
    }
    // On the way point itself with a zero radius: arrived, not a walk without direction.
    move.radius = 0.0f;
    move.waypoint = Vec2(0.0f, 0.0f);
    bot.input.setInput(PIThrottle, 1.0f);
    const Step there = run(moveTo, move);
    EXPECT_TRUE(there.success && there.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);
    // The end condition ends either at once.
    end = true;
    const Step s = run(moveToObject, follow);
    EXPECT_TRUE(s.success && s.finished);
    // A chase whose target is gone fails.
    end = false;
    follow.target = 0;
    const Step lost = run(moveToObject, follow);
    EXPECT_FALSE(lost.success);
    EXPECT_TRUE(lost.finished);
}

TEST_F(SoldierEntryTest, WalkingWritesTheTurningStatusAndTheWantedPose)
{
    EntryInfanteryMoveTo entry;
    StandInMove move(ai::BAPSTMoveTo, &end);
    struct Case {
        Vec2 waypoint;
        int32_t status;
    };
    // The bot faces +x: ahead it walks straight, behind it turns.
    for (const Case& c : {Case{Vec2(10, 0), 0}, Case{Vec2(-10, 0), 1}}) {
        move.waypoint = c.waypoint;
        bot.wantedPose = 0;
        const Step s = run(entry, move);
        EXPECT_TRUE(s.success);
        EXPECT_FALSE(s.finished);
        EXPECT_EQ(move.status, c.status);
        EXPECT_EQ(bot.wantedPose, 2);
    }
    EXPECT_TRUE(capture.contains(DTAssert, "Object is not physical."));
}

TEST_F(SoldierEntryTest, TheEntriesSteerTheRealMoveAndPoseActions)
{
    EntryInfanteryMoveTo entry;
    bool stop = false;
    auto* move = new BAPAMoveToDirect(Vec3(10, 0, 0), 5.0f, 5.0f, new SwitchCondition(&stop), 0, &bot, false);
    // The bot faces +x: it walks at the goal ahead and records that it does not turn.
    Step s = run(entry, *move);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_EQ(move->getStatus(), 0);
    // Looking away (the head turned before the body), the look decides: it turns, not walks.
    bot.hasView = true;
    bot.view.setRow(2, Vec3(-1, 0, 0));
    s = run(entry, *move);
    EXPECT_TRUE(s.success);
    EXPECT_EQ(move->getStatus(), 1);
    stop = true;
    s = run(entry, *move);
    EXPECT_TRUE(s.success && s.finished);
    move->destroy(nullptr);

    // The pose action answers the pose entry through its own conditions.
    EntrySoldierPose pose;
    auto* stand = new BAPASoldierPose(1, new BAPConTrue, &bot);
    const Step posed = run(pose, *stand);
    EXPECT_TRUE(posed.result);
    stand->destroy(nullptr);
}

TEST_F(SoldierEntryTest, ResetReleasesOneControlOrItsGroups)
{
    EntryInfanteryResetControls entry;
    for (int index : {PIThrottle, PIYaw, PIFire})
        bot.input.setInput(index, 1.0f);
    BAPAResetControls one(int32_t(PIYaw), &bot);
    EXPECT_TRUE(run(entry, one).finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 1.0f);
    BAPAResetControls movement(true, false, false, &bot);
    const Step s = run(entry, movement);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIFire), 1.0f);
}

// A tank lets go of the vehicle channels: its movement reset keeps the look
// axes and its action reset also stands the crew up.
TEST_F(SoldierEntryTest, ATankReleasesItsVehicleChannels)
{
    EntryTankResetControls entry;
    for (int index : {PIThrottle, PIYaw, PIMouseLookX, PIFire, PICrouch})
        bot.input.setInput(index, 1.0f);
    BAPAResetControls movement(true, false, false, &bot);
    EXPECT_TRUE(run(entry, movement).success);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIMouseLookX), 1.0f);
    BAPAResetControls actions(false, false, true, &bot);
    EXPECT_TRUE(run(entry, actions).success);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIFire), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PICrouch), 0.0f);
}

// The tank's driving entries need its control template: a record without
// one ends the statement with failure instead of steering blind, and a
// turn that is already done finishes at once.
TEST_F(SoldierEntryTest, TankEntriesWithoutControlsFailAndADoneTurnFinishes)
{
    EntryTankMoveTo move;
    StandInMove statement(ai::BAPSTMoveTo, &end);
    statement.waypoint = Vec2(50, 0);
    Step s = run(move, statement);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);

    EntryTankTurnTo turnEntry;
    BAPATurn turn(Vec3(0, 0, -1), 0.1f, new SwitchCondition(&end), 0, &bot);
    s = run(turnEntry, turn);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    end = true;
    s = run(turnEntry, turn);
    EXPECT_TRUE(s.success && s.finished);
}

// A bot on a record of its own facing +z (its right-hand side +x), for the
// direction statements, which measure turns against the level forward axis.
class DirectionEntryTest : public SoldierEntryTest {
protected:
    DirectionEntryTest() : SoldierEntryTest(std::make_unique<DummyInformation>(Vec3(), Mat4::identity(), 1, 0))
    {
        clock.now = 1.0f;
        clock.frame = 0.1f;
    }
    // A statement along +x through way points at (0, 10) and (10, 10); its
    // direction mode while `facing` holds.
    BAPAMoveToDirection* alongX(float speedLimit = 100.0f)
    {
        return new BAPAMoveToDirection(Vec3(1, 0, 0), Vec3(), {Vec3(0, 0, 10), Vec3(10, 0, 10)}, speedLimit,
                                       new SwitchCondition(&end), new SwitchCondition(&facing), 0, &bot);
    }
    void placeAt(float x, float z) { m_record->setPosition(Vec3(x, 0, z)); }

    bool facing = false;
};

// Facing its direction it turns on the spot; else it looks along its way
// points, passes them within 4 on the most confined ground (no map: every
// cell is) and ends once the last one is passed.
TEST_F(DirectionEntryTest, ASoldierTurnsToTheDirectionOrWalksItsWayPointsToTheLast)
{
    EntryInfanteryMoveToDirection entry;
    auto* move = alongX();
    facing = true;
    bot.input.setInput(PIThrottle, 1.0f);
    Step s = run(entry, *move);
    EXPECT_FALSE(s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIMouseLookX), 5.0f) << "a right angle to the right: a full turn";
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f) << "it turns on the spot";
    move->destroy(nullptr);
    // A direction behind turns him toward its side, and a small error turns him by it.
    struct Case {
        Vec3 direction;
        float look;
    };
    for (const Case& c : {Case{Vec3(0.5f, 0, -0.87f), 5.0f}, Case{Vec3(-0.5f, 0, -0.87f), -5.0f},
                          Case{Vec3(std::sin(0.05f), 0, std::cos(0.05f)), 0.05f / (10.0f * AI::c_oneDegree)}}) {
        auto* turn = new BAPAMoveToDirection(c.direction, Vec3(), {Vec3(0, 0, 10)}, 100.0f, nullptr,
                                             new BAPConTrue, 0, &bot);
        run(entry, *turn);
        EXPECT_NEAR(bot.input.getInput(PIMouseLookX), c.look, 1e-4f) << c.direction.x;
        turn->destroy(nullptr);
    }
    move = alongX();

    facing = false;
    s = run(entry, *move);
    EXPECT_FALSE(s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIMouseLookX), 0.0f) << "the first way point lies straight ahead";
    placeAt(0, 7);
    s = run(entry, *move);
    EXPECT_FALSE(s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIMouseLookX), 5.0f) << "within 4 of it, on toward (10, 10)";
    placeAt(10, 10);
    s = run(entry, *move);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished) << "the last way point passed";

    end = true;
    s = run(entry, *move);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_TRUE(capture.contains(DTDebug, "Condition true."));
    move->destroy(nullptr);
}

// Beyond 50 degrees or with the way point behind the tank turns in place
// (throttle target 0) until the point lies ahead within 20 degrees; facing
// its direction it turns, right for a right-hand direction.
TEST_F(DirectionEntryTest, ATankTurnsInPlaceForASharpTurnAndFacesItsDirection)
{
    EntryTankMoveToDirection entry;
    auto* move = alongX();
    placeAt(-2, 20);
    Step s = run(entry, *move);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_TRUE(move->isSpecial()) << "the way point behind, on the right";
    EXPECT_GT(bot.input.getInput(PIYaw), 0.0f);
    placeAt(0, 0);
    s = run(entry, *move);
    EXPECT_FALSE(move->isSpecial()) << "straight ahead again";
    EXPECT_FLOAT_EQ(move->getLastForward().z, 1.0f);

    facing = true;
    bot.input.setInput(PIYaw, 0.0f);
    s = run(entry, *move);
    EXPECT_TRUE(s.success);
    EXPECT_GT(bot.input.getInput(PIYaw), 0.0f);
    end = true;
    EXPECT_TRUE(run(entry, *move).finished);
    move->destroy(nullptr);

    // Without the record's mobile plug-in it fails.
    DummyInformation bare(Vec3(), 1, 0);
    bot.equipment = informationManager->addInformation(&bare);
    end = false;
    auto* other = alongX();
    s = run(entry, *other);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    other->destroy(nullptr);
    informationManager->removeInformation(bot.equipment);
    bot.equipment = informationManager->addInformation(m_record.get());
}

TEST(TankDirectionSpeed, ByHeadingErrorGroundAndDistance)
{
    struct Case {
        float errorDegrees;
        float r0;
        int32_t level;
        float expected;
    };
    // S = 10 on a map whose lowest level is 2; the statement allows 9.
    const Case cases[] = {
        {60, 10, 4, 5.0f},  {40, 10, 4, 7.0f}, {60, 45, 4, 9.0f}, {10, 10, 4, 9.0f},  // open ground
        {60, 30, 3, 3.0f},  {20, 30, 3, 4.0f}, {60, 45, 3, 9.0f}, {10, 30, 3, 9.0f},  // one above the lowest
        {40, 30, 2, 2.0f},  {20, 30, 2, 3.0f}, {5, 30, 2, 3.5f},  {1, 30, 2, 4.0f},   // the lowest
        {40, 70, 2, 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AI::tankDirectionSpeed(10.0f, c.errorDegrees * AI::c_oneDegree, c.r0, c.level, 2, 9.0f),
                        c.expected)
            << c.errorDegrees << " " << c.r0 << " " << c.level;
}

TEST(SoldierTurnAndThrottle, TurnErrorAndSpeedBecomeInputValues)
{
    struct Case {
        float angle, throttle;
        float look, throttleValue;
    };
    const Case cases[] = {
        {10.0f * AI::c_oneDegree, 3.4145f, 1.0f, 0.5f},
        {20.0f * AI::c_oneDegree, 7.0f, 5.0f, 1.0f},
        {-20.0f * AI::c_oneDegree, 0.0f, -5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float look = 0.0f;
        float throttle = 0.0f;
        AI::soldierTurnAndThrottle(c.angle, c.throttle, look, throttle);
        EXPECT_FLOAT_EQ(look, c.look);
        EXPECT_NEAR(throttle, c.throttleValue, 1e-5f);
    }
}

TEST(SimulatedFire, NeverAtFullDetailAndNeverWithoutASightRecord)
{
    FakeBot target;
    for (int32_t lod : {ai::BLLFull, ai::BLLMedium, ai::BLLLight}) {
        target.lod = lod;
        EXPECT_EQ(AI::isFireSimulated(&target, false, false), lod != ai::BLLFull) << lod;
    }
    target.lod = ai::BLLMedium;
    EXPECT_FALSE(AI::isFireSimulated(&target, true, false));
    EXPECT_FALSE(AI::isFireSimulated(&target, false, true));
    EXPECT_FALSE(AI::isFireSimulated(nullptr, false, false));

    float x = 0.0f;
    EXPECT_FALSE(AI::rollSimulatedHit(false, 1.0f, 100.0f, 0.5f, 0.95f, x));
    EXPECT_TRUE(AI::rollSimulatedHit(true, 0.0f, 0.0f, 0.5f, 0.95f, x));
    EXPECT_FALSE(AI::rollSimulatedHit(true, 0.0f, 1.0f, 0.5f, 0.5f, x));
    EXPECT_TRUE(AI::rollSimulatedHit(true, 1.0f, 30.0f, 0.5f, 0.5f, x));
    EXPECT_FLOAT_EQ(x, 6.0f - 0.5f);
}

// A miss lands in the half circle of 4 beyond the target, away from the
// shooter: r = 0.5 on the line of fire, 0 and 1 a quarter turn off it.
TEST(SimulatedFire, AMissLandsNearTheTargetOnTheShootersSide)
{
    const Vec3 shooter(0.0f, 5.0f, 0.0f);
    const Vec3 target(10.0f, 2.0f, 0.0f);
    const struct {
        float r, r2;
        Vec3 point;
    } cases[] = {
        {0.5f, 0.0f, Vec3(10.0f, 2.0f, 0.0f)},
        {0.5f, 0.5f, Vec3(12.0f, 2.0f, 0.0f)},
        {0.0f, 1.0f, Vec3(10.0f, 2.0f, -4.0f)},
        {1.0f, 1.0f, Vec3(10.0f, 2.0f, 4.0f)},
    };
    for (const auto& c : cases) {
        const Vec3 p = AI::missPoint(shooter, target, c.r, c.r2);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f) << c.r << " " << c.r2;
        EXPECT_NEAR(p.y, c.point.y, 1e-4f) << c.r << " " << c.r2;
        EXPECT_NEAR(p.z, c.point.z, 1e-4f) << c.r << " " << c.r2;
    }
    // A shooter over the target: no direction, the target's own place.
    const Vec3 above = AI::missPoint(Vec3(10.0f, 50.0f, 0.0f), target, 0.3f, 0.9f);
    EXPECT_NEAR(above.x, 10.0f, 1e-4f);
    EXPECT_NEAR(above.z, 0.0f, 1e-4f);
}

TEST(SimulatedFire, OtherWrappersRunWhatTheyWrap)
{
    std::vector<std::string> log;
    DirectInterpreter interpreter;
    FakeBot bot;
    bot.interpreter = &interpreter;
    BAPInfoWrapper wrapper(BAPInfoWrapper::Waypoint, Vec3(1, 0, 1), new ProbeAction(&log, "walk", 1), &bot);
    EntryInfoWrapper entry;
    bool success = true;
    bool finished = false;
    EXPECT_TRUE(entry.execute(&wrapper, &bot, success, finished));
    EXPECT_TRUE(finished);
    EXPECT_EQ(log, std::vector<std::string>{"walk"});
    // A target that is gone ends the plan with failure.
    BAPInfoWrapper aimed(12345u, false, false, 0.0f, 0.0f, new ProbeAction(&log, "shoot", 1), &bot);
    success = true;
    finished = false;
    EXPECT_TRUE(entry.execute(&aimed, &bot, success, finished));
    EXPECT_FALSE(success);
    EXPECT_TRUE(finished);
}

} // namespace
