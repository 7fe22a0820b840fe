// The device blocks, their mappers and the draws from them against a
// device that records what it is asked and keeps its buffers in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendPCDX8/DX8BlockBinding.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Engine/RendPCDX8/DX8BlockMappers.h"
#include "Engine/RendPCDX8/DX8Blocks.h"
#include "Engine/RendPCDX8/DX8VertexLayout.h"
#include "Platform/GraphicsDevice.h"
#include "Engine/RendPCDX8/DX8BlockRenderer.h"
#include "support/RecordingDevice.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using namespace tovi::platform;
using halvo::test::MessageCapture;
using halvo::test::RecordingDevice;

namespace {

// Drives vertex and index blocks through creation, lock, unlock and draw, then compares what the
// recording device saw with values worked out by hand. Blocks are created between
// beginBlockCluster and endBlockCluster, and a lock is refused until the cluster has ended, so the
// tests close the cluster before they fill a block. Draws go through a BlockBinding, which takes
// the bound blocks and their bases and adds to a set of counters. The device's lists of locks,
// created buffers and draws grow through a test, so checks look at the last entry or at the size.
// The renderer's frame number is set by hand where ring behaviour depends on it.
constexpr uint32_t c_format20 = 0x200041; // position, one blend weight, diffuse: 20 bytes
constexpr uint32_t c_position = 0x1;      // 12 bytes

// The null renderer with the recording device and the real device blocks.
using BlockRenderer = DX8BlockRenderer<RecordingDevice>;

// Googletest builds a new fixture for each test, so the renderer, binding, counters and device
// records start fresh and no test depends on another's order.
class BlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_renderer = new BlockRenderer();
        m_renderer->init(nullptr, nullptr);
    }
    void TearDown() override
    {
        // The binding lets go of its blocks before the owned ones are released, and both steps
        // come before shutdown because the blocks' buffers belong to the device inside the
        // renderer.
        m_binding.clear();
        for (IDX8VertexBlock* block : m_owned)
            block->release();
        m_renderer->shutdown();
        m_renderer->release();
    }
    RecordingDevice& device() { return m_renderer->device; }
    IDX8VertexBlock* vertexBlock(uint32_t flags, uint32_t format, uint32_t count)
    {
        // The factory hands back a more general interface, so the block interface is queried from
        // it. Tests that expect a refusal call the factory directly and compare its result with
        // null.
        return queryInterfaceAs<IDX8VertexBlock>(m_renderer->createVertexBlock(flags, format, count));
    }
    IDX8IndexBlock* indexBlock(uint32_t flags, uint32_t count)
    {
        // The false asks for 16-bit indexes, so a block of 6 indexes takes 12 bytes.
        return queryInterfaceAs<IDX8IndexBlock>(m_renderer->CreateIndexBlock(flags, false, count));
    }
    // A 12-vertex static block of filled positions, bound for drawing.
    IDX8VertexBlock* boundBlock(uint32_t count = 12)
    {
        // The cluster is ended before the write, since a block in an open cluster can't be locked.
        m_renderer->beginBlockCluster("", 0, 0, "");
        IDX8VertexBlock* block = vertexBlock(BLStatic, c_position, count);
        m_renderer->endBlockCluster();
        // Three floats make the 12 bytes of a c_position vertex, so the default 12 vertices take
        // 36 floats, or 144 bytes.
        std::vector<float> positions(count * 3, 1.0f);
        EXPECT_TRUE(block->write(positions.data(), 0, 0));
        m_binding.setVertexBlock(block, 0);
        // TearDown releases this block, so a test that calls boundBlock must not release it
        // itself.
        m_owned.push_back(block);
        return block;
    }

    BlockRenderer* m_renderer = nullptr;
    BlockBinding m_binding;
    // Adds up over all draws of one test. Tests that need the result of a single draw use a local
    // set of counters instead.
    BlockBinding::Counters m_counters;
    std::vector<IDX8VertexBlock*> m_owned;
};

} // namespace

