/*
 * Collision responses: the component (interface id 50220) through which an
 * object collides with other objects, the terrain and water.
 *
 * Every object with physics carries one: rigid bodies a ResponsePhysics
 * (class 50221) that sweeps its collision vertices against the faces of
 * others and turns the contacts of a tick into a push, a velocity change and
 * friction; point masses a PointResponse (50222) that reports the first hit
 * of its swept point to its object; objects that never move a StaticResponse
 * (50223) that only offers its faces. The response physics manager
 * (world::responsePhysicsManager) runs the collision pass of each tick:
 *
 *     world::responsePhysicsManager->requestNewQuery();
 *     world::objectManager->updateCullers();
 *     world::responsePhysicsManager->newCheckRound();
 *     world::responsePhysicsManager->update(dt, nullptr);
 *
 * Contact depths are signed: negative while a point lies behind the face it
 * touches. Materials are the material manager's ids (IMaterialManager.h).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {
class IVectorCollider;
class ICollisionLods;
} // namespace tovi::kov2::geom

namespace tovi::kov2::world {

class IObject;
class IPhysicsNode;
class IResponsePhysics;

// Grip flags (PhysicsGripFlags): how a body's contacts pass on friction.
enum PhysicsGripFlags : uint8_t {
    PGFNoGrip = 0,
    PGFContactGrip = 1,
    PGFRollGrip = 2,
    PGFEngineGrip = 4,
    PGFRollGripWhenOccupied = 8,
    PGFDummyGrip = 32,
    PGFEngineDummyGrip = 36,
    PGFStaticFriction = 128,
};

constexpr uint32_t c_classIdResponsePhysics = 50221;
constexpr uint32_t c_classIdPointResponse = 50222;
constexpr uint32_t c_classIdStaticResponse = 50223;

// Where a response sits in one of the collision manager's lists; only the
// manager touches it.
struct ResponseListLinks {
    IResponsePhysics* previous = nullptr;
    IResponsePhysics* next = nullptr;
    // The list the response is in, null when in none.
    const void* list = nullptr;
};

class IResponsePhysics : public IBase {
public:
    static constexpr uint32_t c_iid = 50220;

    virtual void setObject(IObject* object) = 0;
    virtual IObject* getObject() = 0;
    // Clears the corrections and the contact averages of the tick.
    virtual void resetContacts() = 0;
    // One contact: point relative to the owner, relative velocity, normal, depth, the two materials.
    virtual void recordContact(const Vec3& point, const Vec3& velocity, const Vec3& normal, float depth,
                               int32_t ownMaterial, int32_t otherMaterial) = 0;
    // Turns the tick's contacts into a push and a velocity change on the node.
    virtual void applyCorrection(IPhysicsNode* node) = 0;
    // Friction and grip of the tick's contacts; the trailing values are unused by the engine's classes.
    virtual void frictionUpdate(IPhysicsNode* node, float a, float b, float c, float d, int32_t e, int32_t f) = 0;
    virtual void collisionTestVsTerrain(float dt) = 0;
    // The collision pass in which the object was last tested as the moving one.
    virtual void setLastCheckId(int32_t id) = 0;
    virtual int32_t getLastCheckId() = 0;
    // Objects that share a group bit never collide; bit 0 also skips the terrain.
    virtual void addToCollisionGroup(uint32_t bits) = 0;
    virtual void removeFromCollisionGroup(uint32_t bits) = 0;
    virtual uint32_t getCollisionGroups() = 0;
    // Empties the chain of collidable descendants, which is rebuilt on its next use.
    virtual void setDirtyNextToCheck() = 0;
    // The next response of the root's chain of collidable descendants, rebuilt when dirty.
    virtual IResponsePhysics* getNextToCheck() = 0;
    virtual IResponsePhysics* peekNextToCheck() = 0;
    virtual void setNextToCheck(IResponsePhysics* next) = 0;
    virtual void resetNextToCheck() = 0;
    // Whether the object offers collision vertices and faces to others.
    virtual bool hasCollisionMesh() = 0;
    virtual void invalidateGeometryCache() = 0;
    // The owner's collision faces at the level of detail.
    virtual geom::IVectorCollider* getCollisionMesh(int32_t lod) = 0;
    // The owner's collision vertices, the level of detail selected.
    virtual geom::ICollisionLods* getGeometryInstance(int32_t lod) = 0;
    // Sweeps the vertices of vertexObject against the faces of faceObject.
    virtual void collisionTest(IObject* vertexObject, IObject* faceObject, float dt, float weight) = 0;
    virtual int32_t getClassId() = 0;
    // The mean ground contact of the last terrain test; false when there was none.
    virtual bool getTerrainContact(Vec3& out) = 0;
    virtual uint8_t getGrip() = 0;
    virtual void setGrip(uint8_t grip) = 0;
    virtual void setFrictionVelocityOffset(const Vec3& offset) = 0;
    virtual const Vec3& getFrictionVelocityOffset() = 0;
    virtual const Vec3& getPositionCorrection() = 0;
    // The response of the owner's root object.
    virtual IResponsePhysics* getRootResponse() = 0;
    // The ground normal a soldier's friction uses this tick; the soldier
    // sets it from its contacts, the friction update clears it.
    virtual void setSoldierGroundNormal(const Vec3& normal) = 0;

    ResponseListLinks m_listLinks;

protected:
    ~IResponsePhysics() = default;
};

class IResponsePhysicsManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50270;

    // Lists the object's response by its class: rigid and point responses of root objects.
    virtual void addObject(IObject* object) = 0;
    virtual void removeObject(IObject* object) = 0;
    // The whole collision pass with a null object, else that object's own pass.
    virtual void update(float dt, IObject* object) = 0;
    virtual void newCheckRound() = 0;
    // The next rigid object tested queries the culler even when it is a child.
    virtual void requestNewQuery() = 0;
    // The live terrain's collider, null without a terrain.
    virtual geom::IVectorCollider* getTerrainCollision() = 0;
    virtual ~IResponsePhysicsManager() = default;
};

// The response stored on an object, null without one.
IResponsePhysics* responseOf(IObject* object);

} // namespace tovi::kov2::world
