// The global allocator's routing, called directly: in the sanitizer build
// global new does not come here, so these run in every build.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryPool.h"
#include "Platform/PlatformMemory.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

// The pools live on from test to test, because createSmallObjectPools keeps a table that already
// exists. Tests therefore compare counters with a value read beforehand instead of with zero.
// SetUp marks the running thread as the main one first, since only that thread is served from the
// pools.
struct Allocator : ::testing::Test {
    void SetUp() override
    {
        setMainThread();
        createSmallObjectPools();
    }
};

// Index of the small-object pool that holds p, -1 for none.
int poolOf(const void* p)
{
    // A pool answers for its whole chain, so a block from a further pool chained to entry i still
    // yields i.
    for (int i = 0; i < getSmallObjectPoolCount(); ++i)
        if (getSmallObjectPool(i)->pool->owns(p))
            return i;
    return -1;
}

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

} // namespace

TEST_F(Allocator, PoolTableAsStartUpBuildsIt)
{
    // The nominal size is the one requests are compared with; the element size is that value
    // rounded up to 4. The first row's nominal 6 thus becomes 8-byte elements, 67500 of them.
    struct Row {
        uint32_t nominal, elementSize;
        int32_t elements;
    } rows[] = {{6, 8, 67500},   {12, 12, 400000}, {20, 20, 50000}, {32, 32, 130000},
                {64, 64, 80000}, {96, 96, 30000},  {128, 128, 6000}, {256, 256, 15000}};
    ASSERT_EQ(getSmallObjectPoolCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const SmallObjectPool* record = getSmallObjectPool(i);
        EXPECT_EQ(record->elementSize, rows[i].nominal);
        EXPECT_EQ(record->pool->getMaxAllocSize(), rows[i].elementSize);
        EXPECT_EQ(record->pool->getMaxNumAllocs(), rows[i].elements);
    }
    EXPECT_EQ(getSmallObjectPool(8), nullptr);
    createSmallObjectPools(); // a second start-up keeps the table
    EXPECT_EQ(getSmallObjectPool(0)->pool->getMaxNumAllocs(), 67500);
}

TEST_F(Allocator, MainThreadTakesTheFirstPoolThatFitsTheNominalSize)
{
    // Sizes sit on both sides of each limit. A request of 7 goes to pool 1 although pool 0's
    // elements have 8 bytes, because the choice goes by the nominal 6.
    struct Case {
        size_t size;
        int pool;
    } cases[] = {{0, 0},  {6, 0},  {7, 1},  {12, 1}, {13, 2}, {20, 2},  {21, 3},  {32, 3},
                 {33, 4}, {64, 4}, {65, 5}, {96, 5}, {97, 6}, {128, 6}, {129, 7}, {256, 7}};
    for (const Case& c : cases) {
        engineDelete(engineNew(c.size)); // a pool's block is a counted heap call of its own
        MemoryStatistics before = getMemoryStatistics();
        void* p = engineNew(c.size);
        MemoryStatistics after = getMemoryStatistics();
        EXPECT_EQ(poolOf(p), c.pool) << c.size;
        EXPECT_EQ(address(p) % 16, 0u) << c.size;
        std::memset(p, 0x5a, c.size);
        EXPECT_EQ(after.heapAllocCount, before.heapAllocCount) << c.size;
        EXPECT_EQ(after.heapAllocBytes, before.heapAllocBytes) << c.size;
        int inUse = getSmallObjectPool(c.pool)->pool->getNumAllocs();
        engineDelete(p);
        EXPECT_EQ(getSmallObjectPool(c.pool)->pool->getNumAllocs(), inUse - 1) << c.size;
    }
}

TEST_F(Allocator, LargeRequestsGoToTheCountedHeap)
{
    MemoryStatistics before = getMemoryStatistics();
    // One byte more than the largest nominal size, 256.
    void* p = engineNew(257);
    MemoryStatistics after = getMemoryStatistics();
    EXPECT_EQ(poolOf(p), -1);
    EXPECT_EQ(after.heapAllocCount, before.heapAllocCount + 1);
    EXPECT_EQ(after.heapAllocBytes, before.heapAllocBytes + 257);
    std::memset(p, 0, 257);
    engineDelete(p); // all eight pools asked, then the heap
    engineDelete(nullptr);
}

TEST_F(Allocator, AlignmentsBeyondThePoolsComeFromTheHeap)
{
    MemoryStatistics before = getMemoryStatistics();
    // By size alone 24 bytes would fit pool 3; the 64-byte alignment is what sends the request to
    // the heap. The second request, aligned to 16, shows the same size staying in the pool.
    void* wide = engineNewAligned(24, 64);
    EXPECT_EQ(address(wide) % 64, 0u);
    EXPECT_EQ(poolOf(wide), -1);
    EXPECT_EQ(getMemoryStatistics().heapAllocCount, before.heapAllocCount + 1);
    void* narrow = engineNewAligned(24, 16);
    EXPECT_EQ(poolOf(narrow), 3);
    // The release gets neither size nor alignment, so the owner has to be found from the address.
    engineDelete(wide);
    engineDelete(narrow);
}

TEST_F(Allocator, OtherThreadsUseTheHeap)
{
    void* p = nullptr;
    MemoryStatistics before{}, after{};
    // Both readings are taken inside the worker, right around the call, so that starting the
    // thread does not enter the difference. The join makes the values visible to the main thread.
    std::thread([&] {
        EXPECT_FALSE(isMainThread());
        before = getMemoryStatistics();
        p = engineNew(16);
        after = getMemoryStatistics();
    }).join();
    EXPECT_EQ(poolOf(p), -1);
    EXPECT_EQ(after.heapAllocCount, before.heapAllocCount + 1);
    EXPECT_EQ(after.heapAllocBytes, before.heapAllocBytes + 16);
    EXPECT_TRUE(isMainThread());
    engineDelete(p);
}