// Walks a 1024-byte ring through two frames. Locks in one frame go one after another with
// DLNoOverwrite, while the first lock of a new frame starts at 0 with DLDiscard.
TEST_F(BlocksTest, DynamicLocksAppendInAFrameAndDiscardInTheNext)
{
    m_renderer->beginBlockCluster("Dynamic:1", 0, 0, "");
    IDX8VertexBlock* block = vertexBlock(BLDynamic, c_format20, 0);
    m_renderer->endBlockCluster();
    ASSERT_NE(block, nullptr);
    void* data = nullptr;
    // One lock and what it must give: the frame it happens in and its size, then the byte offset
    // and flags the device sees and the first vertex the block reports. With 20-byte vertices,
    // offset 100 is vertex 5. The last step would cover bytes 200 to 1024, which touches the end
    // exactly, and that already counts as full.
    struct Step {
        int32_t frame;
        uint32_t bytes;
        uint32_t offset;
        uint32_t flags;
        int32_t firstVertex;
    } steps[] = {
        {0, 100, 0, DLNoOverwrite, 0}, {0, 100, 100, DLNoOverwrite, 5}, {1, 100, 0, DLDiscard, 0},
        {1, 100, 100, DLNoOverwrite, 5},
        // A range that would end at the buffer's end (1024 bytes) starts again.
        {1, 824, 0, DLDiscard, 0},
    };
    for (const Step& step : steps) {
        m_renderer->frame = step.frame;
        ASSERT_TRUE(block->lock(&data, 0, step.bytes));
        ASSERT_TRUE(block->unlock(true));
        EXPECT_EQ(device().locks.back().offset, step.offset) << step.bytes;
        EXPECT_EQ(device().locks.back().flags, step.flags) << step.bytes;
        EXPECT_EQ(block->getFirstVertex(), step.firstVertex);
        // The vertex count follows the last lock, not the count of 0 given at creation. It is
        // rounded down: 824 bytes hold 41 whole vertices with 4 bytes left over.
        EXPECT_EQ(block->getVertexCount(), step.bytes / 20);
    }
    EXPECT_EQ(device().created, std::vector<std::string>{"vertex 1024 dynamic"});
    // More than the ring holds is refused before the device sees it.
    MessageCapture capture;
    // The number of locks is kept from before the refused call, so an unchanged size proves that
    // the device was not asked.
    size_t locks = device().locks.size();
    EXPECT_FALSE(block->lock(&data, 0, 2000));
    EXPECT_EQ(device().locks.size(), locks);
    EXPECT_EQ(capture.texts(DTError).size(), 1u);
    block->release();
}

// A dynamic index block reuses its copy from lock to lock: a smaller lock
// after a larger one sends only its own range, appended in the ring, and its
// largest index is its own, not one left from the larger lock.
TEST_F(BlocksTest, DynamicIndexLocksSendAndMeasureOnlyTheirOwnRange)
{
    m_renderer->beginBlockCluster("", 0, 0, "");
    IDX8IndexBlock* block = indexBlock(BLDynamic, 12);
    m_renderer->endBlockCluster();
    ASSERT_NE(block, nullptr);
    // Offsets follow from the sizes before them: 6 indexes take bytes 0 to 11, the next 3 take 12
    // to 17, and the last one starts at 18. The largest values fall from 9 to 2, so a maximum left
    // over from the first lock would show.
    struct Step {
        std::vector<uint16_t> indexes;
        uint32_t offset;
        int64_t largest;
    } steps[] = {{{0, 9, 7, 3, 2, 1}, 0, 9}, {{2, 0, 1}, 12, 2}, {{4}, 18, 4}};
    for (const Step& step : steps) {
        void* data = nullptr;
        const uint32_t bytes = uint32_t(step.indexes.size() * 2);
        ASSERT_TRUE(block->lock(&data, 0, bytes));
        std::memcpy(data, step.indexes.data(), bytes);
        ASSERT_TRUE(block->unlock());
        EXPECT_EQ(device().locks.back().offset, step.offset);
        EXPECT_EQ(device().locks.back().size, bytes);
        EXPECT_EQ(block->getMaxIndex(), step.largest);
        EXPECT_EQ(block->getIndexCount(), step.indexes.size());
        // The fake device keeps buffer contents by handle, so the bytes that really arrived can be
        // read back at the step's offset.
        const std::vector<uint8_t>& stored = device().buffers.at(block->getIndexBuffer());
        std::vector<uint16_t> sent(step.indexes.size());
        std::memcpy(sent.data(), stored.data() + step.offset, bytes);
        EXPECT_EQ(sent, step.indexes);
    }
    block->release();
}

