// The spatial half of the object manager: the grid maps of root objects,
// their culler entries and the queries over the cullers.
#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/QuadTreeCuller.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectGridSource = "Engine\\WorldObject\\ObjectManager";

// Template classes the terrain light sampling looks for.
constexpr uint32_t c_classIdLodObjectTemplate = c_templateClassLodObject;
constexpr uint32_t c_classIdPlayerControlObjectTemplate = c_templateClassPlayerControlObject;
// Objects that close to the camera always pass size culling (100 units).
constexpr float c_alwaysVisibleDistanceSquared = 10000.0f;
// Terrain light from this value up counts as full light.
constexpr float c_brightLight = 100.0f;

// A mask with OFIsRoot asks for root objects, so the queries spare themselves the walk below each
// one. Without a filter the subtrees are walked.
bool rootsOnly(ObjectFlagFilter* filter) { return filter != nullptr && (filter->getMask() & OFIsRoot) != 0; }

// Every object below the object whose flags hold the mask, depth first.
void collectMaskedSubtree(IObject* object, uint32_t mask, ObjectList& out)
{
    // A child that fails the mask is left out of the list but still descended, so a matching
    // object below it is found.
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->hasFlags(mask))
            out.push_back(child);
        collectMaskedSubtree(child, mask, out);
    }
}

// The object and its subtree as the filters let them through; a
// level-of-detail holder contributes its full-detail level.
void collectFiltered(IObject* object, ObjectFlagFilter* filter, ObjectExclusionFilter* exclusion, ObjectList& out)
{
    // Exclusion cuts off the whole subtree, while a refusal by the filter below drops only the
    // object itself. With a tank excluded its turret is gone too; with the tank merely refused,
    // the turret can still be listed.
    if (exclusion != nullptr && exclusion->exclude(object))
        return;
    if (filter == nullptr || filter->accept(object))
        out.push_back(object);
    IObject* child = object->getFirstChild();
    // Only the first child is tested for being a level-of-detail holder. It is replaced before
    // either filter sees it, and the walk goes on from the level.
    if (child != nullptr && child->queryInterface(ILodObject::c_iid) != nullptr)
        child = firstLodLevel(child);
    for (; child != nullptr; child = child->getNextSibling())
        collectFiltered(child, filter, exclusion, out);
}

// The part [t1, t2] of the segment start + t n, 0 <= t <= length, inside the
// sphere at centre (relative to the start); false when there is none.
bool clipToSphere(const Vec3& centre, float radius, const Vec3& n, float length, float& t1, float& t2,
                  const char* orderCheck)
{
    // n must have unit length. along is how far down the line the centre lies, and inside is the
    // square of half the chord the sphere cuts from the line. With the centre 10 ahead and 3 aside
    // and a radius of 5, inside is 25 - 9 = 16, so the chord runs from 6 to 14; a segment of
    // length 12 keeps the part from 6 to 12.
    float along = dot(centre, n);
    float inside = radius * radius - (centre.lengthSquared() - along * along);
    // Written as a negation so that a value that is not a number also counts as a miss, along with
    // a line that passes the sphere by.
    if (!(inside >= 0.0f))
        return false;
    float half = std::sqrt(inside);
    t1 = along - half;
    t2 = along + half;
    if (!(t1 <= t2))
        DebugMessage(DTAssert, c_objectGridSource, __LINE__, orderCheck);
    // The sphere lies wholly beyond the end of the segment or wholly behind its start.
    if (!(t1 < length && t2 > 0.0f))
        return false;
    // A start inside the sphere gives a negative t1, which is raised to the start itself. A part
    // that shrinks to a single point counts as none.
    t1 = std::max(t1, 0.0f);
    t2 = std::min(t2, length);
    return t1 != t2;
}

// direction is the whole piece to test, length included, not a unit vector: callers pass a step, a
// clipped part or the full segment. The three extra results of the collider are dropped.
bool hitsSegment(geom::IVectorCollider* collider, const Mat4& matrix, const Vec3& start, const Vec3& direction,
                 Vec3& position, Vec3& normal)
{
    float auxiliary = 0.0f;
    float penetration = 0.0f;
    float distance = 0.0f;
    return collider->collide(0, matrix, start, direction, normal, position, auxiliary, penetration, distance,
                             nullptr);
}

// Tests the part from p1 to p2 in steps of about 2 units: a 10-unit part in
// 6 steps. The first step that hits ends the walk.
bool walkCollider(geom::IVectorCollider* collider, const Mat4& matrix, const Vec3& p1, const Vec3& p2,
                  Vec3& position, Vec3& normal)
{
    Vec3 span = p2 - p1;
    // The integer division and the added 1 keep the count at 1 or more, so the next line never
    // divides by zero, and keep each step under 2 units: a part of 1.9 units takes 1 step, one of
    // 3.9 units takes 2 steps of 1.95.
    int steps = static_cast<int>(std::floor(span.length())) / 2 + 1;
    Vec3 step = span / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        if (hitsSegment(collider, matrix, p1 + step * static_cast<float>(i), step, position, normal))
            return true;
    }
    return false;
}

