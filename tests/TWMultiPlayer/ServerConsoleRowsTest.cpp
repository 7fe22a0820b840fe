// On the hosted demo level: a spawn group closed by the control point the
// other team holds, objects placed at a human player's camera, and AI
// players refused while the AI does not run.
#include <gtest/gtest.h>

#include <string>

#include "HostedRoundTest.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "support/TestSupport.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/ObjectSpawner.h"

using namespace tovi::kov2;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

constexpr float c_rowsTick = 1.0f / 30.0f;

class ServerConsoleRowsTest : public halvo::test::HostedRoundTest {
protected:
    TWPlayer* rowsAdd(const std::string& name, int32_t team)
    {
        return TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer(name, team)));
    }
    // After a tick, Carl spawns at group 5, whose point seats him in a car; null when he does not.
    TWPlayer* rowsSpawnCarlInACar()
    {
        m_server->update(1, c_rowsTick);
        TWPlayer* carl = rowsAdd("Carl", 1);
        if (carl == nullptr)
            return nullptr;
        carl->setSpawnGroup(5);
        return m_server->rounds().spawnPlayer(carl) ? carl : nullptr;
    }
    world::ControlPoint* rowsControlPoint(const std::string& templateName)
    {
        for (world::IObject* object : world::objectManager->getControlPoints())
            if (auto* point = dynamic_cast<world::ControlPoint*>(object);
                point != nullptr && point->getTemplate()->getName() == templateName)
                return point;
        return nullptr;
    }
};

} // namespace

// Group 6 follows DemoCP2. Kept from changing hands, it stays team 1's, yet
// while team 2 holds the point team 1 cannot spawn there.
TEST_F(ServerConsoleRowsTest, AGroupWhoseControlPointTheOtherTeamHoldsIsClosed)
{
    ASSERT_NE(m_server, nullptr);
    world::ControlPoint* point = rowsControlPoint("DemoCP2");
    ASSERT_NE(point, nullptr);
    world::SpawnGroup* group = world::getSpawnPointManager()->getGroup(6);
    ASSERT_NE(group, nullptr);
    m_server->update(1, c_rowsTick);
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    group->team = 1;
    group->enableToChangeTeam = false;
    TWPlayer* alice = rowsAdd("Alice", 1);
    ASSERT_NE(alice, nullptr);
    for (int32_t owner : {2, 0, 1}) {
        point->setControlTeam(owner);
        alice->setSpawnGroup(6);
        const bool spawned = m_server->rounds().spawnPlayer(alice);
        EXPECT_EQ(spawned, owner == 1) << "point held by " << owner;
        EXPECT_EQ(alice->getSpawnGroup(), 0) << "the choice is used up either way";
    }
    EXPECT_TRUE(alice->isAlive());
}

TEST_F(ServerConsoleRowsTest, SpawnObjectPlacesAtTheFirstHumansCameraAndAIPlayersNeedTheAI)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    EXPECT_FALSE(m_server->administration().spawnObjectAtPlayerCamera("DemoCar"));
    EXPECT_TRUE(capture.contains(DTWarning, " player not found!!!"));

    TWPlayer* ann = rowsAdd("Ann", 1);
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(ann->getCameraObject(), nullptr);
    ann->getCameraObject()->setAbsolutePosition(Vec3(100.0f, 40.0f, 110.0f));
    const size_t before = world::objectManager->getCollidableObjects().size() +
                          world::objectManager->getNonCollidableObjects().size();
    EXPECT_TRUE(m_server->administration().spawnObjectAtPlayerCamera("DemoCar"));
    EXPECT_FALSE(m_server->administration().spawnObjectAtPlayerCamera("NoSuchTemplate"));
    const size_t after = world::objectManager->getCollidableObjects().size() +
                         world::objectManager->getNonCollidableObjects().size();
    EXPECT_GT(after, before);

    capture.clear();
    EXPECT_EQ(m_server->administration().addUnspawnedAIPlayer("Bot", 2), -1);
    EXPECT_TRUE(capture.contains(DTError, "No active AIMain!"));
    EXPECT_EQ(m_server->administration().listPlayers(), "Id:" + std::to_string(ann->getId()) + " - Ann is local.\n");
}

