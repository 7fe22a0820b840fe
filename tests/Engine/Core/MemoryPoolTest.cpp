#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryPool.h"
#include "support/TestSupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVO_TEST_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define HALVO_TEST_ASAN 1
#endif
#if defined(HALVO_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

namespace {

bool hasAssert(const MessageCapture& capture, const std::string& expression)
{
    for (const auto& m : capture.messages())
        if (m.type == DTAssert && m.expression == expression)
            return true;
    return false;
}

bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % c_poolElementAlignment == 0; }

// The pool classes registered as the engine start-up registers them.
struct Pools : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        IModule* core = createModule_Engine_Core();
        classManager->registerModule(core);
        core->release();
        classManager->setDefaultClass(IMemoryPool::c_iid, c_classIdMemoryPoolStandard);
    }

    MessageCapture capture;

    // A Standard pool of the given parameters, made through the registry,
    // serving slots of its block also in a sanitizer build.
    MemoryPool* standard(uint32_t size, uint32_t chunk, bool heapBlocks = false)
    {
        IMemoryPool* pool = createMemoryPool(size, chunk, 0, 0);
        made.push_back(pool);
        auto* standardPool = dynamic_cast<MemoryPool*>(pool);
        if (standardPool != nullptr)
            standardPool->useHeapBlocks(heapBlocks);
        return standardPool;
    }
    MemoryPoolIndexable* indexable(uint32_t size, uint32_t count, uint8_t flag = 0)
    {
        IMemoryPool* pool = createMemoryPool(size, count, flag, c_classIdMemoryPoolIndexable);
        made.push_back(pool);
        return dynamic_cast<MemoryPoolIndexable*>(pool);
    }
    void TearDown() override
    {
        for (IMemoryPool* pool : made)
            pool->release();
    }
    std::vector<IMemoryPool*> made;
};

} // namespace

TEST_F(Pools, ClassesAreRegisteredUnderTheirIdentifiers)
{
    struct Case {
        const char* identifier;
        uint32_t classId;
    } cases[] = {
        {"tovi.kov2.MemoryPool.Standard", 40051},
        {"tovi.kov2.MemoryPool.Indexable", 40050},
        {"TOVI.KOV2.MEMORYPOOL.NULL", 40052},
    };
    for (const Case& c : cases) {
        uint32_t id = 0;
        ASSERT_TRUE(classManager->getClassId(c.identifier, id)) << c.identifier;
        EXPECT_EQ(id, c.classId);
        IBase* object = classManager->createInstanceByName(c.identifier, IMemoryPool::c_iid, nullptr);
        ASSERT_NE(object, nullptr) << c.identifier;
        EXPECT_EQ(object->queryInterface(1), object);
        EXPECT_EQ(object->queryInterface(40005), object);
        EXPECT_EQ(object->queryInterface(40004), nullptr);
        object->release();
        // The factories refuse an outer object and unknown interfaces.
        EXPECT_EQ(classManager->createInstance(c.classId, IMemoryPool::c_iid, object), nullptr);
        EXPECT_EQ(classManager->createInstance(c.classId, 0x1234, nullptr), nullptr);
    }
}

TEST_F(Pools, CreateMemoryPoolUsesTheDefaultClassAndInitialises)
{
    MemoryPool* pool = standard(20, 1000);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getMaxNumAllocs(), 50);
    EXPECT_EQ(createMemoryPool(16, 64, 0, 0x12345), nullptr);
    MemoryPoolIndexable* byIndex = indexable(24, 10);
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(byIndex->getCount(), 10);
}

TEST_F(Pools, StandardPoolSizes)
{
    struct Case {
        uint32_t size, chunk;
        uint32_t maxAllocSize;
        int32_t elements;
    } cases[] = {
        {6, 540000, 8, 67500},    // capacity from the size rounded to 4
        {12, 4800000, 12, 400000}, //
        {256, 3840000, 256, 15000},
        {72, 18432, 72, 256},
        {18560, 4751360, 18560, 256},
        {2320, 2375680, 2320, 1024},
        {1, 100, 4, 25},
    };
    for (const Case& c : cases) {
        MemoryPool* pool = standard(c.size, c.chunk);
        EXPECT_EQ(pool->getMaxAllocSize(), c.maxAllocSize) << c.size;
        EXPECT_EQ(pool->getMaxNumAllocs(), c.elements) << c.size;
        // A slot holds the free-list link and keeps new's alignment.
        EXPECT_GE(pool->getElementStride(), c.maxAllocSize);
        EXPECT_GE(pool->getElementStride(), sizeof(void*));
        EXPECT_EQ(pool->getElementStride() % c_poolElementAlignment, 0u);
    }
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(Pools, ChunkSmallerThanElementIsReportedAndStillServes)
{
    MemoryPool* pool = standard(20, 10);
    EXPECT_TRUE(hasAssert(capture, "mMaxNumAllocs > 0"));
    EXPECT_TRUE(capture.contains(DTAssert, "allocChunkSize < allocMaxSize"));
    void* p = pool->alloc(20);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xab, 20);
    EXPECT_EQ(pool->getNextPool(), nullptr); // no endless chain of empty pools
    pool->free(p);
}

