// The pathfinding facade: search types and vehicles, refused search maps,
// the A* resource pool, budgeted searches continued over frames, the line
// walks and the strategic position queries; and the AI main object's clock
// and frame shares.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/AIMeshLoader.h"
#include "AI/AIPathfinding.h"
#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/MapGeometry.h"
#include "AIPathFinding/Vehicle.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/Geom/ITerrain.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::FakeAITimer;
using halvo::test::GeometryScope;
using halvo::test::MessageCapture;

namespace {

// Keeps every delivered position in order, so a test can tell a search that delivered nothing from
// one that delivered its path, and can spot a second delivery by the size.
class PathRecorder : public PathVisitor {
public:
    void visit(const ai::MapPos& position) override { points.push_back(position); }
    std::vector<ai::MapPos> points;
};

// Looks for a part of the text among the warnings alone; the same words raised as an assertion do
// not count.
bool warned(const MessageCapture& capture, const std::string& part)
{
    for (const std::string& text : capture.texts(DTWarning))
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// Member order matters here: the geometry comes first and the facade last, so the facade is built
// inside a 128 x 128 map and destroyed before the geometry and timer go.
class AIPathfindingTest : public ::testing::Test {
protected:
    AIPathfindingTest() { geom::setTerrain(m_terrain); }
    ~AIPathfindingTest() override
    {
        // The terrain is taken out of its global place before the fixture gives up its pointer.
        // This runs in the destructor body, while the facade still exists.
        geom::uninstallTerrain(m_terrain);
        m_terrain->release();
    }
    // A 128 x 128 map, levels 0 and 1, one used vehicle (0).
    void declare()
    {
        // A failing ASSERT in this helper leaves only the helper; the calling test runs on.
        ASSERT_TRUE(m_facade.addSearchMap("WalkerMap", false, 1.0f, 45.0f, 1.0f, 0.5f, 1.5f, true, 0, 1));
        ASSERT_TRUE(m_facade.addSearchType("Walker", 0, 0));
    }
    // Blocks the cells of the rectangle on both levels.
    void block(int32_t x0, int32_t x1, int32_t z0, int32_t z1)
    {
        // Needs declare() first, since the map is reached through vehicle 0. Both bounds of the
        // rectangle are included.
        LocalMap* map = m_facade.getVehicle(0)->getLocalMap();
        for (int32_t level = 0; level <= 1; ++level) {
            CellMap* cells = map->getLevelMap(level);
            cells->unshareBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
            // Level 0 masks with ~0 and keeps the coordinate; level 1 clears the lowest bit, so 60
            // and 61 both write at 60. The mask fits these two levels only; a level 2 would need
            // its two low bits cleared.
            for (int32_t z = z0; z <= z1; ++z)
                for (int32_t x = x0; x <= x1; ++x)
                    cells->setPixel(x & ~level, z & ~level, 1);
        }
    }

    GeometryScope m_geometry{7, 7};
    FakeAITimer m_timer;
    halvo::test::FlatTerrain* m_terrain = new halvo::test::FlatTerrain(0.0f, 0, -50.0f);
    AIPathfinding m_facade;
};

TEST_F(AIPathfindingTest, TheSameMapAndLevelTwiceSharesOneSearchType)
{
    ASSERT_TRUE(m_facade.addSearchMap("WalkerMap", false, 1.0f, 45.0f, 1.0f, 0.5f, 1.5f, true, 0, 1));
    EXPECT_TRUE(m_facade.addSearchType("Walker", 0, 0));
    // False here does not mean that nothing was added: Runner becomes vehicle 1 and shares the
    // search type Walker made for map 0, level 0. Ghost, with map -1, becomes vehicle 2 without a
    // search type and so counts as unused.
    EXPECT_FALSE(m_facade.addSearchType("Runner", 0, 0));
    EXPECT_FALSE(m_facade.addSearchType("Ghost", -1, 0));
    EXPECT_EQ(m_facade.getNSearchTypes(), 1);
    EXPECT_EQ(m_facade.getNVehicles(), 3);
    // Vehicle 1 is Runner, yet its strategic map carries the name of the vehicle that created the
    // shared search type.
    EXPECT_EQ(m_facade.getVehicleStrategicMapName(1), "Walker");
    EXPECT_EQ(m_facade.getVehicleLocalMapName(1), "WalkerMap");
    EXPECT_TRUE(m_facade.isVehicleUsed(-1));
    EXPECT_FALSE(m_facade.isVehicleUsed(2));
    EXPECT_EQ(m_facade.getVehicleId("Runner"), 1);
    MessageCapture capture;
    // Unlike map -1, a level above the map's maximum or a map number that does not exist adds no
    // vehicle: the count stays at 3 after both calls.
    EXPECT_FALSE(m_facade.addSearchType("Flyer", 0, 2));
    EXPECT_TRUE(warned(capture, "Invalid maplevel given2. Max is:1 for WalkerMap"));
    EXPECT_FALSE(m_facade.addSearchType("Flyer", 3, 0));
    EXPECT_TRUE(warned(capture, "Invalid localmapnumber given3"));
    EXPECT_EQ(m_facade.getNVehicles(), 3);
    // The map's highest level is 1; a smoothing level of 7 reads back as 1.
    m_facade.setSmoothingLevel(0, 7);
    EXPECT_EQ(m_facade.getSmoothingLevel(0), 1u);
}

TEST_F(AIPathfindingTest, SearchMapsTheSearchesCannotServeAreRefused)
{
    // Each row breaks one rule about levels or names; the other arguments are those that declare()
    // gets accepted.
    struct Case {
        const char* name;
        int32_t minLevel, maxLevel;
    } cases[] = {
        {"TooCoarse", 0, 2},  // above log2(128) - 6
        {"Flat", 1, 1},       // minimum not below the maximum
        {"Upside", 1, 0},
        {"../Escape", 0, 1},  // a name that becomes a path
    };
    // A fresh capture for each row, so the warning of one case cannot satisfy the check of the
    // next.
    for (const Case& c : cases) {
        MessageCapture capture;
        EXPECT_FALSE(m_facade.addSearchMap(c.name, false, 1.0f, 45.0f, 1.0f, 0.5f, 1.5f, true, c.minLevel, c.maxLevel))
            << c.name;
        EXPECT_TRUE(warned(capture, "Refused search map")) << c.name;
    }
    // With axes of log2 16 the level limit is 16 - 6 = 10, so level 7 is not too coarse here; it
    // is the number of directions that gets this map refused.
    GeometryScope wide(16, 16);
    MessageCapture capture;
    EXPECT_FALSE(m_facade.addSearchMap("Wide", false, 1.0f, 45.0f, 1.0f, 0.5f, 1.5f, true, 0, 7)); // 256+ directions
    // A refused map leaves no entry behind, so later map numbers are not shifted.
    EXPECT_EQ(m_facade.getNSearchMaps(), 0);
}

TEST_F(AIPathfindingTest, ResourcesComeBackFirstInFirstOut)
{
    ASSERT_TRUE(m_facade.setNAStarResources(2));
    int32_t first = -1, second = -1, third = -1;
    ASSERT_TRUE(m_facade.acquireResource(first));
    ASSERT_TRUE(m_facade.acquireResource(second));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Both handles are out: acquiring fails at once instead of waiting or growing the pool.
    EXPECT_FALSE(m_facade.acquireResource(third));
    // Handle 1 goes back before handle 0, so the next acquire must give 1; a last-in first-out
    // pool would give 0. Releasing also writes -1 into the caller's variable.
    m_facade.releaseResource(second);
    m_facade.releaseResource(first);
    EXPECT_EQ(first, -1);
    ASSERT_TRUE(m_facade.acquireResource(third));
    EXPECT_EQ(third, 1);
    // Shrunk while required: the engine goes when it is given back.
    m_facade.setNAStarResources(0);
    // Handle 0 was free when the pool shrank and can no longer be acquired, although handle 1 is
    // still out.
    EXPECT_FALSE(m_facade.acquireResource(first));
    m_facade.releaseResource(third);
    EXPECT_EQ(third, -1);
    MessageCapture capture;
    // The first release has set the variable to -1, so a second release of it is reported with -1
    // and not with the old handle.
    m_facade.releaseResource(third);
    EXPECT_TRUE(capture.contains(DTAssert, "Invalid resource handle-1"));
}

TEST_F(AIPathfindingTest, APendingLocalSearchDeliversItsPathOnce)
{
    declare();
    // The wall leaves rows 101 to 127 open: a path exists, but the straight line between start and
    // goal is cut.
    block(60, 61, 0, 100);
    m_facade.setNAStarResources(1);
    int32_t handle = -1;
    ASSERT_TRUE(m_facade.acquireResource(handle));
    PathRecorder receiver;
    bool pending = false;
    m_timer.step = 1.0; // each reading a second: a budget of 0.5 runs out at once
    // True with pending set means the search has not failed, not that a path is ready; the
    // receiver stays empty until a later call completes it.
    ASSERT_TRUE(m_facade.localSearch(handle, 0, ai::MapPos(10, 0, 10), ai::MapPos(110, 0, 10), 0.0f, 0.5, receiver,
                                     pending, false));
    EXPECT_TRUE(pending);
    EXPECT_TRUE(receiver.points.empty());
    m_timer.step = 0.0; // the next frame's budget lasts
    // The last argument asks to continue the search held by this handle, so the same handle, start
    // and goal are passed again.
    ASSERT_TRUE(m_facade.localSearch(handle, 0, ai::MapPos(10, 0, 10), ai::MapPos(110, 0, 10), 0.0f, 0.5, receiver,
                                     pending, true));
    ASSERT_FALSE(pending);
    ASSERT_GE(receiver.points.size(), 2u);
    // The y is copied from the delivered point itself, so only x and z are compared with the goal.
    EXPECT_EQ(receiver.points.back(), ai::MapPos(110, receiver.points.back().y, 10));
    const size_t delivered = receiver.points.size();
    // Giving the resource back after delivery must not send the path a second time.
    m_facade.releaseResource(handle);
    EXPECT_EQ(receiver.points.size(), delivered);
}

TEST_F(AIPathfindingTest, SearchesRefuseBlockedAndOutsidePositions)
{
    declare();
    // This wall covers all rows 0 to 127 and leaves no gap to walk round.
    block(60, 61, 0, 127);
    m_facade.setNAStarResources(1);
    int32_t handle = -1;
    ASSERT_TRUE(m_facade.acquireResource(handle));
    PathRecorder receiver;
    bool pending = false;
    // The start lies in the wall here, and off the map at x = -1 in the next call. Both are
    // refused although the goal is free.
    EXPECT_FALSE(m_facade.localSearch(handle, 0, ai::MapPos(60, 0, 10), ai::MapPos(10, 0, 10), 0.0f, 1.0, receiver,
                                      pending, false));
    EXPECT_FALSE(m_facade.localSearch(handle, 0, ai::MapPos(-1, 0, 10), ai::MapPos(10, 0, 10), 0.0f, 1.0, receiver,
                                      pending, false));
    // The wall splits the map: no path.
    EXPECT_FALSE(m_facade.localSearch(handle, 0, ai::MapPos(10, 0, 10), ai::MapPos(110, 0, 10), 0.0f, 1.0, receiver,
                                      pending, false));
    EXPECT_TRUE(receiver.points.empty());
}

TEST(AIPathfindingSupercover, EveryCellTheSegmentTouchesInOrder)
{
    std::vector<std::pair<int32_t, int32_t>> cells;
    // The callback's result steers the walk: true goes on to the next cell, false ends it.
    AIPathfinding::supercover(0, 0, 2, 2, [&](int32_t x, int32_t z) {
        cells.emplace_back(x, z);
        return true;
    });
    // The diagonal passes exactly through the corners between cells, and both neighbours of such a
    // corner are listed, the lower x first: 3 cells on the diagonal plus 2 at each of 2 corners
    // make 7. A line thus cannot slip between two blocked cells that meet at a corner.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1},
                                                               {1, 2}, {2, 1}, {2, 2}};
    EXPECT_EQ(cells, expected);
    cells.clear();
    AIPathfinding::supercover(3, 0, 0, 1, [&](int32_t x, int32_t z) {
        cells.emplace_back(x, z);
        // False comes with the third cell. A full walk from x = 3 to x = 0 would cross at least
        // four, so a size of 3 shows that the walk stopped. It also begins at the given start when
        // x decreases.
        return cells.size() < 3;
    });
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.front(), std::make_pair(3, 0));
}