// The game rows on a server reach its parts, not the game base's answers
// (which list in another form, rename nobody and log a spawn as not in use).
TEST_F(ServerConsoleRowsTest, TheGameRowsReachTheServersParts)
{
    ASSERT_NE(m_server, nullptr);
    m_server->update(1, c_rowsTick);
    TWPlayer* ann = rowsAdd("Ann", 1);
    ASSERT_NE(ann, nullptr);
    world::playerManager->setLocalPlayer(ann);
    const auto run = [](const std::string& line) {
        std::string result;
        io::mainConsole->execute(line + "\n", result, EFNone);
        return result;
    };
    EXPECT_EQ(run("game.listPlayers"), m_server->administration().listPlayers());
    EXPECT_EQ(run("game.changePlayerName Annie"), "1");
    EXPECT_EQ(ann->getName(), "Annie");
    run("game.setTeam 2");
    EXPECT_EQ(ann->getTeam(), 2);
    // The rounds spawn a client's player only; the base's answer would log that it is not in use.
    halvo::test::MessageCapture capture;
    run("game.spawnPlayer " + std::to_string(ann->getId()));
    EXPECT_FALSE(ann->isAlive());
    EXPECT_TRUE(capture.texts(DTError).empty());
    const size_t before = world::objectManager->getCollidableObjects().size() +
                          world::objectManager->getNonCollidableObjects().size();
    EXPECT_EQ(run("game.spawnObjectAt DemoCar 100/40/110 0/0/0"), "1");
    EXPECT_EQ(run("game.spawnObjectAt NoSuchTemplate 0/0/0 0/0/0"), "0");
    EXPECT_GT(world::objectManager->getCollidableObjects().size() +
                  world::objectManager->getNonCollidableObjects().size(),
              before);
}

// A player killed while he sits in an intact vehicle leaves it dead: the seat
// is free for the next one and the clients hear of the exit.
TEST_F(ServerConsoleRowsTest, APlayerKilledInAVehicleLeavesItsSeatFree)
{
    ASSERT_NE(m_server, nullptr);
    TWPlayer* carl = rowsSpawnCarlInACar();
    ASSERT_NE(carl, nullptr);
    auto* position = dynamic_cast<world::IPlayerControlObject*>(carl->getVehicle());
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->getPlayer(), carl);
    halvo::test::MessageCapture capture;
    EXPECT_TRUE(m_server->rounds().killPlayerById(carl->getId()));
    EXPECT_FALSE(carl->isAlive());
    EXPECT_EQ(position->getPlayer(), nullptr);
    EXPECT_FALSE(position->isOccupied());
    EXPECT_TRUE(capture.contains(DTInfo, "dead exit"));
    EXPECT_EQ(carl->getVehicle(), carl->getFreeCamera());

    // The next one takes the seat; the dead soldier the vehicle still held goes.
    world::IObject* dead = position->getSoldier();
    TWPlayer* dave = rowsAdd("Dave", 1);
    ASSERT_NE(dave, nullptr);
    dave->setSpawnGroup(1);
    ASSERT_TRUE(m_server->rounds().spawnPlayer(dave));
    auto* seat = dynamic_cast<world::IObject*>(position);
    ASSERT_TRUE(m_server->players().putPlayerInVehicle(dave, seat, false, false));
    EXPECT_EQ(position->getPlayer(), dave);
    EXPECT_NE(position->getSoldier(), dead);
    ASSERT_NE(dead, nullptr);
    EXPECT_TRUE(dead->isRemoved());
    for (int i = 0; i < 30; ++i)
        m_server->update(1, c_rowsTick);
    EXPECT_EQ(position->getPlayer(), dave);
}

// A living player moved to a spawn point leaves his vehicle first.
TEST_F(ServerConsoleRowsTest, ARespawnFromAVehicleLeavesItsSeatFree)
{
    ASSERT_NE(m_server, nullptr);
    TWPlayer* carl = rowsSpawnCarlInACar();
    ASSERT_NE(carl, nullptr);
    auto* position = dynamic_cast<world::IPlayerControlObject*>(carl->getVehicle());
    ASSERT_NE(position, nullptr);
    world::IObject* soldier = position->getSoldier();
    ASSERT_NE(soldier, nullptr);
    carl->setSpawnGroup(1);
    ASSERT_TRUE(m_server->rounds().respawn(carl));
    EXPECT_EQ(position->getPlayer(), nullptr);
    EXPECT_FALSE(position->isOccupied());
    EXPECT_EQ(carl->getVehicle(), soldier);
    EXPECT_EQ(carl->getSpawnGroup(), 0);
}

