// Global new and delete in the build that serves them from the pools.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/IModule.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryPool.h"

using namespace tovi::kov2;

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
}

namespace {

// What new did during static initialisation, before any pool existed.
struct EarlyAllocation {
    EarlyAllocation()
    {
        poolsThen = getSmallObjectPoolCount();
        MemoryStatistics before = getMemoryStatistics();
        small = new int(5);
        text = new std::string(300, 'x');
        MemoryStatistics after = getMemoryStatistics();
        heapCallsThen = after.heapAllocCount - before.heapAllocCount;
    }
    int poolsThen;
    uint32_t heapCallsThen;
    int* small;
    std::string* text;
};
EarlyAllocation g_early;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

int poolOf(const void* p)
{
    for (int i = 0; i < getSmallObjectPoolCount(); ++i)
        if (getSmallObjectPool(i)->pool->owns(p))
            return i;
    return -1;
}

// The Core module's start-up, as the engine runs it.
struct PooledNew : ::testing::Test {
    void SetUp() override
    {
        IModule* core = createModule_Engine_Core();
        core->init();
        core->release();
        ASSERT_EQ(getSmallObjectPoolCount(), 8);
    }
};

struct alignas(64) Wide {
    char bytes[64];
};
struct alignas(16) Quad {
    float v[4];
};

} // namespace

TEST_F(PooledNew, StaticInitialisationUsedTheHeapAndItsBlocksDeleteLater)
{
    EXPECT_EQ(g_early.poolsThen, 0);
    EXPECT_EQ(g_early.heapCallsThen, 3u); // the int, the string and its text
    EXPECT_EQ(poolOf(g_early.small), -1);
    EXPECT_EQ(*g_early.small, 5);
    delete g_early.small;
    delete g_early.text;
    g_early.small = nullptr;
    g_early.text = nullptr;
}

TEST_F(PooledNew, SmallRequestsComeFromThePoolsLargeOnesFromTheHeap)
{
    char* six = new char[6];
    char* seven = new char[7];
    EXPECT_EQ(poolOf(six), 0);
    EXPECT_EQ(poolOf(seven), 1);
    delete[] six;
    delete[] seven;

    MemoryStatistics before = getMemoryStatistics();
    char* large = new char[257];
    MemoryStatistics after = getMemoryStatistics();
    EXPECT_EQ(poolOf(large), -1);
    EXPECT_EQ(after.heapAllocCount, before.heapAllocCount + 1);
    EXPECT_EQ(after.heapAllocBytes, before.heapAllocBytes + 257);
    std::memset(large, 0, 257);
    delete[] large;
}

TEST_F(PooledNew, EveryFormOfNewAndDelete)
{
    // Plain, sized (the compiler passes the size to delete), nothrow, arrays.
    auto* one = new double(1.5);
    EXPECT_EQ(poolOf(one), 1);
    delete one;
    auto* nothrowOne = new (std::nothrow) int[3];
    EXPECT_EQ(poolOf(nothrowOne), 1);
    delete[] nothrowOne;
    void* raw = ::operator new(100, std::nothrow);
    EXPECT_EQ(poolOf(raw), 6);
    ::operator delete(raw, std::nothrow);
    raw = ::operator new[](40);
    ::operator delete[](raw, 40);

    // Over-aligned types: 16 from the pools, wider from the heap.
    auto* quad = new Quad();
    EXPECT_EQ(address(quad) % 16, 0u);
    EXPECT_NE(poolOf(quad), -1);
    delete quad;
    auto* wide = new Wide();
    auto* wideArray = new Wide[3];
    auto* wideNothrow = new (std::nothrow) Wide();
    for (void* p : {static_cast<void*>(wide), static_cast<void*>(wideArray), static_cast<void*>(wideNothrow)}) {
        EXPECT_EQ(address(p) % 64, 0u);
        EXPECT_EQ(poolOf(p), -1);
    }
    delete wide;
    delete[] wideArray;
    delete wideNothrow;
    raw = ::operator new(10, std::align_val_t(128), std::nothrow);
    EXPECT_EQ(address(raw) % 128, 0u);
    ::operator delete(raw, std::align_val_t(128), std::nothrow);
}