TEST(AIPathfindingBrush, TheBrushMaskFromItsRadius)
{
    const BitImage dot = makeDiscFootprint(0.4f);
    EXPECT_EQ(dot.getSizeX(), 1u);
    EXPECT_TRUE(dot.get(0, 0));
    // Radius 1 gives a 3 x 3 mask without its corners: an edge cell lies at distance 1 and is in,
    // a corner lies at about 1.41 and is out.
    const BitImage plus = makeDiscFootprint(1.0f);
    ASSERT_EQ(plus.getSizeX(), 3u);
    for (uint32_t z = 0; z < 3; ++z)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(plus.get(x, z), x == 1 || z == 1) << x << "," << z;
}

TEST_F(AIPathfindingTest, LineWalksAndPositionQueries)
{
    declare();
    block(20, 21, 0, 127);
    Vec2 last(-1, -1);
    // A line of zero length on a free cell is valid, and the last position is still written.
    EXPECT_TRUE(m_facade.traceValidLine(0, Vec2(5, 5), Vec2(5, 5), &last));
    EXPECT_EQ(last.x, 5.0f);
    // Columns 20 and 21 are blocked, so the last free cell on the way is 19.
    EXPECT_FALSE(m_facade.traceValidLine(0, Vec2(5, 5), Vec2(30, 5), &last));
    EXPECT_EQ(last.x, 19.0f);
    // When the start itself is blocked, the last position is that start. After a false result a
    // caller must not take it for a valid position.
    EXPECT_FALSE(m_facade.traceValidLine(0, Vec2(20, 5), Vec2(30, 5), &last));
    EXPECT_EQ(last.x, 20.0f);
    Vec2 found(-1, -1);
    // Walks on from a blocked start to the first free cell: 20 and 21 are skipped and 22 is found.
    EXPECT_TRUE(m_facade.findValidOnLine(0, Vec2(20, 5), Vec2(30, 5), found));
    EXPECT_EQ(found.x, 22.0f);
    // Vehicle -1 accepts the very cell that is blocked for vehicle 0. For a real vehicle a
    // position off the map, such as x = 128 where the last cell is 127, is not valid.
    EXPECT_TRUE(m_facade.isValidPosition(-1, ai::MapPos(20, 0, 5)));
    EXPECT_FALSE(m_facade.isValidPosition(0, ai::MapPos(20, 0, 5)));
    EXPECT_FALSE(m_facade.isValidPosition(0, ai::MapPos(128, 0, 5)));
}

