// The pathfinding debug tool on the console's side: its mode, vehicle and
// goal radius, the picked points and the local test search's refusals.
#include <gtest/gtest.h>

#include "AIPathFinding/PathfindingTestSupport.h"
#include "AITools/ToolDebugPathfinding.h"
#include "Engine/Core/DebugMessage.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::MessageCapture;

namespace {

// Three vehicles, every position valid, no A* resource free.
class ThreeVehicles final : public halvo::test::NullPathfinding {
public:
    int32_t getNVehicles() override { return 3; }
    bool isValidPosition(int32_t, const Vec2& pos) override { return pos.x >= 0.0f; }
};

TEST(ToolDebugPathfinding, StartsWithItsActivationValuesAndChecksWhatItIsGiven)
{
    ThreeVehicles facade;
    ToolDebugPathfinding tool;
    EXPECT_EQ(ToolDebugPathfinding::getInstance(), &tool);
    EXPECT_EQ(tool.getMode(), ToolDebugPathfinding::Local);
    EXPECT_EQ(tool.getVehicle(), 0);
    EXPECT_FLOAT_EQ(tool.getGoalRadius(), 0.01f);
    MessageCapture capture;
    tool.setVehicle(99);
    EXPECT_TRUE(capture.contains(DTWarning, "Invalid vehicleId"));
    EXPECT_EQ(tool.getVehicle(), 0);
    tool.setVehicle(2);
    EXPECT_EQ(tool.getVehicle(), 2);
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
    tool.localSearch(0, Vec3(1, 0, 1), Vec3(5, 0, 5));
    EXPECT_TRUE(capture.contains(DTWarning, "Localsearch failed. No active AIMain!"));
    tool.trigger(Vec3(-1, 0, 1), Vec3(5, 0, 5));
    EXPECT_TRUE(tool.isSearchRequested());
    EXPECT_FALSE(tool.getFirst().valid);
    EXPECT_TRUE(tool.getSecond().valid);
    tool.trigger(Vec3(1, 0, 1), Vec3(5, 0, 5));
    capture.clear();
    tool.localSearch(0, Vec3(1, 0, 1), Vec3(5, 0, 5));
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to require astar resource"));
    EXPECT_FALSE(tool.lastSearchSucceeded());
}

} // namespace
