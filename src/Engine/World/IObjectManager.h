/*
 * The object manager: the registry of every world object of the running
 * level, reached through world::objectManager (WorldManagers.h).
 *
 * Objects register themselves from their constructor and through their
 * flags; the manager keeps them by id, by name, in the update list and in
 * the grid (its spatial maps and four cullers), runs their per-frame update
 * and per-tick group update, delivers delayed messages, destroys removed
 * objects at the end of the tick and clears the whole world when a level
 * ends:
 *
 *     world::objectManager->postMessage(tank, 5, 2.0f);     // handleEvent(5) in two seconds
 *     world::objectManager->updateGroup(dt, 0, 3);          // once per tick
 *     IObject* o = world::objectManager->getObjectByName("Tank");
 *
 * The same table answers interface 50010 for the program and 50011 for the
 * objects themselves. Queries take an ObjectFlagFilter: an object passes
 * when it carries every bit of the filter's mask.
 *
 * Lifetime rule. Any console line, script, peer, effect or level change may
 * free any object at any frame. So nothing keeps an IObject* (nor a player's
 * or a networkable's pointer) past the frame it was found in, with two ways
 * out:
 *   - a holder keeps an ObjectRef (ObjectRef.h): the object's id and the
 *     world generation, resolved at each use; null once the object is gone;
 *   - a registry that must act on a death (the network manager tells the
 *     clients) registers an IObjectDeathListener: unregisterObject, which
 *     every object passes through exactly once as it is freed, announces the
 *     death to each listener.
 * scripts/check_lifetime.sh refuses new raw pointer members outside its
 * allow-list, which says why each remaining one is safe.
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

// Objects by id, in ascending id (creation) order.
using ObjectMap = std::map<uint32_t, IObject*>;
using ObjectList = std::vector<IObject*>;

// A candidate of a segment query: its distance along the segment.
struct ObjectDistance {
    float distance;
    IObject* object;
};

// Accepts objects that carry every bit of the mask; derived filters refine
// accept.
class ObjectFlagFilter {
public:
    explicit ObjectFlagFilter(uint32_t mask) : m_mask(mask) {}

    virtual bool accept(IObject* object) { return object->hasFlags(m_mask); }
    virtual uint32_t getMask() { return m_mask; }
    // A further test the object drawer asks of each object it draws.
    virtual bool acceptForDrawing(IObject*) { return true; }
    virtual ~ObjectFlagFilter() = default;

private:
    uint32_t m_mask;
};

class IObjectManager;

// Hears of every object's death, once, as the object is freed. The object's
// derived parts are gone by then: use the pointer and id as keys only.
class IObjectDeathListener {
public:
    virtual void onObjectUnregistered(IObject* object, uint32_t id) = 0;
    // The manager is being destroyed, after its last announcement: a
    // listener that outlives it must not remove itself from it any more.
    virtual void onObjectManagerGone(IObjectManager*) {}

protected:
    ~IObjectDeathListener() = default;
};

// Leaves out whole subtrees of a query.
class ObjectExclusionFilter {
public:
    // True when the object and everything below it is to be left out.
    virtual bool exclude(IObject* object) = 0;
    virtual ~ObjectExclusionFilter() = default;
};

class IObjectManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50010;
    // The same table, as the objects ask for it.
    static constexpr uint32_t c_iidForImpl = 50011;

    // Sets up the dynamic cullers for the level's x and z extent.
    virtual void initGrid(const Vec2& min, const Vec2& max, int32_t unused, const Vec3& unusedVector) = 0;
    // Case-insensitive; null when absent.
    virtual IObject* getObjectByName(const std::string& name) = 0;
    // The per-tick update of one update group, then removals and due messages.
    virtual void updateGroup(float dt, int32_t group, uint32_t flags) = 0;
    // The per-frame update of the update list.
    virtual void update(float dt) = 0;
    virtual void spare1() {}
    // Only collidable root objects in the grid are found by id.
    virtual IObject* getObjectById(uint32_t id) = 0;
    virtual IObject* getNonCollidableObjectById(uint32_t id) = 0;
    virtual ObjectMap& getCollidableObjects() = 0;
    virtual ObjectMap& getNonCollidableObjects() = 0;
    virtual void getObjectsAlongSegment(const Vec3& origin, const Vec3& vector, ObjectList& out,
                                        ObjectFlagFilter* filter, bool firstHitOnly) = 0;
    virtual void getVisibleObjects(const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter,
                                   bool testPartial, float size) = 0;
    virtual void getObjectsInSphere(const Vec3& center, float radius, ObjectList& out,
                                    ObjectFlagFilter* filter) = 0;
    virtual void getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& out,
                                             ObjectFlagFilter* filter) = 0;
    virtual void beginCullerQuery() = 0;
    virtual void getVisibleNoCollisionObjects(const Frustum& frustum, ObjectList& out, ObjectFlagFilter* filter,
                                              bool testPartial, float size) = 0;
    virtual bool intersectSegment(IObject*& outObject, Vec3& outPosition, Vec3& outNormal, const Vec3& start,
                                  const Vec3& vector, ObjectFlagFilter* filter) = 0;
    virtual bool pickObjectInBeam(IObject*& outObject, Vec3& outPosition, Vec3& outDirection, const Vec3& origin,
                                  const Vec3& direction, ObjectFlagFilter* filter, ObjectExclusionFilter* exclusion,
                                  float chance) = 0;
    virtual bool isSegmentBlocked(const Vec3& start, const Vec3& vector, ObjectFlagFilter* filter,
                                  ObjectExclusionFilter* exclusion, int32_t* lodLevel) = 0;
    virtual void spare2(IObject*) {}
    // The object the console and editor act on.
    virtual IObject* getActiveObject() = 0;
    virtual void setActiveObject(IObject* object) = 0;
    // Destroys the objects removed since the last pass.
    virtual void processRemovalList() = 0;
    virtual void refreshTerrainSampling() = 0;
    // A static object whose culler entry must be refreshed.
    virtual void queueStaticUpdate(IObject* object) = 0;
    virtual void updateCullers() = 0;
    // The manager's own camera object, created on demand.
    virtual IObject* getCamera() = 0;
    // An emptied scratch list.
    virtual ObjectList& getTemporaryObjectList() = 0;
    virtual int32_t addControlPoint(IObject* object) = 0;
    virtual ObjectList& getControlPoints() = 0;
    virtual void addHandFireArms(IObject* object) = 0;
    virtual ObjectList& getHandFireArms() = 0;
    virtual void addControllableObject(IObject* object) = 0;
    virtual ObjectMap& getControllableObjects() = 0;
    virtual void removeControllableObject(IObject* object) = 0;
    virtual void addProjectile(IObject* object) = 0;
    virtual ObjectMap& getProjectiles() = 0;
    virtual void removeProjectile(IObject* object) = 0;
    virtual int32_t addObjectSpawner(IObject* object) = 0;
    virtual ObjectMap& getObjectSpawners() = 0;
    virtual void removeObjectSpawner(IObject* object) = 0;
    virtual int32_t addSupplyDepot(IObject* object) = 0;
    virtual ObjectMap& getSupplyDepots() = 0;
    // The object spawner registered under the id.
    virtual IObject* getObjectByKey(uint32_t id) = 0;
    virtual void removeSupplyDepot(IObject* object) = 0;
    virtual void addToSpawnerList(IObject* object) = 0;
    virtual std::list<IObject*>& getSpawnerList() = 0;
    virtual ObjectMap& getAllObjects() = 0;
    // handleEvent(message, null) on the target after delay seconds of group updates.
    virtual void postMessage(IObject* target, int32_t message, float delay) = 0;
    // Drops the object's queued messages at the next group update.
    virtual void addToMessagePurge(IObject* object) = 0;
    virtual bool hasPendingMessage(IObject* object) = 0;
    virtual uint32_t nextObjectId() = 0;
    virtual void registerObject(IObject* object) = 0;
    virtual void unregisterObject(IObject* object) = 0;
    // Destroys every object and starts ids from 1 again.
    virtual void clearWorld() = 0;
    virtual void addNamedObject(IObject* object) = 0;
    virtual void removeNamedObject(IObject* object) = 0;
    virtual void addToUpdateList(IObject* object) = 0;
    virtual void removeFromUpdateList(IObject* object) = 0;
    virtual void addToGrid(IObject* object) = 0;
    virtual void spare3(IObject*) {}
    virtual void objectDestroyed(IObject* object) = 0;
    virtual void spare4(IObject*) {}
    virtual void removeFromGrid(IObject* object) = 0;
    virtual void spare5(IObject*) {}
    virtual void spare6(IObject*) {}
    virtual void addToRemovalList(IObject* object) = 0;
    virtual void addDynamicObject(IObject* object) = 0;
    virtual void spare7(IObject*) {}

protected:
    virtual ~IObjectManager() = default;

public:
    virtual int32_t spare8() { return 0; }
    // The clock postMessage's delays run on: seconds of updateGroup steps.
    // An event's due time is this clock plus its delay, so a receiver can
    // tell its own late event from one posted for an earlier use of it.
    virtual float getMessageClock() { return 0.0f; }
    // Counts clearWorld calls: ids restart there, so an id names one object
    // only together with the generation it was given in.
    virtual uint32_t getWorldGeneration() { return 0; }
    // A listener stays registered until removed; removal during an
    // announcement is safe.
    virtual void addDeathListener(IObjectDeathListener*) {}
    virtual void removeDeathListener(IObjectDeathListener*) {}
    // The object registered under the id (live or not), or null; managers
    // with an id table answer without walking the map.
    virtual IObject* getRegisteredObject(uint32_t id)
    {
        const ObjectMap& objects = getAllObjects();
        auto it = objects.find(id);
        return it != objects.end() ? it->second : nullptr;
    }
};

} // namespace tovi::kov2::world
