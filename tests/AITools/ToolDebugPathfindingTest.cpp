// The pathfinding debug tool: its mode, vehicle and goal radius, the points
// its host picks on the ground with the fire button, the test searches
// between them and the overlay's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIPathFinding/AStar.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "AITools/ToolDebugPathfinding.h"
#include "DebugToolWorld.h"
#include "Engine/Core/DebugMessage.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::c_diagonal;
using halvo::test::DebugToolWorld;
using halvo::test::MessageCapture;
using halvo::test::RecordingFont;

namespace {

// Three vehicles, every position valid, no A* resource free.
class ThreeVehicles : public halvo::test::NullPathfinding {
public:
    // Ids 0 to 2 are therefore in range: a test can select vehicle 2 and have 99 refused.
    int32_t getNVehicles() override { return 3; }
    // Validity hangs on the sign of x alone, so a test makes a point invalid by giving it a
    // negative x, such as (-1, 0, 1); z plays no part.
    bool isValidPosition(int32_t, const Vec2& pos) override { return pos.x >= 0.0f; }
    bool isValidPosition(int32_t, const ai::MapPos& pos) override { return pos.x >= 0; }
};

// A free A* engine whose searches go through one cell between their ends;
// every cell lies in the strategic area at its x / 10 (slot 1).
class Searching final : public ThreeVehicles {
public:
    // Handing out handle 0 on each request is what separates this facade from its base, where a
    // search ends with "Failed to require astar resource".
    bool acquireResource(int32_t& handle) override
    {
        handle = 0;
        return true;
    }
    bool localSearch(int32_t, int32_t, const ai::MapPos& from, const ai::MapPos& to, float, double,
                     PathVisitor& receiver, bool& pending, bool, const std::vector<Vec3>*) override
    {
        return path(from, to, receiver, pending);
    }
    bool strategicSearch(int32_t, int32_t, const ai::MapPos& from, const ai::MapPos& to, float, double,
                         PathVisitor& receiver, bool& pending, bool) override
    {
        return path(from, to, receiver, pending);
    }
    // Integer division gives the area: (120, 0, 80) lies in (12, 1, 8). A negative x still writes
    // out but returns false, which is how a test gets a point without an area.
    bool getStrategicPosition(int32_t, const ai::MapPos& pos, ai::MapPos& out) override
    {
        out = ai::MapPos(pos.x / 10, 1, pos.z / 10);
        return pos.x >= 0;
    }
    // Undoes the division by 10 up to the remainder: slot (12, 1, 8) goes back to (120, 0, 80),
    // while a cell at x 125 would come back as 120.
    void getAreaPositionOfSlot(int32_t, const ai::MapPos& pos, ai::MapPos& out) override
    {
        out = ai::MapPos(pos.x * 10, 0, pos.z * 10);
    }

