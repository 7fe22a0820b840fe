/*
 * Lends fixed-size elements from memory pools and counts those still out, so that a pool released
 * too early for its borrowers lives on until the last element returns. Creation and release work
 * on all five pools together, while alloc and free serve them one by one.
 */
#include "Engine/GeomBase/GeometryPools.h"

#include "Engine/Core/MemoryPool.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/GeomBase/ParticleSystem.h"
#include "Engine/GeomBase/SkeletonCollisionMesh.h"
#include "Engine/GeomBase/StandardMeshInstance.h"

namespace tovi::kov2::geom {

GeometryPool standardMeshInstancePool;
GeometryPool animatedMeshInstancePool;
GeometryPool skeletonCollisionMeshPool;
GeometryPool particleSystemPool;
GeometryPool particlePool;

void GeometryPool::create(uint32_t elementSize, uint32_t elementsPerBlock)
{
    // Creating again while a release is pending revives the old pool, with its lent elements and
    // its original element size.
    if (m_pool != nullptr) {
        m_releasePending = false;
        return;
    }
    m_elementSize = elementSize;
    m_pool = createMemoryPool(elementSize, elementSize * elementsPerBlock, 0, 0);
}

void GeometryPool::release()
{
    if (m_live == 0)
        destroy();
    else
        m_releasePending = true;
}

void* GeometryPool::alloc()
{
    if (!exists())
        return nullptr;
    void* element = m_pool->alloc(m_elementSize);
    if (element != nullptr)
        ++m_live;
    return element;
}

void GeometryPool::free(void* element)
{
    if (element == nullptr || m_pool == nullptr)
        return;
    // The element goes back before the count drops, because reaching zero may destroy the pool.
    m_pool->free(element);
    --m_live;
    if (m_live == 0 && m_releasePending)
        destroy();
}

void GeometryPool::destroy()
{
    if (m_pool != nullptr)
        m_pool->release();
    m_pool = nullptr;
    m_releasePending = false;
}

void createGeometryPools()
{
    standardMeshInstancePool.create(static_cast<uint32_t>(sizeof(StandardMeshInstance)),
                                    c_standardMeshInstancesPerBlock);
    animatedMeshInstancePool.create(static_cast<uint32_t>(sizeof(AnimatedMeshInstance)),
                                    c_animatedMeshInstancesPerBlock);
    skeletonCollisionMeshPool.create(static_cast<uint32_t>(sizeof(SkeletonCollisionMesh)),
                                     c_skeletonCollisionMeshesPerBlock);
    particleSystemPool.create(static_cast<uint32_t>(sizeof(ParticleSystem)), c_particlesPerBlock);
    particlePool.create(static_cast<uint32_t>(sizeof(Particle)), c_particlesPerBlock);
}

void releaseGeometryPools()
{
    standardMeshInstancePool.release();
    animatedMeshInstancePool.release();
    skeletonCollisionMeshPool.release();
    particleSystemPool.release();
    particlePool.release();
}

} // namespace tovi::kov2::geom
