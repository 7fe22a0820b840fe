// Driving the demo car on the hosted demo level with a fake clock: a player
// spawned into DemoCar1 holds the throttle, then leaves with the use key.
#include <cmath>

#include <gtest/gtest.h>

#include "HostedRoundTest.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/DemoLevel.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/WorldTick.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/Projectile.h"

using namespace tovi::kov2;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

constexpr float c_driveTick = 1.0f / 30.0f;

class VehicleDriveTest : public halvo::test::HostedRoundTest {
protected:
    void play(int ticks, const io::PlayerInput* input = nullptr, int32_t playerId = -1)
    {
        for (int i = 0; i < ticks; ++i) {
            if (input != nullptr)
                m_server->addPlayerInput(playerId, *input);
            m_server->update(1, c_driveTick);
        }
    }

    // Carl spawns at group 5, whose point seats him in DemoCar1; null when he does not.
    TWPlayer* spawnCarlInACar()
    {
        TWPlayer* carl =
            TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer("Carl", 1)));
        if (carl == nullptr)
            return nullptr;
        carl->setSpawnGroup(5);
        carl->setKit(1);
        for (int i = 0; i < 3 && !carl->isAlive(); ++i)
            play(1);
        return carl->isAlive() ? carl : nullptr;
    }

    // The average change of the car's vertical speed over a few ticks of free fall.
    float fallPerTick(world::IObject* car)
    {
        world::IPhysicsNode* node = world::physicsNodeOf(car);
        Mat4 lifted = car->getAbsoluteMatrix();
        lifted.setRow(3, lifted.getTranslation() + Vec3(0.0f, 60.0f, 0.0f));
        car->setAbsoluteMatrix(lifted);
        node->setVelocity(Vec3(0.0f, -1.0f, 0.0f));
        // The first ticks still carry the ground contact of the last one.
        play(3);
        const float before = node->getVelocity().y;
        constexpr int c_ticks = 4;
        play(c_ticks);
        return (node->getVelocity().y - before) / c_ticks;
    }
};

} // namespace

// Carl spawns at group 5, whose point puts him straight into DemoCar1; a
// second of full throttle drives the car forward on its wheels, and the use
// key sets him down at the car's exit location with the car's speed scaled.
TEST_F(VehicleDriveTest, CarlDrivesDemoCar1ForwardAndLeavesAtItsExitLocation)
{
    ASSERT_NE(m_server, nullptr);
    play(1);
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    TWPlayer* carl = spawnCarlInACar();
    ASSERT_NE(carl, nullptr);
    world::IObject* car = carl->getVehicle();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->getName(), "DemoCar1");
    auto* position = dynamic_cast<world::PlayerControlObject*>(car);
    ASSERT_NE(position, nullptr);

    const Mat4 start = car->getAbsoluteMatrix();
    io::PlayerInput throttle;
    throttle.setInputBit(io::PIThrottle, true);
    throttle.setInput(io::PIThrottle, 1.0f);
    play(60, &throttle, carl->getId());
    const Mat4 driven = car->getAbsoluteMatrix();
    const Vec3 moved = driven.getTranslation() - start.getTranslation();
    EXPECT_GE(dot(moved, start.getRow(2)), 3.0f) << moved.x << "/" << moved.y << "/" << moved.z;
    EXPECT_GT(driven.getRow(1).y, 0.9f) << "upright";

    world::IObject* soldier = position->getSoldier();
    ASSERT_NE(soldier, nullptr);
    world::IPhysicsNode* carNode = world::physicsNodeOf(car);
    ASSERT_NE(carNode, nullptr);
    io::PlayerInput use;
    use.setInputBit(io::PIUse, true);
    use.setInput(io::PIUse, 1.0f);
    position->pcoTemplate()->m_exitSpeedMod = 0.5f;
    // The key as the tick hands it over, with nothing moving after it.
    m_server->players().handleVehicleKeys(carl, use);
    ASSERT_EQ(carl->getVehicle(), soldier);
    const auto& t = *position->pcoTemplate();
    Mat4 expected;
    expected.setProduct(t.exitMatrix(t.m_exitPosition), car->getAbsoluteMatrix());
    EXPECT_LT(soldier->getAbsolutePosition().distance(expected.getTranslation()), 1e-3f);
    world::IPhysicsNode* soldierNode = world::physicsNodeOf(soldier);
    ASSERT_NE(soldierNode, nullptr);
    EXPECT_LT(soldierNode->getVelocity().distance(carNode->getVelocity() * 0.5f), 1e-3f);
    EXPECT_GT(carNode->getVelocity().length(), 1.0f);
}

