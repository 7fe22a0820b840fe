// The AI's plane helpers: projections, grid points, perpendiculars,
// rotations and line intersections.
#include <gtest/gtest.h>

#include <numbers>

#include "AIUtils/AIVector.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

TEST(AIVector, PlanesGridPointsAndPerpendiculars)
{
    const Vec3 v(1.0f, 2.0f, 3.0f);
    // The second component of the projected vector holds z, not the height.
    EXPECT_EQ(AI::projectXZ(v).x, 1.0f);
    EXPECT_EQ(AI::projectXZ(v).y, 3.0f);
    // Projecting onto YZ loses x, so the way back can only fill it with 0: (1, 2, 3) returns as
    // (0, 2, 3).
    const Vec3 back = AI::unproject(AI::project(v, AI::Plane::YZ), AI::Plane::YZ);
    EXPECT_EQ(back.x, 0.0f);
    EXPECT_EQ(back.y, 2.0f);
    EXPECT_EQ(back.z, 3.0f);
    // Coordinates are cut toward zero, not floored: -1.5 gives -1, where flooring would give -2.
    EXPECT_EQ(AI::toGridPoint(Vec2(-1.5f, 2.7f)), (AI::GridPoint{-1, 0, 2}));
    // This perpendicular turns clockwise, the opposite way to a positive angle in rotate2d.
    const Vec2 p = AI::perpendicular2d(Vec2(1.0f, 0.0f));
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, -1.0f);
    EXPECT_EQ(AI::swapXZ(v).x, 3.0f);
    // The heights 9 and -5 are left out: sqrt(3 * 3 + 4 * 4) = 5.
    EXPECT_FLOAT_EQ(AI::distance(Vec3(0.0f, 9.0f, 0.0f), Vec3(3.0f, -5.0f, 4.0f)), 5.0f);
    // The Vec2's second component goes to z, 3 + 20 = 23, and the height stays.
    const Vec3 moved = AI::add2d(v, Vec2(10.0f, 20.0f));
    EXPECT_EQ(moved.x, 11.0f);
    EXPECT_EQ(moved.y, 2.0f);
    EXPECT_EQ(moved.z, 23.0f);
}

TEST(AIVector, RotationIsCounterClockwiseAndDropsTheThirdComponent)
{
    // A quarter turn takes +x to +z. The height 7 comes back as 0, so a caller that needs it must
    // restore it.
    const Vec3 r = AI::rotate2d(Vec3(1.0f, 7.0f, 0.0f), std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_NEAR(r.z, 1.0f, 1e-6f);
}

TEST(AIVector, IntersectLinesMeetsOnBothLinesAndRefusesParallelOnes)
{
    // The first line runs through the origin along a, the second through p along b. In the first
    // case (4, 2) is twice a, and also p plus one b.
    struct Case {
        Vec2 a, b, p;
        bool meets;
        Vec2 at;
    };
    const Case cases[] = {
        {{2.0f, 1.0f}, {0.0f, 1.0f}, {4.0f, 1.0f}, true, {4.0f, 2.0f}},
        {{1.0f, 0.0f}, {0.0f, 1.0f}, {3.0f, -2.0f}, true, {3.0f, 0.0f}}, // a with y 0 needs no division by it
        {{1.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 5.0f}, false, {}},
        {{1.0f, 1.0f}, {-3.0f, -3.0f}, {0.0f, 2.0f}, false, {}},
    };
    for (const Case& c : cases) {
        // A marker no case expects, so a write on the parallel cases would show.
        Vec2 out(-7.0f, -7.0f);
        EXPECT_EQ(AI::intersectLines2d(c.a, c.b, c.p, out), c.meets);
        if (c.meets) {
            EXPECT_FLOAT_EQ(out.x, c.at.x);
            EXPECT_FLOAT_EQ(out.y, c.at.y);
        } else {
            EXPECT_EQ(out.x, -7.0f); // untouched
        }
    }
}

} // namespace
