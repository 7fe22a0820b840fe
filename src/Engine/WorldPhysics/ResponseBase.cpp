/*
 * Links a root object's collidable descendants into a chain and caches the two collision
 * interfaces of the owner's geometry. A dirty mark walks the old chain and clears its links; the
 * root's next getNextToCheck collects the tree again and relinks it. hasCollisionMesh decides who
 * joins, and it reads through the caches, so stale caches would also give a wrong chain.
 */
#include "Engine/WorldPhysics/ResponseBase.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/World/IObject.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_responseBaseSource = "Engine\\WorldPhysics\\ResponsePhysics";

// Program-wide: one chain is rebuilt at a time.
std::vector<IResponsePhysics*>& chainScratch()
{
    static std::vector<IResponsePhysics*> scratch;
    return scratch;
}

// Depth first: an object, its descendants, then its next sibling.
void collectCollidable(IObject* child, std::vector<IResponsePhysics*>& out)
{
    // A descendant that fails the test is left out, but its own children are still visited.
    for (; child != nullptr; child = child->getNextSibling()) {
        IResponsePhysics* response = responseOf(child);
        if (response != nullptr && response->hasCollisionMesh())
            out.push_back(response);
        collectCollidable(child->getFirstChild(), out);
    }
}

} // namespace

void ResponseBase::setDirtyNextToCheck()
{
    // A dirty response has a null link already, so there is no chain to walk.
    if (m_nextToCheckDirty)
        return;
    m_nextToCheckDirty = true;
    if (m_object != nullptr && m_object->getParent() != nullptr)
        DebugMessage(m_nonRootMessageType, c_responseBaseSource, __LINE__, "!m_object->getParent()")
            << "setDirtyNextToCheck on non root parent!";
    IResponsePhysics* element = this;
    while (element != nullptr) {
        // The link is read before the reset clears it. Calling getNextToCheck here would make a
        // dirty root rebuild the chain during the walk.
        IResponsePhysics* next = element->peekNextToCheck();
        element->resetNextToCheck();
        element = next;
    }
}

IResponsePhysics* ResponseBase::getNextToCheck()
{
    // Only a root rebuilds; a child's next was set by its root.
    if (m_nextToCheckDirty && m_object != nullptr && m_object->getParent() == nullptr) {
        m_nextToCheckDirty = false;
        std::vector<IResponsePhysics*>& scratch = chainScratch();
        scratch.clear();
        collectCollidable(m_object->getFirstChild(), scratch);
        IResponsePhysics* previous = this;
        for (IResponsePhysics* response : scratch) {
            previous->setNextToCheck(response);
            previous = response;
        }
        // Ends the chain, so descendants A and B give root, A, B, null. With no collidable
        // descendant, previous is still the root and its own link becomes null.
        previous->setNextToCheck(nullptr);
        scratch.clear();
    }
    return m_nextToCheck;
}

void ResponseBase::setNextToCheck(IResponsePhysics* next)
{
    m_nextToCheck = next;
    m_nextToCheckDirty = false;
}

void ResponseBase::resetNextToCheck()
{
    m_nextToCheck = nullptr;
    m_nextToCheckDirty = true;
}

bool ResponseBase::hasCollisionMesh()
{
    if (m_object == nullptr || (m_object->getFlags() & OFCollidable) == 0 || findObjectGeometry(m_object) == nullptr)
        return false;
    geom::ICollisionLods* instance = getGeometryInstance(1);
    return instance != nullptr && instance->getVertexCount() != 0 && getCollisionMesh(1) != nullptr;
}

void ResponseBase::invalidateGeometryCache()
{
    m_geometryCacheDirty = true;
    m_collisionMeshCacheDirty = true;
}

geom::ICollisionLods* ResponseBase::cachedGeometryInstance()
{
    if (m_geometryCacheDirty) {
        // A null result is cached too and stays until invalidateGeometryCache.
        m_geometryInstance = findGeometryInstance(m_object);
        m_geometryCacheDirty = false;
    }
    return m_geometryInstance;
}

geom::IVectorCollider* ResponseBase::cachedCollisionMesh()
{
    if (m_collisionMeshCacheDirty) {
        geom::IGeometryInstance* geometry = findObjectGeometry(m_object);
        m_collisionMesh = geometry != nullptr ? queryInterfaceAs<geom::IVectorCollider>(geometry) : nullptr;
        m_collisionMeshCacheDirty = false;
    }
    return m_collisionMesh;
}

geom::ICollisionLods* ResponseBase::getGeometryInstance(int32_t lod)
{
    geom::ICollisionLods* instance = cachedGeometryInstance();
    if (instance != nullptr) {
        int32_t count = instance->getCollisionLodCount();
        // A level the geometry lacks falls back to 0: asking for 1 when there is a single level
        // selects 0.
        if (count != 0)
            instance->setCollisionLod(lod < count ? lod : 0);
    }
    return instance;
}

geom::IVectorCollider* ResponseBase::getCollisionMesh(int32_t lod)
{
    // Called for its side effect of selecting the level; the cached collider pointer is the same
    // for all levels.
    getGeometryInstance(lod);
    return cachedCollisionMesh();
}

IResponsePhysics* ResponseBase::getRootResponse() { return responseOf(getRootParent(m_object)); }

} // namespace tovi::kov2::world
