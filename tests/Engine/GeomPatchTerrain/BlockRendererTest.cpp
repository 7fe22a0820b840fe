// The terrain's renderer blocks with a renderer that makes them: cache pairs
// come only with both blocks, water colour streams whose locks fail are
// given up after a few tries, and the land and water passes draw the
// visible cells and water blocks from those blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/PatchCellCache.h"
#include "Engine/GeomPatchTerrain/PatchCellGeometry.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomPatchTerrain/ShadowBits.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/TextureHandlerDDS.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "Engine/RendTexture/TextureFiles.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "TerrainTestSupport.h"
#include "support/DiskFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// Counts the fake blocks that are alive: the constructor adds one and the destructor takes one
// away. TearDown expects zero once the terrain and its template are gone, so a block reference
// kept too long fails the test that kept it.
int g_liveBlocks = 0;
// Running total of write() calls on vertex and index blocks together. It is never set back to
// zero, so a test notes the value first and compares the difference afterwards.
int g_writes = 0;

template <class Interface>
class FakeBlock : public RefCounted<Interface> {
public:
    // Reserves 40 bytes for each element whatever the format, because neither creation call passes
    // a stride. This is separate from getStride(), which answers 4.
    FakeBlock(uint32_t count, bool failLocks) : m_bytes(size_t(count) * 40), m_count(count), m_failLocks(failLocks)
    {
        ++g_liveBlocks;
    }
    ~FakeBlock() override { --g_liveBlocks; }

    // Ignores the offset and size and hands out the start of the buffer. On refusal it returns
    // before touching *data, so the caller's pointer stays as it was.
    bool lock(void** data, uint32_t, uint32_t) override
    {
        ++locks;
        if (m_failLocks)
            return false;
        *data = m_bytes.data();
        return true;
    }
    bool write(const void*, uint32_t, uint32_t) override
    {
        // Counted before the result is decided, so a refused write adds to the total as well. The
        // bytes themselves are not stored: tests look at how often blocks are written, not at what
        // goes in.
        ++g_writes;
        return !m_failLocks;
    }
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

// Renderer that makes memory blocks and records draws instead of drawing. Its two switches steer
// the failure cases: makeIndexBlocks stops index blocks from being made, failColourLocks makes the
// water's colour streams refuse locks. Both are read when a block is created, so they must be set
// before build() and do not change blocks that already exist.
class BlockRenderer final : public halvo::test::TestRenderer {
public:
    void beginBlockCluster(const std::string&, int32_t, int32_t, const std::string&) override {}
    int endBlockCluster() override { return 0; }
    rend::VertexBlock* createVertexBlock(uint32_t, uint32_t format, uint32_t count) override
    {
        // Only blocks in the water's colour format are made to fail. Land vertex blocks made by
        // the same renderer still lock, so a test sees the effect of the colour streams alone.
        return new FakeVertexBlock(format, count, failColourLocks && format == WaterPatch::c_blockFormat);
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t, bool, uint32_t count) override
    {
        return makeIndexBlocks ? new FakeIndexBlock(count, false) : nullptr;
    }

    void setVertexBlock(rend::VertexBlock* block, int32_t) override { bound = block; }
    void drawIndexedPrimitive(int32_t, int32_t, int32_t count) override
    {
        // Reads the vertex count at the time of the draw, since the bound block may be replaced by
        // the next one. With nothing bound the draw is still recorded, with a count of 0.
        draws.push_back({bound != nullptr ? bound->getVertexCount() : 0u, count});
    }