// Three blocks of 1, 2 and 3 vertices lie one after another in a single buffer of 6 * 12 = 72
// bytes, which is created when one of them is first locked.
TEST_F(BlocksTest, StaticBlocksShareOneBufferSizedAtTheFirstLock)
{
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    IDX8VertexBlock* blocks[] = {vertexBlock(BLStatic, c_position, 1), vertexBlock(BLStatic, c_position, 2),
                                 vertexBlock(BLStatic, c_position, 3)};
    void* data = nullptr;
    MessageCapture capture;
    EXPECT_FALSE(blocks[0]->lock(&data, 0, 0));
    EXPECT_TRUE(capture.contains(DTDebug, "Cannot lock vertex block before cluster is ended!"));
    m_renderer->endBlockCluster();
    // First and last vertex of each block, both inclusive: the block of 2 vertices covers 1 to 2
    // and the block of 3 covers 3 to 5.
    int32_t expected[][2] = {{0, 0}, {1, 2}, {3, 5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i]->getFirstVertex(), expected[i][0]);
        EXPECT_EQ(blocks[i]->getLastVertex(), expected[i][1]);
    }
    ASSERT_TRUE(blocks[1]->lock(&data, 0, 0));
    // The block starts at vertex 1, so its lock begins at byte 12. A size of 0 asks for the whole
    // block, here 2 * 12 = 24 bytes.
    EXPECT_EQ(device().locks.back().offset, 12u);
    EXPECT_EQ(device().locks.back().size, 24u);
    EXPECT_TRUE(blocks[1]->unlock(true));
    EXPECT_EQ(device().created, std::vector<std::string>{"vertex 72 static"});
    // A static block takes one lock only.
    EXPECT_FALSE(blocks[1]->lock(&data, 0, 0));
    EXPECT_EQ(m_renderer->getStaticVertexBuffers(), 1);
    EXPECT_EQ(m_renderer->getStaticVertexBufferBytes(), 72);
    EXPECT_EQ(m_renderer->getStaticVertexBlocks(), 3);
    // The buffer count is compared with its value just before the releases, so the check rests on
    // the change and not on an absolute number.
    int32_t live = g_d3dVertexBufferCount;
    for (IDX8VertexBlock* block : blocks)
        block->release();
    // The cluster went with its last block, and its buffer with it.
    EXPECT_EQ(g_d3dVertexBufferCount, live - 1);
    EXPECT_EQ(m_renderer->getStaticVertexBuffers(), 0);
    EXPECT_EQ(m_renderer->getStaticVertexBufferBytes(), 0);
    EXPECT_EQ(m_renderer->getStaticVertexBlocks(), 0);
}

TEST_F(BlocksTest, ARangeIsNeverGivenAgainWhileALiveBlockHoldsIt)
{
    // The same rule is checked for blocks in device buffers and for blocks in plain memory.
    for (uint32_t flags : {uint32_t(BLStatic), uint32_t(BLSysMem)}) {
        m_renderer->beginBlockCluster("", 0, 0, "");
        IDX8VertexBlock* first = vertexBlock(flags, c_position, 1);  // vertex 0
        IDX8VertexBlock* second = vertexBlock(flags, c_position, 2); // vertices 1-2
        first->release();
        IDX8VertexBlock* third = vertexBlock(flags, c_position, 1);
        // Vertex 0 is free again, but it lies below the live second block, so it stays a hole and
        // the new block goes after vertex 2.
        EXPECT_EQ(third->getFirstVertex(), 3) << flags;
        // Room above every live block is taken again.
        third->release();
        IDX8VertexBlock* fourth = vertexBlock(flags, c_position, 2);
        EXPECT_EQ(fourth->getFirstVertex(), 3) << flags;
        m_renderer->endBlockCluster();
        second->release();
        fourth->release();
    }
}

