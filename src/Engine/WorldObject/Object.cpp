/*
 * Implements the state shared by world objects: flags, components, absolute transform, bounding
 * radius and life cycle. setFlags is the hub, because grid, update list and name registrations
 * follow from flag changes, so other methods request flags instead of calling the manager for
 * these. The constructor registers the object, init applies the template, removeFromWorld queues
 * the removal, and destroy ends the registrations before finalRelease. Transform and bounds
 * changes also reach the culler through helper calls.
 */
#include "Engine/WorldObject/Object.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectSource = "Engine\\WorldObject\\Object";

// Flags an object leaves behind when it is destroyed or freed: every
// registration with the manager ends with them.
constexpr uint32_t c_destroyClearFlags = 0x29C39;
// The destroy mask without bits 0x400 and 0x1: 0x29C39 - 0x401 = 0x29838.
constexpr uint32_t c_destructorClearFlags = 0x29838;

// Null without a manager. The constructor keeps the result, so methods that call the manager test
// the pointer first.
IObjectManager* findObjectManagerForImpl()
{
    if (objectManager == nullptr)
        return nullptr;
    return static_cast<IObjectManager*>(objectManager->queryInterface(IObjectManager::c_iidForImpl));
}

void appendVec3(std::string& out, const Vec3& v) { ConsoleType<Vec3>::format(out, v); }

} // namespace

ObjectBase::ObjectBase(IObjectTemplate* objectTemplate)
{
    m_absoluteMatrix.setIdentity();
    m_template = objectTemplate;
    mObjectManagerImpl = findObjectManagerForImpl();
    KOV2_ASSERT_MSG(c_objectSource, mObjectManagerImpl, "There must be an IObjectManagerForImpl!!");
    if (mObjectManagerImpl != nullptr) {
        // The id is taken before registering, so the manager never sees this object without one.
        // The derived constructors have not run yet, so virtual calls made during registration
        // reach the ObjectBase versions.
        m_id = mObjectManagerImpl->nextObjectId();
        mObjectManagerImpl->registerObject(this);
    }
}

ObjectBase::~ObjectBase()
{
    // Flags go first, while the object is still registered, so that setFlags can take it out of
    // the manager's lists. Derived parts are already destroyed here, so no override takes part.
    ObjectBase::setFlags(0, c_destructorClearFlags);
    if (mObjectManagerImpl != nullptr) {
        mObjectManagerImpl->unregisterObject(this);
        mObjectManagerImpl->objectDestroyed(this);
    }
    releaseComponents();
}

void ObjectBase::releaseComponents()
{
    // The map is emptied before anything is released: a component that calls back into this object
    // while being released finds no stale entry and cannot disturb the loop.
    std::map<uint32_t, IBase*> components;
    components.swap(m_components);
    for (auto& [iid, component] : components)
        component->release();
    // Each field is nulled before its release for the same reason.
    for (IBase** field : {&m_networkable, &m_response, &m_physicsNode, &m_geometry, &m_aiObject}) {
        if (IBase* component = *field) {
            *field = nullptr;
            component->release();
        }
    }
}

// The cast decides which base the pointer refers to, and callers cast the result back to the
// interface they asked for, so the two must match. No reference is added.
IBase* ObjectBase::queryInterface(uint32_t iid)
{
    if (iid == IBase::c_iid || iid == IObject::c_iid)
        return static_cast<IObject*>(this);
    if (iid == ObjectSaver::c_iid)
        return static_cast<ObjectSaver*>(this);
    return nullptr;
}

const std::string& ObjectBase::templateName() const { return templateNameOf(this); }

