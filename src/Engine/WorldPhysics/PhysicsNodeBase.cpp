/*
 * Passes place, size and parent queries on to the object set by setObject. The node keeps no
 * transform of its own, so a read sees what the object holds at that moment, and a write without
 * an owner is dropped.
 */
#include "Engine/WorldPhysics/PhysicsNodeBase.h"

#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

// Looks one step up only; topmostNode in PhysicsUtil repeats it to climb the whole chain.
IPhysicsNode* PhysicsNodeBase::getParentNode()
{
    if (m_object == nullptr || m_object->getParent() == nullptr)
        return nullptr;
    return physicsNodeOf(m_object->getParent());
}

float PhysicsNodeBase::getBoundingRadius() { return m_object != nullptr ? m_object->getBoundingRadius() : 0.0f; }

const Mat4& PhysicsNodeBase::getAbsoluteMatrix()
{
    return m_object != nullptr ? m_object->getAbsoluteMatrix() : Mat4::identity();
}

// Passes the matrix on unchecked; the rigid node's override is where non-finite values are
// refused.
void PhysicsNodeBase::setAbsoluteMatrix(const Mat4& matrix)
{
    if (m_object != nullptr)
        m_object->setAbsoluteMatrix(matrix);
}

const Mat4& PhysicsNodeBase::getRelativeMatrix()
{
    return m_object != nullptr ? m_object->getMatrix() : Mat4::identity();
}

const Vec3& PhysicsNodeBase::getAbsolutePosition()
{
    return m_object != nullptr ? m_object->getAbsolutePosition() : Vec3::zero();
}

void PhysicsNodeBase::setAbsolutePosition(const Vec3& position)
{
    if (m_object != nullptr)
        m_object->setAbsolutePosition(position);
}

const Vec3& PhysicsNodeBase::getRelativePosition()
{
    return m_object != nullptr ? m_object->getPosition() : Vec3::zero();
}

} // namespace tovi::kov2::world
