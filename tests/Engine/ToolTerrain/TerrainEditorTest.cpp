// The terrain editor in the started engine, on a 64 x 64 ROAM terrain whose
// heights are its raw samples (world size 64, y scale 256): brushes and the
// samples they change, the cursor and the camera, the road tools, the
// markers, the files and the console object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/ToolTerrain/IRoadMap.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "support/DiskFiles.h"
#include "support/StartedEngine.h"
#include "support/TerrainEditorDoubles.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using tool::TerrainEditor;
using halvo::test::MessageCapture;
using halvo::test::runConsole;

namespace {

// The constant exists for the side effect of its initializer, which runs during static
// initialization. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<halvo::test::StartedEngineOnDisk>(__FILE__);

// Samples along a side and also the world size, so one sample covers one world unit and the tests
// can use a cursor position directly as a sample index. makeTerrain spells the same 64 in its
// console text, so the two must change together.
constexpr int c_side = 64;
constexpr float c_tick = 0.1f;
constexpr float c_degrees = 3.14159265f / 180.0f;

// Samples row after row (row = z), little-endian.
std::string mapBytes(int side, const std::function<uint16_t(int, int)>& sample)
{
    // Two bytes a sample, and the cast comes first so that the product is computed as size_t
    // rather than int.
    std::string bytes(size_t(side) * side * 2, '\0');
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            const uint16_t v = sample(x, z);
            // Low byte first: 1000 is 0x03E8, so E8 is written before 03. sampleOf reads the pair
            // back in the same order.
            bytes[2 * (size_t(z) * side + x)] = char(v & 0xFF);
            bytes[2 * (size_t(z) * side + x) + 1] = char(v >> 8);
        }
    return bytes;
}

uint16_t sampleOf(const std::string& bytes, int side, int x, int z)
{
    const size_t i = 2 * (size_t(z) * side + x);
    // The casts to uint8_t matter where char is signed: a byte such as E8 would otherwise extend
    // to a negative int, and its set upper bits would swamp the high byte in the OR.
    return uint16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
}

// Bit masks for the mouse's held buttons, handed to the fixture's update().
constexpr uint32_t c_left = 1;
constexpr uint32_t c_right = 2;

// handleKeys takes a plain function, which can carry no state of its own, so the read position
// lives in this global.
const char* g_typed = "";
char nextTyped() { return *g_typed != 0 ? *g_typed++ : 0; }
// One frame's keys for each character.
void typeKeys(const char* keys)
{
    g_typed = keys;
    // The loop's own pointer only counts the calls; nextTyped moves g_typed along. Once the text
    // is used up nextTyped returns 0, so a call that finds nothing left reads "no key".
    for (const char* key = keys; *key != 0; ++key)
        TerrainEditor::handleKeys(&nextTyped);
    // Back to a literal, so the global never keeps pointing into a caller's string after the call.
    g_typed = "";
}

// Sets both the bit and the value of each listed channel, so that a channel counts as held and
// also has an amount. Channels not listed stay as the constructor leaves them.
io::PlayerInput playerInput(std::initializer_list<std::pair<int, float>> values = {})
{
    io::PlayerInput input;
    for (auto [channel, value] : values) {
        input.setInputBit(uint32_t(channel), true);
        input.setInput(channel, value);
    }
    return input;
}

// Row 3 holds the translation and the other rows stay identity, so a camera placed with this looks
// along +z. The throttle cases depend on it when they measure the distance in z.
Mat4 at(float x, float y, float z)
{
    Mat4 m = Mat4::identity();
    m.setRow(3, Vec3(x, y, z));
    return m;
}

