// The application's own passes of a player's view. The subsystems register
// theirs (sky, meshes, terrain, tracks, trees, decals, weather, lens flares,
// AI debug drawing, shadows); the registry puts each in its slot of the frame.
#include "Engine/Rend/FrameScopes.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/WorldObject/IObjectDrawer.h"
#include "TWMainNewRend/FramePass.h"
#include "TWMainNewRend/RenderSetup.h"

namespace tovi::tw {

using namespace kov2;
using rend::States;
using rend::ViewPassFrame;
using rend::ViewSlot;

namespace {

// Direct3D values the passes' states take.
constexpr uint32_t c_passFogLinear = 3;
constexpr uint32_t c_passFogNone = 0;

// The view's vertex fog.
void drawFog(RenderSetup& render, const ViewPassFrame&)
{
    if (!rend::frameStatesBound())
        return;
    States::setFogMode(c_passFogLinear, false);
    States::setFogStart(render.getFogStart());
    States::setFogEnd(render.getFogEnd());
    States::setFogEnable(render.m_vertexFogEnable);
    States::setFogColor(render.getFogColorPacked());
}

// The object drawer collects what the view sees for the passes after it.
void drawObjects(RenderSetup& render, const ViewPassFrame& frame)
{
    IBase* owner = render.getObjectDrawer();
    auto* drawer =
        owner != nullptr ? static_cast<world::IObjectDrawer*>(owner->queryInterface(world::IObjectDrawer::c_iid)) : nullptr;
    if (drawer == nullptr)
        return;
    drawer->setRenderView(frame.view);
    drawer->draw(frame.tickLength);
}

// What the object passes popped comes back now, not at the next draw.
void restoreStates(RenderSetup&, const ViewPassFrame&) { States::restoreStates(); }

void drawTranslucent(RenderSetup&, const ViewPassFrame& frame)
{
    if (!frame.drawTranslucent)
        return;
    // Sprites draw unfogged by the vertex fog of the passes before.
    rend::FrameStateScope unfogged;
    if (rend::frameStatesBound())
        States::setFogMode(c_passFogNone, false);
    rend::renderer->drawTranslucent(frame.view);
}

// The first-person models draw over a cleared depth buffer unless paused.
void clearFirstPersonDepth(RenderSetup&, const ViewPassFrame& frame)
{
    if (frame.drawObjects && !frame.paused)
        rend::renderer->clear(rend::CFDepth, 0, 1.0f, 0);
}

} // namespace

std::vector<rend::ViewPassRegistration> registerViewPasses(RenderSetup& render)
{
    std::vector<rend::ViewPassRegistration> passes;
    auto own = [&passes, &render](ViewSlot slot, void (*draw)(RenderSetup&, const ViewPassFrame&)) {
        passes.emplace_back(slot, [&render, draw](const ViewPassFrame& frame) {
            if (render.drawsFrame(frame))
                draw(render, frame);
        });
    };
    own(ViewSlot::Fog, drawFog);
    own(ViewSlot::ObjectDrawer, drawObjects);
    own(ViewSlot::RestoreStates, restoreStates);
    own(ViewSlot::TranslucentSorter, drawTranslucent);
    own(ViewSlot::FirstPersonDepth, clearFirstPersonDepth);
    return passes;
}

} // namespace tovi::tw
