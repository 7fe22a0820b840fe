// Boats and aircraft: following a line (the boat's hard turn and speed
// schedule, the aircraft's climb, hard turn and tracking), and their entries
// on a stand-in bot, records and statements.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../AI/AITestSupport.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AITemplateManagers.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPlanInterpreter/BAPEntries.h"
#include "AIPlanInterpreter/BoatControl.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/EntryBoat.h"
#include "AIPlanInterpreter/EntryCar.h"
#include "AIPlanInterpreter/EntryPlane.h"
#include "AIPlanInterpreter/PlaneControl.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

constexpr float c_degree = AI::c_oneDegree;

// The controllers move their channels only over a frame.
class FrameClock final : public IAITimer {
public:
    float getTime() override { return 1.0f; }
    float getFrameTime() override { return 0.1f; }
    double getElapsedTime() override { return 1.0; }
    bool restart() override { return true; }
};

Vec3 heading(float degrees)
{
    return Vec3(std::sin(degrees * c_degree), 0.0f, std::cos(degrees * c_degree));
}

// A boat at the origin facing +z follows a line along +z whose point lies at
// the given bearing: with the turning circles on the same side, the aim is
// that bearing and the error its negative.
TEST(BoatLine, OffByMoreThanTenAndAHalfDegreesItTurnsHardUntilTracking)
{
    const Vec3 p(0, 0, 0);
    const Vec3 f(0, 0, 1);
    const Vec3 d(0, 0, 1);
    struct Case {
        float bearing;
        int32_t mode;
        float error;   // degrees; -90 is the hard turn
        int32_t newMode;
    };
    const Case cases[] = {
        {20.0f, 0, -90.0f, 0},    // not yet tracking: the full error
        {-20.0f, 0, -90.0f, 0},   // the hard turn has one side
        {10.0f, 0, -10.0f, 1},    // within 10.5 degrees it starts tracking
        {20.0f, 1, -20.0f, 1},    // tracking, it steers by the error itself
        {170.0f, 1, -170.0f, 1},  // even behind
    };
    for (const Case& c : cases) {
        const AI::BoatLineSteering s = AI::boatLineSteering(p, f, heading(c.bearing) * 100.0f, d, 10.0f, c.mode, 0.3f);
        EXPECT_NEAR(s.steeringError, c.error * c_degree, 1e-4f) << c.bearing << " " << c.mode;
        EXPECT_EQ(s.mode, c.newMode) << c.bearing << " " << c.mode;
    }
    // Where the circles meet (aim shorter than a fifth of the radius) the last error holds.
    const AI::BoatLineSteering end = AI::boatLineSteering(p, f, Vec3(1, 0, 0), d, 10.0f, 1, 0.3f);
    EXPECT_EQ(end.mode, 2);
    EXPECT_FLOAT_EQ(end.steeringError, 0.3f);
}

