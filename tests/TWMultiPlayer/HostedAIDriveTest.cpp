// A bot drives the demo's car on the hosted demo level with the AI running
// from the level's own scripts: seated in DemoCar1 by the game's enter
// operation and sent to a point 100 m away across the car's heading, it
// steers round and gets there within 40 s of simulated time. A bot on foot
// beside the car with a waypoint 250 m away gets in and drives, and gets out
// of it once its armor is down to a tenth. An empty car is known to a side
// once a bot of that side has seen it.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "../AI/AITestSupport.h"
#include "HostedRoundTest.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class HostedAIDriveTest : public halvo::test::HostedAIRoundTest {
protected:
    static world::IObject* objectNamed(const std::string& name)
    {
        // Compares names one by one and returns the first match in the manager's order, or null
        // when no object has the name.
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            if (object->getName() == name)
                return object;
        return nullptr;
    }

};

// Height is left out, so a goal given with y = 0 works on ground of any height.
float groundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

TEST_F(HostedAIDriveTest, ABotInDemoCar1DrivesToItsWaypointWithinFortySeconds)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    world::IObject* car = objectNamed("DemoCar1");
    ASSERT_NE(car, nullptr);
    tick();
    const int32_t id = m_server->players().createAIPlayer("Bravo", 1, 1, Vec3());
    // The cast yields null both for an unknown player id and for a bot of another class, so the
    // one check below covers both.
    auto* bot = dynamic_cast<BotMain*>(IBotManager::getInstance()->getBotOfPlayerId(id));
    ASSERT_NE(bot, nullptr);
    TWPlayer* player = TWPlayer::from(world::playerManager->getPlayerById(id));
    ASSERT_NE(player, nullptr);
    // The player is not expected to be alive right after creation. The loop stops at the first
    // tick he is, and gives up after ten.
    for (int i = 0; i < 10 && !player->isAlive(); ++i)
        tick();
    ASSERT_TRUE(player->isAlive());
    ASSERT_TRUE(m_server->players().putPlayerInVehicle(player, car, false, false));
    // What the player occupies may be a part attached to the car, so the root of its parent chain
    // is compared with the car.
    ASSERT_EQ(world::getRootParent(player->getVehicle()), car);
    tick();

    const Vec3 goal(230.0f, 0.0f, 100.0f);
    // The command repeats the coordinates of goal as text, so the two have to be changed together.
    // It addresses the bot by bot number, not by player id.
    halvo::test::runAI("AI.botMoveTo 10 230/0/100 " + std::to_string(bot->getBotNumber()));
    float closest = groundDistance(car->getAbsolutePosition(), goal);
    int ticks = 0;
    // At most 1200 ticks, 40 s at 30 ticks a second. The loop ends on the first tick within 10 m,
    // so the test asks for arrival and not for stopping there.
    for (; ticks < 40 * 30 && closest > 10.0f; ++ticks) {
        tick();
        closest = std::fmin(closest, groundDistance(car->getAbsolutePosition(), goal));
    }
    EXPECT_LE(closest, 10.0f) << "the car stopped " << closest << " m from the goal, at "
                              << car->getAbsolutePosition().x << "/" << car->getAbsolutePosition().z;
    EXPECT_EQ(world::getRootParent(player->getVehicle()), car) << "the bot stayed in the car";
    // The streamed message is evaluated only when the check fails, so [0] is never read from an
    // empty list.
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

