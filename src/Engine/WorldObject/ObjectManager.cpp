/*
 * Keeps a world's objects, ticks them, carries delayed messages to them and destroys them. Update
 * passes walk a list sorted by id, and changes made during a pass are absorbed by a cursor, a
 * deferred list and nulled entries. updateGroup drives the upkeep: after its pass it drops
 * messages of departing objects, destroys the queued objects, then advances the message clock and
 * delivers what is due. unregisterObject cuts a dying object out of the shared lists and tells the
 * death listeners; clearWorld empties the whole world.
 */
#include "Engine/WorldObject/ObjectManager.h"

#include <algorithm>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/QuadTreeCuller.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectManagerSource = "Engine\\WorldObject\\ObjectManager";

// Logs the given text and returns null when no instance is made. The constructor carries on
// regardless, so code using the culler members has to test for null, as clearWorld does.
ICuller* createCuller(uint32_t classId, const char* failure)
{
    IBase* culler = classManager->createInstance(classId, ICuller::c_iid, nullptr);
    if (culler == nullptr)
        DebugMessage(DTError, c_objectManagerSource, __LINE__) << failure;
    return static_cast<ICuller*>(culler);
}

bool contains(const std::vector<IObject*>& list, IObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Overwrites in place instead of erasing, so sizes and indices stay put and a loop running by
// index over the same list is not upset.
void replaceAll(std::vector<IObject*>& list, IObject* object, IObject* by)
{
    std::replace(list.begin(), list.end(), object, by);
}

} // namespace

ObjectManager::ObjectManager()
{
    m_dynamicCuller.assign(createCuller(c_classIdQuadTreeCuller, "can't create dynamic culler"));
    m_staticCuller.assign(createCuller(c_classIdBinTreeCuller, "can't create static culler"));
    m_noCollisionCuller.assign(createCuller(c_classIdBinTreeCuller, "can't create noCollisionCuller culler"));
    m_dynamicNoCollisionCuller.assign(createCuller(c_classIdQuadTreeCuller, "can't create dynamic culler"));
    // Another class may stand in under the quad tree's class id.
    m_dynamicTree = dynamic_cast<QuadTreeCuller*>(m_dynamicCuller.get());
    m_dynamicNoCollisionTree = dynamic_cast<QuadTreeCuller*>(m_dynamicNoCollisionCuller.get());
    m_messagePurge.reserve(128);
    m_pendingStaticUpdates.reserve(512);
    m_deferredUpdateRemovals.reserve(64);
    m_queryBuffer.reserve(128);
}

ObjectManager::~ObjectManager()
{
    // The world goes first, while the death listeners are still registered, so they hear of
    // objects unregistered here before they hear that the manager is gone.
    clearWorld();
    // A listener may outlive the manager (the network manager does at shutdown).
    std::vector<IObjectDeathListener*> listeners;
    // Swapped out so that a listener calling removeDeathListener from its callback finds an empty
    // member list and cannot shift the vector being walked.
    listeners.swap(m_deathListeners);
    for (IObjectDeathListener* listener : listeners)
        if (listener != nullptr)
            listener->onObjectManagerGone(this);
}

IBase* ObjectManager::queryInterface(uint32_t iid)
{
    if (iid == c_iidForImpl)
        return static_cast<IObjectManager*>(this);
    return RefCounted<IObjectManager>::queryInterface(iid);
}

void ObjectManager::eraseEntryOf(ObjectMap& map, IObject* object)
{
    // After clearWorld the id may belong to a newer object.
    auto it = map.find(object->getId());
    if (it != map.end() && it->second == object)
        map.erase(it);
}

IObject* ObjectManager::findIn(const ObjectMap& map, uint32_t id)
{
    auto it = map.find(id);
    return it != map.end() ? it->second : nullptr;
}

