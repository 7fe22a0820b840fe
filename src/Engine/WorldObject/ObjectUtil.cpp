/*
 * Searches object hierarchies, finds and sets geometry, and creates objects from templates.
 * Searches below an object go through first-child and next-sibling links, searches above it follow
 * the parent links. The geometry finders share findGeometryAs, which tries the object, then a
 * level-of-detail holder as its first child, then a switched holder further down.
 */
#include "Engine/WorldObject/ObjectUtil.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObject/ILodObject.h"

namespace tovi::kov2::world {

namespace {

// Zero stands for "no template", so a search given 0 as stopClassId would end at the first object
// without one.
uint32_t templateClassId(IObject* object)
{
    return object->getTemplate() != nullptr ? object->getTemplate()->getClassId() : 0;
}

// Later siblings are searched before children, so a match beside an object wins over one beneath
// it. A stop object yields null for itself, its subtree and its later siblings, but earlier
// siblings still search their own children: with siblings A, S, B and S the stop, B is never
// reached while A's subtree is.
IObject* searchByTemplateType(IObject* child, uint32_t classId, uint32_t stopClassId)
{
    if (child == nullptr)
        return nullptr;
    // A removed object neither matches nor stops the search, and its children are not entered;
    // only its siblings are still visited.
    bool removed = (child->getFlags() & OFRemoved) != 0;
    if (!removed) {
        uint32_t id = templateClassId(child);
        if (id == stopClassId)
            return nullptr;
        if (id == classId)
            return child;
    }
    IObject* found = searchByTemplateType(child->getNextSibling(), classId, stopClassId);
    if (found == nullptr && !removed)
        found = searchByTemplateType(child->getFirstChild(), classId, stopClassId);
    return found;
}

// The first LOD object with a switch selector (an interior model) from the
// object on, depth first; a player control object ends the search of its
// subtree and of its later siblings.
IObject* searchSwitchedLod(IObject* object)
{
    for (; object != nullptr; object = object->getNextSibling()) {
        uint32_t id = templateClassId(object);
        if (id == c_templateClassPlayerControlObject)
            return nullptr;
        if (id == c_templateClassLodObject) {
            auto* holder = static_cast<ILodObject*>(object->queryInterface(ILodObject::c_iid));
            ILodSelector* selector = holder != nullptr ? holder->getLodSelector() : nullptr;
            if (selector != nullptr && selector->getClassId() == c_classIdDistCompareLodSelector)
                return object;
        }
        if (IObject* found = searchSwitchedLod(object->getFirstChild()))
            return found;
    }
    return nullptr;
}

// The geometry of the object asked for iid, or of its full-detail level when
// its first child is a level-of-detail holder.
IBase* findGeometryAs(IObject* object, uint32_t iid, IObject** holder)
{
    if (object == nullptr)
        return nullptr;
    if (IBase* own = object->getComponent(c_iidGeometry, iid)) {
        if (holder != nullptr)
            *holder = object;
        return own;
    }
    IObject* first = object->getFirstChild();
    if (first == nullptr)
        return nullptr;
    if (first->queryInterface(ILodObject::c_iid) != nullptr) {
        IObject* level = firstLodLevel(first);
        if (IBase* found = level != nullptr ? level->getComponent(c_iidGeometry, iid) : nullptr)
            return found;
    }
    // Also reached when the first child is a holder whose level has no such geometry. The search
    // takes in the first child, its siblings and what lies below them.
    IObject* interior = searchSwitchedLod(first);
    IObject* level = interior != nullptr ? firstLodLevel(interior) : nullptr;
    return level != nullptr ? level->getComponent(c_iidGeometry, iid) : nullptr;
}

} // namespace

bool forceFirstLodLevel = false;
float lodObjectDistanceLodFactor = 1.0f;
int32_t lodDistanceSelectionEnabled = 0;
rend::IRenderView* currentRenderView = nullptr;

IObject* firstLodLevel(IObject* holder)
{
    // The flag is global and is up for this one getFirstChild call only; it returns to false, not
    // to its earlier value.
    forceFirstLodLevel = true;
    IObject* level = holder->getFirstChild();
    forceFirstLodLevel = false;
    return level;
}

bool object_setGeometry(IObject* object, const std::string& name)
{
    KOV2_PROFILE_SCOPE("object_setGeometry");
    geom::IGeometryTemplate* geometryTemplate =
        geom::geometryTemplateManager != nullptr ? geom::geometryTemplateManager->getTemplate(name) : nullptr;
    geom::IGeometryInstance* geometry = geometryTemplate != nullptr ? geometryTemplate->createGeometry() : nullptr;
    // The geometry is made before the object is tested, so a null object can still leave one to
    // release.
    if (object == nullptr || geometry == nullptr) {
        if (geometry != nullptr)
            geometry->release();
        return false;
    }
    object->setComponent(c_iidGeometry, geometry);
    // Drops the reference held since createGeometry, as the failure path does; the pointer is not
    // to be used after this.
    geometry->release();
    return true;
}

geom::IGeometryInstance* findObjectGeometry(IObject* object, IObject** holder)
{
    return static_cast<geom::IGeometryInstance*>(findGeometryAs(object, c_iidGeometry, holder));
}

// Starting at the first child means the object itself is not tested, so passing a player control
// object does not end the search at once.
IObject* findSwitchedLod(IObject* object)
{
    return object != nullptr ? searchSwitchedLod(object->getFirstChild()) : nullptr;
}

IBase* findPortalMesh(IObject* object) { return findGeometryAs(object, c_iidPortalMesh, nullptr); }

geom::ICollisionLods* findGeometryInstance(IObject* object, IObject** holder)
{
    return static_cast<geom::ICollisionLods*>(findGeometryAs(object, geom::ICollisionLods::c_iid, holder));
}

void setLightIntensityRecursive(IObject* object, float intensity, float time)
{
    if (auto* geometry = static_cast<geom::IGeometryInstance*>(object->getComponent(c_iidGeometry, c_iidGeometry)))
        geometry->fadeBrightness(intensity, time);
    // Intensity and time go down unchanged, so the whole subtree fades in step.
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        setLightIntensityRecursive(child, intensity, time);
}

const std::string& templateNameOf(const IObject* object)
{
    // Static because a reference is returned, which has to outlive the call.
    static const std::string none;
    return object->getTemplate() != nullptr ? object->getTemplate()->getName() : none;
}

IObject* asObject(IBase* p) { return p != nullptr ? static_cast<IObject*>(p->queryInterface(IObject::c_iid)) : nullptr; }

IBase* findPlayerControlObject(IBase* p)
{
    for (IObject* object = asObject(p); object != nullptr; object = object->getParent()) {
        if (IBase* control = object->queryInterface(c_iidPlayerControlObject))
            return control;
    }
    return nullptr;
}

IObject* createObjectAt(IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation)
{
    if (objectTemplateManager == nullptr || objectTemplate == nullptr)
        return nullptr;
    // The template stays active after the call. The object is made from whatever the manager then
    // reports as active, which is tested for null.
    objectTemplateManager->setActiveTemplate(objectTemplate);
    IObjectTemplate* active = objectTemplateManager->getActiveTemplate();
    IObject* object = active != nullptr ? active->createObject() : nullptr;
    if (object == nullptr)
        return nullptr;
    object->setAbsolutePosition(position);
    Mat4 matrix = object->getAbsoluteMatrix();
    // Angles arrive in degrees: a component of 90 becomes about 1.571 radians. Row 3 is the
    // translation, written after the rotation so that the matrix carries the requested position
    // whatever the rotation call leaves there.
    matrix.setRotationYawPitchRoll(rotation * c_degToRad);
    matrix.setRow(3, position);
    object->setAbsoluteMatrix(matrix);
    object->setFlags(OFSaveable, 0);
    // Comes last so that init finds the object in its final place and already flagged saveable.
    object->init();
    return object;
}

void createInitialisedObjects(IObjectTemplate* objectTemplate, int32_t count, std::list<IObject*>& out)
{
    if (objectTemplate == nullptr)
        return;
    // A count of zero or less adds nothing. When the template fails partway, the objects already
    // made stay in the list.
    for (int32_t i = 0; i < count; ++i) {
        IObject* object = objectTemplate->createObject();
        if (object == nullptr)
            return;
        object->init();
        out.push_back(object);
    }
}

// The recursion fills the cache of every object it passes: asking grandchild B of root R through A
// stores R in B, A and R. Later calls return the stored root without following the parent links
// again, so a change of parent must clear m_cachedRoot in the moved object and those below it.
IObject* getRootParent(IObject* object)
{
    if (object == nullptr)
        return nullptr;
    // The root flag is tested before the cache, so an object that has become a root replaces an
    // older cached answer with itself.
    if ((object->getFlags() & OFIsRoot) != 0) {
        object->m_cachedRoot = object;
        return object;
    }
    // An object with neither the root flag nor a parent counts as its own root.
    if (object->m_cachedRoot == nullptr)
        object->m_cachedRoot = object->getParent() != nullptr ? getRootParent(object->getParent()) : object;
    return object->m_cachedRoot;
}

IBase* getRootObject(IBase* p)
{
    IObject* object = asObject(p);
    return object != nullptr ? getRootParent(object) : p;
}

IBase* findArmor(IBase* p)
{
    // The walk begins at p itself, so its own armor takes precedence over any held by a parent.
    for (IObject* object = asObject(p); object != nullptr; object = object->getParent()) {
        if (IBase* armor = object->getComponent(c_iidArmor, c_iidArmor))
            return armor;
    }
    return nullptr;
}

void setObjectGeometry(IObject* object, const std::string& name)
{
    if (object == nullptr)
        return;
    DebugMessage(DTWarning, "Engine\\WorldObject\\ObjectUtil", __LINE__)
        << "Couldn't create geometry \"" << name << "\" for object id" << object->getId();
}

IObject* findChildByTemplateType(IObject* object, uint32_t classId, uint32_t stopClassId)
{
    // The object's own template is not compared, neither with classId nor with stopClassId; the
    // search begins one level below.
    return object != nullptr ? searchByTemplateType(object->getFirstChild(), classId, stopClassId) : nullptr;
}

} // namespace tovi::kov2::world
