// The spatial half of the object manager: the grid maps of root objects,
// their culler entries and the queries over the cullers.
#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/ObjectManager.h"

namespace tovi::kov2::world {

namespace {

const char* const c_source = "Engine\\WorldObject\\ObjectManager";


} // namespace

void ObjectManager::initGrid(const Vec2& min, const Vec2& max, int32_t, const Vec3&)
{
    float width = max.x - min.x;
    float depth = max.y - min.y;
    if (width != depth)
        DebugMessage(DTError, c_source, __LINE__) << "grid not sqr";
    Vec3 center(min.x + width / 2.0f, 0.0f, min.y + depth / 2.0f);
    float halfDiagonal = std::sqrt(width * width + depth * depth) / 2.0f;
    float radius = halfDiagonal + std::min(width / 2.0f, 1000.0f);
    DebugMessage(DTDebug, c_source, __LINE__) << "initQuadTreeCuller(). mid:" << center << " radius:" << radius;
    for (ICuller* culler : {m_dynamicCuller.get(), m_dynamicNoCollisionCuller.get()}) {
        if (culler != nullptr)
            culler->init(center, width * 0.25f, 32.0f, radius);
    }
}

void ObjectManager::addToGrid(IObject* object)
{
    if ((object->getFlags() & OFIsRoot) == 0)
        DebugMessage(DTError, c_source, __LINE__)
            << "Tried to add a non root parent object to the grid: " << templateNameOf(object);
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
    bool dynamic = (object->getFlags() & OFDynamic) != 0;
    if ((object->getFlags() & OFCollidable) != 0) {
        m_collidableGrid.erase(object->getId());
        if (dynamic)
            m_collidableDynamic.erase(object->getId());
    } else {
        m_nonCollidableGrid.erase(object->getId());
        if (dynamic)
            m_nonCollidableDynamic.erase(object->getId());
    }
}

ICuller* ObjectManager::cullerOf(IObject* object)
{
    bool inDynamic = (object->getFlags() & OFInDynamicCuller) != 0;
    if ((object->getFlags() & OFCollidable) != 0)
        return inDynamic ? m_dynamicCuller.get() : m_staticCuller.get();
    return inDynamic ? m_dynamicNoCollisionCuller.get() : m_noCollisionCuller.get();
}

void ObjectManager::leaveCuller(IObject* object)
{
    if (object->getCullerId() == 0)
        return;
    if (ICuller* culler = cullerOf(object))
        culler->removeObject(object->getCullerId());
    if ((object->getFlags() & OFInDynamicCuller) != 0)
        object->setFlags(0, OFInDynamicCuller);
    object->setCullerId(0);
}

void ObjectManager::collectVisibleSubtree(IObject* child, ObjectList& out, ObjectFlagFilter* filter)
{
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
    if (filter != nullptr && (filter->getMask() & OFIsRoot) != 0)
        return;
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
    if (m_staticCuller)
        m_staticCuller->getObjectsInSphere(center, radius, out, filter);
    if (m_dynamicCuller)
        m_dynamicCuller->getObjectsInSphere(center, radius, out, filter);
    appendChildren(out, 0, filter);
}

void ObjectManager::getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& out,
                                                ObjectFlagFilter* filter)
{
    DebugMessage(DTError, c_source, __LINE__)
        << "staticCuller doesn't support this, Do not use it. Ask KelvR about it";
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

// The culler upkeep and the queries that need geometry colliders, the
// render view, the terrain or the AI are not built yet: they find nothing
// and change nothing.

void ObjectManager::updateCullers() {}

void ObjectManager::refreshTerrainSampling() {}

void ObjectManager::getObjectsAlongSegment(const Vec3&, const Vec3&, ObjectList& out, ObjectFlagFilter*, bool)
{
    out.clear();
}

void ObjectManager::getVisibleObjects(const Frustum&, ObjectList&, ObjectFlagFilter*, bool, float) {}

void ObjectManager::getVisibleNoCollisionObjects(const Frustum&, ObjectList&, ObjectFlagFilter*, bool, float) {}

bool ObjectManager::intersectSegment(IObject*&, Vec3&, Vec3&, const Vec3&, const Vec3&, ObjectFlagFilter*)
{
    return false;
}

bool ObjectManager::pickObjectInBeam(IObject*&, Vec3&, Vec3&, const Vec3&, const Vec3&, ObjectFlagFilter*,
                                     ObjectExclusionFilter*, float)
{
    return false;
}

bool ObjectManager::isSegmentBlocked(const Vec3&, const Vec3&, ObjectFlagFilter*, ObjectExclusionFilter*, int32_t*)
{
    return false;
}

} // namespace tovi::kov2::world