void ObjectBase::initFromTemplate()
{
    m_removed = false;
    if (m_template == nullptr)
        return;
    // OTFCreateInvisible and OTFCreateNotInGrid are opt-outs: without them the object becomes
    // visible and, through setFlags, enters the grid. An object without a template gets no flags
    // here.
    uint32_t templateFlags = m_template->getFlags();
    if ((templateFlags & OTFCreateInvisible) == 0)
        setFlags(OFVisible, 0);
    if ((templateFlags & OTFCreateNotInGrid) == 0)
        setFlags(OFInGrid, 0);
    if ((templateFlags & OTFCreateVisibleInEditor) == 0)
        setFlags(OFVisibleInEditor, 0);
    m_template->setFlags(OTFTemplateHasBeenUsed, 0);
}

void ObjectBase::init() { initFromTemplate(); }

// Only marks and queues the object; it stays allocated. m_removed keeps a second call from
// queueing it again until initFromTemplate resets it.
void ObjectBase::removeFromWorld()
{
    if (m_removed)
        return;
    setFlags(OFRemoved, 0);
    if (mObjectManagerImpl != nullptr)
        mObjectManagerImpl->addToRemovalList(this);
    m_removed = true;
}

void ObjectBase::destroy()
{
    if ((mFlags & OFIsActive) == 0) {
        // The first destroy dropped the world's reference already.
        DebugMessage(DTAssert, c_objectSource, __LINE__, "mFlags&OFIsActive")
            << "Can not destroy an object twice! " << templateName();
        return;
    }
    setFlags(0, c_destroyClearFlags);
    if (mObjectManagerImpl != nullptr)
        mObjectManagerImpl->objectDestroyed(this);
    // Must stay last, since dropping the reference can end the object's life and no member may be
    // touched afterwards.
    finalRelease();
}

// This version only logs; it drops no reference and frees nothing.
void ObjectBase::finalRelease()
{
    DebugMessage(DTError, c_objectSource, __LINE__) << "Should not have come here!!";
}

// Stores the pointer the component answers for iid, or null if it answers none. The new reference
// is taken before the old one is dropped, so storing the same component again takes its count from
// 1 to 2 and back to 1 instead of through 0.
void ObjectBase::storeComponent(IBase*& field, uint32_t iid, IBase* component)
{
    IBase* stored = component != nullptr ? component->queryInterface(iid) : nullptr;
    if (stored != nullptr)
        stored->addRef();
    IBase* previous = field;
    field = stored;
    if (previous != nullptr)
        previous->release();
}

// Runs before the component is stored, so a setOwner that looks itself up on the object still
// finds the previous one. Components without IObjectComponent are skipped.
void ObjectBase::tellOwner(IBase* component)
{
    if (component == nullptr)
        return;
    if (auto* owned = static_cast<IObjectComponent*>(component->queryInterface(IObjectComponent::c_iid)))
        owned->setOwner(this);
}

bool ObjectBase::setComponent(uint32_t iid, IBase* component)
{
    tellOwner(component);
    switch (iid) {
    case c_iidAIObject:
        storeComponent(m_aiObject, iid, component);
        return true;
    case c_iidResponsePhysics:
        storeComponent(m_response, iid, component);
        return true;
    case c_iidNetworkable:
        storeComponent(m_networkable, iid, component);
        return true;
    case c_iidGeometry:
        storeComponent(m_geometry, iid, component);
        if (component != nullptr)
            setFlags(OFHasGeometry, 0);
        else
            setFlags(0, OFHasGeometry);
        // Needed when geometry is taken away as well, since the bounds change either way.
        setFlags(c_boundsChangedFlags, 0);
        return true;
    default:
        break;
    }
    // Other interfaces live in the map, stored as given without a queryInterface. Null erases the
    // entry, or does nothing if there is none. As in storeComponent, the new reference precedes
    // the release of the old.
    auto it = m_components.find(iid);
    if (component != nullptr)
        component->addRef();
    if (it == m_components.end()) {
        if (component != nullptr)
            m_components.emplace(iid, component);
        return true;
    }
    IBase* previous = it->second;
    if (component != nullptr)
        it->second = component;
    else
        m_components.erase(it);
    previous->release();
    return true;
}

