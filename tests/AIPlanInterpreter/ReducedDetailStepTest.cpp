// A reduced-detail motion step: landing on a near way point, creeping past
// a very near one, the limited turn with its slowest speed factor, the fall
// towards the ground and the soldier's speed by stance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "AIPlanInterpreter/ReducedDetailStep.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace reducedDetailStepTest {
namespace {

TEST(ReducedDetailStep, NearWaypointsAreLandedOnOrCreptPast)
{
    ReducedStepInput input;
    input.maxSpeed = 10.0f;
    input.dt = 0.5f;  // a step of 5 straight ahead
    input.limitTurn = true;
    struct Case {
        float distance;
        float expectedZ;
    };
    // Beyond 0.5 and within a step: exactly on it; within 0.5: 0.5 on;
    // beyond a step: one step.
    for (const Case& c : {Case{3.3f, 3.3f}, Case{0.3f, 0.5f}, Case{8.0f, 5.0f}}) {
        const ReducedStep step = reducedDetailStep(Vec2(1.0f, 2.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 2.0f + c.distance), input);
        EXPECT_FLOAT_EQ(step.position.x, 1.0f) << c.distance;
        EXPECT_FLOAT_EQ(step.position.y, 2.0f + c.expectedZ) << c.distance;
    }
    input.limitTurn = false;
    const ReducedStep soldier = reducedDetailStep(Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 3.3f), input);
    EXPECT_FLOAT_EQ(soldier.position.y, 3.3f);
    EXPECT_FLOAT_EQ(soldier.forward.y, 1.0f);
}

TEST(ReducedDetailStep, AWideHeadingErrorTurnsByTheLimitAtTheSlowestFactor)
{
    constexpr float pi = std::numbers::pi_v<float>;
    ReducedStepInput input;
    input.maxSpeed = 1.0f;
    input.dt = 1.0f;
    input.turnRadius = 2.0f;  // with the factor 0.2, a step of 0.2: limit 0.1 rad
    const float error = 170.0f * pi / 180.0f;
    for (float side : {1.0f, -1.0f}) {
        const Vec2 waypoint(std::sin(side * error) * 100.0f, std::cos(side * error) * 100.0f);
        const ReducedStep step = reducedDetailStep(Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), waypoint, input);
        EXPECT_NEAR(step.speedFactor, 0.2f, 1e-6f);
        const float turned = std::atan2(step.forward.x, step.forward.y);
        EXPECT_NEAR(std::fabs(turned), 0.1f, 1e-4f) << side;
        // Towards the way point's side.
        EXPECT_GT(turned * waypoint.x, 0.0f) << side;
        EXPECT_NEAR(std::hypot(step.position.x, step.position.y), 0.2f, 1e-5f);
    }
}

TEST(ReducedDetailStep, HighAboveTheGroundAnObjectFallsABoxSizeAStep)
{
    // Ground at 10, box size 1, lodHeight 0.75.
    struct Case {
        float y;
        float expected;
    };
    for (const Case& c : {Case{13.0f, 12.0f}, Case{12.5f, 11.5f}, Case{12.0f, 10.75f}, Case{10.2f, 10.75f},
                          Case{4.0f, 10.75f}})
        EXPECT_FLOAT_EQ(reducedDetailHeight(c.y, 10.0f, 1.0f, 0.75f), c.expected) << c.y;
}

TEST(ReducedDetailStep, ASoldiersSpeedShareFollowsHisStance)
{
    const float expected[] = {0.0f, 1.0f, 0.5f, 0.25f, 0.0f};
    for (int32_t stance = 0; stance <= 4; ++stance)
        EXPECT_FLOAT_EQ(poseSpeedFactor(stance), expected[stance]) << stance;
}

} // namespace
} // namespace reducedDetailStepTest