TEST(BoatLine, SpeedByHeadingErrorAndOpenWater)
{
    struct Case {
        float errorDegrees;
        int32_t level;   // against the lowest level 1
        float share;
    };
    const Case cases[] = {
        {90.0f, 3, 0.6f},  // the hard turn on open water
        {40.0f, 3, 0.8f}, {10.0f, 3, 1.0f}, {60.0f, 2, 0.4f}, {20.0f, 2, 0.6f}, {10.0f, 2, 1.0f},
        {1.0f, 1, 0.4f},   // the most confined level, aligned
        {10.0f, 1, 0.5f}, {20.0f, 1, 0.4f}, {40.0f, 0, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AI::boatLineSpeed(10.0f, c.errorDegrees * c_degree, c.level, 1), 10.0f * c.share)
            << c.errorDegrees << " " << c.level;
}

// Level at (0, 100, 0) facing +z; the line runs along +z through the point.
AI::LineFlight levelOverLine(const Vec3& linePoint, float wanted, float clearance, int32_t mode)
{
    AI::LineFlight flight;
    flight.transform.setRow(3, Vec3(0, 100, 0));
    flight.previousForward = Vec3(0, 0, 1);
    flight.linePoint = linePoint;
    flight.lineDirection = Vec3(0, 0, 1);
    flight.wantedClearance = wanted;
    flight.clearance = clearance;
    flight.mode = mode;
    return flight;
}

TEST(PlaneLine, ShortOfClearanceByMoreThanATenthItClimbsWithoutYawing)
{
    const Vec3 offLine(0, 100, 1000);   // a hard turn away, were it not climbing
    const AI::LineSteering climb = AI::followLine(levelOverLine(offLine, 100.0f, 89.0f, 0));
    EXPECT_FLOAT_EQ(climb.yawError, 0.0f);
    EXPECT_NEAR(climb.pitchTarget, -25.0f * c_degree / 1.0001f, 1e-6f);   // nose up
    EXPECT_FLOAT_EQ(climb.rollTarget, 0.0f);
    // Short by exactly a tenth it turns as it would.
    EXPECT_FLOAT_EQ(AI::followLine(levelOverLine(offLine, 100.0f, 90.0f, 0)).pitchTarget, -AI::c_halfPi);
}

TEST(PlaneLine, OffTheLineItTurnsHardAndOnceTrackingItTracksUntilTheEnd)
{
    const Vec3 offLine(0, 100, 1000);
    const AI::LineSteering hard = AI::followLine(levelOverLine(offLine, 100.0f, 100.0f, 0));
    EXPECT_EQ(hard.mode, 0);
    EXPECT_FLOAT_EQ(hard.yawError, 0.0f);
    EXPECT_FLOAT_EQ(hard.pitchTarget, -AI::c_halfPi);
    // Toward the goal on the right; level, the goal lies in the wings' plane: large but finite.
    EXPECT_GT(hard.rollTarget, 1.0f);
    EXPECT_TRUE(std::isfinite(hard.rollTarget));

    // The same place while tracking: it steers along, no hard turn.
    const AI::LineSteering tracking = AI::followLine(levelOverLine(offLine, 100.0f, 100.0f, 1));
    EXPECT_EQ(tracking.mode, 1);
    EXPECT_GT(tracking.pitchTarget, -AI::c_halfPi);
    EXPECT_LT(std::fabs(tracking.yawError), 5.0f * c_degree);
    // Aligned within 10.5 degrees it starts tracking.
    EXPECT_EQ(AI::followLine(levelOverLine(Vec3(1000, 100, 0), 100.0f, 100.0f, 0)).mode, 1);
    // Where the circles meet (aim shorter than 6) the line ends.
    const AI::LineSteering end = AI::followLine(levelOverLine(Vec3(3, 100, 0), 100.0f, 100.0f, 1));
    EXPECT_EQ(end.mode, 2);
    EXPECT_FLOAT_EQ(end.yawError, 0.0f);
}

TEST(PlaneFollowing, MatchesTheLeaderWithinTheDistanceAndIsAtFullThrottleBeyondTwice)
{
    FrameClock clock;
    // Within the distance toward the leader's speed 50 from 40: the throttle opens.
    EXPECT_GT(AI::followingThrottle(0.5f, 100.0f * 100.0f, 200.0f, 50.0f, 40.0f, 40.0f), 0.5f);
    // Matching the leader it holds.
    EXPECT_FLOAT_EQ(AI::followingThrottle(0.5f, 100.0f * 100.0f, 200.0f, 50.0f, 50.0f, 50.0f), 0.5f);
    // Between once and twice the distance it closes in: the target is speed x d2 / distance.
    EXPECT_GT(AI::followingThrottle(0.5f, 300.0f * 300.0f, 200.0f, 50.0f, 60.0f, 60.0f), 0.5f);
    EXPECT_FLOAT_EQ(AI::followingThrottle(0.2f, 401.0f * 401.0f, 200.0f, 50.0f, 60.0f, 60.0f), 1.0f);
    // Without a following distance only full throttle is left.
    EXPECT_FLOAT_EQ(AI::followingThrottle(0.2f, 1.0f, 0.0f, 50.0f, 60.0f, 60.0f), 1.0f);
}

TEST(PlaneAim, TheMuzzlesErrorsAndAnAimBehindIt)
{
    const Mat4 muzzle = Mat4::identity();   // right +x, up +y, forward +z
    const float tilt = std::sqrt(0.5f);
    struct Case {
        Vec3 g;
        float pitch, yaw;
    };
    const Case cases[] = {
        {Vec3(0, 0, 1), 0.0f, 0.0f},
        {Vec3(1, 0, 0), 0.0f, -AI::c_halfPi},
        {Vec3(0, tilt, tilt), -0.25f * AI::c_pi, 0.0f},
        {Vec3(0, 0, -1), 0.0f, AI::c_pi},                   // straight behind: a half turn
        {Vec3(tilt, 0, -tilt), 0.0f, -0.75f * AI::c_pi},    // behind on the right: beyond a right angle
        {Vec3(-tilt, 0, -tilt), 0.0f, 0.75f * AI::c_pi},
    };
    for (const Case& c : cases) {
        float pitch = 0.0f;
        float yaw = 0.0f;
        AI::aimErrors(c.g, muzzle, pitch, yaw);
        EXPECT_NEAR(pitch, c.pitch, 1e-5f) << c.g.x << " " << c.g.y << " " << c.g.z;
        EXPECT_NEAR(yaw, c.yaw, 1e-5f) << c.g.x << " " << c.g.y << " " << c.g.z;
    }
}

// A boat or aircraft bot: its record, input (every channel carried), the leg
// of its path and whether its take-off is over.
class CraftBot final : public Bot {
public:
    CraftBot()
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
    bool getKeepThrottle() const override { return keepThrottle; }

    uint32_t equipment = 0;
    PlayerInput input;
    bool lastLeg = false;
    bool keepThrottle = false;
};

// A move statement with a way point the test sets.
class BoatMove final : public BAPAction, public BAPMoveToAccess {
public:
    BoatMove(ai::BAPStatementType id, const bool* end) : BAPAction(nullptr), m_id(id), m_end(end) {}
    ai::BAPStatementType getId() const override { return m_id; }
    BAPCondition* getEndCondition() const override { return const_cast<SwitchCondition*>(&m_end); }
    bool update(Bot*) override { return valid; }
    Vec2 getNextWaypoint(bool& isValid) override
    {
        isValid = valid;
        return waypoint;
    }
    float getArrivalRadius() override { return 2.0f; }
    void setStatus(int32_t value) override { status = value; }
    int32_t getStatus() const override { return status; }
    uint32_t getTargetHandle() const override { return target; }
    int32_t choosePose(float, float, float, const Vec3&) override { return 1; }

    Vec2 waypoint;
    bool valid = true;
    int32_t status = 0;
    uint32_t target = 0;

private:
    ai::BAPStatementType m_id;
    SwitchCondition m_end;
};

Mat4 facingZAt(const Vec3& position)
{
    Mat4 m = Mat4::identity();
    m.setRow(3, position);
    return m;
}

class CraftEntryTest : public ::testing::Test {
protected:
    CraftEntryTest()
    {
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        m_handle = informationManager->addInformation(m_record.get());
        bot.equipment = m_handle;
    }
    ~CraftEntryTest() override
    {
        informationManager->removeInformation(m_handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    void equipBoat()
    {
        m_record->addPlugIn(new PhysicalInformation(m_record.get(), true));
        m_record->addPlugIn(new MobileInformation(m_record.get(), true));
        m_record->addPlugIn(new PlainInformationPlugIn(m_record.get(), IPIIndexControlInfo));
    }
    Step run(BAPEntry& entry, BAPStatement& statement)
    {
        Step s{false, true, false};
        s.result = entry.execute(&statement, &bot, s.success, s.finished);
        return s;
    }

    std::unique_ptr<InformationManager> m_ownManager;
    uint32_t m_handle = 0;
    std::unique_ptr<DummyInformation> m_record =
        std::make_unique<DummyInformation>(Vec3(0, 100, 0), facingZAt(Vec3(0, 100, 0)), 1, 1 << ai::ITAir);
    FrameClock clock;
    CraftBot bot;
    bool end = false;
    MessageCapture capture;
};

TEST_F(CraftEntryTest, TheNamedEntriesAreTheBoatsAndTheAircrafts)
{
    const AI::InterpreterEntryTable table = AI::makeInterpreterEntries();
    auto find = [&](const std::string& name) -> BAPEntry* {
        for (const auto& [entryName, entry] : table)
            if (entryName == name)
                return entry.get();
        return nullptr;
    };
    EXPECT_NE(dynamic_cast<EntryBoatMoveTo*>(find("BoatMoveTo")), nullptr);
    EXPECT_NE(dynamic_cast<EntryBoatMoveToObject*>(find("BoatMoveToObject")), nullptr);
    EXPECT_NE(dynamic_cast<EntryBoatResetControls*>(find("BoatResetControls")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPlaneMoveTo*>(find("PlaneMoveTo")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPlaneMoveToObject*>(find("PlaneMoveToObject")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPlaneMoveToDirection*>(find("PlaneMoveToDirection")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPlaneResetControls*>(find("PlaneResetControls")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPlaneAimAt*>(find("PlaneAimAt")), nullptr);
    EXPECT_NE(dynamic_cast<EntryPlaneResetControls*>(find("PlaneRoll")), nullptr);
    EXPECT_NE(dynamic_cast<EntryBoatMoveToDirection*>(find("BoatMoveToDirection")), nullptr);
}

TEST_F(CraftEntryTest, ABoatWithoutItsRecordsFailsAndAVanishedTargetEndsTheChase)
{
    EntryBoatMoveTo moveTo;
    EntryBoatMoveToObject moveToObject;
    BoatMove move(ai::BAPSTMoveTo, &end);
    move.waypoint = Vec2(0, 50);
    Step s = run(moveTo, move);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);

    equipBoat();
    BoatMove chase(ai::BAPSTMoveToObject, &end);
    chase.target = 0;
    s = run(moveToObject, chase);
    EXPECT_TRUE(s.success && s.finished);
    // A move without a way point steps out.
    move.valid = false;
    s = run(moveTo, move);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(capture.contains(DTDebug, "Step out!"));
}

TEST_F(CraftEntryTest, ABoatDrivesRemembersItsMotionAndFinishesStoppedOnItsLastLeg)
{
    equipBoat();
    EntryBoatMoveTo moveTo;
    EntryBoatMoveToObject moveToObject;
    BoatMove move(ai::BAPSTMoveTo, &end);
    move.waypoint = Vec2(0, 50);   // ahead
    Step s = run(moveTo, move);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_FLOAT_EQ(move.getLastForward().z, 1.0f);

    // Arrived (within 2 of the point) and still: the last leg finishes, a chase never does.
    move.waypoint = Vec2(0, 1);
    bot.input.setInput(PIThrottle, 1.0f);
    bot.lastLeg = false;
    EXPECT_FALSE(run(moveTo, move).finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);
    bot.lastLeg = true;
    s = run(moveTo, move);
    EXPECT_TRUE(s.success && s.finished);
    BoatMove chase(ai::BAPSTMoveToObject, &end);
    chase.target = bot.equipment;
    chase.waypoint = Vec2(0, 1);
    EXPECT_FALSE(run(moveToObject, chase).finished);
    end = true;
    EXPECT_TRUE(run(moveToObject, chase).finished);
}

// A boat (at 100 up, facing +z) off a line along +z turns hard until it
// tracks it, then keeps tracking; its stop condition ends the move, and a
// record without the boat's plug-ins fails it. A car has no direction entry
// of its own: it reports that and leaves the step alone.
TEST_F(CraftEntryTest, ABoatSteersOntoALineAndACarReportsItCannot)
{
    EntryBoatMoveToDirection entry;
    auto* line = new BAPAMoveToDirection(Vec3(0, 0, 1), Vec3(20, 0, 0), {}, 1.0e9f, new SwitchCondition(&end), nullptr,
                                         0, &bot);
    Step s = run(entry, *line);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    equipBoat();
    s = run(entry, *line);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_EQ(line->getTrackingMode(), 0);
    EXPECT_FLOAT_EQ(line->getSteeringError(), -AI::c_halfPi) << "a right angle off: a hard turn";
    EXPECT_GT(bot.input.getInput(PIYaw), 0.0f) << "to the right, where the line lies";
    EXPECT_FLOAT_EQ(line->getLastForward().z, 1.0f);
    line->destroy(nullptr);

    auto* ahead = new BAPAMoveToDirection(Vec3(0, 0, 1), Vec3(0, 0, 50), {}, 1.0e9f, new SwitchCondition(&end),
                                          nullptr, 0, &bot);
    run(entry, *ahead);
    EXPECT_EQ(ahead->getTrackingMode(), 1) << "on the line: tracking";
    end = true;
    s = run(entry, *ahead);
    EXPECT_TRUE(s.success && s.finished);
    ahead->destroy(nullptr);

    EntryCarMoveToDirection car;
    Step untouched{false, true, false};
    BAPAMoveToDirection carLine(Vec3(0, 0, 1), Vec3(), {}, 1.0e9f, nullptr, nullptr, 0, &bot);
    EXPECT_TRUE(car.execute(&carLine, &bot, untouched.success, untouched.finished));
    EXPECT_TRUE(untouched.success);
    EXPECT_FALSE(untouched.finished);
    EXPECT_TRUE(capture.contains(DTAssert, "No implementation"));
}

TEST_F(CraftEntryTest, BoatAndAircraftResets)
{
    EntryBoatResetControls boat;
    EntryPlaneResetControls plane;
    for (int index : {PIThrottle, PIYaw, PIFire})
        bot.input.setInput(index, 1.0f);
    BAPAResetControls one(int32_t(PIFire), &bot);
    EXPECT_TRUE(run(boat, one).finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIFire), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 1.0f);

    // An aircraft whose take-off is over keeps flying; a parked one lets go.
    BAPAResetControls movement(true, false, false, &bot);
    bot.keepThrottle = true;
    Step s = run(plane, movement);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 1.0f);
    bot.keepThrottle = false;
    EXPECT_TRUE(run(plane, movement).success);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIYaw), 0.0f);

    // A boat at rest has stopped at once.
    bot.input.setInput(PIThrottle, 1.0f);
    s = run(boat, movement);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 0.0f);

    bot.equipment = 0;
    s = run(plane, movement);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(capture.contains(DTAssert, "No plane info."));
    bot.equipment = m_handle;
}

TEST_F(CraftEntryTest, AnAircraftFollowsALineAndKeepsFlyingWhenItsMoveEnds)
{
    EntryPlaneMoveToDirection entry;
    // Wanting 150 over the ground where it flies 100 up: it climbs, at full throttle, without yawing.
    auto* line = new BAPAMoveTo3dDirection(Vec3(0, 100, 1000), 1.0f, 1.0f, Vec3(0, 0, 1), new SwitchCondition(&end),
                                           0, 150.0f, &bot);
    Step s = run(entry, *line);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_LT(bot.input.getInput(PIPitch), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 1.0f);
    EXPECT_FLOAT_EQ(line->getClearance(), 100.0f);
    EXPECT_FLOAT_EQ(line->getHeight(), 100.0f);
    EXPECT_FLOAT_EQ(line->getAxis(2).z, 1.0f);
    // The end condition finishes the statement, and the step still flies.
    end = true;
    bot.input.setInput(PIThrottle, 0.0f);
    s = run(entry, *line);
    EXPECT_TRUE(s.success && s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 1.0f);
    line->destroy(nullptr);

    // The distance form is placed ahead of the aircraft at its first step.
    end = false;
    auto* runOut = new BAPAMoveTo3dDirection(300.0f, 1.0f, 1.0f, new SwitchCondition(&end), 0, 200.0f, &bot);
    EXPECT_TRUE(run(entry, *runOut).success);
    EXPECT_FALSE(runOut->isDistanceForm());
    EXPECT_FLOAT_EQ(runOut->getTarget().z, 300.0f);
    EXPECT_FLOAT_EQ(runOut->getTarget().y, 200.0f);
    runOut->destroy(nullptr);
}

TEST_F(CraftEntryTest, AircraftMovesNeedTheirRecordsAndTargets)
{
    EntryPlaneMoveTo moveTo;
    EntryPlaneMoveToObject moveToObject;
    auto* move = new BAPAMoveTo3d(&bot, Vec3(0, 100, 500), 50.0f, 50.0f, new SwitchCondition(&end), 0, 30.0f, &bot);
    // No mobile record: the flight is refused, even in the step that ends the move.
    end = true;
    Step s = run(moveTo, *move);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(capture.contains(DTAssert, "Flying bot with no mobile plugin."));
    move->destroy(nullptr);

    end = false;
    auto* chase = new BAPAMoveTo3dObject(&bot, 987654u, 100.0f, 50.0f, 25.0f, new SwitchCondition(&end), 0, 50.0f, &bot);
    EXPECT_FLOAT_EQ(chase->getFollowingDistance(), 100.0f);
    s = run(moveToObject, *chase);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    chase->destroy(nullptr);

    // An aim without a weapon cannot aim; without the aircraft's record it is off by a half turn.
    EntryPlaneAimAt aimEntry;
    auto* aim = new BAPAAimAtObject3d(&bot, 987654u, 50.0f, 0.0f, new SwitchCondition(&end), 0, &bot);
    s = run(aimEntry, *aim);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(capture.contains(DTAssert, "botArmament"));
    bot.equipment = 0;
    s = run(aimEntry, *aim);
    EXPECT_FALSE(s.success);
    EXPECT_FLOAT_EQ(aim->getYawError(), AI::c_pi);
    aim->destroy(nullptr);

    auto* line = new BAPAMoveTo3dDirection(Vec3(0, 100, 1000), 1.0f, 1.0f, Vec3(0, 0, 1), new SwitchCondition(&end),
                                           0, 150.0f, &bot);
    EntryPlaneMoveToDirection lineEntry;
    s = run(lineEntry, *line);
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.finished);
    line->destroy(nullptr);
    bot.equipment = m_handle;
}

// An aircraft of the AI's own making: its object 100 up facing +z, with a
// mobile template and a ControlInfo3d template whose channels are the
// plain flight channels.
class FlightTest : public ::testing::Test {
protected:
    FlightTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        runAI("aiSettings.setNSides 2");
        // The engine's world without a level.
        runAI("aiSettings.setWorldMapSize 4096 4096");
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        for (const char* line : {"AITemplatePlugIn.create Physical PlaneBody", "AITemplatePlugIn.create Mobile PlaneWings",
                                 "AITemplatePlugIn.maxSpeed 100", "AITemplatePlugIn.turnRadius 50",
                                 "AITemplatePlugIn.create ControlInfo3d PlaneStick",
                                 "AITemplate.create Plane", "AITemplate.addPlugIn PlaneBody",
                                 "AITemplate.addPlugIn PlaneWings", "AITemplate.addPlugIn PlaneStick"})
            runAI(line);
        auto* stick = static_cast<AITemplateControlInfo3d*>(AITemplatePlugInManager::getInstance()->getTemplate("PlaneStick"));
        stick->m_driveThrottleControl = PIThrottle;
        stick->m_driveTurnControl = PIYaw;
        stick->m_drivePitchControl = PIPitch;
        stick->m_driveRollControl = PIRoll;
        stick->m_maxClimbAngle = 0.5f;
        stick->m_maxRollAngle = 1.0f;
        body = tovi::kov2::world::objectTemplateManager->getTemplateByName("Box")->createObject();
        body->setAbsolutePosition(Vec3(0.0f, 100.0f, 0.0f));
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Plane"), body);
        body->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(1);
        bot.equipment = ai->getInformation(1);
    }
    ~FlightTest() override
    {
        body->release();
        AI::kill();
    }
    Step run(BAPEntry& entry, BAPStatement& statement)
    {
        Step s{false, true, false};
        s.result = entry.execute(&statement, &bot, s.success, s.finished);
        return s;
    }

    TemplateTestWorld m_world;
    FrameClock clock;
    CraftBot bot;
    tovi::kov2::world::IObject* body = nullptr;
    bool end = false;
};

