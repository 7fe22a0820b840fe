/*
 * Answers every request for the inertia modifier with one shared unit vector.
 */
#include "Engine/WorldPhysics/StaticPhysicsNode.h"

namespace tovi::kov2::world {

const Vec3& StaticPhysicsNode::getInertiaModifier()
{
    static const Vec3 unit(1.0f, 1.0f, 1.0f);
    return unit;
}

} // namespace tovi::kov2::world
