// Bearings in the ground plane, including targets on the axes through the
// first position.
#include <gtest/gtest.h>

#include "TWMenu/HeadingAngle.h"

using tovi::kov2::Vec3;
using tovi::tw::getHeadingAngle;

TEST(HeadingAngle, GrowsFromMinusXThroughPlusZAndGivesTheAxesTheirOwnAngles)
{
    const float pi = 3.14159274f;
    struct Case {
        float x, z;
        float angle;
    };
    // From (10, 10); y never counts.
    const Case cases[] = {
        {0, 20, pi / 4},     {20, 20, 3 * pi / 4}, {20, 0, 5 * pi / 4},     {0, 0, 7 * pi / 4},
        {10 - 1.7320508f, 11, pi / 6},                // 30 degrees past -x toward +z
        {0, 10, 0},          {10, 20, pi / 2},     {20, 10, pi},            {10, 0, 3 * pi / 2},
        {10, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(getHeadingAngle(Vec3(10, 5, 10), Vec3(c.x, -40, c.z)), c.angle, 1e-5f) << c.x << " " << c.z;
}