// The car a player drives moves with his tick and nowhere else: entering
// hands its tree to the player, so a falling car gains one tick of gravity
// per tick; leaving gives it back to the world and the player's soldier
// to the player again.
TEST_F(VehicleDriveTest, EnteredCarIsSteppedOncePerTickAndHandedBackOnExit)
{
    ASSERT_NE(m_server, nullptr);
    play(1);
    TWPlayer* carl = spawnCarlInACar();
    ASSERT_NE(carl, nullptr);
    world::IObject* car = carl->getVehicle();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->getName(), "DemoCar1");
    auto* position = dynamic_cast<world::PlayerControlObject*>(car);
    ASSERT_NE(position, nullptr);
    world::IObject* soldier = position->getSoldier();
    ASSERT_NE(soldier, nullptr);
    world::IPhysicsNode* carNode = world::physicsNodeOf(car);
    ASSERT_NE(carNode, nullptr);

    EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(car));
    EXPECT_TRUE(carNode->isDisabled());
    const float oneStep = world::worldGravity() * c_driveTick;
    EXPECT_NEAR(fallPerTick(car), oneStep, std::fabs(oneStep) * 0.25f) << "driven";

    io::PlayerInput use;
    use.setInputBit(io::PIUse, true);
    use.setInput(io::PIUse, 1.0f);
    carl->game().lastVehicleUseTime = -10000.0;
    m_server->players().handleVehicleKeys(carl, use);
    ASSERT_EQ(carl->getVehicle(), soldier);
    EXPECT_FALSE(tovi::tw::isObjectTreeModeSet(car));
    EXPECT_FALSE(carNode->isDisabled());
    EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(soldier));
    EXPECT_NEAR(fallPerTick(car), oneStep, std::fabs(oneStep) * 0.25f) << "left";
}

// A sticky grenade that hits the car Carl drives rides on it: it takes the
// car's tree mode and, with no motion of its own left, keeps its place on
// the car while the car drives off.
TEST_F(VehicleDriveTest, AStickyGrenadeOnADrivenCarMovesWithTheCar)
{
    ASSERT_NE(m_server, nullptr);
    play(1);
    TWPlayer* carl = spawnCarlInACar();
    ASSERT_NE(carl, nullptr);
    world::IObject* car = carl->getVehicle();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(tovi::tw::isObjectTreeModeSet(car));
    std::string result;
    io::mainConsole->execute("ObjectTemplate.create Projectile DriveStickyGrenade\nObjectTemplate.hasMobilePhysics 1\n"
                             "ObjectTemplate.isSticky 1\nObjectTemplate.dieAfterColl 0\n"
                             "ObjectTemplate.timeToLive CRD_NONE/60/0/0\n",
                             result, EFNone);
    world::IObjectTemplate* grenadeTemplate = world::objectTemplateManager->getTemplateByName("DriveStickyGrenade");
    ASSERT_NE(grenadeTemplate, nullptr);
    auto* grenade = dynamic_cast<world::Projectile*>(grenadeTemplate->createObject());
    ASSERT_NE(grenade, nullptr);
    grenade->setAbsolutePosition(car->getAbsolutePosition() + Vec3(0.0f, 2.0f, 0.0f));
    grenade->init();
    grenade->launch();
    world::IPhysicsNode* grenadeNode = world::physicsNodeOf(grenade);
    ASSERT_NE(grenadeNode, nullptr);
    grenadeNode->setVelocity(Vec3(1.0f, -6.0f, 0.5f));
    const Vec3 toContact(0.0f, -0.5f, 0.0f);
    grenade->handleCollision(car, nullptr, nullptr, &toContact, 0, 0);
    ASSERT_TRUE(grenade->isStuck());
    ASSERT_EQ(grenade->getParent(), car);
    EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(grenade));
    EXPECT_TRUE(grenadeNode->isDisabled());
    const Vec3 onCar = grenade->getMatrix().getTranslation();

    const Vec3 start = car->getAbsolutePosition();
    io::PlayerInput throttle;
    throttle.setInputBit(io::PIThrottle, true);
    throttle.setInput(io::PIThrottle, 1.0f);
    for (int tick = 0; tick < 30; ++tick) {
        play(1, &throttle, carl->getId());
        ASSERT_EQ(grenade->getParent(), car) << tick;
        const Vec3 expected = car->getAbsoluteMatrix().transformPoint(onCar);
        ASSERT_LT(grenade->getAbsolutePosition().distance(expected), 1e-3f) << tick;
    }
    EXPECT_GT(car->getAbsolutePosition().distance(start), 1.0f) << "the car drove";
    EXPECT_TRUE(grenade->isInFlight());
}

