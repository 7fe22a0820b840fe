/*
 * The AI's vector functions between the 3-d world and its planes. Maps and
 * positions on the ground use the XZ plane (x, z), with y the height; the
 * XY and YZ variants exist for the few callers that work upright. A 2-d
 * pair holds the two components kept, in order.
 *
 *     kov2::Vec2 ground = AI::projectXZ(position);
 *     float d = AI::distance(a, b);                 // in the ground plane
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw::AI {

enum class Plane { XZ, XY, YZ };

// An integer 3-d point, as grid cells are named.
struct GridPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const GridPoint&) const = default;
};

kov2::Vec2 project(const kov2::Vec3& v, Plane plane = Plane::XZ);
// The dropped component is 0.
kov2::Vec3 unproject(const kov2::Vec2& v, Plane plane = Plane::XZ);
inline kov2::Vec2 projectXZ(const kov2::Vec3& v) { return project(v, Plane::XZ); }
inline void projectXZ(const kov2::Vec3& v, kov2::Vec2& out) { out = project(v, Plane::XZ); }
inline kov2::Vec2 vec3ToPos2(const kov2::Vec3& v) { return project(v, Plane::XZ); }
inline kov2::Vec3 unprojectXZ(const kov2::Vec2& v) { return unproject(v, Plane::XZ); }
inline void unprojectXZ(const kov2::Vec2& v, kov2::Vec3& out) { out = unproject(v, Plane::XZ); }

// (truncated x, 0, truncated z): truncation towards zero.
GridPoint toGridPoint(const kov2::Vec2& v);
inline void toGridPoint(const kov2::Vec2& v, GridPoint& out) { out = toGridPoint(v); }
kov2::Vec2 gridPointToPos2(const GridPoint& p);

kov2::Vec3 swapXZ(const kov2::Vec3& v);
inline void swapXZInPlace(kov2::Vec3& v) { v = swapXZ(static_cast<const kov2::Vec3&>(v)); }

// (a, b) -> (b, -a).
kov2::Vec2 perpendicular2d(const kov2::Vec2& v);
inline kov2::Vec2 perpendicular2d(const kov2::Vec3& v) { return perpendicular2d(projectXZ(v)); }

kov2::Vec2 add2d(const kov2::Vec2& a, const kov2::Vec2& b);
kov2::Vec2 subtract2d(const kov2::Vec2& a, const kov2::Vec2& b);
// The pair added to or taken from the plane's components; the third stays.
kov2::Vec3 add2d(const kov2::Vec3& a, const kov2::Vec2& b, Plane plane = Plane::XZ);
kov2::Vec3 subtract2d(const kov2::Vec3& a, const kov2::Vec2& b, Plane plane = Plane::XZ);

float distanceSquared(const kov2::Vec3& a, const kov2::Vec3& b, Plane plane = Plane::XZ);
float distance(const kov2::Vec3& a, const kov2::Vec3& b, Plane plane = Plane::XZ);
float lengthSquared(const kov2::Vec3& v, Plane plane = Plane::XZ);
float length(const kov2::Vec3& v, Plane plane = Plane::XZ);

// Counter-clockwise by the angle in radians; the dropped component becomes 0.
kov2::Vec3 rotate2d(const kov2::Vec3& v, float angle, Plane plane = Plane::XZ);

// Where the line through the origin along a meets the line p + t b: p + t b.
// False, with out untouched, for parallel directions.
bool intersectLines2d(const kov2::Vec2& a, const kov2::Vec2& b, const kov2::Vec2& p, kov2::Vec2& out);

} // namespace tovi::tw::AI