geom::IVectorCollider* colliderOf(IBase* geometry) { return queryInterfaceAs<geom::IVectorCollider>(geometry); }

// What size culling reads of the render view: far distance and size factor
// 160 cot^2(h) of the half field of view h.
struct SizeCulling {
    float farDistance = 1000.0f;
    float sizeFactor = 0.0f;

    SizeCulling()
    {
        // Without a render view, a far distance of 1000 and a field of view of 60 degrees are
        // used: h is then 30 degrees, cot^2(h) is 3 and the size factor 480. A narrower view
        // raises the factor and so keeps small objects in sight from further away.
        float fov = 60.0f * c_degToRad;
        if (rend::renderView != nullptr) {
            farDistance = rend::renderView->getFar();
            fov = rend::renderView->getFov();
        }
        float h = fov * 0.5f;
        sizeFactor = 160.0f * std::cos(h) / (std::tan(h) * std::sin(h));
    }

    bool passes(IObject* object, const Vec3& eye) const
    {
        float d2 = distanceSquared(object->getAbsolutePosition(), eye);
        IObjectTemplate* objectTemplate = object->getTemplate();
        // An effect bundle is judged by its own cull distance alone; neither the far distance nor
        // its size matters. A template of this class that lacks the culling interface falls
        // through to the general rule.
        if (objectTemplate != nullptr && objectTemplate->getClassId() == c_classIdEffectBundleTemplate) {
            if (auto* effect = queryInterfaceAs<IEffectBundleCulling>(objectTemplate)) {
                float s = effect->getCullDistance();
                return d2 <= s * s;
            }
        }
        float r = object->getBoundingRadius() * (objectTemplate != nullptr ? objectTemplate->getCullRadiusScale() : 1.0f);
        // The radius is added so that an object goes only when its near side, too, lies beyond the
        // far distance. This test comes first, so the close-range allowance below cannot bring
        // back an object that failed it.
        float reach = farDistance + r;
        if (d2 > reach * reach)
            return false;
        // The reach grows in proportion to the radius. With a factor of 480, radius 5 gives a
        // squared distance of about 37700, or 194 units; radius 2 would give only about 78 units,
        // so there the 100-unit allowance decides.
        return d2 <= c_pi * r * r * sizeFactor || d2 <= c_alwaysVisibleDistanceSquared;
    }
};

// The terrain's light around the object: full light where the ground is lit,
// else the mean of the dark points of a fan towards the sun.
float sampledIntensity(geom::ITerrain* terrain, IObject* object)
{
    Vec3 position = object->getAbsolutePosition();
    float here = terrain->getLightAt(position);
    if (here >= c_brightLight)
        return 255.0f;
    Vec3 towardsSun = getSunDirection();
    // Flattened to the ground plane, so the fan spreads around the object at its own height. The
    // length of 1.1 radii puts the sample points just outside its bounding sphere.
    towardsSun.y = 0.0f;
    towardsSun.normalize();
    towardsSun *= object->getBoundingRadius() * 1.1f;
    int sum = 0;
    int dark = 0;
    int bright = 0;
    for (float angle : {-22.5f, -13.5f, -4.5f, 4.5f, 13.5f}) {
        Mat4 turn;
        turn.setRotationY(angle);
        float light = terrain->getLightAt(position + turn.transformVector(towardsSun));
        if (light < c_brightLight) {
            sum += static_cast<int>(light);
            ++dark;
        } else {
            ++bright;
        }
    }
    // Five points cannot tie, so the mean is used only with three or more dark ones, and the
    // division never meets a zero count. Two bright points and dark ones of 40, 50 and 61 give 151
    // / 3 = 50, since whole numbers are divided.
    return bright < dark ? static_cast<float>(sum / dark) : 255.0f;
}

// Geometries larger than the terrain's static-object cull box on any axis
// are not sampled: they get full light.
void sampleTerrainLight(geom::ITerrain* terrain, IObject* object)
{
    // An object without geometry is passed over, but its children are still visited. Each object
    // of the subtree is sampled at its own position, so parts of one object can end up with
    // different light.
    if (auto* geometry = static_cast<geom::IGeometryInstance*>(object->getComponent(c_iidGeometry, c_iidGeometry))) {
        Vec3 size = geometry->getBoundingBox()->getSize();
        const Vec3& extent = terrain->getShadowStaticObjectsCullBox();
        bool tooLarge = size.x > extent.x || size.y > extent.y || size.z > extent.z;
        geometry->fadeBrightness(tooLarge ? 255.0f : sampledIntensity(terrain, object), -1.0f);
    }
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        sampleTerrainLight(terrain, child);
}

} // namespace