// The editor's state is static and survives from one test to the next, so the fixture builds the
// terrain, brushes and devices anew for each test and puts the editor and the engine's globals
// back afterwards.
class TerrainEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world::setGameSetup(&m_setup);
        // Kept so that TearDown can hand the engine its own device manager back.
        m_previousDevices = io::inputDeviceManager;
        io::inputDeviceManager = m_devices.get();
        // Template names start again at Ground1 in every test because m_made is a member, so
        // templates of an earlier run are cleared first.
        runConsole("GeometryTemplate.deleteAll\nObjectTemplate.create SimpleObject terrainMarker");
        // The flat ground of 1000, and the brushes the tests use, the default one first.
        makeTerrain([](int, int) { return uint16_t(1000); });
        brush("level/brush8", 1, {65535});
        brush("lvl/one", 1, {65535});
        brush("lvl/square", 2, {65535, 32768, 0, 16384});
        brush("lvl/full2", 2, {65535, 65535, 65535, 65535});
    }
    // Works from the editor outwards: its brush and markers go first, then the road map and Road2
    // markers that outlive disable, then its settings. Only after that is the terrain released and
    // the global pointer to it cleared.
    void TearDown() override
    {
        TerrainEditor::disable();
        TerrainEditor::clearRoadMap();
        TerrainEditor::reset();
        m_terrain.reset();
        geom::setTerrain(nullptr);
        // Works off the pending object removals before the templates are deleted, so that none is
        // left over for the next test.
        if (world::objectManager != nullptr)
            world::objectManager->processRemovalList();
        runConsole("GeometryTemplate.deleteAll");
        io::inputDeviceManager = m_previousDevices;
        world::setGameSetup(nullptr);
    }

    // Can be called again within a test to swap the ground. Each call rewrites lvl/map.raw,
    // creates a template under a new name (SetUp's is Ground1, the next Ground2) and replaces the
    // terrain held in m_terrain.
    void makeTerrain(const std::function<uint16_t(int, int)>& sample)
    {
        // Kept as the reference for saved files and for the backup.
        m_original = mapBytes(c_side, sample);
        m_dir.writeFile("lvl/map.raw", m_original);
        runConsole("GeometryTemplate.create RoamTerrain Ground" + std::to_string(++m_made) +
                   "\nGeometryTemplate.file lvl/map\nGeometryTemplate.worldSize 64\nGeometryTemplate.yScale 256");
        m_terrain.reset(geom::geometryTemplateManager->getActiveTemplate()->createGeometry());
        // Checks the global terrain, not m_terrain, since the editor works on the live one. A
        // failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_NE(queryInterfaceAs<geom::IHeightMapFile>(geom::terrainBase), nullptr);
    }

    // The weights run row after row: {65535, 32768, 0, 16384} puts 65535 at (0, 0), 32768 at (1,
    // 0), 0 at (0, 1) and 16384 at (1, 1).
    void brush(const std::string& name, int side, const std::vector<uint16_t>& weights)
    {
        m_dir.writeFile(name + ".raw",
                        mapBytes(side, [&](int x, int z) { return weights[size_t(z) * size_t(side) + size_t(x)]; }));
    }

    static int sample(int x, int z) { return geom::heightMap->getSample(x, z); }

    // Enabled with the brush, the first update made, in edit mode with the
    // cursor at (x, z).
    void editAt(const std::string& brushName, float x, float z)
    {
        TerrainEditor::enable();
        ASSERT_TRUE(TerrainEditor::loadNewBrush(brushName));
        update();
        // Space toggles between the modes, so it is pressed only when the editor is not in edit
        // mode yet; pressing it regardless could leave edit mode.
        if (TerrainEditor::getCameraMode() != TerrainEditor::CMEdit)
            typeKeys(" ");
        ASSERT_EQ(TerrainEditor::getCameraMode(), TerrainEditor::CMEdit);
        TerrainEditor::setFixToGround(false);
        // Placed last, because the first switch into edit mode puts the cursor in front of the
        // camera and would overwrite an earlier position.
        TerrainEditor::setCursorMatrix(at(x, 0.0f, z));
    }

    // The buttons count as held during all of the updates and are let go afterwards. An edit is
    // applied once per held update, so `times` is also the number of brush strokes.
    void update(uint32_t buttons = 0, int times = 1, const io::PlayerInput& input = io::PlayerInput(),
                const io::GameInput& gameInput = io::GameInput())
    {
        m_devices->mouse.held = buttons;
        for (int i = 0; i < times; ++i)
            TerrainEditor::update(input, gameInput, c_tick);
        m_devices->mouse.held = 0;
    }

    // A marker list can hold empty references: a brush sample of weight zero keeps its slot
    // without an object. The list's size is therefore no count of the markers in the world.
    static int liveCount(const std::vector<world::ObjectRef>& markers)
    {
        int live = 0;
        for (const world::ObjectRef& marker : markers)
            live += marker.get() != nullptr ? 1 : 0;
        return live;
    }

    // Must stay declared before m_here, which is built from its path. Members are destroyed in
    // reverse order, so the working folder is also given up before the folder itself goes.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_here{m_dir.path()};
    halvo::test::TerrainEditorLevel m_setup{"lvl/", float(c_side)};
    RefPtr<halvo::test::MouseDevices> m_devices{new halvo::test::MouseDevices()};
    io::IInputDeviceManager* m_previousDevices = nullptr;
    RefPtr<geom::IGeometryInstance> m_terrain;
    std::string m_original;
    int m_made = 0;
};

// ---- brushes on the samples ----

