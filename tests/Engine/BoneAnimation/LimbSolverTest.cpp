/*
 * Checks the two-bone limb solver and its quaternion helpers with plain numbers, without a
 * skeleton. The limb cases pass through solve(), which runs the solver and keeps both rotations
 * with the turned upper bone and the vector to the target; reached() then rebuilds the end of the
 * limb from them. Results are therefore judged by where the limb ends up, not by particular
 * quaternion values. Everything rebuilt this way is relative to the upper joint. Degenerate input
 * is checked directly on the solver's outputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/BoneAnimation/LimbSolver.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

constexpr double c_pi = 3.141592653589793;

Point3d point(double x, double y, double z) { return {x, y, z, 1.0}; }

Vec3d minus(const Point3d& a, const Point3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3d plus(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void expectNear(const Vec3d& a, const Vec3d& b, double eps = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Compares exactly: the solver has to hand back the identity itself, not a rotation that is merely
// close to it. The negated quaternion, which turns nothing either, would not pass.
bool isIdentity(const Quatd& q) { return q.x == 0.0 && q.y == 0.0 && q.z == 0.0 && q.w == 1.0; }

struct Solved {
    Quatd upper;
    Quatd middle;
    Vec3d a; // the upper bone after the upper rotation
    Vec3d c; // upper joint to target
};

// The limb U-M-E solved towards T; the end reached by bending the lower
// bone with the middle rotation and turning the whole chain with the upper.
Solved solve(const Point3d& u, const Point3d& m, const Point3d& e, const Point3d& t, const Vec3d& pole = {})
{
    // The target is stored relative to the upper joint, as is everything reached() returns, so the
    // two can be compared directly.
    Solved s;
    solveTwoBoneLimbD(u, m, e, t, pole, 0.0, s.upper, s.middle);
    s.a = rotate(s.upper, minus(m, u));
    s.c = minus(t, u);
    return s;
}

Vec3d reached(const Point3d& m, const Point3d& e, const Solved& s)
{
    // The middle rotation applies to the lower bone first and the upper one to the result, since
    // the upper joint carries the whole chain. s.a already contains the upper rotation and must
    // not be turned again.
    return plus(s.a, rotate(s.upper, rotate(s.middle, minus(e, m))));
}

double length(const Vec3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

TEST(LimbSolver, ShortestArcOfOppositeXVectorsTurnsPiAboutY)
{
    // Opposite vectors have a zero cross product and so no axis of their own; this pins the choice
    // of Y for the X direction.
    Quatd q = shortestArc({1, 0, 0}, {-1, 0, 0});
    Vec3d axis;
    double angle = 0.0;
    ASSERT_TRUE(toAxisAngle(q, axis, angle));
    EXPECT_NEAR(angle, c_pi, 1e-12);
    expectNear(axis, {0, 1, 0});
    expectNear(rotate(q, {1, 0, 0}), {-1, 0, 0});
    // A zero vector has no direction, and the result is no turn at all.
    EXPECT_TRUE(isIdentity(shortestArc({0, 0, 0}, {1, 0, 0})));
}

TEST(LimbSolver, QuaternionMatrixRotatesRowVectors)
{
    Quatd q = axisAngle({0, 0, 2}, c_pi / 2); // the axis length is divided out
    Mat4d m = quatToMatrix(q);
    // With row vectors, (1,0,0) times the matrix is its first row, so that row must equal the
    // rotated x axis. A transposed matrix would give (0,-1,0) here instead of (0,1,0).
    expectNear({m.m[0][0], m.m[0][1], m.m[0][2]}, rotate(q, {1, 0, 0}));
    expectNear(rotate(q, {1, 0, 0}), {0, 1, 0});
    // An axis this short counts as none: the angle of 1 is ignored.
    EXPECT_TRUE(isIdentity(axisAngle({1e-6, 0, 0}, 1.0)));
}

TEST(LimbSolver, TargetInReachIsReached)
{
    // Both bones are about 1.02 long, so the limb reaches about 2.04. The targets lie about 1.55,
    // 1.5 and 1.06 away, and equal bones have no inner limit.
    const Point3d u = point(0, 0, 0), m = point(1, 0.2, 0), e = point(2, 0, 0);
    for (const Point3d& t : {point(1.2, 0.9, 0.4), point(0.5, -1.0, 1.0), point(-1.0, 0.3, 0.2)}) {
        Solved s = solve(u, m, e, t);
        expectNear(reached(m, e, s), s.c, 1e-9);
    }
}

TEST(LimbSolver, OutOfReachStraightensTooCloseFolds)
{
    const Point3d u = point(0, 0, 0), m = point(1, 0.5, 0), e = point(2, 0, 0);
    const double lenA = length(minus(m, u)), lenB = length(minus(e, m));

    // The bones are about 1.118 each, so the end stops near 2.236 on the line to a target 10 away.
    Solved far = solve(u, m, e, point(0, 10, 0));
    Vec3d end = reached(m, e, far);
    EXPECT_NEAR(length(end), lenA + lenB, 1e-9);
    EXPECT_NEAR(end.x / length(end), 0.0, 1e-9); // pointed at the target
    EXPECT_NEAR(end.y / length(end), 1.0, 1e-9);

    // The target sits on the upper joint, which gives no direction. Equal bones fold completely
    // and the end comes back to distance 0.
    Solved folded = solve(u, m, e, point(0, 0, 0));
    EXPECT_NEAR(length(reached(m, e, folded)), std::fabs(lenA - lenB), 1e-9);
}

TEST(LimbSolver, StraightChainOnlySwings)
{
    // A straight limb defines no plane to bend in, so the middle stays unturned even though the
    // target at 1.5 is nearer than the full length of 2. Only the direction is met.
    Solved s = solve(point(0, 0, 0), point(1, 0, 0), point(2, 0, 0), point(0, 1.5, 0));
    EXPECT_TRUE(isIdentity(s.middle));
    expectNear(s.a, {0, 1, 0});
}

TEST(LimbSolver, PoleTwistsTheBendTowardsIt)
{
    const Point3d u = point(0, 0, 0), m = point(1, 0.5, 0), e = point(2, 0, 0), t = point(1.5, 0, 0);
    Solved plain = solve(u, m, e, t);
    EXPECT_GT(plain.a.y, 0.0);
    // The pole turns the limb about the line to the target, so the end stays put while the middle
    // joint moves from about (0.75, 0.83, 0) to (0.75, 0, -0.83).
    Solved twisted = solve(u, m, e, t, {0, 0, -1});
    expectNear(reached(m, e, twisted), twisted.c, 1e-9);
    EXPECT_NEAR(twisted.a.y, 0.0, 1e-9);
    EXPECT_LT(twisted.a.z, 0.0);
}

// A bone of zero length or an end on the upper joint makes the formulas
// divide by zero: the limb is left as it is, with no NaN.
TEST(LimbSolver, DegenerateChainsGiveIdentityRotations)
{
    const struct {
        const char* what;
        Point3d u, m, e;
    } cases[] = {
        {"upper bone of zero length", point(1, 1, 1), point(1, 1, 1), point(2, 1, 1)},
        {"lower bone of zero length", point(0, 0, 0), point(1, 0, 0), point(1, 0, 0)},
        {"end on the upper joint", point(0, 0, 0), point(1, 0, 0), point(0, 0, 0)},
        {"not finite", point(0, 0, 0), point(NAN, 0, 0), point(2, 0, 0)},
    };
    for (const auto& c : cases) {
        // Filled with values that are no identity, so the check proves that the solver writes both
        // outputs even when it gives up.
        Quatd upper{1, 2, 3, 4}, middle{1, 2, 3, 4};
        solveTwoBoneLimbD(c.u, c.m, c.e, point(0, 2, 0), {}, 0.0, upper, middle);
        EXPECT_TRUE(isIdentity(upper)) << c.what;
        EXPECT_TRUE(isIdentity(middle)) << c.what;
    }
    // The single-precision version returns matrices. All sixteen entries are compared exactly, and
    // a NaN would fail because it equals nothing.
    Mat4 upper, middle;
    solveTwoBoneLimb(Vec3(), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1), upper, middle);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(upper.m[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(middle.m[i][j], i == j ? 1.0f : 0.0f);
        }
}