    bool makeIndexBlocks = true;
    bool failColourLocks = false;
    // A plain pointer that holds no reference, so it does not keep a block alive or upset the live
    // count. It may only be followed while the terrain that owns the block exists.
    rend::VertexBlock* bound = nullptr;
    // Per draw: the bound block's vertex count and the triangle count.
    std::vector<std::pair<uint32_t, int32_t>> draws;
};

// Fixture that builds a real PatchTerrain from a small map file in a temporary folder. The map is
// 256 samples a side over a world of 512 units, which gives 16 patches of 128 units and 4 water
// blocks.
class BlockRendererTest : public ::testing::Test {
protected:
    // Creates the terrain the way a level script would: console commands set up the template, and
    // the active template then makes the geometry. `more` is appended last, for settings that only
    // one test needs. The fixture keeps the terrain in `terrain`; the returned pointer is borrowed
    // and is null if the template or geometry could not be made.
    PatchTerrain* build(BlockRenderer* renderer, const std::string& water = "10", const std::string& more = "")
    {
        // The ScopedRenderer uses up one reference, so one is added for it here and the test keeps
        // its own, which it releases at the end. The scope ends with this method, which is why
        // tests that draw later add a reference and open a scope of their own.
        renderer->addRef();
        halvo::test::ScopedRenderer scope(renderer);
        halvo::test::runConsole("GeometryTemplate.deleteAll\nGeometryTemplate.create PatchTerrain T\n"
                                "GeometryTemplate.file map\nGeometryTemplate.worldSize 512\n"
                                "GeometryTemplate.waterLevel " + water + "\nGeometryTemplate.materialMap none\n" + more);
        auto* t = queryInterfaceAs<IGeometryTemplate>(geometryTemplateManager->getActiveTemplate());
        terrain.reset(t != nullptr ? t->createGeometry() : nullptr);
        return static_cast<PatchTerrain*>(terrain.get());
    }
    void TearDown() override
    {
        // The order matters: the terrain goes first, then the template, and only then are the live
        // blocks counted. Counting earlier would find blocks that are still rightly in use.
        terrain.reset();
        halvo::test::runConsole("GeometryTemplate.deleteAll");
        EXPECT_EQ(g_liveBlocks, 0);
    }

    // A view 300 units above the map's middle, looking straight down.
    static RefPtr<rend::IRenderView> downwardView()
    {
        RefPtr<rend::IRenderView> view(static_cast<rend::IRenderView*>(classManager->createInstanceByName(
            "tovi.kov2.rend.RenderView.Standard", rend::IRenderView::c_iid, nullptr)));
        // The rows of the camera matrix are its right, up and forward axes and then its position.
        // Right stays +x, up becomes +z and forward becomes -y, so the view looks down from (256,
        // 300, 256), the middle of a 512-unit world.
        Mat4 camera = Mat4::identity();
        camera.setRow(1, Vec3(0.0f, 0.0f, 1.0f));
        camera.setRow(2, Vec3(0.0f, -1.0f, 0.0f));
        camera.setRow(3, Vec3(256.0f, 300.0f, 256.0f));
        if (view.get() != nullptr)
            view->setCameraMatrix(camera);
        return view;
    }

    // The order of these members counts, as they are initialised from top to bottom: the folder
    // must exist before it becomes the working folder and before `written` puts the map file in
    // it.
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

// Builds the same terrain twice, with and without index blocks. Each of the four levels has its
// own cache; when index blocks cannot be made, vertex blocks alone yield no pairs and the build
// still succeeds.
TEST_F(BlockRendererTest, CachePairsComeWithBothBlocks)
{
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(t->getCache(level)->getPairCount(), 64);
    // Drops the first terrain and its blocks before the switch is changed, so that the second
    // build starts with caches of its own.
    terrain.reset();

    renderer->makeIndexBlocks = false;
    t = build(renderer);
    ASSERT_NE(t, nullptr);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(t->getCache(level)->getPairCount(), 0);
    renderer->release();
}

// The warnings come while the terrain is being built, so the capture has to be open before
// build(). The terrain must survive the failure: its water blocks are still there, only without
// colours.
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
        // Adds one for each block that is not dry. The map wets one of the two columns, hence two
        // of the four blocks.
        wet += !block.dry;
    }
    EXPECT_EQ(wet, 2);
    int given = 0;
    for (const std::string& text : capture.texts(DTWarning))
        given += text.find("colour stream could not be locked") != std::string::npos;
    // One warning for each wet block, however many times its lock was tried. Dry blocks give none,
    // as they have no colour stream to fill.
    EXPECT_EQ(given, 2);
    terrain.reset();

    // With working locks the same map shows that a missing colour stream now means a dry block and
    // nothing else.
    renderer->failColourLocks = false;
    t = build(renderer);
    ASSERT_NE(t, nullptr);
    for (const auto& block : t->getWater()->getBlocks())
        EXPECT_EQ(block.colours != nullptr, !block.dry);
    renderer->release();
}