// Needs m_updateList in ascending id order. Gives the first entry whose id is not below the one
// asked for, so callers must compare the id themselves: with 3, 7, 9 listed, 5 gives the entry of
// 7, which is also the place to insert 5.
std::vector<ObjectManager::UpdateEntry>::iterator ObjectManager::findUpdateEntry(uint32_t id)
{
    return std::lower_bound(m_updateList.begin(), m_updateList.end(), id,
                            [](const UpdateEntry& entry, uint32_t key) { return entry.id < key; });
}

void ObjectManager::addToUpdateList(IObject* object)
{
    const uint32_t id = object->getId();
    auto it = findUpdateEntry(id);
    // An id already listed keeps its slot and takes the new pointer, so no id appears twice.
    if (it != m_updateList.end() && it->id == id) {
        it->object = object;
        return;
    }
    // Taken before the insert, which invalidates the iterator. With ids 10, 20, 30 and the pass at
    // 30 (index 2), adding 25 pushes 30 to index 3; the cursor follows to 3, otherwise 30 would be
    // visited twice.
    const size_t index = size_t(it - m_updateList.begin());
    m_updateList.insert(it, UpdateEntry{id, object});
    // An entry before the pass's place is not visited in this pass, as the
    // pass goes by id; the place stays on the entry it was at.
    if (m_updating && index <= m_updateCursor)
        ++m_updateCursor;
}

// Visits entries in ascending id, then settles the changes put off meanwhile. A visit must not
// start another pass: both would share m_updateCursor, and the inner one would clear m_updating
// while the outer is still walking.
template <class Visit>
void ObjectManager::forEachInUpdateList(Visit visit)
{
    m_updating = true;
    // Entries added during the pass are visited when their id comes later.
    // By index: a visit may insert entries.
    for (m_updateCursor = 0; m_updateCursor < m_updateList.size(); ++m_updateCursor) {
        IObject* object = m_updateList[m_updateCursor].object;
        if (object != nullptr && (object->getFlags() & OFRemoved) == 0)
            visit(object);
    }
    m_updating = false;
    std::vector<uint32_t> removals;
    removals.swap(m_deferredUpdateRemovals);
    // An id queued twice does no harm, as the second search no longer finds it.
    for (uint32_t id : removals) {
        auto it = findUpdateEntry(id);
        if (it != m_updateList.end() && it->id == id)
            m_updateList.erase(it);
    }
    // Objects freed during the pass left a null entry; most passes free none.
    if (m_nulledUpdateEntries > 0)
        std::erase_if(m_updateList, [](const UpdateEntry& entry) { return entry.object == nullptr; });
    m_nulledUpdateEntries = 0;
}

// Selects by the OFUpdate flag, whereas updateGroup selects by group number and does not look at
// that flag.
void ObjectManager::update(float dt)
{
    forEachInUpdateList([dt](IObject* object) {
        if ((object->getFlags() & OFUpdate) != 0)
            object->update(dt);
    });
}

// Delivery comes after the removals, so messages do not go to objects this call has just
// destroyed. The clock moves by dt whichever group is run: a message posted at clock 4.0 with
// delay 0.5 goes out in the second following call with dt 0.25.
void ObjectManager::updateGroup(float dt, int32_t group, uint32_t flags)
{
    advanceWorldTickCount();
    forEachInUpdateList([dt, group, flags](IObject* object) {
        if (object->getUpdateGroup() == group)
            object->updateInGroup(dt, flags);
    });
    purgeMessages();
    processRemovalList();
    m_messageClock += dt;
    deliverDueMessages();
}

void ObjectManager::removeFromUpdateList(IObject* object)
{
    const uint32_t id = object->getId();
    if (m_updating) {
        // Erasing now would shift entries under the running pass, so only the id is noted. The
        // object can still be visited in this pass unless it is flagged OFRemoved or freed first.
        m_deferredUpdateRemovals.push_back(id);
        return;
    }
    auto it = findUpdateEntry(id);
    if (it != m_updateList.end() && it->id == id)
        m_updateList.erase(it);
}