TEST_F(AIPathfindingTest, TheClosestStrategicPosition)
{
    declare();
    ai::MapPos out;
    // No strategic areas yet: the rings reach every border and find none.
    block(0, 127, 0, 127);
    MessageCapture capture;
    // The starting point is itself one column outside the map, so this also covers a search that
    // begins beyond the border.
    EXPECT_FALSE(m_facade.getClosestStrategicPosition(0, ai::MapPos(128, 0, 3), out));
    EXPECT_TRUE(capture.contains(DTAssert, "StrategicMap doesn't have any valid cells"));
}

TEST(AIMainClock, StepsAddUpAndTheSharesAreChecked)
{
    // Made before the AI object, because the constructor can already raise messages.
    MessageCapture capture;
    AIMain main;
    EXPECT_EQ(AIMain::getInstance(), &main);
    EXPECT_EQ(IAITimer::getInstance(), &main);
    EXPECT_NE(IAIPathfinding::getInstance(), nullptr);
    EXPECT_FALSE(main.isActive());
    EXPECT_EQ(main.init(), "AIMain initiated.");
    EXPECT_TRUE(main.isActive());
    // getTime sums the steps while getFrameTime keeps the latest. 0.25 and 0.5 are exact in
    // binary, so exact comparison works.
    main.addTime(0.25f);
    main.addTime(0.5f);
    EXPECT_EQ(main.getTime(), 0.75f);
    EXPECT_EQ(main.getFrameTime(), 0.5f);
    main.resetClock();
    EXPECT_EQ(main.getTime(), 0.0f);
    EXPECT_GE(main.getElapsedTime(), 0.0);
    // Values outside 0 to 1 are dropped rather than clamped: the share stays 0.2 instead of
    // becoming 1 or 0. The bound 1.0 itself is accepted below.
    main.setSystemQuotient(1.5);
    main.setSystemQuotient(-0.1);
    EXPECT_EQ(main.getSystemQuotient(), 0.2);
    main.setSystemQuotient(1.0);
    EXPECT_EQ(main.getSystemQuotient(), 1.0);
    // The two numbers are weights: 3 / (3 + 1) = 0.75 for the bot manager. Weights of 0 and 0 have
    // no total to divide by, so they are refused and the other share stays 0.25.
    main.setComponentQuotients(3, 1);
    EXPECT_EQ(main.getBotManagerQuotient(), 0.75);
    main.setComponentQuotients(0, 0);
    EXPECT_EQ(main.getSAIQuotient(), 0.25);
    // Popping with nothing pushed gives 0, which a caller cannot tell from a pushed 0.
    EXPECT_EQ(main.popValue(), 0);
    main.pushValue(7);
    EXPECT_EQ(main.popValue(), 7);
    EXPECT_TRUE(main.restart());
    EXPECT_FALSE(main.isActive());
    EXPECT_EQ(main.getBotManagerQuotient(), 0.75);
    EXPECT_EQ(main.getSystemQuotient(), 0.2);
    EXPECT_TRUE(warned(capture, "System quotient must be in [0,1]"));
    EXPECT_TRUE(warned(capture, "Total cant be zero"));
}

