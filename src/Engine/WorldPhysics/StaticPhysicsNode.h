/*
 * The node of an object that never moves: it answers the node interface so
 * that other code can treat every object alike, ignores every change and
 * reports an almost infinite mass, so a collision pushes only the other
 * body. It is never listed with the node manager.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldPhysics/PhysicsNodeBase.h"
#include "Engine/WorldPhysics/PhysicsPools.h"

namespace tovi::kov2::world {

class StaticPhysicsNode : public PhysicsNodeBase {
public:
    // The float nearest to 10^12.
    static constexpr float c_mass = 999999995904.0f;

    static void* operator new(size_t size) noexcept { return allocatePoolMemory(staticPhysicsNodePool, size); }
    static void operator delete(void* memory) { freePoolMemory(staticPhysicsNodePool, memory); }

    StaticPhysicsNode() = default;

    const Vec3& getVelocity() override { return Vec3::zero(); }
    const Vec3& getRotationalVelocity() override { return Vec3::zero(); }
    void setVelocity(const Vec3&) override {}
    void setRotationalVelocity(const Vec3&) override {}
    void addVelocity(const Vec3&) override {}
    void addRotationalVelocity(const Vec3&) override {}
    void setPositionalAcceleration(const Vec3&) override {}
    void setRotationalAcceleration(const Vec3&) override {}
    void setPositionalFriction(const Vec3&) override {}
    void setRotationalFriction(const Vec3&) override {}
    void addVelocityAtPoint(const Vec3&, const Vec3&) override {}
    void addVelocityAtRelativePoint(const Vec3&, const Vec3&) override {}
    void addAccelerationAtPoint(const Vec3&, const Vec3&) override {}
    void addAccelerationAtRelativePoint(const Vec3&, const Vec3&) override {}
    void addFriction(const Vec3&, const Vec3&) override {}
    Vec3& getVelocityAtPoint(Vec3& out, const Vec3&) override { return out = Vec3(); }
    Vec3& getPositionalAcceleration() override { return noMotion(); }
    Vec3& getRotationalAcceleration() override { return noMotion(); }
    Vec3& getPositionalFriction() override { return noMotion(); }
    Vec3& getRotationalFriction() override { return noMotion(); }
    void setDragOffset(const Vec3&) override {}
    const Vec3& getDragOffset() override { return Vec3::zero(); }
    void update(float) override {}
    void setDrag(float) override {}
    float getDrag() override { return 0.0f; }
    void setMass(float) override {}
    float getMass() override { return c_mass; }
    void setCenterOfMassOffset(const Vec3&) override {}
    const Vec3& getCenterOfMassOffset() override { return Vec3::zero(); }
    void setInertiaModifier(const Vec3&) override {}
    const Vec3& getInertiaModifier() override;
    void setGravityModifier(float) override {}
    void setDisabled(bool) override {}
    bool isDisabled() override { return false; }
    void setDepthInWater(float) override {}
    float getDepthInWater() override { return 0.0f; }
    void resetMotion() override {}
    bool isAtRest() override { return false; }
    void putToRest() override {}
    void wakeUp() override {}
    void setRestCounter(int32_t) override {}
    int32_t getRestCounter() override { return -1; }
    bool isMobile() override { return false; }
    bool isPointNode() override { return false; }

protected:
    ~StaticPhysicsNode() override = default;

private:
    // A zero vector for the writable accumulators a static node has not.
    Vec3& noMotion()
    {
        m_noMotion = Vec3();
        return m_noMotion;
    }

    Vec3 m_noMotion;
};

} // namespace tovi::kov2::world
