/*
 * Physics nodes: the motion component of a world object, kept under
 * interface id 50210 (world::c_iidPhysicsNode).
 *
 * A node holds its object's linear and rotational velocity, gathers the
 * accelerations and contact friction of one physics tick and, in update,
 * integrates them and moves its object. Templates give every object a node:
 * rigid bodies a PhysicsNode, point masses (projectiles) a PointPhysicsNode,
 * everything that never moves a StaticPhysicsNode. Mobile nodes are listed
 * with the physics node manager (world::physicsNodeManager), which steps them
 * once per tick:
 *
 *     node->addAccelerationAtPoint(contact, push);      // during the tick
 *     world::physicsNodeManager->update(dt, nullptr, nullptr);
 *
 * Operations marked "combined" act on the parent object's node while the
 * object is a child and its node is combined with the parent's.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class IObject;
struct PhysicsNodeListElement;

class IPhysicsNode : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidPhysicsNode;

    virtual void setObject(IObject* object) = 0;
    virtual IObject* getObject() = 0;
    // Told of the new parent object's node when the owner becomes a child, null when it is detached.
    virtual void attachHook(IPhysicsNode* parentNode) = 0;
    // The node of the owner's parent object; null for a root object.
    virtual IPhysicsNode* getParentNode() = 0;
    virtual float getBoundingRadius() = 0;
    virtual const Mat4& getAbsoluteMatrix() = 0;
    virtual void setAbsoluteMatrix(const Mat4& matrix) = 0;
    virtual const Mat4& getRelativeMatrix() = 0;
    virtual const Vec3& getAbsolutePosition() = 0;
    virtual void setAbsolutePosition(const Vec3& position) = 0;
    virtual const Vec3& getRelativePosition() = 0;
    virtual const Vec3& getVelocity() = 0;
    virtual const Vec3& getRotationalVelocity() = 0;
    virtual void setVelocity(const Vec3& velocity) = 0;
    virtual void setRotationalVelocity(const Vec3& velocity) = 0;
    virtual void addVelocity(const Vec3& velocity) = 0;
    virtual void addRotationalVelocity(const Vec3& velocity) = 0;
    virtual void setPositionalAcceleration(const Vec3& acceleration) = 0;
    virtual void setRotationalAcceleration(const Vec3& acceleration) = 0;
    virtual void setPositionalFriction(const Vec3& friction) = 0;
    virtual void setRotationalFriction(const Vec3& friction) = 0;
    // Combined. A velocity change at a world point, which also turns the body.
    virtual void addVelocityAtPoint(const Vec3& point, const Vec3& change) = 0;
    // Combined. The same at a point relative to the owner's position.
    virtual void addVelocityAtRelativePoint(const Vec3& point, const Vec3& change) = 0;
    // Combined. An acceleration at a world point for the current tick.
    virtual void addAccelerationAtPoint(const Vec3& point, const Vec3& acceleration) = 0;
    virtual void addAccelerationAtRelativePoint(const Vec3& point, const Vec3& acceleration) = 0;
    // Contact friction at a world point; the tick's friction is the mean of all calls.
    virtual void addFriction(const Vec3& point, const Vec3& friction) = 0;
    // The root body's velocity at a world point, written into out.
    virtual Vec3& getVelocityAtPoint(Vec3& out, const Vec3& point) = 0;
    // The tick's accumulators, writable through the reference.
    virtual Vec3& getPositionalAcceleration() = 0;
    virtual Vec3& getRotationalAcceleration() = 0;
    virtual Vec3& getPositionalFriction() = 0;
    virtual Vec3& getRotationalFriction() = 0;
    virtual void setDragOffset(const Vec3& offset) = 0;
    virtual const Vec3& getDragOffset() = 0;
    // One physics step of dt seconds.
    virtual void update(float dt) = 0;
    virtual void setDrag(float drag) = 0;
    virtual float getDrag() = 0;
    virtual void setMass(float mass) = 0;
    virtual float getMass() = 0;
    virtual void setCenterOfMassOffset(const Vec3& offset) = 0;
    virtual const Vec3& getCenterOfMassOffset() = 0;
    virtual void setInertiaModifier(const Vec3& modifier) = 0;
    virtual const Vec3& getInertiaModifier() = 0;
    virtual void setGravityModifier(float modifier) = 0;
    // A disabled node is neither stepped by the manager's walk nor tested by the collision pass.
    virtual void setDisabled(bool disabled) = 0;
    virtual bool isDisabled() = 0;
    virtual void setDepthInWater(float depth) = 0;
    virtual float getDepthInWater() = 0;
    // Zeroes velocities, accelerations and friction.
    virtual void resetMotion() = 0;
    // Rest counter at or below 0.
    virtual bool isAtRest() = 0;
    virtual void putToRest() = 0;
    virtual void wakeUp() = 0;
    // Steps left before the node falls asleep; 0 asleep; negative: held at rest.
    virtual void setRestCounter(int32_t count) = 0;
    virtual int32_t getRestCounter() = 0;
    virtual bool isMobile() = 0;
    virtual bool isPointNode() = 0;

    // The node's element in the node manager's list, null while it is not
    // listed; only the manager sets it.
    PhysicsNodeListElement* m_listPosition = nullptr;

protected:
    ~IPhysicsNode() = default;
};

// The rest count of a node that has just woken up.
constexpr int32_t c_physicsNodeRestCount = 100;

class IPhysicsNodeManager : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidPhysicsNodeManager;

    // Lists a mobile node at the front; static nodes are never listed.
    virtual void addNode(IPhysicsNode* node) = 0;
    virtual void removeNode(IPhysicsNode* node) = 0;
    // Steps the given node out of turn, or, with none, every listed node
    // whose object is not removed and that is not disabled. unused is ignored.
    virtual void update(float dt, void* unused, IPhysicsNode* node) = 0;
    // The mass, size, drag and inertia of every listed root node with a geometry.
    virtual std::string& listProperties(std::string& out) = 0;
    virtual ~IPhysicsNodeManager() = default;
};

// The node stored on an object, null without one.
IPhysicsNode* physicsNodeOf(IObject* object);

} // namespace tovi::kov2::world