// The code is made of four bits: 1 for a coarser neighbour at +x, 2 for a coarser one at +z, 4 for
// a finer one at +x and 8 for a finer one at +z. A higher level is coarser. Level 2 with 1 at +x
// and 3 at +z gives 4 + 2 = 6; equal levels give 0.
TEST(PatchTerrainStitching, CodesFollowTheNeighboursLevels)
{
    struct Case {
        int32_t level, x, z, code;
    } cases[] = {
        {1, 2, 1, 1},  // +x coarser
        {2, 1, 2, 4},  // +x finer
        {0, 1, 0, 1},  // level 0 beside level 1: geometry 257
        {1, 1, 2, 2},  // +z coarser
        {2, 2, 1, 8},  // +z finer
        {2, 1, 3, 6},  // +x finer, +z coarser
        {1, 2, 0, 9},  // +x coarser, +z finer
        {3, 2, 2, 12}, // both finer
        {2, 2, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatchTerrain::stitchCode(c.level, c.x, c.z), c.code) << c.level << " " << c.x << " " << c.z;
}

// Checks the land pass against the terrain's own lists: each visible patch chains its visible cell
// records through nextVisible, and the pass should make exactly one draw for each record.
TEST_F(BlockRendererTest, LandPassDrawsVisibleCellsAndRefillsOnlyWhatChanged)
{
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    RefPtr<rend::IRenderView> view = downwardView();
    ASSERT_NE(view.get(), nullptr);
    renderer->addRef();
    halvo::test::ScopedRenderer scope(renderer);
    // The ground object's own draw leaves the land to the frame's terrain section.
    terrain->render(view.get(), nullptr);
    EXPECT_TRUE(renderer->draws.empty());
    t->drawLand(view.get());
    ASSERT_FALSE(renderer->draws.empty());
    const auto& geometries = t->getCellGeometries();
    int records = 0;
    for (const Patch* patch : t->getVisiblePatches())
        for (auto* r = patch->visibleCells; r != nullptr; r = r->nextVisible) {
            ++records;
            // The geometry index has two parts. The bits above the low byte hold the grid step, 1
            // shifted by the level, and the low byte holds the stitch code. Level 3 without
            // stitching is 8 * 256 = 2048; level 0 beside a coarser cell at +x is 256 + 1 = 257.
            EXPECT_EQ(r->geometryIndex >> 8, 1 << r->level);
            ASSERT_EQ(geometries.count(uint16_t(r->geometryIndex)), 1u) << r->geometryIndex;
            // Three corners make a triangle, so the record's count must match the geometry it
            // names. A count left over from another geometry would draw too few or too many
            // triangles.
            EXPECT_EQ(r->triangleCount * 3, int32_t(geometries.at(uint16_t(r->geometryIndex))->getCorners().size()));
        }
    EXPECT_EQ(int(renderer->draws.size()), records);
    // The same view again: every record keeps its blocks.
    const int writes = g_writes;
    // Only the draws are cleared. The second pass must repeat all of them while the write total
    // stands still.
    renderer->draws.clear();
    t->drawLand(view.get());
    EXPECT_EQ(g_writes, writes);
    EXPECT_EQ(int(renderer->draws.size()), records);
    renderer->release();
}

// A record taken over by another cell of the same geometry keeps its
// corners: only its vertices are written again.
TEST_F(BlockRendererTest, ARecordKeepsItsCornersForTheSameGeometry)
{
    auto* renderer = new BlockRenderer();
    // The terrain is built here for the height map that fill() is given; the cache under test is a
    // separate one.
    ASSERT_NE(build(renderer), nullptr);
    ASSERT_NE(geom::heightMap, nullptr);
    PatchCellCache cache(renderer, false, 1, 3);
    PatchCellGeometry coarse, stitched;
    // Both geometries have step 8, the step of level 3: 2048 is 8 * 256 with stitch code 0, and
    // 2052 adds code 4, a finer neighbour at +x. They differ only in their corners.
    coarse.build(2048);
    stitched.build(2052);
    PatchCell first, second;
    PatchCellCache::Record* r = cache.fetch(&first, 0, 0);
    int writes = g_writes;
    ASSERT_TRUE(cache.fill(r, &coarse, 15, 0, 0, 1.0f / 16.0f, geom::heightMap));
    // A first fill writes both blocks: the vertices and the corners.
    EXPECT_EQ(g_writes - writes, 2);
    // Advances one frame more than c_keepFrames, so that the record counts as unused and can pass
    // to another cell. The next fetch, for a different cell, must return the very same record.
    for (uint32_t i = 0; i <= PatchCellCache::c_keepFrames; ++i)
        cache.advance();
    ASSERT_EQ(cache.fetch(&second, 1, 0), r);
    writes = g_writes;
    ASSERT_TRUE(cache.fill(r, &coarse, 15, 0, 0, 1.0f / 16.0f, geom::heightMap));
    // The new cell needs its own heights, but the corners in the index block already belong to
    // this geometry, so a single write is enough.
    EXPECT_EQ(g_writes - writes, 1);
    EXPECT_EQ(r->triangleCount * 3, int32_t(coarse.getCorners().size()));
    writes = g_writes;
    ASSERT_TRUE(cache.fill(r, &stitched, 15, 0, 0, 1.0f / 16.0f, geom::heightMap));
    // A different geometry makes the stored corners useless, so both blocks are written again even
    // though the cell has not changed.
    EXPECT_EQ(g_writes - writes, 2);
    EXPECT_EQ(r->triangleCount * 3, int32_t(stitched.getCorners().size()));
    renderer->release();
}

// Compares each drawn cell with the cell drawn next to it at +x and +z. The cell coordinates serve
// as the key, so a neighbour is looked up in the same copy of the map and not in another copy that
// may be at a different level.
TEST_F(BlockRendererTest, StitchingFollowsTheNeighbourOfTheSameMapCopy)
{
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    // Low and looking along +x with a far plane past two map widths: cells
    // are seen in several copies of the map at different levels.
    RefPtr<rend::IRenderView> view = downwardView();
    Mat4 camera = Mat4::identity();
    // Right is -z, up stays +y and forward is +x. The far plane at 1400 reaches beyond two map
    // widths of 512, which is 1024.
    camera.setRow(0, Vec3(0.0f, 0.0f, -1.0f));
    camera.setRow(2, Vec3(1.0f, 0.0f, 0.0f));
    camera.setRow(3, Vec3(10.0f, 40.0f, 256.0f));
    view->setCameraMatrix(camera);
    view->setFar(1400.0f);
    renderer->addRef();
    halvo::test::ScopedRenderer scope(renderer);
    t->drawLand(view.get());
    std::map<std::pair<int32_t, int32_t>, const PatchCellCache::Record*> drawn;
    for (const Patch* patch : t->getVisiblePatches())
        for (auto* r = patch->visibleCells; r != nullptr; r = r->nextVisible)
            drawn[{r->cellX, r->cellZ}] = r;
    std::set<int32_t> levels;
    int checked = 0;
    for (const auto& [at, r] : drawn) {
        levels.insert(r->level);
        auto x = drawn.find({at.first + 1, at.second});
        auto z = drawn.find({at.first, at.second + 1});
        // A neighbour that was not drawn has no record to ask, so it is taken to have this cell's
        // own level, which adds nothing to the stitch code.
        const int32_t xLevel = x != drawn.end() ? x->second->level : r->level;
        const int32_t zLevel = z != drawn.end() ? z->second->level : r->level;
        EXPECT_EQ(r->geometryIndex & 0xFF, PatchTerrain::stitchCode(r->level, xLevel, zLevel))
            << at.first << "," << at.second;
        checked += x != drawn.end() && x->second->level != r->level;
    }
    // These two checks keep the test from passing emptily: at least three levels must be in view,
    // and at least one pair of cells side by side in x must differ in level.
    EXPECT_GT(levels.size(), 2u);
    EXPECT_GT(checked, 0);
    renderer->release();
}

// Follows the light lookup from files to result: a shadow bit picks out the dark part of a patch,
// and the colour of the texture block under the point then gives the brightness.
TEST_F(BlockRendererTest, LightUnderAShadowedPointIsItsTextureBlocksBrightness)
{
    // Patch 0,0: an 8 x 8 DXT1 texture, its top blocks pure red (left) and
    // pure green (right); its shadow bits: the left half in shadow.
    halvo::test::Bytes dds = halvo::test::ddsHeader(8, 8, 1, rend::TF_S3TC1);
    // A DXT1 block is two 16-bit colours and 32 bits of texel indexes. With all indexes 0 each
    // texel takes the first colour, so a block is one flat colour. An 8 x 8 texture has four
    // blocks, stored row by row: red, green, red, green.
    for (uint16_t colour : {0xF800, 0x07E0, 0xF800, 0x07E0}) {
        halvo::test::put16(dds, colour);
        halvo::test::put16(dds, 0);
        halvo::test::put32(dds, 0);
    }
    dir.writeFile("lsb/tx00x00.dds", std::string(dds.begin(), dds.end()));
    ShadowBits bits;
    // Two rows of two bits, the left one set. Over a patch of 128 units the left half runs to x =
    // 64, so x = 10 is in shadow and x = 100 is lit.
    bits.reset(2, 2);
    for (int row = 0; row < 2; ++row)
        for (bool b : {true, false})
            bits.append(row, b);
    std::vector<uint8_t> file;
    bits.write(file);
    // The file holds one record for each of the 16 patches in turn, and a patch without bits takes
    // four zero bytes.
    file.resize(file.size() + 4 * 15, 0); // the other 15 patches have none
    dir.writeFile("lsb/LightmapShadowBits.lsb", std::string(file.begin(), file.end()));
    auto* renderer = new BlockRenderer();
    renderer->makeTextures = true;
    // A texture manager that reads DDS files into the renderer's textures.
    auto* manager = static_cast<rend::ITextureManager*>(
        createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr));
    RefPtr<rend::ITextureManager> held(manager);
    // The manager is a global that other tests share, so the old one is remembered and put back at
    // the end, after the terrain that used the new one has gone.
    rend::ITextureManager* previous = rend::textureManager;
    rend::textureManager = manager;
    auto* handler = new rend::TextureHandlerDDS();
    manager->addHandler(handler);
    handler->release();
    PatchTerrain* t = build(renderer, "10",
                            "GeometryTemplate.texBaseName lsb/tx\nGeometryTemplate.texOffsetX 0\n"
                            "GeometryTemplate.texOffsetY 0");
    ASSERT_NE(t, nullptr);
    renderer->addRef();
    halvo::test::ScopedRenderer scope(renderer);
    const float ground = t->getHeight(10.0f, 10.0f);
    ASSERT_NE(t->getPatch(0, 0).texture.get(), nullptr);
    EXPECT_EQ(t->getPatch(0, 0).texture->getFormat(), rend::TF_S3TC1);
    EXPECT_EQ(t->getPatch(0, 0).shadowBits.getBitsPerRow(), 2);
    // Red in 5 bits is 31, which widens to 31 * 8 = 248, and red counts for 0.3 of the brightness:
    // 0.3 * 248 = 74.4.
    EXPECT_NEAR(t->getLightAt(Vec3(10.0f, ground + 1.0f, 10.0f)), 0.3f * 248.0f, 0.01f);
    // Lit, too high above the ground, or outside the map: full light.
    EXPECT_EQ(t->getLightAt(Vec3(100.0f, ground + 1.0f, 10.0f)), 255.0f);
    EXPECT_EQ(t->getLightAt(Vec3(10.0f, ground + 20.0f, 10.0f)), 255.0f);
    EXPECT_EQ(t->getLightAt(Vec3(-1.0f, ground, 10.0f)), 255.0f);
    // Patch 1,0 has neither texture nor shadow bits.
    EXPECT_EQ(t->getLightAt(Vec3(140.0f, t->getHeight(140.0f, 10.0f), 10.0f)), 255.0f);
    terrain.reset();
    rend::textureManager = previous;
    renderer->release();
}

