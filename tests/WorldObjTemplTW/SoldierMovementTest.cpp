// The soldier's movement arithmetic: the smoothed inputs, the animation
// axes they give, the walking speeds, the rewound positions of lag
// compensation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;

TEST(SoldierMovement, SmoothedInputsStepTowardsTheInputAndBackToRest)
{
    struct Case {
        float value;
        int8_t before;
        int8_t after;
    } const cases[] = {
        {1.0f, 0, 20},    {1.0f, 120, 127}, {1.0f, -60, 20},   // the other sign first drops to 0
        {-1.0f, 0, -20},  {-1.0f, -120, -127}, {-1.0f, 30, -20},
        {0.0f, 127, 115}, {0.0f, 5, 0},     {0.0f, -5, 0}, {0.0f, -127, -115},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smoothInput(20, 12, c.value, c.before), c.after) << c.value << " " << int(c.before);
}

TEST(SoldierMovement, TheAnimationSeesFullMovementAboveFifty)
{
    EXPECT_EQ(animationAxis(51), 1.0f);
    EXPECT_EQ(animationAxis(50), 0.0f);
    EXPECT_EQ(animationAxis(-50), 0.0f);
    EXPECT_EQ(animationAxis(-51), -1.0f);
}

TEST(SoldierMovement, WalkingSpeedsByStance)
{
    struct Case {
        int32_t stance;
        int8_t forward;
        int8_t strafe;
        bool walking;
        float expectedForward;
        float expectedStrafe;
    } const cases[] = {
        {c_stanceStanding, 127, 0, false, 6.0f, 0.0f},
        {c_stanceStanding, 127, 0, true, 1.9998f, 0.0f},
        {c_stanceCrouching, 127, 0, false, 2.0f, 0.0f},
        {c_stanceCrouching, 127, 0, true, 2.0f, 0.0f}, // the walk factor is for standing soldiers
        {c_stanceStanding, -127, 0, false, -4.0f, 0.0f},
        {c_stanceStanding, 20, 0, false, 0.1488f, 0.0f},
        {c_stanceLying, 0, -127, false, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SoldierWalk walk;
        walk.stance = c.stance;
        walk.forwardByte = c.forward;
        walk.strafeByte = c.strafe;
        walk.walking = c.walking;
        auto [forward, strafe] = soldierWalkSpeeds(walk);
        EXPECT_NEAR(forward, c.expectedForward, 1e-4f) << c.stance << " " << int(c.forward) << " " << c.walking;
        EXPECT_NEAR(strafe, c.expectedStrafe, 1e-4f);
    }
    // Forward and sideways together are no faster than the stance's speed.
    SoldierWalk both;
    both.forwardByte = 127;
    both.strafeByte = 127;
    Vec3 velocity = soldierWalkVelocity(both, Vec3(0, 0, 1), Vec3(1, 0, 0));
    EXPECT_NEAR(velocity.length(), 6.0f, 1e-4f);
    EXPECT_GT(velocity.x, 0.0f);
}

// x = k written at tick k for k = 0 .. 19.
TEST(SoldierMovement, LagCompensationRewindsThroughTheHistory)
{
    Vec3 history[16];
    int32_t next = 0;
    for (int k = 0; k < 20; ++k) {
        history[next] = Vec3(float(k), 0, 0);
        next = (next + 1) % 16;
    }
    auto rewound = [&](float seconds) { return rewindPosition(history, next, seconds, 30.0f).x; };
    EXPECT_NEAR(rewound(0.05f + 0.1f), 14.5f, 1e-3f);
    EXPECT_NEAR(rewound(0.2f + 0.1f), 10.0f, 1e-3f);
    EXPECT_NEAR(rewound(0.0f), 19.0f, 1e-3f);
    // Obvious fault: a rewind beyond the history, negative or undefined stays within 0 .. 14 ticks.
    EXPECT_NEAR(rewound(2.0f), 4.0f + 1.0f, 1e-3f);
    EXPECT_NEAR(rewound(1e30f), 5.0f, 1e-3f);
    EXPECT_NEAR(rewound(-3.0f), 19.0f, 1e-3f);
    EXPECT_NEAR(rewound(std::numeric_limits<float>::quiet_NaN()), 19.0f, 1e-3f);
    EXPECT_NEAR(rewound(std::numeric_limits<float>::infinity()), 5.0f, 1e-3f);
}