TEST_F(BlocksTest, ARangePastABuffersEndIsRefused)
{
    MessageCapture capture;
    // 48 bytes hold exactly four 12-byte vertices. Five need 60 and are refused at creation, and
    // the refused block uses up no room, as the four that follow still fit.
    m_renderer->beginBlockCluster("Sized", 48, 0, "");
    EXPECT_EQ(m_renderer->createVertexBlock(BLStatic, c_position, 5), nullptr);
    EXPECT_EQ(capture.texts(DTError),
              std::vector<std::string>{"m_unVertexBufferUsageBytes 60 > StaticVertexBufferSize 48"});
    IDX8VertexBlock* fits = vertexBlock(BLStatic, c_position, 4);
    ASSERT_NE(fits, nullptr);
    // Plain memory holds 64 KB.
    EXPECT_EQ(m_renderer->createVertexBlock(BLSysMem, c_position, 5462), nullptr);
    // Both requests are just over 65536 bytes: 5462 vertices of 12 bytes make 65544, and 32769
    // indexes of 2 bytes make 65538.
    EXPECT_EQ(m_renderer->CreateIndexBlock(BLSysMem, false, 0x8001), nullptr);
    m_renderer->endBlockCluster();
    EXPECT_EQ(capture.texts(DTError).size(), 3u);
    // A lock past the block's own end is refused, not written.
    void* data = nullptr;
    // The lock takes a byte offset and a byte size. 24 + 36 = 60 passes the block's 48 bytes,
    // while 24 + 24 below ends exactly at 48 and is allowed. The refused try doesn't use up the
    // one lock that a static block gets.
    EXPECT_FALSE(fits->lock(&data, 24, 36));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(capture.texts(DTError).size(), 4u);
    EXPECT_TRUE(device().locks.empty());
    EXPECT_TRUE(fits->lock(&data, 24, 24));
    EXPECT_TRUE(fits->unlock(true));
    EXPECT_EQ(device().created, std::vector<std::string>{"vertex 48 static"});
    fits->release();
}

// For this format a lock hands out a separate engine copy, and unlock moves it to the block's
// place in the shared device buffer and then drops the copy.
TEST_F(BlocksTest, AnEngineFormatBlockIsCopiedIntoItsDeviceRangeAtUnlock)
{
    m_renderer->beginBlockCluster("", 0, 0, "");
    // Takes the first vertex of the shared buffer, so the block under test has a start other than
    // 0 and a copy to the wrong offset would be seen.
    IDX8VertexBlock* other = vertexBlock(BLStatic, 0x41 | 0x2, 1);
    IDX8VertexBlock* block = vertexBlock(BLStatic, 0x41 | 0x2, 3);
    m_renderer->endBlockCluster();
    ASSERT_EQ(block->getFirstVertex(), 1);
    MessageCapture capture;
    void* data = nullptr;
    ASSERT_TRUE(block->lock(&data, 0, 0));
    EXPECT_EQ(data, block->getEngineCopy());
    std::vector<uint8_t> pattern(48);
    // Bytes run from 1 to 48, none of them zero and no two alike, so missing or shifted bytes
    // can't pass for correct ones.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i + 1);
    std::memcpy(data, pattern.data(), pattern.size());
    EXPECT_TRUE(block->unlock(true));
    EXPECT_TRUE(capture.texts(DTError).empty());
    EXPECT_EQ(block->getEngineCopy(), nullptr);
    ASSERT_EQ(device().buffers.size(), 1u);
    const std::vector<uint8_t>& stored = device().buffers.begin()->second;
    // One vertex of the first block and three of the second, at 16 bytes each, make 64 bytes. The
    // copied pattern must fill everything from byte 16 on.
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 16, stored.end()), pattern);
    EXPECT_TRUE(block->isFilled());
    other->release();
    block->release();
}

