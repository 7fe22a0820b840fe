/*
 * The node of a point mass (class of projectiles and other point-physics
 * objects): velocity without rotation, sphere drag, four integration
 * substeps a tick, never asleep on its own.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldPhysics/PhysicsNodeBase.h"
#include "Engine/WorldPhysics/PhysicsPools.h"

namespace tovi::kov2::world {

class PointPhysicsNode : public MovingNodeBase {
public:
    static void* operator new(size_t size) noexcept { return allocatePoolMemory(pointPhysicsNodePool, size); }
    static void operator delete(void* memory) { freePoolMemory(pointPhysicsNodePool, memory); }

    PointPhysicsNode() : MovingNodeBase(0.0f) {}

    IPhysicsNode* getParentNode() override { return nullptr; }
    const Vec3& getRotationalVelocity() override { return Vec3::zero(); }
    void setRotationalVelocity(const Vec3&) override {}
    void addRotationalVelocity(const Vec3&) override {}
    void setRotationalAcceleration(const Vec3&) override {}
    void setRotationalFriction(const Vec3&) override {}
    // The point is ignored: a point mass does not turn.
    void addVelocityAtPoint(const Vec3&, const Vec3& change) override { m_velocity += change; }
    void addVelocityAtRelativePoint(const Vec3&, const Vec3& change) override { m_velocity += change; }
    void addAccelerationAtPoint(const Vec3&, const Vec3& a) override { mPositionalAcceleration += a; }
    void addAccelerationAtRelativePoint(const Vec3&, const Vec3& a) override { mPositionalAcceleration += a; }
    void addFriction(const Vec3&, const Vec3&) override {}
    Vec3& getVelocityAtPoint(Vec3& out, const Vec3&) override { return out = m_velocity; }
    Vec3& getRotationalAcceleration() override;
    Vec3& getRotationalFriction() override;
    void setDragOffset(const Vec3&) override {}
    const Vec3& getDragOffset() override { return Vec3::zero(); }
    void update(float dt) override;
    void setCenterOfMassOffset(const Vec3&) override {}
    const Vec3& getCenterOfMassOffset() override { return Vec3::zero(); }
    void setInertiaModifier(const Vec3&) override {}
    const Vec3& getInertiaModifier() override { return Vec3::zero(); }
    // The friction stays.
    void resetMotion() override;
    bool isPointNode() override { return true; }

protected:
    ~PointPhysicsNode() override = default;

private:
    void applyDrag();

    // Handed out zeroed for the rotational accumulators a point mass has not.
    Vec3 m_noRotation;
};

} // namespace tovi::kov2::world
