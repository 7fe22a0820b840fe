/*
 * Checks the small math helpers: bit lengths, trigonometry with limited arguments, scalar
 * functions and colour conversion. Most cases sit at or beyond a limit, where these differ from
 * the standard functions.
 */
#include <gtest/gtest.h>

#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Vector.h"

#include <cmath>

using namespace tovi::kov2;

TEST(BitsForValue, BitLength)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 3}, {8, 4}, {255, 8}, {256, 9}, {0x7FFFFFFFu, 31}, {0xFFFFFFFFu, 32},
    };
    // The result is the position of the highest set bit: 7 is 111 and needs 3, 8 is 1000 and needs
    // 4. Zero needs none.
    for (auto [value, bits] : cases)
        EXPECT_EQ(bitsForValue(value), bits) << value;
}

TEST(GuardedTrig, ArgumentsAreClamped)
{
    EXPECT_EQ(safeAcos(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(safeAcos(-2.0f), c_pi);
    EXPECT_FLOAT_EQ(safeAsin(7.0f), c_pi / 2);
    EXPECT_FLOAT_EQ(safeAsin(-7.0f), -c_pi / 2);
    // Angles are cut off at 1000 radians either way, not wrapped, so 5000 gives the sine of 1000.
    EXPECT_EQ(safeSin(5000.0f), std::sin(1000.0f));
    EXPECT_EQ(safeSin(-5000.0), std::sin(-1000.0));
    EXPECT_EQ(clampedCos(-1e30f), std::cos(-1000.0f));
    EXPECT_EQ(clampedTan(2000.0f), std::tan(1000.0f));
    float s = 0, c = 0;
    safeSinCos(1e9f, s, c);
    EXPECT_EQ(s, std::sin(1000.0f));
    EXPECT_EQ(c, std::cos(1000.0f));
    EXPECT_FLOAT_EQ(safeSin(0.5f), std::sin(0.5f));
}

TEST(ScalarHelpers, SignMaxClampCeil)
{
    EXPECT_EQ(sign(3.0f), 1.0f);
    EXPECT_EQ(sign(-0.1f), -1.0f);
    EXPECT_EQ(sign(0.0f), 0.0f);
    EXPECT_EQ(maxf(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(maxf(2.0f, 1.0f), 2.0f);
    // The arguments are lower bound, value, upper bound.
    EXPECT_EQ(clamp(0.0f, -1.0f, 1.0f), 0.0f);
    EXPECT_EQ(clamp(0.0f, 2.0f, 1.0f), 1.0f);
    EXPECT_EQ(clamp(0.0f, 0.5f, 1.0f), 0.5f);
    // The lower bound wins when the bounds are crossed.
    EXPECT_EQ(clamp(5.0f, 3.0f, 1.0f), 5.0f);
    EXPECT_EQ(tovi::kov2::ceilf(1.2f), 2.0f);
    EXPECT_EQ(tovi::kov2::ceilf(-1.2f), -1.0f);
    EXPECT_FLOAT_EQ(90.0f * c_degToRad, c_pi / 2);
    EXPECT_FLOAT_EQ(c_pi * c_radToDeg, 180.0f);
}

TEST(ColorToVec3, BlueGreenRedBytesBecomeRgb)
{
    const uint8_t bgr[] = {255, 0, 51};
    const Vec3& c = colorToVec3(bgr);
    // The third byte is red: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(c.x, 0.2f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_FLOAT_EQ(c.z, 1.0f);
    const uint8_t black[] = {0, 0, 0};
    const Vec3& d = colorToVec3(black);
    // Both calls return the same object, so the second overwrites the first result. Callers must
    // copy it to keep it.
    EXPECT_EQ(&c, &d);
    EXPECT_EQ(c, Vec3(0, 0, 0));
}
