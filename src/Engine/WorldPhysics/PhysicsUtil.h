/*
 * Small helpers the physics classes share: vector tests and projections,
 * the template classes the physics treats specially, component lookups.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/TemplateClassIds.h"

namespace tovi::kov2::geom {
class IVectorCollider;
}

namespace tovi::kov2::world {

// Template classes of the game that the physics tells apart.
constexpr uint32_t c_templateClassEngine = 38006;
constexpr uint32_t c_templateClassSpring = 38017;

inline bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool isFinite(const Mat4& m);

// Zeroes a vector that has a component that is not finite; true when it did.
inline bool zeroIfNotFinite(Vec3& v)
{
    if (isFinite(v))
        return false;
    v = Vec3();
    return true;
}

// Projection of v on the axis a; zero for a zero axis.
inline Vec3 projectOn(const Vec3& v, const Vec3& a)
{
    Vec3 p = v;
    p.project(a);
    return p;
}

// The name of the object's template, empty without an object or template.
const std::string& nameOf(IObject* object);

// The physics node of the object's root object (which may be the object).
IPhysicsNode* rootNodeOf(IObject* object);
// The topmost node reached through getParentNode.
IPhysicsNode* topmostNode(IPhysicsNode* node);

// The bounding box of the object's geometry; false without a geometry.
bool geometryBox(IObject* object, BoundingBox& box);

// Divided by its largest component first: the squared length of a vector
// beyond about 1.8e19 would overflow and scale it to nothing.
inline Vec3 scaledToLength(const Vec3& v, float length)
{
    float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(largest > 0.0f) || !std::isfinite(largest))
        return v;
    Vec3 unitScale = v * (1.0f / largest);
    return unitScale * (length / unitScale.length());
}
// What a collider reports of a segment it stops.
struct SegmentHit {
    Vec3 normal;
    Vec3 point;
    // How deep the segment's end lies behind the face (<= 0).
    float depth = 0.0f;
    // Minus the distance from the hit to the segment's end.
    float distance = 0.0f;
    // In: 0 lets projectiles through see-through faces. Out: the face's material.
    int32_t material = -1;
};

// The collider's test of the segment start .. start + direction; the
// material is asked for unless askMaterial is false.
bool testSegment(geom::IVectorCollider* collider, const Mat4& world, const Vec3& start, const Vec3& direction,
                 SegmentHit& hit, bool askMaterial = true);

// The live terrain's ground collider; null without a terrain.
geom::IVectorCollider* terrainCollider();

// Scales v down to the length when it is longer (and longer than 0.001).
Vec3 clipLength(const Vec3& v, float length);

} // namespace tovi::kov2::world