TEST(AIMainClock, TheBotManagersShareOfATickLeavesSlackAndTheStrategicAIsPart)
{
    MessageCapture capture;
    AIMain main;
    main.init();
    // A world tick of 1/30 s: the AI may spend 0.2 of it.
    const double budget = (1.0 / 30.0) * main.getSystemQuotient();
    EXPECT_NEAR(budget * 1000.0, 6.667, 0.0005);
    // 6.667 ms x 0.95 = 6.333 ms: a twentieth is held back. With the strategic AI enabled a
    // further factor of 0.875 applies, giving 5.542 ms.
    EXPECT_NEAR(main.botManagerShare(budget) * 1000.0, 6.333, 0.0005);
    main.setSAIEnabled(true);
    EXPECT_NEAR(main.botManagerShare(budget) * 1000.0, 5.542, 0.0005);
    // The frame hands the bot manager that share of the step it was given.
    main.addTime(1.0f / 30.0f);
    main.update();
    EXPECT_NEAR(main.getLastBotManagerShare() * 1000.0, 5.542, 0.0005);
    main.setSAIEnabled(false);
    // The share before this was not 0, so the check shows that update computes it anew instead of
    // keeping the old one.
    main.addTime(0.0f);
    main.update();
    EXPECT_EQ(main.getLastBotManagerShare(), 0.0) << "a step of 0 gives a share of 0";
    // The sign is dropped: -2 is stored as 2.
    main.setBotStatisticUpdateSpeed(-2.0);
    EXPECT_EQ(main.getBotStatisticUpdateSpeed(), 2.0);
    main.setSAIEnabled(true);
    EXPECT_TRUE(main.restart());
    EXPECT_FALSE(main.isSAIEnabled());
    EXPECT_EQ(main.getBotStatisticUpdateSpeed(), 3.0);
}

