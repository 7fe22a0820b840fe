// The world object module (classes, factories, pools, the Terrain command)
// and the world module (manager singletons, the spawn point manager swap).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../World/TestWorld.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectPriorityCalculator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::TestWorld;

namespace {

TEST(WorldObjectModule, ClassesInTableOrder)
{
    IModule* module = createModule_Engine_WorldObject();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    std::vector<SingletonInfo> singletons;
    module->getSingletons(singletons);
    // The module is released before its lists are checked, so the entries must stay readable
    // without it.
    module->release();
    // Rows are matched by position and the ids are not sorted: 50311 stands before 50045. A new
    // class needs its row at the place where the module adds it.
    const std::pair<uint32_t, const char*> expected[] = {
        {50012, "tovi.kov2.world.ObjectManager.Standard"},
        {50041, "tovi.kov2.world.Object.Standard"},
        {50051, "tovi.kov2.world.CompositeObject.Standard"},
        {50061, "tovi.kov2.world.PlayerObject.Standard"},
        {50311, "tovi.kov2.world.SpawnPointManager.Standard"},
        {50045, "tovi.kov2.world.ObjectDrawer.Standard"},
        {50047, "tovi.kov2.world.ObjectPriorityCalculator.Standard"},
        {50006, "tovi.kov2.world.Culler.QuadTreeCuller"},
        {50007, "tovi.kov2.world.Culler.BinTreeCuller"},
    };
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(classes[i].classId, expected[i].first);
        EXPECT_EQ(classes[i].classIdentifier, expected[i].second);
    }
    // The manager classes 50012 and 50311 are listed here, but the singletons that name them as
    // defaults are declared by the world module.
    EXPECT_TRUE(singletons.empty());
    EXPECT_EQ(identyTrans.getRow(0), Vec3(1, 0, 0));
    EXPECT_EQ(identyTrans.getTranslation(), Vec3(0, 0, 0));
}

TEST(WorldObjectModule, FactoriesLeaveNothingAliveWhenTheyCannotAnswer)
{
    TestWorld world;
    auto* pool = static_cast<MemoryPool*>(objectPool);
    // Serves only as a non-null outer object, with which each of the three factories must refuse.
    IBase* outer = objectManager;
    for (uint32_t classId : {Object::c_classId, CompositeObject::c_classId, PlayerObject::c_classId}) {
        SCOPED_TRACE(classId);
        EXPECT_EQ(classManager->createInstance(classId, ICuller::c_iid, nullptr), nullptr);
        EXPECT_EQ(classManager->createInstance(classId, IObject::c_iid, outer), nullptr);
        // The two refusals are checked from two sides: an object left behind would show in the
        // manager's list or as a pool slot still in use.
        EXPECT_TRUE(objectManager->getAllObjects().empty());
        EXPECT_EQ(pool->getNumAllocs(), 0);
        // The counterpart: asked for an interface the class does answer, the factory takes one
        // slot, and the release returns it, so the next class starts again from zero.
        IBase* saver = classManager->createInstance(classId, ObjectSaver::c_iid, nullptr);
        ASSERT_NE(saver, nullptr);
        EXPECT_EQ(pool->getNumAllocs(), 1);
        saver->release();
        EXPECT_EQ(pool->getNumAllocs(), 0);
    }
    for (uint32_t classId : {ObjectManager::c_classId, ObjectPriorityCalculator::c_classId})
        EXPECT_EQ(classManager->createInstance(classId, IObject::c_iid, nullptr), nullptr);
    IBase* manager = classManager->createInstance(ObjectManager::c_classId, IObjectManager::c_iidForImpl, nullptr);
    ASSERT_NE(manager, nullptr);
    manager->release();
}

TEST(WorldObjectModule, PoolsKeepTheirElementCountsAndFitEveryObjectClass)
{
    TestWorld world;
    auto* objects = static_cast<MemoryPool*>(objectPool);
    auto* matrices = static_cast<MemoryPool*>(mMat4MemoryPool);
    EXPECT_GE(objects->getMaxAllocSize(), 1828u);
    // A PlayerObject that outgrew the largest allocation could not come from this pool. It is the
    // one object class whose size is measured here.
    EXPECT_GE(objects->getMaxAllocSize(), sizeof(PlayerObject));
    EXPECT_EQ(objects->getMaxNumAllocs(), 4096);
    EXPECT_EQ(matrices->getMaxAllocSize(), 64u);
    EXPECT_EQ(matrices->getMaxNumAllocs(), 4096);

    // A child takes its relative matrix from the matrix pool and gives it back.
    IObject* parent = TestWorld::create();
    IObject* child = TestWorld::create();
    parent->addChild(child);
    // Two objects exist but one matrix is in use: only the child, whose place is relative to a
    // parent, needs one.
    EXPECT_EQ(matrices->getNumAllocs(), 1);
    parent->removeChild(child);
    EXPECT_EQ(matrices->getNumAllocs(), 0);
}

