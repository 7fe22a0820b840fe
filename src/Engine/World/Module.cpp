/*
 * Connects the world layer to the engine through one Module subclass. getSingletons describes
 * seven managers by name, global pointer, interface id and class id, without creating them. init
 * gives the console its world methods, type aliases and lookup; shutdown withdraws the lookup and
 * the methods.
 */
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/WorldConsoleMethods.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

namespace {

// The world interfaces module: declares the world's manager singletons,
// answers the console's object and template lookups through them and gives
// the console the script names of the world types.
class WorldModule : public Module {
public:
    WorldModule() : Module("World") {}

    // Appends to the caller's list and leaves entries already in it alone. An entry holds the
    // address of the global pointer, not its value, so the list can be built while the managers
    // are still null.
    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        using namespace world;
        singletons.push_back({"ObjectManager", &objectManager, IObjectManager::c_iid,
                              c_classIdObjectManager});
        singletons.push_back({"ObjectTemplateManager", &objectTemplateManager,
                              IObjectTemplateManager::c_iid, c_classIdObjectTemplateManager});
        singletons.push_back({"PlayerManager", &playerManager, IPlayerManager::c_iid,
                              c_classIdPlayerManager});
        singletons.push_back({"BasicPhysicsSystem", &physicsSystem, c_iidPhysicsSystem,
                              c_classIdPhysicsSystem});
        singletons.push_back({"PhysicsNodeManager", &physicsNodeManager, c_iidPhysicsNodeManager,
                              c_classIdPhysicsNodeManager});
        singletons.push_back({"SpawnPointManager", &spawnPointManager, c_iidSpawnPointManager,
                              c_classIdSpawnPointManager});
        singletons.push_back({"ResponsePhysicsManager", &responsePhysicsManager,
                              c_iidResponsePhysicsManager, c_classIdResponsePhysicsManager});
    }

    bool init() override
    {
        ConsoleMethodRegistry& registry = ConsoleMethodRegistry::instance();
        registry.registerMethods(worldConsoleMethods());
        // One type is entered under several spellings, so "const world::IObjectTemplate*" leads to
        // objectTemplate just as "IObjectTemplate*" does.
        registry.addTypeAlias("IObject*", "object");
        registry.addTypeAlias("world::IObject*", "object");
        registry.addTypeAlias("IObjectTemplate*", "objectTemplate");
        registry.addTypeAlias("world::IObjectTemplate*", "objectTemplate");
        registry.addTypeAlias("const IObjectTemplate*", "objectTemplate");
        registry.addTypeAlias("const world::IObjectTemplate*", "objectTemplate");
        // Only the address is handed over, so the lookup object must outlive its use, until
        // shutdown sets null.
        world::setWorldLookup(&world::managerLookup());
        return true;
    }

    bool shutdown() override
    {
        // Undoes init in reverse order: the lookup, set last, goes first.
        world::setWorldLookup(nullptr);
        ConsoleMethodRegistry::instance().unregisterMethods(worldConsoleMethods());
        return true;
    }
};

} // namespace

// Each call allocates a new module and keeps no pointer to it, so ownership passes to the caller.
IModule* createModule_Engine_World() { return new WorldModule(); }

} // namespace tovi::kov2
