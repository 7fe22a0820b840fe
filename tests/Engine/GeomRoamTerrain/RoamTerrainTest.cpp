/*
 * Checks the ROAM terrain from its template's settings through to the vertices and water records
 * it produces. A test builds a terrain, gives it a camera with updateView and, where needed, view
 * parameters and a threshold, and then calls update, which gathers the active patches and splits
 * their triangle trees. The results are read back from the node pool, the active patches, emitTree
 * and the water. The patch terrain serves as the reference for ground queries. As with that
 * terrain, building one installs it in terrainBase, and templates are shared state that the
 * fixture clears around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/GeometryConsole.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendMisc/BumpmapUtil.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/World/IGeometryInstance.h"
#include "support/DiskFiles.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::TempDir;

namespace {

// Evaluated for its effect before main runs: it registers the environment that starts the engine
// with disk access.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<halvo::test::StartedEngineOnDisk>(__FILE__);

// Two bytes a sample, low byte first, with x running fastest. The size is computed as size_t, so
// the product is not formed in int.
std::string heightMapBytes(int side, const std::function<uint16_t(int, int)>& sample)
{
    std::string bytes(static_cast<size_t>(side) * side * 2, '\0');
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            uint16_t v = sample(x, z);
            size_t i = 2 * (static_cast<size_t>(z) * side + x);
            bytes[i] = static_cast<char>(v & 0xFF);
            bytes[i + 1] = static_cast<char>(v >> 8);
        }
    return bytes;
}

// Uneven ground between 1024 and 2824, which at yScale 0.5 is 2 to about 5.5 units.
uint16_t bumps(int x, int z)
{
    return uint16_t(1024 + (x * 37 % 11) * 90 + (z * 53 % 7) * 120 + ((x ^ z) & 3) * 60);
}
// Every split point lies far off its edge's mean: every node has variance.
uint16_t rough(int x, int z) { return uint16_t(((x * 7919 + z * 104729) % 61) * 1000 + 1000); }

// Like the patch terrain's fixture, but with room for a second terrain to compare against and with
// a fresh template name for each call, so several templates can exist within one test.
class RoamTerrainTest : public ::testing::Test {
protected:
    void SetUp() override { runConsole("GeometryTemplate.deleteAll"); }
    void TearDown() override
    {
        // Both terrains are released before the templates are deleted, and the installed one
        // leaves terrainBase as it goes.
        terrain.reset();
        other.reset();
        runConsole("GeometryTemplate.deleteAll");
    }

    // The caller's settings run last and so override the defaults, the map file included. The
    // manager owns the template returned.
    RoamTerrainTemplate* makeTemplate(int side, uint16_t (*sample)(int, int), const std::string& settings = "")
    {
        dir.writeFile("map.raw", heightMapBytes(side, sample));
        // A name of its own: a second create of a name makes nothing.
        runConsole("GeometryTemplate.create RoamTerrain R" + std::to_string(++made) + "\nGeometryTemplate.file map\n"
                   "GeometryTemplate.worldSize 512\nGeometryTemplate.yScale 0.5\nGeometryTemplate.waterLevel 0\n" +
                   settings);
        // Unchecked cast: it holds because the name is new, so the create above succeeds and makes
        // a RoamTerrain template the active one.
        return static_cast<RoamTerrainTemplate*>(
            queryInterfaceAs<ITerrainTemplate>(geometryTemplateManager->getActiveTemplate()));
    }

    // A template with bad settings still hands out a terrain, so a non-null result says nothing
    // about success; callers ask isInitialised. A second build releases the terrain of the first,
    // and pointers to it must not be used again.
    RoamTerrain* build(RoamTerrainTemplate* t)
    {
        terrain.reset(t->createGeometry());
        return static_cast<RoamTerrain*>(terrain.get());
    }

    // A camera at a world position looking straight down.
    static Mat4 lookingDown(float x, float y, float z)
    {
        // Row 0 stays the x axis, row 1 is the camera's up along +z, row 2 its view direction
        // along -y, and row 3 the position.
        Mat4 m = Mat4::identity();
        m.m[1][0] = 0.0f, m.m[1][1] = 0.0f, m.m[1][2] = 1.0f;
        m.m[2][0] = 0.0f, m.m[2][1] = -1.0f, m.m[2][2] = 0.0f;
        m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
        return m;
    }

    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    RefPtr<IGeometryInstance> terrain;
    RefPtr<IGeometryInstance> other;
    // Makes the names R1, R2 and so on. It starts at 0 for each test, as a new fixture object is
    // made for each.
    int made = 0;
};

TEST_F(RoamTerrainTest, TemplateAnswersItsIdsDefaultsAndSavesThreeLines)
{
    RoamTerrainTemplate* t = makeTemplate(128, bumps, "GeometryTemplate.targetTriCount 7000\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 2323029757u);
    // These ids must all lead to the same base pointer, the one reached through ITerrainTemplate,
    // so that pointers got by different ids can be compared.
    for (uint32_t iid : {1u, 2u, 393224191u, 1516546846u})
        EXPECT_EQ(t->queryInterface(iid), static_cast<IBase*>(static_cast<ITerrainTemplate*>(t))) << iid;
    EXPECT_NE(t->queryInterface(923378943u), nullptr);
    EXPECT_EQ(t->getMaterialMap(), "material.map");
    EXPECT_EQ(t->getTexOffsetX(), 0);
    // The setter is accepted and has no effect: the value read back stays 0.
    t->setShadowPrecision(8.0f);
    EXPECT_EQ(t->getShadowPrecision(), 0.0f);
    // The fraction is dropped, not rounded.
    t->setWorldSize(1000.7f);
    EXPECT_EQ(t->getWorldSize(), 1000.0f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f})
        t->setWorldSize(bad); // defined, whatever a line gives
    RefPtr<MemStream> stream(new MemStream());
    // Just the name, the map file and the triangle target are written. The world size, scale and
    // water level set earlier are absent from the saved text, so they do not survive a save and
    // reload.
    EXPECT_TRUE(t->save(static_cast<IMemStream*>(stream.get())));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize()),
              "GeometryTemplate.create RoamTerrain R1\nGeometryTemplate.file map\nGeometryTemplate.targetTriCount 7000\n");
    // lodDistance needs a patch terrain template; the shared commands answer.
    EXPECT_EQ(runConsole("GeometryTemplate.texBaseName"), "tw");
}

TEST_F(RoamTerrainTest, ScalesFollowTheMapAndTheTemplate)
{
    RoamTerrain* t = build(makeTemplate(1024, bumps, "GeometryTemplate.worldSize 4096\nGeometryTemplate.yScale 0.6\n"));
    ASSERT_TRUE(t->isInitialised());
    EXPECT_EQ(terrainBase, static_cast<ITerrain*>(t));
    // 4096 units over 1024 samples. The 16 patches of a side are 64 samples each.
    EXPECT_FLOAT_EQ(t->getSampleSpacing(), 4.0f);
    EXPECT_EQ(t->getPatchesPerSide(), 16);
    EXPECT_EQ(t->getPool().getSize(), 100000);
    EXPECT_EQ(t->getTriangleBudget(), 5000);
    // A raw sample step is worth yScale / 256 units. Dividing that by the spacing of 4 gives the
    // vertical factor, which turns a difference between neighbouring samples into a gradient.
    EXPECT_FLOAT_EQ(t->getHeightScale(), 0.6f / 256.0f);
    EXPECT_FLOAT_EQ(t->getVerticalFactor(), 0.6f / 256.0f / 4.0f);
    EXPECT_FLOAT_EQ(t->getPatchDiagonal(), 4096.0f / 65.0f * 1.4142134f);
    // The template's matrix takes sample coordinates and raw heights to world units, so its
    // diagonal repeats the spacing and the height scale.
    const Mat4& scale = static_cast<RoamTerrainTemplate*>(t->getTemplate())->getWorldMatrix();
    EXPECT_FLOAT_EQ(scale.m[0][0], 4.0f);
    EXPECT_FLOAT_EQ(scale.m[1][1], 0.6f / 256.0f);
    EXPECT_EQ(t->getBoundingBox()->max.x, 4096.0f);
    // A 512-sample map under the same world: spacing 8.
    RoamTerrain* u = build(makeTemplate(512, bumps, "GeometryTemplate.worldSize 4096\n"));
    EXPECT_FLOAT_EQ(u->getSampleSpacing(), 8.0f);
    // The line is accepted, but the switch stays off.
    EXPECT_EQ(runConsole("Terrain.debugRLEenabled 1\nTerrain.debugRLEenabled"), "0");
}

// Heights, normals, slopes and segment hits as the patch terrain gives them
// on the same map.
TEST_F(RoamTerrainTest, GroundQueriesMatchThePatchTerrain)
{
    dir.writeFile("map.raw", heightMapBytes(256, bumps));
    runConsole("GeometryTemplate.create PatchTerrain P\nGeometryTemplate.file map\nGeometryTemplate.worldSize 512\n"
               "GeometryTemplate.yScale 0.5\nGeometryTemplate.waterLevel 0\nGeometryTemplate.materialMap none\n");
    // Held apart from the fixture's main terrain, so both live at once. The interfaces are asked
    // of the instances and not of terrainBase, because building the second terrain replaces the
    // first there.
    other.reset(geometryTemplateManager->getActiveTemplate()->createGeometry());
    ASSERT_NE(other.get(), nullptr);
    ITerrain* patch = queryInterfaceAs<ITerrain>(other.get());
    ASSERT_NE(patch, nullptr);
    RoamTerrain* roam = build(makeTemplate(256, bumps));
    ASSERT_TRUE(roam->isInitialised());
    auto* patchCollider = queryInterfaceAs<IVectorCollider>(other.get());
    auto* roamCollider = queryInterfaceAs<IVectorCollider>(terrain.get());
    ASSERT_NE(patchCollider, nullptr);
    ASSERT_NE(roamCollider, nullptr);
    // The uneven steps land at varying places inside the 2-unit cells. Both loops run to 530 on a
    // 512-unit world, so the wrapped strip past the edge is compared as well.
    for (float z = 0.3f; z < 530.0f; z += 7.7f)
        for (float x = 0.1f; x < 530.0f; x += 5.3f) {
            ASSERT_NEAR(roam->getHeight(x, z), patch->getHeight(x, z), 1e-3f) << x << " " << z;
            Vec3 a, b;
            roam->getNormal(x, z, a);
            patch->getNormal(x, z, b);
            ASSERT_NEAR(a.x, b.x, 1e-5f) << x << " " << z;
            ASSERT_NEAR(a.y, b.y, 1e-5f);
            ASSERT_NEAR(a.z, b.z, 1e-5f);
            ASSERT_NEAR(roam->getSlope(x, z), patch->getSlope(x, z), 1e-4f);
        }
    for (float x : {20.0f, 133.0f, 301.5f}) {
        // From 40 units up to 20 below zero, while the ground stays under 6 units: a hit is
        // certain, and the slight sideways drift makes the point differ from the start's column.
        Vec3 start(x, 40.0f, x * 0.7f), down(0.3f, -60.0f, 0.1f);
        Vec3 n1, n2, p1, p2;
        float a1, a2, d1, d2, e1, e2;
        bool hit1 = patchCollider->collide(0, Mat4::identity(), start, down, n1, p1, a1, d1, e1, nullptr);
        bool hit2 = roamCollider->collide(0, Mat4::identity(), start, down, n2, p2, a2, d2, e2, nullptr);
        ASSERT_EQ(hit1, hit2) << x;
        EXPECT_TRUE(hit2);
        EXPECT_NEAR(p1.y, p2.y, 1e-3f);
        EXPECT_NEAR(d1, d2, 1e-3f);
    }
    // This terrain has no materials, light or water patch to report, so callers get 0, 0 and null
    // and have to check the water pointer.
    EXPECT_EQ(roam->getMaterial(10, 10), 0);
    EXPECT_EQ(roam->getLightAt(Vec3()), 0.0f);
    EXPECT_EQ(roam->getWater(), nullptr);
    // Positions from peers: defined answers.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f})
        EXPECT_TRUE(std::isfinite(roam->getHeight(bad, 10.0f))) << bad;
}

// Bad maps and settings: refused with a message; the template still hands
// the terrain out, and it draws nothing.
TEST_F(RoamTerrainTest, BadMapsAndSettingsAreRefused)
{
    struct Case {
        int side;
        const char* settings;
        const char* message;
    };
    // 32 is a power of two but under the minimum of 64. The triangle target is refused both when
    // it is too large and when it is 0, with the same message about the pool.
    const Case cases[] = {
        {32, "", "is not a power of two of at least 64"},
        {128, "GeometryTemplate.file missing\n", "Failed to load heightmap missing"},
        {128, "GeometryTemplate.targetTriCount 300000\n", "memory allocation failed for TrianglePool"},
        {128, "GeometryTemplate.targetTriCount 0\n", "memory allocation failed for TrianglePool"},
        {128, "GeometryTemplate.worldSize 0\n", "worldSize 0"},
        {128, "GeometryTemplate.yScale 0\n", "yScale 0"},
    };
    for (const Case& c : cases) {
        // Created before the template and terrain, so that messages from either step are found,
        // whatever their kind.
        MessageCapture capture;
        RoamTerrain* t = build(makeTemplate(c.side, bumps, c.settings));
        ASSERT_NE(t, nullptr) << c.settings;
        EXPECT_FALSE(t->isInitialised()) << c.settings;
        bool found = false;
        for (const auto& m : capture.messages())
            found = found || m.text.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.message;
        // A refused terrain may still be driven by the frame loop, so both calls must do nothing
        // harmful and leave no patches to draw.
        t->updateView(lookingDown(100, 100, 100));
        t->update();
        EXPECT_TRUE(t->getActivePatches().empty());
    }
    // A short file is no height map.
    dir.writeFile("short.raw", std::string(1000, '\x01'));
    RoamTerrain* t = build(makeTemplate(128, bumps, "GeometryTemplate.file short\n"));
    EXPECT_FALSE(t->isInitialised());
}

TEST_F(RoamTerrainTest, ThresholdFollowsTheNodesUsed)
{
    RoamTerrain* t = build(makeTemplate(128, bumps));
    ASSERT_TRUE(t->isInitialised());
    EXPECT_EQ(t->getPool().getSize(), 100000);
    EXPECT_FLOAT_EQ(t->getThreshold(), 0.06f);
    // Empties the pool first, so that exactly 12000 nodes are in use afterwards.
    t->getPool().reset();
    for (int i = 0; i < 12000; ++i)
        ASSERT_NE(t->getPool().take(), nullptr);
    t->adaptThreshold();
    // Two nodes count as one triangle, so 12000 nodes are 6000 triangles against the default
    // budget of 5000. Over budget, the threshold rises by a tenth, from 0.06 to 0.066, and fewer
    // triangles split.
    EXPECT_FLOAT_EQ(t->getThreshold(), 0.066f);
    t->getPool().reset();
    t->adaptThreshold();
    // With no nodes in use the threshold is halved, so that more detail appears.
    EXPECT_FLOAT_EQ(t->getThreshold(), 0.033f);
    for (int i = 0; i < 20; ++i)
        t->adaptThreshold();
    // Twenty further halvings would lead to about 0.00000003; the lower bound stops them before
    // that.
    EXPECT_FLOAT_EQ(t->getThreshold(), RoamTerrain::c_minThreshold);
    // An empty pool refuses and marks the frame.
    while (t->getPool().getFree() > 0)
        t->getPool().take();
    // Running out is an expected state: take answers null and the pool remembers it, so callers
    // have to cope with a missing node.
    EXPECT_EQ(t->getPool().take(), nullptr);
    EXPECT_TRUE(t->getPool().isExhausted());
    // Priority: variance 0 at 10 samples gives 0.01.
    RoamPatch flat;
    t->updateView(lookingDown(0, 100, 0));
    EXPECT_FLOAT_EQ(t->priority(flat, 0, 1, 10, 0), 0.01f);
}

TEST_F(RoamTerrainTest, CameraPatchAndWindowWrapAround)
{
    RoamTerrain* t = build(makeTemplate(1024, bumps, "GeometryTemplate.worldSize 1024\n"));
    ASSERT_TRUE(t->isInitialised());
    t->updateView(lookingDown(640.0f, 50.0f, 65.0f));
    // The expected numbers fit a patch step of 65 units: 640 / 65 = 9.8 gives 9 and 65 / 65 gives
    // 1. A step of 64 would put x in patch 10.
    EXPECT_EQ(t->getCameraPatchX(), 9);
    EXPECT_EQ(t->getCameraPatchZ(), 1);
    // A camera at a negative position keeps the last view.
    t->updateView(lookingDown(-5.0f, 50.0f, 10.0f));
    EXPECT_EQ(t->getCameraPatchX(), 9);

    // Near the map's corner the window reaches past the edge: those patches
    // repeat the map's far side.
    RoamTerrain* u = build(makeTemplate(256, rough, "GeometryTemplate.worldSize 256\n"));
    // At one unit a sample the map has 4 patches a side, and the camera stands 10 units from the
    // corner, so patches with negative numbers come into the window.
    u->setViewParameters(1.0f, 200.0f, 1.5f, 1.0f);
    u->updateView(lookingDown(10.0f, 150.0f, 10.0f));
    u->update();
    ASSERT_FALSE(u->getActivePatches().empty());
    bool negative = false;
    for (const RoamPatch* p : u->getActivePatches()) {
        negative = negative || p->patchX < 0 || p->patchZ < 0;
        // The remainder of a negative number is negative in C++, hence the added 4: patch -1 gives
        // (-1 + 4) % 4 = 3, the far column.
        const RoamPatch& from = u->getStaticPatch(((p->patchX % 4) + 4) % 4, ((p->patchZ % 4) + 4) % 4);
        EXPECT_EQ(p->variance[0], from.variance[0]);
        // The origin is not wrapped. Patch -1 starts at -64, so the copy is drawn beside the map
        // while its variance comes from patch 3.
        EXPECT_EQ(p->originX, 64 * p->patchX);
    }
    EXPECT_TRUE(negative);
}

// A tree split to its deepest level needs 4,098 vertices: the block holds
// them, and a smaller output is never written past.
TEST_F(RoamTerrainTest, FullySplitTreeFitsItsBlockAndSmallerOutputsAreNotOverrun)
{
    // The large triangle target is there to get a pool that holds fully split trees; the check
    // after update makes sure that it sufficed.
    RoamTerrain* t = build(makeTemplate(128, rough, "GeometryTemplate.worldSize 128\nGeometryTemplate.yScale 0.01\n"
                                                    "GeometryTemplate.seaFloorLevel 0\n"
                                                    "GeometryTemplate.targetTriCount 100000\n"));
    ASSERT_TRUE(t->isInitialised());
    t->setViewParameters(1.0f, 1000.0f, 1.5f, 1.0f);
    t->updateView(lookingDown(32.0f, 120.0f, 32.0f));
    // At threshold 0 any node with variance splits, and rough is made so that they all have some.
    t->setThreshold(0.0f);
    t->update();
    ASSERT_FALSE(t->getPool().isExhausted());
    const RoamPatch* patch = nullptr;
    // Wrapped copies of this patch can be active too, so it is picked by its unwrapped numbers.
    for (const RoamPatch* p : t->getActivePatches())
        if (p->patchX == 0 && p->patchZ == 0)
            patch = p;
    ASSERT_NE(patch, nullptr);
    // The full capacity, one two vertices short of the need, and one far too small.
    for (int capacity : {RoamTerrain::c_vertexCapacity, 4096, 100}) {
        // The 16 extra elements are a guard zone. They are filled with marker values and their
        // capacity is not told to emitTree, so a write past the end shows as a changed marker.
        std::vector<RoamVertex> vertices(static_cast<size_t>(capacity) + 16);
        std::vector<uint16_t> indexes(RoamTerrain::c_indexCapacity + 16, 0xBEEF);
        for (size_t i = static_cast<size_t>(capacity); i < vertices.size(); ++i)
            vertices[i].x = -12345.0f;
        RoamTreeOutput out;
        out.vertices = vertices.data();
        out.vertexCapacity = capacity;
        out.indexes = indexes.data();
        out.indexCapacity = RoamTerrain::c_indexCapacity;
        // False means the tree was cut short; what has been written is still usable.
        bool whole = t->emitTree(*patch, 0, out);
        if (capacity == RoamTerrain::c_vertexCapacity) {
            EXPECT_TRUE(whole);
            // A tree starts with 3 corners and 1 triangle, and each split adds one of each. 4096
            // triangles take 4095 splits, so there are 3 + 4095 = 4098 vertices.
            EXPECT_EQ(out.vertexCount, 4098);
            EXPECT_EQ(out.triangleCount, 4096);
        } else {
            EXPECT_FALSE(whole) << capacity;
            EXPECT_LE(out.vertexCount, capacity);
            EXPECT_GT(out.triangleCount, 0);
        }
        for (size_t i = static_cast<size_t>(capacity); i < vertices.size(); ++i)
            ASSERT_EQ(vertices[i].x, -12345.0f) << capacity;
        for (size_t i = RoamTerrain::c_indexCapacity; i < indexes.size(); ++i)
            ASSERT_EQ(indexes[i], 0xBEEF);
        // Even in a cut-short tree, indexes may refer only to vertices that were written.
        for (int i = 0; i < 3 * out.triangleCount; ++i)
            ASSERT_LT(indexes[static_cast<size_t>(i)], out.vertexCount);
    }
}

// A split vertex blends in: a priority just above the threshold (by half the
// morph ramp) puts it halfway between its edge's mean and its true height.
TEST_F(RoamTerrainTest, SplitVertexMorphsInAboveTheThreshold)
{
    // One raised sample in flat ground, at the centre of patch (0, 0). The centre is the midpoint
    // of the diagonal that the patch's two trees share.
    RoamTerrain* t = build(makeTemplate(128, [](int x, int z) { return uint16_t(x == 32 && z == 32 ? 26600 : 1000); },
                                        "GeometryTemplate.worldSize 128\nGeometryTemplate.yScale 0.01\n"
                                        "GeometryTemplate.seaFloorLevel 0\n"));
    ASSERT_TRUE(t->isInitialised());
    t->setViewParameters(1.0f, 2000.0f, 1.5f, 1.0f);
    t->updateView(lookingDown(32.0f, 100.0f, 96.0f));
    const RoamPatch& still = t->getStaticPatch(0, 0);
    // Both roots split at the shared centre and so must have the same variance; otherwise one tree
    // could split there without the other.
    ASSERT_EQ(still.variance[0][1], still.variance[1][1]);
    // Node 1 is the root of a tree. Its priority is worked out for this camera first, so that the
    // threshold can be set just under it.
    const float p = t->priority(still, 0, 1, 32, 32);
    t->setThreshold(p - 0.0005f);
    t->update();
    const RoamPatch* patch = nullptr;
    for (const RoamPatch* a : t->getActivePatches())
        if (a->patchX == 0 && a->patchZ == 0)
            patch = a;
    ASSERT_NE(patch, nullptr);
    std::vector<RoamVertex> vertices(RoamTerrain::c_vertexCapacity);
    std::vector<uint16_t> indexes(RoamTerrain::c_indexCapacity);
    RoamTreeOutput out;
    out.vertices = vertices.data();
    out.vertexCapacity = RoamTerrain::c_vertexCapacity;
    out.indexes = indexes.data();
    out.indexCapacity = RoamTerrain::c_indexCapacity;
    ASSERT_TRUE(t->emitTree(*patch, 0, out));
    // The three corners and the split point, which comes last as vertex 3.
    ASSERT_EQ(out.vertexCount, 4);
    EXPECT_EQ(out.triangleCount, 2);
    EXPECT_FLOAT_EQ(vertices[3].x, 32.0f);
    EXPECT_FLOAT_EQ(vertices[3].z, 32.0f);
    // Heights are in raw sample units here, not world units. The edge's mean is 1000 and the true
    // sample 26600, so halfway is 1000 + 12800 = 13800.
    EXPECT_NEAR(vertices[3].y, 1000.0f + 0.5f * 25600.0f, 50.0f);
}

// Under a moderate threshold the tessellation follows the budget and the
// texture distance follows the camera each frame.
TEST_F(RoamTerrainTest, FramesSplitNearTheCameraAndMeasureTextureDistance)
{
    RoamTerrain* t = build(makeTemplate(256, rough, "GeometryTemplate.worldSize 1024\n"
                                                    "GeometryTemplate.targetTriCount 2000\n"));
    ASSERT_TRUE(t->isInitialised());
    t->setViewParameters(1.0f, 3000.0f, 1.5f, 1.0f);
    t->updateView(lookingDown(128.0f, 900.0f, 128.0f));
    // Several frames with a still camera give the tessellation time to settle near the target of
    // 2000 triangles. The bounds below are wide, as only the rough size matters.
    for (int frame = 0; frame < 30; ++frame)
        t->update();
    // Two pool nodes are counted for each triangle.
    const int used = (t->getPool().getSize() - t->getPool().getFree()) / 2;
    EXPECT_GT(used, 500);
    EXPECT_LT(used, 8000);
    auto distanceOf = [t](int x, int z) {
        for (const RoamPatch* p : t->getActivePatches())
            if (p->patchX == x && p->patchZ == z)
                return p->distance;
        // No real distance is negative, so a patch missing from the active list fails the
        // comparisons below.
        return -1.0f;
    };
    // Patch (0, 0)'s centre lies at world (128, 128).
    EXPECT_NEAR(distanceOf(0, 0), 0.0f, 1e-3f);
    // A patch is 64 samples of 4 units, so the centre of (1, 0) is at x = 384, 256 units from the
    // camera. The camera's height of 900 does not count in the distance.
    EXPECT_NEAR(distanceOf(1, 0), 256.0f, 1e-3f);
    t->updateView(lookingDown(384.0f, 900.0f, 128.0f));
    t->update();
    EXPECT_NEAR(distanceOf(0, 0), 256.0f, 1e-3f);
    EXPECT_NEAR(distanceOf(1, 0), 0.0f, 1e-3f);
    // The level grows with distance and is held at the first argument, 8, however far away the
    // patch is.
    EXPECT_EQ(RoamTerrain::textureLevel(8, 0.0f), 0);
    EXPECT_EQ(RoamTerrain::textureLevel(8, 1000.0f), 4);
    EXPECT_EQ(RoamTerrain::textureLevel(8, 1e9f), 8);
}

// A brush edit marks the patches it touched, also the patch that begins
// inside the brush; the next tessellation rebuilds their variance and box.
TEST_F(RoamTerrainTest, EditingRebuildsTheVarianceItTouched)
{
    RoamTerrain* t = build(makeTemplate(256, [](int, int) { return uint16_t(3000); }));
    ASSERT_TRUE(t->isInitialised());
    auto* editing = queryInterfaceAs<IHeightMapFile>(terrain.get());
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(t->getStaticPatch(2, 0).variance[0][1], 0);
    // World (260, 20) is sample (130, 10): inside patch 2, which starts at 128.
    editing->fillRect(260.0f, 20.0f, 1.0f, 1.0f, 60.0f);
    // Touches the same patch again; it must not be entered in the list of marked patches twice.
    editing->fillRect(261.0f, 20.0f, 1.0f, 1.0f, 60.0f);
    EXPECT_NEAR(t->getHeight(260.0f, 20.0f), 60.0f, 0.01f);
    EXPECT_EQ(t->getMarkedPatchCount(), 1) << "marked once for both edits";
    // Height queries see the edit at once, while the variance stays old until the next update. The
    // box is read here for the same reason, as the value before the rebuild.
    EXPECT_EQ(t->getStaticPatch(2, 0).variance[0][1], 0);
    const float boxBefore = t->getStaticPatch(2, 0).boxMax.y;
    t->update();
    EXPECT_EQ(t->getMarkedPatchCount(), 0);
    EXPECT_GT(t->getStaticPatch(2, 0).boxMax.y, boxBefore) << "the raised sample is inside the box again";
    // The edited sample may be the split point of some node deep in the tree, so the largest
    // variance over all nodes is taken, starting at the root, node 1.
    int patch2 = 0;
    for (int k = 1; k < RoamTerrain::c_varianceNodes; ++k)
        patch2 = std::max<int>(patch2, t->getStaticPatch(2, 0).variance[0][k]);
    EXPECT_GT(patch2, 0);
    // A patch the brush did not touch keeps its zero variance.
    EXPECT_EQ(t->getStaticPatch(0, 0).variance[0][1], 0);
}

TEST_F(RoamTerrainTest, WaterRecordsScrollAndRebuildsItsCubeMapOnce)
{
    RoamTerrain* t = build(makeTemplate(128, bumps, "GeometryTemplate.yScale 0.6\nGeometryTemplate.waterLevel 70\n"));
    ASSERT_TRUE(t->isInitialised());
    RoamWater& water = t->getRoamWater();
    // The level in raw sample units: 70 / (0.6 / 256) = 29866.67, with the fraction cut off.
    EXPECT_EQ(water.getRawWaterLevel(), 29866);
    // The map has 2 patches a side; room is kept for four times the map, since patches repeat
    // across its edges.
    EXPECT_EQ(water.getCapacity(), 4 * 2 * 2);
    // Offsets advance by the time step times speed and direction: 0.02 * 0.075 * -0.05 = -0.000075
    // for layer 2.
    water.beginFrame(0.02f);
    EXPECT_NEAR(water.getLayer(0).offsetU, 0.00015f, 1e-9f);
    EXPECT_NEAR(water.getLayer(2).offsetV, 0.02f * 0.075f * -0.05f, 1e-9f);
    ASSERT_TRUE(water.addPatch(1, 2));
    // A water patch is a grid of 3 x 3 vertices with 4 squares of 2 triangles, so 9 vertices and
    // 24 indexes.
    std::vector<RoamWater::ColourVertex> colour(9);
    std::vector<RoamWater::SpecularVertex> specular(9);
    std::vector<uint16_t> indexes(24);
    water.fill(4.0f, Vec3(0.0f, 100.0f, 0.0f), colour.data(), specular.data(), indexes.data());
    // A patch is 64 samples of 4 units, so patch (1, 2) starts at (256, 512), and the last of its
    // 9 vertices lies 256 units further on.
    EXPECT_FLOAT_EQ(colour[0].x, 256.0f);
    EXPECT_FLOAT_EQ(colour[0].z, 512.0f);
    EXPECT_FLOAT_EQ(colour[8].x, 512.0f);
    EXPECT_FLOAT_EQ(colour[8].y, 70.0f);
    // The camera's height over the water, 100 - 70.
    EXPECT_FLOAT_EQ(specular[0].t, 30.0f);
    EXPECT_EQ(std::vector<uint16_t>(indexes.begin(), indexes.begin() + 6), (std::vector<uint16_t>{3, 1, 0, 4, 1, 3}));
    // One patch is already in, so the last of these finds the list full and the count stays at the
    // capacity of 16.
    for (int i = 0; i < 16; ++i)
        water.addPatch(0, 0);
    EXPECT_EQ(water.getPatchCount(), 16);
    int before = water.getCubeRebuilds();
    t->setLightDirection(Vec3(0.1f, 0.9f, 0.2f));
    t->setLightDirection(Vec3(0.1f, 0.9f, 0.2f));
    // The second call repeats the direction and must not cost another rebuild.
    EXPECT_EQ(water.getCubeRebuilds(), before + 1);
}

// Nine vertices a water patch and 16-bit indexes: 7281 patches fill the
// index range to 65528; more are refused with a Warning rather than drawn
// with indexes that wrap round.
TEST_F(RoamTerrainTest, WaterBeyondSixteenBitIndexesIsRefused)
{
    struct Case {
        int32_t asked;
        bool warned;
    };
    // 7281 patches are 65529 vertices with a highest index of 65528. One more patch would need
    // index 65537, past the 65535 that 16 bits hold.
    for (const Case& c : {Case{7281, false}, Case{7282, true}, Case{4 * 64 * 64, true}}) {
        RoamWater water;
        MessageCapture capture;
        water.init(c.asked, 10.0f, 1.0f);
        EXPECT_EQ(capture.contains(DTWarning, "Water::init " + std::to_string(c.asked) +
                                                  " patches are more than 16-bit indexes reach; 7281 are drawn"),
                  c.warned)
            << c.asked;
        EXPECT_EQ(water.getCapacity(), 7281) << c.asked;
        for (int32_t i = 0; i < 7281; ++i)
            ASSERT_TRUE(water.addPatch(i % 64, i / 64));
        // The list is now full, so a further patch is turned down and not written behind the end.
        EXPECT_FALSE(water.addPatch(0, 0)) << c.asked;
        std::vector<RoamWater::ColourVertex> colour(9 * 7281);
        std::vector<RoamWater::SpecularVertex> specular(9 * 7281);
        std::vector<uint16_t> indexes(24 * 7281);
        water.fill(1.0f, Vec3(), colour.data(), specular.data(), indexes.data());
        // The largest index equals the last vertex of the last patch, which shows that none
        // wrapped round to a small number.
        EXPECT_EQ(*std::max_element(indexes.begin(), indexes.end()), 65528);
    }
}

// The water's cube map: each texel holds the half vector of its lookup
// direction and the light, as a colour.
// A cube of six memory faces (the null renderer makes none).
class MemCube final : public RefCounted<rend::ITextureCube> {
public:
    explicit MemCube(int32_t edge) : m_edge(edge)
    {
        // Each face is a single-level 32-bit image in memory, so its texels can be locked and read
        // back.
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
    // The cube keeps its reference; the pointer is good only as long as the cube lives. An index
    // outside 0 to 5 gives null.
    rend::ITexture2D* getFace(int32_t index) override { return index >= 0 && index < 6 ? m_faces[index].get() : nullptr; }
    uint32_t getSize() override { return static_cast<uint32_t>(m_edge); }
    void setFace(int32_t, rend::ITexture2D*) override {}

private:
    int32_t m_edge;
    RefPtr<rend::MemTexture> m_faces[6];
};

TEST_F(RoamTerrainTest, HalfVectorCubeMapEncodesTheHalfVector)
{
    // An odd edge has a middle texel: of 65, number 32 looks exactly along the face's axis.
    RefPtr<MemCube> cube(new MemCube(65));
    // Given at length 2 on purpose: the result below is the one for the unit vector, so the length
    // must not matter.
    Vec3 light(0.0f, 0.0f, 2.0f);
    ASSERT_TRUE(rend::calcCubeMap(cube.get(), 65, light, false, rend::CMLHalfVector));
    auto texel = [&cube](int face, int s, int t) {
        rend::ITexture2D* f = cube->getFace(face);
        rend::TextureLock lock;
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns one.
        EXPECT_TRUE(f->lock(nullptr, f->getFormat(), 0, lock, rend::TLRead));
        // The pitch is in bytes, so the row is found on a byte pointer before the cast to texels.
        uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lock.data) + t * lock.pitch)[s];
        f->unlock(0);
        return v;
    };
    // Face 4 looks along +z: its centre's half vector with (0, 0, 1) is (0, 0, 1).
    EXPECT_EQ(texel(4, 32, 32), 0xFF8080FFu);
    // Face 0's centre looks along +x: the half vector is (1, 0, 1) normalised.
    EXPECT_EQ(texel(0, 32, 32), 0xFFD980D9u);
    light = Vec3(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(rend::calcCubeMap(cube.get(), 65, light, false, rend::CMLHalfVector));
    // Looking along the light, the half vector is the x axis itself, so red is full and the others
    // sit at the middle.
    EXPECT_EQ(texel(0, 32, 32), 0xFFFF8080u);
}

// Patches by their ground: all under the sea floor gives water only, a shore
// gives terrain and water, dry ground terrain only.
TEST_F(RoamTerrainTest, PatchesUnderTheSeaFloorDrawOnlyWater)
{
    // yScale 0.5: a sample of 512 is one unit. Patch column 0 lies at 1 unit,
    // column 1 reaches from 1 to 40 units, columns 2 and 3 stand at 40.
    RoamTerrain* t = build(makeTemplate(256, [](int x, int) {
        return uint16_t(x < 64 ? 512 : x < 128 ? 512 + (x - 64) * 320 : 20480);
    }, "GeometryTemplate.worldSize 256\nGeometryTemplate.waterLevel 10\nGeometryTemplate.seaFloorLevel 5\n"));
    ASSERT_TRUE(t->isInitialised());
    EXPECT_EQ(t->getStaticPatch(0, 0).kind, RPKUnderSeaFloor);
    // No triangle tree is kept for a patch that never draws ground, so code that walks the roots
    // has to expect null.
    EXPECT_EQ(t->getStaticPatch(0, 0).roots[0], nullptr);
    EXPECT_EQ(t->getStaticPatch(1, 0).kind, RPKShore);
    EXPECT_EQ(t->getStaticPatch(2, 0).kind, RPKDry);
    t->setViewParameters(1.0f, 400.0f, 1.5f, 1.0f);
    // The camera stands over column 1, so the columns on both sides of it are in view.
    t->updateView(lookingDown(96.0f, 200.0f, 32.0f));
    t->update();
    std::vector<std::pair<int, int>> land, water;
    for (const RoamPatch* p : t->getActivePatches())
        land.emplace_back(p->patchX, p->patchZ);
    // Water records carry unwrapped patch numbers as land does; those up to the patch count belong
    // to this frame.
    for (int i = 0; i < t->getRoamWater().getPatchCount(); ++i)
        water.emplace_back(t->getRoamWater().getRecords()[i].x, t->getRoamWater().getRecords()[i].z);
    auto has = [](const std::vector<std::pair<int, int>>& v, int x, int z) {
        return std::find(v.begin(), v.end(), std::make_pair(x, z)) != v.end();
    };
    EXPECT_FALSE(has(land, 0, 0));
    EXPECT_TRUE(has(water, 0, 0));
    EXPECT_TRUE(has(land, 1, 0));
    // The shore patch is in both lists: its ground reaches from below the water level of 10 to
    // above it.
    EXPECT_TRUE(has(water, 1, 0));
    EXPECT_TRUE(has(land, 2, 0));
    EXPECT_FALSE(has(water, 2, 0));
}

TEST_F(RoamTerrainTest, ConsoleReachesTheLiveTerrainsTemplate)
{
    RoamTerrain* t = build(makeTemplate(128, bumps));
    ASSERT_TRUE(t->isInitialised());
    runConsole("Terrain.detailTexScale 0.25\nTerrain.waterTexScale 1/2/3\nTerrain.detailTexName d2");
    // The Terrain lines end up in the template of the installed terrain, not in a copy kept by the
    // terrain.
    auto* owner = static_cast<RoamTerrainTemplate*>(t->getTemplate());
    EXPECT_FLOAT_EQ(owner->getDetailTexScale(), 0.25f);
    EXPECT_FLOAT_EQ(owner->getWaterTexScale().y, 2.0f);
    EXPECT_EQ(owner->getDetailTexName(), "d2");
    MessageCapture capture;
    auto* source = queryInterfaceAs<ILightSamplingSource>(terrain.get());
    ASSERT_NE(source, nullptr);
    // The terrain says it has light sampling, yet creating one gives null and an error, so callers
    // must check the pointer as well.
    EXPECT_TRUE(source->hasLightSampling());
    EXPECT_EQ(source->createLightSampling(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "LightSampling not supported on RoamTerrain, change to PatchTerrain in Terrain.con"));
    // The terrain is taken out as it goes.
    terrain.reset();
    // Only the address is compared. The terrain is gone by now, and t must not be dereferenced.
    EXPECT_NE(terrainBase, static_cast<ITerrain*>(t));
}

} // namespace
