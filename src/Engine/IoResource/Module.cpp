#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"

namespace tovi::kov2 {

namespace {

// The module's own binding list; the resource manager's commands live in
// the Io module's list, so this one stays empty.
ConsoleMethodList& ioResourceConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

class IoResourceModule : public Module {
public:
    IoResourceModule() : Module("IoResource") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(ResourceManager::c_classId, ResourceManager::c_className,
                             &createClassInstance<ResourceManager>);
        classes.emplace_back(CacheManager::c_classId, CacheManager::c_className, &createClassInstance<CacheManager>);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(ioResourceConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(ioResourceConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_IoResource() { return new IoResourceModule(); }

} // namespace tovi::kov2
