/*
 * Runs the waypoint console commands as script lines against one bot held by an AIMain, then
 * checks the waypoint the bot ends up with and the warnings captured. The fixture leaves the
 * number of behaviours unset, because the commands refuse to work without it; tests that need a
 * working command set it first. A refused command must leave the bot's waypoint as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/TestSupport.h"
#include "AI/AIMain.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AITestSupport.h"
#include "AIBot/Waypoint.h"
#include "Engine/Core/DebugMessage.h"

namespace botWaypointConsoleTest {
namespace {

using namespace tovi::tw;
using halvo::test::MessageCapture;
using halvo::test::runAI;

class BotWaypointConsoleTest : public ::testing::Test {
protected:
    BotWaypointConsoleTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        for (const char* line : {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2",
                                 "aiSettings.setWorldMapSize 512 512"})
            runAI(line);
        m_main = std::make_unique<AIMain>();
        m_main->init();
        auto made = std::make_unique<BotMain>(3, 1, "Kit", "Alpha");
        // The bot manager takes ownership, so this plain pointer lasts only as long as m_main. The
        // commands reach this bot as id 0, not by the 3 it is built with.
        m_bot = made.get();
        m_main->getBotManager()->createBot(std::move(made));
    }
    ~BotWaypointConsoleTest() override
    {
        m_main.reset();
        AI::kill();
    }

    std::unique_ptr<AIMain> m_main;
    BotMain* m_bot = nullptr;
};

TEST_F(BotWaypointConsoleTest, RowsNeedBehavioursAndAKnownBot)
{
    MessageCapture capture;
    runAI("AI.botMoveTo 5 300/0/300 0");
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Error: Number of behaviours must be set first"));
    runAI("aiSettings.setNBehaviours 4");
    runAI("AI.botMoveTo 5 300/0/300 7");
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Error: Illegal bot id"));
    EXPECT_EQ(m_bot->getWaypoint(), nullptr);
}

TEST_F(BotWaypointConsoleTest, MoveToAndPatrolsReplaceTheWaypoint)
{
    runAI("aiSettings.setNBehaviours 4");
    // The 2 given here does not become the radius: the waypoint reports 5. The last argument is
    // the bot's id, while the patrol commands take it first.
    runAI("AI.botMoveTo 2 300/0/310 0");
    Waypoint* waypoint = m_bot->getWaypoint();
    ASSERT_NE(waypoint, nullptr);
    EXPECT_EQ(waypoint->getKind(), Waypoint::KAreaRoute);
    EXPECT_EQ(waypoint->getRadius(), 5.0f);
    tovi::kov2::Vec3 goal;
    ASSERT_TRUE(waypoint->getGoal(goal));
    EXPECT_EQ(goal.z, 310.0f);

    // Count 3 with two points patrols through 0/0/0 as its third.
    runAI("AI.botSetWaypoints_Patrol 0 8 3 10/0/10 20/0/20");
    auto* patrol = dynamic_cast<WPPatrol*>(m_bot->getWaypoint());
    ASSERT_NE(patrol, nullptr);
    ASSERT_EQ(patrol->getRoute().size(), 3u);
    EXPECT_EQ(patrol->getRoute()[2].position.x, 0.0f);
    // The count also cuts the list short: 1 with two points keeps a single stop.
    runAI("AI.botSetWaypoints_Patrol 0 8 1 10/0/10 20/0/20");
    EXPECT_EQ(dynamic_cast<WPPatrol*>(m_bot->getWaypoint())->getRoute().size(), 1u);
    runAI("AI.botSetWaypoints_Patrol3d 0 8 2 10/50/10 20/50/20");
    EXPECT_EQ(m_bot->getWaypoint()->getKind(), Waypoint::KPatrol3d);
}

TEST_F(BotWaypointConsoleTest, PointsOutsideTheWorldAreRefusedAndTheWaypointStays)
{
    runAI("aiSettings.setNBehaviours 4");
    runAI("AI.botMoveTo 5 300/0/300 0");
    Waypoint* kept = m_bot->getWaypoint();
    ASSERT_NE(kept, nullptr);
    // The world is 512 by 512 and its upper edge is already outside, as the 512 case shows. One
    // bad point refuses a whole patrol. This bot cannot fly, yet botFlyTo complains of the
    // position, so the bounds are checked first.
    for (const char* line : {"AI.botMoveTo 5 600/0/300 0", "AI.botMoveTo 5 -1/0/300 0", "AI.botMoveTo 5 300/0/512 0",
                             "AI.botSetWaypoints_Patrol 0 5 2 10/0/10 20/0/9000",
                             "AI.botSetWaypoints_Patrol3d 0 5 1 -5/0/10 20/0/20", "AI.botFlyTo 0 1 2 3 300/0/-3"}) {
        MessageCapture capture;
        runAI(line);
        ASSERT_EQ(capture.texts(tovi::kov2::DTWarning).size(), 1u) << line;
        EXPECT_NE(capture.texts(tovi::kov2::DTWarning)[0].find("lies outside the world"), std::string::npos) << line;
        EXPECT_EQ(m_bot->getWaypoint(), kept) << line;
    }
}

TEST_F(BotWaypointConsoleTest, FlyToNeedsAFlyingBot)
{
    runAI("aiSettings.setNBehaviours 4");
    MessageCapture capture;
    // The target lies inside the world, so what is refused here is the bot itself.
    runAI("AI.botFlyTo 0 10 20 30 100/80/100");
    EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "Error: Not a flying bot"));
    EXPECT_EQ(m_bot->getWaypoint(), nullptr);
}

} // namespace
} // namespace botWaypointConsoleTest
