/*
 * The small controllers the bots drive their input channels with. A bot
 * decides where it wants to go or look; these turn the wish into a channel
 * value in [-1, 1] that the caller owns and passes in each update:
 *
 *     AI::steerToAngle(yaw, angleError, angleError - lastError, 1.0f, 0.2f, 5.0f);
 *
 * The controllers are stateless; the frame time is the AI clock's last step
 * unless given. Main thread only.
 */
#pragma once

#include <cmath>
#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw::AI {

constexpr float c_pi = 3.14159265f;
constexpr float c_halfPi = c_pi / 2.0f;
constexpr float c_oneDegree = 0.017453293f;
constexpr float c_degreesPerRadian = 57.29578f;

inline float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
inline float clampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }
// Products and directions in the ground plane (x, z) and in space.
inline float dotXZ(const kov2::Vec3& a, const kov2::Vec3& b) { return a.x * b.x + a.z * b.z; }
inline float dot3(const kov2::Vec3& a, const kov2::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float lengthXZ(const kov2::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
// (x, 0, z) of unit length; zero for a vertical or zero vector.
inline kov2::Vec3 unitXZ(const kov2::Vec3& v)
{
    const float l = lengthXZ(v);
    return l > 0.0f ? kov2::Vec3(v.x / l, 0.0f, v.z / l) : kov2::Vec3();
}
// sign(v) log10(9 |v| + 1): [-1, 1] onto itself, faster than linear near 0.
float softResponse(float v);

// The AI clock's last step; 0 without a clock.
float controlFrameTime();

// Nudges the channel toward target a from the measured b (c: measured at the
// last update) with a look-ahead of T seconds. No change when dt is 0.
void steerToValue(float& channel, float a, float b, float c, float gain, float lookAhead, float tolerance, float dt);
void steerToValue(float& channel, float a, float b, float c, float gain, float lookAhead, float tolerance);
// The same for an angle error a that changed by b since the last update;
// the tolerance in degrees.
void steerToAngle(float& channel, float a, float b, float gain, float lookAhead, float toleranceDeg, float dt);
void steerToAngle(float& channel, float a, float b, float gain, float lookAhead, float toleranceDeg);
// Ground-plane test (x, z), borders included.
bool isPointInRect(const kov2::Vec3& p, const kov2::Vec3& min, const kov2::Vec3& max);
void setFromDifference(float& channel, float a, float b);

} // namespace tovi::tw::AI
