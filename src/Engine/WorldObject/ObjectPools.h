/*
 * The memory of world objects. Every world object, whatever its class, comes
 * from the object pool, and every child object's relative matrix from the
 * matrix pool; the world object module creates both at init and releases
 * them at shutdown, so no object may be created before or live after.
 *
 * A class allocated from the object pool states that it fits:
 *
 *     static_assert(fitsObjectPool<MyObject>, "MyObject is larger than an object pool element");
 *
 * A class that does not fit raises c_objectPoolElementSize; the number of
 * elements per block stays.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/MemoryPool.h"
#include "Engine/Math/Mat4.h"

namespace tovi::kov2::world {

// At least the size the object classes had in the 32-bit design.
constexpr uint32_t c_objectPoolElementSize = 1920;
constexpr uint32_t c_objectPoolBlockElements = 4096;
constexpr uint32_t c_matrixPoolElementSize = sizeof(Mat4);
constexpr uint32_t c_matrixPoolBlockElements = 4096;

template <class T>
constexpr bool fitsObjectPool = sizeof(T) <= c_objectPoolElementSize;

extern IMemoryPool* objectPool;
extern IMemoryPool* mMat4MemoryPool;

// The shared identity matrix of root objects; never returned to the matrix pool.
extern Mat4 identyTrans;

void createObjectPools();
void releaseObjectPools();

// An element of the pool; null, with the Error "mem err", without the pool.
void* allocatePoolMemory(IMemoryPool* pool, size_t size);
void freePoolMemory(IMemoryPool* pool, void* memory);

inline void* allocateObjectMemory(size_t size) { return allocatePoolMemory(objectPool, size); }
inline void freeObjectMemory(void* memory) { freePoolMemory(objectPool, memory); }

} // namespace tovi::kov2::world
