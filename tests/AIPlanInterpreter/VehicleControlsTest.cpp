// Wheeled vehicles, tanks and aircraft: the tank's turning decisions, the
// taxi that cars share with aircraft, and flying toward a goal.
#include <gtest/gtest.h>

#include <cmath>

#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/EntryCar.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "AIPlanInterpreter/PlaneControl.h"
#include "Engine/Io/Input.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;

namespace {

struct VehicleInput : PlayerInput {
    VehicleInput()
    {
        for (uint32_t index = 0; index < c_channelCount; ++index)
            setInputBit(index, true);
    }
};

constexpr float c_vehicleDegree = AI::c_oneDegree;

TEST(TankSteering, TurnsInPlaceBeyondFiftyDegreesUntilBelowTwenty)
{
    struct Case {
        bool turning;
        float errorDegrees;
        bool ahead;
        bool expected;
    };
    const Case cases[] = {
        {false, 49.0f, true, false}, {false, 51.0f, true, true},  {false, 10.0f, false, true},
        {true, 30.0f, true, true},   {true, 19.0f, false, true},  {true, 19.0f, true, false},
        {true, -19.0f, true, false}, {false, -51.0f, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AI::tankTurningMode(c.turning, c.errorDegrees * c_vehicleDegree, c.ahead), c.expected)
            << c.turning << " " << c.errorDegrees << " " << c.ahead;
    // A 60 degree turn keeps turning through 30 and stops below 20.
    bool turning = false;
    for (float error : {60.0f, 45.0f, 30.0f, 21.0f})
        EXPECT_TRUE(turning = AI::tankTurningMode(turning, error * c_vehicleDegree, true)) << error;
    EXPECT_FALSE(AI::tankTurningMode(turning, 19.0f * c_vehicleDegree, true));
}

TEST(TankSteering, TurnAngleTowardADirection)
{
    const Vec3 forward(0, 0, 1);
    const Vec3 right(1, 0, 0);
    EXPECT_FLOAT_EQ(AI::tankTurnAngle(forward, right, Vec3(0, 0, 1)), 0.0f);
    EXPECT_FLOAT_EQ(AI::tankTurnAngle(forward, right, Vec3(0, 0, -1)), AI::c_pi);
    EXPECT_NEAR(AI::tankTurnAngle(forward, right, Vec3(1, 0, 0)), -AI::c_halfPi, 1e-5f);
    // Behind and to the side: more than a right angle, on the same side.
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(AI::tankTurnAngle(forward, right, Vec3(s, 0, -s)), -0.75f * AI::c_pi, 1e-5f);
    EXPECT_NEAR(AI::tankTurnAngle(forward, right, Vec3(-s, 0, -s)), 0.75f * AI::c_pi, 1e-5f);
}

TEST(CarControls, TaxiTurnsSmoothlyOnlyWithinThirtyDegrees)
{
    AITemplateControlInfo car;
    car.m_driveTurnControl = PIYaw;
    car.m_driveThrottleControl = PIThrottle;
    AI::GroundVehicleMotion motion;
    motion.velocity = Vec3(0, 0, 3);
    VehicleInput input;
    AI::taxi(motion, car, input, Vec3(0, 0, 1), 10.0f, 1.0f, 0.4f, 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 0.4f);
    // 40 degrees is a sharp turn for a car, though a ground vehicle allowed 45 steers smoothly.
    AI::taxi(motion, car, input, Vec3(0, 0, 1), 10.0f, 1.0f, -40.0f * c_vehicleDegree, 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), -1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.0f);
    AI::driveGround(motion, car, input, Vec3(0, 0, 1), 10.0f, 1.0f, -40.0f * c_vehicleDegree, 1.0f, 45.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), -40.0f * c_vehicleDegree);
}

AITemplateControlInfo3d planeControlsForTest()
{
    AITemplateControlInfo3d plane;
    plane.m_driveThrottleControl = PIThrottle;
    plane.m_driveTurnControl = PIYaw;
    plane.m_drivePitchControl = PIPitch;
    plane.m_driveRollControl = PIRoll;
    plane.m_maxClimbAngle = 0.5f;
    plane.m_maxRollAngle = 1.0f;
    return plane;
}

// Flat and upright at the origin, facing +z.
AI::FlightState levelFlight(float speed)
{
    AI::FlightState state;
    state.speed = speed;
    return state;
}

TEST(PlaneControls, TakingOffAimsAtTwoHundredWithoutTurning)
{
    const Vec3 position(0, 10, 0);
    const AI::FlightGoal goal =
        AI::flightGoal(position, Vec3(0, 0, 1), Vec3(500, 50, 500), 0.0f, 20.0f, true);
    EXPECT_FLOAT_EQ(goal.target.y, 200.0f);
    EXPECT_NEAR(goal.direction.y, 190.0f / goal.distance, 1e-5f);
    // Not taking off, the same goal stays where it was; near it, never below the clearance.
    EXPECT_FLOAT_EQ(AI::flightGoal(position, Vec3(0, 0, 1), Vec3(500, 50, 500), 0.0f, 20.0f, false).target.y, 50.0f);
    EXPECT_FLOAT_EQ(AI::flightGoal(Vec3(0, 100, 0), Vec3(0, 0, 1), Vec3(0, 0, 0), 5.0f, 20.0f, false).target.y, 100.0f);

    const AITemplateControlInfo3d plane = planeControlsForTest();
    VehicleInput input;
    AI::fly(goal.direction, input, levelFlight(30.0f), plane, 0.0f, 20.0f, true, 1.0f, false);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIRoll), 0.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 1.0f);
    EXPECT_LT(input.getInput(PIPitch), 0.0f);   // nose up
}

