// The AI's block pools and allocation check: chunks by the pool's count,
// reuse of freed blocks oldest first, the chunk limit, blocks of another
// size, the "AI::Allocation failed" report, and the all-or-none check.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AIUtils/CheckPointer.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// The 64-bit member raises the alignment, so sizeof may include padding after b; the tests take
// the block size from sizeof rather than adding up the members.
struct Record {
    int64_t a;
    int32_t b;
};

TEST(AIMemoryPool, CountsTheBlocksInUse)
{
    // The arguments are the block size, the blocks per chunk and the chunk limit. With -1 the pool
    // goes on opening chunks as it fills.
    AI::MemoryPool pool(sizeof(Record), 4, -1);
    void* a = pool.allocate(sizeof(Record));
    void* b = pool.allocate(sizeof(Record));
    void* c = pool.allocate(sizeof(Record));
    EXPECT_EQ(pool.getBlocksInUse(), 3);
    pool.deallocate(b, sizeof(Record));
    EXPECT_EQ(pool.getBlocksInUse(), 2);
    pool.deallocate(a, sizeof(Record));
    pool.deallocate(c, sizeof(Record));
    EXPECT_EQ(pool.getBlocksInUse(), 0);
    // Left allocated on purpose: clear must bring the count to 0 even with a block still out, and
    // pointers handed out before it may no longer be used.
    pool.allocate(sizeof(Record));
    pool.clear();
    EXPECT_EQ(pool.getBlocksInUse(), 0);
}

TEST(AIMemoryPool, TwentyBlocksPerChunkOpenChunkTwoAtTheTwentyFirst)
{
    AI::MemoryPool pool(sizeof(Record), 20, -1);
    // Construction takes no memory for blocks; the first allocate opens the first chunk.
    EXPECT_EQ(pool.getChunkCount(), 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i)
        blocks.push_back(pool.allocate(sizeof(Record)));
    EXPECT_EQ(pool.getChunkCount(), 1);
    blocks.push_back(pool.allocate(sizeof(Record)));
    EXPECT_EQ(pool.getChunkCount(), 2);
    for (void* block : blocks) {
        ASSERT_NE(block, nullptr);
        // Required of each block and not just the start of a chunk, so the spacing between blocks
        // must keep the alignment too.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        new (block) Record{-1, -1};  // every block holds a whole record
    }
}

// Free blocks form a queue. With slots 1 to 3 handed out, slot 4 is waiting; freeing b and then a
// puts them behind it, so the next three requests give slot 4, b and a. A stack would return a
// first.
TEST(AIMemoryPool, FreedBlocksComeBackOldestFirstBehindTheFreeOnes)
{
    AI::MemoryPool pool(sizeof(Record), 4, -1);
    void* a = pool.allocate(sizeof(Record));
    void* b = pool.allocate(sizeof(Record));
    void* c = pool.allocate(sizeof(Record));
    pool.deallocate(b, sizeof(Record));
    pool.deallocate(a, sizeof(Record));
    void* d = pool.allocate(sizeof(Record)); // slot 4, already free
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    EXPECT_EQ(pool.allocate(sizeof(Record)), b);
    EXPECT_EQ(pool.allocate(sizeof(Record)), a);
    // All four slots are in use again, and the pool has not grown while a freed block could serve.
    EXPECT_EQ(pool.getChunkCount(), 1);
}

TEST(AIMemoryPool, TheSearchNodePoolRefusesA29thChunk)
{
    AI::MemoryPool nodes(24, 4096, 28);
    // Fills the pool to its limit, 28 * 4096 = 114688 blocks. ASSERT ends the test at the first
    // null instead of reporting each one after it.
    for (int i = 0; i < 28 * 4096; ++i)
        ASSERT_NE(nodes.allocate(24), nullptr) << i;
    EXPECT_EQ(nodes.getChunkCount(), 28);
    // At the limit the pool returns null rather than falling back to another allocator, so callers
    // must check the result.
    EXPECT_EQ(nodes.allocate(24), nullptr);
    EXPECT_EQ(nodes.getChunkCount(), 28);
}

TEST(AIMemoryPool, AnotherSizeGoesToTheGlobalAllocatorAndItsReleaseIsReported)
{
    MessageCapture capture;
    AI::MemoryPool pool(sizeof(Record), 10, -1);
    // Eight bytes more than the block size: the request is served without opening a chunk and
    // without a message. It is the release below, given the same size, that is reported.
    void* larger = pool.allocate(sizeof(Record) + 8);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(pool.getChunkCount(), 0);
    EXPECT_TRUE(capture.messages().empty());
    pool.deallocate(larger, sizeof(Record) + 8);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTAssert);
    EXPECT_EQ(capture.messages()[0].expression, "false");
    EXPECT_EQ(capture.messages()[0].text, "Unallowed delete.");
    // Releasing null is silent: the message count stays at the one from above.
    pool.deallocate(nullptr, sizeof(Record));
    EXPECT_EQ(capture.messages().size(), 1u);
}

TEST(AIMemoryPool, ClearFreesEveryChunk)
{
    AI::MemoryPool pool(sizeof(Record), 2, -1);
    for (int i = 0; i < 5; ++i)
        pool.allocate(sizeof(Record));
    // Five blocks at two per chunk need three chunks, the last half used.
    EXPECT_EQ(pool.getChunkCount(), 3);
    pool.clear();
    EXPECT_EQ(pool.getChunkCount(), 0);
    // A cleared pool can be used again and starts over with one new chunk.
    EXPECT_NE(pool.allocate(sizeof(Record)), nullptr);
    EXPECT_EQ(pool.getChunkCount(), 1);
}

TEST(AICheckPointer, ReportsANullPointerOnly)
{
    MessageCapture capture;
    int value = 3;
    // The pointer comes back unchanged, null included, so the check can wrap an allocation; it
    // reports but does not stop the caller.
    EXPECT_EQ(AI::checkPointer(&value), &value);
    EXPECT_TRUE(capture.messages().empty());
    int* none = nullptr;
    EXPECT_EQ(AI::checkPointer(none), nullptr);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].type, DTError);
    EXPECT_EQ(capture.messages()[0].text, "AI::Allocation failed");
    EXPECT_EQ(capture.messages()[0].sourcePath, "AIUtils\\checkPointer");
}

// The parts of one plan: kept when all were made, all deleted when one is missing.
TEST(AICheckPointer, AllMadeKeepsAllOrDeletesAll)
{
    // Counts through a pointer to an outside int because the part itself can no longer be read
    // once deleted.
    struct Part {
        int* deleted;
        ~Part() { ++*deleted; }
    };
    int deleted = 0;
    Part* a = new Part{&deleted};
    Part* b = new Part{&deleted};
    // On success nothing is deleted and the caller still owns both parts, which is why they can be
    // passed again below.
    EXPECT_TRUE(AI::allMade(a, b));
    EXPECT_EQ(deleted, 0);
    Part* missing = nullptr;
    // The null stands in the middle to show that parts on both sides of it are deleted. Afterwards
    // a and b point to freed memory and must not be used.
    EXPECT_FALSE(AI::allMade(a, missing, b));
    EXPECT_EQ(deleted, 2);
}

} // namespace