// Levels run from 0 to 3. A level outside that range is refused with a warning and draws nothing;
// 256 is among them because it would look like level 0 if it were cut down to a byte.
TEST_F(BlockRendererTest, DrawAtLevelTakesOnlyTheFourLevels)
{
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    RefPtr<rend::IRenderView> view = downwardView();
    renderer->addRef();
    halvo::test::ScopedRenderer scope(renderer);
    halvo::test::MessageCapture capture;
    for (int level : {-1, 4, 256}) {
        EXPECT_FALSE(t->drawAtLevel(view.get(), level));
        EXPECT_TRUE(capture.contains(DTWarning, "PatchTerrain::drawAtLevel, no level " + std::to_string(level)));
    }
    EXPECT_TRUE(renderer->draws.empty());
    EXPECT_TRUE(t->drawAtLevel(view.get(), 3));
    ASSERT_FALSE(renderer->draws.empty());
    for (const auto& draw : renderer->draws)
        EXPECT_EQ(draw.second, 8); // level 3 without stitching: 24 corners
    renderer->release();
}

// With the water at 40 the whole map is covered, so the land pass has nothing to draw, and the
// water blocks, being submerged throughout, get by with fewer vertices.
TEST_F(BlockRendererTest, CellsUnderTheWaterAreNotDrawnAndItsBlocksTakeTheCoarseGrid)
{
    auto* renderer = new BlockRenderer();
    // Ground at 11.7 and the sea floor (5): everything lies 10 and more under water at 40.
    PatchTerrain* t = build(renderer, "40");
    ASSERT_NE(t, nullptr);
    for (const auto& block : t->getWater()->getBlocks()) {
        EXPECT_EQ(block.submerged, 1);
        ASSERT_NE(block.colours, nullptr);
        // The coarse grid has 9 x 9 = 81 vertices, which is 8 x 8 squares or 128 triangles, the
        // count expected of each draw below.
        EXPECT_EQ(block.colours->getVertexCount(), 81u);
    }
    RefPtr<rend::IRenderView> view = downwardView();
    renderer->addRef();
    halvo::test::ScopedRenderer scope(renderer);
    t->drawLand(view.get());
    EXPECT_TRUE(renderer->draws.empty());
    // The visible blocks are collected before drawWater, since the draws are compared with that
    // list, one for each block in it.
    t->getWater()->collectVisible(view.get());
    EXPECT_FALSE(t->getWater()->getVisible().empty());
    t->drawWater(view.get(), 0);
    EXPECT_TRUE(t->wasWaterDrawn());
    ASSERT_EQ(renderer->draws.size(), t->getWater()->getVisible().size());
    for (const auto& draw : renderer->draws)
        EXPECT_EQ(draw, std::make_pair(81u, 128));
    renderer->release();
}

