// The strategic map: areas and their slots per cell, the slot map, links
// between neighbouring cells, the reachable area positions, its file (and
// the checks a downloaded one passes), and the strategic search over it.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AIPathFinding/AStarLocalSearch.h"
#include "AIPathFinding/AStarStrategicSearch.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "Engine/Geom/FlatTerrain.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::GeometryScope;
using halvo::test::MemoryFiles;
using halvo::test::MessageCapture;

namespace {

constexpr const char* c_folder = "Levels/Test/Pathfinding/";

// Rows of level 0 with walls: each {x0, x1, z0, z1} block is blocked.
std::vector<std::string> walls(int32_t width, int32_t height, const std::vector<std::vector<int32_t>>& blocks)
{
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
    for (const auto& b : blocks)
        for (int32_t z = b[2]; z <= b[3]; ++z)
            for (int32_t x = b[0]; x <= b[1]; ++x)
                rows[size_t(z)][size_t(x)] = '#';
    return rows;
}

class StrategicMapTest : public ::testing::Test {
protected:
    ~StrategicMapTest() override { m_terrain->release(); }

    // A map of 2^log2X by 2^log2Z units, levels 0 to maxLevel, walls drawn, generated.
    StrategicMap& make(int32_t log2X, int32_t log2Z, uint32_t maxLevel, const std::vector<std::string>& rows = {})
    {
        m_strategic.reset();
        m_vehicle.reset();
        m_geometry = std::make_unique<GeometryScope>(log2X, log2Z);
        m_map = std::make_unique<LocalMap>("WalkerMap", m_terrain, false, 1.0f, 45.0f, 0, maxLevel, log2X, log2Z);
        halvo::test::drawLevels(*m_map, rows);
        m_vehicle = std::make_unique<Vehicle>("Walker", m_map.get(), 0);
        m_strategic = std::make_unique<StrategicMap>("Walker", m_vehicle.get(), log2X, log2Z);
        m_strategic->generate();
        return *m_strategic;
    }
    const StrategicCell& cell(int32_t x, int32_t z) { return m_strategic->constCellInMap(ai::MapPos(x, 0, z)); }

    halvo::test::FakeAITimer m_timer;
    std::unique_ptr<GeometryScope> m_geometry;
    halvo::test::FlatTerrain* m_terrain = new halvo::test::FlatTerrain(0.0f, 0, -50.0f);
    std::unique_ptr<LocalMap> m_map;
    std::unique_ptr<Vehicle> m_vehicle;
    std::unique_ptr<StrategicMap> m_strategic;
};

TEST_F(StrategicMapTest, OpenGroundOneAreaAtTheCentreOfItsCoarsestCellAndLinkedAlongX)
{
    StrategicMap& map = make(7, 6, 5);
    EXPECT_EQ(map.getWidth(), 2);
    EXPECT_EQ(map.getHeight(), 1);
    EXPECT_EQ(m_vehicle->getStrategicMap(), &map);
    EXPECT_TRUE(cell(0, 0).isUsed(0));
    EXPECT_EQ(cell(0, 0).getAreaCount(), 1);
    EXPECT_EQ(map.getAreaPosition(ai::MapPos(10, 0, 10), 0), ai::MapPos(48, 0, 48));
    EXPECT_EQ(map.getAreaPosition(ai::MapPos(70, 0, 10), 0), ai::MapPos(112, 0, 48));
    EXPECT_EQ(cell(0, 0).links, 1u << 16);
    EXPECT_EQ(cell(64, 0).links, 0u);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(3, 0, 60)), 0);
}

TEST_F(StrategicMapTest, AWallSplitsACellTheLargerRegionTakesSlotZero)
{
    // Left of the wall 48 x 64 pixels, right of it 15 x 64; a blocked cell beside.
    StrategicMap& map = make(7, 6, 3, walls(128, 64, {{48, 48, 0, 63}, {64, 127, 0, 63}}));
    EXPECT_EQ(cell(0, 0).getAreaCount(), 2);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(10, 0, 10)), 0);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(56, 0, 10)), 1);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(48, 0, 10)), -1);
    EXPECT_EQ(cell(64, 0).getAreaCount(), 0);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(100, 0, 10)), -1);
    EXPECT_EQ(cell(0, 0).links, 0u);
}

