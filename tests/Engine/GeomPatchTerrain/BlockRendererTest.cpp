// The terrain's renderer blocks with a renderer that makes them: cache pairs
// come only with both blocks, and water colour streams whose locks fail are
// given up after a few tries.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/VertexBlock.h"
#include "TerrainTestSupport.h"
#include "support/DiskFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

int g_liveBlocks = 0;

template <class Interface>
class FakeBlock : public RefCounted<Interface> {
public:
    FakeBlock(uint32_t count, bool failLocks) : m_bytes(size_t(count) * 40), m_count(count), m_failLocks(failLocks)
    {
        ++g_liveBlocks;
    }
    ~FakeBlock() override { --g_liveBlocks; }

    bool lock(void** data, uint32_t, uint32_t) override
    {
        ++locks;
        if (m_failLocks)
            return false;
        *data = m_bytes.data();
        return true;
    }
    bool write(const void*, uint32_t, uint32_t) override { return !m_failLocks; }
    uint32_t getFlags() override { return 0; }
    uint32_t getStride() override { return 4; }
    uint32_t getSizeBytes() override { return uint32_t(m_bytes.size()); }

    int locks = 0;

protected:
    std::vector<uint8_t> m_bytes;
    uint32_t m_count;
    bool m_failLocks;
};

class FakeVertexBlock final : public FakeBlock<rend::VertexBlock> {
public:
    FakeVertexBlock(uint32_t format, uint32_t count, bool failLocks) : FakeBlock(count, failLocks), m_format(format) {}
    bool unlock(bool) override { return true; }
    uint32_t getVertexFormat() override { return m_format; }
    uint32_t getVertexCount() override { return m_count; }

private:
    uint32_t m_format;
};

class FakeIndexBlock final : public FakeBlock<rend::IndexBlock> {
public:
    using FakeBlock::FakeBlock;
    bool unlock() override { return true; }
    uint32_t getIndexCount() override { return m_count; }
    int is32Bit() override { return 0; }
};

class BlockRenderer final : public halvo::test::TestRenderer {
public:
    void beginBlockCluster(const std::string&, int32_t, int32_t, const std::string&) override {}
    int endBlockCluster() override { return 0; }
    rend::VertexBlock* createVertexBlock(uint32_t, uint32_t format, uint32_t count) override
    {
        return new FakeVertexBlock(format, count, failColourLocks && format == WaterPatch::c_blockFormat);
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t, bool, uint32_t count) override
    {
        return makeIndexBlocks ? new FakeIndexBlock(count, false) : nullptr;
    }

    bool makeIndexBlocks = true;
    bool failColourLocks = false;
};

class BlockRendererTest : public ::testing::Test {
protected:
    PatchTerrain* build(BlockRenderer* renderer)
    {
        renderer->addRef();
        halvo::test::ScopedRenderer scope(renderer);
        halvo::test::runConsole("GeometryTemplate.deleteAll\nGeometryTemplate.create PatchTerrain T\n"
                                "GeometryTemplate.file map\nGeometryTemplate.worldSize 512\n"
                                "GeometryTemplate.waterLevel 10\nGeometryTemplate.materialMap none");
        auto* t = queryInterfaceAs<IGeometryTemplate>(geometryTemplateManager->getActiveTemplate());
        terrain.reset(t != nullptr ? t->createGeometry() : nullptr);
        return static_cast<PatchTerrain*>(terrain.get());
    }
    void TearDown() override
    {
        terrain.reset();
        halvo::test::runConsole("GeometryTemplate.deleteAll");
        EXPECT_EQ(g_liveBlocks, 0);
    }

    halvo::test::TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    RefPtr<IGeometryInstance> terrain;
    // The sea floor (5) under a band of the first column of water blocks, ground at
    // 11.7 everywhere else: that column is wet, the other dry.
    bool written = [this] {
        dir.writeFile("map.raw", halvo::test::heightMapBytes(256, [](int x, int) { return uint16_t(x >= 96 && x < 160 ? 0 : 5000); }));
        return true;
    }();
};

TEST_F(BlockRendererTest, CachePairsComeWithBothBlocks)
{
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(t->getCache(level)->getPairCount(), 64);
    terrain.reset();

    renderer->makeIndexBlocks = false;
    t = build(renderer);
    ASSERT_NE(t, nullptr);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(t->getCache(level)->getPairCount(), 0);
    renderer->release();
}

TEST_F(BlockRendererTest, ColourStreamsThatCannotBeLockedAreGivenUp)
{
    auto* renderer = new BlockRenderer();
    renderer->failColourLocks = true;
    halvo::test::MessageCapture capture;
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    const auto& blocks = t->getWater()->getBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    int wet = 0;
    for (const auto& block : blocks) {
        EXPECT_EQ(block.colours, nullptr);
        wet += !block.dry;
    }
    EXPECT_EQ(wet, 2);
    int given = 0;
    for (const std::string& text : capture.texts(DTWarning))
        given += text.find("colour stream could not be locked") != std::string::npos;
    EXPECT_EQ(given, 2);
    terrain.reset();

    renderer->failColourLocks = false;
    t = build(renderer);
    ASSERT_NE(t, nullptr);
    for (const auto& block : t->getWater()->getBlocks())
        EXPECT_EQ(block.colours != nullptr, !block.dry);
    renderer->release();
}

} // namespace
