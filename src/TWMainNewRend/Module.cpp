#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

kov2::ConsoleMethodList& twMainConsoleMethods()
{
    static kov2::ConsoleMethodList list;
    return list;
}

} // namespace tovi::tw

namespace tovi::kov2 {

namespace {

// The game application's module: first in the module array; its console
// commands are the application's own.
class TWMainNewRendModule : public Module {
public:
    TWMainNewRendModule() : Module("TWMainNewRend") {}

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(tw::twMainConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(tw::twMainConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_TWMainNewRend() { return new TWMainNewRendModule(); }

} // namespace tovi::kov2
