/*
 * Checks 4x4 matrices and quaternions: rotation direction, products, inverses, look-at and
 * conversion between forms. Vectors are rows multiplied from the left, so in a product the first
 * matrix is applied first and row 3 holds the translation. Most results are compared within a
 * tolerance; a tolerance of zero or a byte comparison marks those that must be exact.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"

using namespace tovi::kov2;

namespace {

void expectNear(const Mat4& a, const Mat4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "element " << i << j;
}

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tolerance) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tolerance) << a << " vs " << b;
}

// Builds a rotation and position without scale, as the orthonormal inverse requires. Pitch is
// applied first, then yaw, and the position is written last so that it is not rotated.
Mat4 rigid(float yawDegrees, float pitchDegrees, const Vec3& position)
{
    Mat4 y, x;
    y.setRotationY(yawDegrees);
    x.setRotationX(pitchDegrees);
    Mat4 m;
    m.setProduct(x, y);
    m.setRow(3, position);
    return m;
}

} // namespace

TEST(Mat4, RowVectorConvention)
{
    Mat4 m;
    m.setRotationY(90.0f);
    // x turns toward -z, z toward +x.
    expectNear(m.transformVector(Vec3(1, 0, 0)), Vec3(0, 0, -1));
    expectNear(m.transformVector(Vec3(0, 0, 1)), Vec3(1, 0, 0));
    m.addTranslation(Vec3(1, 2, 3));
    // Points take the translation, (1, 0, 0) + (1, 2, 3); vectors, on the next line, do not.
    expectNear(m.transformPoint(Vec3(0, 0, 1)), Vec3(2, 2, 3));
    expectNear(m.transformVector(Vec3(0, 0, 1)), Vec3(1, 0, 0));

    Mat4 x;
    x.setRotationX(90.0f);
    expectNear(x.transformVector(Vec3(0, 1, 0)), Vec3(0, 0, 1));

    // Each rotation turns the next axis (x -> y -> z -> x) toward the one after it.
    Mat4 z;
    z.setRotationZ(90.0f);
    expectNear(z.transformVector(Vec3(1, 0, 0)), Vec3(0, 1, 0));
    expectNear(z.transformVector(Vec3(0, 1, 0)), Vec3(-1, 0, 0));
    expectNear(z.getTranslation(), Vec3(0, 0, 0));
}

TEST(Mat4, AffineProductAppliesFirstThenSecond)
{
    Mat4 a = rigid(30.0f, 10.0f, Vec3(1, 2, 3));
    Mat4 b = rigid(-70.0f, 45.0f, Vec3(-4, 0, 9));
    Mat4 ab;
    ab.setProduct(a, b);
    Vec3 p(0.5f, -2.0f, 7.0f);
    // Transforming by the product must equal transforming by a and then by b, which fixes the
    // order of the arguments.
    expectNear(ab.transformPoint(p), b.transformPoint(a.transformPoint(p)));
    EXPECT_EQ(ab.m[0][3], 0.0f);
    EXPECT_EQ(ab.m[3][3], 1.0f);

    Mat4 full;
    full.setProduct4x4(a, b);
    expectNear(full, ab);

    Mat4 c = a;
    // c *= b puts b after c, the same order as setProduct(c, b).
    c *= b;
    expectNear(c, ab);
}

TEST(Mat4, InverseOrthonormalUndoesRigidTransform)
{
    Mat4 a = rigid(123.0f, -33.0f, Vec3(5, -6, 7));
    Mat4 inv;
    inv.setInverseOrthonormal(a);
    Mat4 product;
    product.setProduct(a, inv);
    expectNear(product, Mat4::identity());

    Mat4 inPlace = a;
    inPlace.inverseOrthonormalInPlace();
    // Inverting in place must give exactly the same numbers, although it overwrites its own input.
    expectNear(inPlace, inv, 0.0f);
}

TEST(Mat4, TransposeScaleAndAxes)
{
    Mat4 m;
    m.setRows(Vec4(1, 2, 3, 4), Vec4(5, 6, 7, 8), Vec4(9, 10, 11, 12), Vec4(13, 14, 15, 16));
    Mat4 t;
    t.setTranspose(m);
    EXPECT_EQ(t.m[0][3], 13.0f);
    EXPECT_EQ(t.m[3][0], 4.0f);
    m.transpose();
    expectNear(m, t, 0.0f);

    Mat4 s;
    s.setRows(Vec4(1, 2, 3, 4), Vec4(5, 6, 7, 8), Vec4(9, 10, 11, 12), Vec4(13, 14, 15, 16));
    // Scales the columns, so row 3 changes as well: (13, 14, 15) becomes (26, 42, 60). The fourth
    // column is left alone.
    s.scale(Vec3(2, 3, 4));
    EXPECT_EQ(s.getRow(3), Vec3(26, 42, 60)); // the translation scales too
    EXPECT_EQ(s.m[3][3], 16.0f);

    Mat4 axes;
    axes.setAxes(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9));
    EXPECT_EQ(axes.getRow(2), Vec3(7, 8, 9));
    EXPECT_EQ(axes.m[2][3], 0.0f);
    EXPECT_EQ(axes.getTranslation(), Vec3(0, 0, 0));
    EXPECT_EQ(axes.m[3][3], 1.0f);
}

TEST(Mat4, RotateAroundAxisMatchesAxisRotations)
{
    Mat4 a = Mat4::identity();
    // This function takes radians, whereas setRotationY() takes degrees.
    a.rotateAroundAxis(Vec3(0, 1, 0), 40.0f * c_degToRad);
    Mat4 y;
    y.setRotationY(40.0f);
    expectNear(a, y);

    Mat4 b = Mat4::identity();
    b.rotateAroundAxis(Vec3(1, 0, 0), -25.0f * c_degToRad);
    Mat4 x;
    x.setRotationX(-25.0f);
    expectNear(b, x);

    Mat4 r = rigid(10.0f, 20.0f, Vec3(1, 2, 3));
    Mat4 before = r;
    // A zero angle must leave the matrix exactly as it was, without rounding.
    r.rotateAroundAxis(Vec3(0, 0, 1), 0.0f);
    expectNear(r, before, 0.0f);

    // rotateY keeps the translation.
    r.rotateY(90.0f);
    EXPECT_EQ(r.getTranslation(), Vec3(1, 2, 3));
}

TEST(Mat4, YawPitchRollRoundTripsThroughGetRotation)
{
    struct Case {
        Vec3 degrees; // yaw, pitch, roll
    } cases[] = {
        {{0, 0, 0}}, {{30, 0, 0}}, {{-120, 0, 0}}, {{0, 25, 0}}, {{0, -40, 0}}, {{0, 0, 60}}, {{0, 0, -15}},
        // Angles next to 0 and 180, where an arc cosine alone is a fiftieth of a degree off.
        {{45, 0, 0}}, {{90, 0, 0}}, {{0.01f, 0, 0}}, {{179.99f, 0, 0}}, {{0, 0, 0.01f}}, {{0, 0, 179.99f}},
    };
    for (const Case& c : cases) {
        Mat4 m = Mat4::identity();
        // Radians go in, but getRotationFromMatrix() returns degrees, so the result is compared
        // with the table directly. Each case turns about one axis only.
        m.setRotationYawPitchRoll(c.degrees * c_degToRad);
        expectNear(getRotationFromMatrix(m), c.degrees, 2e-4f);
    }
}

TEST(Mat4, LookAt)
{
    Mat4 m;
    // With the eye on the target there is no direction to look in: the result is the identity, and
    // even the position is left out.
    m.setLookAt(Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(0, 1, 0));
    expectNear(m, Mat4::identity(), 0.0f);

    // Looking straight along the up vector leaves the sideways axis undefined. Only row 2 is set
    // to the view direction, and the rest stays identity.
    m.setLookAt(Vec3(1, 2, 3), Vec3(1, 7, 3), Vec3(0, 1, 0));
    Mat4 expected = Mat4::identity();
    expected.setRow(2, Vec3(0, 1, 0));
    expectNear(m, expected, 0.0f); // zero translation

    m.setLookAt(Vec3(1, 2, 3), Vec3(11, 2, 3), Vec3(0, 1, 0));
    // Row 0 is up x forward: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    expectNear(m.getRow(0), Vec3(0, 0, -1));
    expectNear(m.getRow(1), Vec3(0, 1, 0));
    expectNear(m.getRow(2), Vec3(1, 0, 0));
    EXPECT_EQ(m.getTranslation(), Vec3(1, 2, 3));
}

TEST(Quat, MatrixRoundTrip)
{
    // The half turn is the hard case: the diagonal is (-1, 1, -1) and w is zero, so the conversion
    // cannot rely on dividing by w.
    const Vec3 angles[] = {{0, 0, 0}, {30, 10, 5}, {170, -80, 0}, {-90, 0, 179}, {180, 0, 0}};
    for (const Vec3& a : angles) {
        Mat4 m = Mat4::identity();
        m.setRotationYawPitchRoll(a * c_degToRad);
        Quat q;
        q.fromMatrix(m);
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-5f) << a;
        Mat4 back;
        // Matrices are compared rather than quaternions, because q and -q stand for the same
        // rotation.
        q.toMatrix(back);
        for (int i = 0; i < 3; ++i)
            expectNear(back.getRow(i), m.getRow(i));
        EXPECT_EQ(back.getTranslation(), Vec3(0, 0, 0));
        EXPECT_EQ(back.m[3][3], 1.0f);
    }
}

TEST(Quat, SlerpTakesShorterArc)
{
    Quat q(0.0f, 0.38268343f, 0.0f, 0.92387953f); // 45 degrees about y
    // The negated quaternion is the same rotation. A plain halfway blend of the two would cancel
    // to zero, so slerp must flip one of them and stay at q.
    Quat minus(-q.x, -q.y, -q.z, -q.w);
    Quat r;
    r.slerp(q, minus, 0.5f);
    EXPECT_NEAR(r.y, q.y, 1e-6f);
    EXPECT_NEAR(r.w, q.w, 1e-6f);

    Quat identity;
    r.slerp(identity, q, 0.5f); // halfway: 22.5 degrees
    // A quaternion holds half the angle: 22.5 degrees gives sin(11.25) = 0.195 for y and
    // cos(11.25) = 0.981 for w.
    EXPECT_NEAR(r.y, 0.19509032f, 1e-6f);
    EXPECT_NEAR(r.w, 0.98078528f, 1e-6f);
    r.slerp(identity, q, 0.0f);
    EXPECT_NEAR(r.w, 1.0f, 1e-6f);
}

// The products are the element-wise sums to the bit, whichever of the two
// inputs the result is written over; the rotation product keeps the rest.
TEST(Mat4, ProductsAreTheElementWiseSums)
{
    Mat4 a, b;
    a.setRows(Vec4(0.3f, -1.7f, 2.9f, 0.25f), Vec4(1e-3f, 5.5f, -0.6f, 0.5f), Vec4(7.1f, 0.2f, -3.3f, 0.75f),
              Vec4(11.0f, -13.5f, 0.125f, 2.0f));
    b.setRows(Vec4(-2.2f, 0.9f, 1.3f, 3.0f), Vec4(0.4f, -0.8f, 6.6f, 4.0f), Vec4(1.9f, 2.1f, -0.05f, 5.0f),
              Vec4(-4.0f, 8.25f, 1e5f, 6.0f));
    // Starts as b because the rotation product replaces only the upper 3x3 part; everything else
    // must stay as it was in the output.
    Mat4 product, rotation = b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The order of the additions matters, since the comparison is to the last bit and
            // float sums depend on it.
            const float sum = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            // The fourth column is taken as (0, 0, 0, 1) whatever the inputs hold there; theirs is
            // filled with other values to show that it is ignored. Row 3 also adds b's
            // translation.
            product.m[i][j] = j == 3 ? (i == 3 ? 1.0f : 0.0f) : (i == 3 ? sum + b.m[3][j] : sum);
            if (i < 3 && j < 3)
                rotation.m[i][j] = sum;
        }
    const auto same = [](const Mat4& x, const Mat4& y) { return std::memcmp(&x, &y, sizeof(Mat4)) == 0; };
    Mat4 out;
    out.setProduct(a, b);
    EXPECT_TRUE(same(out, product));
    Mat4 overA = a, overB = b;
    // The output is also an input here, so the product must not read elements it has already
    // overwritten. Each side is tried.
    overA.setProduct(overA, b);
    overB.setProduct(a, overB);
    EXPECT_TRUE(same(overA, product));
    EXPECT_TRUE(same(overB, product));
    out = b;
    out.setRotationProduct(a, b);
    EXPECT_TRUE(same(out, rotation));
    overB = b;
    overB.setRotationProduct(a, overB);
    EXPECT_TRUE(same(overB, rotation));
}
