/*
 * Grows a box point by point and computes its radii on demand: growing only marks them stale, and
 * getCenterRadius refreshes both when it finds the mark.
 */
#include "Engine/Math/BoundingBox.h"

#include <cmath>

namespace tovi::kov2 {

void BoundingBox::expand(const Vec3& v)
{
    // Independent tests: a box constructed at the origin keeps containing it.
    if (v.x > max.x)
        max.x = v.x;
    if (v.x < min.x)
        min.x = v.x;
    if (v.y > max.y)
        max.y = v.y;
    if (v.y < min.y)
        min.y = v.y;
    if (v.z > max.z)
        max.z = v.z;
    if (v.z < min.z)
        min.z = v.z;
    changed = true;
}

void BoundingBox::updateRadius()
{
    Vec3 center = getCenter();
    // Squared distances are enough to find the farthest corner, so only the two winners need a
    // square root.
    float originSq = 0.0f;
    float centerSq = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one bound: i = 5 gives max.x, min.y, max.z.
        Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        float o = corner.lengthSquared();
        float c = distanceSquared(corner, center);
        if (o > originSq)
            originSq = o;
        if (c > centerSq)
            centerSq = c;
    }
    radius = std::sqrt(originSq);
    centerRadius = std::sqrt(centerSq);
    changed = false;
}

float BoundingBox::getCenterRadius()
{
    if (changed)
        updateRadius();
    return centerRadius;
}

} // namespace tovi::kov2
