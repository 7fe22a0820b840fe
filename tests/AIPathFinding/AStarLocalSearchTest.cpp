// The local search over a vehicle's cell maps: snapping to levels, the
// successors of a cell (coarser, same level, split edges) and their costs,
// the goal tests of the four kinds, free rectangles, obstacles and the way
// out of them, and whole searches on open ground.
#include <bit>
#include <cmath>

#include "AIPathFinding/AStarLocalSearch.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/Vehicle.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/Math/Random.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::FakeAITimer;
using halvo::test::GeometryScope;
using halvo::test::MessageCapture;

namespace {

struct Successor {
    ai::MapPos pos;
    int32_t level;
    float cost;
    bool operator==(const Successor& o) const { return pos.x == o.pos.x && pos.z == o.pos.z && level == o.level && cost == o.cost; }
};

std::ostream& operator<<(std::ostream& out, const Successor& s)
{
    return out << "(" << s.pos.x << ", " << s.pos.z << ") L" << s.level << " cost " << s.cost;
}

class LocalSearchTest : public ::testing::Test {
protected:
    LocalSearchTest() { sharedRandom.setState(20260101); }
    ~LocalSearchTest() override { m_terrain->release(); }

    // A map of 64 x 64 units with levels min..max drawn from rows.
    void makeMap(uint32_t minLevel, uint32_t maxLevel, const std::vector<std::string>& rows = {})
    {
        m_vehicle.reset();
        m_map = std::make_unique<LocalMap>("Walker", m_terrain, false, 1.0f, 45.0f, minLevel, maxLevel, 6, 6);
        halvo::test::drawLevels(*m_map, rows);
        m_vehicle = std::make_unique<Vehicle>("Walker", m_map.get(), int32_t(minLevel));
    }
    // The successors of a node of the level at the position, from a point search to the goal.
    std::vector<Successor> successors(const ai::MapPos& at, int32_t level, const ai::MapPos& goal = {60, 0, 60})
    {
        AStarLocalSearch search;
        search.setUp(m_vehicle.get(), at, goal, 0.0f, 0.0f);
        SearchNode start, goalNode;
        search.initGoalNode(&goalNode);
        search.initStartNode(&start);
        SearchNode node;
        node.mPos = ai::MapPos(at.x, std::bit_cast<int32_t>(m_terrain->height), at.z);
        node.mUniqueValue = level;
        std::vector<SearchNode> slots(256);
        std::vector<SearchNode*> pointers;
        for (SearchNode& slot : slots)
            pointers.push_back(&slot);
        float costs[256];
        const int32_t count = search.expand(&node, pointers.data(), costs);
        std::vector<Successor> out;
        for (int32_t i = 0; i < count; ++i)
            out.push_back({slots[size_t(i)].mPos, slots[size_t(i)].mUniqueValue, costs[i]});
        return out;
    }
    std::vector<ai::MapPos> path(AStar& engine)
    {
        ai::MapPos points[512];
        const int32_t count = engine.getPath(points, 512);
        return std::vector<ai::MapPos>(points, points + std::max(count, 0));
    }

    GeometryScope m_geometry{6, 6};
    FakeAITimer m_timer;
    halvo::test::FlatTerrain* m_terrain = new halvo::test::FlatTerrain(0.0f, 0, -50.0f);
    std::unique_ptr<LocalMap> m_map;
    std::unique_ptr<Vehicle> m_vehicle;
};

} // namespace

TEST_F(LocalSearchTest, VehiclesCostFinerLevelsMoreAndTakeTheirLevelsFromTheMap)
{
    makeMap(1, 3);
    EXPECT_EQ(m_vehicle->getMinSearchLevel(), 1);
    EXPECT_EQ(m_vehicle->getMaxSearchLevel(), 3);
    EXPECT_EQ(m_vehicle->getMinLevelMap(), m_map->getLevelMap(1));
    for (size_t level = 0; level <= 3; ++level)
        EXPECT_EQ(m_vehicle->getLocalLevelCost(level), 3 - int32_t(level));
    m_vehicle->setLocalLevelCost({7, 6, 5, 4, 3, 2});
    EXPECT_EQ(m_vehicle->getLocalLevelCost(3), 4);
    MessageCapture capture;
    EXPECT_EQ(m_vehicle->getLocalLevelCost(4), 0);
    EXPECT_EQ(capture.messages().size(), 1u);
}

