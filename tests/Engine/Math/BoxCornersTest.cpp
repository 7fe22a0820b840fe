/*
 * Exercises the eight-corner form of a box: its corner order, transformation, visibility against a
 * frustum and overlap with another turned box. It also covers the segment distance, 2D
 * normalisation and the stale flag of BoundingBox. Boxes are built from bounds and then moved by a
 * matrix, and the tables hold cases on both sides of each limit.
 */
#include <gtest/gtest.h>

#include "Engine/Math/BoxCorners.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/MathUtil.h"

#include <cmath>

using namespace tovi::kov2;

namespace {

BoundingBox box(const Vec3& min, const Vec3& max)
{
    BoundingBox b;
    b.setMin(min);
    b.setMax(max);
    return b;
}

// A cube of side 1 turned about its own centre and then moved along x. The angle is in degrees.
BoxCorners unitCubeAt(float x, float rotationY = 0.0f)
{
    BoxCorners c(box(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)));
    Mat4 m;
    m.setIdentity();
    m.setRotationY(rotationY);
    // Row 3 holds the position. Points are rotated before it is added, so the turn does not swing
    // the cube around the origin.
    m.setRow(3, Vec3(x, 0, 0));
    c.transform(m);
    return c;
}

} // namespace

TEST(BoxCorners, CornerOrderAndExtents)
{
    BoxCorners c(box(Vec3(-1, -2, -3), Vec3(1, 2, 3)));
    // The index is made of bits: 4 picks the maximum x, 2 the maximum y and 1 the maximum z. So 5
    // = 4 + 1 gives (1, -2, 3).
    EXPECT_EQ(c.corners[5], Vec3(1, -2, 3));
    EXPECT_EQ(c.corners[6], Vec3(1, 2, -3));
    EXPECT_EQ(c.corners[0], Vec3(-1, -2, -3));
    EXPECT_EQ(c.corners[7], Vec3(1, 2, 3));
    EXPECT_EQ(c.getMin(), Vec3(-1, -2, -3));
    EXPECT_EQ(c.getMax(), Vec3(1, 2, 3));
    EXPECT_EQ(c.getCenter(), Vec3(0, 0, 0));

    Mat4 m;
    m.setIdentity();
    m.setRotationY(90.0f);
    m.setRow(3, Vec3(10, 0, 0));
    c.transform(m);
    // A quarter turn about y swaps the x and z extents: half-width 3 around x = 10 gives 7 to 13,
    // and z shrinks to 1.
    EXPECT_NEAR(c.getMin().x, 7.0f, 1e-5f);
    EXPECT_NEAR(c.getMax().x, 13.0f, 1e-5f);
    EXPECT_NEAR(c.getMax().z, 1.0f, 1e-5f);
}

TEST(BoxCorners, FrustumTestRejectsOnlyBoxesOutsideOnePlane)
{
    Frustum f;
    f.setPerspective(c_pi / 2, 1.0f, 1.0f, 100.0f);
    f.transform(Mat4::identity());
    const struct {
        const char* what;
        Vec3 min, max;
        bool visible;
    } cases[] = {
        {"inside", Vec3(-1, -1, 10), Vec3(1, 1, 12), true},
        {"straddling the far plane", Vec3(-1, -1, 90), Vec3(1, 1, 110), true},
        {"behind the near plane", Vec3(-1, -1, -5), Vec3(1, 1, 0.5f), false},
        {"beyond the far plane", Vec3(-1, -1, 101), Vec3(1, 1, 120), false},
        {"left of the view", Vec3(-50, -1, 10), Vec3(-20, 1, 12), false},
        // Past the edge of the top and far planes, but not wholly outside either.
        {"past an edge", Vec3(-1, 101, 99), Vec3(1, 120, 102), true},
    };
    // A box is rejected only if all its corners are outside one and the same plane. In the last
    // case the corner y = 101, z = 102 is within the 45 degree top plane and z = 99 is within the
    // far plane, so neither plane rejects it. A true result therefore means "may be visible".
    for (const auto& c : cases)
        EXPECT_EQ(BoxCorners(box(c.min, c.max)).isNotFullyOutside(f), c.visible) << c.what;
    // The result has one bit for each plane the point is outside of, and several can be set: (0,
    // 110, 105) is above y = z and beyond 100.
    EXPECT_EQ(f.classifyPoint(Vec3(0, 0, 0.5f)), 1u << FPNear);
    EXPECT_EQ(f.classifyPoint(Vec3(0, 110, 105)), (1u << FPTop) | (1u << FPFar));
}