// A spawn point that rides on a moving car hands the car's speed at the point
// to the soldier spawned there.
TEST_F(ServerConsoleRowsTest, ASoldierSpawnedOnAMovingCarrierMovesOnWithIt)
{
    ASSERT_NE(m_server, nullptr);
    m_server->update(1, c_rowsTick);
    std::string result;
    io::mainConsole->execute("ObjectTemplate.create SpawnPoint RowsCarrierPoint\nObjectTemplate.setGroup 40\n"
                             "SpawnPointManager.group 40\nSpawnPointManager.groupTeam 1\n",
                             result, EFNone);
    world::IObject* car = world::objectManager->getObjectByName("DemoCar1");
    ASSERT_NE(car, nullptr);
    world::IPhysicsNode* carNode = world::physicsNodeOf(car);
    ASSERT_NE(carNode, nullptr);
    world::IObjectTemplate* pointTemplate = world::objectTemplateManager->getTemplateByName("RowsCarrierPoint");
    ASSERT_NE(pointTemplate, nullptr);
    world::IObject* point = pointTemplate->createObject();
    ASSERT_NE(point, nullptr);
    car->addChild(point);
    point->setAbsolutePosition(car->getAbsolutePosition() + Vec3(0.0f, 2.0f, 0.0f));
    point->init();
    carNode->setVelocity(Vec3(4.0f, 0.0f, 0.0f));
    carNode->setRotationalVelocity(Vec3());

    TWPlayer* erin = rowsAdd("Erin", 1);
    ASSERT_NE(erin, nullptr);
    erin->setSpawnGroup(40);
    ASSERT_TRUE(m_server->rounds().spawnPlayer(erin));
    world::IPhysicsNode* soldierNode = world::physicsNodeOf(erin->getVehicle());
    ASSERT_NE(soldierNode, nullptr);
    EXPECT_NEAR(soldierNode->getVelocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(soldierNode->getVelocity().z, 0.0f, 1e-4f);
}

// The use key of a player in his own camera (dead, or not spawned yet)
// reaches no spawner that waits for a use nearby.
TEST_F(ServerConsoleRowsTest, TheUseKeyDoesNothingFromThePlayersOwnCamera)
{
    ASSERT_NE(m_server, nullptr);
    m_server->update(1, c_rowsTick);
    std::string result;
    io::mainConsole->execute("ObjectTemplate.create ObjectSpawner RowsUseSpawner\n"
                             "ObjectTemplate.setObjectTemplate 0 DemoCar\nObjectTemplate.useButtonRadius 25\n",
                             result, EFNone);
    TWPlayer* ann = rowsAdd("Ann", 1);
    ASSERT_NE(ann, nullptr);
    world::IObject* camera = ann->getCameraObject();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(ann->getVehicle(), camera);
    camera->setAbsolutePosition(Vec3(60.0f, 32.0f, 60.0f));
    world::IObjectTemplate* spawnerTemplate = world::objectTemplateManager->getTemplateByName("RowsUseSpawner");
    ASSERT_NE(spawnerTemplate, nullptr);
    auto* spawner = dynamic_cast<world::ObjectSpawner*>(spawnerTemplate->createObject());
    ASSERT_NE(spawner, nullptr);
    spawner->setAbsolutePosition(Vec3(61.0f, 31.0f, 60.0f));
    spawner->init();
    io::PlayerInput use;
    use.setInputBit(io::PIUse, true);
    use.setInput(io::PIUse, 1.0f);
    // Placed by hand, the spawner is stepped here, after each server tick.
    for (int i = 0; i < 60; ++i) {
        m_server->addPlayerInput(ann->getId(), use);
        m_server->update(1, c_rowsTick);
        spawner->update(c_rowsTick);
    }
    EXPECT_EQ(spawner->getLastSpawnedId(), -1);
    // The spawner itself answers a use nearby, held as the key would be.
    for (int i = 0; i < 60 && spawner->getLastSpawnedId() == -1; ++i) {
        world::triggerObjectSpawnersNear(camera->getAbsolutePosition());
        spawner->update(c_rowsTick);
    }
    EXPECT_NE(spawner->getLastSpawnedId(), -1);
}

// With Debug.setDebugFreeCameraEnter on, a player on his own free camera
// enters DemoCar1 with the use key (and leaves it again); off, as in every
// new game, the key does nothing there.
TEST_F(ServerConsoleRowsTest, TheFreeCameraEntersACarWithUseOnlyWhileTheDebugSwitchIsOn)
{
    ASSERT_NE(m_server, nullptr);
    m_server->update(1, c_rowsTick);
    EXPECT_FALSE(m_server->getDebugFreeCameraEnter());
    world::IObject* car = nullptr;
    for (const auto& entry : world::objectManager->getAllObjects())
        if (entry.second->getName() == "DemoCar1")
            car = entry.second;
    ASSERT_NE(car, nullptr);
    TWPlayer* ann = rowsAdd("Ann", 1);
    ASSERT_NE(ann, nullptr);
    world::IObject* camera = ann->getCameraObject();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(ann->getVehicle(), camera);
    // At the car's entry point.
    camera->setAbsolutePosition(car->getAbsoluteMatrix().transformPoint(Vec3(-1.5f, 0.0f, 0.0f)));
    io::PlayerInput use;
    use.setInputBit(io::PIUse, true);
    use.setInput(io::PIUse, 1.0f);
    auto useKey = [&](const char* line) {
        std::string result;
        io::mainConsole->execute(line, result, EFNone);
        ann->game().lastVehicleUseTime = -10000.0;
        m_server->players().handleVehicleKeys(ann, use);
    };

    useKey("Debug.setDebugFreeCameraEnter 0\n");
    EXPECT_FALSE(m_server->getDebugFreeCameraEnter());
    EXPECT_EQ(ann->getVehicle(), camera);
    useKey("Debug.setDebugFreeCameraEnter 1\n");
    EXPECT_TRUE(m_server->getDebugFreeCameraEnter());
    ASSERT_NE(ann->getVehicle(), camera);
    EXPECT_EQ(world::getRootParent(ann->getVehicle()), car);
    useKey("");
    EXPECT_EQ(ann->getVehicle(), camera) << "the use key leaves the car again";
    EXPECT_EQ(camera->getParent(), nullptr);
}