// Water at 10 covers the sea floor at 5 but not the ground at 11.7, so no block is wholly
// submerged. The two wet ones keep 17 x 17 = 289 vertices, where the shore needs the finer grid.
TEST_F(BlockRendererTest, PartlyWetBlocksKeepTheFineGrid)
{
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer);
    ASSERT_NE(t, nullptr);
    int fine = 0;
    for (const auto& block : t->getWater()->getBlocks()) {
        EXPECT_EQ(block.submerged, 0);
        if (block.colours != nullptr) {
            EXPECT_EQ(block.colours->getVertexCount(), 289u);
            ++fine;
        }
    }
    EXPECT_EQ(fine, 2);
    renderer->release();
}

} // namespace

namespace {

// A cube of six memory faces.
class MemCube final : public RefCounted<rend::ITextureCube> {
public:
    explicit MemCube(int32_t edge) : m_edge(edge)
    {
        for (auto& face : m_faces) {
            face.reset(new rend::MemTexture());
            face->create(edge, edge, 1, rend::TF_ARGB_8888);
        }
    }
    uint32_t getKind() override { return rend::ITextureCube::c_iid; }
    int32_t getFormat() override { return rend::TF_ARGB_8888; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    rend::ITexture2D* getFace(int32_t index) override { return index >= 0 && index < 6 ? m_faces[index].get() : nullptr; }
    uint32_t getSize() override { return static_cast<uint32_t>(m_edge); }
    void setFace(int32_t, rend::ITexture2D*) override {}

private:
    int32_t m_edge;
    RefPtr<rend::MemTexture> m_faces[6];
};

// A renderer with the caps specular water needs; it counts the cube maps it makes.
class SpecularRenderer final : public halvo::test::TestRenderer {
public:
    bool supportsCubeTextures() override { return true; }
    bool supportsDotProduct3() override { return true; }
    bool supportsTextureCoordinateGeneration() override { return true; }
    rend::ITextureCube* createCubeTexture(int32_t edge, int32_t, int32_t, uint32_t, const std::string&) override
    {
        ++cubes;
        return new MemCube(edge);
    }
    int cubes = 0;
};

uint32_t centreTexel(rend::ITexture* texture, int32_t face);

// The texel nearest a face's centre (an even edge has none at it exactly):
// whether it encodes `colour`, each channel within 2.
bool centreNear(rend::ITexture* texture, int32_t face, uint32_t colour)
{
    uint32_t v = centreTexel(texture, face);
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((v >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

uint32_t centreTexel(rend::ITexture* texture, int32_t face)
{
    rend::ITexture2D* f = static_cast<rend::ITextureCube*>(texture)->getFace(face);
    rend::TextureLock lock;
    EXPECT_TRUE(f->lock(nullptr, f->getFormat(), 0, lock, rend::TLRead));
    const int32_t c = static_cast<int32_t>(f->getWidth()) / 2;
    // The pitch is in bytes, so the row is found on a byte pointer before the cast to 32-bit
    // texels.
    uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lock.data) + c * lock.pitch)[c];
    f->unlock(0);
    return v;
}

} // namespace

// The specular pass: its half-vector cube map follows the light direction
// and the streak factor, and is rebuilt only when one of them changes.
TEST(PatchShaderBuilderSpecular, HalfVectorMapFollowsTheLight)
{
    auto* renderer = new SpecularRenderer();
    // The builder is given no renderer, so the one with the specular caps has to be in place
    // before it is made.
    halvo::test::ScopedRenderer scope(renderer);
    RefPtr<PatchShaderBuilder> builder(new PatchShaderBuilder());
    ASSERT_TRUE(builder->getSpecularEnable());
    EXPECT_EQ(builder->getPassCount(), 2);
    builder->beginWater(nullptr, 0.0f);
    EXPECT_FALSE(builder->setupPass(1)); // no light yet: no highlight
    builder->endWater();

    builder->setLightDirection(Vec3(0.0f, 0.0f, 1.0f));
    ASSERT_NE(builder->getSpecularTexture(), nullptr);
    EXPECT_EQ(renderer->cubes, 1);
    EXPECT_EQ(static_cast<rend::ITextureCube*>(builder->getSpecularTexture())->getSize(), 64u);
    // Face 4 looks along +z: its half vector with the light is +z.
    EXPECT_TRUE(centreNear(builder->getSpecularTexture(), 4, 0xFF8080FFu));
    builder->setLightDirection(Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(renderer->cubes, 1);

    // The streak factor scales the light's height: (1, 1, 0) with factor 0 is +x.
    builder->setLightDirection(Vec3(1.0f, 1.0f, 0.0f));
    builder->setSpecularStreakFactor(0.0f);
    // Two more maps: one for the new direction and one for the new factor. Nothing asked for the
    // texture in between, so the setters rebuild it themselves.
    EXPECT_EQ(renderer->cubes, 3);
    EXPECT_TRUE(centreNear(builder->getSpecularTexture(), 0, 0xFFFF8080u));
    builder->setSpecularStreakFactor(0.0f);
    EXPECT_EQ(renderer->cubes, 3);

    builder->beginWater(nullptr, 0.0f);
    EXPECT_TRUE(builder->setupPass(1));
    builder->endPass(1);
    builder->endWater();
}

namespace {

// A top-down Targa file: 8-bit indexes with a 256-entry grey map, or 24-bit colours.
std::string targa(int width, int height, bool indexed, const std::vector<uint8_t>& pixels)
{
    std::string out(18, '\0');
    out[1] = indexed ? 1 : 0;
    out[2] = indexed ? 1 : 2;
    if (indexed) {
        out[5] = 0;
        out[6] = 1; // 256 entries
        out[7] = 24;
    }
    out[12] = char(width);
    out[14] = char(height);
    out[16] = char(indexed ? 8 : 24);
    out[17] = 0x20;
    if (indexed)
        for (int i = 0; i < 256; ++i)
            out += std::string(3, char(i));
    out.append(pixels.begin(), pixels.end());
    return out;
}

} // namespace

// The merge of patch 01x02's colour texture (4 x 4) with its light map
// (2 x 2, left lit, right dark): shadow bits of two runs a row, the lit
// texture under Merged/, and one .lsb record for each textured patch.
TEST_F(BlockRendererTest, MergeLightmapsWritesLitTexturesAndShadowBits)
{
    dir.writeFile("tx/tw01x02_lgt.tga", targa(2, 2, true, {255, 0, 255, 0}));
    dir.writeFile("tx/tw01x02.tga", targa(4, 4, false, std::vector<uint8_t>(4 * 4 * 3, 100)));
    auto* manager = static_cast<rend::ITextureManager*>(
        createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr));
    RefPtr<rend::ITextureManager> held(manager);
    rend::ITextureManager* previous = rend::textureManager;
    rend::textureManager = manager;
    auto* handler = new rend::TextureHandlerTarga();
    manager->addHandler(handler);
    handler->release();
    auto* renderer = new BlockRenderer();
    PatchTerrain* t = build(renderer, "10",
                            "GeometryTemplate.texBaseName tx/tw\nGeometryTemplate.texOffsetX 0\n"
                            "GeometryTemplate.texOffsetY 0");
    ASSERT_NE(t, nullptr);
    halvo::test::MessageCapture capture;
    halvo::test::runConsole("GeometryTemplate.mergeLightmaps 1.5 0.2");
    const ShadowBits& bits = t->getPatch(1, 2).shadowBits;
    // The bits follow the colour texture's 4 x 4 size and not the light map's 2 x 2, so each light
    // texel covers two bits in each direction.
    ASSERT_EQ(bits.getBitsPerRow(), 4);
    ASSERT_EQ(bits.getRowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        ASSERT_EQ(bits.getRuns(row).size(), 2u);
        EXPECT_EQ(bits.getRuns(row)[0], 2);
        // A run is a length with the value bit on top. Two lit texels come first as a plain 2,
        // then two dark ones with the value bit set.
        EXPECT_EQ(bits.getRuns(row)[1], ShadowBits::c_valueBit | 2);
    }
    EXPECT_TRUE(capture.contains(DTInfo, "Saved:tx/Merged/tw01x02.tga"));
    // Red 100 * 1.5 under the lit half, 0 under the dark; blue and green 0 (the grey ramp is red only).
    RefPtr<rend::ITextureDesc> merged(manager->getInfo("tx/Merged/tw01x02.tga"));
    EXPECT_NE(merged.get(), nullptr);
    const std::string lit = dir.readFile("tx/Merged/tw01x02.tga");
    ASSERT_GE(lit.size(), 18u + 48u);
    // The pixels are the last 4 * 4 * 3 = 48 bytes of the file, so the header's length does not
    // matter. Eight lit texels give eight bytes of 150, and the other 40 bytes are 0.
    const std::string pixels = lit.substr(lit.size() - 48);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), char(150)), 8);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), char(0)), 40);
    const std::string lsb = dir.readFile("tx/LightmapShadowBits.lsb");
    // Records run along x first, four patches to a row, so patch 1,2 is number 2 * 4 + 1 = 9. Nine
    // empty records come before it and six after.
    std::vector<uint8_t> expected(4 * 9, 0); // patches 0-8 (z = 0, 1 and x 0 of z = 2) have none
    bits.write(expected);
    expected.resize(expected.size() + 4 * 6, 0);
    EXPECT_EQ(lsb, std::string(expected.begin(), expected.end()));
    terrain.reset();
    rend::textureManager = previous;
    renderer->release();
}

