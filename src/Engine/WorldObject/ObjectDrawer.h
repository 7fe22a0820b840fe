/*
 * The standard object drawer (class 50045); its interface is in
 * IObjectDrawer.h.
 */
#pragma once

#include <map>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/WorldObject/IObjectDrawer.h"

namespace tovi::kov2::world {

class ObjectDrawer : public RefCounted<IObjectDrawer> {
public:
    static constexpr uint32_t c_classId = c_classIdObjectDrawer;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectDrawer.Standard";

    // Draws into the "RenderView" singleton until told otherwise.
    ObjectDrawer();

    void draw(float frameTime) override;
    void drawAllObjects() override;
    void drawObject(IObject* object) override;
    void drawWithoutUpdates(float frameTime) override;
    ObjectList& getObjectList(bool noCollision) override { return noCollision ? m_noCollision : m_collidable; }
    void setRenderView(rend::IRenderView* view) override;
    rend::IRenderView* getRenderView() override { return m_renderView; }
    void setDrawContext(IBase* context) override;
    IBase* getDrawContext() override { return m_drawContext; }

protected:
    ~ObjectDrawer() override;

private:
    struct Queued {
        IObject* object;
        geom::IGeometryInstance* geometry;
    };
    // Equal distances keep their order of arrival.
    using Queue = std::multimap<float, Queued>;
    using VisibleQuery = void (IObjectManager::*)(const Frustum&, ObjectList&, ObjectFlagFilter*, bool, float);
    // One list of draw: the query, the visual updates, the objects added;
    // the query and the adding each in a profiler section.
    struct Pass {
        VisibleQuery query;
        const char* queryName;
        const char* addName;
        unsigned* profileSlots;
    };

    // False, with the assertion, without a render view.
    bool hasRenderView();
    Vec3 cameraPosition();
    geom::IDrawContext* drawContext();
    void add(IObject* object);
    void addWithSubtree(IObject* object);
    void flush();
    void visualUpdates(const ObjectList& objects, float frameTime);
    // The objects of the query that the view sees, into the list.
    void queryVisible(VisibleQuery query, ObjectList& objects, ObjectFlagFilter& filter);
    void drawPass(const Pass& pass, ObjectList& objects, ObjectFlagFilter& filter, bool updates, float frameTime);

    Queue m_nearFirst;
    Queue m_farFirst;
    rend::IRenderView* m_renderView = nullptr;
    IBase* m_drawContext = nullptr;
    ObjectList m_collidable;
    ObjectList m_noCollision;
};

} // namespace tovi::kov2::world