TEST_F(StrategicMapTest, SixRegionsOverflowTheFourLargestKeepSlots)
{
    MessageCapture capture;
    StrategicMap& map =
        make(6, 6, 3, walls(64, 64, {{10, 11, 0, 63}, {20, 21, 0, 63}, {30, 31, 0, 63}, {40, 41, 0, 63}, {50, 51, 0, 63}}));
    EXPECT_TRUE(capture.contains(DTWarning, "MORE THAN 4 AREAS IN A STRATEGIC CELL: 0 0"));
    EXPECT_TRUE(cell(0, 0).hasOverflow());
    EXPECT_EQ(cell(0, 0).getAreaCount(), 4);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(56, 0, 5)), 0); // 12 wide
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(4, 0, 5)), 1);  // 10 wide
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(44, 0, 5)), 2); // the 8 wide, the last found first
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(34, 0, 5)), 3);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(24, 0, 5)), -1);
    EXPECT_EQ(map.getStrategicCellInfoNo(ai::MapPos(14, 0, 5)), -1);
}

// A bounded search keeps the slot of the area its goal lies in, as the
// strategic map answers it; a goal in no area, or in one the slot map names
// with a slot its cell does not use, gets -1 and the assertion.
TEST_F(StrategicMapTest, ABoundedSearchKnowsTheAreaSlotOfItsGoal)
{
    // Six regions in the left cell (the two narrowest without a slot), two in the right one.
    StrategicMap& map = make(7, 6, 3,
                             walls(128, 64, {{10, 11, 0, 63}, {20, 21, 0, 63}, {30, 31, 0, 63}, {40, 41, 0, 63},
                                             {50, 51, 0, 63}, {112, 112, 0, 63}}));
    // The slot map says 3 at a position of the right cell's first area.
    map.getInfoMap().setPixel(70, 10, 3);
    ASSERT_EQ(map.getStrategicCellInfoNo(ai::MapPos(70, 0, 10)), 3);
    ASSERT_FALSE(cell(64, 0).isUsed(3));
    const struct {
        ai::MapPos goal;
        int32_t slot;
    } cases[] = {{{56, 0, 5}, 0}, {{4, 0, 50}, 1}, {{44, 0, 30}, 2}, {{24, 0, 5}, -1}, {{70, 0, 10}, -1},
                 {{120, 0, 40}, 1}};
    for (const auto& c : cases) {
        MessageCapture capture;
        AStarLocalSearch search;
        search.setUpBounded(m_vehicle.get(), c.goal, c.goal, ai::MapPos(0, 0, 0), ai::MapPos(128, 0, 64));
        EXPECT_EQ(search.getCellInfoNo(), c.slot) << c.goal;
        if (c.slot >= 0) {
            EXPECT_EQ(map.getStrategicCellInfoNo(c.goal), c.slot) << c.goal;
        }
        bool asserted = false;
        for (const halvo::test::CapturedMessage& m : capture.messages())
            asserted = asserted || (m.type == DTAssert && m.expression == "mCellInfoNo >= 0");
        EXPECT_EQ(asserted, c.slot < 0) << c.goal;
    }
}

TEST_F(StrategicMapTest, CollectAreaPositionsWalksTheLinksAndLeavesNoMark)
{
    StrategicMap& map = make(7, 7, 5);
    std::list<ai::MapPos> found;
    map.collectAreaPositions(ai::MapPos(100, 0, 100), found, 0.0f);
    EXPECT_TRUE(found.empty());
    map.collectAreaPositions(ai::MapPos(100, 0, 100), found, 1000.0f);
    // The start cell is not marked before the walk: the cell below it links
    // back and visits it again.
    const std::list<ai::MapPos> expected = {{112, 0, 112}, {112, 0, 48}, {112, 0, 112}, {48, 0, 112}};
    EXPECT_EQ(found, expected);
    for (int32_t slot = 0; slot < 4; ++slot)
        for (const int32_t x : {0, 64})
            for (const int32_t z : {0, 64})
                EXPECT_FALSE(cell(x, z).isVisited(slot));
    // A radius that ends the walk at the first position beyond it.
    found.clear();
    map.collectAreaPositions(ai::MapPos(112, 0, 112), found, 10.0f);
    EXPECT_EQ(found.size(), 3u);
}

TEST_F(StrategicMapTest, SavedMapLoadsBackIntoAFreshOne)
{
    MemoryFiles files;
    StrategicMap& map = make(7, 6, 5);
    ASSERT_TRUE(map.saveAIMaps(c_folder));
    const std::string bytes = files.get(std::string(c_folder) + "Walker.raw");
    ASSERT_EQ(bytes.size(), 8u + 2u * 16u);
    EXPECT_EQ(bytes.substr(0, 8), halvo::test::words({2, 1}));
    EXPECT_FALSE(files.get(std::string(c_folder) + "WalkerInfo.raw").empty());
    StrategicMap copy("Walker", m_vehicle.get(), 7, 6);
    ASSERT_TRUE(copy.loadAIMaps(c_folder));
    EXPECT_EQ(copy.constCellInMap(ai::MapPos(0, 0, 0)).links, 1u << 16);
    EXPECT_EQ(copy.getStrategicCellInfoNo(ai::MapPos(70, 0, 10)), 0);
}

