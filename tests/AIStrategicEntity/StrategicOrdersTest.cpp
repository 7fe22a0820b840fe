// The AI's own area world hands the areas' orders to the bots as waypoints.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/AILandingZone.h"
#include "AI/AIMain.h"
#include "AI/AITestSupport.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AIBot/Waypoint.h"
#include "AIStrategicEntity/StrategicAreaWorld.h"
#include "support/TestSupport.h"

namespace strategicOrdersTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

class StrategicOrdersTest : public ::testing::Test {
protected:
    StrategicOrdersTest()
    {
        // The console methods have to be registered before the aiSettings rows can run, and those
        // rows set the limits before AIMain is initialised.
        AI::registerAIConsoleMethods();
        AI::reset();
        for (const char* line : {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2",
                                 "aiSettings.setWorldMapSize 512 512"})
            halvo::test::runAI(line);
        m_main = std::make_unique<AIMain>();
        m_main->init();
        auto made = std::make_unique<BotMain>(3, 1, "Kit", "Alpha");
        // The pointer is taken before the bot moves into the manager, which then owns it. It stays
        // usable until m_main is reset. The orders in the tests address this bot as 0.
        m_bot = made.get();
        m_main->getBotManager()->createBot(std::move(made));
    }
    ~StrategicOrdersTest() override
    {
        // The bots and their manager go first, while the rest of the AI is still up.
        m_main.reset();
        AI::kill();
    }

    std::unique_ptr<AIMain> m_main;
    BotMain* m_bot = nullptr;
};

TEST_F(StrategicOrdersTest, OrdersBecomeTheBotsWaypoint)
{
    IStrategicAreaWorld& world = AI::strategicAreaWorld();
    // On foot: a route through the areas' points, each with its area.
    world.orderGotoAreas(0, 3.0f, 2, {{240, 25, 250, 2}, {390, 25, 400, 1}});
    auto* route = dynamic_cast<WPAreaRoute*>(m_bot->getWaypoint());
    ASSERT_NE(route, nullptr);
    // The order asks for 3 and the route holds 5, while the flying move further down keeps its 40.
    EXPECT_EQ(route->getRadius(), 5.0f);
    // Each point is x, y, z and then the area index, so the second one has z 400 and area 1.
    ASSERT_EQ(route->getRoute().size(), 2u);
    EXPECT_EQ(route->getRoute()[0].area, 2);
    EXPECT_EQ(route->getRoute()[1].position.z, 400.0f);
    Vec3 goal;
    EXPECT_TRUE(m_bot->getWaypointGoal(goal));

    // In the air: a flying move over the areas' centres.
    world.orderMoveTo(0, 40.0f, 120.0f, 50.0f, 2, {Vec3(256, 80, 256)});
    // The new order replaces the route, so the route pointer from above is not used from here on.
    Waypoint* flying = m_bot->getWaypoint();
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->getKind(), Waypoint::KMoveTo);
    EXPECT_EQ(flying->getRadius(), 40.0f);

    // A bot that does not exist is no fault.
    world.orderGotoAreas(3, 3.0f, 2, {{1, 1, 1, 0}});
    // The settings allow four bots, but none was made for number 3. The order is dropped, and the
    // first bot keeps the very same waypoint object.
    EXPECT_EQ(m_bot->getWaypoint(), flying);
}

TEST_F(StrategicOrdersTest, LandingOrdersGiveBoatsTheZoneByItsId)
{
    // Made only if no manager exists, and then destroyed at the end of this test, before the
    // fixture takes down the bot that still holds a landing waypoint.
    std::unique_ptr<AILandingZoneManager> own;
    if (AILandingZoneManager::getInstance() == nullptr)
        own = std::make_unique<AILandingZoneManager>();
    AILandingZoneManager& zones = *AILandingZoneManager::getInstance();
    // Two zones are needed to show that the right one is found. North is the second, so a waypoint
    // that just took the first zone would fail the check.
    zones.createLandingZone("South", Vec2(0, 0), Vec2(10, 10), ai::LZXMin);
    zones.createLandingZone("North", Vec2(100, 0), Vec2(140, 30), ai::LZZMax);
    IStrategicAreaWorld& world = AI::strategicAreaWorld();
    world.orderBeachLanding(0, *zones.findZone("North"), 6.5f, 2);
    auto* landing = dynamic_cast<WPBeachLanding*>(m_bot->getWaypoint());
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->getVehicle(), 2);
    EXPECT_EQ(landing->getLandingZone(), zones.findZone("North"));

    world.orderMoveToBeachLanding(0, *zones.findZone("South"), 1.0f, 2, 3, {{240, 25, 250, 2}});
    auto* route = dynamic_cast<WPMoveToBeachLanding*>(m_bot->getWaypoint());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->getRadius(), 5.0f);
    EXPECT_EQ(route->getValue(), 3);
    ASSERT_EQ(route->getRoute().size(), 1u);
    EXPECT_EQ(route->getRoute().front().area, 2);
    EXPECT_EQ(route->getLandingZone(), zones.findZone("South"));
    // A level that clears its zones leaves the waypoint without one.
    zones.clearAll();
    // The waypoint looks its zone up at each request and keeps no pointer to it, so a cleared
    // table gives null and not a dead zone.
    EXPECT_EQ(route->getLandingZone(), nullptr);
    // The position given is exactly the only route point. This call also removes the point it has
    // reached, which is why the route is empty in the next check.
    EXPECT_EQ(route->getUrgency(Vec3(240, 25, 250), 0.0f), 0.0f) << "its route point reached, no zone to land on";
    EXPECT_TRUE(route->getRoute().empty());
}

} // namespace
} // namespace strategicOrdersTest
