/*
 * Scalar helpers that bound their input before a cast or a standard library call, so infinities
 * and overshoot give finite results. Both comparisons in clamp() fail for NaN, which therefore
 * passes through the trigonometry, while truncateToInt32() turns it into 0. colorToVec3() stands
 * apart by keeping state between calls.
 */
#include "Engine/Math/MathUtil.h"

#include "Engine/Math/Vector.h"

#include <bit>
#include <cmath>

namespace tovi::kov2 {

int32_t truncateToInt32(float value)
{
    if (!(value == value))
        return 0;
    // INT32_MAX has no exact float, so the bound is 2^31, the first value the cast could not hold.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

namespace {
// Beyond this the float trigonometry loses all precision anyway.
constexpr float c_angleLimit = 1000.0f;

float clampAngle(float angle) { return clamp(-c_angleLimit, angle, c_angleLimit); }
} // namespace

float safeSin(float angle) { return std::sin(clampAngle(angle)); }

double safeSin(double angle)
{
    double a = angle < -1000.0 ? -1000.0 : (angle > 1000.0 ? 1000.0 : angle);
    return std::sin(a);
}

float clampedCos(float angle) { return std::cos(clampAngle(angle)); }

float clampedTan(float angle) { return std::tan(clampAngle(angle)); }

void safeSinCos(float angle, float& sinOut, float& cosOut)
{
    float a = clampAngle(angle);
    sinOut = std::sin(a);
    cosOut = std::cos(a);
}

float safeAcos(float x) { return std::acos(clamp(-1.0f, x, 1.0f)); }

float safeAsin(float x) { return std::asin(clamp(-1.0f, x, 1.0f)); }

float sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

float maxf(float x, float y) { return x < y ? y : x; }

float clamp(float lo, float x, float hi)
{
    if (lo > x)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

float ceilf(float x) { return std::ceil(x); }

uint32_t bitsForValue(uint32_t v) { return static_cast<uint32_t>(std::bit_width(v)); }

const Vec3& colorToVec3(const uint8_t* bgr)
{
    // Each returned reference names this one object, so a caller comparing two colours copies the
    // first before asking for the second.
    static Vec3 s_color;
    constexpr float c_scale = 0.003921569f; // 1/255
    s_color = Vec3(bgr[2] * c_scale, bgr[1] * c_scale, bgr[0] * c_scale);
    return s_color;
}

} // namespace tovi::kov2
