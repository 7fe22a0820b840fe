#include "Engine/Core/Memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Platform/Platform.h"
#include "Platform/PlatformMemory.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_memorySource = "Engine\\Core\\Memory";

struct PoolRow {
    uint32_t size;
    uint32_t count;
};
constexpr PoolRow c_poolRows[c_smallObjectPoolCount] = {
    {6, 90000}, {12, 400000}, {20, 50000}, {32, 130000}, {64, 80000}, {96, 30000}, {128, 6000}, {256, 15000},
};

constexpr uint32_t c_largestPooledSize = c_poolRows[c_smallObjectPoolCount - 1].size;

// Index of the first pool whose nominal size fits each request size.
struct PoolIndexTable {
    uint8_t index[c_largestPooledSize + 1] = {};
    constexpr PoolIndexTable()
    {
        int pool = 0;
        for (uint32_t size = 0; size <= c_largestPooledSize; ++size) {
            while (c_poolRows[pool].size < size)
                ++pool;
            index[size] = uint8_t(pool);
        }
    }
};
constexpr PoolIndexTable c_poolIndex;

// All of this is constant-initialised: global new runs during static
// initialisation, before any constructor of ours.
SmallObjectPool g_pools[c_smallObjectPoolCount] = {};
std::atomic<int> g_poolCount{0};
std::atomic<uint64_t> g_mainThreadId{0};

// The reservation holding each pool's first block in a slot of 2^g_slotShift
// bytes, pool i in slot i. Written before the pool count is published.
uintptr_t g_region = 0;
size_t g_regionBytes = 0;
unsigned g_slotShift = 0;
// Set once the pools handed out a block outside the reservation (a chained
// pool's, or the heap's after a report): deletes must then walk the chains.
std::atomic<bool> g_blocksOutsideRegion{false};

// Blocks of the small-object pools deleted off the main thread: a stack linked
// through the blocks themselves. Other threads only push; the main thread
// takes the whole stack at once, so no node is ever popped singly (no ABA).
std::atomic<void*> g_pendingBlocks{nullptr};

// Plain increments, as statistics: a load and a store, no locked operation.
std::atomic<uint32_t> g_heapAllocCount{0};
std::atomic<uint32_t> g_heapAllocBytes{0};
std::atomic<uint32_t> g_poolObjectCount{0};
std::atomic<uint32_t> g_poolBytes{0};

void bump(std::atomic<uint32_t>& counter, uint32_t amount)
{
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

void countHeapAllocation(size_t size)
{
    bump(g_heapAllocCount, 1);
    bump(g_heapAllocBytes, static_cast<uint32_t>(size));
}

// The platform's id of the calling thread, asked once per thread: every new
// and delete needs it.
thread_local uint64_t t_threadId = 0;

uint64_t threadId()
{
    if (t_threadId == 0)
        t_threadId = platform::currentThreadId();
    return t_threadId;
}

bool onMainThread() { return threadId() == g_mainThreadId.load(std::memory_order_relaxed); }

// The main thread owns the pools once the table is complete.
bool onPoolThread() { return g_poolCount.load(std::memory_order_relaxed) == c_smallObjectPoolCount && onMainThread(); }

// The pool whose slot of the reservation holds p, or null.
MemoryPool* slotPool(const void* p)
{
    uintptr_t offset = reinterpret_cast<uintptr_t>(p) - g_region;
    return offset < g_regionBytes ? g_pools[offset >> g_slotShift].pool : nullptr;
}

bool ownedBySmallObjectPools(const void* p)
{
    if (g_poolCount.load(std::memory_order_acquire) != c_smallObjectPoolCount)
        return false;
    if (MemoryPool* pool = slotPool(p))
        return pool->owns(p);
    if (!g_blocksOutsideRegion.load(std::memory_order_relaxed))
        return false;
    for (const SmallObjectPool& record : g_pools)
        if (record.pool->owns(p))
            return true;
    return false;
}

void queueForMainThread(void* p)
{
    void* head = g_pendingBlocks.load(std::memory_order_relaxed);
    do {
        *static_cast<void**>(p) = head;
    } while (!g_pendingBlocks.compare_exchange_weak(head, p, std::memory_order_release, std::memory_order_relaxed));
}

bool returnToPools(void* p)
{
    if (MemoryPool* pool = slotPool(p))
        return pool->freeIfOwned(p);
    if (!g_blocksOutsideRegion.load(std::memory_order_relaxed))
        return false;
    for (const SmallObjectPool& record : g_pools)
        if (record.pool->freeIfOwned(p))
            return true;
    return false;
}

void releasePendingIfAny()
{
    if (g_pendingBlocks.load(std::memory_order_relaxed) != nullptr)
        releasePendingBlocks();
}

size_t roundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

} // namespace

