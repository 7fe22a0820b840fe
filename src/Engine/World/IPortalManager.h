/*
 * Sectors and portals as the world sees them. A sector is a root object whose
 * geometry carries a portal mesh (IPortalMesh: flat convex polygons, the
 * doors and windows of a building). The portal manager (world::portalManager,
 * made by the portal module) follows the passing point of every tracked
 * object once per world tick, finds the portals its path crossed, decides by
 * each portal's normal whether the object entered or left that sector and
 * tells the listeners:
 *
 *     portalManager->addObject(soldier, Vec3(0, 1, 0));   // passing point, object space
 *     portalManager->addSector(house);
 *     portalManager->addObjectListener(PEKEnter, soldier, &knowledge);
 *     portalManager->updatePassing(dt);                   // "Portals" step of the tick
 *
 * SimpleObject registers portal-passing objects and sectors itself while the
 * game reports an AI level. Listeners are not counted: a listener removes
 * itself before it goes away.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

// The portal polygons of a mesh, in object space (a geometry answers it).
class IPortalMesh : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidPortalMesh;

    virtual int32_t getPortalCount() = 0;
    // Vertex count of portal i (i below the portal count).
    virtual int32_t getPortalVertexCount(int32_t portal) = 0;
    virtual void getPortalPolygon(int32_t portal, std::vector<Vec3>& out) = 0;
    virtual const Vec3& getPortalVertex(int32_t portal, int32_t vertex) = 0;

protected:
    ~IPortalMesh() = default;
};

// The crossing test of a portal mesh.
class IPortalCollider : public IBase {
public:
    static constexpr uint32_t c_iid = 0x8048a8fd;

    // Whether the segment p0-p1 crosses a portal of the mesh placed at world;
    // reports the crossing nearest to p0 with its portal index, world normal,
    // world point and a parameter that only orders crossings. forward is
    // false for the sector the point is in (leaving), true for sectors it may
    // enter.
    virtual bool collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world,
                         const Vec3& p0, const Vec3& p1, bool forward) = 0;

protected:
    ~IPortalCollider() = default;
};

enum PortalEventKind : int32_t { PEKEnter = 0, PEKExit = 1 };

// One passage, made for a single delivery.
class PortalEvent {
public:
    PortalEvent(int32_t kind, IObject* object, IObject* sector, int32_t portalIndex)
        : m_kind(kind), m_object(object), m_sector(sector), m_portalIndex(portalIndex)
    {
    }
    virtual ~PortalEvent() = default;

    int32_t getKind() const { return m_kind; }
    IObject* getObject() const { return m_object; }
    IObject* getSector() const { return m_sector; }
    int32_t getPortalIndex() const { return m_portalIndex; }

private:
    int32_t m_kind;
    IObject* m_object;
    IObject* m_sector;
    int32_t m_portalIndex;
};

class IPortalListener {
public:
    // The event lives only for the call.
    virtual void onPortalEvent(const PortalEvent& event) = 0;

protected:
    ~IPortalListener() = default;
};

// Component of a sector object (0x7b0fc3fd): the objects inside it.
class ISectorComponent : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidSectorComponent;

    // Appends every member, in address order.
    virtual void getMembers(std::vector<IObject*>& out) = 0;
    virtual void addMember(IObject* object) = 0;
    virtual void removeMember(IObject* object) = 0;

protected:
    ~ISectorComponent() = default;
};

// Component of a tracked object (0xeaa654fb): its passing point and sector.
class IPortalPassingComponent : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidPortalPassingComponent;

    // Not counted; null outside every sector.
    virtual IObject* getCurrentSector() = 0;
    virtual void setCurrentSector(IObject* sector) = 0;
    // In object space.
    virtual const Vec3& getPassingPosition() = 0;

protected:
    ~IPortalPassingComponent() = default;
};

class IPortalManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0xe140c2fb;

    // Starts tracking the object's passing point (object space).
    virtual void addObject(IObject* object, const Vec3& passingPosition) = 0;
    virtual void removeObject(IObject* object) = 0;
    virtual void addSector(IObject* object) = 0;
    virtual void removeSector(IObject* object) = 0;
    virtual void addListener(int32_t kind, IPortalListener* listener) = 0;
    virtual void removeListener(int32_t kind, IPortalListener* listener) = 0;
    // False when the object is not tracked.
    virtual bool addObjectListener(int32_t kind, IObject* object, IPortalListener* listener) = 0;
    virtual bool removeObjectListener(int32_t kind, IObject* object, IPortalListener* listener) = 0;
    // False when the object is no sector.
    virtual bool addSectorListener(int32_t kind, IObject* sector, IPortalListener* listener) = 0;
    virtual bool removeSectorListener(int32_t kind, IObject* sector, IPortalListener* listener) = 0;
    // One tick of tracking; the length is not read.
    virtual void updatePassing(float dt) = 0;
    // Draws the portals as lines while showStats is set.
    virtual void drawDebug() = 0;
    virtual bool getShowStats() = 0;
    virtual void setShowStats(bool on) = 0;
    virtual int32_t getDebugLevel() = 0;
    virtual void setDebugLevel(int32_t level) = 0;

protected:
    virtual ~IPortalManager() = default;
};

// The portal module's singleton "PortalManager"; null until the engine creates it.
extern IPortalManager* portalManager;

} // namespace tovi::kov2::world
