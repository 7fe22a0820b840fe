/*
 * Draws world objects through a render view. The object manager's queries fill a list of visible
 * objects; geometries of render type 0 are rendered as they are added, while the others wait in
 * two queues keyed by camera distance until flush renders and empties them. draw runs the visual
 * updates between its queries and the adding, and the other drawing calls share the queues but
 * leave the updates out. The queues hold plain pointers, so each drawing call that queues anything
 * ends with a flush. The camera position and the queries read the render view unchecked, so
 * hasRenderView must have passed first.
 */
#include "Engine/WorldObject/ObjectDrawer.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectDrawerSource = "Engine\\WorldObject\\ObjectDrawer";

// In this game state the frame loop skips the object manager's frame update.
constexpr int32_t c_gameStateNoObjectUpdate = 4;
// Objects with this flag bit are left out of drawing.
constexpr uint32_t c_notDrawnFlag = 0x4;

class DrawingFilter final : public ObjectFlagFilter {
public:
    DrawingFilter() : ObjectFlagFilter(OFVisible) {}
    bool acceptForDrawing(IObject* object) override { return (object->getFlags() & c_notDrawnFlag) == 0; }
};

// Whether the visual updates ran in the previous frame.
bool s_visualUpdatesRan = true;

// Whether this frame runs the visual updates: in state 4 only the first
// frame does.
bool visualUpdatesThisFrame()
{
    // Every call outside the state arms the flag again: states 1, 4, 4, 1 in successive calls give
    // true, true, false, true.
    if (getGameState() != c_gameStateNoObjectUpdate) {
        s_visualUpdatesRan = true;
        return true;
    }
    bool run = s_visualUpdatesRan;
    s_visualUpdatesRan = false;
    return run;
}

// The list the second view's pass reuses.
ObjectList& secondViewList()
{
    static ObjectList list;
    return list;
}

geom::IGeometryInstance* geometryOf(IObject* object)
{
    return static_cast<geom::IGeometryInstance*>(object->getComponent(c_iidGeometry, c_iidGeometry));
}

bool isMeshOrTree(IObject* object)
{
    return object->getComponent(c_iidGeometry, geom::c_iidStandardMeshInstance) != nullptr ||
           object->getComponent(c_iidGeometry, geom::c_iidTreeMeshInstance) != nullptr;
}

} // namespace

ObjectDrawer::ObjectDrawer() { setRenderView(rend::renderView); }

ObjectDrawer::~ObjectDrawer()
{
    m_collidable.clear();
    m_noCollision.clear();
    setDrawContext(nullptr);
    setRenderView(nullptr);
}

void ObjectDrawer::setRenderView(rend::IRenderView* view)
{
    // The new view gains its reference before the old one loses its own, so setting the view
    // already held cannot drop its last reference on the way. setDrawContext keeps the same order.
    if (view != nullptr)
        view->addRef();
    if (m_renderView != nullptr)
        m_renderView->release();
    m_renderView = view;
}

void ObjectDrawer::setDrawContext(IBase* context)
{
    if (context != nullptr)
        context->addRef();
    if (m_drawContext != nullptr)
        m_drawContext->release();
    m_drawContext = context;
}

bool ObjectDrawer::hasRenderView()
{
    if (m_renderView == nullptr)
        DebugMessage(DTAssert, c_objectDrawerSource, __LINE__, "mRenderView != 0");
    return m_renderView != nullptr;
}

Vec3 ObjectDrawer::cameraPosition() { return m_renderView->getCameraMatrix()->getTranslation(); }

geom::IDrawContext* ObjectDrawer::drawContext() { return queryInterfaceAs<geom::IDrawContext>(m_drawContext); }

void ObjectDrawer::add(IObject* object)
{
    geom::IGeometryInstance* geometry = geometryOf(object);
    if (geometry == nullptr)
        return;
    // Done before the geometry is rendered or queued, because flush calls only the geometry and
    // does not come back to the object.
    object->updateGeometryMatrix();
    int32_t sortMode = geometry->getRenderType();
    if (sortMode == 0) {
        geometry->render(m_renderView, drawContext());
        return;
    }
    // The distance runs to the object's position, not to the edge of its bounds. Render type 2
    // goes to the far-first queue and every other non-zero type to the near-first one.
    float distance = cameraPosition().distance(object->getAbsolutePosition());
    (sortMode == 2 ? m_farFirst : m_nearFirst).emplace(distance, Queued{object, geometry});
}

void ObjectDrawer::addWithSubtree(IObject* object)
{
    // Tests no flags: whatever hangs below the object is drawn with it, hidden or not.
    add(object);
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        addWithSubtree(child);
}

void ObjectDrawer::flush()
{
    geom::IDrawContext* context = drawContext();
    for (const auto& [distance, queued] : m_nearFirst)
        queued.geometry->render(m_renderView, context);
    // The map sorts upwards, so it is walked backwards: objects at 10, 30 and 20 units are
    // rendered as 30, 20, 10. This queue follows the whole near-first one.
    for (auto it = m_farFirst.rbegin(); it != m_farFirst.rend(); ++it)
        it->second.geometry->render(m_renderView, context);
    m_nearFirst.clear();
    m_farFirst.clear();
}

