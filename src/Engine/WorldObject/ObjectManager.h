/*
 * The object manager (class 50012); its interface is in
 * Engine/World/IObjectManager.h. ObjectManager.cpp holds the registries,
 * updates, messages and removals; ObjectGrid.cpp the grid maps, the culler
 * entries and the queries.
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/NameTable.h"
#include "Engine/World/ObjectIdTable.h"
#include "Engine/WorldObject/ICuller.h"

namespace tovi::kov2::world {

class QuadTreeCuller;

class ObjectManager : public RefCounted<IObjectManager> {
public:
    static constexpr uint32_t c_classId = c_classIdObjectManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectManager.Standard";

    // Counts of the visibility queries: candidates the cullers gave and
    // objects that passed.
    struct VisibilityStatistics {
        uint64_t candidates = 0;
        uint64_t visible = 0;
    };

    ObjectManager();

    IBase* queryInterface(uint32_t iid) override;

    void initGrid(const Vec2& min, const Vec2& max, int32_t unused, const Vec3& unusedVector) override;
    IObject* getObjectByName(const std::string& name) override { return m_names.find(name); }
    void updateGroup(float dt, int32_t group, uint32_t flags) override;
    void update(float dt) override;
    IObject* getObjectById(uint32_t id) override { return findIn(m_collidableGrid, id); }
    IObject* getNonCollidableObjectById(uint32_t id) override { return findIn(m_nonCollidableGrid, id); }
    ObjectMap& getCollidableObjects() override { return m_collidableGrid; }
    ObjectMap& getNonCollidableObjects() override { return m_nonCollidableGrid; }
    void getObjectsAlongSegment(const Vec3& origin, const Vec3& vector, ObjectList& out, ObjectFlagFilter* filter,
                                bool firstHitOnly) override;
    void getVisibleObjects(const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter, bool testPartial,
                           float size) override;
    void getObjectsInSphere(const Vec3& center, float radius, ObjectList& out, ObjectFlagFilter* filter) override;
    void getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& out,
                                     ObjectFlagFilter* filter) override;
    void beginCullerQuery() override;
    void getVisibleNoCollisionObjects(const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter,
                                      bool testPartial, float size) override;
    bool intersectSegment(IObject*& outObject, Vec3& outPosition, Vec3& outNormal, const Vec3& start,
                          const Vec3& vector, ObjectFlagFilter* filter) override;
    bool pickObjectInBeam(IObject*& outObject, Vec3& outPosition, Vec3& outDirection, const Vec3& origin,
                          const Vec3& direction, ObjectFlagFilter* filter, ObjectExclusionFilter* exclusion,
                          float chance) override;
    bool isSegmentBlocked(const Vec3& start, const Vec3& vector, ObjectFlagFilter* filter,
                          ObjectExclusionFilter* exclusion, int32_t* lodLevel) override;
    IObject* getActiveObject() override { return m_activeObject; }
    void setActiveObject(IObject* object) override { m_activeObject = object; }
    void processRemovalList() override;
    void refreshTerrainSampling() override;
    void queueStaticUpdate(IObject* object) override { m_pendingStaticUpdates.push_back(object); }
    void updateCullers() override;
    IObject* getCamera() override;
    ObjectList& getTemporaryObjectList() override;
    int32_t addControlPoint(IObject* object) override;
    ObjectList& getControlPoints() override { return m_controlPoints; }
    void addHandFireArms(IObject* object) override { m_handFireArms.push_back(object); }
    ObjectList& getHandFireArms() override { return m_handFireArms; }
    void addControllableObject(IObject* object) override { insertById(m_controllableObjects, object); }
    ObjectMap& getControllableObjects() override { return m_controllableObjects; }
    void removeControllableObject(IObject* object) override { m_controllableObjects.erase(object->getId()); }
    void addProjectile(IObject* object) override { insertById(m_projectiles, object); }
    ObjectMap& getProjectiles() override { return m_projectiles; }
    void removeProjectile(IObject* object) override { m_projectiles.erase(object->getId()); }
    float getMessageClock() override { return m_messageClock; }
    int32_t addObjectSpawner(IObject* object) override;
    ObjectMap& getObjectSpawners() override { return m_objectSpawners; }
    void removeObjectSpawner(IObject* object) override { m_objectSpawners.erase(object->getId()); }
    int32_t addSupplyDepot(IObject* object) override;
    ObjectMap& getSupplyDepots() override { return m_supplyDepots; }
    IObject* getObjectByKey(uint32_t id) override { return findIn(m_objectSpawners, id); }
    void removeSupplyDepot(IObject* object) override { m_supplyDepots.erase(object->getId()); }
    void addToSpawnerList(IObject* object) override { m_spawnerList.push_back(object); }
    std::list<IObject*>& getSpawnerList() override { return m_spawnerList; }
    ObjectMap& getAllObjects() override { return m_allObjects; }
    void postMessage(IObject* target, int32_t message, float delay) override;
    void addToMessagePurge(IObject* object) override;
    bool hasPendingMessage(IObject* object) override;
    uint32_t nextObjectId() override { return ++m_idCounter; }
    void registerObject(IObject* object) override
    {
        m_allObjects[object->getId()] = object;
        m_objectTable.insert(object);
    }
    void unregisterObject(IObject* object) override;
    void clearWorld() override;
    void addNamedObject(IObject* object) override { m_names.insert(object->getName(), object); }
    void removeNamedObject(IObject* object) override { m_names.erase(object->getName()); }
    void addToUpdateList(IObject* object) override;
    void removeFromUpdateList(IObject* object) override;
    void addToGrid(IObject* object) override;
    void objectDestroyed(IObject*) override {}
    void removeFromGrid(IObject* object) override;
    void addToRemovalList(IObject* object) override;
    void addDynamicObject(IObject* object) override;

    uint32_t getWorldGeneration() override { return m_worldGeneration; }
    IObject* getRegisteredObject(uint32_t id) override { return m_objectTable.find(id); }
    // Pages of the id table in use, for tests.
    size_t getIdTablePageCount() const { return m_objectTable.pageCount(); }
    void addDeathListener(IObjectDeathListener* listener) override;
    void removeDeathListener(IObjectDeathListener* listener) override;

    const VisibilityStatistics& getVisibilityStatistics() const { return m_visibilityStatistics; }

    // The quad-tree entry of the object copies its position and radius:
    // its new absolute position (null: read it again), or a radius that
    // may differ (resized, removed or back).
    void cullerObjectMoved(IObject* object, const Vec3* position);
    void cullerObjectResized(IObject* object);

protected:
    ~ObjectManager() override;

private:
    struct Message {
        float due;
        IObject* target;
        int32_t message;
    };

    static IObject* findIn(const ObjectMap& map, uint32_t id);
    // Erases the object's id when the entry is the object.
    static void eraseEntryOf(ObjectMap& map, IObject* object);
    static void insertById(ObjectMap& map, IObject* object) { map.emplace(object->getId(), object); }
    // Calls visit for every live object of the update list, in id order;
    // removals from the list wait until the pass is over.
    template <class Visit>
    void forEachInUpdateList(Visit visit);
    void purgeMessages();
    void announceDeath(IObject* object, uint32_t id);
    void deliverDueMessages();
    void addSubtreeToPurge(IObject* object);
    void destroyAllObjects();
    // The culler that holds the object's entry.
    ICuller* cullerOf(IObject* object);
    // The quad tree that holds the object's entry, null for any other culler.
    QuadTreeCuller* quadTreeOf(IObject* object);
    void enterCuller(IObject* object);
    void updateCullerEntry(IObject* object);
    // Updates the object's entry, or enters it when it has none.
    void refreshCullerEntry(IObject* object);
    void leaveCuller(IObject* object);
    void updateStaticEntries();
    // Entries of the dynamic map's objects that moved, changed size or are visible.
    void updateDynamicEntries(ObjectMap& dynamicObjects);
    void updateAIGrids();
    void handToAI(IObject* object);
    void collectVisibleSubtree(IObject* child, ObjectList& out, ObjectFlagFilter* filter);
    void appendChildren(ObjectList& out, size_t first, ObjectFlagFilter* filter);
    // A pair of cullers asked for what a view sees, each in a profiler section.
    struct VisibleQuery {
        ICuller* cullers[2];
        const char* profileNames[2];
        unsigned* profileSlots;
    };
    void collectVisible(const VisibleQuery& query, const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter,
                        bool testPartial);
    // The candidates large enough for their distance, with their visible subtrees.
    void cullBySize(const Frustum& frustum, const ObjectList& candidates, ObjectList& out, ObjectFlagFilter* filter);
    // The query buffer filled by the collidable cullers along the segment.
    void fillSegmentCandidates(const Vec3& start, const Vec3& vector, bool sorted);
    // The objects a segment test considers of each candidate.
    ObjectList collectSegmentObjects(ObjectFlagFilter* filter, ObjectExclusionFilter* exclusion);

    InterfacePtr<ICuller> m_dynamicCuller;
    bool m_staticCullerBuilt = false;
    InterfacePtr<ICuller> m_staticCuller;
    InterfacePtr<ICuller> m_noCollisionCuller;
    InterfacePtr<ICuller> m_dynamicNoCollisionCuller;
    // The two dynamic cullers when they are quad trees, which keep copies of
    // their objects' positions and radii.
    QuadTreeCuller* m_dynamicTree = nullptr;
    QuadTreeCuller* m_dynamicNoCollisionTree = nullptr;
    IObject* m_activeObject = nullptr;
    NameTable<IObject> m_names;
    bool m_updating = false;
    // Ids, not objects: an object may be freed before the pass ends.
    std::vector<uint32_t> m_deferredUpdateRemovals;
    // The update list sorted by id, in one array: every frame's passes walk
    // it whole, and a tree's nodes, each a cache miss after the frame's
    // sleep, took a share of the frame of their own.
    struct UpdateEntry {
        uint32_t id;
        IObject* object;
    };
    std::vector<UpdateEntry> m_updateList;
    // The entry a pass is at; entries inserted before it move it on.
    size_t m_updateCursor = 0;
    std::vector<UpdateEntry>::iterator findUpdateEntry(uint32_t id);
    // Entries of the update list that objects freed during the pass left null.
    uint32_t m_nulledUpdateEntries = 0;
    ObjectMap m_collidableGrid;
    ObjectMap m_collidableDynamic;
    ObjectMap m_nonCollidableGrid;
    ObjectMap m_nonCollidableDynamic;
    std::vector<ObjectDistance> m_queryBuffer;
    VisibilityStatistics m_visibilityStatistics;
    std::vector<IObject*> m_pendingStaticUpdates;
    bool m_clearing = false;
    ObjectMap m_allObjects;
    // The same entries as m_allObjects, indexed by id.
    ObjectIdTable m_objectTable;
    std::vector<IObject*> m_removalLists[2];
    int m_currentRemovalList = 0;
    ObjectList m_temporaryList;
    uint32_t m_idCounter = 0;
    IObject* m_camera = nullptr;
    // The camera's template lives while the camera does: a level load removes
    // every template the manager knows, the camera's too.
    RefPtr<IObjectTemplate> m_cameraTemplate;
    ObjectList m_controlPoints;
    ObjectList m_handFireArms;
    ObjectMap m_objectSpawners;
    ObjectMap m_supplyDepots;
    ObjectMap m_controllableObjects;
    ObjectMap m_projectiles;
    std::list<IObject*> m_spawnerList;
    float m_messageClock = 0.0f;
    std::list<Message> m_messages;
    std::vector<IObject*> m_messagePurge;
    uint32_t m_worldGeneration = 1;
    // Removal during an announcement nulls the entry; the list is compacted after.
    std::vector<IObjectDeathListener*> m_deathListeners;
    int m_announcing = 0;
};

// What an object reports to the copy its quad-tree entry keeps of its
// position and radius, through its manager (when that is an ObjectManager):
// a stale matrix forgets the position, a dirty radius or a change of
// OFRemoved the radius.
void tellCullerOfFlagsSlow(IObjectManager* manager, IObject* object, uint32_t set, uint32_t clear);
inline void tellCullerOfFlags(IObjectManager* manager, IObject* object, uint32_t set, uint32_t clear)
{
    bool copied = object->getCullerId() != 0 && (object->getFlags() & OFInDynamicCuller) != 0;
    if (copied && ((set & (OFMatrixStale | OFRadiusDirty | OFRemoved)) | (clear & OFRemoved)) != 0)
        tellCullerOfFlagsSlow(manager, object, set, clear);
}
// A root object's new absolute position.
void tellCullerOfPositionSlow(IObjectManager* manager, IObject* object, const Vec3& position);
inline void tellCullerOfPosition(IObjectManager* manager, IObject* object, const Vec3& position)
{
    if (object->getCullerId() != 0 && (object->getFlags() & OFInDynamicCuller) != 0)
        tellCullerOfPositionSlow(manager, object, position);
}

} // namespace tovi::kov2::world