void ObjectManager::initGrid(const Vec2& min, const Vec2& max, int32_t, const Vec3&)
{
    // Level scripts give these values.
    if (!std::isfinite(min.x) || !std::isfinite(min.y) || !std::isfinite(max.x) || !std::isfinite(max.y)) {
        DebugMessage(DTWarning, c_objectGridSource, __LINE__)
            << "initGrid: refused the extent " << min << " - " << max << ": not a number";
        return;
    }
    float width = max.x - min.x;
    float depth = max.y - min.y;
    // Only reported: the set-up goes on, with the centre taken from both sides and the culler's
    // size from the width alone.
    if (width != depth)
        DebugMessage(DTError, c_objectGridSource, __LINE__) << "grid not sqr";
    // The y of the two-dimensional extent is the world's z. An extent from (0, 0) to (2048, 2048)
    // gives the centre (1024, 0, 1024), half a diagonal of about 1448 and, with the margin capped
    // at 1000, a radius of about 2448. The second argument to the cullers is then 512.
    Vec3 center(min.x + width / 2.0f, 0.0f, min.y + depth / 2.0f);
    float halfDiagonal = std::sqrt(width * width + depth * depth) / 2.0f;
    float radius = halfDiagonal + std::min(width / 2.0f, 1000.0f);
    DebugMessage(DTDebug, c_objectGridSource, __LINE__) << "initQuadTreeCuller(). mid:" << center << " radius:" << radius;
    for (ICuller* culler : {m_dynamicCuller.get(), m_dynamicNoCollisionCuller.get()}) {
        if (culler != nullptr)
            culler->init(center, width * 0.25f, 32.0f, radius);
    }
}

void ObjectManager::addToGrid(IObject* object)
{
    // A child is reported but filed all the same.
    if ((object->getFlags() & OFIsRoot) == 0)
        DebugMessage(DTError, c_objectGridSource, __LINE__)
            << "Tried to add a non root parent object to the grid: " << templateNameOf(object);
    // Each dynamic map repeats the dynamic part of its grid map, so the culler updates need not
    // walk the static objects. The flags are read only on entry: changing them later does not move
    // the object to another map.
    bool dynamic = (object->getFlags() & OFDynamic) != 0;
    if ((object->getFlags() & OFCollidable) != 0) {
        m_collidableGrid[object->getId()] = object;
        if (dynamic)
            m_collidableDynamic[object->getId()] = object;
    } else {
        m_nonCollidableGrid[object->getId()] = object;
        if (dynamic)
            m_nonCollidableDynamic[object->getId()] = object;
    }
}

void ObjectManager::removeFromGrid(IObject* object)
{
    leaveCuller(object);
    // Filed by the flags it had when it entered, which may have changed since:
    // no map may keep the object once it is out.
    for (ObjectMap* map : {&m_collidableGrid, &m_collidableDynamic, &m_nonCollidableGrid, &m_nonCollidableDynamic})
        eraseEntryOf(*map, object);
}

ICuller* ObjectManager::cullerOf(IObject* object)
{
    // OFInDynamicCuller must name the culler that gave out the object's current id, because an id
    // means nothing to another culler. That is why enterCuller sets the flag before asking here
    // and leaveCuller asks before clearing it. The result can be null, so callers test it.
    bool inDynamic = (object->getFlags() & OFInDynamicCuller) != 0;
    if ((object->getFlags() & OFCollidable) != 0)
        return inDynamic ? m_dynamicCuller.get() : m_staticCuller.get();
    return inDynamic ? m_dynamicNoCollisionCuller.get() : m_noCollisionCuller.get();
}

void tellCullerOfFlagsSlow(IObjectManager* manager, IObject* object, uint32_t set, uint32_t clear)
{
    // A null manager, or one of another class, ends up as null here and the report is dropped.
    auto* grid = dynamic_cast<ObjectManager*>(manager);
    if (grid == nullptr)
        return;
    // A stale matrix is reported without a position, because the flags alone do not carry the new
    // one; tellCullerOfPositionSlow is the variant that does.
    if ((set & OFMatrixStale) != 0)
        grid->cullerObjectMoved(object, nullptr);
    // Setting and clearing OFRemoved both take the same path as a dirty radius.
    if (((set & (OFRadiusDirty | OFRemoved)) | (clear & OFRemoved)) != 0)
        grid->cullerObjectResized(object);
}

void tellCullerOfPositionSlow(IObjectManager* manager, IObject* object, const Vec3& position)
{
    if (auto* grid = dynamic_cast<ObjectManager*>(manager))
        grid->cullerObjectMoved(object, &position);
}

