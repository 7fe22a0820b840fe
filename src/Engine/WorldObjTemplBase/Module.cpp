#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "Engine/WorldObjTemplBase/EntryPoint.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateManager.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplBase/SpawnPoint.h"
#include "Engine/WorldObjTemplBase/TemplateConsoleMethods.h"

namespace tovi::kov2 {

namespace {

// The template module: the object template manager and the template
// classes, whose class names scripts use to create templates; the Game and
// Sound settings and the ObjectTemplate commands.
class WorldObjTemplBaseModule : public ClassListModule<world::ObjectTemplateManager, world::BundleTemplate,
                                                       world::CameraTemplate, world::EntryPointTemplate,
                                                       world::RotationalBundleTemplate, world::SimpleObjectTemplate,
                                                       world::SpawnPointTemplate, world::FreeCameraTemplate> {
public:
    WorldObjTemplBaseModule() : ClassListModule("WorldObjTemplBase", &worldObjTemplBaseConsoleMethods) {}

    bool init() override
    {
        registerConsoleMethods();
        if (world::objectTemplateManager == nullptr)
            return true;
        using namespace world;
        registerTemplateClass<BundleTemplate>();
        registerTemplateClass<CameraTemplate>();
        registerTemplateClass<EntryPointTemplate>();
        registerTemplateClass<RotationalBundleTemplate>();
        registerTemplateClass<SimpleObjectTemplate>();
        registerTemplateClass<SpawnPointTemplate>();
        registerTemplateClass<FreeCameraTemplate>();
        return true;
    }

    bool shutdown() override
    {
        unregisterConsoleMethods();
        // Objects keep plain pointers to their templates and call them as
        // they go: the world is emptied before the templates are released.
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        if (world::objectTemplateManager != nullptr)
            world::objectTemplateManager->removeAllTemplates();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplBase() { return new WorldObjTemplBaseModule(); }

} // namespace tovi::kov2