void* engineMalloc(size_t size) { return std::malloc(size); }

void engineFree(void* p) { std::free(p); }

void* heapAllocate(size_t size)
{
    countHeapAllocation(size);
    // A unique block for a zero-byte request, as new requires.
    return engineMalloc(size != 0 ? size : 1);
}

void* reservePoolBlock(size_t bytes, void* placed)
{
    countHeapAllocation(bytes);
    return placed != nullptr ? placed : platform::reservePages(bytes != 0 ? bytes : 1);
}

void releasePoolBlock(void* block, size_t bytes)
{
    if (block != nullptr)
        platform::releasePages(block, bytes != 0 ? bytes : 1);
}

void* engineNew(size_t size)
{
    if (onPoolThread()) {
        releasePendingIfAny();
        if (size <= c_largestPooledSize) {
            void* p = g_pools[c_poolIndex.index[size]].pool->allocate(size);
            if (reinterpret_cast<uintptr_t>(p) - g_region >= g_regionBytes && p != nullptr)
                g_blocksOutsideRegion.store(true, std::memory_order_relaxed);
            return p;
        }
    }
    return heapAllocate(size);
}

void* engineNewAligned(size_t size, size_t alignment)
{
    if (alignment <= c_poolElementAlignment)
        return engineNew(size);
    countHeapAllocation(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, roundUp(size != 0 ? size : 1, alignment));
}

void engineDelete(void* p)
{
    if (p == nullptr)
        return;
    if (g_poolCount.load(std::memory_order_acquire) == c_smallObjectPoolCount) {
        if (onMainThread()) {
            releasePendingIfAny();
            if (returnToPools(p))
                return;
        } else if (ownedBySmallObjectPools(p)) {
            // A pool block must never reach free(); its pool is the main thread's.
            queueForMainThread(p);
            return;
        }
    }
    engineFree(p);
}

void releasePendingBlocks()
{
    if (!onPoolThread())
        return;
    void* p = g_pendingBlocks.exchange(nullptr, std::memory_order_acquire);
    while (p != nullptr) {
        void* next = *static_cast<void**>(p);
        returnToPools(p);
        p = next;
    }
}

void setMainThread() { g_mainThreadId.store(threadId(), std::memory_order_relaxed); }

bool isMainThread() { return onMainThread(); }

void createSmallObjectPools()
{
    if (g_poolCount.load(std::memory_order_acquire) != 0)
        return;
    // The count is still 0, so the pools' own objects come from the heap.
    size_t largestBlock = 0;
    for (int i = 0; i < c_smallObjectPoolCount; ++i) {
        const PoolRow& row = c_poolRows[i];
        MemoryPool* pool = new MemoryPool();
        pool->init(row.size, row.size * row.count, 0);
        g_pools[i] = SmallObjectPool{pool, row.size};
        largestBlock = std::max(largestBlock, pool->getBlockBytes());
    }
    unsigned shift = 12;
    while ((size_t(1) << shift) < largestBlock)
        ++shift;
    // Only address space: a page is backed once an element on it is handed out.
    size_t bytes = size_t(c_smallObjectPoolCount) << shift;
    if (void* region = platform::reservePages(bytes)) {
        g_region = reinterpret_cast<uintptr_t>(region);
        g_regionBytes = bytes;
        g_slotShift = shift;
        for (int i = 0; i < c_smallObjectPoolCount; ++i)
            g_pools[i].pool->placeBlock(static_cast<uint8_t*>(region) + (size_t(i) << shift));
    } else {
        // Each pool reserves its own block; deletes walk the pools.
        g_blocksOutsideRegion.store(true, std::memory_order_relaxed);
    }
    g_poolCount.store(c_smallObjectPoolCount, std::memory_order_release);
}