TEST_F(TerrainEditorTest, PaintRaisesBrushedSamplesByTheStepAndSavesOnlyThoseChanged)
{
    // strength / 256 of the brush sample, truncated, per held update.
    struct Case {
        float strength;
        int step;
    };
    // A full sample is 65535, so strength 1 gives 65535 / 256 = 255.996, cut to 255. Strength 0.5
    // gives 127.998, cut to 127, and strength 2 gives 511.99, cut to 511.
    for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{2.0f, 511}}) {
        SCOPED_TRACE(c.strength);
        editAt("lvl/one", 10.0f, 20.0f);
        TerrainEditor::setBrushStrength(c.strength);
        // Two held updates at strength 1 lift the sample from 1000 to 1510. The right button then
        // lowers by the same step, so the height returns exactly to 1000 and the next case starts
        // from flat ground.
        update(c_left, 2);
        EXPECT_EQ(sample(10, 20), 1000 + 2 * c.step);
        EXPECT_EQ(sample(11, 20), 1000);
        EXPECT_EQ(sample(10, 21), 1000);
        update(c_right, 2);
        EXPECT_EQ(sample(10, 20), 1000);
        TerrainEditor::disable();
    }

    // A scripted run: two squares of the 2 x 2 brush, the file saved.
    editAt("lvl/full2", 30.0f, 40.0f);
    TerrainEditor::setBrushStrength(1.0f);
    update(c_left, 3);
    TerrainEditor::setCursorMatrix(at(50.0f, 0.0f, 5.0f));
    update(c_right, 1);
    TerrainEditor::saveHeightMap("edited");
    const std::string saved = m_dir.readFile("lvl/edited.raw");
    ASSERT_EQ(saved.size(), m_original.size());
    // Every sample of the file is compared, so an edit that leaked outside the two squares would
    // show up too.
    for (int z = 0; z < c_side; ++z)
        for (int x = 0; x < c_side; ++x) {
            int expected = 1000;
            // The cursor marks the brush's first sample, not its middle: a 2 x 2 brush at (30, 40)
            // covers columns 30 and 31 and rows 40 and 41. Three strokes make 1000 + 765 = 1765
            // there, and the single lowering stroke leaves 745 in the other square.
            if (x >= 30 && x <= 31 && z >= 40 && z <= 41)
                expected += 3 * 255;
            if (x >= 50 && x <= 51 && z >= 5 && z <= 6)
                expected -= 255;
            ASSERT_EQ(sampleOf(saved, c_side, x, z), expected) << x << "/" << z;
        }
}

TEST_F(TerrainEditorTest, LevelMovesEachSampleItsWeightsShareAndPicksTheLevelFromTheGround)
{
    editAt("lvl/square", 10.0f, 20.0f);
    // The numbers are 0 for paint, 1 for level, 2 for road and 3 for smooth.
    TerrainEditor::setEditMode(1);
    TerrainEditor::setBrushLevel(1400.0f);
    update(c_left);
    // Weights 65535, 32768, 0 and 16384 of the way from 1000 to 1400.
    // A full weight stops a raw unit short of the level going up (the map's integer share).
    EXPECT_EQ(sample(10, 20), 1399);
    // Half of the 400 units to the level makes 1200, a quarter makes 1100, and weight 0 leaves the
    // sample at 1000.
    EXPECT_EQ(sample(11, 20), 1200);
    EXPECT_EQ(sample(10, 21), 1000);
    EXPECT_EQ(sample(11, 21), 1100);

    // The right button takes the level under the brush's middle (its corner for a 2 x 2 brush).
    TerrainEditor::setCursorMatrix(at(11.0f, 0.0f, 20.0f));
    // The sample at (11, 20) was levelled to 1200 just before, and that is the value picked up as
    // the new level.
    update(c_right);
    EXPECT_FLOAT_EQ(TerrainEditor::getBrushLevel(), 1200.0f);
}

TEST_F(TerrainEditorTest, SmoothMovesASpikeTowardsItsNeighbourhoodMean)
{
    struct Case {
        float strength;
        int expected;
    };
    // The mean of the nine samples is 1100.
    for (const Case& c : {Case{1.0f, 1100}, Case{0.5f, 1500}}) {
        SCOPED_TRACE(c.strength);
        // Built anew for each case, since the pass before has already flattened the spike.
        makeTerrain([](int x, int z) { return uint16_t(x == 10 && z == 20 ? 1900 : 1000); });
        editAt("lvl/one", 10.0f, 20.0f);
        TerrainEditor::setEditMode(3);
        TerrainEditor::setBrushStrength(c.strength);
        update(c_left);
        EXPECT_EQ(sample(10, 20), c.expected);
        EXPECT_EQ(sample(9, 20), 1000);
        EXPECT_EQ(sample(11, 21), 1000);
        TerrainEditor::disable();
    }

    // Across the map's corner, each sample reads its neighbours as they were
    // before the pass: the spike, smoothed first, still counts for the others.
    makeTerrain([](int x, int z) { return uint16_t(x == 63 && z == 63 ? 1900 : 1000); });
    // The 2 x 2 brush at (63, 63) runs over both edges and wraps, so it covers (63, 63), (0, 63),
    // (63, 0) and (0, 0). All four have the spike among their nine samples.
    editAt("lvl/full2", 63.0f, 63.0f);
    TerrainEditor::setEditMode(3);
    TerrainEditor::setBrushStrength(1.0f);
    update(c_left);
    EXPECT_EQ(sample(63, 63), 1100);
    // With the spike still read as 1900 the mean is 1100, and a rise from 1000 stops at 1099. Had
    // the already smoothed 1100 been read instead, the mean would be only about 1011.
    for (auto [x, z] : {std::pair{0, 63}, std::pair{63, 0}, std::pair{0, 0}})
        EXPECT_EQ(sample(x, z), 1099) << x << "/" << z << ": a raw unit short going up";
    // Next to the brushed corner but outside the brush, so it must not move.
    EXPECT_EQ(sample(1, 1), 1000);
}