TEST(BoxCorners, OverlapOfOrientedBoxes)
{
    const struct {
        const char* what;
        float x, rotation;
        bool overlap;
    } cases[] = {
        {"touching", 1.0f, 0.0f, true},
        {"apart", 1.01f, 0.0f, false},
        {"turned into reach", 1.15f, 45.0f, true},
        {"turned but apart", 1.25f, 45.0f, false},
        {"same place", 0.0f, 30.0f, true},
    };
    // Turned by 45 degrees, the cube reaches 0.707 along x instead of 0.5, so the two meet up to a
    // distance of about 1.207: 1.15 overlaps and 1.25 does not. Exact contact counts as overlap.
    // Both orders are tried because the answer must not depend on which box asks.
    for (const auto& c : cases) {
        EXPECT_EQ(unitCubeAt(0).overlaps(unitCubeAt(c.x, c.rotation)), c.overlap) << c.what;
        EXPECT_EQ(unitCubeAt(c.x, c.rotation).overlaps(unitCubeAt(0)), c.overlap) << c.what;
    }
}

TEST(SegmentDistance, CrossingParallelAndSkewSegments)
{
    const struct {
        const char* what;
        Vec3 p0, p1, q0, q1;
        float squared;
    } cases[] = {
        {"parallel one apart, overlapping", Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(1, 1, 0), Vec3(3, 1, 0), 1.0f},
        {"parallel, end to end", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(3, 0, 0), Vec3(4, 0, 0), 4.0f},
        {"crossing", Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), 0.0f},
        {"skew above", Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, -1, 2), Vec3(0, 1, 2), 4.0f},
        {"skew, past an end", Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(3, -1, 0), Vec3(3, 1, 0), 4.0f},
        {"point and segment", Vec3(0, 3, 0), Vec3(0, 3, 0), Vec3(-1, 0, 0), Vec3(1, 0, 0), 9.0f},
        {"two points", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(0, 0, 2), 4.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(segmentSegmentDistanceSquared(c.p0, c.p1, c.q0, c.q1), c.squared, 1e-5f) << c.what;
        // Swapping the segments and reversing their ends must leave the distance unchanged.
        EXPECT_NEAR(segmentSegmentDistanceSquared(c.q1, c.q0, c.p1, c.p0), c.squared, 1e-5f) << c.what;
    }
}

TEST(Vec2Normalize, ZeroUnitAndOrdinaryVectors)
{
    Vec2 zero(0, 0);
    // A zero vector has no direction, so it is reported by the return value.
    EXPECT_EQ(zero.normalize(), c_mathZeroVector);
    Vec2 v(3, 4);
    EXPECT_EQ(v.normalize(), c_mathOk);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    Vec2 unit(1, 0);
    EXPECT_EQ(unit.normalize(), c_mathOk);
    EXPECT_EQ(unit, Vec2(1, 0));
}

TEST(BoundingBox, SettingOneBoundMarksTheRadiiStale)
{
    BoundingBox b = box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    EXPECT_NEAR(b.getCenterRadius(), std::sqrt(3.0f), 1e-6f);
    b.setMax(Vec3(3, 3, 3));
    EXPECT_TRUE(b.changed);
    // The centre radius is half the diagonal: with size 4 on each axis, sqrt(4 + 4 + 4) = 2 *
    // sqrt(3).
    EXPECT_NEAR(b.getCenterRadius(), 2 * std::sqrt(3.0f), 1e-5f);
    EXPECT_EQ(b.getSize(), Vec3(4, 4, 4));
}