// Looks in the fixed field first and then in the map. wantedIid asks the component found under iid
// for another of its interfaces. The result is not counted for the caller.
IBase* ObjectBase::getComponent(uint32_t iid, uint32_t wantedIid)
{
    IBase* found = nullptr;
    switch (iid) {
    case c_iidAIObject: found = m_aiObject; break;
    case c_iidGeometry: found = m_geometry; break;
    case c_iidResponsePhysics: found = m_response; break;
    case c_iidNetworkable: found = m_networkable; break;
    case c_iidPhysicsNode: found = m_physicsNode; break;
    default: break;
    }
    if (found == nullptr) {
        auto it = m_components.find(iid);
        if (it != m_components.end())
            found = it->second;
    }
    if (found == nullptr || wantedIid == iid)
        return found;
    return found->queryInterface(wantedIid);
}

void ObjectBase::setFlags(uint32_t set, uint32_t clear)
{
    // Before the early return: a flag already set still means a new change.
    tellCullerOfFlags(mObjectManagerImpl, this, set, clear);
    // Keeps only real transitions, so a repeated request cannot register twice. With 0x5 held, set
    // 0x3 and clear 0x4 give toSet 0x2 and toClear 0x4, leaving 0x3.
    uint32_t toSet = set & ~mFlags;
    uint32_t toClear = clear & mFlags;
    if (toSet == 0 && toClear == 0)
        return;
    // A request to clear OFWorldMatrixMaster is dropped here, so in this class the absolute matrix
    // stays authoritative once the flag is set.
    toClear &= ~OFWorldMatrixMaster;
    // OFChanged follows OFDynamic in both directions, so callers need not name it.
    if ((toSet & OFDynamic) != 0 && (mFlags & OFChanged) == 0)
        toSet |= OFChanged;
    if ((toClear & OFDynamic) != 0 && (mFlags & OFChanged) != 0)
        toClear |= OFChanged;

    IObjectManager* m = mObjectManagerImpl;
    // These calls run before mFlags is written, so a manager that reads the flags still sees the
    // old ones. The static update concerns roots that were not dynamic before the change.
    if (m != nullptr) {
        if (((toSet | toClear) & OFRemoved) != 0 && (mFlags & OFIsRoot) != 0 && (mFlags & OFDynamic) == 0)
            m->queueStaticUpdate(this);
        if ((toSet & OFInGrid) != 0)
            m->addToGrid(this);
        else if ((toClear & OFInGrid) != 0)
            m->removeFromGrid(this);
        if ((toSet & OFInUpdateList) != 0)
            m->addToUpdateList(this);
        else if ((toClear & OFInUpdateList) != 0)
            m->removeFromUpdateList(this);
        if ((toSet & OFNamed) != 0)
            m->addNamedObject(this);
        else if ((toClear & OFNamed) != 0)
            m->removeNamedObject(this);
    }
    // A root in the grid changes maps with its collision flag.
    bool regrid = m != nullptr && ((toSet | toClear) & OFCollidable) != 0 && (mFlags & OFInGrid) != 0 &&
                  (mFlags & OFIsRoot) != 0;
    // Removal happens under the old collision flag and re-entry under the new one, so the write to
    // mFlags must stay between the two calls.
    if (regrid)
        m->removeFromGrid(this);
    mFlags = (mFlags | toSet) & ~toClear;
    if (regrid)
        m->addToGrid(this);
}

void ObjectBase::setName(const std::string& name)
{
    // Dropping OFNamed first unregisters the object while m_name still holds the old name. Without
    // it, renaming "a" to "b" would find OFNamed already set and setFlags would not register "b".
    if (!m_name.empty())
        setFlags(0, OFNamed);
    m_name = name;
    setFlags(OFNamed, 0);
}

// Goes through getAbsoluteMatrix so that an override can bring a stale matrix up to date. The
// reference is to a member that the next call overwrites.
const Vec3& ObjectBase::getAbsolutePosition()
{
    m_absolutePosition = getAbsoluteMatrix().getTranslation();
    return m_absolutePosition;
}

