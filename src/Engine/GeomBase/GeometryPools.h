/*
 * The geometry module's instance pools: fixed-size elements for the geometry
 * instances that objects make in numbers. The module's init creates them
 * and its shutdown releases them:
 *
 *     void* memory = standardMeshInstancePool.alloc();   // null without the pool
 *     ...
 *     standardMeshInstancePool.free(memory);
 *
 * Elements take the size the instance class needs on this build; the count
 * per block is the design's. A pool still lending elements at shutdown
 * (objects may outlive the module) goes when its last element comes back.
 * Main thread only.
 */
#pragma once

#include <cstdint>

namespace tovi::kov2 {
class IMemoryPool;
}

namespace tovi::kov2::geom {

class GeometryPool {
public:
    GeometryPool() = default;
    GeometryPool(const GeometryPool&) = delete;
    GeometryPool& operator=(const GeometryPool&) = delete;

    // Creates the pool unless it exists.
    void create(uint32_t elementSize, uint32_t elementsPerBlock);
    // Now, or once the last element lent out comes back.
    void release();
    // One element; null when the pool does not exist.
    void* alloc();
    void free(void* element);
    bool exists() const { return m_pool != nullptr && !m_releasePending; }
    uint32_t getLiveCount() const { return m_live; }

private:
    void destroy();

    IMemoryPool* m_pool = nullptr;
    uint32_t m_elementSize = 0;
    uint32_t m_live = 0;
    bool m_releasePending = false;
};

// Pool 1: standard mesh instances, 4096 a block.
constexpr uint32_t c_standardMeshInstancesPerBlock = 4096;
extern GeometryPool standardMeshInstancePool;
// Pool 2: animated mesh instances, 1024 a block.
constexpr uint32_t c_animatedMeshInstancesPerBlock = 1024;
extern GeometryPool animatedMeshInstancePool;
// Pool 3: skeleton collision geometries, 256 a block.
constexpr uint32_t c_skeletonCollisionMeshesPerBlock = 256;
extern GeometryPool skeletonCollisionMeshPool;

// Particle systems and their particles, 1024 a block each.
constexpr uint32_t c_particlesPerBlock = 1024;
extern GeometryPool particleSystemPool;
extern GeometryPool particlePool;

// The module's pools, in its order.
void createGeometryPools();
void releaseGeometryPools();

} // namespace tovi::kov2::geom
