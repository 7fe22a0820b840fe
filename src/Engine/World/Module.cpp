#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"

namespace tovi::kov2 {

namespace {

// The world interfaces module: gives the console the script names of the
// world types.
class WorldModule : public Module {
public:
    WorldModule() : Module("World") {}

    bool init() override
    {
        ConsoleMethodRegistry& registry = ConsoleMethodRegistry::instance();
        registry.addTypeAlias("IObject*", "object");
        registry.addTypeAlias("world::IObject*", "object");
        registry.addTypeAlias("IObjectTemplate*", "objectTemplate");
        registry.addTypeAlias("world::IObjectTemplate*", "objectTemplate");
        registry.addTypeAlias("const IObjectTemplate*", "objectTemplate");
        registry.addTypeAlias("const world::IObjectTemplate*", "objectTemplate");
        return true;
    }
};

} // namespace

IModule* createModule_Engine_World() { return new WorldModule(); }

} // namespace tovi::kov2
