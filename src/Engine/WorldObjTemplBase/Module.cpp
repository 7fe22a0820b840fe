#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateManager.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplBase/TemplateConsoleMethods.h"

namespace tovi::kov2 {

namespace {

template <class T>
void addClass(std::vector<ClassInfo>& classes)
{
    classes.emplace_back(T::c_classId, T::c_classIdentifier, createClassInstance<T>);
}

// The template module: the object template manager and the SimpleObject
// template class, whose class name scripts use to create templates; the
// Game and Sound settings and the ObjectTemplate commands.
class WorldObjTemplBaseModule : public Module {
public:
    WorldObjTemplBaseModule() : Module("WorldObjTemplBase") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClass<world::ObjectTemplateManager>(classes);
        addClass<world::SimpleObjectTemplate>(classes);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(worldObjTemplBaseConsoleMethods());
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->registerTemplateClass(world::SimpleObjectTemplate::c_classId,
                                                                world::SimpleObjectTemplate::c_className);
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(worldObjTemplBaseConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplBase() { return new WorldObjTemplBaseModule(); }

} // namespace tovi::kov2