TEST_F(HostedAIDriveTest, ABotBesideDemoCar1GetsInDrivesAndBailsOutOfAWreck)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(world::aiMain, nullptr);
    world::IObject* car = world::objectManager->getObjectByName("DemoCar1");
    ASSERT_NE(car, nullptr);
    tick();
    const int32_t id = m_server->players().createAIPlayer("Bravo", 1, 1, Vec3());
    auto* bot = dynamic_cast<BotMain*>(IBotManager::getInstance()->getBotOfPlayerId(id));
    ASSERT_NE(bot, nullptr);
    TWPlayer* player = TWPlayer::from(world::playerManager->getPlayerById(id));
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < 10 && !player->isAlive(); ++i)
        tick();
    ASSERT_TRUE(player->isAlive());
    world::IObject* soldier = player->getVehicle();
    ASSERT_NE(soldier, nullptr);
    const Vec3 at = car->getAbsolutePosition();
    // Placed 6 m to the side and 1 m above the car's origin, so he starts outside the car and has
    // to get in by himself.
    soldier->setAbsolutePosition(Vec3(at.x - 6.0f, at.y + 1.0f, at.z));
    tick();

    halvo::test::runAI("AI.botMoveTo 10 380/0/100 " + std::to_string(bot->getBotNumber()));
    int ticks = 0;
    // getVehicle is asked again on every tick because boarding changes its result from the soldier
    // to something in the car.
    for (; ticks < 60 * 30 && world::getRootParent(player->getVehicle()) != car; ++ticks)
        tick();
    ASSERT_EQ(world::getRootParent(player->getVehicle()), car) << "the bot got into the car";
    const Vec3 goal(380.0f, 0.0f, 100.0f);
    // Taken after boarding, so only the drive counts: from 260 m away, the car must be less than
    // 240 m away ten seconds later.
    const float start = groundDistance(car->getAbsolutePosition(), goal);
    for (int i = 0; i < 10 * 30; ++i)
        tick();
    EXPECT_LT(groundDistance(car->getAbsolutePosition(), goal), start - 20.0f) << "the bot drove towards its waypoint";
    // The waypoint is what the bot needs the car for: all transport, no combat.
    EXPECT_GT(bot->getSmoothedA(), 0.5f);
    EXPECT_LT(bot->getSmoothedB(), 0.01f);

    auto* armor = static_cast<world::IArmor*>(world::findArmor(car));
    ASSERT_NE(armor, nullptr);
    // Sets the hit points directly to a tenth of the maximum, for example 50 of 500, so the car is
    // badly damaged but not yet destroyed when the bot has to react.
    armor->setHitPoints(armor->getMaxHitPoints() * 0.1f);
    for (ticks = 0; ticks < 20 * 30 && world::getRootParent(player->getVehicle()) == car; ++ticks)
        tick();
    EXPECT_NE(world::getRootParent(player->getVehicle()), car) << "the bot bailed out";
    // Leaving the car alone would not prove a bail-out, since a bot that died would no longer be
    // in it either.
    EXPECT_TRUE(player->isAlive());
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

TEST_F(HostedAIDriveTest, AnEmptyCarABotSeesIsFiledInItsSidesUnitGrid)
{
    ASSERT_NE(m_server, nullptr);
    world::IObject* car = world::objectManager->getObjectByName("DemoCar1");
    ASSERT_NE(car, nullptr);
    auto* carAI = dynamic_cast<AIObjectReal*>(AI::aiObjectOf(car));
    ASSERT_NE(carAI, nullptr);
    ASSERT_EQ(carAI->getSide(), 0);
    // Handles are kept per side, and 0 means that side has no entry for the object.
    EXPECT_EQ(carAI->getHandle(1), 0u) << "no side knows of it before anyone looked";
    tick();
    const int32_t id = m_server->players().createAIPlayer("Bravo", 1, 1, Vec3());
    TWPlayer* player = TWPlayer::from(world::playerManager->getPlayerById(id));
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < 10 && !player->isAlive(); ++i)
        tick();
    ASSERT_NE(player->getVehicle(), nullptr);
    const Vec3 at = car->getAbsolutePosition();
    player->getVehicle()->setAbsolutePosition(Vec3(at.x - 6.0f, at.y + 1.0f, at.z));
    // Waits at most 90 ticks, 3 s, and stops as soon as side 1 has a handle.
    for (int i = 0; i < 3 * 30 && carAI->getHandle(1) == 0; ++i)
        tick();
    const uint32_t handle = carAI->getHandle(1);
    ASSERT_NE(handle, 0u) << "the bot saw the car";
    AIInformationGrid* grid = AI::informationGrid(1, true);
    ASSERT_NE(grid, nullptr);
    // A handle alone only shows that one was given out; this ties it to an entry in side 1's own
    // grid.
    EXPECT_TRUE(grid->contains(handle));
    EXPECT_EQ(carAI->getHandle(2), 0u) << "the other side has not seen it";
    // Being seen by side 1 must not make the car belong to it: it stays on side 0, as before the
    // sighting.
    EXPECT_EQ(carAI->getSide(), 0);
}
