#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"
#include "Engine/WorldObjTemplFx/EffectBundle.h"
#include "Engine/WorldObjTemplFx/EffectConsoleMethods.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Engine/WorldObjTemplFx/Light.h"
#include "Engine/WorldObjTemplFx/MeshParticle.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"

namespace tovi::kov2 {

namespace {

// The effect template module: emitters, effect bundles, lights, mesh and
// sprite particles, lens flares and the decal manager; the pools of the
// pooled effect objects; the ObjectTemplate commands of the effects and the
// lensFlare, skidMark, Debug and Object commands of the module.
class WorldObjTemplFxModule : public ClassListModule<world::EffectBundleTemplate, world::EmitterTemplate,
                                                     world::LightTemplate, world::ParticleTemplate,
                                                     world::SpriteParticleTemplate, world::LensFlareTemplate,
                                                     world::DecalManager> {
public:
    WorldObjTemplFxModule() : ClassListModule("WorldObjTemplFx", &worldObjTemplFxConsoleMethods) {}

    bool init() override
    {
        using namespace world;
        createEffectPool(EPMeshParticle, sizeof(Particle));
        createEffectPool(EPEmitter, sizeof(Emitter));
        createEffectPool(EPEffectBundle, sizeof(EffectBundle));
        createEffectPool(EPSpriteParticle, sizeof(SpriteParticle));
        registerConsoleMethods();
        if (objectTemplateManager == nullptr)
            return true;
        registerTemplateClass<EffectBundleTemplate>();
        registerTemplateClass<EmitterTemplate>();
        registerTemplateClass<LensFlareTemplate>();
        registerTemplateClass<LightTemplate>();
        registerTemplateClass<ParticleTemplate>();
        registerTemplateClass<SpriteParticleTemplate>();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplFx() { return new WorldObjTemplFxModule(); }

} // namespace tovi::kov2
