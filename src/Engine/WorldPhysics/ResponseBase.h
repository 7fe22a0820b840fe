/*
 * What the three response classes share: the owner, the collision groups,
 * the chain of a root object's collidable descendants ("next to check") and
 * the cached collision interfaces of the owner's geometry.
 *
 * The caches hold no references: the geometry belongs to the owner, and
 * whoever replaces it calls invalidateGeometryCache.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/World/IResponsePhysics.h"

namespace tovi::kov2::world {

class ResponseBase : public RefCounted<IResponsePhysics> {
public:
    void setObject(IObject* object) override { m_object = object; }
    IObject* getObject() override { return m_object; }
    void addToCollisionGroup(uint32_t bits) override { m_collisionGroups |= bits; }
    void removeFromCollisionGroup(uint32_t bits) override { m_collisionGroups &= ~bits; }
    uint32_t getCollisionGroups() override { return m_collisionGroups; }
    void setDirtyNextToCheck() override;
    IResponsePhysics* getNextToCheck() override;
    IResponsePhysics* peekNextToCheck() override { return m_nextToCheck; }
    void setNextToCheck(IResponsePhysics* next) override;
    void resetNextToCheck() override;
    bool hasCollisionMesh() override;
    void invalidateGeometryCache() override;
    geom::IVectorCollider* getCollisionMesh(int32_t lod) override;
    geom::ICollisionLods* getGeometryInstance(int32_t lod) override;
    IResponsePhysics* getRootResponse() override;

protected:
    // The level at which setDirtyNextToCheck reports a child owner.
    explicit ResponseBase(int nonRootMessageType) : m_nonRootMessageType(nonRootMessageType) {}
    ~ResponseBase() override = default;

    // The owner's geometry asked for its collision levels, cached.
    geom::ICollisionLods* cachedGeometryInstance();
    // The owner's geometry asked for its collider, cached.
    geom::IVectorCollider* cachedCollisionMesh();

    IObject* m_object = nullptr;
    uint32_t m_collisionGroups = 0;

private:
    int m_nonRootMessageType;
    bool m_nextToCheckDirty = true;
    IResponsePhysics* m_nextToCheck = nullptr;
    bool m_geometryCacheDirty = true;
    bool m_collisionMeshCacheDirty = true;
    geom::ICollisionLods* m_geometryInstance = nullptr;
    geom::IVectorCollider* m_collisionMesh = nullptr;
};

// The operations that static and point responses, which record no contacts
// and have no friction, answer with nothing.
class ContactlessResponse : public ResponseBase {
public:
    void resetContacts() override {}
    void recordContact(const Vec3&, const Vec3&, const Vec3&, float, int32_t, int32_t) override {}
    void frictionUpdate(IPhysicsNode*, float, float, float, float, int32_t, int32_t) override {}
    bool getTerrainContact(Vec3&) override { return false; }
    uint8_t getGrip() override { return 0; }
    void setGrip(uint8_t) override {}
    void setFrictionVelocityOffset(const Vec3&) override {}
    const Vec3& getFrictionVelocityOffset() override { return Vec3::zero(); }
    const Vec3& getPositionCorrection() override { return Vec3::zero(); }
    void setSoldierGroundNormal(const Vec3&) override {}

protected:
    using ResponseBase::ResponseBase;
    ~ContactlessResponse() override = default;
};

} // namespace tovi::kov2::world
