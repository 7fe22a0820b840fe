/*
 * Small objects that come and go often (networkables, game-side helpers)
 * take their memory from one shared pool of 100-byte elements. A class opts
 * in by deriving from PooledObject:
 *
 *     class Tracker : public IBase, public PooledObject { ... };
 *     Tracker* t = new Tracker();    // null when the memory is missing
 *
 * Requests smaller than the element size come from the pool, larger ones
 * from the heap; delete gives the memory back to whichever supplied it. The
 * pool exists from createPooledObjectPool (the networkable module's init)
 * to the end of the process; before that small requests get nothing.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovi::kov2 {

class IMemoryPool;

// The element size, also the limit below which requests go to the pool.
constexpr uint32_t c_pooledObjectSize = 100;
constexpr uint32_t c_pooledObjectBlockElements = 2048;

extern IMemoryPool* pooledObjectPool;

// Creates the pool on the first call; later calls keep it.
void createPooledObjectPool();

class PooledObject {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);
};

} // namespace tovi::kov2
