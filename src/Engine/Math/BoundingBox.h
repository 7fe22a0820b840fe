/*
 * Axis-aligned bounding box with two cached radii: of the sphere about the
 * origin and of the sphere about the box centre that hold all eight corners.
 * The changed flag marks both radii stale; updateRadius recomputes them.
 *
 * min and max come first and lie as six packed floats: streams read and
 * write them as one 24-byte image.
 */
#pragma once

#include "Engine/Math/Vector.h"

#include <cstddef>

namespace tovi::kov2 {

struct BoundingBox {
    Vec3 min;
    Vec3 max;
    float radius = 0.0f;
    float centerRadius = 0.0f;
    bool changed = true;

    BoundingBox() = default;

    // Either bound alone; the radii become stale.
    void setMin(const Vec3& v)
    {
        min = v;
        changed = true;
    }
    void setMax(const Vec3& v)
    {
        max = v;
        changed = true;
    }
    // Grows the box to hold v (each bound tested on its own).
    void expand(const Vec3& v);
    Vec3 getCenter() const { return (min + max) * 0.5f; }
    // max - min
    Vec3 getSize() const { return max - min; }
    // Recomputes both radii from the eight corners and clears the flag.
    void updateRadius();
    // Radius about the centre, brought up to date first when stale.
    float getCenterRadius();
};

static_assert(offsetof(BoundingBox, min) == 0 && offsetof(BoundingBox, max) == 12,
              "streams transfer min and max as one 24-byte image");

} // namespace tovi::kov2
