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
    IoResourceModule() : Module("IoResource", &ioResourceConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(ResourceManager::c_classId, ResourceManager::c_className,
                             &createClassInstance<ResourceManager>);
        classes.emplace_back(CacheManager::c_classId, CacheManager::c_className, &createClassInstance<CacheManager>);
    }
};

} // namespace

IModule* createModule_Engine_IoResource() { return new IoResourceModule(); }

} // namespace tovi::kov2