TEST(WorldObjectModule, NoObjectWithoutThePoolAndNoneOutlivesIt)
{
    MessageCapture capture;
    {
        TestWorld world;
        // Only this module goes down while the rest of the world stands, so creation meets a null
        // pool and has to answer null.
        world.worldObjectModule()->shutdown();
        EXPECT_EQ(objectPool, nullptr);
        EXPECT_EQ(TestWorld::create(), nullptr);
        // The whole list is compared, so building the world and shutting the module down must log
        // no error of their own.
        EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"mem err"});
        // Brings the pools back, so that the world is torn down with its module running.
        world.worldObjectModule()->init();
    }
    TestWorld world;
    IObject* parent = TestWorld::create();
    parent->addChild(TestWorld::create());
    parent->setName("Kept");
    // Objects are still alive here: the child holds a matrix and the parent a name, so the matrix
    // pool and the name lookup are tried as well as the object list.
    world.worldObjectModule()->shutdown();
    // The world was cleared before the pools went.
    EXPECT_TRUE(objectManager->getAllObjects().empty());
    EXPECT_EQ(objectManager->getObjectByName("Kept"), nullptr);
    EXPECT_EQ(mMat4MemoryPool, nullptr);
    world.worldObjectModule()->init();
}

TEST(WorldObjectModule, TerrainRefreshIsOneCommandWithoutArguments)
{
    std::set<ConsoleMethod*> bindings;
    auto collect = [&bindings] {
        for (ConsoleMethod* method : ConsoleMethodRegistry::instance().getMethodList())
            if (std::string(method->getObjectName()) == "terrain" || std::string(method->getObjectName()) == "Object")
                bindings.insert(method);
    };
    // Declared outside the block because the method is asked again after the world is gone; the
    // binding has to outlive the object manager.
    ConsoleMethod* refresh = nullptr;
    {
        TestWorld world;
        collect();
        ASSERT_EQ(bindings.size(), 1u);
        refresh = *bindings.begin();
        EXPECT_STREQ(refresh->getName(), "refreshTerrainSampling");
        EXPECT_EQ(refresh->getKind(), CMKMethod);
        EXPECT_EQ(refresh->getAccess(), c_fullAccess);
        EXPECT_EQ(refresh->getMinArguments(), 0);
        EXPECT_EQ(refresh->getMaxArguments(), 0);
        EXPECT_STREQ(refresh->getReturnType(), "void");
        EXPECT_TRUE(refresh->isActive());
        // The lookup ignores case: the capitals find the method whose own name is
        // refreshTerrainSampling.
        EXPECT_EQ(ConsoleMethodRegistry::instance().findMethod("Terrain", "REFRESHTERRAINSAMPLING"), refresh);
        std::string result;
        refresh->execute(result, nullptr, 0);
        EXPECT_EQ(result, "");
    }
    // Only while the object manager exists.
    EXPECT_EQ(objectManager, nullptr);
    EXPECT_FALSE(refresh->isActive());
}

// Stands in for the game's spawn point manager.
class SpawnPoints final : public RefCounted<ISpawnPointManager> {
public:
    // These answers are never looked at; the swap test compares only which instance the global
    // points to.
    bool addSpawnPoint(ISpawnPoint*) override { return false; }
    ISpawnPoint* removeSpawnPoint(ISpawnPoint*) override { return nullptr; }
    void clear() override {}
};

class SpawnModule : public Module {
public:
    SpawnModule() : Module("TestSpawn") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        // The id differs from the engine's 50311, so both classes can be registered at once and
        // the swap chooses between them by id.
        classes.emplace_back(50312, "test.SpawnPointManager", createClassInstance<SpawnPoints>);
    }
};

TEST(WorldModule, DeclaresTheManagerSingletonsInOrder)
{
    IModule* module = createModule_Engine_World();
    std::vector<SingletonInfo> singletons;
    module->getSingletons(singletons);
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    module->release();
    struct Row {
        const char* name;
        uint32_t iid;
        uint32_t classId;
        void* target;
    };
    // Each target is the address of a global manager pointer, held as void*. No type check would
    // catch two mixed up, so the addresses themselves are compared below.
    const Row expected[] = {
        {"ObjectManager", 50010, 50012, &objectManager},
        {"ObjectTemplateManager", 50030, 50031, &objectTemplateManager},
        {"PlayerManager", 50035, 50036, &playerManager},
        {"BasicPhysicsSystem", 50130, 50131, &physicsSystem},
        {"PhysicsNodeManager", 50240, 50241, &physicsNodeManager},
        {"SpawnPointManager", 50310, 50311, &spawnPointManager},
        {"ResponsePhysicsManager", 50270, 50271, &responsePhysicsManager},
    };
    ASSERT_EQ(singletons.size(), std::size(expected));
    for (size_t i = 0; i < singletons.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(singletons[i].name, expected[i].name);
        EXPECT_EQ(singletons[i].iid, expected[i].iid);
        EXPECT_EQ(singletons[i].defaultClassId, expected[i].classId);
        EXPECT_EQ(singletons[i].target.global(), expected[i].target);
    }
    EXPECT_TRUE(classes.empty());
}

TEST(WorldModule, SpawnPointManagerIsReplacedByClass)
{
    TestWorld world;
    IModule* spawn = new SpawnModule();
    classManager->registerModule(spawn);
    // The test's own reference is dropped right after registration, so the module has to live on
    // through the class manager's.
    spawn->release();
    ISpawnPointManager* first = createSpawnPointManager(50312);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(spawnPointManager, first);
    EXPECT_NE(createSpawnPointManager(50312), nullptr);
    // No class is registered under 4711. The call gives null and the global is cleared too, so a
    // failed swap leaves no manager at all, not the previous one.
    EXPECT_EQ(createSpawnPointManager(4711), nullptr);
    EXPECT_EQ(spawnPointManager, nullptr);
}

} // namespace
