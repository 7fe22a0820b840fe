// A bot's path caches on the real pathfinding facade: walks around walls,
// searched in budgeted steps through the facade's one resource.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AI/AIPathfinding.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/FacadePathQueries.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/Geom/ITerrain.h"
#include "support/TestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;

namespace {

class StandingBody final : public IBotPathBody {
public:
    bool getState(BotPathBodyState& out) override
    {
        out = BotPathBodyState();
        out.position = position;
        out.front = position;
        out.radius = 0.5f;
        out.hasPhysical = true;
        out.hasMobile = true;
        out.vehicle = 0;
        out.soldier = true;
        return true;
    }
    bool getLastValidPosition(Vec3&) override { return false; }
    // One obstacle, handle 7, standing still: a ring of outline points.
    bool describeObstacle(uint32_t handle, ObstacleDescription& d) override
    {
        if (handle != 7 || obstacleOutline.empty())
            return false;
        d = ObstacleDescription();
        d.radius = obstacleRadius;
        d.centre = obstacleOutline.front();
        d.outlineRadius = obstacleRadius;
        for (const Vec3& p : obstacleOutline)
            d.outline.emplace_back(p.x, p.z);
        return true;
    }
    bool getObstacleSpeed(uint32_t handle, float& speed) override
    {
        speed = 0.0f;
        return handle == 7;
    }
    uint32_t getTargetHandle() override { return 0; }
    uint32_t getStoredTargetHandle() override { return 0; }
    uint32_t getControlLinkHandle() override { return 0; }
    Waypoint* getWaypoint() override { return nullptr; }
    std::string getName() override { return "Walker"; }
    int32_t getBotIndex() override { return 0; }
    float getObstacleTimeout() override { return 10.0f; }
    float getObstacleSpeed() override { return 2.0f; }
    float getTime() override { return 0.0f; }
    Vec3 position{10.5f, 0.0f, 10.5f};
    std::vector<Vec3> obstacleOutline;
    float obstacleRadius = 0.0f;
};

class BotPathFacadeTest : public ::testing::Test {
protected:
    BotPathFacadeTest() { geom::setTerrain(m_terrain); }
    ~BotPathFacadeTest() override
    {
        geom::uninstallTerrain(m_terrain);
        m_terrain->release();
    }

    halvo::test::GeometryScope m_geometry{7, 7};
    halvo::test::FakeAITimer m_timer;
    halvo::test::FlatTerrain* m_terrain = new halvo::test::FlatTerrain(0.0f, 0, -50.0f);
    AIPathfinding m_facade;