TEST_F(TerrainEditorTest, BrushesThatCannotServeAreRefusedAndTheBrushStays)
{
    // Six bytes are three samples, which form no square.
    m_dir.writeFile("lvl/short.raw", std::string(6, '\x10'));
    m_dir.writeFile("lvl/empty.raw", "");
    brush("lvl/huge", 128, std::vector<uint16_t>(128 * 128, 100));
    TerrainEditor::enable();
    ASSERT_TRUE(TerrainEditor::loadNewBrush("lvl/square"));
    MessageCapture capture;
    // The last name reaches for a brush through the parent folder, although "lvl/one" is accepted
    // under its plain name.
    for (const char* name : {"lvl/short", "lvl/empty", "lvl/huge", "lvl/missing", "../lvl/one"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TerrainEditor::loadNewBrush(name));
        // An ASSERT, because the next line dereferences the brush.
        ASSERT_NE(TerrainEditor::getBrush(), nullptr);
        EXPECT_EQ(TerrainEditor::getBrush()->getWidth(), 2);
        EXPECT_EQ(TerrainEditor::getBrushName(), "lvl/square");
        // One slot for each of the brush's four samples, including the one of weight 0; its slot,
        // index 2, is the empty reference checked at the end.
        EXPECT_EQ(TerrainEditor::getMarkers().size(), 4u);
    }
    EXPECT_TRUE(capture.contains(DTWarning, "Brush lvl/huge refused: it is larger than the terrain"));

    // Only the brush's non-zero samples get a marker.
    EXPECT_EQ(liveCount(TerrainEditor::getMarkers()), 3);
    EXPECT_EQ(TerrainEditor::getMarkers()[2].get(), nullptr);
}

TEST_F(TerrainEditorTest, NumberedBrushesAreCountedUntilOneIsMissing)
{
    TerrainEditor::enable();
    ASSERT_TRUE(TerrainEditor::loadNewBrush("lvl/square"));
    // Counting loads the brushes as it goes. With no brush1 nothing is loaded, so the count is 0
    // and the brush in use stays.
    EXPECT_EQ(runConsole("TerrainEditor.getNoBrushes"), "0");
    EXPECT_EQ(TerrainEditor::getBrushName(), "lvl/square") << "the brush named before stays";
    EXPECT_EQ(TerrainEditor::getBrush()->getWidth(), 2);

    brush("brush1", 1, {65535});
    brush("brush2", 2, {1, 2, 3, 4});
    brush("brush3", 1, {7});
    MessageCapture capture;
    // brush4 is missing, so the count stops at 3 and the last brush loaded, brush3, remains the
    // current one.
    EXPECT_EQ(runConsole("TerrainEditor.getNoBrushes"), "3");
    EXPECT_EQ(TerrainEditor::getBrushName(), "brush3");
    EXPECT_TRUE(capture.texts(DTError).empty()) << "the end of the row is no error";
}

// ---- the cursor, the camera and the keys ----

TEST_F(TerrainEditorTest, SnappingEditsAtTheCellCentreAndTheCursorKeepsItsPlace)
{
    // World size 128 over 64 samples: cells 2 units wide.
    runConsole("GeometryTemplate.active Ground1\nGeometryTemplate.worldSize 128");
    m_terrain.reset(geom::geometryTemplateManager->getActiveTemplate()->createGeometry());
    struct Case {
        bool snap;
        float recordedX;
        float recordedZ;
    };
    // With snapping, 12.4 / 2 = 6.2 falls in cell 6, whose centre is 13, and 7.1 / 2 = 3.55 falls
    // in cell 3, whose centre is 7. Without it the point is recorded where the cursor stands.
    for (const Case& c : {Case{false, 12.4f, 7.1f}, Case{true, 13.0f, 7.0f}}) {
        SCOPED_TRACE(c.snap);
        editAt("lvl/one", 12.4f, 7.1f);
        TerrainEditor::setEditMode(2);
        TerrainEditor::setSnapToGrid(c.snap);
        // The road's points outlive disable: this case's is the last.
        const size_t before = TerrainEditor::getRoadPoints().size();
        update(c_right);
        ASSERT_EQ(TerrainEditor::getRoadPoints().size(), before + 1);
        EXPECT_FLOAT_EQ(TerrainEditor::getRoadPoints().back().x, c.recordedX);
        EXPECT_FLOAT_EQ(TerrainEditor::getRoadPoints().back().z, c.recordedZ);
        // The marker of the brush's one sample lies half a cell before the edit's corner.
        world::IObject* marker = TerrainEditor::getMarkers()[0].get();
        ASSERT_NE(marker, nullptr);
        // Half a cell is one unit here, so the marker stands at 11.4 without snapping and at 12
        // with it.
        EXPECT_FLOAT_EQ(marker->getAbsolutePosition().x, c.recordedX - 1.0f);
        const Vec3 cursor = TerrainEditor::getCursorMatrix().getTranslation();
        EXPECT_FLOAT_EQ(cursor.x, 12.4f);
        EXPECT_FLOAT_EQ(cursor.z, 7.1f);
        TerrainEditor::disable();
        TerrainEditor::clearRoadMap();
    }
}

