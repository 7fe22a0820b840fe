/*
 * Checks the vector types: their slash-separated text form, normalising with its result codes, the
 * products and other operations, and orthonormalizeBasis(). The text tests go through standard
 * streams, so precision, skipped blanks and the fail state follow stream rules. Degenerate input
 * is expected to give a result code or a zero vector, not NaN.
 */
#include <gtest/gtest.h>

#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Vector.h"

#include <sstream>

using namespace tovi::kov2;

namespace {
template <class V>
std::string toText(const V& v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}
} // namespace

TEST(VectorText, WritesComponentsSeparatedBySlash)
{
    EXPECT_EQ(toText(Vec3(1.0f, 2.5f, 0.0f)), "1/2.5/0");
    EXPECT_EQ(toText(Vec3(-1.0f, 1e-7f, 123456789.0f)), "-1/1e-07/1.23457e+08");
    // Six significant digits are kept, not six decimals, so 98765.4321 loses all but one decimal
    // while -0.000123456 keeps every digit.
    EXPECT_EQ(toText(Vec3(1.23456789f, -0.000123456f, 98765.4321f)), "1.23457/-0.000123456/98765.4");
    EXPECT_EQ(toText(Vec2(0.5f, -3.0f)), "0.5/-3");
    EXPECT_EQ(toText(Vec4(1.0f, 2.0f, 3.0f, 4.0f)), "1/2/3/4");
}

TEST(VectorText, ReadsAnyNonBlankSeparator)
{
    struct Case {
        const char* text;
        Vec3 expected;
        bool ok;
    } cases[] = {
        {"1/2/3", {1, 2, 3}, true},
        {"1,2,3", {1, 2, 3}, true},
        {"  -1.5 / 2e3 /0.25", {-1.5f, 2000, 0.25f}, true},
        // The separator read takes the "2" itself.
        {"1 2 3", {1, 3, 0}, false},
        {"1/2", {1, 2, 0}, false},
        {"abc", {0, 0, 0}, false},
        {"", {0, 0, 0}, false},
        {"4/x/6", {4, 0, 0}, false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // Starting from 9 shows that a failed read still overwrites the whole vector: the
        // component that fails and those after it become 0. In "1 2 3" the separator takes the 2,
        // y reads 3, and nothing is left for z.
        Vec3 v(9, 9, 9);
        in >> v;
        EXPECT_EQ(v, c.expected) << c.text << " read as " << v;
        EXPECT_EQ(!in.fail(), c.ok) << c.text;
    }
}

TEST(VectorText, ReadStopsAfterLastComponent)
{
    std::istringstream in("1/2 3/4/5/6 rest");
    Vec2 a;
    Vec4 b;
    std::string rest;
    in >> a >> b >> rest;
    // Each read ends right after its last number without looking for another separator, so values
    // of different types can follow one another in one stream.
    EXPECT_EQ(a, Vec2(1, 2));
    EXPECT_EQ(b, Vec4(3, 4, 5, 6));
    EXPECT_EQ(rest, "rest");
}

TEST(VectorText, RoundTripKeepsSixSignificantDigits)
{
    Vec3 original(1.23456789f, -0.000123456f, 98765.4321f);
    std::istringstream in(toText(original));
    Vec3 back;
    in >> back;
    EXPECT_EQ(back, Vec3(1.23457f, -0.000123456f, 98765.4f));
}

TEST(Vec3Normalize, ResultCodesAndValues)
{
    struct Case {
        Vec3 in;
        int result;
        Vec3 out;
    } cases[] = {
        {{0, 0, 0}, c_mathZeroVector, {0, 0, 0}},
        {{1e-4f, 0, 0}, c_mathZeroVector, {0, 0, 0}},
        {{1, 0, 0}, c_mathOk, {1, 0, 0}},
        {{3, 0, 4}, c_mathOk, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, c_mathOk, {0, -1, 0}},
    };
    // A length of 1e-4 already counts as zero here, and the vector is then set to 0. Vec2 still
    // normalises that length, so the two types are not interchangeable for short vectors.
    for (const Case& c : cases) {
        Vec3 v = c.in;
        EXPECT_EQ(v.normalize(), c.result) << c.in;
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in;
        EXPECT_FLOAT_EQ(v.z, c.out.z) << c.in;
    }
}

TEST(Vec2Normalize, ZeroTestUsesSquaredEpsilon)
{
    Vec2 small(1e-4f, 0);
    EXPECT_EQ(small.normalize(), c_mathOk);
    EXPECT_FLOAT_EQ(small.x, 1.0f);

    Vec2 tiny(1e-8f, 0);
    EXPECT_EQ(tiny.normalize(), c_mathZeroVector);
    EXPECT_EQ(tiny, Vec2(0, 0));
}

TEST(Vec3Ops, CrossProjectQuantize)
{
    EXPECT_EQ(cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));
    EXPECT_EQ(cross(Vec3(0, 1, 0), Vec3(0, 0, 1)), Vec3(1, 0, 0));
    Vec3 c(1, 2, 3);
    c.crossInPlace(Vec3(4, 5, 6));
    // The old components must be kept until all three results are done. If x were overwritten with
    // -3 first, y would come out as 3 * 4 + 3 * 6 = 30 instead of 6.
    EXPECT_EQ(c, Vec3(-3, 6, -3));

    Vec3 p(1, 2, 3);
    p.project(Vec3(0, 2, 0));
    // The dot product 4 over the squared length 4 gives a factor of 1, so the result is the target
    // itself. A zero target below gives the zero vector instead of a division by zero.
    EXPECT_EQ(p, Vec3(0, 2, 0));
    p = Vec3(1, 2, 3);
    p.project(Vec3::zero());
    EXPECT_EQ(p, Vec3(0, 0, 0));

    Vec3 q;
    q.quantize(1.2345f, -1.2345f, 0.0004f);
    // Values are rounded to thousandths with halves going up, not away from zero: 1.2345 becomes
    // 1.235 but -1.2345 becomes -1.234.
    EXPECT_FLOAT_EQ(q.x, 1.235f);
    EXPECT_FLOAT_EQ(q.y, -1.234f);
    EXPECT_EQ(q.z, 0.0f);

    Vec3 l(0, 0, 0);
    l.setLerp(Vec3(2, 4, 6), Vec3(4, 8, 10), 0.25f);
    EXPECT_EQ(l, Vec3(2.5f, 5, 7));
    EXPECT_FLOAT_EQ(Vec3(1, 1, 1).distance(Vec3(4, 5, 1)), 5.0f);
    EXPECT_FLOAT_EQ(distanceSquared(Vec3(1, 1, 1), Vec3(4, 5, 1)), 25.0f);
    EXPECT_EQ(Vec3(2, 4, 8) / 2.0f, Vec3(1, 2, 4));
}