TEST_F(LocalSearchTest, FindLevelSnapsToTheCentreOfTheCoarsestFreeCell)
{
    makeMap(0, 2, {"", "", "", "", "", "......#"});
    const struct {
        ai::MapPos at;
        int32_t level;
        ai::MapPos snapped;
    } cases[] = {
        {{9, 7, 9}, 2, {10, 0, 10}},
        {{5, 7, 5}, 1, {5, 0, 5}},   // its level-2 cell holds the blocked unit (6, 5)
        {{7, 3, 4}, 0, {7, 0, 4}},   // level-1 cell (6, 4) is blocked too: level 0, only y cleared
        {{6, 0, 5}, -1, {6, 0, 5}},  // the blocked unit
    };
    for (const auto& c : cases) {
        ai::MapPos pos = c.at;
        EXPECT_EQ(AStarLocalSearch::findLevel(m_vehicle.get(), pos), c.level) << c.at;
        EXPECT_EQ(pos, c.snapped) << c.at;
    }
}

TEST_F(LocalSearchTest, EqualLevelsGiveFourDirectionsAndOneSuccessorEach)
{
    makeMap(0, 0);
    AStarLocalSearch search;
    search.setUp(m_vehicle.get(), {10, 0, 10}, {20, 0, 20}, 0.0f, 0.0f);
    EXPECT_EQ(search.getDirectionCount(), 4);
    EXPECT_EQ(search.getIterationLimit(), 16382);
    const std::vector<Successor> next = successors({10, 0, 10}, 0);
    EXPECT_EQ(next, (std::vector<Successor>{
                        {{10, 0, 11}, 0, 16}, {{11, 0, 10}, 0, 16}, {{10, 0, 9}, 0, 16}, {{9, 0, 10}, 0, 16}}));
    makeMap(0, 3);
    search.setUp(m_vehicle.get(), {10, 0, 10}, {20, 0, 20}, 0.0f, 0.0f);
    EXPECT_EQ(search.getDirectionCount(), 32);
}

TEST_F(LocalSearchTest, ACellOnAFaceOfItsBlockStepsIntoTheNextCoarserBlock)
{
    makeMap(0, 2);
    // (3, 1) lies on the +x face of level-2 block (0, 0) and of level-1 block (2, 0).
    const std::vector<Successor> onFace = successors({3, 0, 1}, 0);
    ASSERT_EQ(onFace.size(), 4u);
    EXPECT_EQ(onFace[1], (Successor{{6, 0, 2}, 2, (0 + 4) * 16}));
    // (2, 1) touches no +x face above level 0: its +x step stays on level 0.
    const std::vector<Successor> inside = successors({2, 0, 1}, 0);
    EXPECT_EQ(inside[1], (Successor{{3, 0, 1}, 0, (2 + 1) * 16}));
    // Nor any -z face: (2, 1) is no bottom cell of its level-1 or level-2 block.
    EXPECT_EQ(inside[2], (Successor{{2, 0, 0}, 0, (2 + 1) * 16}));
}

TEST_F(LocalSearchTest, ABlockedNeighbourSplitsTheFacingEdgeDepthFirstAndSplitStepsClimbFromZero)
{
    m_terrain->height = 2.0f;
    makeMap(0, 2, {"", "", "", ".....#"});
    const std::vector<Successor> next = successors({2, 0, 2}, 2);
    // +z: same level (2, 6); +x: level-2 cell (4..7, 0..3) and level-1 cell (4..5, 2..3) are blocked.
    const float climb = std::nearbyint(16.0f * 3.0f * 2.0f);
    EXPECT_EQ(next, (std::vector<Successor>{{{2, 0, 6}, 2, (0 + 4) * 16},
                                            {{5, 0, 1}, 1, (1 + 2) * 16 + climb},
                                            {{4, 0, 2}, 0, (2 + 1) * 16 + climb},
                                            {{4, 0, 3}, 0, (2 + 1) * 16 + climb}}));
}