TEST_F(PooledNew, PooledBlocksAreAlignedForAnyType)
{
    std::vector<void*> blocks;
    for (size_t size = 1; size <= 256; ++size)
        blocks.push_back(::operator new(size));
    for (void* p : blocks) {
        EXPECT_EQ(address(p) % alignof(std::max_align_t), 0u);
        EXPECT_NE(poolOf(p), -1);
        ::operator delete(p);
    }
}

TEST_F(PooledNew, OtherThreadsAllocateFromTheHeap)
{
    std::string* text = nullptr;
    MemoryStatistics before{}, after{};
    std::thread([&] {
        before = getMemoryStatistics();
        text = new std::string("x");
        after = getMemoryStatistics();
    }).join();
    EXPECT_EQ(poolOf(text), -1);
    EXPECT_EQ(after.heapAllocCount, before.heapAllocCount + 1);
    delete text; // a heap block deleted on the main thread
}

// A block from a pool deleted on another thread goes back to the pool at the
// main thread's next allocation instead of reaching free().
TEST_F(PooledNew, PooledBlocksDeletedOnAnotherThreadReturnToTheirPool)
{
    struct Node {
        Node* next;
        int value[4];
    };
    MemoryPool* pool = getSmallObjectPool(3)->pool;
    std::vector<Node*> nodes;
    for (int i = 0; i < 5000; ++i)
        nodes.push_back(new Node{nullptr, {i, i, i, i}});
    ASSERT_EQ(poolOf(nodes[0]), 3);
    int inUse = pool->getNumAllocs();
    std::thread([&] {
        for (Node* n : nodes)
            delete n;
    }).join();
    // The main thread takes the queue back at its next allocation.
    void* volatile next = ::operator new(30);
    ::operator delete(next);
    EXPECT_LE(pool->getNumAllocs(), inUse - 5000 + 16);
}

// Main thread hands pooled objects to workers that delete them, while the
// workers allocate and free their own and the main thread keeps allocating.
TEST_F(PooledNew, ProducerAndConsumerThreads)
{
    constexpr int c_workers = 4, c_items = 20000;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string*> queue;
    bool done = false;
    std::vector<std::thread> workers;
    for (int w = 0; w < c_workers; ++w)
        workers.emplace_back([&] {
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return done || !queue.empty(); });
                if (queue.empty())
                    return;
                std::string* s = queue.front();
                queue.pop_front();
                lock.unlock();
                auto own = std::make_unique<std::vector<int>>(8, 1);
                EXPECT_EQ(s->size(), 20u);
                delete s;
            }
        });
    std::map<int, std::string> kept;
    for (int i = 0; i < c_items; ++i) {
        auto* s = new std::string(20, char('a' + i % 26));
        kept[i % 100] = *s;
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(s);
        }
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ready.notify_all();
    for (auto& worker : workers)
        worker.join();
    releasePendingBlocks();
    EXPECT_EQ(kept.size(), 100u);
}

// Past a pool's capacity new goes on in a chained pool, whose blocks delete
// finds outside the pools' shared reservation, on any thread; the chained
// block is given back once emptied.
TEST_F(PooledNew, AFullPoolChainsAndGivesTheChainedBlockBack)
{
    MemoryPool* pool = getSmallObjectPool(7)->pool;
    std::vector<char*> blocks;
    while (pool->getNextPool() == nullptr || pool->getNextPool()->getNumAllocs() < 100) {
        blocks.push_back(new char[200]);
        ASSERT_LT(blocks.size(), 20000u);
    }
    MemoryPool* next = pool->getNextPool();
    char* chained = blocks.back();
    EXPECT_TRUE(next->owns(chained));
    EXPECT_EQ(poolOf(chained), 7);
    std::memset(chained, 1, 200);

    std::thread([&] {
        for (size_t i = blocks.size() - 50; i < blocks.size(); ++i)
            delete[] blocks[i];
    }).join();
    blocks.resize(blocks.size() - 50);
    releasePendingBlocks();
    EXPECT_EQ(next->getNumAllocs(), 50);
    for (char* p : blocks)
        delete[] p;
    EXPECT_FALSE(next->hasBlock());
    EXPECT_EQ(next->getNumAllocs(), 0);
}

TEST_F(PooledNew, StandardContainersGrowAcrossPoolAndHeap)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back(std::string(size_t(i % 300), 'a'));
    std::map<std::string, int> counts;
    for (const std::string& t : texts)
        ++counts[t];
    EXPECT_EQ(counts.size(), 300u);
    EXPECT_EQ(texts[299], std::string(299, 'a'));
}
