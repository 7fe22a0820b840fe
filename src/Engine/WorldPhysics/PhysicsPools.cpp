/*
 * Creates the six pools from which the node and response classes take their memory. Each element
 * size is the larger of a fixed design size and what the class needs on this build, and each block
 * holds the same number of elements.
 */
#include "Engine/WorldPhysics/PhysicsPools.h"

#include <algorithm>

#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/PointPhysicsNode.h"
#include "Engine/WorldPhysics/PointResponse.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "Engine/WorldPhysics/StaticPhysicsNode.h"
#include "Engine/WorldPhysics/StaticResponse.h"

namespace tovi::kov2::world {

namespace {

// Element sizes of the 32-bit design; a class that needs more on this build
// gets elements of its own size, the element count stays.
template <class T>
constexpr uint32_t elementSize(uint32_t designSize)
{
    // With a design size of 80, a class of 60 bytes gets 80 and one of 136 bytes gets 136.
    return std::max<uint32_t>(designSize, static_cast<uint32_t>(sizeof(T)));
}

void createPool(IMemoryPool*& pool, uint32_t size)
{
    // An existing pool is kept, so a repeated call neither leaks it nor strands its objects. The
    // block size is in bytes: 80 * 4096 = 327680.
    if (pool == nullptr)
        pool = createMemoryPool(size, size * c_physicsPoolBlockElements, 0, c_classIdMemoryPoolStandard);
}

} // namespace

IMemoryPool* pointPhysicsNodePool = nullptr;
IMemoryPool* pointResponsePool = nullptr;
IMemoryPool* physicsNodePool = nullptr;
IMemoryPool* rigidResponsePool = nullptr;
IMemoryPool* staticPhysicsNodePool = nullptr;
IMemoryPool* staticResponsePool = nullptr;

void createPhysicsPools()
{
    createPool(pointPhysicsNodePool, elementSize<PointPhysicsNode>(80));
    createPool(pointResponsePool, elementSize<PointResponse>(124));
    // Sized by the shared constant, not by sizeof(PhysicsNode), because derived vehicle nodes live
    // here too; the result is 320.
    createPool(physicsNodePool, std::max<uint32_t>(228, c_physicsNodePoolElementSize));
    createPool(rigidResponsePool, elementSize<ResponsePhysics>(228));
    createPool(staticPhysicsNodePool, elementSize<StaticPhysicsNode>(16));
    createPool(staticResponsePool, elementSize<StaticResponse>(44));
}

} // namespace tovi::kov2::world
