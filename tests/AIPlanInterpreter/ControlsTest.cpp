// The bots' control functions: the controllers, the soldier's stance keys
// and walk, the boat's brake, the mouse turn and the ground steering machine.
#include <gtest/gtest.h>

#include <cmath>

#include "AIPlanInterpreter/BoatControl.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/EntryInfantery.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;

namespace {

// A record that carries every channel, as a bot's does.
struct CarriedInput : PlayerInput {
    CarriedInput()
    {
        for (uint32_t index = 0; index < c_channelCount; ++index)
            setInputBit(index, true);
    }
};

// A soldier's look: the horizontal look axis on mouse look x, no turning limits.
AITemplateControlInfo soldierControls()
{
    AITemplateControlInfo controls;
    controls.m_lookHorizontalControl = PIMouseLookX;
    controls.m_lookVerticalControl = PIMouseLookY;
    controls.m_rollScale = 2.0f;
    controls.m_rollSensitivity = 1.0f;
    controls.m_pitchScale = 1.0f;
    controls.m_pitchSensitivity = 1.0f;
    controls.m_throttleSensitivity = 5.0f;
    controls.m_cameraMinRotation = Vec3(-AI::c_pi, -1.0f, 0.0f);
    controls.m_cameraMaxRotation = Vec3(AI::c_pi, 1.0f, 0.0f);
    return controls;
}

TEST(ControlFunctions, ControllersActOnThePredictedError)
{
    // Target 0: the absolute error counts; a tiny error while not closing in changes nothing.
    float channel = 0.5f;
    AI::steerToValue(channel, 0.0f, 0.001f, 0.001f, 1.0f, 0.0f, 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(channel, 0.5f);
    AI::steerToValue(channel, 0.0f, 2.0f, 2.0f, 1.0f, 0.0f, 1.0f, 0.1f);
    EXPECT_FLOAT_EQ(channel, 0.5f + 1.0f * 2.0f * 0.1f);
    // Closing in with the error between w and 2w: the unscaled gain.
    channel = 0.0f;
    const float error = 1.5f * AI::c_oneDegree;
    AI::steerToAngle(channel, error, 0.0001f, 1.0f, 0.0f, 1.0f, 0.1f);
    EXPECT_NEAR(channel, -error * AI::c_degreesPerRadian * 0.1f, 1e-5f);
    // No frame step: nothing to divide by, nothing changes.
    AI::steerToAngle(channel, 1.0f, 0.1f, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(channel, -error * AI::c_degreesPerRadian * 0.1f, 1e-5f);
}

TEST(InfantryControls, StanceKeysAreToggles)
{
    struct Case {
        int current, wanted;
        float crouch, lie;
    };
    const Case cases[] = {{1, 2, 1, 0}, {2, 2, 0, 0}, {2, 1, 1, 0}, {3, 1, 0, 1}, {3, 2, 1, 0}, {1, 3, 0, 1}};
    halvo::test::MessageCapture capture;
    for (const Case& c : cases) {
        CarriedInput input;
        EXPECT_TRUE(AI::setStance(input, c.current, c.wanted));
        EXPECT_FLOAT_EQ(input.getInput(PICrouch), c.crouch) << c.current << " to " << c.wanted;
        EXPECT_FLOAT_EQ(input.getInput(PILie), c.lie) << c.current << " to " << c.wanted;
    }
    CarriedInput input;
    input.setInput(PILie, 1.0f);
    EXPECT_FALSE(AI::setStance(input, 0, 1));
    EXPECT_FLOAT_EQ(input.getInput(PILie), 1.0f);
    EXPECT_TRUE(capture.contains(DTError, "Internal error, unknown pose."));
}

TEST(InfantryControls, WalkingTurnsTowardTheWishAndStopsForSharpTurns)
{
    const AITemplateControlInfo controls = soldierControls();
    const Mat4 facingZ = Mat4::identity();
    struct Case {
        Vec3 direction;
        bool turning;
        float throttle;
        float look;
    };
    // Straight behind: stop, and the view still turns a quarter turn's worth.
    const Case cases[] = {
        {Vec3(0, 0, 1), false, 1.0f, 0.0f},
        {Vec3(0, 0, -1), true, 0.0f, 2.0f},
        {Vec3(1, 0, 1), true, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        CarriedInput input;
        bool turning = !c.turning;
        EXPECT_TRUE(AI::walkToward(c.direction, input, Vec3(), facingZ, &controls, turning, 5.0f));
        EXPECT_EQ(turning, c.turning);
        EXPECT_FLOAT_EQ(input.getInput(PIThrottle), c.throttle);
        if (c.look == 0.0f) {
            EXPECT_FLOAT_EQ(input.getInput(PIMouseLookX), 0.0f);
        }
        else if (c.look > 1.0f) {
            EXPECT_NEAR(std::fabs(input.getInput(PIMouseLookX)), c.look, 1e-3f);
        }
        else {
            EXPECT_NE(input.getInput(PIMouseLookX), 0.0f);
        }
    }
    // Half the sensitivity walks at half throttle.
    CarriedInput input;
    bool turning = false;
    AI::walkToward(Vec3(0, 0, 1), input, Vec3(), facingZ, &controls, turning, 2.5f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.5f);
}

// A look yawed by an angle from +z, its right-hand axis level.
Mat4 lookYawed(float angle)
{
    Mat4 view = Mat4::identity();
    view.setRow(0, Vec3(std::cos(angle), 0, -std::sin(angle)));
    view.setRow(2, Vec3(std::sin(angle), 0, std::cos(angle)));
    return view;
}

TEST(InfantryControls, AWalkerSteersByHisLook)
{
    const AITemplateControlInfo controls = soldierControls();
    // The body faces the goal (+z), the look is 33 degrees off to either side:
    // he stands and turns his look back, the two sides opposite ways. (Had
    // the turn been measured against the body's axes he would stand forever.)
    float looks[2] = {};
    for (int side = 0; side < 2; ++side) {
        const Mat4 view = lookYawed(side == 0 ? 0.576f : -0.576f);
        CarriedInput input;
        bool turning = false;
        AI::walkToward(Vec3(0, 0, 1), input, Vec3(), AI::soldierFacing(Mat4::identity(), &view), &controls, turning,
                       5.0f);
        EXPECT_TRUE(turning);
        EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.0f);
        looks[side] = input.getInput(PIMouseLookX);
        EXPECT_GT(std::fabs(looks[side]), 0.1f) << side;
    }
    EXPECT_LT(looks[0] * looks[1], 0.0f);
    // The look on the goal, the body 33 degrees off: he walks.
    const Mat4 view = lookYawed(0.0f);
    CarriedInput input;
    bool turning = true;
    AI::walkToward(Vec3(0, 0, 1), input, Vec3(), AI::soldierFacing(lookYawed(0.576f), &view), &controls, turning,
                   5.0f);
    EXPECT_FALSE(turning);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIMouseLookX), 0.0f);
}

TEST(VehicleControls, TurningOnTheSpotAndSharpTurnsOnTheMove)
{
    AITemplateControlInfo tank;
    tank.m_driveTurnControl = PIYaw;
    tank.m_driveThrottleControl = PIThrottle;
    AI::GroundVehicleMotion motion;
    CarriedInput input;
    // No turn asked, standing still: no turn, full throttle in the direction of travel.
    EXPECT_TRUE(AI::turnOnSpot(false, 0.0f, motion, tank, input));
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), -1.0f);
    // Rolling faster than the turn allows: a gentler throttle.
    motion.velocity = Vec3(0, 0, 2);
    EXPECT_TRUE(AI::turnOnSpot(true, 1.0f, motion, tank, input));
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), -1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.4f);

    // Above 2.0 a sharp turn cuts the throttle and turns at full lock; slower it drives on.
    motion.velocity = Vec3(0, 0, 3);
    AI::driveGround(motion, tank, input, Vec3(1, 0, 0), 10.0f, 1.0f, -1.2f, 1.0f, 30.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), -1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.0f);
    motion.velocity = Vec3(0, 0, 1);
    AI::driveGround(motion, tank, input, Vec3(1, 0, 0), 10.0f, 0.5f, 1.2f, 0.5f, 30.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.5f);
}

