/*
 * Moves vectors between the 3-d world and a chosen plane by keeping two components as an ordered
 * pair, and does lengths, sums and rotation on that pair. project, unproject and withPlane must
 * agree on the component order, since the 3-d sums take a pair out with one and put it back with
 * another. The functions share no state.
 */
#include "AIUtils/AIVector.h"

#include <cmath>

namespace tovi::tw::AI {

using kov2::Vec2;
using kov2::Vec3;

Vec2 project(const Vec3& v, Plane plane)
{
    switch (plane) {
    case Plane::XY:
        return Vec2(v.x, v.y);
    case Plane::YZ:
        return Vec2(v.y, v.z);
    case Plane::XZ:
        break;
    }
    // XZ breaks out to here, so a value outside the enumeration would also be read as XZ.
    return Vec2(v.x, v.z);
}

Vec3 unproject(const Vec2& v, Plane plane)
{
    switch (plane) {
    case Plane::XY:
        return Vec3(v.x, v.y, 0.0f);
    case Plane::YZ:
        return Vec3(0.0f, v.x, v.y);
    case Plane::XZ:
        break;
    }
    return Vec3(v.x, 0.0f, v.y);
}

GridPoint toGridPoint(const Vec2& v)
{
    // Both 0.7 and -0.7 give 0, so cell 0 spans two units. The truncated values must fit int32_t,
    // as the conversion is undefined beyond it.
    return GridPoint{int32_t(std::trunc(v.x)), 0, int32_t(std::trunc(v.y))};
}

Vec2 gridPointToPos2(const GridPoint& p) { return Vec2(float(p.x), float(p.z)); }

Vec3 swapXZ(const Vec3& v) { return Vec3(v.z, v.y, v.x); }

Vec2 perpendicular2d(const Vec2& v) { return Vec2(v.y, -v.x); }

Vec2 add2d(const Vec2& a, const Vec2& b) { return Vec2(a.x + b.x, a.y + b.y); }
Vec2 subtract2d(const Vec2& a, const Vec2& b) { return Vec2(a.x - b.x, a.y - b.y); }

namespace {

// The vector with the plane's components replaced by the pair.
Vec3 withPlane(const Vec3& v, const Vec2& pair, Plane plane)
{
    switch (plane) {
    case Plane::XY:
        return Vec3(pair.x, pair.y, v.z);
    case Plane::YZ:
        return Vec3(v.x, pair.x, pair.y);
    case Plane::XZ:
        break;
    }
    return Vec3(pair.x, v.y, pair.y);
}

} // namespace

Vec3 add2d(const Vec3& a, const Vec2& b, Plane plane) { return withPlane(a, add2d(project(a, plane), b), plane); }
Vec3 subtract2d(const Vec3& a, const Vec2& b, Plane plane)
{
    return withPlane(a, subtract2d(project(a, plane), b), plane);
}

float lengthSquared(const Vec3& v, Plane plane)
{
    const Vec2 p = project(v, plane);
    return p.x * p.x + p.y * p.y;
}

float length(const Vec3& v, Plane plane) { return std::sqrt(lengthSquared(v, plane)); }

float distanceSquared(const Vec3& a, const Vec3& b, Plane plane)
{
    return lengthSquared(Vec3(a.x - b.x, a.y - b.y, a.z - b.z), plane);
}

float distance(const Vec3& a, const Vec3& b, Plane plane) { return std::sqrt(distanceSquared(a, b, plane)); }

Vec3 rotate2d(const Vec3& v, float angle, Plane plane)
{
    const Vec2 p = project(v, plane);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // In XZ a quarter turn takes (1, 0, 0) to (0, 0, 1), from x towards z.
    return unproject(Vec2(c * p.x - s * p.y, s * p.x + c * p.y), plane);
}

bool intersectLines2d(const Vec2& a, const Vec2& b, const Vec2& p, Vec2& out)
{
    // s a = p + t b, solved by Cramer's rule: a zero determinant means the
    // lines are parallel, and a direction with y = 0 needs no division by it.
    const float determinant = b.x * a.y - a.x * b.y;
    // A zero a or b also ends here.
    if (determinant == 0.0f)
        return false;
    const float t = (a.x * p.y - a.y * p.x) / determinant;
    // t may be negative, as these are whole lines: a = (1, 0), b = (0, 1), p = (3, -2) give
    // determinant -1, t = 2 and the point (3, 0).
    out = Vec2(p.x + t * b.x, p.y + t * b.y);
    return true;
}

} // namespace tovi::tw::AI
