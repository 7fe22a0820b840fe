// On the hosted demo level: any object a player names (his free camera, his
// soldier, the car he sits in) may be deleted under him; he then reads it as
// gone, and dying, respawning and leaving the car still work.
#include <gtest/gtest.h>

#include <string>

#include "HostedRoundTest.h"

#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"

using namespace tovi::kov2;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

constexpr float c_lifetimeTick = 1.0f / 30.0f;

class PlayerObjectLifetimeTest : public halvo::test::HostedRoundTest {
protected:
    // Carl of team 1, spawned at group 5 with kit 1: the point seats him in
    // DemoCar1, which carries the point. Once that car is gone he spawns at
    // group 1 and gets into a new car there.
    TWPlayer* spawnCarlInACar()
    {
        m_server->update(1, c_lifetimeTick);
        // Each death costs team 1 a ticket; without tickets nobody spawns.
        world::scoreManager->getTeamScore(1).setTickets(100);
        TWPlayer* carl =
            TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer("Carl", 1)));
        if (carl == nullptr)
            return nullptr;
        carl->setSpawnGroup(5);
        carl->setKit(1);
        if (!m_server->rounds().spawnPlayer(carl)) {
            carl->setSpawnGroup(1);
            if (!m_server->rounds().spawnPlayer(carl))
                return nullptr;
        }
        if (carl->getVehicle() == carl->getBodyObject()) {
            world::IObjectTemplate* car = world::objectTemplateManager->getTemplateByName("DemoCar");
            const Vec3 beside = carl->getBodyObject()->getAbsolutePosition() + Vec3(0.0f, 0.0f, 3.0f);
            if (world::IObject* made = car != nullptr ? m_server->createObject(car, beside, Vec3()) : nullptr)
                m_server->players().putPlayerInVehicle(carl, made, false, false);
        }
        return carl;
    }
    // The object goes as a console delete does: out of the world, freed at the end of the tick.
    static void deleteObject(world::IObject* object)
    {
        object->removeFromWorld();
        world::objectManager->processRemovalList();
    }
};

enum class Deleted { Camera, Soldier, Car };
enum class First { Kill, Exit };

struct DeletedCase {
    Deleted what;
    First first;
    const char* name;
};

const DeletedCase c_deletedCases[] = {
    {Deleted::Camera, First::Kill, "camera, then killed"},   {Deleted::Camera, First::Exit, "camera, then out"},
    {Deleted::Soldier, First::Kill, "soldier, then killed"}, {Deleted::Soldier, First::Exit, "soldier, then out"},
    {Deleted::Car, First::Kill, "car, then killed"},         {Deleted::Car, First::Exit, "car, then out"},
};

} // namespace

// Carl sits in a car; his free camera, his soldier (his body and default
// vehicle) or the car goes. He reads it as gone, dies, leaves the car and
// spawns again in a new soldier.
TEST_F(PlayerObjectLifetimeTest, ADeletedObjectOfAPlayerReadsAsGoneAndHeStillDiesLeavesAndRespawns)
{
    ASSERT_NE(m_server, nullptr);
    for (const DeletedCase& c : c_deletedCases) {
        SCOPED_TRACE(c.name);
        TWPlayer* carl = spawnCarlInACar();
        ASSERT_NE(carl, nullptr);
        world::IObject* camera = carl->getCameraObject();
        world::IObject* soldier = carl->getBodyObject();
        world::IObject* car = carl->getVehicle();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(soldier, nullptr);
        // The pooled allocator may make the new soldier where the old one was: compare ids.
        const uint32_t soldierId = soldier->getId();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(car, soldier);
        ASSERT_EQ(carl->getDefaultVehicle(), soldier);

        deleteObject(c.what == Deleted::Camera    ? camera
                     : c.what == Deleted::Soldier ? soldier
                                                  : world::getRootParent(car));
        switch (c.what) {
        case Deleted::Camera:
            EXPECT_EQ(carl->getCameraObject(), nullptr);
            EXPECT_EQ(carl->getFreeCamera(), nullptr);
            EXPECT_EQ(carl->getVehicle(), car);
            break;
        case Deleted::Soldier:
            EXPECT_EQ(carl->getBodyObject(), nullptr);
            EXPECT_EQ(carl->getDefaultVehicle(), nullptr);
            EXPECT_EQ(carl->getVehicle(), car);
            break;
        case Deleted::Car:
            EXPECT_EQ(carl->getVehicle(), nullptr);
            EXPECT_EQ(carl->getPosition(), nullptr);
            EXPECT_EQ(carl->getCamera(), nullptr);
            EXPECT_FALSE(m_server->connections().sendPlayerVehicle(carl, -1));
            break;
        }

        if (c.first == First::Exit) {
            EXPECT_EQ(m_server->players().takePlayerOutOfVehicle(carl, false), c.what != Deleted::Car);
        }
        EXPECT_TRUE(m_server->rounds().killPlayerById(carl->getId()));
        EXPECT_FALSE(carl->isAlive());
        if (c.first == First::Kill)
            m_server->players().takePlayerOutOfVehicle(carl, false);
        m_server->update(1, c_lifetimeTick);

        carl->setSpawnGroup(1);
        ASSERT_TRUE(m_server->rounds().spawnPlayer(carl));
        EXPECT_TRUE(carl->isAlive());
        ASSERT_NE(carl->getBodyObject(), nullptr);
        EXPECT_NE(carl->getBodyObject()->getId(), soldierId);
        EXPECT_EQ(carl->getDefaultVehicle(), carl->getBodyObject());
        EXPECT_EQ(carl->getVehicle(), carl->getBodyObject());
        m_server->update(1, c_lifetimeTick);
        m_server->players().destroyPlayer(carl);
        m_server->update(1, c_lifetimeTick);
    }
}