TEST_F(Pools, FullPoolChainsExactlyOneFurtherPool)
{
    MemoryPool* pool = standard(16, 64);
    MemoryStatistics before = getMemoryStatistics();
    std::set<void*> seen;
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i) {
        void* p = pool->alloc(16);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(aligned(p));
        std::memset(p, i, 16);
        EXPECT_TRUE(seen.insert(p).second);
        blocks.push_back(p);
    }
    MemoryStatistics after = getMemoryStatistics();
    EXPECT_EQ(after.poolObjectCount, before.poolObjectCount + 1);
    EXPECT_EQ(after.poolBytes, before.poolBytes + 4 * pool->getElementStride());
    MemoryPool* next = pool->getNextPool();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getMaxAllocSize(), 16u);
    EXPECT_EQ(next->getMaxNumAllocs(), 4);
    EXPECT_FALSE(pool->getNextPool()->getNextPool());
    EXPECT_TRUE(next->owns(blocks[4]));
    EXPECT_FALSE(next->owns(blocks[0]));
    EXPECT_TRUE(pool->owns(blocks[4])); // through the chain

    for (void* p : blocks)
        pool->free(p);
    EXPECT_EQ(pool->getNumAllocs(), 0);
    EXPECT_EQ(next->getNumAllocs(), 0);
    // The free list is last in, first out.
    EXPECT_EQ(pool->alloc(8), blocks[3]);
}

// Pages of a block's range that are resident (touched).
size_t residentPages(const void* begin, size_t bytes)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    uintptr_t first = reinterpret_cast<uintptr_t>(begin) / page * page;
    size_t count = (reinterpret_cast<uintptr_t>(begin) + bytes - first + page - 1) / page;
    std::vector<unsigned char> flags(count);
    if (::mincore(reinterpret_cast<void*>(first), count * page, flags.data()) != 0)
        return size_t(-1);
    size_t resident = 0;
    for (unsigned char f : flags)
        resident += f & 1;
    return resident;
}

// Slots never used cost nothing: they are handed out in address order once
// the free list is empty, and only their pages are ever touched.
TEST_F(Pools, UnusedSlotsTouchNoMemory)
{
    MemoryPool* pool = standard(64, 64 * 100000); // 6.4 MB of slots
    const size_t stride = pool->getElementStride();
    const size_t blockBytes = stride * 100000;
    auto* first = static_cast<uint8_t*>(pool->alloc(64));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % size_t(::sysconf(_SC_PAGESIZE)), 0u); // the block's start
    first[0] = 1;
    EXPECT_EQ(residentPages(first, blockBytes), 1u);

    std::vector<uint8_t*> used{first};
    for (int i = 1; i < 1000; ++i) {
        used.push_back(static_cast<uint8_t*>(pool->alloc(64)));
        EXPECT_EQ(used[i], first + i * stride) << i;
        std::memset(used[i], i, 64);
    }
    size_t touched = (1000 * stride + size_t(::sysconf(_SC_PAGESIZE)) - 1) / size_t(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(residentPages(first, blockBytes), touched);

    // Released slots come back first (last in, first out), then untouched ones.
    pool->free(used[10]);
    pool->free(used[20]);
    EXPECT_EQ(pool->alloc(64), used[20]);
    EXPECT_EQ(pool->alloc(64), used[10]);
    EXPECT_EQ(pool->alloc(64), first + 1000 * stride);
    EXPECT_EQ(pool->getNumAllocs(), 1001);
}

