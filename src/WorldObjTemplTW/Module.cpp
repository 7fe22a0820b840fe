/*
 * Plugs the game object classes into the engine as one module. getClasses reports the template and
 * networkable classes with their factories, while init registers the console commands, the
 * template class names and the constants, and hands callbacks to other systems. shutdown calls the
 * objective manager's maker with false and takes the command lists out again. The table of command
 * lists is shared by init and shutdown, so a list added there is both registered and unregistered.
 * A new template class needs an entry in getClasses and another in init.
 */
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/Object.h"
#include "TWGame/ObjectiveModeHook.h"
#include "TWSpawnSystem/SpawnServices.h"
#include "WorldObjTemplTW/AnimatedBundle.h"
#include "WorldObjTemplTW/AreaObject.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/ControlPointNetworkable.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/FireArmsBundle.h"
#include "WorldObjTemplTW/FireArmsNetworkable.h"
#include "WorldObjTemplTW/AreaObject.h"
#include "WorldObjTemplTW/Flag.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "WorldObjTemplTW/HandFireArms.h"
#include "WorldObjTemplTW/Item.h"
#include "WorldObjTemplTW/ItemNetworkable.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/KitPart.h"
#include "WorldObjTemplTW/ObjectSpawner.h"
#include "WorldObjTemplTW/Objective.h"
#include "WorldObjTemplTW/ObjectiveNetworkable.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/PlayerControlObjectNetworkable.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/ProjectileNetworkable.h"
#include "WorldObjTemplTW/SeatObject.h"
#include "WorldObjTemplTW/SonarObject.h"
#include "WorldObjTemplTW/SupplyDepot.h"
#include "WorldObjTemplTW/TWSoldierNetworkable.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::kov2 {

namespace {

// Describes one networkable class by its id, its identifier and a function that creates an
// instance. T therefore has to offer c_classId and c_classIdentifier and suit
// createObjectInstance.
template <class T>
void addNetworkable(std::vector<ClassInfo>& classes)
{
    classes.emplace_back(T::c_classId, T::c_classIdentifier, world::createObjectInstance<T>);
}

// The lists of the module's console commands, in registration order.
ConsoleMethodList* const c_commandLists[] = {
    &gameObjectCommands(),
    &soldierTemplateCommands(),
    &handFireArmsTemplateCommands(),
    &fireArmsTemplateCommands(),
    &fireArmsBundleTemplateCommands(),
    &projectileTemplateCommands(),
    &animatedBundleTemplateCommands(),
    &gameSettingsCommands(),
    &itemTemplateCommands(),
    &kitPartTemplateCommands(),
    &flagTemplateCommands(),
    &objectSpawnerCommands(),
    &objectSpawnerTemplateCommands(),
    &supplyDepotTemplateCommands(),
    &controlPointTemplateCommands(),
    &objectiveTemplateCommands(),
    &objectiveManagerCommands(),
    &vehicleTemplateCommands(),
    &mapObjectTemplateCommands(),
    &areaObjectCommands(),
};

// The game object module: the game's template classes with their factories
// and class names, the game's console commands and its console constants.
// Each template class adds its registration, its class name and its list of
// commands here in the order of the game's classes.
class WorldObjTemplTWModule : public Module {
public:
    WorldObjTemplTWModule() : Module("WorldObjTemplTW") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        // The same 23 template classes are registered by name in init, though in another order:
        // there the kit parts and the obstacle follow the weapons. Compare the two as sets when
        // adding one.
        addClasses<world::AnimatedBundleTemplate, world::ItemTemplate, world::KitTemplate, world::KitPartTemplate,
                   world::ActiveKitPartTemplate, world::ObstacleTemplate, world::TWSoldierTemplate,
                   world::FireArmsTemplate, world::HandFireArmsTemplate, world::ProjectileTemplate,
                   world::FireArmsBundleTemplate, world::FlagTemplate, world::FlagBaseTemplate,
                   world::ObjectSpawnerTemplate, world::SupplyDepotTemplate, world::ControlPointTemplate,
                   world::DestroyTargetObjectiveTemplate, world::ANDCompositeObjectiveTemplate,
                   world::TimerCompositeObjectiveTemplate, world::PlayerControlObjectTemplate,
                   world::SeatObjectTemplate, world::SonarObjectTemplate, world::AreaObjectTemplate>(classes);
        // The networkables of the game's classes, in the networkable module's order.
        addNetworkable<world::TWSoldierNetworkable>(classes);
        addNetworkable<world::ProjectileNetworkable>(classes);
        addNetworkable<world::FireArmsNetworkable>(classes);
        addNetworkable<world::ItemNetworkable>(classes);
        // Kits have a networkable class of their own, listed separately from the one for items.
        addNetworkable<world::KitNetworkable>(classes);
        addNetworkable<world::ControlPointNetworkable>(classes);
        addNetworkable<world::ObjectiveNetworkable>(classes);
        addNetworkable<world::PlayerControlObjectNetworkable>(classes);
    }

