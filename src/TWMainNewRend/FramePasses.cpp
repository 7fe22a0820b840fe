// The passes of a player's view: each subsystem's drawing, adapted to the
// pass list, in the order the frame draws them. Passes whose drawing does not
// exist yet still open their sections, so the profiler's report shows the
// frame's shape.
#include "AI/AIMain.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IDecalManager.h"
#include "Engine/World/IGame.h"
#include "Engine/WorldObjTemplFx/LensFlareRenderer.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"
#include "Engine/WorldObject/IObjectDrawer.h"
#include "TWMainNewRend/FramePass.h"
#include "TWMainNewRend/FrameScopes.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/ShadowManager.h"

namespace tovi::tw {

using namespace kov2;
using rend::States;

namespace {

constexpr int32_t c_gameStatePaused = 4;
// Direct3D values the passes' states take.
constexpr uint32_t c_passFogLinear = 3;
constexpr uint32_t c_passFogNone = 0;
// The first-person pass samples the finest mip level whatever the distance.
constexpr float c_fovPassMipBias = -10000.0f;

class SkyPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        fx::NewSky* sky = fx::sky();
        if (sky == nullptr || !pass.render.m_drawSky)
            return;
        FRAME_SECTION(section, "Sky");
        sky->moveClouds(pass.render.frameInputs().tickLength);
        sky->render(pass.view);
    }
};

// The view's vertex fog, and the sun where the sky has it now.
class FogAndSunPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        RenderSetup& render = pass.render;
        if (frameStatesBound()) {
            States::setFogMode(c_passFogLinear, false);
            States::setFogStart(render.getFogStart());
            States::setFogEnd(render.getFogEnd());
            States::setFogEnable(render.m_vertexFogEnable);
            States::setFogColor(render.getFogColorPacked());
        }
        if (fx::NewSky* sky = fx::sky())
            render.setSunVector(sky->getSunLightDirection());
    }
};

// The AI's debug drawing in the world, while game.showAIStats is on.
class AIDebugPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        AIMain* ai = pass.render.frameInputs().showAIStats ? AIMain::getInstance() : nullptr;
        if (ai == nullptr)
            return;
        FrameStateScope lit;
        pass.render.applySunLighting();
        ai->debugRender(0);
    }
};

// The passes that draw the world's objects and ground, in one sun-lit
// render-state frame; none while renderer.drawObjects is off.
class ObjectPasses : public FramePass {
public:
    ObjectPasses();
    void draw(const PassContext& pass) override
    {
        if (!pass.render.m_drawObjects)
            return;
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->setLightDirection(pass.render.getSunDirection());
        FRAME_SECTION(objects, "Objects");
        FrameStateScope lit;
        pass.render.applySunLighting();
        m_passes.draw(pass);
    }
    void releaseDeviceObjects() override { m_passes.releaseDeviceObjects(); }

private:
    FramePassList m_passes;
};

class ObjectDrawerPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        IBase* owner = pass.render.getObjectDrawer();
        auto* drawer = owner != nullptr
                           ? static_cast<world::IObjectDrawer*>(owner->queryInterface(world::IObjectDrawer::c_iid))
                           : nullptr;
        if (drawer == nullptr)
            return;
        drawer->setRenderView(pass.view);
        drawer->draw(pass.render.frameInputs().tickLength);
    }
};

class MeshOpaquePass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        FRAME_SECTION(opaque, "StandardMeshOpaque");
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->drawOpaquePass(pass.render.m_drawOpaqueObjects);
    }
};

class DecalPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (auto* decals = queryInterfaceAs<world::IDecalManager>(pass.render.getDecalManager()))
            decals->draw();
    }
};

class TerrainLandPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (!pass.render.m_drawTerrain)
            return;
        FRAME_SECTION(terrain, "Terrain");
        if (geom::terrainBase == nullptr)
            return;
        // The terrain takes the sun once, before its first draw.
        if (!m_sunSet) {
            // The sky's sun vector points at the sun: the sun light's direction reversed.
            geom::terrainBase->setLightDirection(pass.render.getSunDirection() * -1.0f);
            m_sunSet = true;
        }
        geom::terrainBase->drawLand(pass.view);
    }

private:
    bool m_sunSet = false;
};

// Tracks lie on the ground: drawn once it is there, before the shadows darken it.
class TracksPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        world::SkidMarkStore& tracks = world::SkidMarkStore::instance();
        tracks.update(pass.render.now());
        tracks.draw(pass.view, pass.render.getSunDirection() * -1.0f);
    }
};

class ShadowPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (!pass.render.frameInputs().shadowsOn)
            return;
        FRAME_SECTION(shadowSection, "Shadows");
        ShadowManager* shadows = pass.render.getShadowManager();
        if (shadows == nullptr)
            return;
        if (fx::NewSky* sky = fx::sky())
            shadows->setShadowLightDirection(sky->getSunLightDirection());
        shadows->renderShadows(geom::terrainBase, pass.view);
    }
};

class WaterPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (!pass.render.m_drawTerrain)
            return;
        FRAME_SECTION(water, "Terrain_Water");
        if (geom::terrainBase != nullptr)
            geom::terrainBase->drawWater(pass.view, 0);
    }
};

class MeshTransparentPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        FRAME_SECTION(transparent, "StandardMeshTransparent");
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->drawTranslucentPass(pass.render.m_drawTransparentObjects);
    }
};

class TreePass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        FRAME_SECTION(trees, "Trees");
        if (geom::ITreeRenderer* treeRenderer = geom::theTreeRenderer())
            treeRenderer->render(pass.render.m_drawTrees);
    }
};

ObjectPasses::ObjectPasses()
{
    m_passes.add(std::make_unique<ObjectDrawerPass>());
    m_passes.add(std::make_unique<MeshOpaquePass>());
    m_passes.add(std::make_unique<DecalPass>());
    m_passes.add(std::make_unique<TerrainLandPass>());
    m_passes.add(std::make_unique<TracksPass>());
    m_passes.add(std::make_unique<ShadowPass>());
    m_passes.add(std::make_unique<WaterPass>());
    m_passes.add(std::make_unique<MeshTransparentPass>());
    m_passes.add(std::make_unique<TreePass>());
}

// What the object passes popped comes back now, not at the next draw.
class RestoreStatesPass : public FramePass {
public:
    void draw(const PassContext&) override { States::restoreStates(); }
};

class WeatherPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (!pass.render.m_drawTranslucent)
            return;
        FRAME_SECTION(weatherSection, "Weather");
        if (fx::NewWeather* weather = fx::weather())
            weather->render(pass.view, pass.render.frameInputs().tickLength);
    }
};

class TranslucentPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (!pass.render.m_drawTranslucent)
            return;
        FRAME_SECTION(translucent, "Translucent");
        // Sprites draw unfogged by the vertex fog of the passes before.
        FrameStateScope unfogged;
        if (frameStatesBound())
            States::setFogMode(c_passFogNone, false);
        rend::renderer->drawTranslucent(pass.view);
    }
};

// The sun's flare belongs to the sky: over everything drawn so far.
class LensFlarePass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (!pass.render.m_drawSky)
            return;
        FRAME_SECTION(flares, "LensFlares");
        // Made at the first drawn view; its queries go before the device.
        if (!m_flares)
            m_flares = std::make_unique<world::LensFlareRenderer>();
        m_flares->render(pass.view);
    }
    void releaseDeviceObjects() override { m_flares.reset(); }

private:
    std::unique_ptr<world::LensFlareRenderer> m_flares;
};

// The first-person models, over a cleared depth buffer unless paused.
class FovPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        RenderSetup& render = pass.render;
        if (!render.m_drawObjects)
            return;
        if (world::IGame* game = render.frameInputs().game; game == nullptr || game->getGameState() != c_gameStatePaused)
            rend::renderer->clear(rend::CFDepth, 0, 1.0f, 0);
        FRAME_SECTION(fov, "StandardMeshFov");
        FrameStateScope lit;
        render.applySunLighting();
        if (frameStatesBound())
            States::setTextureMipmapBias(0, c_fovPassMipBias);
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->drawFovPass(render.m_drawOpaqueObjects);
    }
};

} // namespace

void addViewPasses(FramePassList& passes)
{
    passes.add(std::make_unique<SkyPass>());
    passes.add(std::make_unique<FogAndSunPass>());
    passes.add(std::make_unique<AIDebugPass>());
    passes.add(std::make_unique<ObjectPasses>());
    passes.add(std::make_unique<RestoreStatesPass>());
    passes.add(std::make_unique<WeatherPass>());
    passes.add(std::make_unique<TranslucentPass>());
    passes.add(std::make_unique<LensFlarePass>());
    passes.add(std::make_unique<FovPass>());
}

} // namespace tovi::tw
