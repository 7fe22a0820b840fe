/*
 * The segment/triangle test every triangle collider runs on its candidate
 * faces. A segment hits a triangle only from its front (the side its unit
 * normal points to): the start strictly in front of the plane, the end on or
 * behind it, and the crossing point inside the triangle or on its edges.
 *
 *     Vec3 hit; float depth, distance;
 *     if (intersectSegmentTriangle(a, b, c, n, start, end, hit, depth, distance, false)) ...
 *
 * depth is the end's signed distance from the plane (<= 0); distance is
 * (t - 1) * |end - start| for the crossing at t, minus the length from the
 * hit to the end, so smaller values are nearer the start.
 */
#pragma once

#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

// On false, hit may already hold the two coordinates of the projection plane.
bool intersectSegmentTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n, const Vec3& start,
                              const Vec3& end, Vec3& hit, float& penetration, float& distance, bool twoSided);

} // namespace tovi::kov2