QuadTreeCuller* ObjectManager::quadTreeOf(IObject* object)
{
    // Null for an object in no culler or in a static one, which turns cullerObjectMoved and
    // cullerObjectResized into no-ops for it. Changes to static entries are instead taken up by
    // updateStaticEntries.
    if (object->getCullerId() == 0)
        return nullptr;
    ICuller* culler = cullerOf(object);
    if (culler == nullptr)
        return nullptr;
    if (culler == m_dynamicCuller.get())
        return m_dynamicTree;
    return culler == m_dynamicNoCollisionCuller.get() ? m_dynamicNoCollisionTree : nullptr;
}

void ObjectManager::cullerObjectMoved(IObject* object, const Vec3* position)
{
    if (QuadTreeCuller* tree = quadTreeOf(object))
        tree->objectMoved(object->getCullerId(), position);
}

void ObjectManager::cullerObjectResized(IObject* object)
{
    if (QuadTreeCuller* tree = quadTreeOf(object))
        tree->objectResized(object->getCullerId());
}

void ObjectManager::enterCuller(IObject* object)
{
    // A second entry would overwrite the id of the first, and nothing could then remove that first
    // entry from its culler.
    if (object->getCullerId() != 0) {
        DebugMessage(DTAssert, c_objectGridSource, __LINE__, "id == 0")
            << "Try to create a culler object that already is in the culler";
        return;
    }
    // Once the static trees are balanced, everything new goes to the quad trees.
    bool toQuadTree = m_staticCullerBuilt || (object->getFlags() & OFDynamic) != 0;
    // The flag has to be right before cullerOf is asked below, since it decides which culler the
    // object enters.
    if (toQuadTree) {
        object->setFlags(OFInDynamicCuller, 0);
    } else {
        object->setFlags(0, OFInDynamicCuller);
        // A scaled geometry: the radius must be read again with the scale.
        auto* scalable = static_cast<geom::IScalable*>(object->getComponent(c_iidGeometry, geom::IScalable::c_iid));
        if (scalable != nullptr && !(scalable->getScale() == Vec3(1.0f, 1.0f, 1.0f)))
            object->setFlags(OFRadiusDirty, 0);
    }
    // Without a culler the id stays 0, so a later refreshCullerEntry tries to enter the object
    // again.
    if (ICuller* culler = cullerOf(object)) {
        object->setCullerId(culler->addObject(object->getAbsolutePosition(), object->getBoundingRadius(), object));
        // From here on the object passes its moves and radius changes.
        if (QuadTreeCuller* tree = quadTreeOf(object))
            tree->keepCopy(object->getCullerId());
    }
}

void ObjectManager::updateCullerEntry(IObject* object)
{
    if (object->getCullerId() == 0) {
        DebugMessage(DTAssert, c_objectGridSource, __LINE__, "cullerId != 0")
            << "Try to update a culler object that has cullerId 0";
        return;
    }
    ICuller* culler = cullerOf(object);
    if (culler == nullptr)
        return;
    CullerId id = culler->updateObject(object->getCullerId(), object->getAbsolutePosition(), object->getBoundingRadius());
    // The culler may answer with a new id in place of the old one. It must be stored, or later
    // updates and the removal would use the old id, and the quad tree must be told again to keep
    // its copy.
    if (id == c_cullerIdUnchanged)
        return;
    object->setCullerId(id);
    if (QuadTreeCuller* tree = quadTreeOf(object))
        tree->keepCopy(id);
}

void ObjectManager::refreshCullerEntry(IObject* object)
{
    if (object->getCullerId() != 0)
        updateCullerEntry(object);
    else
        enterCuller(object);
}

void ObjectManager::leaveCuller(IObject* object)
{
    CullerId id = object->getCullerId();
    if (id == 0)
        return;
    // Looked up while OFInDynamicCuller still holds, because clearing the flag first would send
    // the removal to a static culler.
    ICuller* culler = cullerOf(object);
    // No change the object reports from here on reaches the freed entry.
    object->setCullerId(0);
    if (culler != nullptr)
        culler->removeObject(id);
    if ((object->getFlags() & OFInDynamicCuller) != 0)
        object->setFlags(0, OFInDynamicCuller);
}

void ObjectManager::handToAI(IObject* object)
{
    if (aiMain == nullptr)
        return;
    // Objects without an AI component are passed over.
    if (IBase* aiObject = object->getComponent(c_iidAIObject, c_iidAIObject))
        aiMain->updateObject(aiObject);
}

