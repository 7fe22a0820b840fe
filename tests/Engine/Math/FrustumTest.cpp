/*
 * Checks the view frustum's planes, sphere test, corners and enclosing sphere, for perspective and
 * orthographic projection. Plane normals point outward, so a positive distance means outside. The
 * setters change the camera-space planes that getPlane() returns, while the sphere test uses world
 * planes that only transform() refreshes. Tests that ask about spheres therefore call transform()
 * first, if only with the identity.
 */
#include <gtest/gtest.h>

#include "Engine/Math/Frustum.h"
#include "Engine/Math/MathUtil.h"

#include <cmath>

using namespace tovi::kov2;

namespace {

void expectPlane(const Plane& p, const Vec3& normal, float d, const char* what)
{
    EXPECT_NEAR(p.normal.x, normal.x, 1e-6f) << what;
    EXPECT_NEAR(p.normal.y, normal.y, 1e-6f) << what;
    EXPECT_NEAR(p.normal.z, normal.z, 1e-6f) << what;
    EXPECT_NEAR(p.d, d, 1e-5f) << what;
}

// Applies the identity so that world space equals camera space and the world-space queries can be
// used right away.
Frustum perspective(float fov, float aspect, float nearDistance, float farDistance)
{
    Frustum f;
    f.setPerspective(fov, aspect, nearDistance, farDistance);
    f.transform(Mat4::identity());
    return f;
}

} // namespace

TEST(Plane, BothSetForms)
{
    Plane p;
    // From a normal and a point, d = -dot(normal, point) = -2. The distance of (0, 5, 0) is then 5
    // - 2 = 3.
    p.set(Vec3(0, 1, 0), Vec3(5, 2, -3));
    EXPECT_EQ(p.d, -2.0f);
    EXPECT_EQ(p.distance(Vec3(0, 5, 0)), 3.0f);
    // In this form the normal is brought to unit length, but d is stored as given and not divided
    // by 4.
    p.set(Vec3(0, 0, 4), 1.5f);
    EXPECT_EQ(p.normal, Vec3(0, 0, 1));
    EXPECT_EQ(p.d, 1.5f);
}

TEST(Frustum, PerspectivePlanes)
{
    Frustum f;
    // Vertical half angle 30 degrees; aspect 2 halves the horizontal one.
    f.setPerspective(c_pi / 3, 2.0f, 0.5f, 100.0f);
    float sa = std::sin(c_pi / 6), ca = std::cos(c_pi / 6);
    // The aspect divides the angle itself, not its tangent: 30 / 2 = 15 degrees, which is c_pi /
    // 12.
    float sb = std::sin(c_pi / 12), cb = std::cos(c_pi / 12);
    expectPlane(f.getPlane(FPLeft), Vec3(-cb, 0, -sb), 0, "left");
    expectPlane(f.getPlane(FPRight), Vec3(cb, 0, -sb), 0, "right");
    expectPlane(f.getPlane(FPTop), Vec3(0, ca, -sa), 0, "top");
    expectPlane(f.getPlane(FPBottom), Vec3(0, -ca, -sa), 0, "bottom");
    // With the outward normal (0, 0, -1) the distance is 0.5 - z, positive for points nearer than
    // 0.5.
    expectPlane(f.getPlane(FPNear), Vec3(0, 0, -1), 0.5f, "near");
    expectPlane(f.getPlane(FPFar), Vec3(0, 0, 1), -100.0f, "far");
    EXPECT_EQ(f.getNear(), 0.5f);
    EXPECT_EQ(f.getFar(), 100.0f);
}

TEST(Frustum, SetNearAndFarIgnoreNonPositiveValues)
{
    Frustum f;
    f.setPerspective(1.0f, 1.0f, 1.0f, 50.0f);
    // Neither call may touch the stored distance or the plane made from it, so both are checked.
    f.setNear(0.0f);
    f.setFar(-5.0f);
    EXPECT_EQ(f.getNear(), 1.0f);
    EXPECT_EQ(f.getFar(), 50.0f);
    expectPlane(f.getPlane(FPNear), Vec3(0, 0, -1), 1.0f, "near");
    expectPlane(f.getPlane(FPFar), Vec3(0, 0, 1), -50.0f, "far");

    f.setNear(2.0f);
    f.setFar(80.0f);
    expectPlane(f.getPlane(FPNear), Vec3(0, 0, -1), 2.0f, "near");
    expectPlane(f.getPlane(FPFar), Vec3(0, 0, 1), -80.0f, "far");

    // setProjection keeps the stored distances.
    f.setProjection(2.0f, 1.0f);
    EXPECT_EQ(f.getNear(), 2.0f);
    expectPlane(f.getPlane(FPFar), Vec3(0, 0, 1), -80.0f, "far after setProjection");
}

TEST(Frustum, SphereTestBoundaries)
{
    Frustum f = perspective(c_pi / 2, 1.0f, 1.0f, 10.0f);
    struct Case {
        Vec3 center;
        float radius;
        bool inside;
    } cases[] = {
        {{0, 0, 5}, 0.0f, true},
        {{0, 0, 1}, 0.0f, true},     // on the near plane
        {{0, 0, 0.5f}, 0.5f, true},  // outside by exactly its radius
        {{0, 0, 0.5f}, 0.49f, false},
        {{0, 0, 10.5f}, 0.5f, true},
        {{0, 0, 11}, 0.5f, false},
        {{0, 0, -5}, 1.0f, false},   // behind the camera
        {{20, 0, 5}, 1.0f, false},   // beyond the right plane
        {{0, -20, 5}, 1.0f, false},  // below
        {{20, 0, 5}, 20.0f, true},   // straddling
    };
    // A sphere counts as inside until its distance from some plane exceeds its radius; equality
    // still passes. The side planes lie at 45 degrees, so (20, 0, 5) is (20 - 5) * 0.707 = 10.6
    // beyond the right one: radius 1 fails and radius 20 passes.
    for (const Case& c : cases)
        EXPECT_EQ(f.isSphereInside(c.center, c.radius), c.inside) << c.center << " r " << c.radius;
}