void ObjectManager::purgeMessages()
{
    if (!m_messagePurge.empty() && !m_messages.empty())
        m_messages.remove_if([this](const Message& m) { return contains(m_messagePurge, m.target); });
    // The marks serve for one purge; left in place, they would also drop messages posted to the
    // same objects later.
    m_messagePurge.clear();
}

void ObjectManager::deliverDueMessages()
{
    // The queue is sorted by due time, so the first message not yet due ends the loop. One posted
    // by a handler with zero delay is already due and goes out in this same loop.
    while (!m_messages.empty() && m_messages.front().due <= m_messageClock) {
        // Copied and taken off the queue before the call, because the handler may post messages or
        // free objects, and both change the queue.
        Message due = m_messages.front();
        m_messages.pop_front();
        due.target->handleEvent(due.message, nullptr);
    }
}

void ObjectManager::postMessage(IObject* target, int32_t message, float delay)
{
    IObject* object = target != nullptr ? static_cast<IObject*>(target->queryInterface(IObject::c_iid)) : nullptr;
    if (object == nullptr) {
        DebugMessage(DTError, c_objectManagerSource, __LINE__) << "trying to postMessage to NULL object";
        return;
    }
    if (object->isRemoved())
        return;
    float due = m_messageClock + delay;
    // Goes in before the first message with a later due time, so equal times keep their posting
    // order: with 1.0, 2.0 and 3.0 waiting, a new 2.0 lands just before 3.0.
    auto it = std::find_if(m_messages.begin(), m_messages.end(), [due](const Message& m) { return m.due > due; });
    m_messages.insert(it, Message{due, object, message});
}

void ObjectManager::addToMessagePurge(IObject* object)
{
    // With no messages waiting there is nothing to purge, and older marks can go too. Unlike
    // addToRemovalList, this marks the object alone and not its children.
    if (m_messages.empty()) {
        m_messagePurge.clear();
        return;
    }
    if (!contains(m_messagePurge, object))
        m_messagePurge.push_back(object);
}

// A message to an object marked for purging still counts until purgeMessages has run.
bool ObjectManager::hasPendingMessage(IObject* object)
{
    return std::any_of(m_messages.begin(), m_messages.end(), [object](const Message& m) { return m.target == object; });
}

void ObjectManager::addSubtreeToPurge(IObject* object)
{
    if (!contains(m_messagePurge, object))
        m_messagePurge.push_back(object);
    // Descends even when the object was already marked, so children attached since then are marked
    // as well.
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        addSubtreeToPurge(child);
}

void ObjectManager::addToRemovalList(IObject* object)
{
    m_removalLists[m_currentRemovalList].push_back(object);
    if (m_messages.empty())
        m_messagePurge.clear();
    else
        addSubtreeToPurge(object);
}

void ObjectManager::processRemovalList()
{
    // If destroying an object from list 0 queues another, that one lands in list 1 and the next
    // round takes it. The loop ends once a round has queued nothing new.
    while (!m_removalLists[m_currentRemovalList].empty()) {
        std::vector<IObject*>& removed = m_removalLists[m_currentRemovalList];
        m_currentRemovalList = (m_currentRemovalList + 1) % 2;
        // Destruction may remove further objects: they go to the other list
        // and are destroyed in the next round. Entries of objects freed in
        // the meantime were nulled.
        for (size_t i = 0; i < removed.size(); ++i) {
            IObject* object = removed[i];
            if (object == nullptr || (object->getFlags() & OFIsActive) == 0)
                continue;
            // Compared beforehand, since the pointer may no longer be valid after destroy.
            bool wasActive = object == m_activeObject;
            object->destroy();
            if (wasActive)
                m_activeObject = nullptr;
        }
        removed.clear();
    }
}