// Reset runs in two calls: false gives up the dynamic buffers and true makes new ones. The static
// buffer keeps its handle through both.
TEST_F(BlocksTest, ADeviceResetReplacesDynamicBuffersOnly)
{
    m_renderer->beginBlockCluster("Reset", 0, 0, "");
    IDX8VertexBlock* dynamic = vertexBlock(BLDynamic, c_format20, 0);
    IDX8VertexBlock* fixed = vertexBlock(BLStatic, c_position, 2);
    IDX8IndexBlock* indices = indexBlock(BLDynamic, 6);
    m_renderer->endBlockCluster();
    void* data = nullptr;
    // Two locks move the ring on to byte 200, so the offset of 0 after the reset can't come from a
    // ring that had never moved.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(dynamic->lock(&data, 0, 100));
        dynamic->unlock(true);
    }
    ASSERT_TRUE(fixed->lock(&data, 0, 0));
    fixed->unlock(true);
    ASSERT_TRUE(indices->lock(&data, 0, 0));
    indices->unlock();
    uint32_t staticBuffer = fixed->getVertexBuffer();
    // Taken after all three blocks have been locked, so that their buffers exist and the counts
    // below measure the reset alone.
    int32_t vertexBuffers = g_d3dVertexBufferCount;
    int32_t indexBuffers = g_d3dIndexBufferCount;
    DX8BlockManager* manager = m_renderer->getBlockManager();
    EXPECT_TRUE(manager->onDeviceReset(false));
    EXPECT_EQ(dynamic->getVertexBuffer(), 0u);
    EXPECT_EQ(g_d3dVertexBufferCount, vertexBuffers - 1);
    EXPECT_EQ(g_d3dIndexBufferCount, indexBuffers - 1);
    EXPECT_TRUE(manager->onDeviceReset(true));
    EXPECT_NE(dynamic->getVertexBuffer(), 0u);
    EXPECT_EQ(fixed->getVertexBuffer(), staticBuffer);
    EXPECT_EQ(g_d3dVertexBufferCount, vertexBuffers);
    EXPECT_EQ(g_d3dIndexBufferCount, indexBuffers);
    // The new ring starts at 0.
    m_renderer->frame = 0;
    // Still frame 0, as in the locks before the reset, so the old ring would have appended at 200.
    ASSERT_TRUE(dynamic->lock(&data, 0, 100));
    dynamic->unlock(true);
    EXPECT_EQ(device().locks.back().offset, 0u);
    EXPECT_EQ(device().created.back(), "index 1048576 dynamic");
    dynamic->release();
    fixed->release();
    indices->release();
    // Counted from before the reset, both the dynamic and the static vertex buffer are gone, and
    // so is the one dynamic index buffer.
    EXPECT_EQ(g_d3dVertexBufferCount, vertexBuffers - 2);
    EXPECT_EQ(g_d3dIndexBufferCount, indexBuffers - 1);
}

// Compares the described layouts with tables written by hand, then checks formats that must be
// refused.
TEST_F(BlocksTest, VertexFormatsGiveTheirLayouts)
{
    struct Element {
        uint8_t slot, components, type;
        uint16_t offset;
    };
    // Offsets are running sums of element sizes: a float takes 4 bytes for each component, and a
    // colour takes 4 bytes for all four. For 0x2541 that gives 12 + 4 + 4 + 8 + 8 = 36, the
    // stride.
    struct Case {
        uint32_t format;
        uint32_t stride;
        bool transformed;
        std::vector<Element> elements;
    } cases[] = {
        {0x41, 16, false, {{DAPosition, 3, DVFloat, 0}, {DADiffuse, 4, DVColour, 12}}},
        {0x404, 24, true, {{DAPosition, 4, DVFloat, 0}, {DATexCoord0, 2, DVFloat, 16}}},
        {0x2541,
         36,
         false,
         {{DAPosition, 3, DVFloat, 0},
          {DADiffuse, 4, DVColour, 12},
          {DASpecular, 4, DVColour, 16},
          {DATexCoord0, 2, DVFloat, 20},
          {DATexCoord0 + 1, 2, DVFloat, 28}}},
        {0x804851,
         64,
         false,
         {{DAPosition, 3, DVFloat, 0},
          {DABlendWeights, 3, DVFloat, 12},
          {DANormal, 3, DVFloat, 24},
          {DADiffuse, 4, DVColour, 36},
          {DATexCoord0, 3, DVFloat, 40},
          {DATexCoord0 + 1, 3, DVFloat, 52}}},
        // Engine-only bits add nothing; set 3 alone still takes slot 9.
        {0x1 | 0x2 | 0x8 | 0x10000000, 28, false, {{DAPosition, 3, DVFloat, 0}, {DATexCoord0 + 3, 4, DVFloat, 12}}},
    };
    for (const Case& c : cases) {
        DeviceVertexLayout layout;
        ASSERT_TRUE(describeVertexLayout(c.format, layout)) << c.format;
        EXPECT_EQ(layout.stride, c.stride) << c.format;
        // Stride and fvf are also given by getVertexFormatInfo. The two sources must agree, or
        // buffers would be sized by one stride and drawn with another.
        EXPECT_EQ(layout.stride, getVertexFormatInfo(c.format).deviceStride) << c.format;
        EXPECT_EQ(layout.fvf, getVertexFormatInfo(c.format).fvf) << c.format;
        EXPECT_EQ(layout.transformed, c.transformed) << c.format;
        ASSERT_EQ(layout.elementCount, c.elements.size()) << c.format;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(layout.elements[i].slot, c.elements[i].slot) << c.format;
            EXPECT_EQ(layout.elements[i].components, c.elements[i].components) << c.format;
            EXPECT_EQ(layout.elements[i].type, c.elements[i].type) << c.format;
            EXPECT_EQ(layout.elements[i].offset, c.elements[i].offset) << c.format;
        }
    }
    // A refused format must fail in both functions: checkVertexFormat returns something other than
    // null, and describeVertexLayout returns false.
    for (uint32_t refused : {0x0u, 0x41u | 0x80u, 0x41u | 0x20u, 0x80000041u, 0x5u, 0x44u | 0x200000u}) {
        DeviceVertexLayout layout;
        EXPECT_NE(checkVertexFormat(refused), nullptr) << refused;
        EXPECT_FALSE(describeVertexLayout(refused, layout)) << refused;
    }
}