TEST_F(TerrainEditorTest, TheCameraFliesStrafesOrRollsAndFollowsTheGroundWhenAsked)
{
    TerrainEditor::enable();
    update();
    TerrainEditor::setCameraMatrix(at(5.0f, 50.0f, 5.0f));
    // Speed 20, 2 when walking, times 10 when running; 0.1 s a tick.
    struct Speed {
        std::initializer_list<std::pair<int, float>> held;
        float distance;
    };
    // The distances are speed times 0.1 s: 20 gives 2, walking at 2 gives 0.2 and running at 200
    // gives 20. Walk and run held together combine to 2 * 10 = 20, which is the plain speed again.
    for (const Speed& c : {Speed{{}, 2.0f}, Speed{{{io::PIWalk, 1.0f}}, 0.2f}, Speed{{{io::PIRun, 1.0f}}, 20.0f},
                           Speed{{{io::PIWalk, 1.0f}, {io::PIRun, 1.0f}}, 2.0f}}) {
        std::vector<std::pair<int, float>> values(c.held);
        values.emplace_back(io::PIThrottle, 1.0f);
        io::PlayerInput input;
        for (auto [channel, value] : values) {
            input.setInputBit(uint32_t(channel), true);
            input.setInput(channel, value);
        }
        // The camera is not put back between the cases, so each one measures its own step from
        // where the last one ended.
        const float before = TerrainEditor::getCameraMatrix().getTranslation().z;
        update(0, 1, input);
        EXPECT_NEAR(TerrainEditor::getCameraMatrix().getTranslation().z - before, c.distance, 1e-4f);
    }

    // Strafing: yaw moves along the right axis, which stays level.
    TerrainEditor::setCameraMatrix(at(5.0f, 50.0f, 5.0f));
    // Yaw 1 moves the camera two units in the tick, from x 5 to 7, and the mouse value of 0.5
    // pitches it by five degrees.
    update(0, 1, playerInput({{io::PIYaw, 1.0f}, {io::PIMouseLookY, 0.5f}}));
    Mat4 camera = TerrainEditor::getCameraMatrix();
    EXPECT_NEAR(camera.getTranslation().x, 7.0f, 1e-4f);
    // Row 0 is the right axis. Its y part staying at 0 means that the camera has not rolled, while
    // the y part of row 2, the view axis, shows the pitch.
    EXPECT_NEAR(camera.m[0][1], 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(camera.m[2][1]), std::sin(5.0f * c_degrees), 1e-5f) << "the mouse pitched the camera";

    // Without strafing yaw rolls the camera and it stays where it is.
    runConsole("TerrainEditor.setStrafing 0");
    EXPECT_EQ(runConsole("TerrainEditor.isStrafing"), "0");
    TerrainEditor::setCameraMatrix(at(5.0f, 50.0f, 5.0f));
    update(0, 1, playerInput({{io::PIYaw, 1.0f}}));
    camera = TerrainEditor::getCameraMatrix();
    EXPECT_FLOAT_EQ(camera.getTranslation().x, 5.0f);
    // One tick of full yaw rolls by two degrees. fabs leaves the direction of the roll open.
    EXPECT_NEAR(std::fabs(camera.m[0][1]), std::sin(2.0f * c_degrees), 1e-5f);

    runConsole("TerrainEditor.setForceCameraToGround 1\nTerrainEditor.setCameraHeight 3");
    // The setting acts at the next update: ground 1000 plus camera height 3 gives 1003.
    update();
    EXPECT_FLOAT_EQ(TerrainEditor::getCameraMatrix().getTranslation().y, 1003.0f);
}

TEST_F(TerrainEditorTest, KeysSwitchModesPlaceTheCursorAndNameTheModes)
{
    TerrainEditor::enable();
    update();
    Mat4 camera = at(4.0f, 1100.0f, 3.0f);
    TerrainEditor::setCameraMatrix(camera);
    typeKeys(" ");
    EXPECT_EQ(TerrainEditor::getCameraMode(), TerrainEditor::CMEdit);
    // The key alone places the cursor, at camera z 3 plus 150. The status text and the drop onto
    // the ground are checked after the update that follows.
    EXPECT_FLOAT_EQ(TerrainEditor::getCursorMatrix().getTranslation().z, 153.0f) << "150 before the camera";
    update();
    EXPECT_EQ(TerrainEditor::getStatusText(), "Edit");
    EXPECT_FLOAT_EQ(TerrainEditor::getCursorMatrix().getTranslation().y, 1000.0f) << "on the ground";

    // A second switch into edit mode keeps the cursor; 'b' places it again.
    TerrainEditor::setCursorMatrix(at(9.0f, 0.0f, 9.0f));
    // Two presses leave edit mode and enter it again.
    typeKeys("  ");
    EXPECT_FLOAT_EQ(TerrainEditor::getCursorMatrix().getTranslation().x, 9.0f);
    typeKeys("b");
    EXPECT_FLOAT_EQ(TerrainEditor::getCursorMatrix().getTranslation().x, 4.0f);

    struct Step {
        const char* mode;
        const char* value;
    };
    TerrainEditor::setBrushStrength(0.25f);
    typeKeys("x");
    EXPECT_EQ(TerrainEditor::getModeText(), "Paint Mode");
    EXPECT_EQ(TerrainEditor::getValueText(), "0.250000");
    // Five presses go once round the modes and end at Paint again. Paint shows the strength and
    // Level the brush level; the other modes show no value.
    for (const Step& s : {Step{"Level Mode", "50.000000"}, Step{"Road Mode", ""}, Step{"Road2 Mode", ""},
                          Step{"Smooth Mode", ""}, Step{"Paint Mode", "0.250000"}}) {
        typeKeys("1");
        EXPECT_EQ(TerrainEditor::getModeText(), s.mode);
        EXPECT_EQ(TerrainEditor::getValueText(), s.value);
    }
    TerrainEditor::disable();
    typeKeys("1");
    EXPECT_EQ(TerrainEditor::getEditMode(), TerrainEditor::EMPaint) << "keys do nothing while disabled";
}