TEST_F(FlightTest, TakingOffItFliesUpWithoutTurningAndOnceUpItTurnsTowardItsTarget)
{
    EntryPlaneMoveTo entry;
    auto* move = new BAPAMoveTo3d(&bot, Vec3(500, 100, 500), 50.0f, 50.0f, new SwitchCondition(&end), 0, 30.0f, &bot);
    Step s = run(entry, *move);
    EXPECT_TRUE(s.success);
    EXPECT_FALSE(s.finished);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(bot.input.getInput(PIThrottle), 1.0f);
    EXPECT_FLOAT_EQ(move->getHeight(), 100.0f);
    bot.keepThrottle = true;
    s = run(entry, *move);
    EXPECT_TRUE(s.success);
    EXPECT_GT(bot.input.getInput(PIYaw), 0.0f);
    move->destroy(nullptr);
}

// Heading for the map's edge 60 ahead (within twice its turn radius of 50),
// an aircraft turns toward the middle even while it takes off, unless it is
// still on the ground: straight ahead there it stays on its way.
TEST_F(FlightTest, BeforeTheMapsEdgeItTurnsBackEvenTakingOffButNotOnTheGround)
{
    EntryPlaneMoveTo entry;
    auto* move = new BAPAMoveTo3d(&bot, Vec3(2048, 100, 4090), 50.0f, 50.0f, new SwitchCondition(&end), 0, 30.0f,
                                  &bot);
    struct Case {
        float height;
        bool turns;
    };
    for (const Case& c : {Case{100.0f, true}, Case{3.0f, false}}) {
        body->setAbsolutePosition(Vec3(1900.0f, c.height, 4036.0f));
        bot.input.setInput(PIYaw, 0.0f);
        EXPECT_TRUE(run(entry, *move).success);
        EXPECT_EQ(bot.input.getInput(PIYaw) != 0.0f, c.turns) << c.height;
    }
    move->destroy(nullptr);
}

} // namespace