TEST(AIMainClock, WithoutAWorldSizeTheGeometryStays)
{
    GeometryScope geometry(7, 7);
    MessageCapture capture;
    {
        // The inner scope ends the object's life before the instance checks below; its destructor
        // must clear both global pointers.
        AIMain main; // the AI settings are not set up here: sizes 0
        EXPECT_TRUE(capture.contains(DTAssert, "World map size X has not been correctly set before AI init!"));
        EXPECT_EQ(AI::getMapAxisX().log2, 7);
    }
    EXPECT_EQ(AIMain::getInstance(), nullptr);
    EXPECT_EQ(IAITimer::getInstance(), nullptr);
}

} // namespace

namespace {

TEST(AIMeshLoaderNames, UpToTheLastUnderscoreThenA1)
{
    // Only the part after the last underscore is replaced, so tank_hull survives whole. A name
    // without an underscore is kept and extended.
    EXPECT_EQ(AIMeshLoader::aiMeshName("tank_hull_lod0"), "tank_hull_a1");
    EXPECT_EQ(AIMeshLoader::aiMeshName("crate"), "crate_a1");
}

TEST(AIMeshLoaderNames, AMissingMeshIsTriedOnce)
{
    // No file is put into this store, so the mesh cannot be found.
    halvo::test::MemoryFiles files;
    MessageCapture capture;
    AIMeshLoader loader;
    EXPECT_EQ(IAIMeshLoader::getInstance(), &loader);
    EXPECT_EQ(loader.loadMesh("tank_a1"), nullptr);
    EXPECT_EQ(loader.loadMesh("tank_a1"), nullptr);
    // The message belongs to the attempt and appears although the result was null. Seeing it once
    // after two calls shows that the failure is remembered.
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Loaded AIMesh: tank_a1"});
    EXPECT_EQ(loader.loadMesh("../Settings/secret"), nullptr);
    EXPECT_TRUE(warned(capture, "Refused AI mesh name ../Settings/secret"));
}

} // namespace