    bool init() override
    {
        // Runs before the projectile template class is registered below, so the pool is in place
        // before that class can be used by name.
        world::createProjectilePool();
        // The table holds addresses of lists, not copies. Commands that other source files add
        // during static initialisation are therefore present by now, whichever file was
        // initialised first.
        for (ConsoleMethodList* list : c_commandLists)
            ConsoleMethodRegistry::instance().registerMethods(*list);
        // Without a template manager only the class names are skipped. Commands, constants and
        // callbacks are still set up, and init still reports success.
        if (world::objectTemplateManager != nullptr) {
            world::registerTemplateClass<world::AnimatedBundleTemplate>();
            world::registerTemplateClass<world::ItemTemplate>();
            world::registerTemplateClass<world::KitTemplate>();
            world::registerTemplateClass<world::TWSoldierTemplate>();
            world::registerTemplateClass<world::FireArmsTemplate>();
            world::registerTemplateClass<world::HandFireArmsTemplate>();
            world::registerTemplateClass<world::ProjectileTemplate>();
            world::registerTemplateClass<world::FireArmsBundleTemplate>();
            // The kit part's name is registered apart from the active kit part's: each class has
            // its own id and name, although one derives from the other.
            world::registerTemplateClass<world::KitPartTemplate>();
            world::registerTemplateClass<world::ActiveKitPartTemplate>();
            world::registerTemplateClass<world::ObstacleTemplate>();
            world::registerTemplateClass<world::FlagTemplate>();
            world::registerTemplateClass<world::FlagBaseTemplate>();
            world::registerTemplateClass<world::ObjectSpawnerTemplate>();
            world::registerTemplateClass<world::SupplyDepotTemplate>();
            world::registerTemplateClass<world::ControlPointTemplate>();
            world::registerTemplateClass<world::DestroyTargetObjectiveTemplate>();
            world::registerTemplateClass<world::ANDCompositeObjectiveTemplate>();
            world::registerTemplateClass<world::TimerCompositeObjectiveTemplate>();
            world::registerTemplateClass<world::PlayerControlObjectTemplate>();
            world::registerTemplateClass<world::SeatObjectTemplate>();
            world::registerTemplateClass<world::SonarObjectTemplate>();
            world::registerTemplateClass<world::AreaObjectTemplate>();
        }
        // From here on the steps do not depend on the template manager, so they stay outside the
        // check above.
        world::defineGameConstants();
        world::installVehicleServices();
        // Hands over a function pointer, so the spawn code can ask for a control point's group
        // without knowing the ControlPoint class.
        world::setControlPointGroupReader(&world::ControlPoint::spawnGroupOf);
        // Only the maker is handed over here; this line does not call it. The game side decides
        // when it runs.
        tw::setObjectiveManagerMaker(&world::makeObjectiveManager);
        world::installGameObjectHooks();
        return true;
    }

    // Repeats init's walk over the command lists with the opposite call. The lists themselves live
    // on as function statics, so they could be registered again by a later init.
    bool shutdown() override
    {
        // Calls directly the same function that init handed to the game side, this time with
        // false, and does so while the console commands are still registered.
        world::makeObjectiveManager(false);
        for (ConsoleMethodList* list : c_commandLists)
            ConsoleMethodRegistry::instance().unregisterMethods(*list);
        return true;
    }
};

} // namespace

// The module class sits in an unnamed namespace, so other source files can create it only through
// this function. Each call makes a new module object, and nothing is registered until its init
// runs.
IModule* createModule_WorldObjTemplTW() { return new WorldObjTemplTWModule(); }

} // namespace tovi::kov2
