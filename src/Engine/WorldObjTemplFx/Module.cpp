#include <memory>

#include "Engine/Core/IModule.h"
#include "Engine/Rend/ViewPass.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"
#include "Engine/WorldObjTemplFx/EffectBundle.h"
#include "Engine/WorldObjTemplFx/EffectConsoleMethods.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Engine/WorldObjTemplFx/LensFlareRenderer.h"
#include "Engine/WorldObjTemplFx/Light.h"
#include "Engine/WorldObjTemplFx/MeshParticle.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"

namespace tovi::kov2 {

namespace {

// The sun's flare belongs to the sky: over everything drawn so far.
class LensFlarePass : public rend::IViewPass {
public:
    void draw(const rend::ViewPassFrame& frame) override
    {
        if (!frame.drawSky)
            return;
        // Made at the first drawn view; its queries go before the device.
        if (!m_flares)
            m_flares = std::make_unique<world::LensFlareRenderer>();
        m_flares->render(frame.view);
    }
    void releaseDeviceObjects() override { m_flares.reset(); }

private:
    std::unique_ptr<world::LensFlareRenderer> m_flares;
};

// The effect template module: emitters, effect bundles, lights, mesh and
// sprite particles, lens flares and the decal manager; the pools of the
// pooled effect objects; the ObjectTemplate commands of the effects and the
// lensFlare, skidMark, Debug and Object commands of the module; the tracks
// and the sun's lens flare draw in each view from init to shutdown.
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
        // Tracks lie on the ground: drawn once it is there, before the shadows darken it.
        m_tracksPass = rend::ViewPassRegistration(rend::ViewSlot::Tracks, [](const rend::ViewPassFrame& frame) {
            SkidMarkStore& tracks = SkidMarkStore::instance();
            tracks.update(frame.now);
            tracks.draw(frame.view, frame.sunDirection * -1.0f);
        });
        m_lensFlarePass = rend::ViewPassRegistration(rend::ViewSlot::LensFlares, m_lensFlares);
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
    bool shutdown() override
    {
        m_tracksPass.reset();
        m_lensFlarePass.reset();
        m_lensFlares.releaseDeviceObjects();
        return ClassListModule::shutdown();
    }

private:
    rend::ViewPassRegistration m_tracksPass;
    LensFlarePass m_lensFlares;
    rend::ViewPassRegistration m_lensFlarePass;
};

} // namespace

IModule* createModule_Engine_WorldObjTemplFx() { return new WorldObjTemplFxModule(); }

} // namespace tovi::kov2