// The water's fog: render method 0 blends two passes and takes half the
// fog colour (alpha kept); the one-pass methods take it whole. The colour
// comes back when the water ends.
TEST(PatchShaderBuilderSpecular, TwoPassWaterHalvesTheFogColour)
{
    halvo::test::ScopedRenderer scope(new SpecularRenderer());
    RefPtr<PatchShaderBuilder> builder(new PatchShaderBuilder());
    // Each channel is halved on its own and rounded down: 0x80 to 0x40, 0x40 to 0x20 and 0x21 to
    // 0x10. The odd 0x21 shows the rounding.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0xFF402010u}, {1, 0xFF804021u}, {2, 0xFF804021u}};
    for (const auto& [method, fog] : cases) {
        builder->setRenderMethod(method);
        ASSERT_EQ(builder->getRenderMethod(), method);
        // Each method works on a pushed set of states, so the fog colour set here does not reach
        // the next case.
        rend::States::pushStates();
        rend::States::setFogColor(0xFF804021u);
        builder->beginWater(nullptr, 0.0f);
        EXPECT_EQ(rend::States::getTopFrame()->m_words[rend::SFogColor], fog) << "method " << method;
        builder->endWater();
        EXPECT_EQ(rend::States::getTopFrame()->m_words[rend::SFogColor], 0xFF804021u) << "method " << method;
        rend::States::popStates();
    }
}
