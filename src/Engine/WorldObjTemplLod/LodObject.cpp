/*
 * Runs a bundle whose direct children are levels of detail, of which getFirstChild shows one at a
 * time. m_lodChildren holds all levels in the order they were added, and the selector's level is
 * an index into it. createObject adds the children and then installs the selector named by the
 * template; without one the first level is shown. addChild and removeChild keep the list, the
 * physics hooks and the response manager in step, and mark the collision data for a new check.
 * Work meant for all levels, such as teams, flags and destruction, goes over the list and not
 * through getFirstChild.
 */
#include "Engine/WorldObjTemplLod/LodObject.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

namespace tovi::kov2::world {

namespace {

const char* const c_lodObjectSource = "Engine\\WorldObjTemplLod\\LodObject";

void reportMissingPhysicsNode() { DebugMessage(DTError, c_lodObjectSource, __LINE__) << "No physicsNodeComp!"; }

// An object without response physics is passed over silently.
void markDirty(IObject* object)
{
    if (IResponsePhysics* response = responseOf(object))
        response->setDirtyNextToCheck();
}

} // namespace

// ---- LodObjectTemplate ----

IBase* LodObjectTemplate::queryInterface(uint32_t iid)
{
    if (iid == ILodObjectTemplate::c_iid)
        return static_cast<ILodObjectTemplate*>(this);
    // The base class is not asked for this id, so a caller looking for the bundle's child list
    // finds none on a LOD template.
    if (iid == BundleChildList::c_iid)
        return nullptr;
    return BundleTemplate::queryInterface(iid);
}

IObjectTemplate* LodObjectTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

int32_t LodObjectTemplate::getChildEntryInputId(int32_t index)
{
    const BundleChildEntry* entry = getChildEntry(index);
    // An unknown index gives -1, which setTeam treats like an entry without an input id.
    return entry != nullptr ? entry->inputId : -1;
}

IObject* LodObjectTemplate::createObject()
{
    auto* object = new LodObject(this);
    if (object == nullptr)
        return nullptr;
    BundleTemplate::addBundleChildren(object);
    // A selector that cannot be made does not fail the creation: the object is still returned and
    // shows its first level.
    object->initLodFromTemplate(this);
    return object;
}

bool LodObjectTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    return writeBlock(stream, "ObjectTemplate.lodSelector " + m_lodSelector + "\n");
}

// ---- LodObject ----

LodObject::LodObject(LodObjectTemplate* objectTemplate) : Bundle(objectTemplate) { m_lodChildren.reserve(2); }

LodObject::~LodObject()
{
    if (m_selector != nullptr)
        m_selector->release();
}

IBase* LodObject::queryInterface(uint32_t iid)
{
    if (iid == ILodObject::c_iid)
        return static_cast<ILodObject*>(this);
    return Bundle::queryInterface(iid);
}

IObject* LodObject::getFirstChild()
{
    if (m_lodChildren.empty())
        return nullptr;
    if (forceFirstLodLevel || m_selector == nullptr)
        return m_lodChildren.front();
    int32_t level = m_selector->getLodLevel(this);
    // The data should hold one child per level; out of range is clamped rather than read.
    size_t index = level < 0 ? 0 : std::min(static_cast<size_t>(level), m_lodChildren.size() - 1);
    return m_lodChildren[index];
}

void LodObject::markResponsesDirty(IObject* child)
{
    if (IResponsePhysics* response = responseOf(this))
        response->setDirtyNextToCheck();
    else
        DebugMessage(DTError, c_lodObjectSource, __LINE__) << "No parent responseComp for:" << templateName();
    markDirty(child);
    // The collision pass walks the root's chain of collidable descendants,
    // which this object's own chain is no part of when it is itself a part:
    // a level leaving it must leave that chain too, or the next pass reads
    // the level after it is freed.
    if (IObject* root = getRootParent(this); root != this)
        markDirty(root);
}

void LodObject::addChild(IObject* child)
{
    // When the hook is refused, the child is neither linked nor listed, and the response manager
    // is left alone.
    if (!hookChild(child, &reportMissingPhysicsNode))
        return;
    markResponsesDirty(child);
    // As a part of this object the child is no longer listed with the manager by itself;
    // removeChild puts it back.
    if (responsePhysicsManager != nullptr)
        responsePhysicsManager->removeObject(child);
    child->setParent(this);
    mFlags |= OFHasChildren;
    m_lodChildren.push_back(child);
    adoptChild(child);
}

