/*
 * Makes the world object classes known to the class registry and ties the object and matrix pools
 * to the module's lifetime. Console bindings are gathered during static initialisation, getClasses
 * hands out ids, names and factories, and init creates the pools before it registers the console
 * methods. shutdown has to empty the world before it releases the pools.
 */
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/BinTreeCuller.h"
#include "Engine/WorldObject/ObjectDrawer.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectPriorityCalculator.h"
#include "Engine/WorldObject/PlayerObject.h"
#include "Engine/WorldObject/QuadTreeCuller.h"
#include "Engine/WorldObject/SpawnPointManager.h"

namespace tovi::kov2 {

namespace {

// The list is a function-local static, built on first use. s_refreshTerrainSampling below needs it
// during static initialisation, and the module constructor passes on this same function, so both
// reach one list whatever the initialisation order.
ConsoleMethodList& worldObjectConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

// Reads the global on each call, so the command binding does not keep a manager pointer from
// start-up, when there may be none.
world::IObjectManager* activeObjectManager() { return world::objectManager; }

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
ConsoleObjectScope s_terrainScope("Terrain", c_fullAccess);
auto s_refreshTerrainSampling =
    consoleInstanceCommand(worldObjectConsoleMethods(), "refreshTerrainSampling", &activeObjectManager,
                           [](world::IObjectManager& manager) { manager.refreshTerrainSampling(); });

// Id and name come from T itself; the factory is a parameter because world objects are made with
// createObjectInstance and the other classes with createClassInstance.
template <class T>
void addClass(std::vector<ClassInfo>& classes, ClassFactory factory)
{
    classes.emplace_back(T::c_classId, T::c_classIdentifier, factory);
}

// The world object module: the object manager, the base object classes, the
// spawn point manager, the drawer, the priority calculator and the cullers;
// the object and matrix pools.
class WorldObjectModule : public Module {
public:
    WorldObjectModule() : Module("WorldObject", &worldObjectConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using namespace world;
        addClass<ObjectManager>(classes, createClassInstance<ObjectManager>);
        addClass<Object>(classes, createObjectInstance<Object>);
        addClass<CompositeObject>(classes, createObjectInstance<CompositeObject>);
        addClass<PlayerObject>(classes, createObjectInstance<PlayerObject>);
        addClass<SpawnPointManager>(classes, createClassInstance<SpawnPointManager>);
        addClass<ObjectDrawer>(classes, createClassInstance<ObjectDrawer>);
        addClass<ObjectPriorityCalculator>(classes, createClassInstance<ObjectPriorityCalculator>);
        addClass<QuadTreeCuller>(classes, createClassInstance<QuadTreeCuller>);
        addClass<BinTreeCuller>(classes, createClassInstance<BinTreeCuller>);
    }

    bool init() override
    {
        world::createObjectPools();
        registerConsoleMethods();
        return true;
    }

    bool shutdown() override
    {
        // Objects live in the object pool: none may outlive it.
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        // Runs with or without a manager, but after clearWorld, which still needs the pool memory
        // of the objects it clears.
        world::releaseObjectPools();
        unregisterConsoleMethods();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObject() { return new WorldObjectModule(); }

} // namespace tovi::kov2