TEST(PlaneControls, TargetsBehindAndMissingClearance)
{
    const AITemplateControlInfo3d plane = planeControlsForTest();
    VehicleInput input;
    // Just right of straight behind: a full turn, rolled into it, not a small one.
    AI::fly(Vec3(0.05f, 0, -1), input, levelFlight(50.0f), plane, 0.0f, 20.0f, false, 0.5f, false);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIRoll), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.5f);
    // Ahead and a little right: a matching small turn.
    AI::fly(Vec3(0.1f, 0, 1), input, levelFlight(50.0f), plane, 0.0f, 20.0f, false, 0.5f, false);
    EXPECT_GT(input.getInput(PIYaw), 0.0f);
    EXPECT_LT(input.getInput(PIYaw), 0.5f);
    // The whole clearance missing: full climb and full throttle whatever the target.
    AI::fly(Vec3(0, -1, 1), input, levelFlight(50.0f), plane, 20.0f, 20.0f, false, 0.0f, false);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIPitch), -1.0f);
}

// Along a wanted direction: a taking-off aircraft climbs without turning
// toward it; the clearance counts the worse of the path ahead and level.
TEST(PlaneControls, FlyingAlongADirection)
{
    const AITemplateControlInfo3d plane = planeControlsForTest();
    VehicleInput input;
    const Vec3 right(1, 0, 0);
    AI::flyAlong(right, input, levelFlight(30.0f), plane, 100.0f, 100.0f, 20.0f, true, 0.2f);
    EXPECT_FLOAT_EQ(input.getInput(PIYaw), 0.0f);
    EXPECT_LT(input.getInput(PIPitch), 0.0f);   // nose up
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 0.2f);
    AI::flyAlong(right, input, levelFlight(30.0f), plane, 100.0f, 100.0f, 20.0f, false, 0.2f);
    EXPECT_GT(input.getInput(PIYaw), 0.0f);

    struct Case {
        float ahead, level, expected;
    } const cases[] = {{100, 100, -160}, {15, 100, 10}, {100, 5, 30}, {-10, 5, 60}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AI::alongDeficit(20.0f, c.ahead, c.level), c.expected) << c.ahead << " " << c.level;
    // Terrain ahead within the clearance: full climb at full throttle.
    AI::flyAlong(Vec3(0, -1, 1), input, levelFlight(50.0f), plane, 5.0f, 100.0f, 20.0f, false, 0.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIThrottle), 1.0f);
    EXPECT_FLOAT_EQ(input.getInput(PIPitch), -1.0f);
}

// The map's edge 100 ahead along the level heading or the wish turns the
// wish to the level way to the map's middle; a dive is flown level, and the
// edge behind or beside changes nothing.
TEST(PlaneControls, BeforeTheMapsEdgeTheWishTurnsToTheMiddle)
{
    struct Case {
        Vec3 position, heading;
        bool turns;
        Vec3 direction;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {Vec3(100, 50, 50), Vec3(0, 0, -1), true, Vec3(0.6f, 0, 0.8f)},  // the edge 50 ahead
        {Vec3(450, 50, 250), Vec3(1, -0.5f, 0), true, Vec3(-1, 0, 0)},  // diving at the far edge
        {Vec3(50, 50, 50), Vec3(-s, 0, -s), true, Vec3(s, 0, s)},       // at a corner
        {Vec3(100, 50, 50), Vec3(0, 0, 1), false, Vec3(0, 1, 0)},        // the edge behind
        {Vec3(200, 50, 150), Vec3(0, 0, -1), false, Vec3(0, 1, 0)},      // 150 to go
        {Vec3(10, 50, 250), Vec3(0, 0, 1), false, Vec3(0, 1, 0)},        // along the edge
        {Vec3(420, 50, 250), Vec3(-1, 0, 0), true, Vec3(-1, 0, 0)},     // wishing for the edge
    };
    for (const Case& c : cases) {
        // Wishing to climb, and in the last case to go east.
        Vec3 direction = c.position.x == 420 ? Vec3(1, 0.2f, 0) : Vec3(0, 1, 0);
        EXPECT_EQ(AI::turnFromMapEdge(c.position, c.heading, 100.0f, 500.0f, 500.0f, direction), c.turns)
            << c.position.x << " " << c.position.z;
        EXPECT_NEAR(direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-5f);
        EXPECT_NEAR(direction.z, c.direction.z, 1e-5f);
    }
}

} // namespace