void LodObject::removeChild(IObject* child)
{
    // A null child or one with another parent is turned away before anything changes.
    if (child == nullptr || child->getParent() != this) {
        DebugMessage(DTError, c_lodObjectSource, __LINE__) << "tried to break a non child->parent relation";
        return;
    }
    releaseChild(child);
    // Erasing closes the gap, so the levels after the removed one move down by one index, while
    // the selector is not told.
    m_lodChildren.erase(std::remove(m_lodChildren.begin(), m_lodChildren.end(), child), m_lodChildren.end());
    if (m_lodChildren.empty())
        mFlags &= ~OFHasChildren;
    if (IPhysicsNode* node = physicsNodeOf(child))
        node->attachHook(nullptr);
    else
        reportMissingPhysicsNode();
    markResponsesDirty(child);
    if (responsePhysicsManager != nullptr)
        responsePhysicsManager->addObject(child);
}

void LodObject::destroy()
{
    if (m_parent != nullptr)
        m_parent->removeChild(this);
    // Each child's destroy takes it out of the array through removeChild.
    while (!m_lodChildren.empty()) {
        IObject* child = m_lodChildren.front();
        child->destroy();
        // A child that did not unlink itself must not be met again.
        if (!m_lodChildren.empty() && m_lodChildren.front() == child)
            m_lodChildren.erase(m_lodChildren.begin());
    }
    Bundle::destroy();
}

void LodObject::clearCachedRoot()
{
    // The siblings come first because their caches may be set when this one is empty. An empty
    // cache here stops the walk down to the levels, so a level must not keep a cached root that
    // this object lacks.
    if (m_nextSibling != nullptr)
        m_nextSibling->clearCachedRoot();
    if (m_cachedRoot == nullptr)
        return;
    m_cachedRoot = nullptr;
    for (IObject* child : m_lodChildren)
        child->clearCachedRoot();
}

void LodObject::setTeam(uint8_t team)
{
    m_team = team;
    int32_t entries = lodTemplate()->getChildEntryCount();
    for (IObject* level : m_lodChildren) {
        for (IObject* object = level; object != nullptr; object = object->getNextSibling()) {
            // The byte holds the index of the child entry the object was made from. An entry with
            // input id 2 gives its object team 2 whatever team is asked for; a negative input id
            // lets the object take the given team. Objects whose index fits no entry keep their
            // team.
            int32_t index = object->getPlayerByteA();
            if (index < 0 || index >= entries)
                continue;
            int32_t inputId = lodTemplate()->getChildEntryInputId(index);
            object->setTeam(inputId >= 0 ? static_cast<uint8_t>(inputId) : team);
        }
    }
}

void LodObject::setFlagsOnChildren(uint32_t set, uint32_t clear)
{
    // Covers the hidden levels too, so a level already has the right flags when the selector
    // switches to it.
    for (IObject* level : m_lodChildren)
        for (IObject* object = level; object != nullptr; object = object->getNextSibling())
            object->setFlags(set, clear);
}

void LodObject::initLodFromTemplate(IObjectTemplate* objectTemplate)
{
    auto* lod = queryInterfaceAs<ILodObjectTemplate>(objectTemplate);
    // A template that names no selector is a normal case and gives no warning; only a name that
    // fails is reported.
    if (lod == nullptr || lod->getLodSelector().empty())
        return;
    if (!setLodSelector(lod->getLodSelector()))
        DebugMessage(DTWarning, c_lodObjectSource, __LINE__)
            << "Couldn't create lod selector \"" << lod->getLodSelector() << "\" when creating object of template \""
            << objectTemplate->getName() << "\"";
}

bool LodObject::setLodSelector(const std::string& name)
{
    if (lodSelectorTemplateManager == nullptr)
        return false;
    ILodSelectorTemplate* selectorTemplate = lodSelectorTemplateManager->getTemplate(name);
    if (selectorTemplate == nullptr)
        return false;
    // The old selector goes only after the new template has been found, so an unknown name leaves
    // it in place. If createLodSelector then gives null, the object is left without a selector and
    // false is returned.
    if (m_selector != nullptr) {
        DebugMessage(DTDebug, c_lodObjectSource, __LINE__) << "vuq: actually removed an existing lod selector";
        m_selector->release();
        m_selector = nullptr;
    }
    m_selector = selectorTemplate->createLodSelector();
    return m_selector != nullptr;
}

} // namespace tovi::kov2::world
