// The demo battle's bases each have a second car from their own object
// spawner, on the hosted level with its AI: the pads are places a car can
// drive from, one car stands on each pad once the round runs (not two across
// the round's start), and a wreck on a pad gives way to a new car after the
// spawner's delay.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "../AI/AITestSupport.h"
#include "HostedRoundTest.h"

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AIPathfinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "WorldObjTemplTW/ObjectSpawner.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

class HostedAIBaseCarsTest : public halvo::test::HostedRoundTest {
protected:
    HostedAIBaseCarsTest()
        : HostedRoundTest(halvo::test::DemoLayout::Battle, halvo::test::Hosting::AILevelWithSpawnWaves)
    {
    }
    ~HostedAIBaseCarsTest() override
    {
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        delete AIMain::getInstance();
        AI::kill();
    }
    // A frame of the program: the game, then the world's objects.
    void tick()
    {
        m_server->update(1, 1.0f / 30.0f);
        world::objectManager->update(1.0f / 30.0f);
    }

    // The base's spawner by name.
    static world::ObjectSpawner* spawnerNamed(const std::string& name)
    {
        return dynamic_cast<world::ObjectSpawner*>(world::objectManager->getObjectByName(name));
    }
    // The whole cars standing within the spawner's pad radius (5).
    static std::vector<world::IObject*> carsOnPad(world::ObjectSpawner* spawner)
    {
        std::vector<world::IObject*> cars;
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            if (object->getParent() == nullptr && !object->isRemoved() && object->getTemplate() != nullptr &&
                object->getTemplate()->getName() == "DemoCar" && !world::isObjectDestroyed(object) &&
                (object->getAbsolutePosition() - spawner->getAbsolutePosition()).length() <= 5.0f)
                cars.push_back(object);
        return cars;
    }

    halvo::test::MessageCapture capture;
};

} // namespace

TEST_F(HostedAIBaseCarsTest, EachBaseHasOneCarOnADrivablePadAndAWreckIsReplacedAfterTheDelay)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(AIMain::getInstance(), nullptr);
    AIPathfinding* paths = AIMain::getInstance()->getPathfinding();
    ASSERT_NE(paths, nullptr);
    // The program's first frame runs the world before the game's first tick,
    // so the spawners make their cars before the round starts.
    world::objectManager->update(1.0f / 30.0f);
    for (int i = 0; i < 30; ++i)
        tick();
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);

    struct Base {
        const char* spawner;
        int32_t team;
    };
    for (const Base& base : {Base{"DemoBaseCarSpawner1", 1}, Base{"DemoBaseCarSpawner2", 2}}) {
        SCOPED_TRACE(base.spawner);
        world::ObjectSpawner* spawner = spawnerNamed(base.spawner);
        ASSERT_NE(spawner, nullptr);
        EXPECT_EQ(spawner->getSpawnerTeam(), base.team) << "the base hands its team to its spawner";
        const Vec3 pad = spawner->getAbsolutePosition();
        EXPECT_TRUE(paths->isValidPosition(1, Vec2(pad.x, pad.z))) << "a car can drive off the pad";
        const std::vector<world::IObject*> cars = carsOnPad(spawner);
        ASSERT_EQ(cars.size(), 1u) << "one car, not one from before the round and one after its start";
        EXPECT_EQ(static_cast<int32_t>(cars[0]->getId()), spawner->getLastSpawnedId());
    }

    // A wreck on the pad: 20 s (the delay with a nearly empty server) later
    // it is gone and a new car stands there.
    world::ObjectSpawner* spawner = spawnerNamed("DemoBaseCarSpawner1");
    world::IObject* first = world::objectWithId(spawner->getLastSpawnedId());
    ASSERT_NE(first, nullptr);
    const uint32_t firstId = first->getId();
    static_cast<world::IArmor*>(world::findArmor(first))->takeDamage(10000.0f);
    ASSERT_TRUE(world::isObjectDestroyed(first));
    for (int i = 0; i < 19 * 30; ++i)
        tick();
    EXPECT_TRUE(carsOnPad(spawner).empty()) << "no new car before the delay";
    for (int i = 0; i < 2 * 30; ++i)
        tick();
    const std::vector<world::IObject*> cars = carsOnPad(spawner);
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_NE(cars[0]->getId(), firstId);
    EXPECT_EQ(world::objectWithId(int32_t(firstId)), nullptr) << "the wreck left the pad";
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}
