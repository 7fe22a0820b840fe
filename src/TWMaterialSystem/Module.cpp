#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "TWMaterialSystem/MaterialConsole.h"
#include "TWMaterialSystem/MaterialManager.h"

namespace tovi::kov2 {

namespace {

// The material system: the material manager class and the commands of the
// console object "MaterialManager". Start-up creates the manager
// (world::createMaterialManager) after the modules' init.
class MaterialSystemModule : public Module {
public:
    MaterialSystemModule() : Module("TWMaterialSystem") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::MaterialManager;
        classes.emplace_back(MaterialManager::c_classId, MaterialManager::c_classIdentifier,
                             createClassInstance<MaterialManager>);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(materialConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(materialConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_TWMaterialSystem() { return new MaterialSystemModule(); }

} // namespace tovi::kov2