TEST_F(BlocksTest, ACountOfZeroIsTakenFromTheBlock)
{
    boundBlock(12);
    // Primitive counts from 12 vertices: a triangle list gives 12 / 3 = 4, strips and fans 12 - 2
    // = 10, a line list 12 / 2 = 6, a line strip 12 - 1 = 11 and points 12.
    struct Case {
        int32_t type;
        int32_t devicePrimitive;
        uint32_t primitives;
    } cases[] = {
        {PTTriangleList, DPTriangleList, 4}, {PTTriangleStrip, DPTriangleStrip, 10}, {PTTriangleFan, DPTriangleFan, 10},
        {PTLineList, DPLineList, 6},         {PTLineStrip, DPLineStrip, 11},         {PTPointList, DPPointList, 12},
    };
    for (const Case& c : cases) {
        BlockBinding::Counters counters;
        m_binding.drawPrimitive(&device(), c.type, 0, 0, counters);
        ASSERT_FALSE(device().draws.empty());
        EXPECT_EQ(device().draws.back().primitive, c.devicePrimitive) << c.type;
        EXPECT_EQ(device().draws.back().count, c.primitives) << c.type;
        EXPECT_EQ(counters.drawCalls, 1);
        EXPECT_EQ(counters.primitives, int32_t(c.primitives)) << c.type;
    }
    EXPECT_EQ(device().layout.stride, 12u);
    EXPECT_EQ(device().streamStride, 12u);
    // Type 0 is a triangle list but takes no count from the block.
    BlockBinding::Counters counters;
    m_binding.drawPrimitive(&device(), 0, 0, 2, counters);
    EXPECT_EQ(device().draws.back().primitive, DPTriangleList);
    EXPECT_EQ(device().draws.back().count, 2u);
    size_t draws = device().draws.size();
    // With a count of 0, type 0 draws nothing and leaves the counters alone, so they still hold
    // the one call and 2 primitives from the draw before.
    m_binding.drawPrimitive(&device(), 0, 0, 0, counters);
    EXPECT_EQ(device().draws.size(), draws);
    EXPECT_EQ(counters.drawCalls, 2);
    EXPECT_EQ(counters.primitives, 2);
}

TEST_F(BlocksTest, UnknownPrimitiveTypesDrawNothingWithOneWarningEach)
{
    boundBlock(12);
    MessageCapture capture;
    float vertices[9] = {};
    // Two rounds over three types and two draw paths make 12 calls but 3 warnings. The paths share
    // the memory of what was already reported.
    for (int round = 0; round < 2; ++round) {
        for (int32_t type : {7, 8, -1}) {
            m_binding.drawPrimitive(&device(), type, 0, 1, m_counters);
            m_binding.drawPrimitiveUser(&device(), type, 1, c_position, vertices, m_counters);
        }
    }
    EXPECT_TRUE(device().draws.empty());
    EXPECT_EQ(m_counters.drawCalls, 0);
    EXPECT_EQ(capture.texts(DTWarning),
              (std::vector<std::string>{"primitive type 7 is not drawn", "primitive type 8 is not drawn",
                                        "primitive type -1 is not drawn"}));
}