int getSmallObjectPoolCount() { return g_poolCount.load(std::memory_order_acquire); }

const SmallObjectPool* getSmallObjectPool(int index)
{
    if (index < 0 || index >= getSmallObjectPoolCount())
        return nullptr;
    return &g_pools[index];
}

MemoryStatistics getMemoryStatistics()
{
    return MemoryStatistics{g_heapAllocCount.load(std::memory_order_relaxed),
                            g_heapAllocBytes.load(std::memory_order_relaxed),
                            g_poolObjectCount.load(std::memory_order_relaxed),
                            g_poolBytes.load(std::memory_order_relaxed)};
}

void addPoolObjectStatistic() { bump(g_poolObjectCount, 1); }

void addPoolBytesStatistic(size_t bytes) { bump(g_poolBytes, static_cast<uint32_t>(bytes)); }

void* debugVAlloc(size_t size)
{
    DebugMessage(DTDebug, c_memorySource, __LINE__) << "DebugVAlloc: allocating size " << size;
    if (size % 4 != 0) {
        size = roundUp(size, 4);
        DebugMessage(DTDebug, c_memorySource, __LINE__) << "DebugVAlloc: rounded to size " << size;
    }
    const size_t pageSize = platform::memoryPageSize();
    const size_t pages = roundUp(size, pageSize) / pageSize;
    DebugMessage(DTDebug, c_memorySource, __LINE__)
        << "DebugVAlloc: allocating " << pages << " (+1) of memory (" << pages * pageSize << " bytes)";

    uint8_t* base = static_cast<uint8_t*>(platform::commitPages((pages + 1) * pageSize));
    if (base == nullptr) {
        DebugMessage(DTError, c_memorySource, __LINE__) << "VirtualAlloc failed: " << platform::lastMemoryError();
        return nullptr;
    }
    if (!platform::protectNoAccess(base + pages * pageSize, pageSize))
        DebugMessage(DTError, c_memorySource, __LINE__) << "VirtualProtect failed: " << platform::lastMemoryError();
    DebugMessage(DTDebug, c_memorySource, __LINE__)
        << "DebugVAlloc: protecting " << pageSize << " bytes from offset " << pages * pageSize << " bytes)";
    DebugMessage(DTDebug, c_memorySource, __LINE__)
        << "DebugVAlloc: returning alloc at offset " << pages * pageSize - size << " bytes";
    return base + pages * pageSize - size;
}

void debugVFree(void* p, size_t size)
{
    if (p == nullptr)
        return;
    const size_t pageSize = platform::memoryPageSize();
    const size_t pages = roundUp(size, pageSize) / pageSize + 1;
    DebugMessage(DTDebug, c_memorySource, __LINE__)
        << "DebugVAlloc: protecting removed allocation of size " << size << " (" << pages << " pages)";
    // debugVAlloc placed the object's end, after rounding its size up to a
    // multiple of 4, on the guard page; a size given unrounded finds it too.
    uint8_t* end = static_cast<uint8_t*>(p) + roundUp(size, 4);
    if (!platform::protectNoAccess(end - (pages - 1) * pageSize, pages * pageSize))
        DebugMessage(DTError, c_memorySource, __LINE__) << "VirtualProtect failed: " << platform::lastMemoryError();
}

} // namespace tovi::kov2