// Must be called while the object still answers getId, as the id maps and the update list are
// searched by it.
void ObjectManager::unregisterObject(IObject* object)
{
    replaceAll(m_pendingStaticUpdates, object, nullptr);
    eraseEntryOf(m_allObjects, object);
    m_objectTable.erase(object);

    // The object's memory is about to go: nothing may reach it any more. A
    // purge entry left behind would drop the messages of the next object
    // made at the same address.
    m_messages.remove_if([object](const Message& m) { return m.target == object; });
    std::erase(m_messagePurge, object);
    replaceAll(m_removalLists[0], object, nullptr);
    replaceAll(m_removalLists[1], object, nullptr);
    // The category maps are handed out to be walked: no freed object may stay.
    // Control points keep their places (their index is their number): a gone one leaves null.
    replaceAll(m_controlPoints, object, nullptr);
    std::erase(m_handFireArms, object);
    m_spawnerList.remove(object);
    for (ObjectMap* map : {&m_objectSpawners, &m_supplyDepots, &m_controllableObjects, &m_projectiles})
        eraseEntryOf(*map, object);
    if (m_activeObject == object)
        m_activeObject = nullptr;
    if (m_updating) {
        auto entry = findUpdateEntry(object->getId());
        // The pointer is checked as well, since addToUpdateList may have put another object under
        // this id. The slot is nulled rather than erased to keep the cursor's place.
        if (entry != m_updateList.end() && entry->id == object->getId() && entry->object == object) {
            entry->object = nullptr;
            ++m_nulledUpdateEntries;
        }
    }
    // Comes last, so a listener that asks the manager no longer finds the object in the maps
    // cleaned above.
    announceDeath(object, object->getId());
}

void ObjectManager::announceDeath(IObject* object, uint32_t id)
{
    // By index: a listener may add or remove listeners, or free further objects.
    ++m_announcing;
    for (size_t i = 0; i < m_deathListeners.size(); ++i)
        if (IObjectDeathListener* listener = m_deathListeners[i])
            listener->onObjectUnregistered(object, id);
    // Announcements nest when a listener frees an object. Only the outermost sweeps the nulled
    // slots, as an inner sweep would shift entries under the outer loop's index.
    if (--m_announcing == 0)
        std::erase(m_deathListeners, nullptr);
}

// Null and already registered listeners are ignored, so one removal is enough. A listener added
// during an announcement is still reached by it, because the loop reads the size afresh.
void ObjectManager::addDeathListener(IObjectDeathListener* listener)
{
    if (listener != nullptr && std::find(m_deathListeners.begin(), m_deathListeners.end(), listener) ==
                                   m_deathListeners.end())
        m_deathListeners.push_back(listener);
}

void ObjectManager::removeDeathListener(IObjectDeathListener* listener)
{
    auto it = std::find(m_deathListeners.begin(), m_deathListeners.end(), listener);
    if (it == m_deathListeners.end())
        return;
    if (m_announcing > 0)
        *it = nullptr;
    else
        m_deathListeners.erase(it);
}

IObject* ObjectManager::getCamera()
{
    if (m_camera != nullptr)
        return m_camera;
    IObjectTemplate* cameraTemplate = nullptr;
    // A world clear keeps the templates: the camera of the next world comes from the same one.
    if (objectTemplateManager != nullptr)
        cameraTemplate = objectTemplateManager->getTemplateByName("ObjectManagerCamera");
    if (cameraTemplate == nullptr && objectTemplateManager != nullptr)
        cameraTemplate = objectTemplateManager->createTemplateByClassName("Camera", "ObjectManagerCamera");
    if (cameraTemplate == nullptr) {
        DebugMessage(DTError, c_objectManagerSource, __LINE__) << "can't create camera object template!";
        return nullptr;
    }
    // The manager's own template: content scripts never carry it.
    cameraTemplate->setFlags(OTFIsNotSaveable, 0);
    IObject* camera = cameraTemplate->createObject();
    if (camera == nullptr) {
        DebugMessage(DTError, c_objectManagerSource, __LINE__) << "can't create camera object!";
        return nullptr;
    }
    camera->setFlags(0, OFInGrid);
    camera->init();
    camera->setName("Camera");
    // Stored only once the object is set up, so a failed call leaves it null and the next call
    // tries again.
    m_camera = camera;
    m_cameraTemplate = RefPtr<IObjectTemplate>::share(cameraTemplate);
    return m_camera;
}

