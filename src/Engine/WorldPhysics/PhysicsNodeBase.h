/*
 * What the node classes share. PhysicsNodeBase: the owner and the
 * operations that pass straight to it (a node without an owner answers the
 * identity and zero). MovingNodeBase: what the rigid and the point node keep
 * alike, linear motion, mass and drag, water depth, the disabled switch and
 * the rest counter.
 */
#pragma once

#include "Engine/Core/IBase.h"
#include "Engine/World/IPhysicsNode.h"

namespace tovi::kov2::world {

class PhysicsNodeBase : public RefCounted<IPhysicsNode> {
public:
    void setObject(IObject* object) override { m_object = object; }
    IObject* getObject() override { return m_object; }
    // Nothing to do in any node class.
    void attachHook(IPhysicsNode*) override {}
    IPhysicsNode* getParentNode() override;
    float getBoundingRadius() override;
    const Mat4& getAbsoluteMatrix() override;
    void setAbsoluteMatrix(const Mat4& matrix) override;
    const Mat4& getRelativeMatrix() override;
    const Vec3& getAbsolutePosition() override;
    void setAbsolutePosition(const Vec3& position) override;
    const Vec3& getRelativePosition() override;

protected:
    ~PhysicsNodeBase() override = default;

    IObject* m_object = nullptr;
};

class MovingNodeBase : public PhysicsNodeBase {
public:
    const Vec3& getVelocity() override { return m_velocity; }
    void setVelocity(const Vec3& velocity) override { m_velocity = velocity; }
    void addVelocity(const Vec3& velocity) override { m_velocity += velocity; }
    void setPositionalAcceleration(const Vec3& a) override { mPositionalAcceleration = a; }
    void setPositionalFriction(const Vec3& f) override { m_positionalFriction = f; }
    Vec3& getPositionalAcceleration() override { return mPositionalAcceleration; }
    Vec3& getPositionalFriction() override { return m_positionalFriction; }
    void setDrag(float drag) override { m_drag = drag; }
    float getDrag() override { return m_drag; }
    void setMass(float mass) override { m_mass = mass; }
    float getMass() override { return m_mass; }
    void setGravityModifier(float modifier) override { m_gravityModifier = modifier; }
    void setDisabled(bool disabled) override { m_disabled = disabled; }
    bool isDisabled() override { return m_disabled; }
    void setDepthInWater(float depth) override { m_depthInWater = depth; }
    float getDepthInWater() override { return m_depthInWater; }
    bool isAtRest() override { return m_restCounter <= 0; }
    void putToRest() override { m_restCounter = 0; }
    void wakeUp() override { m_restCounter = c_physicsNodeRestCount; }
    void setRestCounter(int32_t count) override { m_restCounter = count; }
    int32_t getRestCounter() override { return m_restCounter; }
    bool isMobile() override { return true; }

protected:
    explicit MovingNodeBase(float drag) : m_drag(drag) {}
    ~MovingNodeBase() override = default;

    Vec3 m_velocity;
    Vec3 mPositionalAcceleration;
    Vec3 m_positionalFriction;
    float m_drag;
    float m_mass = 1.0f;
    float m_gravityModifier = 1.0f;
    float m_depthInWater = 0.0f;
    bool m_disabled = false;
    int32_t m_restCounter = c_physicsNodeRestCount;
};

} // namespace tovi::kov2::world
