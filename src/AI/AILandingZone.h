/*
 * Landing zones: named rectangles of the ground plane on a coast, each with
 * the edge that faces the sea. Level scripts create them (console object
 * AILandingZone), strategic areas attach them by name, and landing craft
 * head for a beach point and drop their load at a landing point inside the
 * land-side edge. Points are (x, z) pairs held in a Vec2.
 *
 *     AILandingZoneManager* zones = AILandingZoneManager::getInstance();
 *     zones->createLandingZone("North", Vec2(10, 5), Vec2(2, 8), ai::LZZMax);
 *     if (AILandingZone* zone = zones->findZone("North")) zone->getBeachPoint(vehicle, point);
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AIBot/Waypoint.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class AILandingZone final : public WaypointLandingZone {
public:
    // The corners are ordered per axis: min holds the smaller x and z.
    AILandingZone(std::string name, int32_t id, const kov2::Vec2& a, const kov2::Vec2& b,
                  ai::LandingZoneDirection direction);

    const kov2::Vec2& getMinCorner() const override { return m_min; }
    const kov2::Vec2& getMaxCorner() const override { return m_max; }
    // The setters take the corner as given.
    void setMinCorner(const kov2::Vec2& corner) { m_min = corner; }
    void setMaxCorner(const kov2::Vec2& corner) { m_max = corner; }
    ai::LandingZoneDirection getBeachDirection() const { return m_direction; }
    void setBeachDirection(ai::LandingZoneDirection direction) { m_direction = direction; }
    const std::string& getName() const override { return m_name; }
    int32_t getId() const { return m_id; }

    // Borders included.
    bool containsPosition(const kov2::Vec2& p) const;
    bool containsPosition(const kov2::Vec3& p) const { return containsPosition(kov2::Vec2(p.x, p.z)); }
    // 0 inside; else the squared distance to where the ray from the
    // rectangle's middle towards p leaves the rectangle.
    float squaredDistance(const kov2::Vec2& p) const;
    float squaredDistance(const kov2::Vec3& p) const override { return squaredDistance(kov2::Vec2(p.x, p.z)); }
    // A random point on the sea-side edge.
    bool getBeachPoint(int32_t vehicle, kov2::Vec2& out) const override;
    // A random point offset inside the land-side edge that the vehicle may
    // stand on: up to 20 draws; false after 20 refusals, out then holds one
    // further, untested draw.
    bool getLandingPoint(int32_t vehicle, kov2::Vec2& out, float offset) const;
    // As the landing point, on the line the distance inside the beach edge.
    bool getApproachPoint(int32_t vehicle, kov2::Vec2& out, float distance) const override;
    // A random point offset inside the edge of the direction; an undefined
    // direction has no edge and gives a point anywhere in the rectangle.
    kov2::Vec2 edgePoint(int32_t direction, float offset) const;

private:
    // Up to 20 draws on the edge line of the direction that the path
    // finding accepts for the vehicle.
    bool validEdgePoint(int32_t direction, int32_t vehicle, kov2::Vec2& out, float offset) const;

    kov2::Vec2 m_min;
    kov2::Vec2 m_max;
    ai::LandingZoneDirection m_direction;
    std::string m_name;
    int32_t m_id;
};

class AILandingZoneManager {
public:
    AILandingZoneManager();
    virtual ~AILandingZoneManager();
    AILandingZoneManager(const AILandingZoneManager&) = delete;
    AILandingZoneManager& operator=(const AILandingZoneManager&) = delete;

    static AILandingZoneManager* getInstance() { return s_instance; }

    // Deletes every zone; no zone is active afterwards.
    virtual bool clearAll();
    // The new zone's id is the zone count; it is appended and made active.
    // A taken name is reported and keeps naming the older zone.
    void createLandingZone(const std::string& name, const kov2::Vec2& a, const kov2::Vec2& b,
                           ai::LandingZoneDirection direction);
    // The named zone becomes active and its name is returned; an unknown
    // name leaves none active and returns the inactive text.
    std::string setActiveZone(const std::string& name);
    // The inactive text when none is active.
    std::string getActiveZoneName() const;
    AILandingZone* getActiveLandingZone() const { return m_active; }
    // Null for an index outside the list.
    AILandingZone* getZone(int32_t index) const;
    AILandingZone* findZone(const std::string& name) const;
    // The first zone in creation order that contains the position.
    bool findZoneContaining(const kov2::Vec3& position, AILandingZone*& zone) const;
    // "<name> <min> <max> <direction number>\n" per zone in creation order.
    std::string listZones() const;
    int32_t getZoneCount() const { return int32_t(m_zones.size()); }

    static constexpr const char* c_inactiveText = "No valid zone is active";

private:
    static AILandingZoneManager* s_instance;
    std::vector<std::unique_ptr<AILandingZone>> m_zones;
    std::map<std::string, AILandingZone*> m_byName;
    AILandingZone* m_active = nullptr;
};

} // namespace tovi::tw
