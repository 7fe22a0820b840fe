/*
 * The eight corners of a box, for culling and overlap questions. Corner i
 * takes the maximum x when bit 2 of i is set, the maximum y for bit 1 and
 * the maximum z for bit 0 (the minimum otherwise), so after a transform
 * corner 4 - corner 0, corner 2 - corner 0 and corner 1 - corner 0 are the
 * edges of the oriented box and corners 0 and 7 are opposite:
 *
 *     BoxCorners corners(object->getBoundingBox());
 *     corners.transform(object->getAbsoluteMatrix());
 *     bool visible = corners.isNotFullyOutside(view->getFrustum());
 */
#pragma once

#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

class Frustum;

struct BoxCorners {
    static constexpr int c_count = 8;

    Vec3 corners[c_count];

    BoxCorners() = default;
    explicit BoxCorners(const BoundingBox& box) { fromBox(box); }

    void fromBox(const BoundingBox& box);
    // Every corner as a point (rotation and translation).
    void transform(const Mat4& m);
    // The axis-aligned box around the corners.
    Vec3 getMin() const;
    Vec3 getMax() const;
    Vec3 getCenter() const { return (corners[0] + corners[7]) * 0.5f; }
    // False only when all eight corners lie outside one and the same
    // frustum plane: a conservative visibility test.
    bool isNotFullyOutside(const Frustum& frustum) const;
    // Separating-axis test of the two oriented boxes; touching boxes overlap.
    bool overlaps(const BoxCorners& other) const;
};

} // namespace tovi::kov2