TEST(BoatControls, TurnsLimitTheSpeedByHowOpenTheWaterIs)
{
    AI::GroundSteeringState boat;
    boat.hasMobile = true;
    const AITemplateControlInfo controls;
    const float angle = 40.0f * AI::c_oneDegree;
    struct Case {
        int32_t level;
        float lastSpeed;
    };
    // Top speed 10 at 40 degrees: open water allows 8, narrow 6, shallow 3; half a unit
    // below that limit asks for half throttle.
    const Case cases[] = {{5, 7.5f}, {1, 5.5f}, {0, 2.5f}};
    for (const Case& c : cases) {
        CarriedInput input;
        AI::BoatMemory memory;
        memory.speed = c.lastSpeed;
        EXPECT_TRUE(AI::driveBoat(boat, &controls, 10.0f, Vec3(0, 0, 1), 1.0f, angle, AI::MTForwardArcB, memory,
                                  1.0e9f, input, 1.0f, c.level, 0));
        EXPECT_NEAR(input.getInput(PIThrottle), 0.5f, 1e-5f) << c.level;
        EXPECT_GT(input.getInput(PIYaw), 0.0f);
    }
}

TEST(BoatControls, ASharpTurnFromRestSetsOffTurning)
{
    AI::GroundSteeringState boat;
    boat.hasMobile = true;
    const AITemplateControlInfo controls;
    CarriedInput input;
    AI::BoatMemory memory;
    // Straight driving (status 0) and a wish 40 degrees to the right: the turn mode.
    const Vec3 wish(std::sin(0.7f), 0.0f, std::cos(0.7f));
    EXPECT_TRUE(AI::driveBoat(boat, &controls, 10.0f, wish, 1.0f, 0.7f, AI::MTForward, memory, 1.0e9f, input, 1.0f,
                              5, 0));
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 1.0f);
}