TEST(Frustum, TestUsesWorldPlanesOfTheLastTransform)
{
    Frustum f;
    f.setPerspective(c_pi / 2, 1.0f, 1.0f, 10.0f);
    Mat4 camera;
    camera.setRotationY(90.0f); // looking along +x
    camera.setRow(3, Vec3(100, 0, 0));
    f.transform(camera);
    EXPECT_EQ(f.getPosition(), Vec3(100, 0, 0));
    // From x = 100 looking along +x, the view covers x = 101 to 110. So 105 is in view and 95 is
    // behind, and (0, 0, 5), which an unmoved camera would see, is out.
    EXPECT_TRUE(f.isSphereInside(Vec3(105, 0, 0), 0.1f));
    EXPECT_FALSE(f.isSphereInside(Vec3(95, 0, 0), 0.1f));
    EXPECT_FALSE(f.isSphereInside(Vec3(0, 0, 5), 0.1f));

    // Camera-space changes take effect at the next transform only.
    f.setFar(3.0f);
    EXPECT_TRUE(f.isSphereInside(Vec3(105, 0, 0), 0.1f));
    f.transform(camera);
    // The far plane now stands at x = 103, and 105 is 2 beyond it, more than the radius.
    EXPECT_FALSE(f.isSphereInside(Vec3(105, 0, 0), 0.1f));
}

TEST(Frustum, PerspectiveCorners)
{
    Frustum f = perspective(c_pi / 3, 1.5f, 2.0f, 20.0f);
    f.computeCorners();
    float sx = std::sin(c_pi / 6 / 1.5f), sy = std::sin(c_pi / 6);
    const float depths[] = {2.0f, 20.0f};
    for (int i = 0; i < 8; ++i) {
        // The corner index decodes as near or far (i / 4), then the sign of x, then the sign of y.
        // Corner 6, for instance, is far, at positive x and negative y.
        float z = depths[i / 4];
        float xs = (i % 4) < 2 ? -1.0f : 1.0f;
        float ys = (i % 2) == 0 ? -1.0f : 1.0f;
        const Vec3& c = f.getCorner(i);
        EXPECT_NEAR(c.x, xs * sx * z, 1e-5f) << i;
        EXPECT_NEAR(c.y, ys * sy * z, 1e-5f) << i;
        EXPECT_EQ(c.z, z) << i;
        EXPECT_EQ(f.getWorldCorner(i), c) << i;
    }
}

TEST(Frustum, CenterMovesWithTranslationAndKeepsRadius)
{
    Frustum f = perspective(1.2f, 1.0f, 1.0f, 30.0f);
    Vec3 c0;
    float r0 = 0;
    f.getCenter(c0, r0);
    // The centre lies midway between the near and far distances: (1 + 30) / 2 = 15.5. Half the
    // depth is 14.5, and the radius must exceed that because the corners also lie off the axis.
    EXPECT_NEAR(c0.z, 15.5f, 1e-5f);
    EXPECT_GT(r0, 14.5f);

    Mat4 moved = Mat4::identity();
    moved.setRow(3, Vec3(3, -4, 5));
    // Moving the camera must carry the centre along by the same offset and leave the size alone.
    f.transform(moved);
    Vec3 c1;
    float r1 = 0;
    f.getCenter(c1, r1);
    EXPECT_NEAR(distanceSquared(c1, c0 + Vec3(3, -4, 5)), 0.0f, 1e-8f);
    EXPECT_NEAR(r1, r0, 1e-5f);
}

TEST(Frustum, OrthographicBox)
{
    Frustum f;
    // Width 4 and height 2 put the side planes 2 and 1 away from the axis.
    f.setOrthographic(4.0f, 2.0f, 1.0f, 10.0f);
    expectPlane(f.getPlane(FPNear), Vec3(0, 0, -1), -1.0f, "near");
    expectPlane(f.getPlane(FPFar), Vec3(0, 0, 1), -10.0f, "far");
    expectPlane(f.getPlane(FPLeft), Vec3(-1, 0, 0), -2.0f, "left");
    expectPlane(f.getPlane(FPRight), Vec3(1, 0, 0), -2.0f, "right");
    expectPlane(f.getPlane(FPTop), Vec3(0, 1, 0), -1.0f, "top");
    expectPlane(f.getPlane(FPBottom), Vec3(0, -1, 0), -1.0f, "bottom");
    f.transform(Mat4::identity());
    // The box reaches from z = -near to z = far.
    EXPECT_TRUE(f.isSphereInside(Vec3(0, 0, -0.9f), 0.0f));
    EXPECT_FALSE(f.isSphereInside(Vec3(0, 0, -1.1f), 0.0f));
    // Just inside the right, top and far planes at once.
    EXPECT_TRUE(f.isSphereInside(Vec3(1.9f, 0.9f, 9.9f), 0.0f));
    EXPECT_FALSE(f.isSphereInside(Vec3(2.1f, 0, 5), 0.0f));
    f.computeCorners();
    // The corners run the other way from the perspective ones: corner 0 has positive x and y,
    // corner 7 negative.
    EXPECT_EQ(f.getCorner(0), Vec3(2, 1, 1));
    EXPECT_EQ(f.getCorner(7), Vec3(-2, -1, 10));
}