TEST_F(TerrainEditorTest, SetEditModeTakesTheConsoleNumbersAndRefusesOthers)
{
    struct Case {
        const char* argument;
        int32_t mode;
        bool refused;
    };
    // The cases share the editor's state and must run in this order: a refused number is expected
    // to leave the mode of the case before it, so "4" still finds Smooth and "-1" still finds
    // Paint.
    for (const Case& c : {Case{"c_EM_LEVEL", TerrainEditor::EMLevel, false}, Case{"c_EM_ROAD", TerrainEditor::EMRoad, false},
                          Case{"c_EM_SMOOTH", TerrainEditor::EMSmooth, false}, Case{"4", TerrainEditor::EMSmooth, true},
                          Case{"c_EM_PAINT", TerrainEditor::EMPaint, false}, Case{"-1", TerrainEditor::EMPaint, true}}) {
        SCOPED_TRACE(c.argument);
        MessageCapture capture;
        runConsole(std::string("TerrainEditor.setEditMode ") + c.argument);
        EXPECT_EQ(TerrainEditor::getEditMode(), c.mode);
        EXPECT_EQ(capture.contains(DTWarning, "Invalid TerrainEditor Mode"), c.refused);
    }
}

TEST_F(TerrainEditorTest, SettingsRefuseWhatIsNoNumber)
{
    // Values set beforehand, so that a refused setting can be told from one that fell back to
    // something else. Each of the three refusals brings one warning.
    runConsole("TerrainEditor.setBrushLevel 30\nTerrainEditor.setBrushStrength 2\nTerrainEditor.setCameraHeight 4");
    MessageCapture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TerrainEditor::setBrushLevel(nan);
    TerrainEditor::setBrushStrength(std::numeric_limits<float>::infinity());
    TerrainEditor::setCameraHeight(nan);
    EXPECT_FLOAT_EQ(TerrainEditor::getBrushLevel(), 30.0f);
    EXPECT_FLOAT_EQ(TerrainEditor::getBrushStrength(), 2.0f);
    EXPECT_FLOAT_EQ(TerrainEditor::getCameraHeight(), 4.0f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 3u);
}

// ---- the road tools ----

TEST_F(TerrainEditorTest, RoadRecordsAPointAndMarkerPerHeldUpdateAndLevelsInThatOrder)
{
    // Columns 10 and 11 at 100, from 12 on at 200.
    makeTerrain([](int x, int) { return uint16_t(x < 12 ? 100 : 200); });
    editAt("lvl/full2", 10.0f, 20.0f);
    TerrainEditor::setEditMode(2);
    // The brush is two samples wide, so the three squares cover columns 10 and 11, 11 and 12, and
    // 12 and 13, with heights 100, 150 (between 100 and 200) and 200 at their centres.
    for (float x : {10.0f, 11.0f, 12.0f}) {
        TerrainEditor::setCursorMatrix(at(x, 0.0f, 20.0f));
        update(c_right);
    }
    const std::vector<Vec3>& points = TerrainEditor::getRoadPoints();
    ASSERT_EQ(points.size(), 3u);
    ASSERT_EQ(liveCount(TerrainEditor::getRoadMarkers()), 3);
    // Each point holds the height under its brush's centre; its marker stands there.
    EXPECT_FLOAT_EQ(points[1].y, 150.0f);
    EXPECT_FLOAT_EQ(TerrainEditor::getRoadMarkers()[1].get()->getAbsolutePosition().x, 11.5f);
    EXPECT_FLOAT_EQ(TerrainEditor::getRoadMarkers()[1].get()->getAbsolutePosition().y, 150.0f);

    // Overlapping squares: each later point's level wins (a raw unit short going up).
    update(c_left);
    EXPECT_EQ(sample(10, 20), 100);
    EXPECT_EQ(sample(11, 20), 149);
    EXPECT_EQ(sample(12, 21), 199);
    EXPECT_EQ(sample(13, 20), 200);

    // Escape forgets the road; leaving the mode clears its markers.
    io::GameInput escape;
    escape.setInputBit(io::GIEscape, true);
    escape.setInput(io::GIEscape, 1.0f);
    // Escape and the right button act in the same update: the three points are dropped first, then
    // the held button records a new one, which is why one remains.
    update(c_right, 1, io::PlayerInput(), escape);
    EXPECT_EQ(TerrainEditor::getRoadPoints().size(), 1u);
    typeKeys("1");
    EXPECT_EQ(liveCount(TerrainEditor::getRoadMarkers()), 0);
}