TEST(BoatControls, ResetBrakesAgainstTheForwardSpeed)
{
    struct Case {
        float speed;
        float throttle;
        bool stopped;
    };
    const Case cases[] = {{0.5f, 0.0f, true}, {2.0f, -std::log10(19.0f), false}, {-2.0f, std::log10(19.0f), false}};
    for (const Case& c : cases) {
        AI::GroundSteeringState boat;
        boat.hasMobile = true;
        boat.velocity = Vec3(0, 0, c.speed);
        CarriedInput input;
        input.setInput(PIYaw, 1.0f);
        bool stopped = !c.stopped;
        EXPECT_TRUE(AI::resetBoatControls(input, &boat, true, false, false, stopped));
        EXPECT_NEAR(input.getInput(PIThrottle), c.throttle, 1e-6f) << c.speed;
        EXPECT_FLOAT_EQ(input.getInput(PIYaw), 0.0f);
        EXPECT_EQ(stopped, c.stopped);
    }
}

TEST(MouseControls, AheadIsOnTargetAndBehindIsAQuarterTurn)
{
    const AITemplateControlInfo controls = soldierControls();
    CarriedInput input;
    input.setInput(PIMouseLookX, 1.0f);
    float pv = 1.0f;
    float ph = 1.0f;
    bool onTarget = false;
    AI::mouseTurn(Vec3(0, 0, 1), Mat4::identity(), pv, ph, 0.01f, controls, input, &onTarget);
    EXPECT_TRUE(onTarget);
    EXPECT_FLOAT_EQ(input.getInput(PIMouseLookX), 0.0f);

    AI::mouseTurn(Vec3(-0.1f, 0, -1), Mat4::identity(), pv, ph, 0.01f, controls, input, nullptr);
    EXPECT_NEAR(std::fabs(ph), AI::c_halfPi, 1e-6f);
    EXPECT_NEAR(std::fabs(input.getInput(PIMouseLookX)), controls.m_rollScale, 1e-3f);

    // The sensitivity's sign picks the direction: the soldier turns right on positive mouse look x.
    AITemplateControlInfo soldier = controls;
    soldier.m_rollSensitivity = -1.0f;
    AI::mouseTurn(Vec3(1, 0, 1), Mat4::identity(), pv, ph, 0.01f, soldier, input, nullptr);
    EXPECT_GT(input.getInput(PIMouseLookX), 0.0f);
    AI::mouseTurn(Vec3(-1, 0, 1), Mat4::identity(), pv, ph, 0.01f, soldier, input, nullptr);
    EXPECT_LT(input.getInput(PIMouseLookX), 0.0f);
}

