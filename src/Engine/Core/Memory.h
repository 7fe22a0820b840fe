/*
 * The engine's global allocator. On the main thread, requests of up to 256
 * bytes come from eight small-object pools (nominal sizes 6, 12, 20, 32, 64,
 * 96, 128 and 256 bytes, the first that fits); other threads, larger requests
 * and everything before the Core module's init go to the heap, and those heap
 * calls are counted. Global operator new and delete route through engineNew
 * and engineDelete when the build serves new from the pools.
 *
 * A pooled block may be deleted on any thread: off the main thread it is
 * queued and goes back to its pool at the main thread's next new or delete.
 * The eight pools' first blocks lie in one reservation made at start-up (only
 * address space), so the pool of a block follows from its address.
 *
 * debugVAlloc/debugVFree place one object right in front of an inaccessible
 * page, so that an overrun or a use after release faults at once.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovi::kov2 {

class MemoryPool;

// The run-time library's heap, bypassing the pools and the statistics.
void* engineMalloc(size_t size);
void engineFree(void* p);

// What global new and delete do.
void* engineNew(size_t size);
// Alignments beyond the pools' go to the heap.
void* engineNewAligned(size_t size, size_t alignment);
void engineDelete(void* p);
// A counted heap allocation, as engineNew makes off the pools; engineFree releases it.
void* heapAllocate(size_t size);
// A memory pool's block, counted as a heap allocation: the range placed for
// it in advance when there is one, else newly reserved address space; either
// way its pages cost memory only once touched. Null when none is left.
void* reservePoolBlock(size_t bytes, void* placed = nullptr);
void releasePoolBlock(void* block, size_t bytes);

// Start-up steps of the Core module, on the thread that is to be the main thread.
void setMainThread();
bool isMainThread();
// Creates the small-object pool table once; later calls change nothing.
void createSmallObjectPools();
// Gives the blocks that other threads deleted back to their pools; the main
// thread's new and delete do this themselves.
void releasePendingBlocks();

struct SmallObjectPool {
    MemoryPool* pool;
    uint32_t elementSize; // nominal size: the largest request it serves
};
constexpr int c_smallObjectPoolCount = 8;
// 0 until the table is complete, then 8.
int getSmallObjectPoolCount();
const SmallObjectPool* getSmallObjectPool(int index);

// Never reset. Counts written by several threads at once may miss an increment.
struct MemoryStatistics {
    uint32_t heapAllocCount; // new calls that went to the heap
    uint32_t heapAllocBytes;
    uint32_t poolObjectCount; // MemoryPool objects constructed
    uint32_t poolBytes;       // capacity of initialised MemoryPools
};
MemoryStatistics getMemoryStatistics();
void addPoolObjectStatistic();
void addPoolBytesStatistic(size_t bytes);

void* debugVAlloc(size_t size);
void debugVFree(void* p, size_t size);

} // namespace tovi::kov2