TEST_F(LocalSearchTest, SlopeAndClimbAddToTheStepCostInSixteenths)
{
    makeMap(0, 1);
    class Hill : public halvo::test::FlatTerrain {
    public:
        Hill() : FlatTerrain(0.0f, 0, -50.0f) {}
        float getHeightAndNormal(float x, float, Vec3& normal) override
        {
            normal = Vec3(0.6f, 0.8f, 0.0f);
            return x * 0.5f;
        }
        float getHeight(float x, float) override { return x * 0.5f; }
    } hill;
    m_map = std::make_unique<LocalMap>("Hill", &hill, false, 1.0f, 45.0f, 0, 1, 6, 6);
    m_vehicle = std::make_unique<Vehicle>("Hill", m_map.get(), 0);
    AStarLocalSearch search;
    search.setUp(m_vehicle.get(), {11, 0, 11}, {41, 0, 11}, 0.0f, 0.0f);
    SearchNode goal, start;
    search.initGoalNode(&goal);
    search.initStartNode(&start);
    EXPECT_EQ(std::bit_cast<float>(start.mPos.y), 5.5f);
    EXPECT_EQ(search.heuristic(&start), 30 + 3 * 15);
    std::vector<SearchNode> slots(4);
    SearchNode* pointers[4] = {&slots[0], &slots[1], &slots[2], &slots[3]};
    float costs[4];
    ASSERT_EQ(search.expand(&start, pointers, costs), 4);
    // +x to level-1 cell (12, 10) centre (13, 11): climb 1, tilt (1 - 0.8)^2 = 0.04.
    EXPECT_EQ(slots[1].mPos.x, 13);
    EXPECT_EQ(costs[1], float((0 + 2) * 16) + std::nearbyint(16.0f * (3.0f * 1.0f + 7.0f * 0.04f)));
    EXPECT_EQ(slots[1].mEstimate, 16 * (28 + 3 * 14));
}

TEST_F(LocalSearchTest, ANodeInTheGoalCellEndsOnTheExactGoalAndLevelZeroGoalsNeedTheRadius)
{
    makeMap(0, 2, {"", "", "", "", "", "", "", "", "", "", "", ".........#"});
    AStar engine;
    AStarLocalSearch search;
    search.setUp(m_vehicle.get(), {2, 0, 2}, {29, 0, 17}, 0.0f, 0.0f);
    ASSERT_TRUE(engine.searchToEnd(&search));
    std::vector<ai::MapPos> points = path(engine);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), ai::MapPos(2, std::bit_cast<int32_t>(0.0f), 2));
    EXPECT_EQ(points.back(), ai::MapPos(29, 0, 17)) << "the exact goal, not its cell centre (30, 18)";

    // (8, 11) is free only on level 0 (its coarser cells hold the blocked (9, 11)): only the
    // radius rule, with radius 0 a level-0 node on it, reaches it.
    search.setUp(m_vehicle.get(), {2, 0, 2}, {8, 0, 11}, 0.0f, 0.0f);
    ASSERT_TRUE(engine.searchToEnd(&search));
    points = path(engine);
    EXPECT_EQ(points.back().x, 8);
    EXPECT_EQ(points.back().z, 11);
}

TEST_F(LocalSearchTest, AFreeRectangleGrowsAroundTheGoalAndKindThreeNeverExpands)
{
    // A corridor from x 8 to 23 between walls at z 7 and z 12.
    std::vector<std::string> rows(64, std::string(64, '.'));
    for (int x = 0; x < 64; ++x)
        rows[7][size_t(x)] = rows[12][size_t(x)] = '#';
    makeMap(0, 2, rows);
    ai::MapPos min, max;
    ASSERT_TRUE(AStarLocalSearch::findFreeRect(m_vehicle.get(), {20, 0, 9}, min, max));
    // Level-2 cells (4 units): the corridor's cells 8..11 in z, the whole map in x, widened by a cell.
    EXPECT_EQ(min, ai::MapPos(-4, 0, 4));
    EXPECT_EQ(max, ai::MapPos(68, 0, 16));
    AStarLocalSearch rect;
    rect.setUpFreeRect(m_vehicle.get(), {20, 0, 9}, {20, 0, 9});
    EXPECT_EQ(rect.getKind(), 3);
    ai::MapPos rectMin, rectMax;
    rect.getFreeRect(rectMin, rectMax);
    EXPECT_EQ(rectMin, min);
    EXPECT_EQ(rectMax, max);
    AStar engine;
    EXPECT_TRUE(engine.searchToEnd(&rect)) << "the start lies in the rectangle";
    EXPECT_EQ(path(engine).size(), 1u);
    rect.setUpFreeRect(m_vehicle.get(), {20, 0, 40}, {20, 0, 9});
    MessageCapture capture;
    EXPECT_FALSE(engine.searchToEnd(&rect)) << "kind 3 never expands";
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"Real error"});

    makeMap(0, 0); // open ground, one unit a step: 32 tries grow 8 units a side
    ASSERT_TRUE(AStarLocalSearch::findFreeRect(m_vehicle.get(), {32, 0, 32}, min, max));
    EXPECT_EQ(min, ai::MapPos(23, 0, 23));
    EXPECT_EQ(max, ai::MapPos(42, 0, 42));

    std::vector<std::string> walled(64, std::string(64, '#'));
    makeMap(0, 2, walled);
    EXPECT_FALSE(AStarLocalSearch::findFreeRect(m_vehicle.get(), {20, 0, 9}, min, max));
}