TEST(OrthonormalizeBasis, DegenerateInputGivesErrorCode)
{
    Vec3 a, b(0, 0, 0), c(0, 0, 1);
    EXPECT_EQ(orthonormalizeBasis(a, b, c), c_mathDegenerateBasis);
    a = Vec3();
    // Both vectors lie along z, so their cross product is zero and no third axis can be derived,
    // although neither of them is zero.
    b = Vec3(0, 0, 2);
    c = Vec3(0, 0, 5);
    EXPECT_EQ(orthonormalizeBasis(a, b, c), c_mathDegenerateBasis);
}

TEST(OrthonormalizeBasis, SkewedBasisBecomesOrthonormal)
{
    // The 9s in a are only a marker: a is an output, built from b and c, and its old value must
    // not affect the result.
    Vec3 a(9, 9, 9), b(0.2f, 2, 0), c(0.1f, 0.3f, 3);
    ASSERT_EQ(orthonormalizeBasis(a, b, c), c_mathOk);
    for (const Vec3* v : {&a, &b, &c})
        EXPECT_NEAR(v->length(), 1.0f, 1e-6f);
    EXPECT_NEAR(dot(a, b), 0.0f, 1e-6f);
    EXPECT_NEAR(dot(b, c), 0.0f, 1e-6f);
    EXPECT_NEAR(dot(a, c), 0.0f, 1e-6f);
    // Right-handed in the engine's sense: a = b x c.
    Vec3 bc = cross(b, c);
    EXPECT_NEAR(distanceSquared(a, bc), 0.0f, 1e-10f);
}