void ObjectManager::updateStaticEntries()
{
    KOV2_PROFILE_SCOPE("updateStaticTreeCuller");
    // By index: the list may grow while it is worked, and destroyed objects
    // null their entries.
    for (size_t i = 0; i < m_pendingStaticUpdates.size(); ++i) {
        IObject* object = m_pendingStaticUpdates[i];
        if (object == nullptr)
            continue;
        uint32_t flags = object->getFlags();
        // In the grid, a root and not removed: all three are checked in one comparison, so a set
        // OFRemoved fails it just as a missing OFInGrid does.
        bool qualifies = (flags & (OFInGrid | OFRemoved | OFIsRoot)) == (OFInGrid | OFIsRoot);
        if (!qualifies) {
            leaveCuller(object);
            continue;
        }
        // Already entered and unchanged, so there is nothing to do. An object without an entry
        // goes on even with no change flagged, since it still has to enter.
        if (object->getCullerId() != 0 && (flags & (OFMoved | OFBoundsChanged)) == 0)
            continue;
        // Static objects have their change flags cleared here. updateDynamicEntries leaves them
        // set on dynamic ones, because updateAIGrids still reads them afterwards.
        object->setFlags(0, OFMoved | OFBoundsChanged);
        refreshCullerEntry(object);
        handToAI(object);
    }
    // Runs on the first call only, after the waiting objects have entered, so that the tree is
    // balanced with them in it. From then on enterCuller sends static objects to the quad trees as
    // well.
    if (!m_staticCullerBuilt) {
        if (m_staticCuller)
            m_staticCuller->balanceTree();
        m_staticCullerBuilt = true;
    }
    m_pendingStaticUpdates.clear();
}

void ObjectManager::updateDynamicEntries(ObjectMap& dynamicObjects)
{
    for (const auto& [id, object] : dynamicObjects) {
        // An object that is removed or has gained a parent loses its entry but stays in the map,
        // which only removeFromGrid empties of it. OFVisible in the second test means a visible
        // object is refreshed even when nothing marks it as moved.
        uint32_t flags = object->getFlags();
        if ((flags & OFRemoved) != 0 || (flags & OFIsRoot) == 0)
            leaveCuller(object);
        else if ((flags & (OFMoved | OFBoundsChanged | OFVisible)) != 0)
            refreshCullerEntry(object);
    }
}

void ObjectManager::updateAIGrids()
{
    if (aiMain == nullptr)
        return;
    for (const auto& [id, object] : m_collidableDynamic) {
        // The same condition under which updateDynamicEntries refreshes an entry, so the AI hears
        // of the same objects.
        uint32_t flags = object->getFlags();
        if ((flags & OFRemoved) == 0 && (flags & OFIsRoot) != 0 && (flags & (OFMoved | OFBoundsChanged | OFVisible)) != 0)
            handToAI(object);
    }
}

void ObjectManager::updateCullers()
{
    // Static entries come first. The AI step follows the collidable entries and covers only those;
    // dynamic objects without OFCollidable are not handed over.
    updateStaticEntries();
    {
        KOV2_PROFILE_SCOPE("updateDynamicTreeCuller");
        updateDynamicEntries(m_collidableDynamic);
    }
    {
        KOV2_PROFILE_SCOPE("updateAIGrids");
        updateAIGrids();
    }
    {
        KOV2_PROFILE_SCOPE("updateNoCollisionCuller");
        updateDynamicEntries(m_nonCollidableDynamic);
    }
}

void ObjectManager::collectVisibleSubtree(IObject* child, ObjectList& out, ObjectFlagFilter* filter)
{
    // Called with a first child, it walks that child and its siblings. A removed or refused child
    // is not listed, yet its own children are still visited. A null child ends the recursion.
    for (; child != nullptr; child = child->getNextSibling()) {
        if ((child->getFlags() & OFRemoved) == 0 && (filter == nullptr || filter->accept(child)))
            out.push_back(child);
        collectVisibleSubtree(child->getFirstChild(), out, filter);
    }
}

// Appends the visible subtrees of the objects from index first on, unless the
// filter asks for root objects only.
void ObjectManager::appendChildren(ObjectList& out, size_t first, ObjectFlagFilter* filter)
{
    if (rootsOnly(filter))
        return;
    // The end is fixed before anything is appended: collectVisibleSubtree already goes all the way
    // down, so expanding the appended children again would list objects twice. Indices are used
    // because appending may move the list's storage. With 3 objects in the list and first at 1,
    // only entries 1 and 2 are expanded.
    size_t found = out.size();
    for (size_t i = first; i < found; ++i) {
        IObject* object = out[i];
        if ((object->getFlags() & OFHasChildren) != 0)
            collectVisibleSubtree(object->getFirstChild(), out, filter);
    }
}

void ObjectManager::getObjectsInSphere(const Vec3& center, float radius, ObjectList& out, ObjectFlagFilter* filter)
{
    out.clear();
    {
        KOV2_PROFILE_SCOPE("staticCuller_getObjects");
        if (m_staticCuller)
            m_staticCuller->getObjectsInSphere(center, radius, out, filter);
    }
    {
        KOV2_PROFILE_SCOPE("dynamicCuller_getObjects");
        if (m_dynamicCuller)
            m_dynamicCuller->getObjectsInSphere(center, radius, out, filter);
    }
    // The sphere was tested against the cullers' entries, which are root objects. Children come
    // along with their root wherever they are themselves.
    appendChildren(out, 0, filter);
}

