/*
 * The portal manager (IPortalManager.h): tracked objects with their last
 * position, the sectors, the manager's own listeners and its two debugging
 * settings. Lines of drawDebug go to the renderer's line drawer, or to the
 * line sink set with setPortalLineSink.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/World/IPortalManager.h"
#include "Engine/WorldObjTemplPortal/PortalComponents.h"

namespace tovi::kov2::world {

// Receives one debug line (world space, the line drawer's colour format).
using PortalLineSink = void (*)(const Vec3& from, const Vec3& to, uint32_t colour);
// Replaces the renderer's line drawer (null: the drawer again); returns the sink set before.
PortalLineSink setPortalLineSink(PortalLineSink sink);

class PortalManager final : public RefCounted<IPortalManager> {
public:
    static constexpr uint32_t c_classId = 283933184;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.PortalManager.Standard";

    // Line colours of drawDebug.
    static constexpr uint32_t c_sectorOutline = 0xffff;
    static constexpr uint32_t c_sectorNormal = 0x88ffff;
    static constexpr uint32_t c_objectOutline = 0xff00ff;
    static constexpr uint32_t c_objectNormal = 0xff88ff;

    PortalManager() = default;

    void addObject(IObject* object, const Vec3& passingPosition) override;
    void removeObject(IObject* object) override;
    void addSector(IObject* object) override;
    void removeSector(IObject* object) override;
    void addListener(int32_t kind, IPortalListener* listener) override { m_listeners.add(kind, listener); }
    void removeListener(int32_t kind, IPortalListener* listener) override { m_listeners.remove(kind, listener); }
    bool addObjectListener(int32_t kind, IObject* object, IPortalListener* listener) override;
    bool removeObjectListener(int32_t kind, IObject* object, IPortalListener* listener) override;
    bool addSectorListener(int32_t kind, IObject* sector, IPortalListener* listener) override;
    bool removeSectorListener(int32_t kind, IObject* sector, IPortalListener* listener) override;
    void updatePassing(float dt) override;
    void drawDebug() override;
    bool getShowStats() override { return m_showStats; }
    void setShowStats(bool on) override { m_showStats = on; }
    int32_t getDebugLevel() override { return m_debugLevel; }
    void setDebugLevel(int32_t level) override { m_debugLevel = level; }

    bool isTracked(IObject* object) const { return m_portalMap.count(object) != 0; }
    bool isSector(IObject* object) const { return m_sectors.count(object) != 0; }

private:
    ~PortalManager() override;

    struct Tracked {
        Vec3 lastPosition;
        PortalPassingComponent* component;
    };

    struct Crossing {
        int32_t portalIndex;
        Vec3 normal;
        Vec3 point;
        IObject* sector;
        SectorComponent* sectorComponent;
        float hitParameter;
    };

    // The crossing of the path with the sector's portals nearest to from,
    // appended to m_crossings; false when there is none.
    bool checkAddPortalCollision(IObject* sector, const Vec3& from, const Vec3& to, bool forward);
    void trackObject(IObject* object, Tracked& record);
    // Applies one crossing: members, current sector, events.
    void pass(IObject* object, PortalPassingComponent* component, const Crossing& crossing, const Vec3& direction);
    void drawPortals(PortalLineSink sink, IObject* object, uint32_t outline, uint32_t normal);

    std::map<IObject*, Tracked> m_portalMap;
    bool m_updating = false;
    // Each with the component's creation reference.
    std::map<IObject*, SectorComponent*> m_sectors;
    PortalListenerSets m_listeners;
    bool m_showStats = false;
    int32_t m_debugLevel = 0;
    std::vector<Crossing> m_crossings;
};

} // namespace tovi::kov2::world