// A user-primitive draw hands the device its format's whole layout, the one
// block draws get, and follows a change of format.
TEST_F(BlocksTest, UserPrimitivesCarryTheWholeLayoutOfTheirFormat)
{
    const uint32_t full = c_position | 0x10 | 0x40 | 0x100 | 0x400; // normal, diffuse, specular, uv
    // A vertex of the full format takes 12 + 12 + 4 + 4 + 8 = 40 bytes, so 12 floats for each of
    // the 3 vertices are more than enough.
    float vertices[3 * 12] = {};
    // The order matters: the repeat checks an unchanged format, and the change to the short format
    // and back checks that no elements of the earlier layout stay behind.
    for (uint32_t format : {full, full, c_position, full}) {
        m_binding.drawPrimitiveUser(&device(), PTTriangleList, 1, format, vertices, m_counters);
        DeviceVertexLayout wanted;
        ASSERT_TRUE(describeVertexLayout(format, wanted));
        const DeviceVertexLayout& got = device().userLayout;
        ASSERT_EQ(got.elementCount, wanted.elementCount) << format;
        EXPECT_EQ(got.stride, wanted.stride);
        EXPECT_EQ(got.fvf, wanted.fvf);
        for (uint8_t i = 0; i < got.elementCount; ++i) {
            EXPECT_EQ(got.elements[i].slot, wanted.elements[i].slot);
            EXPECT_EQ(got.elements[i].offset, wanted.elements[i].offset);
            EXPECT_EQ(got.elements[i].components, wanted.elements[i].components);
        }
    }
    EXPECT_EQ(device().userLayout.elementCount, 5u);
    EXPECT_EQ(device().userLayout.elements[4].slot, DATexCoord0);
    EXPECT_EQ(device().draws.size(), 4u);
}

