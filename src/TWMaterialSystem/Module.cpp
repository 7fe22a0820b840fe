#include "Engine/Core/IModule.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObject/Object.h"
#include "TWMaterialSystem/Armor.h"
#include "TWMaterialSystem/MaterialConsole.h"
#include "TWMaterialSystem/MaterialManager.h"

namespace tovi::kov2 {

namespace {

// The material system: the armor and material manager classes, the armor
// pool with the maker through which templates give objects armor, and the
// commands of the console object "MaterialManager". Start-up creates the
// manager (world::createMaterialManager) after the modules' init.
class MaterialSystemModule : public Module {
public:
    MaterialSystemModule() : Module("TWMaterialSystem", &materialConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::Armor;
        using world::MaterialManager;
        classes.emplace_back(Armor::c_classId, Armor::c_classIdentifier, world::createObjectInstance<Armor>);
        addClass<MaterialManager>(classes);
    }

    bool init() override
    {
        registerConsoleMethods();
        world::createArmorPool();
        world::setArmorMaker(&world::makeArmor);
        return true;
    }

    bool shutdown() override
    {
        unregisterConsoleMethods();
        world::setArmorMaker(nullptr);
        // Objects still holding armors give them back later; the last one takes the pool.
        world::releaseArmorPool();
        return true;
    }
};

} // namespace

IModule* createModule_TWMaterialSystem() { return new MaterialSystemModule(); }

} // namespace tovi::kov2