void ObjectManager::getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& out,
                                                ObjectFlagFilter* filter)
{
    DebugMessage(DTError, c_objectGridSource, __LINE__)
        << "staticCuller doesn't support this, Do not use it. Ask KelvR about it";
    // This variant appends to the list, so the subtrees are added only for objects found from here
    // on; those of earlier entries would otherwise be listed again.
    size_t first = out.size();
    if (m_staticCuller)
        m_staticCuller->getObjectsInSphereKeepStamp(center, radius, out, filter);
    if (m_dynamicCuller)
        m_dynamicCuller->getObjectsInSphereKeepStamp(center, radius, out, filter);
    appendChildren(out, first, filter);
}

void ObjectManager::beginCullerQuery()
{
    if (m_dynamicCuller)
        m_dynamicCuller->beginQuery();
}

void ObjectManager::getVisibleObjects(const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter,
                                      bool testPartial, float)
{
    static unsigned s_slots[2] = {Profiler::NoTimerId, Profiler::NoTimerId};
    VisibleQuery query{{m_staticCuller.get(), m_dynamicCuller.get()}, {"getStaticObjects", "getDynamicObjects"}, s_slots};
    collectVisible(query, frustum, out, filter, testPartial);
}

void ObjectManager::getVisibleNoCollisionObjects(const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter,
                                                 bool testPartial, float)
{
    static unsigned s_slots[2] = {Profiler::NoTimerId, Profiler::NoTimerId};
    VisibleQuery query{{m_noCollisionCuller.get(), m_dynamicNoCollisionCuller.get()},
                       {"getNoCollisionObjects", "getNoCollisionDynamicObjects"},
                       s_slots};
    collectVisible(query, frustum, out, filter, testPartial);
}

void ObjectManager::collectVisible(const VisibleQuery& query, const Frustum& frustum, ObjectList& out,
                                   ObjectFlagFilter* filter, bool testPartial)
{
    // The cullers sort their finds into objects wholly inside the frustum and objects that may
    // cross its edge. Only the second kind gets the sphere test below, and without testPartial
    // they are taken as they are.
    ObjectList inside;
    ObjectList partly;
    for (int i = 0; i < 2; ++i) {
        ProfileScope scope(query.profileNames[i], &query.profileSlots[i]);
        if (query.cullers[i] != nullptr)
            query.cullers[i]->getObjectsInFrustum(frustum, inside, partly, filter);
    }
    {
        KOV2_PROFILE_SCOPE("notCompletelyInside");
        for (IObject* object : partly) {
            if (!testPartial || frustum.isSphereInside(object->getAbsolutePosition(), object->getBoundingRadius()))
                inside.push_back(object);
        }
    }
    m_visibilityStatistics.candidates += inside.size();
    size_t before = out.size();
    // A roots-only query skips size culling and replaces the caller's list, while the other branch
    // appends to it. Setting before to 0 keeps the count right: with 2 objects in the list
    // beforehand and 5 found, 5 are counted, not 3.
    if (rootsOnly(filter)) {
        out = std::move(inside);
        before = 0;
    } else {
        cullBySize(frustum, inside, out, filter);
    }
    m_visibilityStatistics.visible += out.size() - before;
}

void ObjectManager::cullBySize(const Frustum& frustum, const ObjectList& candidates, ObjectList& out,
                               ObjectFlagFilter* filter)
{
    KOV2_PROFILE_SCOPE("cullObjectUsingSize");
    SizeCulling sizeCulling;
    const Vec3& eye = frustum.getPosition();
    for (IObject* object : candidates) {
        // A root that is too small takes its whole subtree with it. The children of one that
        // passes are not measured themselves; only OFRemoved and the filter can keep them out.
        if (!sizeCulling.passes(object, eye))
            continue;
        out.push_back(object);
        if ((object->getFlags() & OFHasChildren) != 0)
            collectVisibleSubtree(object->getFirstChild(), out, filter);
    }
}

void ObjectManager::fillSegmentCandidates(const Vec3& start, const Vec3& vector, bool sorted)
{
    // The segment queries share this one buffer, so none may start while another is still reading
    // it, for example from within a filter.
    m_queryBuffer.clear();
    if (m_staticCuller)
        m_staticCuller->getObjectsAlongSegment(start, vector, m_queryBuffer);
    if (m_dynamicCuller)
        m_dynamicCuller->getObjectsAlongSegment(start, vector, m_queryBuffer);
    // The stable sort keeps static objects ahead of dynamic ones at equal distances, as they were
    // collected. Callers that do not depend on the order skip the cost.
    if (sorted)
        std::stable_sort(m_queryBuffer.begin(), m_queryBuffer.end(),
                         [](const ObjectDistance& a, const ObjectDistance& b) { return a.distance < b.distance; });
}

