#include "Engine/Core/IModule.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"

namespace tovi::kov2 {

namespace {

class WorldObjTemplFxModule : public Module {
public:
    WorldObjTemplFxModule() : Module("WorldObjTemplFx") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(world::DecalManager::c_classId, world::DecalManager::c_classIdentifier,
                             &createClassInstance<world::DecalManager>);
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplFx() { return new WorldObjTemplFxModule(); }

} // namespace tovi::kov2
