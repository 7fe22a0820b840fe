/*
 * Checks the vertex and index blocks kept in system memory, and the module that registers them. A
 * block is made through its class factory, given its size by init, then locked or written by byte
 * range and released by hand. Static blocks refuse a range that leaves their bytes, while a
 * dynamic index block grows to take it. Refusals are also reported as assert messages, which the
 * tests read back through a capture that must exist before the refused call. The last test looks
 * at the order of registration and at which interface ids the factories accept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/Rend/RendTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using tovi::kov2::rend::BLDynamic;
using tovi::kov2::rend::BLStatic;
using tovi::kov2::rend::IMemIndexBlock;
using tovi::kov2::rend::IMemVertexBlock;
using tovi::kov2::rend::IndexBlock;
using tovi::kov2::rend::MemIndexBlock;
using tovi::kov2::rend::MemVertexBlock;
using tovi::kov2::rend::VertexBlock;
using halvo::test::MessageCapture;

namespace tovi::kov2 {
IModule* createModule_Engine_RendMisc();
}

namespace {

template <class Block, class Interface>
Interface* make()
{
    // The cast holds because the object is asked for by the same interface's id. The caller owns
    // the reference and has to release it.
    return static_cast<Interface*>(createClassInstance<Block>(Interface::c_iid, nullptr));
}

} // namespace

TEST(MemVertexBlock, StrideAndSizeFollowTheVertexFormat)
{
    // The block size is count times stride, so 0x411 at 32 bytes a vertex makes 320 bytes for 10
    // vertices.
    struct Case {
        uint32_t format;
        uint32_t stride;
    } cases[] = {{0x411, 32}, {0x41, 16}, {0x44, 20}, {0x404, 24}, {0x2541, 36}, {0x4441, 36}, {0x124441, 60},
                 {0x1 | 0x400000, 20}, {0x1 | 0x10 | 0x2000000, 40},
                 {0x1 | 0x600, 16}}; // in a set only the first bit counts: 1 float
    for (const Case& c : cases) {
        IMemVertexBlock* block = make<MemVertexBlock, IMemVertexBlock>();
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->init(BLStatic, c.format, 10));
        EXPECT_EQ(block->getStride(), c.stride) << std::hex << c.format;
        EXPECT_EQ(block->getSizeBytes(), 10 * c.stride);
        EXPECT_EQ(block->getVertexCount(), 10u);
        EXPECT_EQ(block->getVertexFormat(), c.format);
        block->release();
    }
}

TEST(MemVertexBlock, WritesAndLocksStayInsideTheBlock)
{
    // Set up before the first refused range, so that its assert message is collected for the check
    // further down.
    MessageCapture capture;
    IMemVertexBlock* block = make<MemVertexBlock, IMemVertexBlock>();
    block->init(BLStatic, 0x411, 10); // 320 bytes
    // Longer than the block on purpose: a size of 0 must copy the block's 320 bytes and not the
    // source's 400.
    std::vector<uint8_t> source(400, 0xAB);
    EXPECT_TRUE(block->write(source.data(), 0, 0)); // size 0: the whole block
    auto* data = static_cast<uint8_t*>(block->getData());
    EXPECT_EQ(data[319], 0xAB);

    // Refills the block with another value, so that any 0xAB found later was written by the
    // table's cases.
    std::vector<uint8_t> marker(320, 0x11);
    block->write(marker.data(), 0, 320);
    // 300 + 20 ends exactly at 320 and fits; 300 + 21 is one byte too long. 0xFFFFFFF0 + 0x20
    // wraps to 0x10 in 32 bits, so a check on the plain sum would let it through.
    struct Case {
        uint32_t offset;
        uint32_t size;
        bool fits;
    } cases[] = {{0, 320, true}, {300, 20, true}, {300, 21, false}, {320, 0, false}, {16, 0, false},
                 {0xFFFFFFF0u, 0x20, false}, {320, 1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(block->write(source.data(), c.offset, c.size), c.fits) << c.offset << "+" << c.size;
        void* locked = nullptr;
        // Size 0 differs between the two calls. For write it means the full 320 bytes, which
        // overrun from any offset but 0; lock accepts it at any offset up to and including the
        // end, so {16, 0} and {320, 0} lock but do not write.
        EXPECT_EQ(block->lock(&locked, c.offset, c.size), c.fits || (c.size == 0 && c.offset <= 320))
            << c.offset << "+" << c.size;
    }
    // Refused writes touched nothing; the accepted ones wrote where asked.
    EXPECT_EQ(data[0], 0xAB);
    EXPECT_EQ(data[299], 0xAB);
    EXPECT_TRUE(capture.contains(DTAssert, "Block range 300+21 outside its 320 bytes"));
    void* locked = nullptr;
    ASSERT_TRUE(block->lock(&locked, 32, 32));
    // The lock gives a pointer into the block's own storage at the offset asked for, not a copy.
    EXPECT_EQ(locked, data + 32);
    EXPECT_TRUE(block->unlock(true));
    block->release();
}

TEST(MemIndexBlock, SizesAlignmentAndDynamicGrowth)
{
    IMemIndexBlock* wide = make<MemIndexBlock, IMemIndexBlock>();
    // A non-zero second argument selects 32-bit indexes: 7 of them take 28 bytes.
    wide->init(BLStatic, 1, 7);
    EXPECT_NE(wide->is32Bit(), 0);
    EXPECT_EQ(wide->getStride(), 4u);
    EXPECT_EQ(wide->getSizeBytes(), 28u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide->getData()) % 16, 0u);
    wide->release();

    IMemIndexBlock* dynamic = make<MemIndexBlock, IMemIndexBlock>();
    // The dynamic block starts empty and is sized by its locks: 600 bytes at 2 bytes an index make
    // 300 indexes.
    dynamic->init(BLDynamic, 0, 0);
    EXPECT_EQ(dynamic->getIndexCount(), 0u);
    void* data = nullptr;
    ASSERT_TRUE(dynamic->lock(&data, 0, 600));
    EXPECT_EQ(dynamic->getIndexCount(), 300u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    // A smaller lock does not shrink the block; the count stays at 300.
    ASSERT_TRUE(dynamic->lock(&data, 0, 200));
    EXPECT_EQ(dynamic->getIndexCount(), 300u);
    std::vector<uint16_t> indices(400, 7);
    // write grows the block as lock does: 800 bytes make 400 indexes.
    EXPECT_TRUE(dynamic->write(indices.data(), 0, 800));
    EXPECT_EQ(dynamic->getIndexCount(), 400u);
    dynamic->release();
}

TEST(MemIndexBlock, RangesPastTheEndAreRefused)
{
    MessageCapture capture;
    IMemIndexBlock* block = make<MemIndexBlock, IMemIndexBlock>();
    block->init(BLStatic, 0, 10); // 20 bytes
    std::vector<uint16_t> source(20, 3);
    EXPECT_TRUE(block->write(source.data(), 0, 0));
    EXPECT_FALSE(block->write(source.data(), 4, 0)); // the whole block from offset 4 would overrun
    EXPECT_FALSE(block->write(source.data(), 18, 4));
    void* data = nullptr;
    // 10 + 12 ends at 22, past the 20 bytes; 10 + 10 ends exactly on the last byte and is
    // accepted.
    EXPECT_FALSE(block->lock(&data, 10, 12));
    EXPECT_TRUE(block->lock(&data, 10, 10));
    // A dynamic block grows to a whole number of indexes, so an odd size
    // can't fit; a lock off offset 0 is reported and still kept in bounds.
    IMemIndexBlock* dynamic = make<MemIndexBlock, IMemIndexBlock>();
    // 601 bytes come to 300 whole indexes, which is 600 bytes and one short of the request.
    dynamic->init(BLDynamic, 0, 0);
    EXPECT_FALSE(dynamic->lock(&data, 0, 601));
    // The refusals above have left messages of their own, so the newest one is compared, and the
    // list is cleared before the next count.
    EXPECT_EQ(capture.messages().back().expression, "offset + size <= sizeBytes");
    capture.clear();
    EXPECT_TRUE(dynamic->lock(&data, 8, 8));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "offset == 0");
    dynamic->release();
    block->release();
}

TEST(RendMiscModule, RegistersViewAndMemoryBlocksInOrder)
{
    std::vector<ClassInfo> classes = halvo::test::moduleClasses(
        createModule_Engine_RendMisc(), {{184730624, "tovi.kov2.rend.RenderView.Standard"},
                                         {648317435, "tovi.kov2.rend.IndexBlock.Memory"},
                                         {3217567133u, "tovi.kov2.rend.VertexBlock.Memory"}});
    // The checks below index this list by position, 1 for the index block and 2 for the vertex
    // block, so a wrong count has to stop the test here.
    ASSERT_EQ(classes.size(), 3u);
    // Each factory answers its own ids and refuses the others and an outer object.
    IBase* vertex = classes[2].factory(684731723, nullptr);
    ASSERT_NE(vertex, nullptr);
    EXPECT_NE(vertex->queryInterface(VertexBlock::c_iid), nullptr);
    EXPECT_EQ(vertex->queryInterface(IndexBlock::c_iid), nullptr);
    EXPECT_EQ(classes[2].factory(IndexBlock::c_iid, nullptr), nullptr);
    EXPECT_EQ(classes[1].factory(VertexBlock::c_iid, nullptr), nullptr);
    // The id is the right one here, so it is the outer object alone that causes the refusal. The
    // vertex block serves as that object and is therefore released last.
    EXPECT_EQ(classes[1].factory(IndexBlock::c_iid, vertex), nullptr);
    vertex->release();
}