// There is one shared list, emptied by each call: a caller must be done with its contents before
// anything else asks for it.
ObjectList& ObjectManager::getTemporaryObjectList()
{
    m_temporaryList.clear();
    return m_temporaryList;
}

// The first point gets 0, and numbers stay valid until clearWorld empties the list.
int32_t ObjectManager::addControlPoint(IObject* object)
{
    m_controlPoints.push_back(object);
    return static_cast<int32_t>(m_controlPoints.size()) - 1;
}

int32_t ObjectManager::addObjectSpawner(IObject* object)
{
    insertById(m_objectSpawners, object);
    return static_cast<int32_t>(m_objectSpawners.size()) - 1;
}

int32_t ObjectManager::addSupplyDepot(IObject* object)
{
    insertById(m_supplyDepots, object);
    return static_cast<int32_t>(m_supplyDepots.size()) - 1;
}

void ObjectManager::addDynamicObject(IObject*)
{
    DebugMessage(DTError, c_objectManagerSource, __LINE__) << "kelvR 01/12/27. Do not use addDynamicObject()";
}

void ObjectManager::destroyAllObjects()
{
    // Work from ids: an object looked up again is still alive.
    std::vector<uint32_t> ids;
    ids.reserve(m_allObjects.size());
    for (const auto& entry : m_allObjects)
        ids.push_back(entry.first);
    // All objects are detached before the first is destroyed, so the last loop meets them as roots
    // and not as children of something already going.
    for (uint32_t id : ids) {
        IObject* object = findIn(m_allObjects, id);
        if (object != nullptr && object->getParent() != nullptr)
            object->getParent()->removeChild(object);
    }
    for (uint32_t id : ids) {
        IObject* object = findIn(m_allObjects, id);
        if (object != nullptr && object->getParent() != nullptr)
            DebugMessage(DTError, c_objectManagerSource, __LINE__) << "should not hold any non root parents here";
    }
    for (uint32_t id : ids) {
        if (IObject* object = findIn(m_allObjects, id))
            object->destroy();
    }
}

// Objects already queued for removal are destroyed first, then the rest, and only then are the
// cullers and grids emptied.
void ObjectManager::clearWorld()
{
    m_clearing = true;
    m_controlPoints.clear();
    m_handFireArms.clear();
    m_spawnerList.clear();
    for (ObjectMap* map : {&m_objectSpawners, &m_supplyDepots, &m_controllableObjects, &m_projectiles})
        map->clear();
    processRemovalList();
    destroyAllObjects();
    m_names.clear();
    for (ICuller* culler : {m_staticCuller.get(), m_dynamicCuller.get(), m_noCollisionCuller.get(),
                            m_dynamicNoCollisionCuller.get()}) {
        if (culler != nullptr)
            culler->clear();
    }
    m_updateList.clear();
    m_collidableGrid.clear();
    m_collidableDynamic.clear();
    m_nonCollidableGrid.clear();
    m_nonCollidableDynamic.clear();
    m_clearing = false;
    // Ids start over, so an id kept from before the clear may name a different object afterwards;
    // the generation number rises with each clear and tells the two worlds apart.
    m_idCounter = 0;
    ++m_worldGeneration;
    m_camera = nullptr;
    m_cameraTemplate.reset();
    m_activeObject = nullptr;
}

} // namespace tovi::kov2::world
