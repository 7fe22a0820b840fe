/*
 * The standard mesh renderer batches the drawing of standard meshes. Every
 * standard mesh instance (static or animated) registers with it for its
 * whole life; during a frame the instances queue themselves instead of
 * drawing, and the frame's render set-up has the renderer draw its lists in
 * three passes, bracketing each non-empty list with the "StandardMesh"
 * shader builder's set-up so that it runs once per list:
 *
 *     geom::standardMeshRenderer->setLightDirection(-sunDirection);
 *     ... objects render: each mesh instance calls queueMesh ...
 *     geom::standardMeshRenderer->drawOpaquePass(true);
 *     ... terrain, shadows, water ...
 *     geom::standardMeshRenderer->drawTranslucentPass(true);
 *     ... trees, translucent items; clear the depth buffer ...
 *     geom::standardMeshRenderer->drawFovPass(true);
 *
 * It also loads the level's light-map palette and the light maps of all
 * registered instances. The lists hold plain pointers: an instance removes
 * itself before it goes away. Main thread only.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::geom {

// A standard mesh instance as the renderer sees it; it draws itself when
// the renderer flushes the list it was queued in.
class IStandardMeshGeometry : public IGeometryInstance {
public:
    using ParentInterface = IGeometryInstance;
    static constexpr uint32_t c_iid = c_iidStandardMeshInstance;

    virtual void draw(rend::IRenderView* view, IDrawContext* context) = 0;
    // The instance's own field of view, -1 for none.
    virtual float getFov() = 0;

protected:
    ~IStandardMeshGeometry() = default;
};

// What the renderer's passes tell the mesh drawing and the shader builder.
enum StandardMeshPass : int32_t {
    SMPOpaque = 0,
    SMPTranslucent = 1,
    SMPOwnFov = 2,
};

struct StandardMeshDrawState {
    int32_t passMode = SMPOpaque;
    bool opaque = true;
    // Set by each instance before it draws its blocks.
    bool translucent = false;
    bool dimmed = false;
    // The video options' switch: no environment maps anywhere.
    bool environmentMapsDisabled = false;
};
extern StandardMeshDrawState standardMeshDrawState;

// Environment maps of the standard meshes on or off (the video options).
inline void setEnvironmentMapsEnabled(bool on) { standardMeshDrawState.environmentMapsDisabled = !on; }

class IStandardMeshRenderer : public IBase {
public:
    static constexpr uint32_t c_iid = 0x822b03ff;

    // Takes the "StandardMesh" builder of the shader manager.
    virtual void init() = 0;
    // Each draws its lists when draw is true and empties them either way.
    virtual void drawFovPass(bool draw) = 0;
    virtual void drawOpaquePass(bool draw) = 0;
    virtual void drawTranslucentPass(bool draw) = 0;
    // The three static lists in one builder bracket (the light-map tracer's pass).
    virtual void drawAll() = 0;
    virtual void addMesh(IStandardMeshGeometry* mesh) = 0;
    virtual void removeMesh(IStandardMeshGeometry* mesh) = 0;
    // The lists of the view and context; a new pair while items wait is an assertion.
    virtual void queueMesh(IStandardMeshGeometry* mesh, rend::IRenderView* view, IDrawContext* context) = 0;
    virtual void queueAnimatedMesh(IStandardMeshGeometry* mesh, rend::IRenderView* view, IDrawContext* context) = 0;
    // For callers that draw meshes at once (the sky) between the two.
    virtual void beginDirectDraw(rend::IRenderView* view, bool flag) = 0;
    virtual void endDirectDraw() = 0;
    // Kept and reported; nothing in the drawing reads it.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setLightDirection(const Vec3& direction) = 0;
    virtual const Vec3& getLightDirection() = 0;
    virtual void setSunColor(const Vec3& colour) = 0;
    virtual const Vec3& getSunColor() = 0;
    virtual void setSkyColor(const Vec3& colour) = 0;
    virtual const Vec3& getSkyColor() = 0;
    virtual void reloadLightmaps() = 0;
    // Needs the palette; every registered instance in registration order.
    virtual void loadLightmaps() = 0;
    virtual void unloadLightmaps() = 0;
    // The level folder's "ObjectLightmaps/Palette.pal", else ".act", else a grey ramp.
    virtual void loadLightmapPalette() = 0;

protected:
    ~IStandardMeshRenderer() = default;
};

// The singleton "StandardMeshRenderer"; null until engine start made it.
extern IStandardMeshRenderer* standardMeshRenderer;

} // namespace tovi::kov2::geom