TEST_F(TerrainEditorTest, Road2MarksTheRoadMapWhichSavesAsABytePicture)
{
    editAt("lvl/one", 5.7f, 9.2f);
    // Three presses lead from Paint over Level and Road to Road2. setEditMode offers no number for
    // this mode, so the tests reach it by key.
    typeKeys("111");
    ASSERT_EQ(TerrainEditor::getModeText(), "Road2 Mode");
    update(c_right);
    TerrainEditor::setCursorMatrix(at(-3.0f, 0.0f, 9.0f));
    update(c_right);
    EXPECT_EQ(TerrainEditor::getRoad2Points().size(), 2u) << "a point off the map is recorded, no cell marked";
    ASSERT_NE(TerrainEditor::getRoadMap(), nullptr);
    EXPECT_EQ(TerrainEditor::getRoadMap()->getSizeX(), c_side);

    EXPECT_EQ(runConsole("TerrainEditor.saveRoadMap"), "1");
    const std::string picture = m_dir.readFile("lvl/roadMap8Bit.raw");
    ASSERT_EQ(picture.size(), size_t(c_side) * c_side);
    // One byte a cell, row after row: the cursor at (5.7, 9.2) falls in cell (5, 9), at index 9 *
    // 64 + 5 = 581. All other cells must be 0.
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_EQ(uint8_t(picture[i]), i == 9 * c_side + 5 ? 255 : 0) << i;

    // The map and the Road2 markers outlive disable; clearing the map takes both.
    TerrainEditor::disable();
    EXPECT_EQ(liveCount(TerrainEditor::getRoad2Markers()), 2);
    TerrainEditor::clearRoadMap();
    EXPECT_TRUE(TerrainEditor::getRoad2Markers().empty());
    // Clearing empties the cells but keeps the map object, so it can still be asked.
    EXPECT_EQ(TerrainEditor::getRoadMap()->getPixel(5, 9), 0u);
}

TEST_F(TerrainEditorTest, OptimizingRoad2MarkersDropsThoseWithinTheRootOfTwo)
{
    struct Case {
        const char* name;
        std::vector<Vec3> at;
        std::vector<float> keptX;
    };
    // Distances are taken from the last marker kept, not from the last one seen: with markers a
    // unit apart 11 goes, and 12 stays because it is two units from 10. A distance of exactly the
    // root of two still counts as within. In the last case (1, 1) goes although no marker precedes
    // it, because it lies that close to the origin.
    const std::vector<Case> cases = {
        {"a unit apart", {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {13, 0, 0}}, {10, 12}},
        {"1.5 apart", {{10, 0, 0}, {11.5f, 0, 0}, {13, 0, 0}}, {10, 11.5f, 13}},
        {"exactly the root of two", {{10, 0, 0}, {11, 0, 1}, {13, 0, 1}}, {10, 13}},
        {"near the origin", {{1, 0, 1}, {5, 0, 5}}, {5}},
    };
    // At height 0 the markers lie level with the origin, which the last case measures from.
    makeTerrain([](int, int) { return uint16_t(0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editAt("lvl/one", 0.0f, 0.0f);
        // The key only steps on from the current mode, and the case before ended in Road2, so
        // Paint is set first to make three presses lead to Road2 again.
        TerrainEditor::setEditMode(0);
        typeKeys("111");
        for (const Vec3& p : c.at) {
            TerrainEditor::setCursorMatrix(at(p.x, 0.0f, p.z));
            update(c_right);
        }
        TerrainEditor::optimizeRoad2Markers();
        std::vector<float> kept;
        for (const world::ObjectRef& marker : TerrainEditor::getRoad2Markers())
            kept.push_back(marker.get()->getAbsolutePosition().x);
        EXPECT_EQ(kept, c.keptX);
        TerrainEditor::disable();
        TerrainEditor::clearRoadMap();
        // With the markers cleared this also covers an empty list.
        TerrainEditor::optimizeRoad2Markers();
        EXPECT_TRUE(TerrainEditor::getRoad2Markers().empty());
    }
}

// ---- enabling, the backup and the files ----

TEST_F(TerrainEditorTest, TheBackupIsSavedOnTheFirstUpdateAfterEachEnableFromDisabled)
{
    TerrainEditor::enable();
    update();
    EXPECT_EQ(m_dir.readFile("lvl/teqsave.raw"), m_original);
    // Overwrites the backup with a marker text, so that a later save shows as a change of content.
    m_dir.writeFile("lvl/teqsave.raw", "mark");
    TerrainEditor::enable();
    update();
    EXPECT_EQ(m_dir.readFile("lvl/teqsave.raw"), "mark") << "already enabled: no new backup";
    TerrainEditor::disable();
    TerrainEditor::enable();
    update();
    EXPECT_EQ(m_dir.readFile("lvl/teqsave.raw"), m_original);
    // Disable takes the brush and its markers; the road map stays.
    TerrainEditor::disable();
    EXPECT_EQ(TerrainEditor::getBrush(), nullptr);
    EXPECT_TRUE(TerrainEditor::getMarkers().empty());
    EXPECT_NE(TerrainEditor::getRoadMap(), nullptr);
}

TEST_F(TerrainEditorTest, WithoutAMouseOrAnEditableTerrainEachIsReportedOncePerEnable)
{
    m_devices->hasMouse = false;
    MessageCapture capture;
    // The capture is already running here because editAt makes an update of its own, and that one
    // reports the missing mouse. The three updates after it stay silent.
    editAt("lvl/one", 10.0f, 20.0f);
    update(c_left, 3);
    EXPECT_EQ(sample(10, 20), 1000);
    // Enabling again without a disable is enough to have the report repeated once.
    TerrainEditor::enable();
    update();
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"Failed to get mouse device", "Failed to get mouse device"}));

    m_devices->hasMouse = true;
    geom::setTerrain(nullptr);
    // Drops the mouse errors and whatever else was captured, so that only the terrain warnings are
    // compared below.
    capture.clear();
    update(c_left, 3);
    TerrainEditor::enable();
    update(c_left, 2);
    const std::string warning =
        "The live terrain cannot be edited; rebuild it with TerrainEditor.initRoamTerrain <height map>";
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{warning, warning}));
}

