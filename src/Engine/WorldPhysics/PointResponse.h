/*
 * The collision response of a point mass (class 50222): each tick it sweeps
 * its object's position over the last step against the faces of nearby
 * objects, the terrain and the water, keeps the first hit along the sweep
 * and hands it to its object's handleCollision in applyCorrection. A
 * projectile never hits the soldier of the player who fired it, and
 * soldiers are tested where that player saw them (lag compensation).
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/World/ObjectRef.h"
#include "Engine/WorldPhysics/PhysicsPools.h"
#include "Engine/WorldPhysics/ResponseBase.h"

namespace tovi::kov2::world {

class IPlayer;

// What the point response asks of the game's players and soldiers; the game
// installs it. Without it no shot counts as the firer's own and soldiers
// are tested where they are.
class IShotQueries {
public:
    virtual ~IShotQueries() = default;
    // The player who fired the projectile; null when there is none.
    virtual IPlayer* getFiringPlayer(IObject* projectile) = 0;
    // The object the player controls; null when none.
    virtual IObject* getControlledObject(IPlayer* player) = 0;
    // Where the soldier stood as the player saw it.
    virtual Vec3 getLagCompensatedPosition(IObject* soldier, IPlayer* player) = 0;
};

// Installs the queries (null removes them); the caller keeps them alive.
void setShotQueries(IShotQueries* queries);

class PointResponse : public ContactlessResponse {
public:
    static constexpr uint32_t c_classId = c_classIdPointResponse;

    static void* operator new(size_t size) noexcept { return allocatePoolMemory(pointResponsePool, size); }
    static void operator delete(void* memory) { freePoolMemory(pointResponsePool, memory); }

    PointResponse();

    // Reports the tick's hit, if any, to the owner.
    void applyCorrection(IPhysicsNode* node) override;
    void collisionTestVsTerrain(float dt) override;
    void setLastCheckId(int32_t id) override { m_lastCheckId = id; }
    int32_t getLastCheckId() override { return m_lastCheckId; }
    void setDirtyNextToCheck() override {}
    IResponsePhysics* getNextToCheck() override { return nullptr; }
    IResponsePhysics* peekNextToCheck() override { return nullptr; }
    void setNextToCheck(IResponsePhysics* next) override;
    void resetNextToCheck() override;
    bool hasCollisionMesh() override { return true; }
    geom::IVectorCollider* getCollisionMesh(int32_t lod) override;
    geom::ICollisionLods* getGeometryInstance(int32_t lod) override;
    void collisionTest(IObject* vertexObject, IObject* faceObject, float dt, float weight) override;
    int32_t getClassId() override { return c_classId; }

    // The best hit of the tick: negative distance squared while there is none.
    float getBestHitDistanceSquared() const { return m_bestDistanceSquared; }
    // The object of the best hit; null for the terrain, the water or an object freed since.
    IObject* getHitObject() const { return m_hitObject.get(); }
    const Vec3& getHitPoint() const { return m_hitPoint; }
    float getHitDistance() const { return m_hitDistance; }
    int32_t getHitMaterial() const { return m_otherMaterial; }

protected:
    ~PointResponse() override = default;

private:
    struct Hit {
        IObject* object;
        Vec3 point;
        Vec3 objectPosition;
        Vec3 velocity;
        float distance;
        Vec3 normal;
        int32_t material;
    };
    // Keeps the hit when it lies farther back along the sweep than the best so far.
    bool offerHit(const Hit& hit);

    int32_t m_lastCheckId = 0;
    float m_bestDistanceSquared = -1.0f;
    // By id: a hit left unreported (its owner was not alive at the pass's
    // correction) is reported with a later tick, when the object may be gone.
    ObjectRef m_hitObject;
    bool m_hitHasObject = false;
    Vec3 m_hitPoint;
    Vec3 m_ownPosition;
    Vec3 m_hitObjectPosition;
    Vec3 m_hitVelocity;
    float m_hitWeight = 0.0f;
    float m_hitDistance = 0.0f;
    Vec3 m_hitNormal;
    int32_t m_ownMaterial = 0;
    int32_t m_otherMaterial = 0;
};

} // namespace tovi::kov2::world
