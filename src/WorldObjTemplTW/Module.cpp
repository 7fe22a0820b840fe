#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::kov2 {

namespace {

// The lists of the module's console commands, in registration order.
ConsoleMethodList* const c_commandLists[] = {
    &gameObjectCommands(),
    &soldierTemplateCommands(),
    &gameSettingsCommands(),
};

// The game object module: the game's template classes with their factories
// and class names, the game's console commands and its console constants.
// Each template class adds its registration, its class name and its list of
// commands here in the order of the game's classes.
class WorldObjTemplTWModule : public Module {
public:
    WorldObjTemplTWModule() : Module("WorldObjTemplTW") {}

    void getClasses(std::vector<ClassInfo>& classes) override { addClass<world::TWSoldierTemplate>(classes); }

    bool init() override
    {
        // The projectile pool comes first once projectiles exist.
        for (ConsoleMethodList* list : c_commandLists)
            ConsoleMethodRegistry::instance().registerMethods(*list);
        if (world::objectTemplateManager != nullptr)
            world::registerTemplateClass<world::TWSoldierTemplate>();
        world::defineGameConstants();
        return true;
    }

    bool shutdown() override
    {
        for (ConsoleMethodList* list : c_commandLists)
            ConsoleMethodRegistry::instance().unregisterMethods(*list);
        return true;
    }
};

} // namespace

IModule* createModule_WorldObjTemplTW() { return new WorldObjTemplTWModule(); }

} // namespace tovi::kov2
