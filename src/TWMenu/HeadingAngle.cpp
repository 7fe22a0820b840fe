#include "TWMenu/HeadingAngle.h"

#include <cmath>

namespace tovi::tw {

namespace {
// Single precision, as the HUD's bearings always were.
constexpr float c_halfPi = 1.57079637f;
constexpr float c_pi = 3.14159274f;
} // namespace

float getHeadingAngle(const kov2::Vec3& from, const kov2::Vec3& to)
{
    const float dx = std::fabs(from.x - to.x);
    const float dz = std::fabs(from.z - to.z);
    // Each quadrant takes in the axis it starts at, measured from that axis:
    // a target on it reads the axis' angle (atan of 0) and nothing divides
    // by zero. The same position matches no quadrant.
    if (to.x < from.x && to.z >= from.z)
        return std::atan(dz / dx);
    if (to.x >= from.x && to.z > from.z)
        return c_halfPi + std::atan(dx / dz);
    if (to.x > from.x && to.z <= from.z)
        return c_pi + std::atan(dz / dx);
    if (to.x <= from.x && to.z < from.z)
        return c_pi + c_halfPi + std::atan(dx / dz);
    return 0.0f;
}

} // namespace tovi::tw