ObjectList ObjectManager::collectSegmentObjects(ObjectFlagFilter* filter, ObjectExclusionFilter* exclusion)
{
    // The finds go into a list of the caller's own, and the shared buffer is emptied before any
    // collider runs.
    ObjectList objects;
    for (const ObjectDistance& candidate : m_queryBuffer) {
        if (!rootsOnly(filter))
            collectFiltered(candidate.object, filter, exclusion, objects);
        else if (filter->accept(candidate.object))
            objects.push_back(candidate.object);
    }
    m_queryBuffer.clear();
    return objects;
}

void ObjectManager::getObjectsAlongSegment(const Vec3& origin, const Vec3& vector, ObjectList& out,
                                           ObjectFlagFilter* filter, bool firstHitOnly)
{
    fillSegmentCandidates(origin, vector, true);
    out.clear();
    out.reserve(m_queryBuffer.size());
    for (const ObjectDistance& candidate : m_queryBuffer) {
        IObject* object = candidate.object;
        if (filter != nullptr && !filter->accept(object))
            continue;
        geom::IGeometryInstance* geometry = findObjectGeometry(object);
        if (geometry == nullptr)
            continue;
        if (!firstHitOnly) {
            out.push_back(object);
            continue;
        }
        geom::IVectorCollider* collider = colliderOf(geometry);
        Vec3 position;
        Vec3 normal;
        // The candidates are ordered by the distance the cullers gave, and the first whose
        // geometry is hit ends the search. The hit points of several objects are not compared;
        // intersectSegment does that.
        if (collider != nullptr && hitsSegment(collider, object->getAbsoluteMatrix(), origin, vector, position, normal)) {
            out.push_back(object);
            break;
        }
    }
    m_queryBuffer.clear();
}

bool ObjectManager::intersectSegment(IObject*& outObject, Vec3& outPosition, Vec3& outNormal, const Vec3& start,
                                     const Vec3& vector, ObjectFlagFilter* filter)
{
    float length = vector.length();
    // Without a filter nothing is hit. The negated test also turns away a length that is not a
    // number, and a zero length, by which the next step would divide. The outputs are left alone
    // whenever false is returned.
    if (filter == nullptr || !(length > 0.0f))
        return false;
    Vec3 n = vector / length;
    fillSegmentCandidates(start, vector, true);
    ObjectList objects;
    // Root objects and their matching descendants go into one flat list, each to be tested with
    // its own bounds and collider.
    for (const ObjectDistance& candidate : m_queryBuffer) {
        objects.push_back(candidate.object);
        if (!rootsOnly(filter))
            collectMaskedSubtree(candidate.object, filter->getMask(), objects);
    }
    m_queryBuffer.clear();

    IObject* best = nullptr;
    // The squared distance from the start to the nearest hit so far, which has a meaning only once
    // best is set.
    float bound = 0.0f;
    for (IObject* object : objects) {
        if (!filter->accept(object))
            continue;
        geom::IVectorCollider* collider = colliderOf(findObjectGeometry(object));
        if (collider == nullptr)
            continue;
        Vec3 centre = object->getAbsolutePosition() - start;
        float radius = object->getBoundingRadius();
        // Its sphere begins beyond the nearest hit so far. (The squared
        // tangent length |c|^2 - r^2 would overshoot the sphere's near side
        // and skip hits nearer than the bound.)
        float gap = centre.length() - radius;
        // With the centre 10 away and radius 2 the gap is 8, so a hit already found at 7 (64 > 49)
        // rules the object out. The test for a positive gap matters when the start lies inside the
        // sphere: a gap of -9 would square to 81 and wrongly skip the object.
        if (best != nullptr && gap > 0.0f && gap * gap > bound)
            continue;
        float t1 = 0.0f;
        float t2 = 0.0f;
        if (!clipToSphere(centre, radius, n, length, t1, t2, "t1 <= t2"))
            continue;
        Vec3 position;
        Vec3 normal;
        if (!walkCollider(collider, object->getAbsoluteMatrix(), start + n * t1, start + n * t2, position, normal))
            continue;
        // Spheres can overlap, so the order of the candidates does not settle which object is hit
        // first; the hit points themselves are compared.
        float d2 = distanceSquared(position, start);
        if (best == nullptr || d2 < bound) {
            best = object;
            bound = d2;
            outPosition = position;
            outNormal = normal;
        }
    }
    if (best == nullptr)
        return false;
    outObject = best;
    return true;
}

