/*
 * Shared math constants, result codes and guarded scalar functions.
 *
 * The trigonometric helpers clamp their arguments so that an out-of-range
 * input gives the value at the nearest bound instead of a not-a-number:
 * angles to [-1000, 1000] radians, acos/asin arguments to [-1, 1].
 */
#pragma once

#include <cstdint>

namespace tovi::kov2 {

// 2^-23; the tolerance of normalisation and of Mat4::setLookAt.
constexpr float c_epsilon = 1.1920929e-7f;
constexpr float c_pi = 3.14159265358979f;
// Computed in float precision, as every user expects the same rounding.
constexpr float c_radToDeg = 180.0f / c_pi;
constexpr float c_degToRad = c_pi / 180.0f;

// Result codes of the vector operations.
constexpr int c_mathOk = 0;
constexpr int c_mathZeroVector = -20001;
constexpr int c_mathDegenerateBasis = -20003;

// Truncation toward zero that stays defined: values beyond int32 saturate and
// NaN gives 0 (script values and world coordinates may be anything).
int32_t truncateToInt32(float value);

float safeSin(float angle);
double safeSin(double angle);
float clampedCos(float angle);
float clampedTan(float angle);
void safeSinCos(float angle, float& sinOut, float& cosOut);
float safeAcos(float x);
float safeAsin(float x);

// 1 for x > 0, -1 for x < 0, else 0.
float sign(float x);
// y when x < y, else x.
float maxf(float x, float y);
// lo when lo > x; else hi when x > hi; else x.
float clamp(float lo, float x, float hi);
float ceilf(float x);

// Bit length of v: 0 for 0, else the smallest b >= 1 with 2^b - 1 >= v.
// Ranged integers of the network encoding are sized with it.
uint32_t bitsForValue(uint32_t v);

struct Vec3;
// Colour stored blue, green, red -> (red, green, blue) / 255. The result lives
// in one shared holder that the next call overwrites.
const Vec3& colorToVec3(const uint8_t* bgr);

} // namespace tovi::kov2
