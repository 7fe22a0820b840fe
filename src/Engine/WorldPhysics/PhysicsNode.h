/*
 * The rigid-body node (class 50211): linear and rotational motion of a
 * world object with drag in air and water, gravity, contact friction
 * averaged over the tick, falling asleep, and the corrections that keep
 * non-finite or oversized values out of the motion. Vehicle parts derive
 * their nodes from it and share its pool.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldPhysics/PhysicsNodeBase.h"
#include "Engine/WorldPhysics/PhysicsPools.h"

namespace tovi::kov2::world {

// Program-wide counts of the rigid nodes' steps (read by a debug overlay).
struct PhysicsNodeStatistics {
    float rootNodesUpdated = 0.0f;
    float rootNodesSleeping = 0.0f;
    float wakeUpsByAcceleration = 0.0f;
    float wakeUpsBySpeed = 0.0f;
    float wakeUpsByRotation = 0.0f;
};
extern PhysicsNodeStatistics physicsNodeStatistics;

class PhysicsNode : public MovingNodeBase {
public:
    static constexpr uint32_t c_classId = 50211;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.PhysicsNode.Basic";

    // Physics node pool memory; null, touching nothing, without the pool.
    static void* operator new(size_t size) noexcept { return allocatePoolMemory(physicsNodePool, size); }
    static void operator delete(void* memory) { freePoolMemory(physicsNodePool, memory); }

    PhysicsNode() : MovingNodeBase(0.1f) {}

    // Non-finite values are refused.
    void setAbsoluteMatrix(const Mat4& matrix) override;
    void setAbsolutePosition(const Vec3& position) override;
    const Vec3& getVelocity() override;
    const Vec3& getRotationalVelocity() override;
    void setRotationalVelocity(const Vec3& velocity) override { m_rotationalVelocity = velocity; }
    void addRotationalVelocity(const Vec3& velocity) override { m_rotationalVelocity += velocity; }
    void setRotationalAcceleration(const Vec3& a) override { mRotationalAcceleration = a; }
    void setRotationalFriction(const Vec3& f) override { m_rotationalFriction = f; }
    void addVelocityAtPoint(const Vec3& point, const Vec3& change) override;
    void addVelocityAtRelativePoint(const Vec3& point, const Vec3& change) override;
    void addAccelerationAtPoint(const Vec3& point, const Vec3& acceleration) override;
    void addAccelerationAtRelativePoint(const Vec3& point, const Vec3& acceleration) override;
    void addFriction(const Vec3& point, const Vec3& friction) override;
    Vec3& getVelocityAtPoint(Vec3& out, const Vec3& point) override;
    Vec3& getRotationalAcceleration() override { return mRotationalAcceleration; }
    Vec3& getRotationalFriction() override { return m_rotationalFriction; }
    void setDragOffset(const Vec3& offset) override { m_dragOffset = offset; }
    const Vec3& getDragOffset() override { return m_dragOffset; }
    void update(float dt) override;
    void setCenterOfMassOffset(const Vec3& offset) override { m_centerOfMassOffset = offset; }
    const Vec3& getCenterOfMassOffset() override { return m_centerOfMassOffset; }
    void setInertiaModifier(const Vec3& modifier) override { m_inertiaModifier = modifier; }
    const Vec3& getInertiaModifier() override { return m_inertiaModifier; }
    void resetMotion() override;
    bool isPointNode() override { return false; }

    // The node of the owner's root object; may be this node or null.
    IPhysicsNode* getRootNode();
    // Up the parent nodes for as long as this node is combined with its parent.
    IPhysicsNode* getCombinedRootNode();

protected:
    ~PhysicsNode() override = default;

    // The parent's node when calls pass to it, else null.
    IPhysicsNode* combinedParent();
    void applyDrag(const BoundingBox* box);
    void applyBoxDrag(const Mat4& matrix, const Vec3& areas, float waterFactor);
    void applyBoxRotationalDrag(const Mat4& matrix, const Vec3& areas, float waterFactor);
    void positionalStep(float dt);
    void rotationalStep(float dt);

    Vec3 m_rotationalVelocity;
    Vec3 mRotationalAcceleration;
    Vec3 m_rotationalFriction;
    Vec3 m_dragOffset;
    float m_frictionCount = 0.0f;
    Vec3 m_centerOfMassOffset;
    Vec3 m_inertiaModifier{1.0f, 1.0f, 1.0f};
    bool m_combinedWithParent = true;
};

// The node pool's elements leave room for the fields that the vehicle
// parts' nodes add to PhysicsNode (the 32-bit design's 228-byte elements
// left 76 bytes beyond it). A derived node states that it fits:
//
//     static_assert(fitsPhysicsNodePool<EnginePhysicsNode>, "EnginePhysicsNode is larger than a node pool element");
constexpr uint32_t c_physicsNodePoolElementSize = 320;
template <class T>
constexpr bool fitsPhysicsNodePool = sizeof(T) <= c_physicsNodePoolElementSize;
static_assert(fitsPhysicsNodePool<PhysicsNode>, "PhysicsNode is larger than a node pool element");

} // namespace tovi::kov2::world
