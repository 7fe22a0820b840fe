#include <gtest/gtest.h>

#include <vector>

#include "Engine/GeomBase/BSpline.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

void expectNear(const Vec3& got, const Vec3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

} // namespace

// The camera path: a looped cubic through four points runs from the first
// point to the last, and wraps past its ends.
TEST(BSpline, LoopedCubicThroughFourPointsStartsAndEndsOnItsPoints)
{
    const std::vector<Vec3> points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}};
    BSpline spline;
    ASSERT_TRUE(spline.build(3, points, 10, true));
    EXPECT_EQ(spline.getSegmentCount(), 1);
    float length = spline.getLength();
    EXPECT_GT(length, 14.0f);
    CurveCursor* cursor = spline.createCursor();
    spline.resetCursor(cursor, true);
    Vec3 point;
    spline.getPointAtLength(point, 0.0f, cursor);
    expectNear(point, points[0]);
    spline.getPointAtLength(point, length, cursor);
    expectNear(point, points[3]);
    Vec3 tangent;
    spline.getTangentAtLength(tangent, 0.0f, cursor);
    expectNear(tangent, Vec3(30, 0, 0)); // 3 x (P1 - P0), not normalised
    // Looped: s = length + 1 is s = 1, u = -0.5 is u = 0.5.
    Vec3 wrapped;
    spline.getPointAtLength(wrapped, length + 1.0f, nullptr);
    spline.getPointAtLength(point, 1.0f, nullptr);
    expectNear(wrapped, point);
    spline.getPoint(wrapped, -0.5f);
    spline.getPoint(point, 0.5f);
    expectNear(wrapped, point);
    EXPECT_NEAR(spline.uniformToLength(1.0f), length, 1e-4f);
    cursor->destroy();

    EXPECT_FALSE(spline.build(3, {points[0], points[1], points[2]}, 10, true));
}

// Segments of a clamped cubic: the curve passes through its end points and
// each segment joins the next.
TEST(BSpline, SegmentsJoinAndTheMirroredEndsMatchTheCurve)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 9; ++i)
        points.emplace_back(float(i * 3), float((i * 7) % 5), float(i % 2));
    BSpline spline;
    ASSERT_TRUE(spline.build(3, points, 8, false));
    ASSERT_EQ(spline.getSegmentCount(), 6);
    Vec3 a, b;
    spline.getPoint(a, 0.0f);
    expectNear(a, points.front());
    spline.getPoint(a, 6.0f);
    expectNear(a, points.back());
    for (int segment = 1; segment < 6; ++segment) {
        spline.getPoint(a, float(segment) - 1e-6f);
        spline.getPoint(b, float(segment));
        expectNear(a, b);
    }
}

// A query far from the cursor, the start and the end walks seven entries,
// then takes the binary search; a near one finds its entry by walking.
TEST(BSpline, TheCursorFallsBackToTheBinarySearchAfterSevenMisses)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 10; ++i)
        points.emplace_back(float(i), 0.0f, 0.0f);
    BSpline spline;
    ASSERT_TRUE(spline.buildSimple(1, points, 10, false)); // 90 entries, 0.1 long each
    CurveCursor* cursor = spline.createCursor();
    spline.setCursorByUniform(cursor, 3.0f);
    EXPECT_NEAR(spline.getCursorLength(cursor), 3.0f, 1e-4f);
    uint32_t searches = spline.getBinarySearchCount();
    EXPECT_NEAR(spline.lengthToUniform(3.45f, cursor), 3.45f, 1e-4f);
    EXPECT_EQ(spline.getBinarySearchCount(), searches);
    EXPECT_NEAR(spline.lengthToUniform(4.55f, cursor), 4.55f, 1e-4f);
    EXPECT_EQ(spline.getBinarySearchCount(), searches + 1);
    // Nearer the end than the cursor: walked from the last entry.
    EXPECT_NEAR(spline.lengthToUniform(8.85f, cursor), 8.85f, 1e-4f);
    EXPECT_EQ(spline.getBinarySearchCount(), searches + 1);
    cursor->destroy();
}