namespace {

TEST(AIDebugRendererLifetimes, PrimitivesGoWhenTheirTimeIsUp)
{
    FakeAITimer timer;
    AIDebugRenderer renderer;
    EXPECT_EQ(IAIDebugRenderer::getInstance(), &renderer);
    // A lifetime of 0 and a clock still at 0: the line outlives an update until time moves on.
    renderer.addLine(Vec3(0, 0, 0), Vec3(1, 0, 0), 0xFFFFFFFF, 0.0f);
    renderer.addPath({Vec3(0, 0, 0), Vec3(1, 0, 0)}, 0x00FFFF00, 0.2f, 0.0f);
    renderer.addPath({Vec3(0, 0, 0)}, 0x00FFFF00, 0.2f, 5.0f);
    renderer.addCircle(Vec3(0, 0, 0), 1.0f, 0xFFFFFFFF, 5.0f);
    renderer.update(); // no time has passed
    EXPECT_EQ(renderer.getLines().size(), 1u);
    EXPECT_EQ(renderer.getPaths().size(), 2u);
    timer.time = 1.0;
    renderer.update(); // the line's time is up; a path for one frame waits for its frame
    EXPECT_TRUE(renderer.getLines().empty());
    EXPECT_EQ(renderer.getPaths().size(), 2u);
    // Only after being rendered once may the path with lifetime 0 be removed by the next update.
    renderer.render();
    renderer.update();
    EXPECT_EQ(renderer.getPaths().size(), 1u);
    renderer.addText(Vec3(0, 0, 0), "bot", 0xFFFFFFFF, 1.0f);
    // The text and the circle still had time left at 1.0, so it is the reset that removes them.
    EXPECT_TRUE(renderer.reset());
    EXPECT_TRUE(renderer.getTexts().empty());
    EXPECT_TRUE(renderer.getCircles().empty());
    EXPECT_EQ(renderer.getPaths().size(), 1u); // reset keeps the paths
    timer.time = 6.5;
    renderer.update();
    EXPECT_TRUE(renderer.getPaths().empty());
    renderer.setEnabled(false);
    // While disabled, an added line is dropped at once, whatever its lifetime.
    renderer.addLine(Vec3(0, 0, 0), Vec3(1, 0, 0), 0xFFFFFFFF, 9.0f);
    EXPECT_TRUE(renderer.getLines().empty());
    // The segment count is capped: 200 gives 170, while small counts pass through unchanged.
    EXPECT_EQ(AIDebugRenderer::ribbonSegments(200), 170);
    EXPECT_EQ(AIDebugRenderer::ribbonSegments(1), 1);
}

} // namespace