// A chained pool gives its block back once its last element is freed and
// reserves a new one when needed again; the first pool keeps its block.
TEST_F(Pools, EmptiedChainedBlockIsReleased)
{
    MemoryPool* pool = standard(16, 64); // 4 elements
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(pool->alloc(16));
    MemoryPool* next = pool->getNextPool();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->hasBlock());
    pool->free(blocks[4]);
    EXPECT_TRUE(next->hasBlock()); // one element still in use
    pool->free(blocks[5]);
    EXPECT_FALSE(next->hasBlock());
    EXPECT_FALSE(pool->owns(blocks[5]));
    EXPECT_EQ(next->getNumAllocs(), 0);

    void* again = pool->alloc(16); // the first pool is still full
    EXPECT_TRUE(next->hasBlock());
    EXPECT_TRUE(next->owns(again));
    std::memset(again, 7, 16);
    pool->free(again);
    for (int i = 0; i < 4; ++i)
        pool->free(blocks[i]);
    EXPECT_TRUE(pool->hasBlock());
    EXPECT_EQ(pool->getNumAllocs(), 0);
    EXPECT_EQ(pool->getNextPool(), next); // the chained pool object stays
}

TEST_F(Pools, OwnershipCoversExactlyTheBlock)
{
    MemoryPool* pool = standard(10, 100); // 8 elements
    alignas(16) uint8_t dummy[16] = {};
    EXPECT_FALSE(pool->owns(dummy)); // no block yet
    EXPECT_FALSE(pool->freeIfOwned(dummy));
    auto* first = static_cast<uint8_t*>(pool->alloc(10));
    size_t bytes = 8 * pool->getElementStride();
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(first) + offset); };
    EXPECT_TRUE(pool->owns(at(bytes - 1)));
    EXPECT_FALSE(pool->owns(at(bytes)));
    EXPECT_FALSE(pool->owns(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(first) - 1)));
    // A block the pool does not hold goes back to the heap (the sanitizer
    // checks it is the heap's).
    void* heap = engineMalloc(32);
    EXPECT_FALSE(pool->freeIfOwned(heap));
    pool->free(heap);
    pool->free(nullptr);
    pool->free(first);
    EXPECT_EQ(pool->getNumAllocs(), 0);
}

TEST_F(Pools, OversizedRequestIsReportedAndServedWhole)
{
    MemoryPool* pool = standard(16, 160);
    void* p = pool->alloc(100);
    EXPECT_TRUE(hasAssert(capture, "size <= (size_t) mMaxAllocSize"));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 100); // not an element smaller than asked
    EXPECT_FALSE(pool->owns(p));
    pool->free(p);
    EXPECT_EQ(pool->getNumAllocs(), 0);
}

TEST_F(Pools, OverwrittenFreeListIsReportedNotFollowed)
{
    MemoryPool* pool = standard(16, 160);
    void* a = pool->alloc(16);
    pool->free(a);
    // A write after release spoils the link in the freed element.
    *static_cast<uintptr_t*>(a) = 0x10;
    EXPECT_EQ(pool->alloc(16), a);
    void* b = pool->alloc(16);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Overwritten memory in pool??"});
    ASSERT_NE(b, nullptr);
    std::memset(b, 0, 16);
    pool->free(b);
    // The spoilt list is dropped; freed elements are served again and a full
    // pool chains as usual.
    pool->free(a);
    EXPECT_EQ(pool->alloc(16), a);
    void* c = pool->alloc(16);
    EXPECT_TRUE(pool->getNextPool() != nullptr && pool->getNextPool()->owns(c));
    EXPECT_EQ(capture.texts(DTAssert).size(), 1u);
    pool->free(c);
    pool->free(a);
}

TEST_F(Pools, HeapBlockElementsAreCountedAndWatchedByTheSanitizer)
{
    // What the registry makes in this build.
    IMemoryPool* registryPool = createMemoryPool(32, 3200, 0, 0);
    EXPECT_EQ(dynamic_cast<MemoryPool*>(registryPool)->usesHeapBlocks(), c_poolsUseHeapBlocks);
    registryPool->release();

    MemoryPool* pool = standard(32, 3200, true);
    ASSERT_TRUE(pool->usesHeapBlocks());
    std::vector<void*> elements;
    for (int i = 0; i < 150; ++i)
        elements.push_back(pool->alloc(32));
    // More than the capacity, without a chained pool or a block of its own.
    EXPECT_EQ(pool->getNumAllocs(), 150);
    EXPECT_EQ(pool->getNextPool(), nullptr);
    EXPECT_FALSE(pool->hasBlock());
    for (void* p : elements) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(aligned(p));
        std::memset(p, 0, 32);
    }
    void* freed = elements.back();
    elements.pop_back();
    pool->free(freed);
    EXPECT_EQ(pool->getNumAllocs(), 149);
    pool->alloc(32);
