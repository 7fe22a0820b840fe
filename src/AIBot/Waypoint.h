/*
 * Where a bot has been told to go. A bot holds one waypoint; the move-to
 * behaviour asks it every update for its urgency at the bot's position, its
 * goal and its kind, and rebuilds its plan when the changed flag is set.
 * Routes shrink as their points are reached, patrols cycle for ever, the
 * position waypoint follows the bot.
 *
 *     auto wp = std::make_unique<WPAreaRoute>(radius, 1, std::deque<RoutePoint>{{goal, -1}});
 *     float urgency = wp->getUrgency(botPosition, arrivalRadius);
 *
 * The strategic areas a route point may name are not in the AI yet: every
 * area index reads as none.
 *
 * Landing waypoints (kinds 3 and 4) name their landing zone by id and look
 * it up at use through the finder the AI installs: a level may clear its
 * zones at any time, and a waypoint whose zone is gone is not urgent.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <utility>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

// What a landing waypoint asks of its landing zone; the AI's zones answer.
class WaypointLandingZone {
public:
    virtual ~WaypointLandingZone() = default;
    // 0 inside the rectangle, else the squared distance to where the ray
    // from its middle towards p leaves it.
    virtual float squaredDistance(const kov2::Vec3& p) const = 0;
    // A point on the beach edge.
    virtual bool getBeachPoint(int32_t vehicle, kov2::Vec2& out) const = 0;
    // A point the vehicle may be at, the distance inside the beach edge;
    // false when none was found (out then holds the last draw).
    virtual bool getApproachPoint(int32_t vehicle, kov2::Vec2& out, float distance) const = 0;
    virtual const kov2::Vec2& getMinCorner() const = 0;
    virtual const kov2::Vec2& getMaxCorner() const = 0;
    virtual const std::string& getName() const = 0;
};

namespace AI {
// The landing zone of that id, or null.
using LandingZoneFinder = const WaypointLandingZone* (*)(int32_t id);
void setLandingZoneFinder(LandingZoneFinder finder);
const WaypointLandingZone* findLandingZone(int32_t id);
} // namespace AI

struct RoutePoint {
    kov2::Vec3 position;
    // The strategic area of the point; -1 for none.
    int32_t area = -1;
};

class Waypoint {
public:
    enum Kind : int32_t {
        KAreaRoute = 1,
        KPatrol = 2,
        KBeachLanding = 3,
        KMoveToBeachLanding = 4,
        KMoveTo = 6,
        KPatrol3d = 7,
        KPosition = 8,
    };

    virtual ~Waypoint() = default;
    // How much the bot at p wants to go on; it also advances the route.
    // arrivalRadius is the bot's own (its body's reach).
    virtual float getUrgency(const kov2::Vec3& p, float arrivalRadius) = 0;
    virtual bool getGoal(kov2::Vec3& goal) const = 0;
    virtual int32_t getKind() const = 0;
    void setUnreachable(uint8_t on) { m_unreachable = on; }
    uint8_t isUnreachable() const { return m_unreachable; }
    virtual float getRadius() const = 0;

    uint8_t isChanged() const { return m_changed; }
    void setChanged(uint8_t on) { m_changed = on; }
    uint8_t isFinished() const { return m_finished; }

protected:
    uint8_t m_changed = 1;
    uint8_t m_finished = 0;
    uint8_t m_unreachable = 0;
};

// A route on the ground (kind 1): reached points drop off, the last one finishes it.
class WPAreaRoute final : public Waypoint {
public:
    // The radius is at least 5.
    WPAreaRoute(float radius, int32_t value, std::deque<RoutePoint> route);
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override;
    int32_t getKind() const override { return KAreaRoute; }
    float getRadius() const override { return m_radius; }
    const std::deque<RoutePoint>& getRoute() const { return m_route; }
    // What the creator stored; the route never reads it.
    int32_t getValue() const { return m_value; }

private:
    void dropFirst();
    float m_radius;
    int32_t m_value;
    std::deque<RoutePoint> m_route;
};

// A ground patrol (kind 2): a reached point moves to the end; it never finishes.
class WPPatrol final : public Waypoint {
public:
    // The radius is at least 5; an empty list patrols the origin.
    WPPatrol(float radius, int32_t value, std::deque<RoutePoint> route);
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override;
    int32_t getKind() const override { return KPatrol; }
    float getRadius() const override { return m_radius; }
    const std::deque<RoutePoint>& getRoute() const { return m_route; }
    int32_t getValue() const { return m_value; }

private:
    float m_radius;
    int32_t m_value;
    std::deque<RoutePoint> m_route;
};

// A flying move-to (kind 6): arrival radius m, height tolerance t.
class WPMoveTo final : public Waypoint {
public:
    WPMoveTo(float radius, float heightTolerance, int32_t first, int32_t second, std::deque<RoutePoint> route);
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override;
    int32_t getKind() const override { return KMoveTo; }
    float getRadius() const override { return m_radius; }
    float getHeightTolerance() const { return m_heightTolerance; }
    int32_t getFirstValue() const { return m_first; }
    int32_t getSecondValue() const { return m_second; }
    const std::deque<RoutePoint>& getRoute() const { return m_route; }

private:
    float m_radius;
    float m_heightTolerance;
    int32_t m_first;
    int32_t m_second;
    float m_lastDistance = 1.0e9f;
    std::deque<RoutePoint> m_route;
};

// A flying patrol (kind 7).
class WPPatrol3d final : public Waypoint {
public:
    WPPatrol3d(float radius, float heightTolerance, float value, float further, std::deque<RoutePoint> route);
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override;
    int32_t getKind() const override { return KPatrol3d; }
    float getRadius() const override { return m_radius; }
    float getHeightTolerance() const { return m_heightTolerance; }
    float getFurtherValue() const { return m_further; }
    float getValue() const { return m_value; }
    const std::deque<RoutePoint>& getRoute() const { return m_route; }

private:
    float m_radius;
    float m_heightTolerance;
    float m_value;
    float m_further;
    std::deque<RoutePoint> m_route;
};

// The landing waypoints' common part: the zone (by id, with its name to
// tell a zone made anew under the same id), the vehicle number, and whether
// the vehicle is near the zone, which the boat's plan lands on.
class WPLanding : public Waypoint {
public:
    // Null once the zone is gone.
    const WaypointLandingZone* getLandingZone() const;
    int32_t getVehicle() const { return m_vehicle; }
    uint8_t isNearZone() const { return m_near; }
    // 0 while near, else the squared distance at the last update.
    float getZoneDistance() const { return m_distance; }
    int32_t getValue() const { return m_value; }

protected:
    WPLanding(int32_t vehicle, int32_t zoneId, std::string zoneName, int32_t value);
    // Measures the zone from p; near when the squared distance is below
    // nearLimit (0 for inside only). False without the zone.
    bool measureZone(const kov2::Vec3& p, float nearLimit);
    // The beach point when near, else the approach point 10 inside the zone;
    // the query's failure is reported with the text given.
    bool zoneGoal(kov2::Vec3& goal, const std::string& approachFailure) const;

    int32_t m_vehicle;
    int32_t m_zoneId;
    std::string m_zoneName;
    int32_t m_value;
    uint8_t m_near = 0;
    float m_distance = 0.0f;
};

// A landing on a zone's beach (kind 3): near once inside the zone.
class WPBeachLanding final : public WPLanding {
public:
    WPBeachLanding(int32_t vehicle, int32_t zoneId, std::string zoneName, int32_t value)
        : WPLanding(vehicle, zoneId, std::move(zoneName), value)
    {
    }
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override;
    int32_t getKind() const override { return KBeachLanding; }
    float getRadius() const override { return 10.0f; }
};

// A route on the water, then a landing (kind 4): near within a squared
// distance of 10 of the zone.
class WPMoveToBeachLanding final : public WPLanding {
public:
    // The radius is at least 5.
    WPMoveToBeachLanding(int32_t vehicle, float radius, int32_t value, int32_t zoneId, std::string zoneName,
                         std::deque<RoutePoint> route);
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override;
    int32_t getKind() const override { return KMoveToBeachLanding; }
    float getRadius() const override { return m_radius; }
    const std::deque<RoutePoint>& getRoute() const { return m_route; }

private:
    float m_radius;
    std::deque<RoutePoint> m_route;
};

// The bot's own position (kind 8): never urgent.
class WPPosition final : public Waypoint {
public:
    explicit WPPosition(const kov2::Vec3& position) : m_position(position) {}
    float getUrgency(const kov2::Vec3& p, float arrivalRadius) override;
    bool getGoal(kov2::Vec3& goal) const override
    {
        goal = m_position;
        return true;
    }
    int32_t getKind() const override { return KPosition; }
    float getRadius() const override { return 0.0f; }

private:
    kov2::Vec3 m_position;
};

namespace AI {
// The points the debug display draws for a waypoint: the route of kinds 1,
// 2, 4, 6 and 7 in its order; other kinds list nothing.
void listWaypointPoints(const Waypoint& waypoint, std::list<kov2::Vec3>& points);
} // namespace AI

} // namespace tovi::tw
