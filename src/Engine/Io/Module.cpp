#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/IoConsoleMethods.h"

namespace tovi::kov2 {

ConsoleMethodList& ioConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

class IoModule : public Module {
public:
    IoModule() : Module("Io") {}

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(ioConsoleMethods());
        ConsoleMethodRegistry::instance().addTypeAlias("std::string", "string");
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(ioConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_Io() { return new IoModule(); }

} // namespace tovi::kov2