TEST_F(LocalSearchTest, ObstaclesKeepTheSearchOutAndAStartInsideOneIsMovedOut)
{
    makeMap(0, 2);
    AStarLocalSearch search;
    ai::MapPos start(30, 0, 30);
    EXPECT_FALSE(search.setUpWithObstacles(m_vehicle.get(), start, {31, 0, 31}, {Vec3(30, 30, 5)}, 0.0f, 0.0f))
        << "the goal lies inside";
    EXPECT_TRUE(search.setUpWithObstacles(m_vehicle.get(), start, {50, 0, 30}, {Vec3(30, 30, 5)}, 1.0f, 0.0f));
    EXPECT_EQ(search.getKind(), 1);
    ASSERT_EQ(search.getObstacles().size(), 1u);
    EXPECT_EQ(search.getObstacles()[0].diagonal, 7);
    EXPECT_FALSE(search.getObstacles()[0].contains(start.x, start.z)) << start;
    EXPECT_NE(start, ai::MapPos(30, 0, 30));
    EXPECT_LE(std::abs(start.x - 30) + std::abs(start.z - 30), 7);

    AStar engine;
    ASSERT_TRUE(engine.searchToEnd(&search));
    for (const ai::MapPos& p : path(engine))
        EXPECT_FALSE(search.getObstacles()[0].contains(p.x, p.z)) << p;

    std::vector<std::string> walled(64, std::string(64, '#'));
    walled[30][30] = '.';
    makeMap(0, 2, walled);
    ai::MapPos trapped(30, 0, 30);
    EXPECT_TRUE(search.setUpWithObstacles(m_vehicle.get(), trapped, {30, 0, 40}, {Vec3(30, 30, 5)}, 0.0f, 0.0f));
    EXPECT_EQ(trapped, ai::MapPos(30, 0, 30)) << "no free cell outside: the start stays";
}

TEST_F(LocalSearchTest, ABoundedSearchKeepsToItsRectangle)
{
    makeMap(0, 2);
    AStarLocalSearch search;
    search.setUpBounded(m_vehicle.get(), {2, 0, 2}, {60, 0, 2}, {0, 0, 0}, {64, 0, 8});
    EXPECT_EQ(search.getKind(), 2);
    EXPECT_EQ(search.getGoalRadius(), 2);
    AStar engine;
    ASSERT_TRUE(engine.searchToEnd(&search));
    for (const ai::MapPos& p : path(engine))
        EXPECT_LT(p.z, 8) << p;
}

TEST_F(LocalSearchTest, OnOpenGroundACornerSearchNeedsNoReopenedNodes)
{
    // Equal levels: every staircase between the corners costs the same. With
    // closed nodes reopened for equal costs the search runs out of iterations.
    makeMap(0, 0);
    AStar engine;
    AStarLocalSearch search;
    search.setUp(m_vehicle.get(), {1, 0, 1}, {62, 0, 62}, 0.0f, 0.0f);
    for (int32_t state : {1, 2, 3}) {
        sharedRandom.setState(state);
        ASSERT_TRUE(engine.searchToEnd(&search));
        EXPECT_LE(engine.getNodeCount(), 64 * 64 + 8);
        const std::vector<ai::MapPos> points = path(engine);
        ASSERT_EQ(points.size(), 61u * 2 + 1) << "a shortest staircase";
        EXPECT_EQ(points.back(), ai::MapPos(62, 0, 62));
    }
}

TEST_F(LocalSearchTest, OnOpenGroundTheDemoCornerSearchStaysWellWithinItsIterations)
{
    // Levels 0 to 2 over 512 x 512 units: with closed nodes reopened for
    // equal costs this search runs out of its 16382 iterations.
    GeometryScope large(9, 9);
    m_vehicle.reset();
    m_map = std::make_unique<LocalMap>("Walker", m_terrain, false, 1.0f, 45.0f, 0, 2, 9, 9);
    m_vehicle = std::make_unique<Vehicle>("Walker", m_map.get(), 0);
    AStar engine;
    AStarLocalSearch search;
    search.setUp(m_vehicle.get(), {2, 0, 2}, {506, 0, 506}, 0.0f, 0.0f);
    ASSERT_TRUE(engine.searchToEnd(&search));
    EXPECT_LT(engine.getNodeCount(), AStar::c_nodeLimit);
    const std::vector<ai::MapPos> points = path(engine);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), ai::MapPos(2, 0, 2));
    EXPECT_EQ(points.back(), ai::MapPos(506, 0, 506));
    EXPECT_EQ(points.size(), 2u * 126 + 1) << "level-2 steps of 4 units";
}