TEST_F(StrategicMapTest, ADownloadedFileIsCheckedBeforeItIsTaken)
{
    MemoryFiles files;
    StrategicMap& map = make(7, 6, 5, walls(128, 64, {{100, 127, 40, 63}}));
    ASSERT_TRUE(map.saveAIMaps(c_folder));
    const std::string path = std::string(c_folder) + "Walker.raw";
    const std::string good = files.get(path);
    struct Case {
        const char* what;
        std::string bytes;
        int type;
        const char* message;
    };
    std::string outward = good; // the right cell links on along x, out of the map
    outward[8 + 16 + 2] = char(1);
    std::string blocked = good; // the right cell's slot 0 on the wall
    blocked[8 + 16 + 4] = char(40);
    blocked[8 + 16 + 5] = char(50);
    const Case cases[] = {
        {"another size", halvo::test::words({4, 1}) + good.substr(8), DTAssert,
         "Wrong StrategicMap format: Walker. Must generate new maps. Press ignore!!!"},
        {"cut short", good.substr(0, good.size() - 1), DTWarning, "Refused StrategicMap file Walker.raw"},
        {"too long", good + "x", DTWarning, "Refused StrategicMap file Walker.raw"},
        {"link outside", outward, DTWarning, "links outside the map"},
        {"blocked slot", blocked, DTWarning, "lies on a blocked position"},
        {"header only", good.substr(0, 5), DTAssert, "Wrong StrategicMap format"},
    };
    for (const Case& c : cases) {
        files.put(path, c.bytes);
        StrategicMap copy("Walker", m_vehicle.get(), 7, 6);
        MessageCapture capture;
        EXPECT_FALSE(copy.loadAIMaps(c_folder)) << c.what;
        bool seen = false;
        for (const std::string& text : capture.texts(c.type))
            seen = seen || text.find(c.message) != std::string::npos;
        EXPECT_TRUE(seen) << c.what;
        EXPECT_EQ(copy.constCellInMap(ai::MapPos(0, 0, 0)).links, 0u) << c.what;
        EXPECT_FALSE(copy.constCellInMap(ai::MapPos(0, 0, 0)).isUsed(0)) << c.what;
    }
}

class StrategicSearchTest : public StrategicMapTest {
protected:
    std::vector<ai::MapPos> search(const ai::MapPos& from, const ai::MapPos& to, float radius = 0.0f)
    {
        AStarStrategicSearch search;
        ai::MapPos start = from, goal = to;
        start.y = m_strategic->getStrategicCellInfoNo(from);
        goal.y = m_strategic->getStrategicCellInfoNo(to);
        search.setUp(m_vehicle.get(), start, goal, radius, ai::MapPos(), ai::MapPos());
        AStar engine;
        if (!engine.searchToEnd(&search))
            return {};
        ai::MapPos points[64];
        const int32_t count = engine.getPath(points, 64);
        return std::vector<ai::MapPos>(points, points + count);
    }
};

TEST_F(StrategicSearchTest, TheSameAreaIsOnePosition)
{
    make(7, 7, 5);
    const std::vector<ai::MapPos> expected = {{48, 0, 48}};
    EXPECT_EQ(search(ai::MapPos(3, 0, 3), ai::MapPos(60, 0, 60)), expected);
}

TEST_F(StrategicSearchTest, TwoSlotsOfOneCellJoinThroughTheNeighbours)
{
    // The lower left cell split by a wall: from its left part up into the
    // cell above and back down into its right part (the -z step needs the
    // right part's link upward).
    make(7, 7, 3, walls(128, 128, {{40, 41, 0, 63}}));
    MessageCapture capture;
    const std::vector<ai::MapPos> path = search(ai::MapPos(10, 0, 10), ai::MapPos(50, 0, 10));
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path.front().y, 0);
    EXPECT_LT(path.front().x, 40);
    EXPECT_GE(path[1].z, 64);
    EXPECT_LT(path[1].x, 64);
    EXPECT_EQ(path.back().y, 1);
    EXPECT_GT(path.back().x, 41);
    EXPECT_LT(path.back().z, 64);
    for (const halvo::test::CapturedMessage& m : capture.messages())
        EXPECT_NE(m.type, DTAssert) << m.expression << " " << m.text;
}

TEST_F(StrategicSearchTest, NoLinkNoPath)
{
    make(7, 6, 3, walls(128, 64, {{63, 64, 0, 63}}));
    EXPECT_TRUE(search(ai::MapPos(10, 0, 10), ai::MapPos(100, 0, 10)).empty());
}

} // namespace
