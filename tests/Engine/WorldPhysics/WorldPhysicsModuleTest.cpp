// The physics module: its classes, pools and grip constants, and the
// physics system's settings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/MemoryPool.h"
#include "Engine/Io/Console.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/PhysicsPools.h"
#include "PhysicsWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

// Checks what the physics module offers to the rest of the engine and the defaults it starts with.
// One test asks the module itself for its tables; the others build a PhysicsWorld and look at the
// singletons, memory pools and console constants that are then in place. The last test goes on to
// change the world's settings and watches their effect on one body.
TEST(WorldPhysicsModule, ClassesInTableOrderAndNoSingletons)
{
    IModule* module = createModule_Engine_WorldPhysics();
    std::vector<ClassInfo> classes;
    std::vector<SingletonInfo> singletons;
    module->getClasses(classes);
    module->getSingletons(singletons);
    // The entries are read after the module is released, so they must not depend on it.
    module->release();
    const std::pair<uint32_t, const char*> expected[] = {
        {50131, "tovi.kov2.world.PhysicsSystem.Basic"},
        {50211, "tovi.kov2.world.PhysicsNode.Basic"},
        {50241, "tovi.kov2.world.PhysicsNodeManager.Basic"},
        {50221, "tovi.kov2.world.ResponsePhysics.Basic"},
        {50271, "tovi.kov2.world.ResponsePhysicsManager.Basic"},
    };
    // The loop indexes both lists together, so a difference in length has to stop the test here.
    // The order is that of the module's table, not of the ids: 50241 comes before 50221.
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(classes[i].classId, expected[i].first);
        EXPECT_EQ(classes[i].classIdentifier, expected[i].second);
    }
    EXPECT_TRUE(singletons.empty());
}

TEST(WorldPhysicsModule, FillsTheWorldSingletonsAndRefusesOuterObjects)
{
    PhysicsWorld world;
    ASSERT_NE(physicsSystem, nullptr);
    ASSERT_NE(physicsNodeManager, nullptr);
    ASSERT_NE(responsePhysicsManager, nullptr);
    auto* pool = static_cast<MemoryPool*>(physicsNodePool);
    int32_t before = pool->getNumAllocs();
    for (uint32_t classId : {50131u, 50211u, 50241u, 50221u, 50271u}) {
        SCOPED_TRACE(classId);
        // physicsSystem serves here as just some non-null outer object; the next call has no outer
        // object but asks for an interface id that the classes do not have.
        EXPECT_EQ(classManager->createInstance(classId, IBase::c_iid, physicsSystem), nullptr);
        EXPECT_EQ(classManager->createInstance(classId, 424242, nullptr), nullptr);
    }
    // A refused creation must not leave an element taken from the pool.
    EXPECT_EQ(pool->getNumAllocs(), before);
}

TEST(WorldPhysicsModule, SixPoolsOfFourThousandAndNinetySixElements)
{
    PhysicsWorld world;
    const std::pair<IMemoryPool*, uint32_t> pools[] = {
        {pointPhysicsNodePool, 80}, {pointResponsePool, 124}, {physicsNodePool, 228},
        {rigidResponsePool, 228},   {staticPhysicsNodePool, 16}, {staticResponsePool, 44},
    };
    for (const auto& [pool, designSize] : pools) {
        ASSERT_NE(pool, nullptr);
        auto* standard = static_cast<MemoryPool*>(pool);
        // The element size may exceed the design size but never fall below it; only the physics
        // node pool is held to an exact constant further down.
        EXPECT_GE(standard->getMaxAllocSize(), designSize);
        EXPECT_EQ(standard->getMaxNumAllocs(), 4096);
    }
    EXPECT_EQ(static_cast<MemoryPool*>(physicsNodePool)->getMaxAllocSize(), c_physicsNodePoolElementSize);
}

TEST(WorldPhysicsModule, DefinesTheGripConstants)
{
    PhysicsWorld world;
    const std::pair<const char*, const char*> constants[] = {
        {"c_PGFNoGrip", "0"},  {"c_PGFContactGrip", "1"}, {"c_PGFRollGrip", "2"},          {"c_PGFEngineGrip", "4"},
        {"c_PGFRollGripWhenOccupied", "8"}, {"c_PGFDummyGrip", "32"}, {"c_PGFEngineDummyGrip", "36"},
    };
    for (const auto& [name, value] : constants) {
        const std::string* found = io::mainConsole->findConstant(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, value);
    }
    // An unknown name gives null, which shows that this grip is not offered to scripts.
    EXPECT_EQ(io::mainConsole->findConstant("c_PGFStaticFriction"), nullptr);
}

TEST(PhysicsSystem, WorldSettings)
{
    PhysicsWorld world;
    EXPECT_EQ(physicsSystem->getGravity(), -14.73f);
    // Starts away from zero, so that the zero wind must come from the physics system.
    Vec3 wind(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(physicsSystem->getWind(wind), Vec3());
    EXPECT_EQ(physicsSystem->getAirDensityZeroAtHeight(), 1000.0f);

    // Wind moves a body at rest through its drag.
    physicsSystem->setWind(3.0f, 0.0f, 0.0f);
    // With gravity off the wind is all that acts on the body, so the vertical speed must stay
    // exactly zero.
    physicsSystem->setGravity(0.0f);
    IPhysicsNode* node = physicsNodeOf(world.createBody(BodyKind::Rigid, Vec3()));
    // Updates this one node directly, without a collision pass.
    node->update(c_tick);
    EXPECT_GT(node->getVelocity().x, 0.0f);
    EXPECT_EQ(node->getVelocity().y, 0.0f);
}

} // namespace