    // The walker's maps with a wall two cells thick from (x, 0) to (x + 1,
    // zEnd), on both levels, and its strategic map made from them.
    bool walkerWithWall(int32_t x0, int32_t zEnd)
    {
        if (!m_facade.addSearchMap("WalkerMap", false, 1.0f, 45.0f, 1.0f, 0.5f, 1.5f, true, 0, 1) ||
            !m_facade.addSearchType("Walker", 0, 0))
            return false;
        LocalMap* map = m_facade.getVehicle(0)->getLocalMap();
        for (int32_t level = 0; level <= 1; ++level) {
            CellMap* cells = map->getLevelMap(level);
            cells->unshareBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
            for (int32_t z = 0; z <= zEnd; ++z)
                for (int32_t x = x0; x <= x0 + 1; ++x)
                    cells->setPixel(x & ~level, z & ~level, 1);
        }
        m_facade.getVehicle(0)->getStrategicMap()->generate();
        return true;
    }
};

TEST_F(BotPathFacadeTest, ASearchedPathLeadsAroundAWallToTheGoal)
{
    ASSERT_TRUE(walkerWithWall(30, 30));
    m_facade.setNAStarResources(1);
    StandingBody body;
    BotPathPlanner planner(body, FacadePathQueries::instance());
    ASSERT_TRUE(planner.requestPath(Vec3(110.5f, 0.0f, 10.5f), BotPathPlanner::PCLocal, 0.0f));
    bool searching = false, noFree = false;
    for (int i = 0; i < 40 && planner.cache(1).state != PathCache::SComplete; ++i)
        ASSERT_TRUE(planner.updatePath(0.5, searching, noFree)) << i;
    ASSERT_EQ(planner.cache(1).state, PathCache::SComplete);
    EXPECT_FALSE(planner.isSearching());
    EXPECT_EQ(m_facade.getNAStarResources(), 1);
    const ai::MapPos last = planner.cache(1).mLocal.back();
    EXPECT_EQ(last.x, 110);
    EXPECT_EQ(last.z, 10);
    // The way leads past the wall's end.
    int32_t farthest = 0;
    for (const ai::MapPos& p : planner.cache(1).mLocal)
        farthest = std::max(farthest, p.z);
    EXPECT_GT(farthest, 30);
    bool onLast = true;
    Vec3 point;
    ASSERT_TRUE(planner.getNextPathPoint(onLast, point));
    EXPECT_FALSE(onLast);
    // A second resource is free again: a new request can search at once.
    int32_t handle = -1;
    ASSERT_TRUE(m_facade.acquireResource(handle));
    m_facade.releaseResource(handle);
}

// A potential obstacle's circle lies across the straight way: the local
// search itself leads round it (smoothing alone would steer past it only
// as far as the look-ahead reaches), and a goal inside it fails the path.
TEST_F(BotPathFacadeTest, ALocalSearchLeadsRoundTheObstacleCirclesAndNotIntoThem)
{
    ASSERT_TRUE(walkerWithWall(120, 0));
    m_facade.setNAStarResources(1);
    StandingBody body;
    body.obstacleOutline = {Vec3(40.5f, 0.0f, 10.5f)};
    body.obstacleRadius = 5.5f;
    BotPathPlanner planner(body, FacadePathQueries::instance());
    ASSERT_TRUE(planner.addPotentialObstacle(7));
    ASSERT_EQ(planner.getObstacleCircles().size(), 1u);
    const float radius = planner.getObstacleCircles().front().radius;
    ASSERT_TRUE(planner.requestPath(Vec3(70.5f, 0.0f, 10.5f), BotPathPlanner::PCLocal, 0.0f));
    bool searching = false, noFree = false;
    for (int i = 0; i < 40 && planner.cache(1).state != PathCache::SComplete; ++i)
        ASSERT_TRUE(planner.updatePath(0.5, searching, noFree)) << i;
    ASSERT_EQ(planner.cache(1).state, PathCache::SComplete);
    const PathCache& c = planner.cache(1);
    EXPECT_EQ(c.mLocal.back(), ai::MapPos(70, 0, 10));
    // The search keeps out of the octagon round the circle: its cells lie
    // at least 4 cells (of the radius of 6) from the centre cell.
    ASSERT_FLOAT_EQ(radius, 6.0f);
    int32_t farthest = 0;
    for (size_t i = 0; i < c.mLocal.size(); ++i) {
        const int32_t dx = c.mLocal[i].x - 41, dz = c.mLocal[i].z - 11;
        EXPECT_GE(dx * dx + dz * dz, 16) << "point " << i << " " << c.mLocal[i].x << "/" << c.mLocal[i].z;
        farthest = std::max(farthest, std::abs(dz));
    }
    EXPECT_GE(farthest, 5) << "the way leads round the circle";
    // A goal in the circle: no way there.
    ASSERT_TRUE(planner.requestPath(Vec3(42.5f, 0.0f, 11.5f), BotPathPlanner::PCLocal, 0.0f));
    for (int i = 0; i < 40 && planner.cache(1).state != PathCache::SNone; ++i)
        planner.updatePath(0.5, searching, noFree);
    EXPECT_EQ(planner.cache(1).state, PathCache::SNone);
    EXPECT_FALSE(planner.isSearching());
}

// A wall through a whole strategic cell splits it in two areas; a goal in the
// smaller one (slot 1) is found through the next cell, and the strategic
// search is given the areas' slots, not the cells' 0.
TEST_F(BotPathFacadeTest, AGoalInTheSecondAreaOfASplitCellIsSearchedAsThatArea)
{
    ASSERT_TRUE(walkerWithWall(40, 63));
    StrategicMap* strategic = m_facade.getVehicle(0)->getStrategicMap();
    ASSERT_EQ(strategic->getStrategicCellInfoNo(ai::MapPos(10, 0, 10)), 0);
    ASSERT_EQ(strategic->getStrategicCellInfoNo(ai::MapPos(56, 0, 10)), 1);
    m_facade.setNAStarResources(1);
    halvo::test::MessageCapture capture;
    StandingBody body;
    BotPathPlanner planner(body, FacadePathQueries::instance());
    ASSERT_TRUE(planner.requestPath(Vec3(56.5f, 0.0f, 10.5f), BotPathPlanner::PCLocal, 0.0f));
    bool searching = false, noFree = false;
    // The standing bot gets the way to the first waypoint; the rest waits
    // until he walks it.
    for (int i = 0; i < 20 && planner.cache(1).mLocal.size() < 2; ++i)
        ASSERT_TRUE(planner.updatePath(0.5, searching, noFree)) << i;
    std::string asserts;
    for (const halvo::test::CapturedMessage& m : capture.messages())
        if (m.type == DTAssert)
            asserts += m.expression + "\n";
    EXPECT_EQ(asserts, "");
    const PathCache& c = planner.cache(1);
    EXPECT_EQ(c.state, PathCache::SLocal);
    // The last strategic waypoint is the goal's own area, right of the wall.
    ASSERT_FALSE(c.mStrategic.empty());
    EXPECT_EQ(c.mStrategic.back().y, 1);
    EXPECT_GT(c.mStrategic.back().x, 41);
    EXPECT_LT(c.mStrategic.back().z, 64);
    // The way so far leads round the wall's end, into the next cell.
    int32_t farthest = 0;
    for (const ai::MapPos& p : c.mLocal)
        farthest = std::max(farthest, p.z);
    EXPECT_GT(farthest, 63);
}

} // namespace