void ObjectBase::setAbsolutePosition(const Vec3& position)
{
    m_absoluteMatrix.setRow(3, position);
    setFlags(c_transformChangedFlags, 0);
    // setFlags carries only masks, so the culler gets the new position in a call of its own, even
    // when the flags were already set.
    tellCullerOfPosition(mObjectManagerImpl, this, position);
}

void ObjectBase::setAbsoluteMatrix(const Mat4& matrix)
{
    m_absoluteMatrix = matrix;
    setFlags(c_transformChangedFlags, 0);
    tellCullerOfPosition(mObjectManagerImpl, this, matrix.getTranslation());
}

// A removed object reports 0 and keeps its dirty flag. Otherwise the radius is read again only
// while dirty; without geometry the last value stands.
float ObjectBase::getBoundingRadius()
{
    if ((mFlags & OFRemoved) != 0)
        return 0.0f;
    if ((mFlags & OFRadiusDirty) != 0) {
        float radius = geometry() != nullptr ? geometry()->getRadius() : m_boundingRadius;
        if (radius != m_boundingRadius) {
            // Stored before setFlags, so a nested call during the notification finds equal radii
            // and does not notify again.
            m_boundingRadius = radius;
            setFlags(c_boundsChangedFlags, 0);
        }
        // Cleared directly and last: no manager or culler call is made, and the flag ends up clear
        // even if the notification set it.
        mFlags &= ~OFRadiusDirty;
    }
    return m_boundingRadius;
}

void ObjectBase::updateGeometryMatrix()
{
    if (geometry() != nullptr)
        geometry()->setTransform(&getAbsoluteMatrix());
}

// This and the next four methods log an error and change nothing; CompositeObjectBase overrides
// them with real linking.
void ObjectBase::addChild(IObject*)
{
    DebugMessage(DTError, c_objectSource, __LINE__) << "TRIED TO ADD CHILD FOR A NON COMPOSITE OBJECT";
}

void ObjectBase::removeChild(IObject*)
{
    DebugMessage(DTError, c_objectSource, __LINE__) << "TRIED TO REMOVE CHILD FOR A NON COMPOSITE OBJECT";
}

void ObjectBase::addSibling(IObject*)
{
    DebugMessage(DTError, c_objectSource, __LINE__) << "TRIED TO ADD SIBLING FOR A NON COMPOSITE OBJECT";
}

void ObjectBase::removeSibling(IObject*)
{
    DebugMessage(DTError, c_objectSource, __LINE__) << "TRIED TO REMOVE SIBLING FOR A NON COMPOSITE OBJECT";
}

void ObjectBase::setParent(IObject*)
{
    DebugMessage(DTError, c_objectSource, __LINE__) << "TRIED TO SET PARENT FOR A NON COMPOSITE OBJECT";
}

// Writes the object as console commands. Object.create leads because the lines after it name no
// target. False means only that there was no stream.
bool ObjectBase::save(IStream* stream)
{
    if (stream == nullptr)
        return false;
    std::string text = "Object.create " + templateName() + " \n";
    if (!m_name.empty())
        text += "Object.name " + m_name + "\n";
    const Mat4& matrix = getAbsoluteMatrix();
    text += "Object.absolutePosition ";
    appendVec3(text, matrix.getTranslation());
    text += "\n";
    Vec3 rotation = getRotationFromMatrix(matrix);
    // Zero rotation is left out: (0, 0, 0) writes no line, while (0, 90, 0) does.
    if (!(rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f)) {
        text += "Object.rotation ";
        appendVec3(text, rotation);
        text += "\n";
    }
    stream->write(text.data(), static_cast<uint32_t>(text.size()));
    // Geometry that can save itself appends its text after the object's own lines.
    if (m_geometry != nullptr) {
        if (auto* saver = static_cast<ObjectSaver*>(m_geometry->queryInterface(ObjectSaver::c_iid)))
            saver->save(stream);
    }
    return true;
}

} // namespace tovi::kov2::world
