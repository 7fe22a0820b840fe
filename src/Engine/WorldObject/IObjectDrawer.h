/*
 * The object drawer (interface 50044): turns the world objects a render view
 * sees into draw calls on their geometries. The render set-up makes one
 * through the class registry, points it at the main view each frame and
 * calls draw; a second view of the same frame is drawn with
 * drawWithoutUpdates.
 *
 *     drawer->setRenderView(rend::renderView);
 *     drawer->draw(frameTime);
 *
 * Geometries of sort mode 0 are drawn as their objects are reached; the
 * others wait in two queues drawn at the end, nearest first and farthest
 * first (translucent ones, sort mode 2).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObjectManager.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::world {

class IObjectDrawer : public IBase {
public:
    static constexpr uint32_t c_iid = 50044;

    // The visible objects of the view with their per-frame visual updates.
    virtual void draw(float frameTime) = 0;
    // Every object in the grid, with no visibility test.
    virtual void drawAllObjects() = 0;
    // The object and everything below it.
    virtual void drawObject(IObject* object) = 0;
    // The visible standard and tree meshes only, with no visual updates.
    virtual void drawWithoutUpdates(float frameTime) = 0;
    // The objects the last draw found, collidable or not.
    virtual ObjectList& getObjectList(bool noCollision) = 0;
    // Counted; null is allowed, but no drawing without a view.
    virtual void setRenderView(rend::IRenderView* view) = 0;
    virtual rend::IRenderView* getRenderView() = 0;
    // Handed on to every geometry's draw call.
    virtual void setDrawContext(IBase* context) = 0;
    virtual IBase* getDrawContext() = 0;

protected:
    virtual ~IObjectDrawer() = default;
};

} // namespace tovi::kov2::world