TEST_F(TerrainEditorTest, SavesExportsAndRebuildsInTheLevelFolder)
{
    editAt("lvl/one", 7.0f, 3.0f);
    update(c_left);
    runConsole("TerrainEditor.saveHeightMap edited\nTerrainEditor.exportHeightMap planes");
    const std::string edited = m_dir.readFile("lvl/edited.raw");
    ASSERT_EQ(edited.size(), m_original.size());
    EXPECT_EQ(sampleOf(edited, c_side, 7, 3), 1255);
    // The export splits each sample into two byte pictures, the high bytes under the given name
    // and the low bytes under the name with _d. The edited sample 1255 is 4 * 256 + 231, so it
    // becomes 4 and 231.
    const std::string high = m_dir.readFile("lvl/planes.raw");
    const std::string low = m_dir.readFile("lvl/planes_d.raw");
    ASSERT_EQ(high.size(), size_t(c_side) * c_side);
    ASSERT_EQ(low.size(), high.size());
    for (size_t i = 0; i < high.size(); ++i)
        ASSERT_EQ((uint8_t(high[i]) << 8) | uint8_t(low[i]), sampleOf(edited, c_side, int(i % c_side), int(i / c_side)));

    // The rebuilt terrain stands on the file's samples.
    m_dir.writeFile("lvl/other.raw", mapBytes(c_side, [](int x, int z) { return uint16_t(x * 10 + z); }));
    geom::ITerrain* before = geom::terrainBase;
    runConsole("TerrainEditor.initRoamTerrain other");
    ASSERT_NE(geom::terrainBase, before);
    ASSERT_NE(queryInterfaceAs<geom::IHeightMapFile>(geom::terrainBase), nullptr);
    for (auto [x, z] : {std::pair{0, 0}, std::pair{12, 30}, std::pair{63, 5}})
        EXPECT_FLOAT_EQ(geom::terrainBase->getHeight(float(x), float(z)), float(x * 10 + z));

    // A map the terrain cannot be built from leaves the terrain as it was.
    for (const char* name : {"nothing", "small"}) {
        SCOPED_TRACE(name);
        brush("lvl/small", 32, std::vector<uint16_t>(32 * 32, 9));
        MessageCapture capture;
        before = geom::terrainBase;
        runConsole(std::string("TerrainEditor.initRoamTerrain ") + name);
        EXPECT_EQ(geom::terrainBase, before);
        EXPECT_FLOAT_EQ(geom::terrainBase->getHeight(12.0f, 30.0f), 150.0f);
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    }
}

TEST_F(TerrainEditorTest, FileNamesFromTheConsoleAreRefusedUnlessPlain)
{
    // A file that does exist, so refusing "sub/keep" cannot be put down to a missing file, and its
    // content shows whether a save went through to it.
    m_dir.writeFile("lvl/sub/keep.raw", "keep");
    for (const char* command : {"saveHeightMap", "exportHeightMap", "initRoamTerrain"})
        for (const char* name : {"../out", "sub/keep", "/tmp/halvo-terrain-out", "sub\\keep", ".."}) {
            SCOPED_TRACE(std::string(command) + " " + name);
            MessageCapture capture;
            geom::ITerrain* before = geom::terrainBase;
            runConsole(std::string("TerrainEditor.") + command + " " + name);
            // Exactly one warning for each command, and the live terrain stays the same object
            // even for initRoamTerrain.
            EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
            EXPECT_EQ(geom::terrainBase, before);
        }
    EXPECT_EQ(m_dir.readFile("lvl/sub/keep.raw"), "keep");
    // "../out" taken from lvl/ would land here. An empty string is what reading gives when nothing
    // was written.
    EXPECT_EQ(m_dir.readFile("out.raw"), "");
    EXPECT_FALSE(std::filesystem::exists("/tmp/halvo-terrain-out.raw"));
}

} // namespace