#if defined(HALVO_TEST_ASAN)
    EXPECT_TRUE(__asan_address_is_poisoned(freed));
#endif
    // Memory the pool did not hand out goes back to the heap, uncounted; the
    // rest goes with the pool.
    pool->free(engineMalloc(8));
    EXPECT_EQ(pool->getNumAllocs(), 150);
    pool->useHeapBlocks(false);
    EXPECT_TRUE(pool->usesHeapBlocks()) << "switched only while empty";
}

TEST_F(Pools, PoolStatisticsCountObjectsAndCapacity)
{
    MemoryStatistics before = getMemoryStatistics();
    MemoryPool* pool = standard(64, 6400);
    MemoryStatistics after = getMemoryStatistics();
    EXPECT_EQ(after.poolObjectCount, before.poolObjectCount + 1);
    EXPECT_EQ(after.poolBytes, before.poolBytes + 100 * pool->getElementStride());
}

TEST_F(Pools, IndexableFillsChainsAndIndexesAcrossTheChain)
{
    MemoryPoolIndexable* pool = indexable(12, 32);
    std::vector<void*> p;
    for (int i = 0; i < 32; ++i)
        p.push_back(pool->alloc(12));
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(pool->indexOf(p[i]), i);
        EXPECT_EQ(pool->getAt(i), p[i]);
    }
    EXPECT_EQ(pool->getNextPool(), nullptr);
    void* extra = pool->alloc(12); // the full word is skipped, a second pool chained
    ASSERT_NE(pool->getNextPool(), nullptr);
    EXPECT_EQ(pool->indexOf(extra), 32);
    EXPECT_EQ(pool->getAt(32), extra);
    EXPECT_EQ(pool->getAt(33), nullptr);
    EXPECT_EQ(pool->getAt(64), nullptr); // past the chain

    pool->free(p[5]);
    EXPECT_EQ(pool->getAt(5), nullptr);
    EXPECT_EQ(pool->findNextUsed(5), 6);
    EXPECT_EQ(pool->alloc(4), p[5]); // the lowest free index is taken again
    for (int i = 0; i < 32; ++i)
        pool->free(p[i]);
    EXPECT_EQ(pool->findNextUsed(0), 32);
    EXPECT_EQ(pool->findNextUsed(33), -1);
    EXPECT_EQ(pool->indexOf(&p), -1);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(Pools, IndexableMisuseIsReported)
{
    MemoryPoolIndexable* pool = indexable(16, 8);
    auto* first = static_cast<uint8_t*>(pool->alloc(16));
    EXPECT_EQ(pool->alloc(17), nullptr);
    EXPECT_TRUE(hasAssert(capture, "size <= (size_t) mObjectSize"));

    // Just below the block is not element 0.
    pool->free(first - 1);
    EXPECT_TRUE(hasAssert(capture, "mNextPool != 0"));
    EXPECT_EQ(pool->getAt(0), first);

    pool->free(first);
    pool->free(first);
    EXPECT_TRUE(hasAssert(capture, "isMemoryBusy(index)"));

    EXPECT_EQ(pool->getAt(-1), nullptr);
    EXPECT_TRUE(hasAssert(capture, "index >= 0"));

    void* again = pool->alloc(16);
    EXPECT_EQ(pool->findNextUsed(-3), 0);
    EXPECT_TRUE(hasAssert(capture, "fromIndex >= 0"));
    pool->free(again);
}

TEST_F(Pools, IndexableReleaseFlagDropsAnEmptiedTailOnly)
{
    for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        MemoryPoolIndexable* pool = indexable(8, 4, flag);
        std::vector<void*> p;
        for (int i = 0; i < 5; ++i)
            p.push_back(pool->alloc(8));
        ASSERT_NE(pool->getNextPool(), nullptr);
        pool->free(p[0]); // the first pool is never released
        pool->free(p[4]);
        EXPECT_EQ(pool->getNextPool() == nullptr, flag == 1) << int(flag);
        EXPECT_EQ(pool->getAt(1), p[1]);
        for (int i = 1; i < 4; ++i)
            pool->free(p[i]);
    }
}

TEST_F(Pools, NullPoolPassesThrough)
{
    IMemoryPool* pool = createMemoryPool(16, 1000, 0, c_classIdMemoryPoolNull);
    ASSERT_NE(pool, nullptr);
    void* p = pool->alloc(300, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, 300);
    pool->free(p, __FILE__, __LINE__);
    pool->free(pool->alloc(0));
    pool->release();
}
