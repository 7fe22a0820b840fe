#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "TWSpawnSystem/SpawnConsole.h"
#include "TWSpawnSystem/TWSpawnPoint.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"

namespace tovi::kov2 {

namespace {

// The spawn system: the game's spawn point template and spawn point manager
// classes and their console commands. Its init gives the template class name
// "SpawnPoint" to the game's template, in place of the engine's; start-up
// creates the manager (world::createSpawnPointManager) after the modules' init.
class SpawnSystemModule : public ClassListModule<world::TWSpawnPointTemplate, world::TWSpawnPointManager> {
public:
    SpawnSystemModule() : ClassListModule("TWSpawnSystem") {}

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(spawnConsoleMethods());
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->registerTemplateClass(world::TWSpawnPointTemplate::c_classId,
                                                                world::TWSpawnPointTemplate::c_className);
        return true;
    }

    bool shutdown() override { return true; }
};

} // namespace

IModule* createModule_TWSpawnSystem() { return new SpawnSystemModule(); }

} // namespace tovi::kov2