TEST(GroundSteering, DrivesAheadAndReportsAnUnknownStatus)
{
    AI::GroundSteeringState car;
    car.hasMobile = true;
    car.hasPhysical = true;
    car.turnRadius = 6.0f;
    struct Case {
        Vec3 direction;
        float steering;
    };
    // No wish at all steers 1 rad; a wish 30 degrees right steers that angle.
    const Case cases[] = {{Vec3(), 1.0f}, {Vec3(0.5f, 0, std::sqrt(0.75f)), AI::c_pi / 6.0f}};
    for (const Case& c : cases) {
        int32_t status = AI::MTForward;
        float throttle = 0.0f;
        float steering = 0.0f;
        float sign = 5.0f;
        EXPECT_TRUE(AI::steerGround(car, c.direction, status, throttle, steering, sign));
        EXPECT_EQ(status, AI::MTForward);
        EXPECT_FLOAT_EQ(throttle, 1.0f);
        EXPECT_NEAR(steering, c.steering, 1e-5f);
        EXPECT_FLOAT_EQ(sign, 0.0f);
    }

    halvo::test::MessageCapture capture;
    int32_t status = 11;
    float throttle = 1.0f;
    float steering = 0.0f;
    float sign = 0.0f;
    EXPECT_TRUE(AI::steerGround(car, Vec3(), status, throttle, steering, sign));
    EXPECT_EQ(status, 11);
    EXPECT_FLOAT_EQ(throttle, 0.0f);
    EXPECT_FLOAT_EQ(steering, 1.0f);
    EXPECT_TRUE(capture.contains(DTAssert, "Unknown status 11"));

    // A wish behind with no free room known: back out (8); with still none, start over (0).
    // Both steer the reverse of the wish's angle and hold the throttle.
    const Vec3 behind(0.6f, 0.0f, -0.8f);
    const float theta = AI::c_halfPi - std::acos(0.6f);
    struct Transition {
        int32_t from, to;
    };
    const Transition transitions[] = {{AI::MTForward, AI::MTReverseOut}, {AI::MTReverseOut, AI::MTForward}};
    for (const Transition& t : transitions) {
        status = t.from;
        EXPECT_TRUE(AI::steerGround(car, behind, status, throttle, steering, sign));
        EXPECT_EQ(status, t.to);
        EXPECT_FLOAT_EQ(throttle, 0.0f);
        EXPECT_NEAR(steering, AI::c_pi - theta, 1e-5f);
    }

    car.hasPhysical = false;
    EXPECT_FALSE(AI::steerGround(car, Vec3(), status, throttle, steering, sign));
}

TEST(GroundSteering, RaysAgainstCirclesAndObstacles)
{
    float t1 = 0.0f;
    float t2 = 0.0f;
    // On the circle, pointing out: the exit lies at 0.
    EXPECT_FALSE(AI::intersectRayCircle(Vec3(2, 0, 0), Vec3(1, 0, 0), 2.0f, t1, t2));
    EXPECT_TRUE(AI::intersectRayCircle(Vec3(-5, 0, 0), Vec3(1, 0, 0), 2.0f, t1, t2));
    EXPECT_FLOAT_EQ(t1, 3.0f);
    EXPECT_FLOAT_EQ(t2, 7.0f);

    AI::GroundSteeringState car;
    car.boundingRadius = 1.5f;
    car.obstacles.push_back({Vec3(10, 0, 0), 2.0f});
    Vec3 clipped;
    float length = 0.0f;
    EXPECT_FALSE(AI::clipMoveByObstacles(car, Vec3(1, 0, 0), clipped, length));
    ASSERT_TRUE(AI::clipMoveByObstacles(car, Vec3(20, 0, 0), clipped, length));
    EXPECT_FLOAT_EQ(length, 8.0f);
    EXPECT_FLOAT_EQ(clipped.x, 8.0f);
    // Starting inside an obstacle and heading through it: no way.
    car.obstacles.push_back({Vec3(0, 0, 0), 3.0f});
    EXPECT_FALSE(AI::clipMoveByObstacles(car, Vec3(20, 0, 0), clipped, length));

    Vec3 exit;
    EXPECT_TRUE(AI::rectExitPoint(Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(1, 0, 0), Vec3(10, 0, 5), exit));
    EXPECT_FLOAT_EQ(exit.x, 10.0f);
    EXPECT_FALSE(AI::rectExitPoint(Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(1, 0, 0), Vec3(11, 0, 5), exit));
}

} // namespace
