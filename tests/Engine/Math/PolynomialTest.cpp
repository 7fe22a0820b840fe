// Polynomial arithmetic, the real roots of degrees 1 to 3 and the
// segment/triangle test of the collision meshes.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Math/Polynomial.h"
#include "Engine/Math/SegmentTriangle.h"

using namespace tovi::kov2;

namespace {

std::vector<float> roots(const Polynomial& p, std::vector<float> start = {})
{
    findRealRoots(p, start);
    return start;
}

void expectRoots(const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-4f) << "root " << i;
}

} // namespace

TEST(Polynomial, RootsOfCubicsComeInTheirOrder)
{
    expectRoots(roots(Polynomial::cubic(0, -1, 0, 1)), {1, 0, -1});
    // (x - 1)(x - 2)(x - 3)
    expectRoots(roots(Polynomial::cubic(-6, 11, -6, 1)), {3, 2, 1});
    // x^3 - 1 has one real root.
    expectRoots(roots(Polynomial::cubic(-1, 0, 0, 1)), {1});
}

TEST(Polynomial, VanishingLeadingCoefficientsLowerTheDegree)
{
    // 2x^2 - 8 as a cubic; 2x - 4 as a cubic and quadratic; constants have none.
    expectRoots(roots(Polynomial::cubic(-8, 0, 2, 0)), {-2, 2});
    expectRoots(roots(Polynomial::cubic(-4, 2, 0, 0)), {2});
    expectRoots(roots(Polynomial::cubic(5, 0, 0, 0)), {});
    expectRoots(roots(Polynomial::zero(4)), {});
    // The list is appended to, not cleared.
    expectRoots(roots(Polynomial::linear(-3, 1), {7}), {7, 3});
}

TEST(Polynomial, QuadraticDiscriminantLimit)
{
    // b^2 - 4ac exactly 0.00001 (c = 0): two roots; smaller: one.
    float b = 0.0f;
    float c2 = 1.0f;
    float c0 = -0.00001f / 4.0f;
    Polynomial exact = Polynomial::quadratic(c0, b, c2);
    float d = b * b - 4.0f * c2 * c0;
    ASSERT_EQ(d, 0.00001f);
    EXPECT_EQ(roots(exact).size(), 2u);
    EXPECT_EQ(roots(Polynomial::quadratic(-0.000001f, 0, 1)).size(), 1u);
    EXPECT_TRUE(roots(Polynomial::quadratic(1, 0, 1)).empty());
}

TEST(Polynomial, Arithmetic)
{
    Polynomial p = Polynomial::quadratic(1, 2, 3);
    EXPECT_EQ(p.derivative().coefficients(), (std::vector<float>{2, 6}));
    EXPECT_EQ(Polynomial::constant(5).derivative().coefficients(), (std::vector<float>{0}));
    // (1 + x) composed with (2x): 1 + 2x; a constant composes to itself.
    EXPECT_EQ(Polynomial::compose(Polynomial::linear(1, 1), Polynomial::linear(0, 2)).coefficients(),
              (std::vector<float>{1, 2}));
    EXPECT_EQ(Polynomial::compose(Polynomial::constant(4), Polynomial::linear(3, 2)).coefficients(),
              (std::vector<float>{4}));
    EXPECT_EQ(Polynomial::product(Polynomial::linear(1, 1), Polynomial::linear(-1, 1)).coefficients(),
              (std::vector<float>{-1, 0, 1}));
    Polynomial sum = Polynomial::constant(1);
    sum.addAssign(Polynomial::quadratic(1, 1, 1));
    EXPECT_EQ(sum.coefficients(), (std::vector<float>{2, 1, 1}));
    EXPECT_FLOAT_EQ(p.evaluate(2.0f), 17.0f);
    EXPECT_EQ(Polynomial().evaluate(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(signedPow(-8.0f, 1.0f / 3.0f), -2.0f);
}

namespace {

// The floor triangle y = 0 around the origin, facing up.
struct Floor {
    Vec3 a{-1, 0, -1};
    Vec3 b{0, 0, 1};
    Vec3 c{1, 0, -1};
    Vec3 n{0, 1, 0};
};

} // namespace

TEST(SegmentTriangle, HitsFromTheFrontOnly)
{
    Floor f;
    Vec3 hit;
    float depth = 1;
    float distance = 1;
    ASSERT_TRUE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, 1, 0), Vec3(0, -1, 0), hit, depth, distance, false));
    EXPECT_FLOAT_EQ(hit.y, 0.0f);
    EXPECT_FLOAT_EQ(depth, -1.0f);
    EXPECT_FLOAT_EQ(distance, -1.0f);
    // From behind, with either flag; the same point twice.
    for (bool twoSided : {false, true}) {
        EXPECT_FALSE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, -1, 0), Vec3(0, 1, 0), hit, depth, distance,
                                              twoSided));
        EXPECT_FALSE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, 1, 0), Vec3(0, 1, 0), hit, depth, distance,
                                              twoSided));
    }
}

TEST(SegmentTriangle, PlaneContactAndEdges)
{
    Floor f;
    Vec3 hit;
    float depth = 1;
    float distance = 1;
    // The end on the plane: a hit with depth and distance 0.
    ASSERT_TRUE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, 2, 0), Vec3(0, 0, 0), hit, depth, distance, false));
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(distance, 0.0f);
    // The start on the plane: none.
    EXPECT_FALSE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, 0, 0), Vec3(0, -2, 0), hit, depth, distance, false));
    // On an edge counts as inside; beyond it does not.
    EXPECT_TRUE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, 1, -1), Vec3(0, -1, -1), hit, depth, distance, false));
    EXPECT_FALSE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(0, 1, -1.1f), Vec3(0, -1, -1.1f), hit, depth, distance,
                                          false));
    // On the line through a and b but far beyond the triangle: outside.
    EXPECT_FALSE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(-3, 1, -5), Vec3(-3, -1, -5), hit, depth, distance,
                                          false));
    // A parallel segment above the plane never reaches it.
    EXPECT_FALSE(intersectSegmentTriangle(f.a, f.b, f.c, f.n, Vec3(-1, 1, 0), Vec3(1, 1, 0), hit, depth, distance, false));
}

TEST(SegmentTriangle, WallsAreTestedInTheirOwnPlane)
{
    // A wall facing +x (tested in y and z): hit at x = 0.
    Vec3 a(0, 0, -1), b(0, 2, 0), c(0, 0, 1), n(1, 0, 0);
    Vec3 hit;
    float depth = 0;
    float distance = 0;
    ASSERT_TRUE(intersectSegmentTriangle(a, b, c, n, Vec3(3, 0.5f, 0), Vec3(-1, 0.5f, 0), hit, depth, distance, false));
    EXPECT_FLOAT_EQ(hit.x, 0.0f);
    EXPECT_FLOAT_EQ(hit.y, 0.5f);
    EXPECT_FLOAT_EQ(depth, -1.0f);
    EXPECT_FLOAT_EQ(distance, -1.0f);
    EXPECT_FALSE(intersectSegmentTriangle(a, b, c, n, Vec3(3, 1.9f, 0.9f), Vec3(-1, 1.9f, 0.9f), hit, depth, distance,
                                          false));
}