TEST_F(BlocksTest, DrawsPastTheBoundBlocksAreRefused)
{
    IDX8VertexBlock* vertices = boundBlock(4);
    m_renderer->beginBlockCluster("", 0, 0, "");
    IDX8IndexBlock* indices = indexBlock(BLStatic, 6);
    m_renderer->endBlockCluster();
    // Two triangles over the four bound vertices. The largest index, 3, is the last vertex that
    // may be used.
    uint16_t values[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(indices->write(values, 0, 0));
    EXPECT_EQ(indices->getMaxIndex(), 3);
    m_binding.setIndexBlock(indices, 0);

    MessageCapture capture;
    m_binding.drawPrimitive(&device(), PTTriangleList, 2, 1, m_counters); // vertices 2-4 of 4
    // A start before the block is refused like one past its end.
    m_binding.drawPrimitive(&device(), PTTriangleList, -1, 1, m_counters);
    m_binding.drawIndexedPrimitive(&device(), PTTriangleList, 3, 2, m_counters); // indices 3-8 of 6
    m_binding.setIndexBlock(indices, 1); // index 3 from vertex 1 passes 4 vertices
    m_binding.drawIndexedPrimitive(&device(), PTTriangleList, 0, 0, m_counters);
    EXPECT_TRUE(device().draws.empty());
    EXPECT_EQ(m_counters.drawCalls, 0);
    // One error for each of the four refused draws; unlike the warnings for unknown types, they
    // are not merged.
    EXPECT_EQ(capture.texts(DTError).size(), 4u);

    m_binding.setIndexBlock(indices, 0);
    // The same index block with base 0 is drawn, so it was the base of 1 that made the earlier
    // draw fail. The count of 0 becomes 6 / 3 = 2 triangles.
    m_binding.drawIndexedPrimitive(&device(), PTTriangleList, 0, 0, m_counters);
    ASSERT_EQ(device().draws.size(), 1u);
    EXPECT_TRUE(device().draws[0].indexed);
    EXPECT_EQ(device().draws[0].count, 2u);
    EXPECT_EQ(device().indices, indices->getIndexBuffer());
    EXPECT_EQ(device().baseVertex, vertices->getFirstVertex());

    // An index block rewritten with a value past the vertices is refused too.
    indices->release();
    m_binding.setIndexBlock(nullptr, 0);
    m_renderer->beginBlockCluster("", 0, 0, "");
    IDX8IndexBlock* separate = queryInterfaceAs<IDX8IndexBlock>(m_renderer->CreateIndexBlock(BLSeparate, false, 3));
    m_renderer->endBlockCluster();
    // 40000 fits a 16-bit index but lies far past the 4 bound vertices, so the draw is refused by
    // the block's largest index.
    uint16_t wild[3] = {0, 1, 40000};
    ASSERT_TRUE(separate->write(wild, 0, 0));
    m_binding.setIndexBlock(separate, 0);
    m_binding.drawIndexedPrimitive(&device(), PTTriangleList, 0, 0, m_counters);
    EXPECT_EQ(device().draws.size(), 1u);
    separate->release();
}

TEST_F(BlocksTest, ADynamicBlockIsDrawnOnlyOnceALockGaveItARange)
{
    m_renderer->beginBlockCluster("Dynamic:1", 0, 0, "");
    // 100 vertices of 20 bytes would pass the 1 KB ring.
    IDX8VertexBlock* block = vertexBlock(BLDynamic, c_format20, 100);
    m_renderer->endBlockCluster();
    m_binding.setVertexBlock(block, 0);
    // The block was created for 100 vertices but has had no lock, so there is no range in the ring
    // to draw from, and the count of 0 finds nothing.
    m_binding.drawPrimitive(&device(), PTTriangleList, 0, 0, m_counters);
    EXPECT_TRUE(device().draws.empty());
    void* data = nullptr;
    // 60 bytes are 3 vertices of 20 bytes, so the same draw call now gives one triangle. The count
    // comes from the lock and not from the 100 asked for at creation.
    ASSERT_TRUE(block->lock(&data, 0, 60));
    ASSERT_TRUE(block->unlock(true));
    m_binding.drawPrimitive(&device(), PTTriangleList, 0, 0, m_counters);
    ASSERT_EQ(device().draws.size(), 1u);
    EXPECT_EQ(device().draws[0].count, 1u);
    m_binding.clear();
    block->release();
}

TEST_F(BlocksTest, IndexBaseCountsFromTheVertexBlocksFirstVertex)
{
    m_renderer->beginBlockCluster("", 0, 0, "");
    // Fills vertices 0 to 1999 of the shared buffer, so the block to be drawn starts at 2000.
    IDX8VertexBlock* before = vertexBlock(BLStatic, c_position, 2000);
    IDX8VertexBlock* vertices = vertexBlock(BLStatic, c_position, 200);
    IDX8IndexBlock* indices = indexBlock(BLStatic, 3);
    m_renderer->endBlockCluster();
    uint16_t values[3] = {0, 1, 2};
    ASSERT_TRUE(indices->write(values, 0, 0));
    m_binding.setVertexBlock(vertices, 0);
    m_binding.setIndexBlock(indices, 100);
    m_binding.drawIndexedPrimitive(&device(), PTTriangleList, 0, 1, m_counters);
    // The device gets the block's first vertex plus the base set with the index block, 2000 + 100.
    // The indexes in the buffer stay 0 to 2.
    EXPECT_EQ(device().baseVertex, 2100);
    EXPECT_EQ(m_counters.drawCalls, 1);
    m_binding.clear();
    before->release();
    vertices->release();
    indices->release();
}

TEST_F(BlocksTest, AFormatTheDeviceCantLayOutIsNotDrawn)
{
    m_renderer->beginBlockCluster("", 0, 0, "");
    IDX8VertexBlock* block = vertexBlock(BLStatic, 0x41 | 0x80, 3);
    m_renderer->endBlockCluster();
    std::vector<uint8_t> bytes(48);
    // Creating and filling the block both succeed; the format stands in the way only when it is
    // drawn.
    ASSERT_TRUE(block->write(bytes.data(), 0, 0));
    m_binding.setVertexBlock(block, 0);
    MessageCapture capture;
    m_binding.drawPrimitive(&device(), PTTriangleList, 0, 1, m_counters);
    m_binding.drawPrimitive(&device(), PTTriangleList, 0, 1, m_counters);
    m_binding.drawPrimitiveUser(&device(), PTTriangleList, 1, 0x41 | 0x80, bytes.data(), m_counters);
    EXPECT_TRUE(device().draws.empty());
    // Two block draws and one user draw with the same format leave a single error. The number in
    // it is the format in decimal: 0x41 + 0x80 = 65 + 128 = 193.
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"vertex format with unknown bits not drawn: 193"});
    m_binding.clear();
    block->release();
}
