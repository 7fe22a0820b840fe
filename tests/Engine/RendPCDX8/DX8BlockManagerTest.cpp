/*
 * Drives the block manager through a null renderer whose device and factories are replaced by
 * fakes, so that clusters, mappers and blocks can be followed without graphics hardware. A test
 * opens a cluster and asks the renderer for blocks; the manager then finds a suitable mapper in
 * that cluster or has one made. On the way back a dying block tells its mapper, which tells the
 * cluster. Mappers log their creation, reset and destruction in the shared g_events, which the
 * fixture empties before a test. The tests at the end cover vertex formats, statistics and a
 * manager without a renderer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendPCDX8/DX8BlockCluster.h"
#include "Engine/RendPCDX8/DX8BlockInterfaces.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Platform/GraphicsDevice.h"
#include "support/RecordingDevice.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

// What the fakes did, in order.
std::vector<std::string> g_events;

class FakeVertexMapper;
class FakeIndexMapper;

// Stands for a device block with sizes but no memory, which is why lock and write fail. The
// destructor is private, so a block can go away only through release, and that is what sets off
// the clean-up in the mapper.
class FakeVertexBlock : public RefCounted<IDX8VertexBlock> {
public:
    // The stride is derived from the format by the real format table. Format 0x41 has 16 bytes a
    // vertex, so the usual block of 10 vertices takes 160 bytes, a size the room checks below
    // depend on.
    FakeVertexBlock(uint32_t flags, uint32_t format, uint32_t count)
        : m_flags(flags), m_format(format), m_count(count), m_stride(getVertexFormatInfo(format).deviceStride)
    {
    }
    bool lock(void**, uint32_t, uint32_t) override { return false; }
    bool unlock(bool) override { return true; }
    bool write(const void*, uint32_t, uint32_t) override { return false; }
    uint32_t getVertexFormat() override { return m_format; }
    uint32_t getFlags() override { return m_flags; }
    uint32_t getStride() override { return m_stride; }
    uint32_t getSizeBytes() override { return m_count * m_stride; }
    uint32_t getVertexCount() override { return m_count; }
    void setMapper(IDX8VertexBlockMapper* mapper) override { m_mapper = mapper; }
    IDX8VertexBlockMapper* getMapper() override { return m_mapper; }
    uint32_t getDeviceSize() override { return m_count * m_stride; }

private:
    ~FakeVertexBlock() override;

    uint32_t m_flags;
    uint32_t m_format;
    uint32_t m_count;
    uint32_t m_stride;
    // A plain pointer that holds no reference. It stays null until a mapper accepts the block, and
    // the destructor uses that to tell whether there is anyone to inform.
    IDX8VertexBlockMapper* m_mapper = nullptr;
};

class FakeIndexBlock : public RefCounted<IDX8IndexBlock> {
public:
    FakeIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) : m_flags(flags), m_is32Bit(is32Bit), m_count(count) {}
    bool lock(void**, uint32_t, uint32_t) override { return false; }
    bool unlock() override { return true; }
    bool write(const void*, uint32_t, uint32_t) override { return false; }
    uint32_t getIndexCount() override { return m_count; }
    // Thirty indexes take 60 bytes at 16 bits and 120 at 32 bits.
    uint32_t getSizeBytes() override { return m_count * getStride(); }
    uint32_t getStride() override { return m_is32Bit ? 4 : 2; }
    uint32_t getFlags() override { return m_flags; }
    int is32Bit() override { return m_is32Bit ? 1 : 0; }
    void setMapper(IDX8IndexBlockMapper* mapper) override { m_mapper = mapper; }
    IDX8IndexBlockMapper* getMapper() override { return m_mapper; }

private:
    ~FakeIndexBlock() override;

    uint32_t m_flags;
    bool m_is32Bit;
    uint32_t m_count;
    IDX8IndexBlockMapper* m_mapper = nullptr;
};

// Mappers hand out ranges from a used-byte count like the device ones do.
template <class Interface, class Block>
class FakeMapperBase : public RefCounted<Interface> {
public:
    FakeMapperBase(int number, DX8BlockCluster* cluster, uint32_t flags)
        : id(number), m_cluster(cluster), m_flags(flags)
    {
    }

    uint32_t getFlags() override { return m_flags; }
    bool isClosed() override { return closed; }
    // Tests lower the capacity after blocks are in, so the used bytes can exceed it. The check
    // then gives 0, where the unsigned difference would wrap: 100 - 160 would look like about four
    // billion free bytes.
    uint32_t getFreeBytes() override { return m_used > capacity ? 0 : capacity - m_used; }
    void releaseBuffers() override {}
    const std::vector<Block*>& getBlocks() override { return m_blocks; }
    DX8BlockCluster* getCluster() override { return m_cluster; }
    uint32_t getUsage() override { return m_used; }
    void setUsage(uint32_t bytes) override { m_used = bytes; }
    uint32_t getBufferSize() override { return capacity; }
    // The event is logged before the result is decided, so a mapper told to fail still shows that
    // it was reached.
    bool onDeviceReset(bool restore, IStream*) override
    {
        g_events.push_back("reset mapper " + std::to_string(id) + (restore ? " restore" : " release"));
        return !failReset;
    }

    // Places a block without looking at the room left, since choosing a mapper with room is up to
    // the manager. A refusal returns before anything is recorded: the block keeps its null mapper,
    // and its destructor then leaves this one alone.
    bool map(Block* block, uint32_t size)
    {
        if (refuse)
            return false;
        // Dynamic blocks take no lasting room, so they leave the used bytes as they are.
        if (!(m_flags & BLDynamic))
            m_used += size;
        block->setMapper(this);
        m_blocks.push_back(block);
        return true;
    }
    // The block is gone; the cluster may go with it, and this mapper too,
    // so telling the cluster is the last thing done.
    template <class Remove>
    void leave(Block* block, uint32_t size, Remove remove)
    {
        // A block that is not in the list has left already or was never accepted, and must not be
        // reported to the cluster.
        auto it = std::find(m_blocks.begin(), m_blocks.end(), block);
        if (it == m_blocks.end())
            return;
        m_blocks.erase(it);
        // A dynamic block was not counted when it came in. Taking the smaller number keeps the
        // count at 0 for it instead of wrapping below zero.
        m_used -= std::min(m_used, size);
        (m_cluster->*remove)(block);
    }

    int id;
    // Set by a test to act as if the device buffer had been created, after which a static block
    // must go to another mapper.
    bool closed = false;
    bool refuse = false;
    bool failReset = false;
    uint32_t capacity = 0x180000;

protected:
    // The log entry shows when a mapper really goes, which the tests compare with the moment its
    // cluster loses the last block.
    ~FakeMapperBase() override { g_events.push_back("mapper " + std::to_string(id) + " destroyed"); }

private:
    DX8BlockCluster* m_cluster;
    uint32_t m_flags;
    uint32_t m_used = 0;
    // The blocks belong to whoever created them; they take themselves out through leave when they
    // are destroyed.
    std::vector<Block*> m_blocks;
};

class FakeVertexMapper : public FakeMapperBase<IDX8VertexBlockMapper, IDX8VertexBlock> {
public:
    FakeVertexMapper(int number, DX8BlockCluster* cluster, uint32_t format, uint32_t flags)
        : FakeMapperBase(number, cluster, flags), m_format(format)
    {
    }
    uint32_t getVertexFormat() override { return m_format; }
    bool createVertexBuffer() override { return true; }
    bool resizeVertexBuffers(uint32_t) override { return true; }
    void releaseVertexBlock(IDX8VertexBlock* block) override
    {
        // The size is asked for before leave runs, while the block can still answer.
        leave(block, block->getDeviceSize(), &DX8BlockCluster::removeVertexBlock);
    }
    bool mapVertexBlock(IDX8VertexBlock* block) override { return map(block, block->getDeviceSize()); }
    void reserved(int32_t) override {}

private:
    uint32_t m_format;
};

class FakeIndexMapper : public FakeMapperBase<IDX8IndexBlockMapper, IDX8IndexBlock> {
public:
    FakeIndexMapper(int number, DX8BlockCluster* cluster, bool is32Bit, uint32_t flags)
        : FakeMapperBase(number, cluster, flags), m_is32Bit(is32Bit)
    {
    }
    bool is32Bit() override { return m_is32Bit; }
    bool createIndexBuffer() override { return true; }
    bool resize(uint32_t) override { return false; }
    void releaseIndexBlock(IDX8IndexBlock* block) override
    {
        leave(block, block->getSizeBytes(), &DX8BlockCluster::removeIndexBlock);
    }
    bool mapIndexBlock(IDX8IndexBlock* block) override { return map(block, block->getSizeBytes()); }

private:
    bool m_is32Bit;
};

// The call has to be made from this destructor. The mapper asks the block for its size through a
// virtual function, and that works as long as the members of this class still exist. The call can
// also take down the mapper and its cluster, so nothing may follow it.
FakeVertexBlock::~FakeVertexBlock()
{
    if (m_mapper != nullptr)
        m_mapper->releaseVertexBlock(this);
}

FakeIndexBlock::~FakeIndexBlock()
{
    if (m_mapper != nullptr)
        m_mapper->releaseIndexBlock(this);
}

using FakeDevice = halvo::test::RecordingDevice;

// The null renderer with a device and factories that make the fakes above.
class RecordingRenderer : public NullDRenderer {
public:
    // Replaces the null device, which lets the manager go on to create mappers and blocks where
    // the plain null renderer answers null.
    tovi::platform::IGraphicsDevice* getDevice() override { return &m_device; }
    IDX8VertexBlockMapper* createVertexBlockMapper(DX8BlockManager*, DX8BlockCluster* cluster,
                                                   tovi::platform::IGraphicsDevice* device, uint32_t format,
                                                   uint32_t flags) override
    {
        EXPECT_EQ(device, &m_device);
        // Vertex and index mappers share one counter, so an id is unique across both kinds: an
        // index mapper made after the first vertex mapper is number 2.
        auto* mapper = new FakeVertexMapper(++m_mappers, cluster, format, flags);
        // The setting is copied once, at creation. Changing refuseMapping later affects new
        // mappers and leaves existing ones willing.
        mapper->refuse = refuseMapping;
        vertexMappers.push_back(mapper);
        g_events.push_back("new vertex mapper " + std::to_string(mapper->id));
        return mapper;
    }
    IDX8IndexBlockMapper* createIndexBlockMapper(DX8BlockManager*, DX8BlockCluster* cluster,
                                                 tovi::platform::IGraphicsDevice*, bool is32Bit,
                                                 uint32_t flags) override
    {
        auto* mapper = new FakeIndexMapper(++m_mappers, cluster, is32Bit, flags);
        indexMappers.push_back(mapper);
        g_events.push_back("new index mapper " + std::to_string(mapper->id));
        return mapper;
    }
    IDX8VertexBlock* createDeviceVertexBlock(DX8BlockManager*, uint32_t flags, uint32_t format,
                                             uint32_t count) override
    {
        return new FakeVertexBlock(flags, format, count);
    }
    IDX8IndexBlock* createDeviceIndexBlock(DX8BlockManager*, uint32_t flags, bool is32Bit, uint32_t count) override
    {
        return new FakeIndexBlock(flags, is32Bit, count);
    }

    // Not owned: the clusters hold the mappers.
    std::vector<FakeVertexMapper*> vertexMappers;
    // Entries are not taken out when a mapper is destroyed. A test may look at the number of
    // entries at any time, but may follow a pointer only while the cluster of that mapper lives.
    std::vector<FakeIndexMapper*> indexMappers;
    bool refuseMapping = false;

private:
    FakeDevice m_device;
    int m_mappers = 0;
};

class BlockManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global, and tearing down the previous test may have added the end of its
        // mappers.
        g_events.clear();
        m_renderer = new RecordingRenderer();
        m_renderer->init(nullptr, nullptr);
        m_manager = m_renderer->getBlockManager();
    }
    void TearDown() override
    {
        // Shutdown comes before the last reference is dropped, so the managers are closed while
        // the renderer is still a complete object.
        m_renderer->shutdown();
        m_renderer->release();
    }

    // With its defaults the helper makes a block of 10 × 16 = 160 bytes. The caller owns the
    // result and must release it unless it is null.
    VertexBlock* vertexBlock(uint32_t flags, uint32_t format = 0x41, uint32_t count = 10)
    {
        return m_renderer->createVertexBlock(flags, format, count);
    }

    RecordingRenderer* m_renderer = nullptr;
    DX8BlockManager* m_manager = nullptr;
};

} // namespace

TEST_F(BlockManagerTest, VertexCountLimitsAreReportedButNotEnforced)
{
    struct Case {
        uint32_t flags;
        uint32_t count;
        const char* expression;
        const char* text;
    } cases[] = {
        {BLStatic, 65536, nullptr, nullptr},
        {BLStatic, 65537, "numVertices <= 65536",
         "Only 65536 vertices possible / vertexblock. createVertexBlock#:65537"},
        {BLDynamic, 0, nullptr, nullptr},
        {BLStatic, 0, "numVertices > 0", "Can't create a static vertexblock with 0 vertices"},
    };
    // The default cluster is used because the loop releases its only block in every round. A named
    // cluster would be removed with the first one.
    m_renderer->beginBlockCluster("", 0, 0, "");
    for (const Case& c : cases) {
        // A new capture for each case keeps the messages of one from being counted in the next.
        MessageCapture capture;
        VertexBlock* block = vertexBlock(c.flags, 0x41, c.count);
        // A block is returned in all four cases, so 65537 vertices or an empty static block
        // produce a message and nothing more.
        EXPECT_NE(block, nullptr) << c.count;
        if (c.expression == nullptr) {
            EXPECT_TRUE(capture.messages().empty()) << c.count;
        } else {
            ASSERT_EQ(capture.messages().size(), 1u);
            EXPECT_EQ(capture.messages()[0].expression, c.expression);
            EXPECT_EQ(capture.messages()[0].text, c.text);
        }
        if (block != nullptr)
            block->release();
    }
    m_renderer->endBlockCluster();
}

TEST_F(BlockManagerTest, BlocksOutsideAClusterAreNullAndLeaveNoCluster)
{
    MessageCapture capture;
    EXPECT_EQ(vertexBlock(BLStatic), nullptr);
    EXPECT_EQ(m_renderer->CreateIndexBlock(BLStatic, false, 6), nullptr);
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    m_renderer->endBlockCluster();
    // Ending a cluster closes it for new blocks, so this call fails just like the first one. That
    // makes two errors for vertex blocks, while the index block reports a warning with a text of
    // its own.
    EXPECT_EQ(vertexBlock(BLStatic), nullptr);
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>(2, "beginBlockCluster() was called before")));
    EXPECT_EQ(capture.texts(DTWarning),
              std::vector<std::string>{"CreateIndexBlock(): No beginBlockCluster() was called...."});
    EXPECT_TRUE(m_renderer->vertexMappers.empty());
    EXPECT_EQ(m_manager->getCurrentCluster(), nullptr);
    EXPECT_FALSE(m_manager->isInCluster());
}

TEST_F(BlockManagerTest, AClusterKeepsItsFirstStaticSizes)
{
    // The first opening fixes the sizes at 1000 and 200. Later openings are compared with these,
    // whatever they ask for.
    m_renderer->beginBlockCluster("Level", 1000, 200, "");
    DX8BlockCluster* cluster = m_manager->getCurrentCluster();
    VertexBlock* block = vertexBlock(BLStatic); // keeps the cluster alive
    m_renderer->endBlockCluster();
    struct Case {
        int32_t vertexBytes;
        int32_t indexBytes;
        std::vector<std::string> errors;
    } cases[] = {
        {2000, 300,
         {"Resizing static vertex buffer size in cluster is not allowed",
          "Resizing static index buffer size in cluster is not allowed"}},
        {0, 0, {}},
        {1000, 200, {}},
        {1000, 0, {}},
        {0, 100, {"Resizing static index buffer size in cluster is not allowed"}},
    };
    // A size of 0 asks for nothing and is accepted, as is the same size again. Any other number is
    // an error, even the smaller 100, and vertex and index sizes are judged apart. The cluster
    // opens in each case.
    for (const Case& c : cases) {
        MessageCapture capture;
        m_renderer->beginBlockCluster("Level", c.vertexBytes, c.indexBytes, "");
        EXPECT_EQ(capture.texts(DTError), c.errors) << c.vertexBytes << "/" << c.indexBytes;
        EXPECT_EQ(m_manager->getCurrentCluster(), cluster);
        EXPECT_TRUE(cluster->isBuilding());
        m_renderer->endBlockCluster();
        EXPECT_FALSE(cluster->isBuilding());
    }
    EXPECT_EQ(cluster->getStaticVertexBufferSize(), 1000u);
    EXPECT_EQ(cluster->getStaticIndexBufferSize(), 200u);
    block->release();
}

TEST_F(BlockManagerTest, TheDefaultClusterOutlivesItsBlocks)
{
    m_renderer->beginBlockCluster("", 0, 0, "");
    // The pointer is kept to show that opening the empty name again finds the same object,
    // although its only block has gone in between.
    DX8BlockCluster* cluster = m_manager->getCurrentCluster();
    VertexBlock* block = vertexBlock(BLStatic);
    m_renderer->endBlockCluster();
    block->release();
    EXPECT_EQ(g_events.back(), "new vertex mapper 1"); // the mapper stays with the cluster
    m_renderer->beginBlockCluster("", 0, 0, "");
    EXPECT_EQ(m_manager->getCurrentCluster(), cluster);
    EXPECT_EQ(m_manager->getClusterCount(), 0u); // never in the map
    block = vertexBlock(BLStatic);
    m_renderer->endBlockCluster();
    // The new block went into the mapper left from before, so no second one was made.
    EXPECT_EQ(m_renderer->vertexMappers.size(), 1u);
    block->release();
}

TEST_F(BlockManagerTest, MapperSearchByFormatFlagsAndRoom)
{
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    std::vector<VertexBlock*> blocks;
    // Returns how many mappers exist after the block is added. A higher number means that a new
    // mapper was needed, the same number that the block shares an existing one.
    auto add = [&](uint32_t flags, uint32_t format, uint32_t count = 10) {
        blocks.push_back(vertexBlock(flags, format, count));
        return m_renderer->vertexMappers.size();
    };
    EXPECT_EQ(add(BLSeparate, 0x41), 1u);
    EXPECT_EQ(add(BLSeparate, 0x41), 2u); // each separate block has a buffer of its own
    EXPECT_EQ(add(BLStatic, 0x41), 3u);
    EXPECT_EQ(add(BLStatic, 0x41), 3u); // shares while the buffer does not exist
    EXPECT_EQ(add(BLStatic, 0x2541), 4u); // another format
    EXPECT_EQ(add(BLStatic | BLNoFVF, 0x41), 5u); // other flags
    EXPECT_EQ(add(BLDynamic, 0x41, 0), 6u);
    m_renderer->vertexMappers[5]->capacity = 0; // a dynamic buffer's room doesn't count
    EXPECT_EQ(add(BLDynamic, 0x41, 0), 6u);
    // Mapper 3 has plenty of room left, so it is the closed flag alone that sends the next static
    // block to a new mapper.
    m_renderer->vertexMappers[2]->closed = true; // the buffer exists now
    EXPECT_EQ(add(BLStatic, 0x41), 7u);
    // Mapper 7 already holds 160 bytes, so a capacity of 320 leaves exactly 160. The next block
    // fits, as an exact fit is enough, and the one after it needs mapper 8.
    m_renderer->vertexMappers[6]->capacity = 2 * 160; // room for one more block of 160 bytes
    EXPECT_EQ(add(BLStatic, 0x41), 7u);
    EXPECT_EQ(add(BLStatic, 0x41), 8u);
    EXPECT_EQ(add(BLSysMem, 0x41), 9u);
    EXPECT_EQ(add(BLSysMem, 0x41), 9u);

    // Index blocks: 16- and 32-bit apart, room counted in bytes.
    std::vector<IndexBlock*> indexes;
    auto addIndex = [&](uint32_t flags, bool is32Bit, uint32_t count) {
        indexes.push_back(m_renderer->CreateIndexBlock(flags, is32Bit, count));
        return m_renderer->indexMappers.size();
    };
    EXPECT_EQ(addIndex(BLStatic, false, 30), 1u);
    EXPECT_EQ(addIndex(BLStatic, false, 30), 1u);
    EXPECT_EQ(addIndex(BLStatic, true, 30), 2u);
    // Two blocks of 30 indexes at 2 bytes use 120 bytes. One byte less than the 60 needed is left,
    // which tests the limit from the other side.
    m_renderer->indexMappers[0]->capacity = 120 + 59;
    EXPECT_EQ(addIndex(BLStatic, false, 30), 3u); // 60 bytes don't fit in 59
    m_renderer->indexMappers[1]->closed = true;
    // A single index would fit anywhere, but the one 32-bit mapper is closed, so a fourth is made.
    EXPECT_EQ(addIndex(BLStatic, true, 1), 4u);
    m_renderer->endBlockCluster();
    EXPECT_TRUE(m_manager->isCacheDirty());
    for (VertexBlock* b : blocks)
        b->release();
    for (IndexBlock* b : indexes)
        b->release();
}

TEST_F(BlockManagerTest, LastBlockGoneRemovesANamedCluster)
{
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    VertexBlock* vertices = vertexBlock(BLStatic);
    IndexBlock* indexes = m_renderer->CreateIndexBlock(BLStatic, false, 6);
    m_renderer->endBlockCluster();
    EXPECT_EQ(m_manager->getClusterCount(), 1u);
    // The cluster counts both kinds of block, so it stays while the index block is there.
    vertices->release();
    EXPECT_EQ(m_manager->getClusterCount(), 1u);
    // The log is emptied after the vertex block is gone, yet mapper 1 is still among the events
    // that follow. A mapper without blocks therefore lives on until its cluster is removed.
    g_events.clear();
    indexes->release();
    EXPECT_EQ(m_manager->getClusterCount(), 0u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"mapper 1 destroyed", "mapper 2 destroyed"}));
    // The name makes a new cluster, with new mappers.
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    vertices = vertexBlock(BLStatic);
    m_renderer->endBlockCluster();
    // Mapper numbers go on counting over the life of the renderer, so 3 proves that neither old
    // mapper was used again.
    EXPECT_EQ(g_events.back(), "new vertex mapper 3");
    vertices->release();
}

TEST_F(BlockManagerTest, AnOpenClusterLostWithItsLastBlockRefusesFurtherBlocks)
{
    MessageCapture capture;
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    // The cluster is removed while it is still open. The manager must forget it at that moment, or
    // the next request would work on a destroyed object.
    vertexBlock(BLStatic)->release(); // the cluster goes with it
    EXPECT_EQ(m_manager->getClusterCount(), 0u);
    EXPECT_EQ(vertexBlock(BLStatic), nullptr);
    EXPECT_EQ(m_renderer->CreateIndexBlock(BLStatic, false, 6), nullptr);
    // Only the vertex request appears among the errors, since a refused index block is reported as
    // a warning.
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"beginBlockCluster() was called before"});
    EXPECT_EQ(m_renderer->endBlockCluster(), 0);
    // The default cluster stays open without blocks.
    m_renderer->beginBlockCluster("", 0, 0, "");
    vertexBlock(BLStatic)->release();
    VertexBlock* block = vertexBlock(BLStatic);
    EXPECT_NE(block, nullptr);
    m_renderer->endBlockCluster();
    block->release();
}

TEST_F(BlockManagerTest, ABlockTheMapperRefusesIsReleasedWithItsNewMapper)
{
    m_renderer->beginBlockCluster("Level", 0, 0, "");
    // This block keeps the cluster in being while the other one fails, so its block count can be
    // read afterwards.
    VertexBlock* kept = vertexBlock(BLStatic);
    m_renderer->refuseMapping = true;
    g_events.clear();
    // Another format is needed here, because the existing mapper would still accept a block of the
    // first one. The new mapper refuses, the block is released, and the mapper that now has no
    // blocks is dropped at once without waiting for the cluster to end.
    EXPECT_EQ(vertexBlock(BLStatic, 0x2541), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"new vertex mapper 2", "mapper 2 destroyed"}));
    EXPECT_EQ(m_manager->getCurrentCluster()->getVertexBlockCount(), 1u);
    m_renderer->endBlockCluster();
    kept->release();
}

TEST_F(BlockManagerTest, DeviceResetReachesEveryMapperAndTouchesTheCacheFile)
{
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder folder(dir.path());
    halvo::test::DiskFileManager files;
    // The cache file is written relative to the working folder, so its directory has to exist
    // inside the temporary one.
    std::filesystem::create_directories(dir.path() + "/cache");
    const std::string cacheFile = dir.path() + "/cache/block.dat";

    // The clusters are opened in the order B, default, A, which gives them mappers 1, 2 and 3. The
    // reset reaches them as 3, 1, 2, so the order cannot come from creation.
    m_renderer->beginBlockCluster("B", 0, 0, "");
    VertexBlock* dynamic = vertexBlock(BLDynamic, 0x41, 0);
    m_renderer->endBlockCluster();
    m_renderer->beginBlockCluster("", 0, 0, "");
    IndexBlock* indexes = m_renderer->CreateIndexBlock(BLDynamic, true, 6);
    m_renderer->endBlockCluster();
    m_renderer->beginBlockCluster("A", 0, 0, "");
    VertexBlock* other = vertexBlock(BLDynamic, 0x2541, 0);
    m_renderer->endBlockCluster();
    g_events.clear();
    EXPECT_TRUE(m_manager->onDeviceReset(false));
    EXPECT_FALSE(std::filesystem::exists(cacheFile)); // nothing cacheable yet
    // Named clusters in name order, then the default cluster.
    EXPECT_EQ(g_events, (std::vector<std::string>{"reset mapper 3 release", "reset mapper 1 release",
                                                  "reset mapper 2 release"}));

    m_renderer->beginBlockCluster("A", 0, 0, "");
    // The first static block is what makes the cache file appear at the next reset; the three
    // dynamic ones did not. It also adds mapper 4 to cluster A.
    VertexBlock* fixed = vertexBlock(BLStatic);
    m_renderer->endBlockCluster();
    EXPECT_TRUE(m_manager->onDeviceReset(false));
    ASSERT_TRUE(std::filesystem::exists(cacheFile));
    EXPECT_EQ(std::filesystem::file_size(cacheFile), 0u);
    // One failure turns the overall answer to false, but the loop over the mappers must not stop
    // there, or some would keep resources across the reset.
    m_renderer->vertexMappers[0]->failReset = true;
    g_events.clear();
    EXPECT_FALSE(m_manager->onDeviceReset(true));
    EXPECT_EQ(g_events.size(), 4u); // all are told, whatever one answers
    // The blocks are of two kinds, so the list type is spelled out to treat them all through
    // IBase, which is enough to release them.
    for (IBase* block : std::initializer_list<IBase*>{dynamic, indexes, other, fixed})
        block->release();
}

TEST(VertexFormatInfo, FixedFunctionCodesAndStrides)
{
    struct Case {
        uint32_t format;
        uint32_t fvf;
        uint32_t stride;
    } cases[] = {
        {0x41, 0x42, 16},           {0x44, 0x44, 20},          {0x404, 0x104, 24},
        {0x2541, 0x2C2, 36},        {0x1 | 0x400000, 0x8, 20}, {0x1 | 0x20000000, 0x6, 16},
        {0x411, 0x112, 32},         {0x1 | 0x800, 0x10102, 24}, {0x1 | 0x40000, 0xC00102, 16},
        {0x1 | 0x4000000, 0x80102, 28}, {0x124441, 0x540442, 60},
    };
    for (const Case& c : cases) {
        // The lookup needs no manager object and no device. For these formats the engine and
        // device strides agree, so one expected number serves for both.
        VertexFormatInfo info = DX8BlockManager::getVertexFormatInfo(c.format);
        EXPECT_EQ(info.fvf, c.fvf) << std::hex << c.format;
        EXPECT_EQ(info.deviceStride, c.stride) << std::hex << c.format;
        EXPECT_EQ(info.engineStride, c.stride) << std::hex << c.format;
    }
    // Being a direct format is a separate question from the table above, and is answered from the
    // format code alone.
    EXPECT_TRUE(DX8BlockManager::isDirectFormat(0x2541));
    EXPECT_FALSE(DX8BlockManager::isDirectFormat(0x43));
    EXPECT_FALSE(DX8BlockManager::isDirectFormat(0x49));
}

TEST(BlockStatistics, EighteenCountersReachTheRendererStatistics)
{
    RecordingRenderer* recording = new RecordingRenderer();
    recording->init(nullptr, nullptr);
    BlockStatistics& counters = recording->getBlockManager()->getStatistics();
    // Every counter gets a value of its own, such as 100 for the first and 1800 for the last, so a
    // slot that reads the wrong counter shows up.
    for (int n = 1; n <= 18; ++n)
        counters.add(n, 100 * n);
    // The counters run from 1 to 18. Adding to 0 or 19 is ignored and reading them gives 0, so a
    // number just outside does not touch a neighbour.
    counters.add(0, 5);
    counters.add(19, 5);
    EXPECT_EQ(counters.get(0), 0);
    EXPECT_EQ(counters.get(19), 0);
    auto* stats = static_cast<IRendererStatistics*>(recording->queryInterface(IRendererStatistics::c_iid));
    // The statistics slots read these counters.
    const std::pair<int32_t (IRendererStatistics::*)(), int> slots[] = {
        {&IRendererStatistics::getStaticVertexBufferBytes, 1}, {&IRendererStatistics::getSeparateVertexBufferBytes, 2},
        {&IRendererStatistics::getDynamicVertexBufferBytes, 3}, {&IRendererStatistics::getBlockCounter4, 4},
        {&IRendererStatistics::getBlockCounter8, 8},           {&IRendererStatistics::getStaticVertexBuffers, 12},
        {&IRendererStatistics::getDynamicVertexBuffers, 13},   {&IRendererStatistics::getStaticVertexBlocks, 9},
        {&IRendererStatistics::getSeparateVertexBlocks, 10},   {&IRendererStatistics::getDynamicVertexBlocks, 11},
        {&IRendererStatistics::getBlockCounter14, 14},         {&IRendererStatistics::getBlockCounter16, 16},
        {&IRendererStatistics::getStaticIndexBuffers, 17},     {&IRendererStatistics::getDynamicIndexBuffers, 18},
    };
    // Each row pairs a getter with the counter behind it, and the numbers do not follow the order
    // of the getters: getStaticVertexBuffers reads counter 12, for example, and should return
    // 1200.
    for (const auto& [slot, counter] : slots)
        EXPECT_EQ((stats->*slot)(), 100 * counter) << counter;
    // Amounts are added, not set, and may be negative: 1200 - 1200 brings the slot back to 0. That
    // is how a counter can follow buffers being destroyed.
    counters.add(12, -1200);
    EXPECT_EQ(stats->getStaticVertexBuffers(), 0);
    recording->shutdown();
    recording->release();
}

TEST(BlockManagerWithoutRenderer, RefusesBlocksWithAnAssertion)
{
    MessageCapture capture;
    DX8BlockManager manager(nullptr);
    // The cluster is opened first so that the requests get past the check for one. What stops them
    // is then the renderer being null, and no error about beginBlockCluster appears.
    manager.beginBlockCluster("", 0, 0, "");
    EXPECT_EQ(manager.createVertexBlock(BLStatic, 0x41, 3), nullptr);
    // This looks at the last message, so it has to come before the index request, which may add
    // one of its own.
    EXPECT_EQ(capture.messages().back().expression, "pRendImpl != 0");
    EXPECT_EQ(manager.CreateIndexBlock(BLStatic, false, 3), nullptr);
    EXPECT_FALSE(manager.convertVertices(nullptr));
    EXPECT_TRUE(capture.texts(DTError).empty());
}
