/*
 * Builds a patch terrain from a generated height map and console script lines, then compares its
 * answers with numbers worked out by hand from the map's formula. In the fixture, makeTemplate
 * writes the map and runs the script, and build turns the template into a live terrain that the
 * fixture holds. Building also installs the terrain in the global terrainBase, and releasing it
 * puts a null terrain back. Because the engine, the template manager and that global are shared by
 * the tests, each fixture test starts and ends by clearing them. The remaining tests cover the
 * water shader builder and the template console commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/GeometryConsole.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomPatchTerrain/WaterPatch.h"
#include "Engine/Rend/IShader.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TerrainTestSupport.h"
#include "support/DiskFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::heightMapBytes;
using halvo::test::MessageCapture;
using halvo::test::runConsole;
using halvo::test::TempDir;

namespace {

const float c_nan = std::numeric_limits<float>::quiet_NaN();
const float c_inf = std::numeric_limits<float>::infinity();

// A terrain template named T over a generated map, active in the manager.
class PatchTerrainTest : public ::testing::Test {
protected:
    // The template manager outlives a single test, and a second create of a name already in use is
    // refused and leaves no template active. Clearing first lets each test create its template T
    // anew.
    void SetUp() override { runConsole("GeometryTemplate.deleteAll"); }
    void TearDown() override
    {
        // Releasing the terrain also takes it out of terrainBase, so the next test does not start
        // with this one's ground installed.
        terrain.reset();
        runConsole("GeometryTemplate.deleteAll");
    }

    // Writes map.raw and runs a script that ends with the caller's settings. A property given
    // there comes after the default line for it and so wins: passing "GeometryTemplate.worldSize
    // 256" replaces the 512 set just before. The result is the manager's active template, which
    // the caller does not own; it is gone after GeometryTemplate.deleteAll.
    PatchTerrainTemplate* makeTemplate(int side, uint16_t (*sample)(int, int), const std::string& settings = "")
    {
        dir.writeFile("map.raw", heightMapBytes(side, sample));
        runConsole(std::string("GeometryTemplate.create PatchTerrain T\nGeometryTemplate.file map\n") +
                   "GeometryTemplate.worldSize 512\nGeometryTemplate.yScale 0.5\nGeometryTemplate.waterLevel 0\n"
                   "GeometryTemplate.materialMap none\n" + settings);
        // The cast is unchecked and relies on the script having just made a PatchTerrain template
        // the active one.
        return static_cast<PatchTerrainTemplate*>(
            queryInterfaceAs<ITerrainTemplate>(geometryTemplateManager->getActiveTemplate()));
    }

    // Returns null when the template refuses its settings or files, so callers test the result
    // before using it. The fixture keeps the reference; the returned pointer is good until the
    // next build, terrain.reset() or the end of the test.
    PatchTerrain* build(PatchTerrainTemplate* t)
    {
        terrain.reset(t->createGeometry());
        return static_cast<PatchTerrain*>(terrain.get());
    }

    // Declared before the working folder, which is initialised from its path; members are
    // destroyed in reverse, so the folder on disk goes last.
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    RefPtr<IGeometryInstance> terrain;
};

// With 256 samples a side the largest value is 64 * 255 + 32 * 255 = 24480, which fits 16 bits.
// The ground is one tilted plane, so a height between samples can be worked out by hand.
uint16_t slope(int x, int z) { return uint16_t(64 * x + 32 * z); }
// At yScale 0.5 a sample is worth 0.5 / 256 units, so 1024 stands at 2 units.
uint16_t flat(int, int) { return 1024; }

TEST_F(PatchTerrainTest, HeightsFollowTheGroundTriangles)
{
    PatchTerrain* t = build(makeTemplate(256, slope));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(terrainBase, static_cast<ITerrain*>(t));
    // World 512 over 256 samples gives a spacing of 2, so (100, 60) is sample (50, 30): 64 * 50 +
    // 32 * 30 = 4160, and 4160 / 512 = 8.125.
    EXPECT_FLOAT_EQ(t->getHeight(100, 60), 8.125f);
    // Halfway between samples in both directions: (50.5, 30.5) gives 4208, and 4208 / 512 =
    // 8.21875.
    EXPECT_FLOAT_EQ(t->getHeight(101, 61), 8.21875f);
    EXPECT_FLOAT_EQ(t->getHeight(0, 0), 5.0f); // sample 0: the sea floor
    // The far edge reads the wrapped samples of column 0.
    EXPECT_FLOAT_EQ(t->getHeight(512, 64), t->getHeight(0, 64));
    EXPECT_FLOAT_EQ(t->getSampleSpacing(), 2.0f);
    Vec3 normal;
    t->getNormal(100, 60, normal);
    // The ground climbs towards +x, so the normal leans back to -x. The climb is 0.125 units over
    // a spacing of 2, which keeps y near 1.
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_GT(normal.y, 0.9f);
    EXPECT_NEAR(normal.length(), 1.0f, 1e-5f);
    // The slope is the angle in radians between the normal and straight up.
    EXPECT_NEAR(t->getSlope(100, 60), std::acos(normal.y), 1e-5f);
    // Height and normal together are the two asked apart, the sea floor and
    // the wrapped edge included.
    for (const auto& [x, z] : {std::pair{100.0f, 60.0f}, {101.3f, 61.7f}, {0.0f, 0.0f}, {512.0f, 64.0f}, {-3.5f, 7.25f}}) {
        Vec3 alone, together;
        t->getNormal(x, z, alone);
        // Compared exactly, not within a tolerance: the combined query has to give bit for bit
        // what the separate ones give.
        EXPECT_EQ(t->getHeightAndNormal(x, z, together), t->getHeight(x, z)) << x << " " << z;
        EXPECT_EQ(together, alone) << x << " " << z;
    }
    // Positions from peers: defined answers, nothing read out of range.
    for (float bad : {c_nan, c_inf, -c_inf, 1e30f, -1e30f}) {
        EXPECT_TRUE(std::isfinite(t->getHeight(bad, 10))) << bad;
        EXPECT_TRUE(std::isfinite(t->getHeight(10, bad))) << bad;
        EXPECT_EQ(t->getMaterial(bad, 10), 0) << bad;
        t->getHeightAndNormal(bad, bad, normal);
    }
}

// Values run from 1024 to at most 1024 + 900 + 720 + 180 = 2824. Neighbouring samples differ
// irregularly, so the triangles have many different slopes; sample (1, 0) is 1024 + 4 * 90 + 0 +
// 60 = 1444.
uint16_t bumps(int x, int z) { return uint16_t(1024 + (x * 37 % 11) * 90 + (z * 53 % 7) * 120 + ((x ^ z) & 3) * 60); }

// The AI maps' test of a map unit (4 x 4 points a quarter unit apart) gives
// the answer of asking each point's slope, at spacings of two units and one
// unit, and past the map's edge (where coordinates wrap).
TEST_F(PatchTerrainTest, SlopeAboveAnyPointAnswersAsEachPointsSlope)
{
    for (const char* worldSize : {"512", "256"}) {
        PatchTerrain* t = build(makeTemplate(256, bumps, std::string("GeometryTemplate.worldSize ") + worldSize));
        ASSERT_NE(t, nullptr);
        int blocked = 0;
        int checked = 0;
        // The limits are angles in radians, from nearly flat to steep, so that both answers turn
        // up over the 43 * 56 positions tried for each.
        for (float limit : {0.05f, 0.2f, 0.4f, 0.7f, 1.2f})
            for (int z = 0; z < 128; z += 3)
                for (int x = 0; x < 280; x += 5) {
                    // The reference answer, found the slow way: true as soon as one of the 16
                    // points is strictly steeper than the limit.
                    bool any = false;
                    for (float dx : {0.0f, 0.25f, 0.5f, 0.75f})
                        for (float dz : {0.0f, 0.25f, 0.5f, 0.75f})
                            any = any || t->getSlope(float(x) + dx, float(z) + dz) > limit;
                    ASSERT_EQ(t->isSlopeAbove(float(x), float(z), 0.25f, 4, limit), any)
                        << worldSize << " " << x << " " << z << " " << limit;
                    blocked += any ? 1 : 0;
                    ++checked;
                }
        // Both answers occur, or the table would prove little.
        EXPECT_GT(blocked, 0) << worldSize;
        EXPECT_LT(blocked, checked) << worldSize;
        // The next round creates a template called T again, which is refused while the old one
        // exists.
        terrain.reset();
        runConsole("GeometryTemplate.deleteAll");
    }
}

TEST_F(PatchTerrainTest, SpacingIsAnIntegerDivision)
{
    const struct {
        float worldSize;
        float spacing;
    } cases[] = {{4096, 4}, {4000, 3}};
    // 4096 / 1024 is exactly 4, while 4000 / 1024 = 3.9 is cut down to 3. The counts of cells and
    // patches are the same in both rounds, so they do not depend on the world size.
    for (const auto& c : cases) {
        auto* tpl = makeTemplate(1024, flat, "GeometryTemplate.worldSize " + std::to_string(c.worldSize));
        PatchTerrain* t = build(tpl);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->getSampleSpacing(), c.spacing);
        EXPECT_EQ(t->getCellsPerSide(), 64u);
        EXPECT_EQ(t->getPatchesPerSide(), 16u);
        terrain.reset();
        runConsole("GeometryTemplate.deleteAll");
    }
}

TEST_F(PatchTerrainTest, BadSettingsFailInitWithAWarning)
{
    const struct {
        int side;
        const char* settings;
        const char* named;
    } cases[] = {
        {32, "", "side 32"},
        {256, "GeometryTemplate.worldSize 0", "worldSize 0"},
        {256, "GeometryTemplate.worldSize -512", "worldSize -512"},
        {256, "GeometryTemplate.worldSize 100", "worldSize 100"},
        {256, "GeometryTemplate.worldSize 1e20", "worldSize 1e+20"},
        {256, "GeometryTemplate.yScale 0", "yScale 0"},
        {256, "GeometryTemplate.materialSize 0", "materialSize 0"},
        {256, "GeometryTemplate.materialSize -4", "materialSize -4"},
        {256, "GeometryTemplate.materialSize 1024", "materialSize 1024"},
    };
    // World size 100 over 256 samples is refused because the whole-number spacing would be 0.
    // Every row is expected to give a null geometry and a warning that names the offending setting
    // with its value.
    for (const auto& c : cases) {
        // Starts before the template is made, so that messages from the script and from building
        // are both collected.
        MessageCapture capture;
        auto* tpl = makeTemplate(c.side, flat, c.settings);
        EXPECT_EQ(build(tpl), nullptr) << c.settings;
        bool named = false;
        // A substring is enough, which leaves the rest of the warning's wording free to change.
        for (const std::string& text : capture.texts(DTWarning))
            named = named || text.find(c.named) != std::string::npos;
        EXPECT_TRUE(named) << c.named;
        runConsole("GeometryTemplate.deleteAll");
    }
}

TEST_F(PatchTerrainTest, MaterialMapOfWrongSizeFailsShortOneIsZeroed)
{
    // Material size 8 calls for 8 * 8 = 64 bytes, so 100 bytes are the wrong size.
    dir.writeFile("mat.raw", std::string(100, '\x21'));
    auto* tpl = makeTemplate(256, flat, "GeometryTemplate.materialSize 8\nGeometryTemplate.materialMap mat");
    EXPECT_EQ(build(tpl), nullptr);
    // The same template is built again after the file is replaced, which works because the
    // material map is read while the geometry is created and not when the script names it.
    dir.writeFile("mat.raw", std::string(64, '\x13'));
    PatchTerrain* t = build(tpl);
    ASSERT_NE(t, nullptr);
    // Eight columns over 512 units make each 64 units wide: x = 10 falls in column 0 and x = 70 in
    // column 1. A position off the map, such as x = -1, gives material 0.
    EXPECT_EQ(t->getMaterial(10, 10), 3);   // even column: the high nibble of 0x13 << 4
    EXPECT_EQ(t->getMaterial(70, 10), 3);   // odd column: the low nibble
    EXPECT_EQ(t->getMaterial(-1, 10), 0);
}

TEST_F(PatchTerrainTest, SegmentTestHitsTheGroundFromAbove)
{
    PatchTerrain* t = build(makeTemplate(256, flat));
    ASSERT_NE(t, nullptr);
    auto* collider = queryInterfaceAs<IVectorCollider>(terrainBase);
    ASSERT_NE(collider, nullptr);
    Vec3 normal, point;
    float approach = 0, depth = 0, distance = 0;
    // The segment runs from y = 5 to y = 1 and the ground lies at 2. The hit is therefore at y =
    // 2, depth is the end's height over the ground, 1 - 2 = -1, and approach is the movement along
    // the upward normal, -4.
    ASSERT_TRUE(collider->collide(0, Mat4::identity(), Vec3(100, 5, 100), Vec3(0, -4, 0), normal, point, approach,
                                  depth, distance, nullptr));
    EXPECT_FLOAT_EQ(point.y, 2.0f);
    EXPECT_FLOAT_EQ(depth, -1.0f);
    EXPECT_FLOAT_EQ(approach, -4.0f);
    EXPECT_FLOAT_EQ(normal.y, 1.0f);
    // Ending above the ground, leaving it, or not finite: no hit.
    EXPECT_FALSE(collider->collide(0, Mat4::identity(), Vec3(100, 5, 100), Vec3(0, -2, 0), normal, point, approach,
                                   depth, distance, nullptr));
    EXPECT_FALSE(collider->collide(0, Mat4::identity(), Vec3(100, 1, 100), Vec3(0, 4, 0), normal, point, approach,
                                   depth, distance, nullptr));
    // A start that is not finite, or is far outside the map, must give a plain miss and not an
    // index into the samples.
    for (const Vec3& start : {Vec3(c_nan, 5, 100), Vec3(c_inf, 5, 100), Vec3(1e30f, 5, 100)})
        EXPECT_FALSE(collider->collide(0, Mat4::identity(), start, Vec3(0, -4, 0), normal, point, approach, depth,
                                       distance, nullptr));
}

TEST_F(PatchTerrainTest, TerrainGoingWhileInstalledPutsTheNullTerrainBack)
{
    PatchTerrain* t = build(makeTemplate(256, flat));
    ASSERT_EQ(terrainBase, static_cast<ITerrain*>(t));
    // The templates may go first; the terrain keeps its own.
    runConsole("GeometryTemplate.deleteAll");
    // The position is off the map on both axes and still gives the flat ground's 2 units.
    EXPECT_FLOAT_EQ(t->getHeight(-1, -1), 2.0f);
    terrain.reset();
    // terrainBase is never left null here, so callers can go on asking. The null terrain is
    // recognised by its height of 10 and its size of -1.
    ASSERT_NE(terrainBase, nullptr);
    EXPECT_FLOAT_EQ(terrainBase->getHeight(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(terrainBase->getSizeX(), -1.0f);
}

TEST_F(PatchTerrainTest, CachesHoldNoPairWithoutBlocks)
{
    PatchTerrain* t = build(makeTemplate(256, flat));
    ASSERT_NE(t, nullptr);
    for (int level = 0; level < 4; ++level) {
        // The renderer here has no device: no blocks, so no pairs and no records on them.
        EXPECT_EQ(t->getCache(level)->getPairCount(), 0);
        EXPECT_EQ(t->getCache(level)->getRecordCount(), 0);
    }
    EXPECT_EQ(t->getCellGeometries().size(), 26u);
}

TEST_F(PatchTerrainTest, WaterColoursEncodeDepth)
{
    PatchTerrain* t = build(makeTemplate(256, slope, "GeometryTemplate.waterLevel 10"));
    ASSERT_NE(t, nullptr);
    WaterPatch* water = t->getWater();
    // A side of 256 samples is 4 patches of 64, yet the expected number of blocks is 4, not 16.
    EXPECT_EQ(water->getBlocks().size(), 4u);
    // The top byte is alpha and it grows with the depth below the water level of 10: 127 at 0.85
    // units and the full 255 at 1.75.
    EXPECT_EQ(water->vertexColour(10.0f - 0.85f) >> 24, 127u);
    EXPECT_EQ(water->vertexColour(10.0f - 1.75f) >> 24, 255u);
    // Ground above the water gets alpha 0 and plain white, so nothing of the water shows there.
    EXPECT_EQ(water->vertexColour(11.0f), 0x00FFFFFFu);
    // Halfway to the deep colour at 2.5 units with a colour depth of 5.
    EXPECT_EQ(water->vertexColour(7.5f) & 0xFF, uint32_t(0.65f * 255.0f));
}

TEST_F(PatchTerrainTest, TemplateSavesItsSeventeenLines)
{
    // Made without makeTemplate, so the script shows the defaults. The exact comparison also fixes
    // the order of the lines and the way numbers are written.
    runConsole("GeometryTemplate.create PatchTerrain Fresh");
    std::string script = runConsole("GeometryTemplate.printScript");
    EXPECT_EQ(script, "GeometryTemplate.create PatchTerrain Fresh\n"
                      "GeometryTemplate.file \n"
                      "GeometryTemplate.materialMap materialmap\n"
                      "GeometryTemplate.materialSize 256\n"
                      "GeometryTemplate.texBaseName tw\n"
                      "GeometryTemplate.detailTexName detailmap.tga\n"
                      "GeometryTemplate.detailTexScale 0.5\n"
                      "GeometryTemplate.texOffsetX 4\n"
                      "GeometryTemplate.texOffsetY 4\n"
                      "GeometryTemplate.targetTriCount 5000\n"
                      "GeometryTemplate.worldSize 4096\n"
                      "GeometryTemplate.yScale 0.6\n"
                      "GeometryTemplate.waterLevel 70\n"
                      "GeometryTemplate.waveHeight 0\n"
                      "GeometryTemplate.waterTexName Texture/Water\n"
                      "GeometryTemplate.waterTexScale 0.004/0.012/0.01\n"
                      "GeometryTemplate.seaFloorLevel 5\n");
}

TEST_F(PatchTerrainTest, ConsoleSettingsOfTemplateTerrainAndWater)
{
    build(makeTemplate(256, slope, "GeometryTemplate.lodDistance 100\nGeometryTemplate.waveHeight 3"));
    ASSERT_NE(terrain.get(), nullptr);
    // Not every value written is the one read back: 100 was set above and 335 is expected, and the
    // wave height of 3 reads as 0.
    EXPECT_EQ(runConsole("GeometryTemplate.lodDistance"), "335");
    EXPECT_EQ(runConsole("GeometryTemplate.waveHeight"), "0");
    EXPECT_EQ(runConsole("Terrain.shadowAmbient"), "10/10/10");
    EXPECT_EQ(runConsole("Terrain.textureLodFactor"), "1900");
    // Alpha is kept as a byte: 0.5 becomes 127, which reads back as 127 / 255 = 0.498039.
    // Water.Color writes the value that Water.shallowColor reads.
    runConsole("Water.waterShallowAlpha 0.5\nWater.Color 1/0/0");
    EXPECT_EQ(runConsole("Water.waterShallowAlpha"), "0.498039");
    EXPECT_EQ(runConsole("Water.shallowColor"), "1/0/0");
    EXPECT_EQ(runConsole("Water.renderMethod"), "1");
    // Render method 3 is not taken and the old value stays. Directions are normalised, 3/4 having
    // length 5 and so becoming 0.6/0.8, while 0/0 is kept as it is because it has no length to
    // divide by.
    runConsole("Water.renderMethod 3\nWater.scrollDirection1 3/4\nWater.scrollDirection2 0/0");
    EXPECT_EQ(runConsole("Water.renderMethod"), "1");
    EXPECT_EQ(runConsole("Water.scrollDirection1"), "0.6/0.8");
    EXPECT_EQ(runConsole("Water.scrollDirection2"), "0/0");
}

// A level's terrain script, then an object of a template showing the terrain.
TEST_F(PatchTerrainTest, ObjectOfATerrainTemplateStandsOnIt)
{
    MessageCapture capture;
    // Only the template is made here. The terrain comes into being when the object is created, so
    // the fixture's own pointer stays empty throughout.
    ASSERT_NE(makeTemplate(256, slope), nullptr);
    runConsole("ObjectTemplate.create SimpleObject Ground\nObjectTemplate.geometry T");
    world::IObjectTemplate* objectTemplate = world::objectTemplateManager->getTemplateByName("Ground");
    ASSERT_NE(objectTemplate, nullptr);
    world::IObject* object = objectTemplate->createObject();
    ASSERT_NE(object, nullptr);
    ASSERT_NE(terrainBase, nullptr);
    EXPECT_FLOAT_EQ(terrainBase->getHeight(100, 60), 8.125f);
    EXPECT_FLOAT_EQ(terrainBase->getHeight(101, 61), 8.21875f);
    EXPECT_FLOAT_EQ(terrainBase->getHeight(0, 0), 5.0f);
    world::objectManager->setActiveObject(object);
    EXPECT_EQ(runConsole("Object.geometry.template"), "T");
    EXPECT_EQ(runConsole("Terrain.shadowAmbient"), "10/10/10");
    EXPECT_EQ(runConsole("Water.renderMethod"), "1");
    // The active object is cleared before the release, so the manager is not left pointing at an
    // object that is gone.
    world::objectManager->setActiveObject(nullptr);
    object->release();
    // The object held the terrain: it went with it.
    EXPECT_FLOAT_EQ(terrainBase->getHeight(100, 60), 10.0f);
    // The first text is read only when the expectation fails, that is when the list has at least
    // one entry.
    EXPECT_TRUE(capture.texts(DTError).empty()) << capture.texts(DTError)[0];
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

TEST(PatchShaderBuilder, SpecularWaterNeedsTheCaps)
{
    // Must exist before the builder does, so that a message logged during construction is caught.
    MessageCapture capture;
    RefPtr<PatchShaderBuilder> builder(new PatchShaderBuilder());
    // The renderer of these tests lacks dot-product blending.
    EXPECT_FALSE(builder->getSpecularEnable());
    EXPECT_EQ(builder->getRenderMethod(), 1);
    EXPECT_TRUE(capture.contains(DTLog, "PatchShaderBuilder: Could not use specular water, missing caps!"));
    // The shader name is matched without regard to case; a name other than Water is turned down
    // with false.
    EXPECT_TRUE(builder->beginSubShader("WaterShader/WaterElala", "water"));
    EXPECT_FALSE(builder->beginSubShader("x", "Other"));
    builder->beginSubShader("WaterShader/WaterElala", "Water");
    // Ending twice gives the same shader object, and each RefPtr holds its own reference to it.
    RefPtr<rend::IShader> shader(builder->endSubShader());
    RefPtr<rend::IShader> again(builder->endSubShader());
    EXPECT_EQ(shader.get(), again.get());
    EXPECT_EQ(shader->getNumPasses(), 1);
}

TEST(GeometryTemplateConsole, CreateFindAndSave)
{
    TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    runConsole("GeometryTemplate.deleteAll");
    EXPECT_EQ(runConsole("GeometryTemplate.active"), "No geometry template");
    EXPECT_EQ(runConsole("GeometryTemplate.create PatchTerrain Ground"), "Ground");
    // Lookups ignore case, and so does the check for duplicates below: "ground" collides with
    // "Ground".
    EXPECT_EQ(geometryTemplateManager->getTemplate("GROUND"), geometryTemplateManager->getActiveTemplate());
    // A second template of the name: refused, none active after.
    MessageCapture capture;
    // A failed create also clears the active template, so a script's following lines cannot change
    // the earlier template by mistake.
    EXPECT_EQ(runConsole("GeometryTemplate.create PatchTerrain ground"), "No geometry template");
    EXPECT_EQ(geometryTemplateManager->getActiveTemplate(), nullptr);
    EXPECT_EQ(runConsole("GeometryTemplate.create NoSuchType X"), "No geometry template");
    EXPECT_TRUE(capture.contains(DTInfo, "GeometryTemplate type:NoSuchType not found. create fails!"));
    runConsole("GeometryTemplate.active Ground");
    EXPECT_EQ(runConsole("GeometryTemplate.name"), "Ground");
    EXPECT_EQ(geometryTemplateManager->getTemplate("NoColon"), nullptr);
    EXPECT_EQ(geometryTemplateManager->getTemplate("Unknown:file"), nullptr);
    // Names from console lines stay in the working folder.
    EXPECT_EQ(runConsole("GeometryTemplate.saveAll ../outside.con"), "0");
    std::string file = "all.con";
    ASSERT_TRUE(saveAllGeometryTemplates(file));
    std::string saved = dir.readFile("all.con");
    // rfind with position 0 can match only at the very start, so this checks that the file begins
    // with the text.
    EXPECT_EQ(saved.rfind("rem\nrem *** Ground ***\nrem\nGeometryTemplate.create PatchTerrain Ground\n", 0), 0u);
    runConsole("GeometryTemplate.deleteAll");
}

} // namespace

TEST(PatchShaderBuilder, SpecularMipmapBiasFollowsTheCameraHeight)
{
    // The expected values lie on 0.3 * height - 5, capped at 0: height 10 gives -2, 16 gives -0.2,
    // and 20 would give +1 and is held at 0.
    const std::pair<float, float> cases[] = {{0.0f, -5.0f}, {10.0f, -2.0f}, {16.0f, -0.2f}, {20.0f, 0.0f}, {500.0f, 0.0f}};
    for (const auto& [height, bias] : cases)
        EXPECT_NEAR(PatchShaderBuilder::specularMipmapBias(height), bias, 1e-5f) << "camera " << height;
}
