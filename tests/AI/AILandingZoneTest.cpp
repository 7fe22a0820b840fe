// Landing zones and their manager.
#include <gtest/gtest.h>

#include "AI/AILandingZone.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// Checks the geometry of one landing zone, then the manager that creates, names, lists and
// activates zones. The geometric tests build a zone from two corners and a beach side and work in
// Vec2, whose second value is the world's z. The manager test is one sequence on one manager: ids
// follow the order of creation, the newest zone becomes the active one, and later checks need both
// zones made before them, so its steps can't be reordered.
TEST(AILandingZone, CornersAreOrderedAndEdgesBelongToTheZone)
{
    AILandingZone zone("Beach", 0, Vec2(10, 5), Vec2(2, 8), ai::LZZMax);
    EXPECT_EQ(zone.getMinCorner(), Vec2(2, 5));
    EXPECT_EQ(zone.getMaxCorner(), Vec2(10, 8));
    EXPECT_TRUE(zone.containsPosition(Vec2(2, 8)));
    EXPECT_FALSE(zone.containsPosition(Vec2(1.9f, 6)));
    EXPECT_EQ(zone.squaredDistance(Vec2(5, 6)), 0.0f);
    // Only the axis that lies outside counts: 13 is 3 past the edge at 10, while 6.5 is within 5
    // to 8, so the square is 9.
    EXPECT_FLOAT_EQ(zone.squaredDistance(Vec2(13, 6.5f)), 9.0f);
    for (int i = 0; i < 50; ++i) {
        Vec2 p;
        ASSERT_TRUE(zone.getBeachPoint(0, p));
        ASSERT_EQ(p.y, 8.0f);
        ASSERT_TRUE(zone.containsPosition(p));
    }
}

// A boat approaches on the line the distance inside the beach edge; its
// load lands the offset inside the opposite, land-side edge.
TEST(AILandingZone, ApproachAndLandingPointsLieOnTheirLines)
{
    AILandingZone zone("Beach", 0, Vec2(0, 0), Vec2(40, 30), ai::LZZMax);
    for (int i = 0; i < 20; ++i) {
        Vec2 approach;
        Vec2 landing;
        zone.getApproachPoint(0, approach, 10.0f);
        zone.getLandingPoint(0, landing, 10.0f);
        ASSERT_EQ(approach.y, 20.0f);
        ASSERT_EQ(landing.y, 10.0f);
        ASSERT_TRUE(zone.containsPosition(approach) && zone.containsPosition(landing));
    }
}

TEST(AILandingZoneManager, CreateListActivateAndATakenName)
{
    AILandingZoneManager zones;
    zones.createLandingZone("North", Vec2(10, 5), Vec2(2, 8), ai::LZZMax);
    EXPECT_EQ(zones.getActiveZoneName(), "North");
    MessageCapture capture;
    zones.createLandingZone("North", Vec2(0, 0), Vec2(1, 1), ai::LZXMin);
    EXPECT_TRUE(capture.contains(DTAssert, "Could not add new landing zone North"));
    EXPECT_EQ(zones.getActiveLandingZone()->getId(), 1);
    EXPECT_EQ(zones.findZone("North")->getId(), 0);
    // The taken name is reported, yet the second zone is added and listed under it; findZone
    // answers the first of the two, id 0.
    EXPECT_EQ(zones.listZones(), "North 2/5 10/8 3\nNorth 0/0 1/1 0\n");
    AILandingZone* zone = nullptr;
    EXPECT_TRUE(zones.findZoneContaining(Vec3(0.5f, 0, 0.5f), zone));
    EXPECT_EQ(zone, zones.getZone(1));
    EXPECT_EQ(zones.getZone(2), nullptr);
    // Landing waypoints find the zones by id through the manager.
    EXPECT_EQ(AI::findLandingZone(1), zones.getZone(1));
    EXPECT_EQ(AI::findLandingZone(2), nullptr);
    EXPECT_EQ(zones.setActiveZone("South"), AILandingZoneManager::c_inactiveText);
    EXPECT_EQ(zones.getActiveLandingZone(), nullptr);
    zones.clearAll();
    EXPECT_EQ(zones.listZones(), "");
}

} // namespace
