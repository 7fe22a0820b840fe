/*
 * Runs the bots' path planner and the waypoints against small fakes, so that the expected numbers
 * can be worked out by hand. The planner asks two interfaces: one answers for the world and lends
 * searches from a pool of three, the other for the bot and its obstacles. A path is requested,
 * advanced in steps, strategic then local, and then steered along one point at a time. Tests
 * change the fakes' public fields between those calls and count the pool to see that searches come
 * back. The waypoint tests need no planner; those about landings share one zone through a global
 * finder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

// A flat world of unit cells, valid but for the ones listed, with a small
// pool of searches. A local search runs a straight line of cells from a valid
// cell; a budget of 0 leaves it pending.
class FakeQueries final : public IBotPathQueries {
public:
    bool knowsVehicle(int32_t vehicle) override { return vehicle == 0; }
    bool requireResource(int32_t& handle) override
    {
        // An empty pool leaves the handle as it was. Otherwise the lowest free handle is lent and
        // leaves the set until releaseResource puts it back, so free.size() is 3 whenever no
        // search is held.
        if (free.empty())
            return false;
        handle = *free.begin();
        free.erase(free.begin());
        return true;
    }
    void releaseResource(int32_t& handle) override
    {
        free.insert(handle);
        // The caller's handle is overwritten through the reference, so it no longer names a search
        // that may be lent to another.
        handle = -1;
    }
    bool isStrategicallyConnected(int32_t, const ai::MapPos&, const ai::MapPos&) override { return true; }
    bool strategicSearch(int32_t, int32_t, const ai::MapPos&, const ai::MapPos&, float, double, PathVisitor&, bool&,
                         bool) override
    {
        // No test gets as far as a strategic search: isStrategicallyConnected answers true for any
        // pair of cells, and the strategic step then passes without one.
        return false;
    }
    bool localSearch(int32_t, int32_t, const ai::MapPos& from, const ai::MapPos& to, float, double budget,
                     PathVisitor& receiver, bool& searching, bool, const std::vector<ObstacleCircle>*) override
    {
        // Counted before the checks, so a refused or pending search counts too. The line has one
        // cell per step of the longer axis, both ends included: from (10, 10) to (20, 10) that is
        // 10 steps and 11 cells. With equal ends, steps is 0 and max(1, steps) keeps the division
        // defined, giving one cell. Cells on the way are not checked against the invalid ones, and
        // obstacle circles are ignored.
        ++localSearches;
        if (!isValidCell(0, from))
            return false;
        searching = budget <= 0.0;
        if (searching)
            return true;
        const int32_t steps = std::max(std::abs(to.x - from.x), std::abs(to.z - from.z));
        for (int32_t i = 0; i <= steps; ++i)
            receiver.visit(ai::MapPos(from.x + (to.x - from.x) * i / std::max(1, steps), 0,
                                      from.z + (to.z - from.z) * i / std::max(1, steps)));
        return true;
    }
    bool isValidPosition(int32_t, const Vec2& p) override
    {
        // The y of a Vec2 carries the world's z. The casts cut toward zero, so (12.5, 14.5) lies
        // in cell (12, 14).
        return isValidCell(0, ai::MapPos(int32_t(p.x), 0, int32_t(p.y)));
    }
    bool isValidCell(int32_t, const ai::MapPos& cell) override { return invalid.count({cell.x, cell.z}) == 0; }
    // The first valid cell of the nearest ring, within 2.
    bool findValidCell(int32_t, const ai::MapPos& cell, ai::MapPos& found) override
    {
        // The max test skips the inside of each square, which smaller reaches have covered. Within
        // a ring the lowest z wins, then the lowest x. Reach 0 is the cell itself, so a valid cell
        // is its own answer.
        for (int32_t reach = 0; reach <= 2; ++reach)
            for (int32_t dz = -reach; dz <= reach; ++dz)
                for (int32_t dx = -reach; dx <= reach; ++dx)
                    if (std::max(std::abs(dx), std::abs(dz)) == reach &&
                        isValidCell(0, ai::MapPos(cell.x + dx, 0, cell.z + dz))) {
                        found = ai::MapPos(cell.x + dx, 0, cell.z + dz);
                        return true;
                    }
        return false;
    }
    bool findNearestValidStrategic(int32_t, const ai::MapPos& cell, ai::MapPos& found) override
    {
        found = cell;
        return true;
    }
    bool findValidOnLine(int32_t, const Vec2& from, const Vec2&, Vec2& found) override
    {
        // The start is handed back unchecked, even when it lies in an invalid cell.
        found = from;
        return true;
    }
    // Strategic and local cells are the same grid here, so no conversion hides in the coordinates
    // the tests expect.
    ai::MapPos toLocalCell(int32_t, const ai::MapPos& waypoint) override { return waypoint; }
    int32_t getLookAheadLength(int32_t) override { return 5; }
    uint32_t getSearchLevel(int32_t) override { return 0; }
    // With traced lines, every cell a point of the segment lies in must be valid.
    bool isLineWalkable(int32_t, const Vec2& from, const Vec2& to, uint32_t) override
    {
        // Without tracing, one flag answers for every line, which lets a test shut off steering
        // altogether while the cells stay valid.
        if (!tracedLines)
            return walkable;
        for (int step = 0; step <= 100; ++step) {
            const float t = float(step) / 100.0f;
            const Vec2 p(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            if (!isValidPosition(0, p))
                return false;
        }
        return true;
    }
    bool isPathStartWalkable(int32_t, const Vec2&, const Vec2&) override { return true; }
    ai::MapPos toCell(const Vec3& world) override { return ai::MapPos(int32_t(world.x), 0, int32_t(world.z)); }
    // A cell maps to its low corner, not its centre, and the height is dropped. Cell (14, 10)
    // therefore becomes exactly (14, 0, 10), which is why the tests can compare coordinates with
    // EXPECT_EQ.
    Vec3 toWorld(const ai::MapPos& cell) override { return Vec3(float(cell.x), 0.0f, float(cell.z)); }

    std::set<int32_t> free{0, 1, 2};
    std::set<std::pair<int32_t, int32_t>> invalid;
    bool walkable = true;
    bool tracedLines = false;
    int localSearches = 0;
};

class FakeBody final : public IBotPathBody {
public:
    FakeBody()
    {
        // Vehicle 0 is the one FakeQueries knows. The radius of 0.5 matters to the smoothing test,
        // where it puts the body's edge in the next row of cells, and to the obstacle circles,
        // which are widened by it.
        state.hasPhysical = true;
        state.hasMobile = true;
        state.radius = 0.5f;
        state.vehicle = 0;
        state.soldier = true;
        state.maxSpeed = 3.0f;
        moveTo(Vec3(10.0f, 0.0f, 10.0f));
    }
    void moveTo(const Vec3& p)
    {
        state.position = p;
        // The front point moves along with the position, so the two coincide in these tests.
        state.front = p;
    }
    bool getState(BotPathBodyState& out) override
    {
        out = state;
        return true;
    }
    bool getLastValidPosition(Vec3&) override { return false; }
    bool describeObstacle(uint32_t handle, ObstacleDescription& description) override
    {
        // Just one obstacle exists, under obstacleHandle. For another handle the description is
        // left untouched.
        if (handle != obstacleHandle)
            return false;
        description = obstacle;
        return true;
    }
    bool getObstacleSpeed(uint32_t handle, float& speed) override
    {
        // The speed is written even for an unknown handle; the return value tells whether it
        // counts.
        speed = obstacleSpeed;
        return handle == obstacleHandle;
    }
    uint32_t getTargetHandle() override { return 0; }
    uint32_t getStoredTargetHandle() override { return 0; }
    uint32_t getControlLinkHandle() override { return 0; }
    Waypoint* getWaypoint() override { return nullptr; }
    std::string getName() override { return "Alpha"; }
    int32_t getBotIndex() override { return 7; }
    float getObstacleTimeout() override { return 10.0f; }
    // The bot's setup speed for obstacles, not the speed of one obstacle as in the overload that
    // takes a handle. At 1.2 times this value, 2.4, lies the limit above which an obstacle is
    // dropped.
    float getObstacleSpeed() override { return 2.0f; }
    float getTime() override { return 0.0f; }

    BotPathBodyState state;
    uint32_t obstacleHandle = 42;
    ObstacleDescription obstacle;
    float obstacleSpeed = 0.0f;
};

struct Planner : ::testing::Test {
    FakeBody body;
    FakeQueries queries;
    // Declared last so that it is destroyed first: a planner that still holds a search gives it
    // back to queries on destruction, and queries must be alive then.
    std::unique_ptr<BotPathPlanner> planner = std::make_unique<BotPathPlanner>(body, queries);

    // Runs search steps until the path is complete or failed.
    bool searchToEnd()
    {
        // Ten steps with a budget of 1 are far more than a strategic and a local step need. The
        // loop does not stop on completion, so updatePath has to go on returning true for a
        // finished path. True means that no step failed; tests that need the state check it
        // themselves.
        bool searching = false, noFree = false;
        for (int i = 0; i < 10; ++i)
            if (!planner->updatePath(1.0, searching, noFree))
                return false;
        return true;
    }
};

TEST_F(Planner, WalksAStraightPathToItsLastLeg)
{
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    ASSERT_TRUE(searchToEnd());
    EXPECT_EQ(planner->cache(1).state, PathCache::SComplete);
    // One point for each cell from x = 10 to x = 20, the start included.
    EXPECT_EQ(planner->getLocalPathLength(), 11);
    bool last = true;
    Vec3 point;
    ASSERT_TRUE(planner->getNextPathPoint(last, point));
    EXPECT_FALSE(last);
    // Smoothing steers at the farthest walkable point within the look-ahead of 5.
    EXPECT_EQ(point.x, 14.0f);
    // Each frame the bot moves, the reached points drop off and it aims again.
    for (int x = 11; x <= 20; ++x) {
        // One cell per frame. updatePathProgress must come before the next point is asked for, as
        // it is what drops the points the body has reached.
        body.moveTo(Vec3(float(x), 0.0f, 10.0f));
        planner->updatePathProgress();
        ASSERT_TRUE(planner->getNextPathPoint(last, point));
    }
    ASSERT_TRUE(planner->getNextPathPoint(last, point));
    EXPECT_TRUE(last);
    EXPECT_EQ(point.x, 20.0f);
    // The finished path no longer holds its search.
    EXPECT_EQ(queries.free.size(), 3u);
}

// The path runs along z = 10 from x = 10; a blocked cell beside it leaves
// the line itself walkable. Smoothing steers no farther than the body,
// 0.5 to either side of the line, keeps clear of it; without any such point
// beyond the body it follows the path: the nearest point beyond the body.
TEST_F(Planner, SmoothingKeepsTheBodyClearOfBlockedCellsBesideTheLine)
{
    queries.tracedLines = true;
    struct Case {
        const char* what;
        std::set<std::pair<int32_t, int32_t>> blocked;
        float aimX;
    };
    // The body's edge runs at z = 10 - 0.5 = 9.5, in row 9. On open ground the first five points,
    // x = 10 to 14, allow 14. With (13, 9) blocked, the edge is clear up to x = 12. With (11, 9)
    // blocked too, not even x = 11 is clear, and the nearest point beyond the body is taken
    // anyway.
    const Case cases[] = {
        {"open ground", {}, 14.0f},
        {"a cell beside the fourth point", {{13, 9}}, 12.0f},
        {"a cell beside the first point", {{11, 9}, {13, 9}}, 11.0f},
    };
    for (const Case& c : cases) {
        queries.invalid = c.blocked;
        // Drops the path of the case before, which was laid out and steered with other cells
        // blocked.
        planner->resetPathCaches();
        ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f)) << c.what;
        ASSERT_TRUE(searchToEnd()) << c.what;
        bool last = true;
        Vec3 point;
        ASSERT_TRUE(planner->getNextPathPoint(last, point)) << c.what;
        EXPECT_EQ(point.x, c.aimX) << c.what;
        // Shortening the aim, or falling back to the nearest point, does not count as obstruction.
        EXPECT_EQ(planner->getObstructionA(), 0u) << c.what;
    }
}

TEST_F(Planner, KindThreeUsesTheSharedCacheAndOtherKindsAreRefused)
{
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCSharedDirect, 0.0f));
    // The kind asked for and the cache used differ here: the shared cache, index 2, takes the
    // request and waits at its strategic step, while the other two stay empty.
    EXPECT_EQ(planner->getActiveCacheType(), BotPathPlanner::PCShared);
    EXPECT_EQ(planner->cache(2).state, PathCache::SStrategic);
    EXPECT_EQ(planner->cache(0).state, PathCache::SNone);
    EXPECT_EQ(planner->cache(1).state, PathCache::SNone);
    halvo::test::MessageCapture capture;
    EXPECT_FALSE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), 5, 0.0f));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "Invalid pathfindingcache is used: 5"));
}

TEST_F(Planner, WithoutAFreeSearchTheStepWaitsAndSaysSo)
{
    queries.free.clear();
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    // Both flags start with the opposite of what is expected, so the checks below pass only if
    // updatePath writes them.
    bool searching = true, noFree = false;
    EXPECT_TRUE(planner->updatePath(1.0, searching, noFree));  // strategic: connected, no search needed
    EXPECT_TRUE(planner->updatePath(1.0, searching, noFree));
    EXPECT_TRUE(noFree);
    EXPECT_FALSE(searching);
    // The path stays at its local step instead of failing, so a later call can go on once a search
    // is free.
    EXPECT_EQ(planner->cache(1).state, PathCache::SLocal);
    EXPECT_EQ(queries.localSearches, 0);
}

TEST_F(Planner, UnknownVehicleIsReportedOncePerBotAndStartsNoSearch)
{
    // The limiter is shared by the whole process. Without clearing it, a report made for bot 7 by
    // an earlier test could swallow the one warning counted here.
    tovi::tw::AI::reportLimiter().clearAll();
    body.state.vehicle = 9;
    halvo::test::MessageCapture capture;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    EXPECT_EQ(capture.texts(tovi::kov2::DTWarning).size(), 1u);
    EXPECT_EQ(planner->cache(1).state, PathCache::SNone);
    EXPECT_EQ(queries.free.size(), 3u);
}

// A bot re-equipped, deactivated or destroyed while its search runs gives the search back.
TEST_F(Planner, SearchesInFlightAreGivenBackWhateverEndsThem)
{
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(planner->requestPath(Vec3(20.0f + float(i % 7), 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
        // With a budget of 0 the first step settles the strategic part, and the second borrows a
        // search and leaves it pending, so two of the three remain free.
        bool searching = false, noFree = false;
        planner->updatePath(0.0, searching, noFree);
        planner->updatePath(0.0, searching, noFree);
        ASSERT_TRUE(searching);
        ASSERT_EQ(queries.free.size(), 2u);
        // Each way of ending is taken in turn. A search lost in one round would show in the next,
        // where only one would be free instead of two.
        switch (i % 3) {
        case 0: planner->resetPathCaches(); break;
        case 1: planner->releaseSearch(); break;
        // The new planner is built before the old one is destroyed; it holds no search of its own
        // until a path is stepped.
        default: planner = std::make_unique<BotPathPlanner>(body, queries); break;
        }
    }
    EXPECT_EQ(queries.free.size(), 3u);
}

TEST_F(Planner, APathNobodyCanSteerAlongFailsPast400Obstructions)
{
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    ASSERT_TRUE(searchToEnd());
    // Changed only after the search, so the path itself is complete and nothing but steering along
    // it fails.
    queries.walkable = false;
    bool last = false;
    Vec3 point;
    // The path still yields a point 400 times, though no line to it is walkable, and has the
    // blocked flag by then. The next call gives up and empties the cache.
    for (int i = 1; i <= 400; ++i) {
        ASSERT_TRUE(planner->getNextPathPoint(last, point)) << i;
        EXPECT_EQ(planner->hasPathChanged(), true);
    }
    EXPECT_NE(planner->cache(1).flags & PathCache::FBlocked, 0u);
    EXPECT_FALSE(planner->getNextPathPoint(last, point));
    EXPECT_EQ(planner->cache(1).state, PathCache::SNone);
}

// A bot pushed off the valid cells far from its goal, its front point up a
// face it cannot climb: the frames it spends there count as obstruction, so
// the path fails instead of holding the bot there for good.
TEST_F(Planner, APathHeldOffValidGroundFailsPast400Obstructions)
{
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    ASSERT_TRUE(searchToEnd());
    queries.invalid = {{12, 14}};
    // Inside the one invalid cell, (12, 14), 4.5 off the path's line and about 8.7 from the goal.
    body.moveTo(Vec3(12.5f, 0.0f, 14.5f));
    body.state.speed = 1.5f;  // sliding about, not standing still
    bool last = false;
    Vec3 point;
    for (int i = 1; i <= 400; ++i) {
        ASSERT_TRUE(planner->getNextPathPoint(last, point)) << i;
        EXPECT_EQ(point.x, 10.0f);  // the front point, unsmoothed
        // The flag is raised long before the path is dropped: calls 1 to 150 leave it clear, call
        // 151 sets it, and call 401 fails.
        EXPECT_EQ(planner->cache(1).flags & PathCache::FBlocked, i > 150 ? 1u : 0u) << i;
    }
    EXPECT_FALSE(planner->getNextPathPoint(last, point));
    EXPECT_EQ(planner->cache(1).state, PathCache::SNone);
    EXPECT_EQ(queries.free.size(), 3u);
}

// A new request from there (with no last valid position known, or only the
// spawn point far behind) leads first to the nearest valid cell, from where
// the search runs.
TEST_F(Planner, ARequestFromOffValidGroundLeadsToTheNearestValidCell)
{
    // The body's own cell and seven of its eight neighbours, leaving (11, 9) as the only valid
    // one. FakeQueries refuses a local search from an invalid cell, so searchToEnd succeeds only
    // if the search starts from that neighbour.
    queries.invalid = {{10, 10}, {11, 10}, {11, 11}, {10, 11}, {9, 11}, {9, 10}, {9, 9}, {10, 9}};
    halvo::test::MessageCapture capture;
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    ASSERT_TRUE(searchToEnd());
    ASSERT_EQ(planner->cache(1).state, PathCache::SComplete);
    ASSERT_GE(planner->getLocalPathLength(), 3);
    // The start point stays the body's own place, although its cell is invalid, so the bot is led
    // from where it stands.
    EXPECT_EQ(planner->getLocalPathPoint(0).x, 10.0f);
    EXPECT_EQ(planner->getLocalPathPoint(1).x, 11.0f);  // the one valid neighbour
    EXPECT_EQ(planner->getLocalPathPoint(1).z, 9.0f);
    EXPECT_EQ(planner->getLocalPathPoint(planner->getLocalPathLength() - 1).x, 20.0f);
    // Starting off valid ground is an ordinary case, not one to report.
    EXPECT_TRUE(capture.texts(tovi::kov2::DTAssert).empty());
    EXPECT_TRUE(capture.texts(tovi::kov2::DTInfo).empty());
}

TEST_F(Planner, AnObstacleWithoutHorizontalAxisFailsTheReplan)
{
    ASSERT_TRUE(planner->requestPath(Vec3(20.0f, 0.0f, 10.0f), BotPathPlanner::PCLocal, 0.0f));
    ASSERT_TRUE(searchToEnd());
    body.obstacle.radius = 2.0f;
    // The body at (10, 10) stands 1 from this centre, inside the radius of 2, so a new path has to
    // find a start outside the obstacle first. The forward axis points straight up and has no
    // length in the plane, which leaves no direction to look in.
    body.obstacle.centre = Vec3(11.0f, 0.0f, 10.0f);
    body.obstacle.forward = Vec3(0.0f, 1.0f, 0.0f);
    body.obstacle.side = Vec3(1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(planner->addPotentialObstacle(42));
    halvo::test::MessageCapture capture;
    bool last = false;
    Vec3 point;
    // Adding the obstacle succeeds; the replan it causes runs, and fails, when the next point is
    // asked for.
    EXPECT_FALSE(planner->getNextPathPoint(last, point));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTInfo, "Failed to resolve starting point"));
}

TEST_F(Planner, ObstaclesAreDroppedWhenFastAndKeptWhenSlow)
{
    body.obstacle.outline = {Vec2(12.0f, 10.0f)};
    body.obstacle.outlineRadius = 0.25f;
    ASSERT_TRUE(planner->addPotentialObstacle(42));
    EXPECT_TRUE(planner->addPotentialObstacle(42));  // a second time changes nothing
    EXPECT_EQ(planner->getObstacleCircles().size(), 1u);
    // The single outline point gives one circle: its radius of 0.25 plus the body's 0.5. These
    // values are exact in binary, so they can be compared for equality.
    EXPECT_EQ(planner->getObstacleCircles()[0].radius, 0.75f);
    body.obstacleSpeed = 2.4f;  // exactly 1.2 times the setup speed: kept
    planner->updatePotentialObstacles();
    std::vector<uint32_t> handles;
    planner->getPotentialObstacles(handles);
    EXPECT_EQ(handles.size(), 1u);
    body.obstacleSpeed = 2.41f;
    planner->updatePotentialObstacles();
    handles.clear();
    planner->getPotentialObstacles(handles);
    EXPECT_TRUE(handles.empty());
}

TEST_F(Planner, CounterBReportsObstructionAfter3000StillUpdates)
{
    uint32_t count = 0;
    // The count must exceed 3000, not just reach it: 3000 updates at distance 0 still pass as
    // unobstructed, and the next one tips it.
    for (int i = 0; i < 3000; ++i)
        planner->updateObstruction(0.0f);
    EXPECT_FALSE(planner->isObstructed(count));
    EXPECT_EQ(count, 3000u);
    planner->updateObstruction(0.0f);
    EXPECT_TRUE(planner->isObstructed(count));
    // Far from the goal, the counters start again.
    planner->updateObstruction(100.0f);
    EXPECT_FALSE(planner->isObstructed(count));
    EXPECT_EQ(count, 0u);
}

// ---- waypoints ----

TEST(Waypoints, AreaRouteRadiusAndReach)
{
    // A radius below 5 is raised to 5.
    WPAreaRoute small(2.0f, 1, {{Vec3(0.0f, 0.0f, 0.0f), -1}});
    EXPECT_EQ(small.getRadius(), 5.0f);
    // ceil(5.2) + 3 = 9: the reach squared is 81, compared strictly.
    WPAreaRoute route(5.2f, 1, {{Vec3(0.0f, 0.0f, 0.0f), -1}});
    EXPECT_GT(route.getUrgency(Vec3(9.0f, 0.0f, 0.0f), 3.0f), 0.0f);
    EXPECT_EQ(route.isFinished(), 1);  // 2b > e: about to finish
    // 8.99 squared is about 80.8, below 81, so the last point counts as reached and nothing is
    // urgent any more.
    EXPECT_EQ(route.getUrgency(Vec3(8.99f, 0.0f, 0.0f), 3.0f), 0.0f);
    EXPECT_EQ(route.isFinished(), 1);
    // Far away the urgency saturates at 1; an unreachable last point gives 0.
    WPAreaRoute far(5.0f, 1, {{Vec3(0.0f, 0.0f, 0.0f), -1}});
    EXPECT_EQ(far.getUrgency(Vec3(100.0f, 0.0f, 0.0f), 0.5f), 1.0f);
    far.setUnreachable(1);
    EXPECT_EQ(far.getUrgency(Vec3(100.0f, 0.0f, 0.0f), 0.5f), 0.0f);
}

TEST(Waypoints, AreaRouteDropsReachedPoints)
{
    WPAreaRoute route(5.0f, 1, {{Vec3(0.0f, 0.0f, 0.0f), -1}, {Vec3(50.0f, 0.0f, 0.0f), -1}});
    // Clears the flag first, so that the check below sees the change made by dropping a point.
    route.setChanged(0);
    // The first point is 1 away and drops off within the same call. The urgency is already that of
    // the next one, 49 away, which saturates at 1.
    EXPECT_EQ(route.getUrgency(Vec3(1.0f, 0.0f, 0.0f), 1.0f), 1.0f);
    EXPECT_EQ(route.getRoute().size(), 1u);
    EXPECT_EQ(route.isChanged(), 1);
    Vec3 goal;
    ASSERT_TRUE(route.getGoal(goal));
    EXPECT_EQ(goal.x, 50.0f);
}

TEST(Waypoints, PatrolCyclesAndNeverFinishes)
{
    WPPatrol patrol(5.0f, 3, {{Vec3(0.0f, 0.0f, 0.0f), -1}, {Vec3(30.0f, 0.0f, 0.0f), -1}});
    for (int i = 0; i < 6; ++i) {
        Vec3 goal;
        ASSERT_TRUE(patrol.getGoal(goal));
        EXPECT_EQ(goal.x, i % 2 == 0 ? 0.0f : 30.0f);
        // Asked from the goal itself, the patrol counts the point as reached and turns to the
        // other, so even rounds aim at x = 0 and odd ones at x = 30. Six rounds make three full
        // cycles.
        EXPECT_EQ(patrol.getUrgency(goal, 0.5f), 1.0f);
        EXPECT_EQ(patrol.isFinished(), 0);
    }
    patrol.setUnreachable(1);
    EXPECT_EQ(patrol.getUrgency(Vec3(), 0.5f), 0.0f);
}

TEST(Waypoints, FlyingMoveToPassesPointsItMovesAwayFrom)
{
    WPMoveTo moveTo(10.0f, 10.0f, 1, 0, {{Vec3(100.0f, 50.0f, 0.0f), -1}, {Vec3(200.0f, 50.0f, 0.0f), -1}});
    EXPECT_EQ(moveTo.getUrgency(Vec3(0.0f, 50.0f, 0.0f), 0.0f), 1.0f);
    // The distance to the first point grows from 100 to 110 between the two calls. That passes it,
    // though the bot was never near it, so the order of the calls matters.
    EXPECT_EQ(moveTo.getUrgency(Vec3(-10.0f, 50.0f, 0.0f), 0.0f), 1.0f);  // farther: the point is passed
    Vec3 goal;
    ASSERT_TRUE(moveTo.getGoal(goal));
    EXPECT_EQ(goal.x, 200.0f);
    WPPosition position(Vec3(1.0f, 2.0f, 3.0f));
    // The waypoint takes on the position it is asked about, so its goal follows the bot and it is
    // never urgent.
    EXPECT_EQ(position.getUrgency(Vec3(4.0f, 5.0f, 6.0f), 1.0f), 0.0f);
    ASSERT_TRUE(position.getGoal(goal));
    EXPECT_EQ(goal.x, 4.0f);
}

// A landing zone 20 wide from x = 100, z = 0 to 20; its answers are fixed.
class FixedZone final : public WaypointLandingZone {
public:
    float squaredDistance(const Vec3& p) const override
    {
        // Each axis gives how far the point lies outside the zone, or 0 within its span, edges
        // included. For (97, 10), dx is 3 and dz is 0, so the result is 9. Height plays no part.
        const float dx = std::max({m_min.x - p.x, 0.0f, p.x - m_max.x});
        const float dz = std::max({m_min.y - p.z, 0.0f, p.z - m_max.y});
        return dx * dx + dz * dz;
    }
    bool getBeachPoint(int32_t, Vec2& out) const override
    {
        out = Vec2(120.0f, 7.0f);
        return true;
    }
    bool getApproachPoint(int32_t, Vec2& out, float distance) const override
    {
        // The point is written even when approachFound is false, so a failed query still leaves a
        // value in out. A distance of 10 gives x = 110.
        out = Vec2(120.0f - distance, 9.0f);
        return approachFound;
    }
    const Vec2& getMinCorner() const override { return m_min; }
    const Vec2& getMaxCorner() const override { return m_max; }
    const std::string& getName() const override { return name; }

    bool approachFound = true;
    std::string name = "North";

private:
    Vec2 m_min{100.0f, 0.0f};
    Vec2 m_max{120.0f, 20.0f};
};

// The finder below captures nothing, so it reaches the fixture's zone through this pointer.
FixedZone* s_zone = nullptr;

class LandingWaypoints : public ::testing::Test {
protected:
    LandingWaypoints()
    {
        s_zone = &zone;
        // Only id 2 has a zone; any other id acts like one that was cleared away.
        AI::setLandingZoneFinder([](int32_t id) -> const WaypointLandingZone* { return id == 2 ? s_zone : nullptr; });
    }
    ~LandingWaypoints() override
    {
        // The finder is global and outlives the fixture, so it is taken out before the zone it
        // leads to is gone.
        AI::setLandingZoneFinder(nullptr);
        s_zone = nullptr;
    }
    FixedZone zone;
    halvo::test::MessageCapture capture;
};

// Outside the zone a beach landing heads for the approach point 10 inside
// the beach edge; inside it, for the beach point; its radius is 10.
TEST_F(LandingWaypoints, BeachLandingIsNearOnlyInsideItsZone)
{
    WPBeachLanding landing(4, 2, "North", 3);
    EXPECT_EQ(landing.getKind(), 3);
    EXPECT_EQ(landing.getRadius(), 10.0f);
    landing.setChanged(0);
    // The body is 3 outside the zone. The squared distance of 9 would be near for a
    // WPMoveToBeachLanding, but this kind asks for 0.
    EXPECT_EQ(landing.getUrgency(Vec3(97.0f, 0.0f, 10.0f), 1.0f), 1.0f);
    EXPECT_EQ(landing.isNearZone(), 0);
    EXPECT_EQ(landing.getZoneDistance(), 9.0f);
    EXPECT_EQ(landing.isChanged(), 0);
    Vec3 goal;
    ASSERT_TRUE(landing.getGoal(goal));
    EXPECT_EQ(goal, Vec3(110.0f, 0.0f, 9.0f));

    EXPECT_EQ(landing.getUrgency(Vec3(100.0f, 5.0f, 10.0f), 1.0f), 1.0f) << "the edge is inside";
    EXPECT_EQ(landing.isNearZone(), 1);
    EXPECT_EQ(landing.getZoneDistance(), 0.0f);
    // Crossing into the zone sets the flag, since the goal moves from the approach point to the
    // beach point.
    EXPECT_EQ(landing.isChanged(), 1);
    ASSERT_TRUE(landing.getGoal(goal));
    EXPECT_EQ(goal, Vec3(120.0f, 0.0f, 7.0f));

    landing.setUnreachable(1);
    EXPECT_EQ(landing.getUrgency(Vec3(100.0f, 0.0f, 10.0f), 1.0f), 0.0f);
    EXPECT_TRUE(capture.texts(tovi::kov2::DTAssert).empty());
}

// The route comes first (its points reached within ceil(r) + the bot's
// arrival radius), then the zone, near within a squared distance of 10.
TEST_F(LandingWaypoints, MoveToBeachLandingFollowsItsRouteThenTheZone)
{
    WPMoveToBeachLanding landing(4, 2.0f, 3, 2, "North", {{Vec3(50.0f, 0.0f, 10.0f), 7}});
    EXPECT_EQ(landing.getKind(), 4);
    EXPECT_EQ(landing.getRadius(), 5.0f);
    Vec3 goal;
    EXPECT_EQ(landing.getUrgency(Vec3(0.0f, 0.0f, 10.0f), 1.0f), 1.0f);
    ASSERT_TRUE(landing.getGoal(goal));
    EXPECT_EQ(goal.x, 50.0f) << "the route point while it stands";
    landing.setChanged(0);
    // (5 + 1)^2 = 36 > 5.9^2: reached, and the zone (about 44^2 away) comes next.
    EXPECT_EQ(landing.getUrgency(Vec3(55.9f, 0.0f, 10.0f), 1.0f), 1.0f);
    // 5.9 squared is 34.81, within 36, so the only route point is gone and the goal now comes from
    // the zone.
    EXPECT_TRUE(landing.getRoute().empty());
    EXPECT_EQ(landing.isChanged(), 1) << "the route point's removal is not undone by the zone";
    EXPECT_EQ(landing.isNearZone(), 0);
    ASSERT_TRUE(landing.getGoal(goal));
    EXPECT_EQ(goal.x, 110.0f);
    landing.setChanged(0);
    EXPECT_EQ(landing.getUrgency(Vec3(96.8f, 0.0f, 10.0f), 1.0f), 1.0f);
    EXPECT_EQ(landing.isNearZone(), 0) << "3.2^2 is not below 10";
    // 3 squared is 9, below 10: near while still outside. From here the goal is the beach point.
    EXPECT_EQ(landing.getUrgency(Vec3(97.0f, 0.0f, 10.0f), 1.0f), 1.0f);
    EXPECT_EQ(landing.isNearZone(), 1);
    EXPECT_EQ(landing.isChanged(), 1);
    ASSERT_TRUE(landing.getGoal(goal));
    EXPECT_EQ(goal.x, 120.0f);
}

TEST_F(LandingWaypoints, AFailedZoneQueryIsReportedAndAGoneZoneIsNotUrgent)
{
    zone.approachFound = false;
    WPBeachLanding beach(4, 2, "North", 0);
    // With an empty route it turns to the zone at once, so both waypoints run into the same failed
    // query.
    WPMoveToBeachLanding route(6, 5.0f, 3, 2, "North", {});
    Vec3 goal;
    EXPECT_FALSE(beach.getGoal(goal));
    EXPECT_EQ(goal, Vec3(110.0f, 0.0f, 9.0f)) << "the zone's last draw";
    EXPECT_FALSE(route.getGoal(goal));
    EXPECT_EQ(capture.texts(tovi::kov2::DTAssert),
              (std::vector<std::string>{"No approach position found for vehicle 4",
                                        "No approach position found for vehicle 6 in landing zone North"}));
    // A zone cleared away, or another made under the same id.
    WPBeachLanding lost(4, 5, "North", 0);
    // No zone is found for id 5, so the waypoint has neither urgency nor a goal.
    EXPECT_EQ(lost.getUrgency(Vec3(), 1.0f), 0.0f);
    EXPECT_FALSE(lost.getGoal(goal));
    // The id still finds a zone, but its name no longer matches the "North" the landing was made
    // with, so it is treated as gone.
    zone.name = "South";
    EXPECT_EQ(beach.getUrgency(Vec3(), 1.0f), 0.0f);
}

} // namespace
