#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplLod/LodConsole.h"
#include "Engine/WorldObjTemplLod/LodObject.h"
#include "Engine/WorldObjTemplLod/LodSelector.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

namespace tovi::kov2 {

namespace {

// The level-of-detail module: the LOD object template, the four selector
// template kinds and their manager singleton, the selector pool and the
// LodSelectorTemplate, ObjectTemplate.lodSelector and Renderer commands.
class WorldObjTemplLodModule : public ClassListModule<world::LodObjectTemplate, world::DistanceSelectorTemplate,
                                                      world::CompareSelectorTemplate,
                                                      world::DistCompareSelectorTemplate,
                                                      world::DistCompareSelector2Template,
                                                      world::LodSelectorTemplateManager> {
public:
    WorldObjTemplLodModule() : ClassListModule("WorldObjTemplLod", &lodConsoleMethods) {}

    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        singletons.push_back({"LodSelectorTemplateManager",
                              &world::lodSelectorTemplateManager,
                              world::ILodSelectorTemplateManager::c_iid, world::LodSelectorTemplateManager::c_classId});
    }

    bool init() override
    {
        registerConsoleMethods();
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->registerTemplateClass(world::LodObjectTemplate::c_classId,
                                                                world::LodObjectTemplate::c_className);
        world::createLodSelectorPool();
        return true;
    }

    bool shutdown() override
    {
        // The pool stays: selectors of objects still alive go back to it later.
        unregisterConsoleMethods();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplLod() { return new WorldObjTemplLodModule(); }

} // namespace tovi::kov2
