/*
 * Lookups and vector helpers shared by the nodes and responses. Most of them accept a missing
 * object, template or geometry and answer with null, zero, false or an empty name, so callers test
 * the result instead of the input.
 */
#include "Engine/WorldPhysics/PhysicsUtil.h"

#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

bool isFinite(const Mat4& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

const std::string& nameOf(IObject* object)
{
    // Static, because the function returns a reference that has to outlive the call.
    static const std::string none;
    return object != nullptr ? templateNameOf(object) : none;
}

// Zero stands for no template and equals neither of the template class constants in the header.
uint32_t templateClassOf(IObject* object)
{
    if (object == nullptr || object->getTemplate() == nullptr)
        return 0;
    return object->getTemplate()->getClassId();
}

IPhysicsNode* rootNodeOf(IObject* object) { return physicsNodeOf(getRootParent(object)); }

IPhysicsNode* topmostNode(IPhysicsNode* node)
{
    if (node == nullptr)
        return nullptr;
    while (IPhysicsNode* parent = node->getParentNode())
        node = parent;
    return node;
}

bool geometryBox(IObject* object, BoundingBox& box)
{
    geom::IGeometryInstance* geometry = findObjectGeometry(object);
    const BoundingBox* found = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (found == nullptr)
        return false;
    // The caller's box is written only on success; after false it still holds its old value.
    box = *found;
    return true;
}

bool testSegment(geom::IVectorCollider* collider, const Mat4& world, const Vec3& start, const Vec3& direction,
                 SegmentHit& hit, bool askMaterial)
{
    // The collider's interface demands this output, but it is not passed on.
    float auxiliary = 0.0f;
    // With askMaterial false the collider gets no place to write a material, and hit.material
    // keeps the caller's value.
    return collider->collide(0, world, start, direction, hit.normal, hit.point, auxiliary, hit.depth, hit.distance,
                             askMaterial ? &hit.material : nullptr);
}

geom::IVectorCollider* terrainCollider() { return queryInterfaceAs<geom::IVectorCollider>(geom::terrainBase); }

Vec3 clipLength(const Vec3& v, float length)
{
    float current = v.length();
    // A vector of length 10 clipped to 5 is halved, while one of 0.0005 stays even if the limit is
    // smaller. A NaN length fails both tests, so that vector comes back unchanged.
    if (current > length && current > 0.001f)
        return scaledToLength(v, length);
    return v;
}

} // namespace tovi::kov2::world