bool ObjectManager::isSegmentBlocked(const Vec3& start, const Vec3& vector, ObjectFlagFilter* filter,
                                     ObjectExclusionFilter* exclusion, int32_t* lodLevel)
{
    float length = vector.length();
    if (!(length > 0.0f))
        return false;
    Vec3 n = vector / length;
    // Any hit is enough for an answer, so the candidates are not sorted.
    fillSegmentCandidates(start, vector, false);
    for (IObject* object : collectSegmentObjects(filter, exclusion)) {
        geom::ICollisionLods* levels = findGeometryInstance(object);
        geom::IVectorCollider* collider = colliderOf(levels);
        // Past this test levels is not null, since the collider was obtained from it.
        if (collider == nullptr)
            continue;
        float t1 = 0.0f;
        float t2 = 0.0f;
        if (!clipToSphere(object->getAbsolutePosition() - start, object->getBoundingRadius(), n, length, t1, t2,
                          "t1<=t2"))
            continue;
        // Without a requested level, or for a geometry without levels, the count is 0 and the
        // geometry's current level is used untouched.
        int32_t count = lodLevel != nullptr ? levels->getCollisionLodCount() : 0;
        int32_t saved = count > 0 ? levels->getCollisionLod() : 0;
        // A request beyond the coarsest end is cut to the last level: level 3 on a geometry with 2
        // levels gives level 1.
        if (count > 0)
            levels->setCollisionLod(std::min(*lodLevel, count - 1));
        Vec3 position;
        Vec3 normal;
        // A single test over the clipped part, where intersectSegment walks it in short steps.
        bool hit = hitsSegment(collider, object->getAbsoluteMatrix(), start + n * t1, n * (t2 - t1), position, normal);
        // Put back before the hit is returned, since the level belongs to the geometry and would
        // otherwise stay changed for its other users.
        if (count > 0)
            levels->setCollisionLod(saved);
        if (hit)
            return true;
    }
    return false;
}

bool ObjectManager::pickObjectInBeam(IObject*& outObject, Vec3& outPosition, Vec3& outDirection, const Vec3& origin,
                                     const Vec3& direction, ObjectFlagFilter* filter, ObjectExclusionFilter* exclusion,
                                     float chance)
{
    // Unsorted, and the first object accepted ends the search, so the result need not be the one
    // nearest to the origin.
    fillSegmentCandidates(origin, direction, false);
    if (m_queryBuffer.empty())
        return false;
    // The candidates need the beam's full length, but the projection below needs a unit vector,
    // hence the copy.
    Vec3 n = direction;
    n.normalize();
    for (IObject* object : collectSegmentObjects(filter, exclusion)) {
        geom::IGeometryInstance* geometry = findObjectGeometry(object);
        if (geometry == nullptr || colliderOf(geometry) == nullptr)
            continue;
        float r = geometry->getRadius();
        if (!(r > 0.0f))
            continue;
        // D runs from the nearest point of the beam's line to the object's
        // centre; M is its squared length in units of the geometry's radius:
        // 0 on the beam, 1 at the rim.
        Vec3 position = object->getAbsolutePosition();
        Vec3 offset = position - origin;
        Vec3 away = offset - n * dot(offset, n);
        // For an object 10 along the beam and 3 beside it with a radius of 6, this is 9 / 36 =
        // 0.25.
        float proximity = away.lengthSquared() / (r * r);
        if (!(proximity < 1.0f))
            continue;
        float acceptance = ((1.0f - proximity) * 0.75f + 0.25f) * chance;
        if (!(sharedRandom.nextFloat() > acceptance))
            continue;
        Vec3 back = -away;
        back.normalize();
        outObject = object;
        outPosition = position;
        // The direction from the centre back to the beam, given a quarter turn about the vertical
        // axis: (1, 0, 0) becomes (0, 0, 1).
        outDirection = Vec3(-back.z, back.y, back.x);
        return true;
    }
    return false;
}

void ObjectManager::refreshTerrainSampling()
{
    KOV2_PROFILE_SCOPE("Terrain_refresh_get_intensity");
    geom::ITerrain* terrain = geom::terrainBase;
    if (terrain == nullptr)
        return;
    for (const auto& [id, object] : m_allObjects) {
        uint32_t flags = object->getFlags();
        // Children are reached through their root by the recursion in sampleTerrainLight, so
        // visiting them here would sample them twice.
        if ((flags & OFDynamic) != 0 || (flags & OFIsRoot) == 0)
            continue;
        IObject* lod = findChildByTemplateType(object, c_classIdLodObjectTemplate, c_classIdPlayerControlObjectTemplate);
        auto* holder = lod != nullptr ? queryInterfaceAs<ILodObject>(lod) : nullptr;
        if (holder == nullptr) {
            sampleTerrainLight(terrain, object);
            continue;
        }
        // With a holder, each of its levels is sampled together with its subtree, in place of a
        // walk from the root object.
        for (IObject* level : holder->getLodChildren())
            sampleTerrainLight(terrain, level);
    }
}

} // namespace tovi::kov2::world
