/*
 * Creates and releases the two pools that world objects and their matrices draw on, and hands out
 * and takes back elements. The pool pointers are null outside the span between createObjectPools
 * and releaseObjectPools; allocating and freeing test for that and log an error.
 */
#include "Engine/WorldObject/ObjectPools.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectPoolsSource = "Engine\\WorldObject\\Object";

Mat4 makeIdentity()
{
    Mat4 m;
    m.setIdentity();
    return m;
}

IMemoryPool* createPool(uint32_t elementSize, uint32_t elementsPerBlock)
{
    // The block size goes in as bytes: for the object pool 1920 * 4096 = 7,864,320, well within 32
    // bits.
    return createMemoryPool(elementSize, elementSize * elementsPerBlock, 0, c_classIdMemoryPoolStandard);
}

void releasePool(IMemoryPool*& pool)
{
    if (pool != nullptr) {
        IMemoryPool* old = pool;
        // Cleared before the release, so code running during it already sees null, and a second
        // call does nothing.
        pool = nullptr;
        old->release();
    }
}

} // namespace

IMemoryPool* objectPool = nullptr;
IMemoryPool* mMat4MemoryPool = nullptr;
Mat4 identyTrans = makeIdentity();

void createObjectPools()
{
    objectPool = createPool(c_objectPoolElementSize, c_objectPoolBlockElements);
    mMat4MemoryPool = createPool(c_matrixPoolElementSize, c_matrixPoolBlockElements);
}

void releaseObjectPools()
{
    releasePool(objectPool);
    releasePool(mMat4MemoryPool);
}

void* allocatePoolMemory(IMemoryPool* pool, size_t size)
{
    if (pool == nullptr) {
        DebugMessage(DTError, c_objectPoolsSource, __LINE__) << "mem err";
        return nullptr;
    }
    return pool->alloc(size);
}

void freePoolMemory(IMemoryPool* pool, void* memory)
{
    if (memory == nullptr)
        return;
    // The pool's blocks went with the pool; there is nothing to give back to.
    if (pool == nullptr) {
        DebugMessage(DTError, c_objectPoolsSource, __LINE__) << "mem err";
        return;
    }
    pool->free(memory);
}

} // namespace tovi::kov2::world