    // Counts local and strategic searches alike, since both run through path(); a count that stays
    // the same proves that no search was started.
    int searches = 0;

private:
    // Finishes within the one call: it visits the start, the integer midpoint and the end, so a
    // result has three points. From (10, 0, 20) to (30, 0, 20) the middle one is (20, 0, 20). The
    // midpoint's y is set to 0, whatever the ends hold.
    bool path(const ai::MapPos& from, const ai::MapPos& to, PathVisitor& receiver, bool& pending)
    {
        ++searches;
        // Cleared so the tool takes the search as finished; the tests expect the result after a
        // single update.
        pending = false;
        receiver.visit(from);
        receiver.visit(ai::MapPos((from.x + to.x) / 2, 0, (from.z + to.z) / 2));
        receiver.visit(to);
        return true;
    }
};

TEST(ToolDebugPathfinding, StartsWithItsActivationValuesAndChecksWhatItIsGiven)
{
    ThreeVehicles facade;
    ToolDebugPathfinding tool;
    EXPECT_EQ(tool.getMode(), ToolDebugPathfinding::Local);
    EXPECT_EQ(tool.getVehicle(), 0);
    EXPECT_FLOAT_EQ(tool.getGoalRadius(), 0.01f);
    MessageCapture capture;
    // With three vehicles 99 is out of range; the refusal must leave the earlier id in place as
    // well as warn.
    tool.setVehicle(99);
    EXPECT_TRUE(capture.contains(DTWarning, "Invalid vehicleId"));
    EXPECT_EQ(tool.getVehicle(), 0);
    tool.setVehicle(2);
    EXPECT_EQ(tool.getVehicle(), 2);
    // The sign is dropped rather than the value refused: -2 reads back as 2.
    tool.setGoalRadius(-2.0f);
    EXPECT_EQ(tool.getGoalRadius(), 2.0f);
    tool.setMode(ToolDebugPathfinding::Strategic);
    EXPECT_EQ(tool.getMode(), ToolDebugPathfinding::Strategic);
}

TEST(ToolDebugPathfinding, TheLocalTestSearchNeedsValidPointsAndAResource)
{
    ThreeVehicles facade;
    ToolDebugPathfinding tool;
    MessageCapture capture;
    // The same call is made again below. Before any points are triggered it ends with this
    // message; once two valid points are set it gets as far as asking for a resource.
    tool.localSearch(0, Vec3(1, 0, 1), Vec3(5, 0, 5));
    EXPECT_TRUE(capture.contains(DTWarning, "Localsearch failed. No active AIMain!"));
    // Each point carries its own validity: x -1 fails and x 5 passes. The request is noted even
    // though one point is bad, and it stays open here because no update runs.
    tool.trigger(Vec3(-1, 0, 1), Vec3(5, 0, 5));
    EXPECT_TRUE(tool.isSearchRequested());
    EXPECT_FALSE(tool.getFirst().valid);
    EXPECT_TRUE(tool.getSecond().valid);
    tool.trigger(Vec3(1, 0, 1), Vec3(5, 0, 5));
    // Drops the earlier warnings, so the check below can be met by the second search alone.
    capture.clear();
    tool.localSearch(0, Vec3(1, 0, 1), Vec3(5, 0, 5));
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to require astar resource"));
    EXPECT_FALSE(tool.lastSearchSucceeded());
}

// A button held as the tool starts picks nothing until pressed again; then
// presses pick the first point, the second (and search between them) and
// a new first point, each where the view meets the ground.
TEST(ToolDebugPathfinding, FirePressesPickTheFirstPointThenTheSecondAndSearch)
{
    DebugToolWorld world;
    Searching facade;
    RefPtr<ToolDebugPathfinding> tool(new ToolDebugPathfinding());
    // One frame: the input is read first, then update acts on it. A press is a change from up to
    // down between frames, so a fresh press takes sample(false) followed by sample(true).
    auto sample = [&](bool down) {
        tool->handleInput(0.03f, world.fire(down), world.gameInput, nullptr);
        tool->update(0.03f);
    };
    tool->handleInput(0.03f, world.fire(true), world.gameInput, nullptr);
    tool->update(0.03f);
    EXPECT_FALSE(tool->getFirst().picked) << "inactive";
    tool->setActive(true);
    tool->setPlayer(world.host);
    // The eye is 20 above the ground and looks down at 45 degrees along z, so the view meets the
    // ground 20 ahead, at (10, 0, 20).
    world.look(Vec3(10, 20, 0), Vec3(0, -c_diagonal, c_diagonal));
    MessageCapture capture;
    sample(true);
    EXPECT_FALSE(tool->getFirst().picked) << "held since the start";

    // The release has to be seen by a frame of its own, or the next frame would still count as the
    // held button.
    sample(false);
    sample(true);
    EXPECT_TRUE(capture.contains(DTWarning, "First coord"));
    ASSERT_TRUE(tool->getFirst().picked);
    EXPECT_NEAR(tool->getFirst().point.x, 10.0f, 1e-3f);
    EXPECT_NEAR(tool->getFirst().point.z, 20.0f, 1e-3f);
    EXPECT_NEAR(tool->getCameraPosition().y, 20.0f, 1e-6f);
    // Were a held button taken as a new press, this frame would pick the second point and start a
    // search.
    sample(true);
    EXPECT_EQ(facade.searches, 0) << "held: no second press";

    // Moving the eye from x 10 to x 30 moves the ground point with it, giving (30, 0, 20) as the
    // second pick.
    world.look(Vec3(30, 20, 0), Vec3(0, -c_diagonal, c_diagonal));
    sample(false);
    sample(true);
    EXPECT_TRUE(capture.contains(DTWarning, "Second coord"));
    EXPECT_NEAR(tool->getSecond().point.x, 30.0f, 1e-3f);
    // The search runs in the same frame as the second pick, without a separate request.
    EXPECT_EQ(facade.searches, 1);
    EXPECT_TRUE(tool->lastSearchSucceeded());
    EXPECT_TRUE(capture.contains(DTInfo, "Localsearch ok. Length: 3"));
    ASSERT_EQ(tool->getLocalResult().size(), 3u);
    EXPECT_EQ(tool->getLocalResult().front(), ai::MapPos(10, 0, 20));
    EXPECT_EQ(tool->getLocalResult().back(), ai::MapPos(30, 0, 20));

    // Without this the "Second coord" of the previous press would still be found, and the check
    // that the third press starts a new pair would fail.
    capture.clear();
    sample(false);
    sample(true);
    EXPECT_TRUE(capture.contains(DTWarning, "First coord"));
    EXPECT_FALSE(capture.contains(DTWarning, "Second coord"));
    EXPECT_EQ(facade.searches, 1);
}

// In strategic mode the picks find their areas; the search between the
// areas gives each point its area and slot position, and the overlay shows
// the points with their areas.
TEST(ToolDebugPathfinding, TheStrategicTestSearchFillsItsResultAndTheOverlayShowsIt)
{
    DebugToolWorld world;
    Searching facade;
    RefPtr<ToolDebugPathfinding> tool(new ToolDebugPathfinding());
    tool->setActive(true);
    tool->setMode(ToolDebugPathfinding::Strategic);
    // The second point has x -20, so it is invalid and its area lookup returns false; the first
    // finds area (4, 1, 4).
    tool->trigger(Vec3(40, 0, 40), Vec3(-20, 0, 80));
    EXPECT_TRUE(tool->getFirst().found);
    EXPECT_FALSE(tool->getSecond().valid);
    tool->update(0.03f);
    EXPECT_EQ(facade.searches, 0) << "the second point has no area";
    EXPECT_FALSE(tool->lastSearchSucceeded());

    // The ends become areas (4, 1, 4) and (12, 1, 8), and the search runs between those rather
    // than between the map cells. Its middle point is (8, 0, 6).
    tool->trigger(Vec3(40, 0, 40), Vec3(120, 0, 80));
    tool->update(0.03f);
    EXPECT_FALSE(tool->isSearchRequested());
    ASSERT_TRUE(tool->lastSearchSucceeded());
    const std::vector<ToolDebugPathfinding::StrategicPoint>& path = tool->getStrategicResult();
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0].p, ai::MapPos(4, 1, 4));
    EXPECT_EQ(path[2].p, ai::MapPos(12, 1, 8));
    EXPECT_TRUE(path[2].foundQ);
    // p is the point the search visited; q is the area lookup applied to p once more, 12 / 10 = 1
    // and 8 / 10 = 0; r is the map position of slot p, 12 * 10 = 120 and 8 * 10 = 80.
    EXPECT_EQ(path[2].q, ai::MapPos(1, 1, 0));
    EXPECT_EQ(path[2].r, ai::MapPos(120, 0, 80));

    // The view now meets the ground at (-5, 0, 20). Its negative x makes the overlay's position
    // line invalid and leaves it without an area, while the two picked points keep theirs.
    world.look(Vec3(-5, 20, 0), Vec3(0, -c_diagonal, c_diagonal));
    tool->setPlayer(world.host);
    tool->update(0.03f);
    RecordingFont font;
    tool->draw(&font, nullptr);
    // Keyed by the y at which each text is drawn; a line the tool leaves out reads as an empty
    // string below and fails the comparison.
    const std::map<int, std::string> expected = {
        {160, "Pos: -5/20/0 Invalid"},
        {170, " Area: N/A"},
        {180, " AreaCount: 0"},
        {200, "Strategicsearch"},
        {210, "40/0/40 -> Strategic: 4/1/4"},
        {220, "120/0/80 -> Strategic: 12/1/8"},
    };
    for (const auto& [y, text] : expected)
        EXPECT_EQ(font.lines[y], text) << "at y " << y;
    // The measured time differs from run to run, so the check covers the start of the text alone.
    EXPECT_EQ(font.lines[230].rfind("SearchTime: ", 0), 0u) << font.lines[230];
    // Uses count because indexing would insert an empty entry at 240.
    EXPECT_EQ(font.lines.count(240), 0u) << "the search succeeded";
}

} // namespace