// A pooled block deleted on another thread must go back to its pool, never to
// free() (which the sanitizer would report as freeing memory it never gave).
TEST_F(Allocator, PooledBlocksDeletedOnOtherThreadsReturnToTheirPools)
{
    // Entry 4 has the nominal size 64, the first that fits the 40-byte requests below.
    MemoryPool* pool = getSmallObjectPool(4)->pool;
    int inUse = pool->getNumAllocs();
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i)
        blocks.push_back(engineNew(40));
    EXPECT_EQ(pool->getNumAllocs(), inUse + 1000);
    std::thread([&] {
        for (void* p : blocks)
            engineDelete(p);
    }).join();
    EXPECT_EQ(pool->getNumAllocs(), inUse + 1000); // queued, not yet back
    void* next = engineNew(40); // the main thread takes the queue back first
    EXPECT_EQ(pool->getNumAllocs(), inUse + 1);
    // The block deleted first is the first one reused: the queue is taken back newest first, so
    // blocks[0] is freed last and ends up on top of the pool's last in, first out list.
    EXPECT_EQ(next, blocks.front()); // and reuses the blocks
    engineDelete(next);
    EXPECT_EQ(pool->getNumAllocs(), inUse);
}

TEST_F(Allocator, ConcurrentDeletesWhileTheMainThreadAllocates)
{
    MemoryPool* pool = getSmallObjectPool(2)->pool;
    int inUse = pool->getNumAllocs();
    // Together the workers get 80000 blocks, more than the 50000 elements of this pool.
    constexpr int c_threads = 4, c_perThread = 20000;
    // The main thread fills every list before a worker starts, and each worker reads only its own,
    // so the lists need no lock.
    std::vector<std::vector<void*>> handed(c_threads);
    for (auto& list : handed)
        for (int i = 0; i < c_perThread; ++i)
            list.push_back(engineNew(20));
    std::vector<std::thread> workers;
    for (auto& list : handed)
        workers.emplace_back([&list] {
            for (void* p : list) {
                engineDelete(p);
                engineDelete(engineNew(20)); // the worker's own heap block
            }
        });
    // Meanwhile the main thread keeps allocating and taking the queue back.
    for (int i = 0; i < 20000; ++i)
        engineDelete(engineNew(18));
    for (auto& worker : workers)
        worker.join();
    // Workers may delete after the main thread's last allocation, and those blocks would still be
    // queued. Taking the queue back here, after the joins, makes the final count exact.
    releasePendingBlocks();
    EXPECT_EQ(pool->getNumAllocs(), inUse);
}

TEST(DebugVAlloc, PlacesTheObjectBeforeTheGuardPage)
{
    if (tovi::platform::memoryPageSize() != 4096)
        GTEST_SKIP() << "messages are written for 4096-byte pages";
    MessageCapture capture;
    auto* p = static_cast<uint8_t*>(debugVAlloc(812));
    ASSERT_NE(p, nullptr);
    // The object ends where the guard page begins: 812 bytes from offset 3284 reach exactly 4096.
    // Its start is therefore aligned to 4 only, unlike a pool element.
    EXPECT_EQ(address(p) % 4096, 4096u - 812u);
    std::memset(p, 0xcd, 812);
    EXPECT_EQ(capture.texts(DTDebug), (std::vector<std::string>{
                                          "DebugVAlloc: allocating size 812",
                                          "DebugVAlloc: allocating 1 (+1) of memory (4096 bytes)",
                                          "DebugVAlloc: protecting 4096 bytes from offset 4096 bytes)",
                                          "DebugVAlloc: returning alloc at offset 3284 bytes",
                                      }));
    capture.clear();
    debugVFree(p, 812);
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"DebugVAlloc: protecting removed allocation of size 812 (2 pages)"}));
    EXPECT_TRUE(capture.texts(DTError).empty());
}

TEST(DebugVAlloc, RoundsSizesToFourBytes)
{
    MessageCapture capture;
    size_t page = tovi::platform::memoryPageSize();
    // Rounding to 2132 leaves one byte of padding after the object, so it is the rounded end that
    // meets the page boundary.
    auto* p = static_cast<uint8_t*>(debugVAlloc(2131));
    EXPECT_TRUE(capture.contains(DTDebug, "DebugVAlloc: rounded to size 2132"));
    EXPECT_EQ((address(p) + 2132) % page, 0u);
    debugVFree(p, 2131); // the unrounded size finds the same pages
    EXPECT_TRUE(capture.texts(DTError).empty());
}

TEST(DebugVAllocDeathTest, OverrunAndUseAfterReleaseFault)
{
    // This style runs the binary anew for each death statement, so the fault hits a child process
    // and the parent can go on using p.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Being a multiple of 4, this size has no padding, and p[2132] is the first guarded byte.
    // Without volatile the compiler could drop the discarded read at the end.
    auto* p = static_cast<volatile uint8_t*>(debugVAlloc(2132));
    p[2131] = 1;
    EXPECT_DEATH(p[2132] = 1, "");
    debugVFree(const_cast<uint8_t*>(p), 2132);
    EXPECT_DEATH((void)p[0], "");
}