void ObjectDrawer::visualUpdates(const ObjectList& objects, float frameTime)
{
    KOV2_PROFILE_SCOPE("ObjectDrawer_ObjectVisualUpdates");
    Vec3 eye = cameraPosition();
    for (IObject* object : objects) {
        uint32_t flags = object->getFlags();
        if ((flags & OFVisualUpdate) != 0)
            object->updateVisual(frameTime, eye.distance(object->getAbsolutePosition()));
        // Only parentless objects sample the terrain; the recursive call takes their value on to
        // what hangs below them.
        if ((flags & OFHasDynamicShadow) != 0 && object->getParent() == nullptr && geom::terrainBase != nullptr) {
            KOV2_PROFILE_SCOPE("Terrain_get_intensity");
            float intensity = geom::terrainBase->getLightAt(object->getAbsolutePosition());
            setLightIntensityRecursive(object, intensity, frameTime);
        }
    }
}

void ObjectDrawer::queryVisible(VisibleQuery query, ObjectList& objects, ObjectFlagFilter& filter)
{
    objects.clear();
    if (objectManager != nullptr)
        (objectManager->*query)(*m_renderView->getFrustum(), objects, &filter, true, 0.0f);
}

void ObjectDrawer::drawPass(const Pass& pass, ObjectList& objects, ObjectFlagFilter& filter, bool updates,
                            float frameTime)
{
    {
        ProfileScope scope(pass.queryName, &pass.profileSlots[0]);
        queryVisible(pass.query, objects, filter);
    }
    // The updates come before the adding, so a position or render type they change already counts
    // in the sorting.
    if (updates)
        visualUpdates(objects, frameTime);
    ProfileScope scope(pass.addName, &pass.profileSlots[1]);
    // The query has already listed the children it let through, so add is enough; addWithSubtree
    // would draw them twice.
    for (IObject* object : objects)
        add(object);
}

void ObjectDrawer::draw(float frameTime)
{
    if (!hasRenderView())
        return;
    static unsigned s_collidableSlots[2] = {Profiler::NoTimerId, Profiler::NoTimerId};
    static unsigned s_noCollisionSlots[2] = {Profiler::NoTimerId, Profiler::NoTimerId};
    DrawingFilter filter;
    // Asked once for both passes: in state 4 a second call would answer false and leave the second
    // list without its updates.
    bool updates = visualUpdatesThisFrame();
    drawPass({&IObjectManager::getVisibleObjects, "ObjectDrawer_GetObjectsFromGrid", "ObjectDrawer_DrawNonSortObjects",
              s_collidableSlots},
             m_collidable, filter, updates, frameTime);
    drawPass({&IObjectManager::getVisibleNoCollisionObjects, "ObjectDrawer_GetNoCollisionObjectsFromGrid",
              "ObjectDrawer_DrawNonSortNoCollisionObjects", s_noCollisionSlots},
             m_noCollision, filter, updates, frameTime);
    KOV2_PROFILE_SCOPE("ObjectDrawer_DrawSortedObjects");
    flush();
}

void ObjectDrawer::drawWithoutUpdates(float)
{
    if (!hasRenderView())
        return;
    DrawingFilter filter;
    // A list of its own, so that what getObjectList hands out stays as the last draw left it.
    ObjectList& objects = secondViewList();
    auto addMeshes = [&](VisibleQuery query) {
        queryVisible(query, objects, filter);
        for (IObject* object : objects) {
            if (isMeshOrTree(object))
                add(object);
        }
    };
    {
        KOV2_PROFILE_SCOPE("ObjectDrawer_GetObjectsFromGrid");
        addMeshes(&IObjectManager::getVisibleObjects);
    }
    {
        KOV2_PROFILE_SCOPE("ObjectDrawer_GetNoCollisionObjectsFromGrid");
        addMeshes(&IObjectManager::getVisibleNoCollisionObjects);
    }
    KOV2_PROFILE_SCOPE("ObjectDrawer_DrawSortedObjects");
    flush();
}

void ObjectDrawer::drawAllObjects()
{
    if (!hasRenderView() || objectManager == nullptr)
        return;
    for (ObjectMap* grid : {&objectManager->getCollidableObjects(), &objectManager->getNonCollidableObjects()}) {
        // The grids are filed by root object, so children are reached only by walking down.
        // Neither the view's frustum nor a filter leaves anything out here.
        for (const auto& [id, object] : *grid)
            addWithSubtree(object);
    }
    flush();
}

void ObjectDrawer::drawObject(IObject* object)
{
    if (!hasRenderView() || object == nullptr)
        return;
    addWithSubtree(object);
    flush();
}

} // namespace tovi::kov2::world
