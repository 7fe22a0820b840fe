#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/ToolObject/ToolObjectConsole.h"

namespace tovi::kov2 {

namespace {

// The object and template administration's module: no classes and no
// singletons, only the console commands of "Object" and "ObjectTemplate".
class ToolObjectModule : public Module {
public:
    ToolObjectModule() : Module("ToolObject") {}

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(toolObjectConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(toolObjectConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_ToolObject() { return new ToolObjectModule(); }

} // namespace tovi::kov2
