/*
 * Waypoints tell a bot where to go next and how pressing the move is, from 0 for no need to 1 for
 * full. getUrgency does the work: it measures the distance to the front of the route, drops or
 * rotates reached points and raises m_changed, while getGoal only reads the result. A new goal
 * therefore shows only after getUrgency has run. Landing waypoints aim at a zone that is looked up
 * at each use, and m_near decides between its approach point and its beach point.
 */
#include "AIBot/Waypoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

// Height is ignored. The result is squared, so limits compared with it must be squared too.
float routeDistanceSquared(const kov2::Vec3& a, const kov2::Vec3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The reach within which a route point counts as reached: the route's
// radius rounded up plus the bot's own arrival radius, squared.
float reachSquared(float radius, float arrivalRadius)
{
    // With radius 5.2 and arrival radius 1.5 the reach is 6 + 1.5 = 7.5, and 56.25 is returned.
    const float reach = std::ceil(radius) + arrivalRadius;
    return reach * reach;
}

} // namespace

WPAreaRoute::WPAreaRoute(float radius, int32_t value, std::deque<RoutePoint> route)
    : m_radius(std::max(5.0f, radius)), m_value(value), m_route(std::move(route))
{
}

// The route must not be empty. The unreachable mark belonged to the dropped point, so it is
// cleared to give the next one a fresh try.
void WPAreaRoute::dropFirst()
{
    m_route.pop_front();
    m_changed = 1;
    m_unreachable = 0;
}

float WPAreaRoute::getUrgency(const kov2::Vec3& p, float arrivalRadius)
{
    if (m_route.empty()) {
        m_finished = 1;
        return 0.0f;
    }
    const float b = reachSquared(m_radius, arrivalRadius);
    const float e = routeDistanceSquared(p, m_route.front().position);
    // No strategic areas exist: every point is one without an area.
    if (m_route.size() > 1) {
        // An unreachable point in the middle of the route is skipped as if reached. At most one
        // point goes per call, and the urgency stays 1 because another point follows.
        if (e < b || m_unreachable != 0)
            dropFirst();
        return 1.0f;
    }
    // The last point is not removed, so getGoal still returns it after arrival.
    if (e < b) {
        m_unreachable = 0;
        m_finished = 1;
        return 0.0f;
    }
    // An unreachable last point has no successor to skip to. The urgency drops to 0 and the mark
    // stays set.
    const float k = m_unreachable != 0 ? 0.0f : 1.0f;
    // The route counts as finished from about 1.41 times the reach, while the urgency is still
    // above 0 and the bot goes on closing in.
    m_finished = 2.0f * b > e ? 1 : 0;
    // The urgency fades from 1 at twice the reach to 0.25 at its edge. With radius 5 and arrival
    // radius 0, b is 25; at a squared distance of 40 the result is 40 / 100 = 0.4, and the route
    // is already finished since 50 > 40.
    return k * std::max(0.1f, std::min(1.0f, e / (4.0f * b)));
}

bool WPAreaRoute::getGoal(kov2::Vec3& goal) const
{
    if (m_route.empty())
        return false;
    goal = m_route.front().position;
    return true;
}

WPPatrol::WPPatrol(float radius, int32_t value, std::deque<RoutePoint> route)
    : m_radius(std::max(5.0f, radius)), m_value(value), m_route(std::move(route))
{
    // getUrgency and getGoal read the front without a test, so the route must hold at least one
    // point.
    if (m_route.empty())
        m_route.push_back({});
}

float WPPatrol::getUrgency(const kov2::Vec3& p, float)
{
    if (m_unreachable != 0)
        return 0.0f;
    // Unlike the area route, this distance includes height, and the arrival radius plays no part.
    if (p.vectorTo(m_route.front().position).lengthSquared() < m_radius * m_radius) {
        // The reached point moves to the back, so A B C becomes B C A and the patrol never runs
        // out. A patrol of one point keeps its goal but raises m_changed at every call within the
        // radius.
        m_route.push_back(m_route.front());
        m_route.pop_front();
        m_changed = 1;
    }
    return 1.0f;
}

bool WPPatrol::getGoal(kov2::Vec3& goal) const
{
    goal = m_route.front().position;
    return true;
}

// The radius is taken as given, without the minimum of 5 that the ground routes apply.
WPMoveTo::WPMoveTo(float radius, float heightTolerance, int32_t first, int32_t second, std::deque<RoutePoint> route)
    : m_radius(radius), m_heightTolerance(heightTolerance), m_first(first), m_second(second), m_route(std::move(route))
{
}

float WPMoveTo::getUrgency(const kov2::Vec3& p, float)
{
    if (m_unreachable != 0)
        return 0.0f;
    if (m_route.empty()) {
        m_finished = 1;
        return 0.0f;
    }
    const kov2::Vec3& first = m_route.front().position;
    const float d = routeDistanceSquared(p, first);
    const float h = (p.y - first.y) * (p.y - first.y);
    const float m2 = m_radius * m_radius, t2 = m_heightTolerance * m_heightTolerance;
    // Within both limits the urgency falls towards 0 at the point itself: with radius 10 and
    // tolerance 5, d = 25 and h = 4 give 29 / 125 = 0.232. The divisor cannot be 0 there, since d
    // < m2 requires m2 to be positive.
    if (m_route.size() == 1)
        return d < m2 && h < t2 ? (d + h) / (m2 + t2) : 1.0f;
    // A point the aircraft moves away from is passed, even if it never came near.
    if ((d < m2 && h < t2) || d > m_lastDistance) {
        m_route.pop_front();
        m_changed = 1;
    }
    m_lastDistance = d;
    return d < m2 && t2 < h ? (d + h) / (t2 + m2) : 1.0f;
}

bool WPMoveTo::getGoal(kov2::Vec3& goal) const
{
    if (m_route.empty())
        return false;
    goal = m_route.front().position;
    return true;
}

WPPatrol3d::WPPatrol3d(float radius, float heightTolerance, float value, float further, std::deque<RoutePoint> route)
    : m_radius(radius), m_heightTolerance(heightTolerance), m_value(value), m_further(further),
      m_route(std::move(route))
{
    if (m_route.empty())
        m_route.push_back({});
}

float WPPatrol3d::getUrgency(const kov2::Vec3& p, float)
{
    if (m_unreachable != 0)
        return 0.0f;
    const kov2::Vec3& first = m_route.front().position;
    // Horizontal distance and height are tested apart, so the reached space is an upright
    // cylinder, where WPPatrol uses a sphere.
    if (m_radius * m_radius > routeDistanceSquared(p, first) && std::fabs(p.y - first.y) < m_heightTolerance) {
        m_route.push_back(m_route.front());
        m_route.pop_front();
        m_changed = 1;
    }
    return 1.0f;
}

bool WPPatrol3d::getGoal(kov2::Vec3& goal) const
{
    goal = m_route.front().position;
    return true;
}

namespace {
AI::LandingZoneFinder s_zoneFinder = nullptr;
constexpr const char* c_waypointSource = "AIBot\\Waypoint";
} // namespace

namespace AI {
void setLandingZoneFinder(LandingZoneFinder finder) { s_zoneFinder = finder; }
// Until a finder is set no zone is found, and landing waypoints then answer their zone questions
// with urgency 0 and no goal.
const WaypointLandingZone* findLandingZone(int32_t id) { return s_zoneFinder != nullptr ? s_zoneFinder(id) : nullptr; }
} // namespace AI

WPLanding::WPLanding(int32_t vehicle, int32_t zoneId, std::string zoneName, int32_t value)
    : m_vehicle(vehicle), m_zoneId(zoneId), m_zoneName(std::move(zoneName)), m_value(value)
{
}

const WaypointLandingZone* WPLanding::getLandingZone() const
{
    // The zone is looked up afresh instead of keeping a pointer to it. The name must match as
    // well, so another zone under the same id counts as none.
    const WaypointLandingZone* zone = AI::findLandingZone(m_zoneId);
    return zone != nullptr && zone->getName() == m_zoneName ? zone : nullptr;
}

// Must run before zoneGoal, which relies on m_near. When the zone is missing, m_near and
// m_distance keep their last values.
bool WPLanding::measureZone(const kov2::Vec3& p, float nearLimit)
{
    const WaypointLandingZone* zone = getLandingZone();
    if (zone == nullptr)
        return false;
    const float d = zone->squaredDistance(p);
    // The limit is compared with a squared distance, so 10 is met at about 3.16 units. A limit of
    // 0 asks for a distance of exactly 0.
    const uint8_t near = (nearLimit > 0.0f ? d < nearLimit : d == 0.0f) ? 1 : 0;
    // Set on a change and cleared only by the plan that follows it, so a
    // change is never lost to a later update.
    if (near != m_near)
        m_changed = 1;
    m_near = near;
    m_distance = near != 0 ? 0.0f : d;
    return true;
}

bool WPLanding::zoneGoal(kov2::Vec3& goal, const std::string& approachFailure) const
{
    const WaypointLandingZone* zone = getLandingZone();
    if (zone == nullptr)
        return false;
    kov2::Vec2 point;
    const bool worked = m_near != 0 ? zone->getBeachPoint(m_vehicle, point) : zone->getApproachPoint(m_vehicle, point, 10.0f);
    if (!worked)
        kov2::DebugMessage(kov2::DTAssert, c_waypointSource, __LINE__, "worked")
            << (m_near != 0 ? "No beaching position found for vehicle " + std::to_string(m_vehicle) : approachFailure);
    // The goal is written even when no point was found, so callers must go by the return value.
    // The 2D point's y is the world's z.
    goal = kov2::Vec3(point.x, 0.0f, point.y);
    return worked;
}

float WPBeachLanding::getUrgency(const kov2::Vec3& p, float)
{
    if (m_unreachable != 0)
        return 0.0f;
    return measureZone(p, 0.0f) ? 1.0f : 0.0f;
}

bool WPBeachLanding::getGoal(kov2::Vec3& goal) const
{
    return zoneGoal(goal, "No approach position found for vehicle " + std::to_string(m_vehicle));
}

WPMoveToBeachLanding::WPMoveToBeachLanding(int32_t vehicle, float radius, int32_t value, int32_t zoneId,
                                           std::string zoneName, std::deque<RoutePoint> route)
    : WPLanding(vehicle, zoneId, std::move(zoneName), value), m_radius(std::max(5.0f, radius)),
      m_route(std::move(route))
{
}

float WPMoveToBeachLanding::getUrgency(const kov2::Vec3& p, float arrivalRadius)
{
    if (!m_route.empty()) {
        // No strategic areas exist: every point is one without an area.
        if (routeDistanceSquared(p, m_route.front().position) < reachSquared(m_radius, arrivalRadius) ||
            m_unreachable != 0) {
            m_route.pop_front();
            m_changed = 1;
            m_unreachable = 0;
        }
        // When the last route point has just gone, the same call goes on to measure the zone, so
        // m_near is set before getGoal turns to the zone.
        if (!m_route.empty())
            return 1.0f;
    }
    return measureZone(p, 10.0f) ? 1.0f : 0.0f;
}

bool WPMoveToBeachLanding::getGoal(kov2::Vec3& goal) const
{
    if (!m_route.empty()) {
        goal = m_route.front().position;
        return true;
    }
    // This lookup only serves the failure text, which is built before zoneGoal makes its own
    // check. The stored name stands in for a missing zone.
    const WaypointLandingZone* zone = getLandingZone();
    return zoneGoal(goal, "No approach position found for vehicle " + std::to_string(m_vehicle) +
                              " in landing zone " + (zone != nullptr ? zone->getName() : m_zoneName));
}

float WPPosition::getUrgency(const kov2::Vec3& p, float)
{
    // The waypoint follows the bot itself: it takes over the current position at each call and
    // never asks for a move.
    m_position = p;
    m_changed = 1;
    return 0.0f;
}

namespace AI {

void listWaypointPoints(const Waypoint& waypoint, std::list<kov2::Vec3>& points)
{
    const std::deque<RoutePoint>* route = nullptr;
    // The casts are unchecked, so getKind must name the object's real class. Kinds without a route
    // add nothing.
    switch (waypoint.getKind()) {
    case Waypoint::KAreaRoute:
        route = &static_cast<const WPAreaRoute&>(waypoint).getRoute();
        break;
    case Waypoint::KPatrol:
        route = &static_cast<const WPPatrol&>(waypoint).getRoute();
        break;
    case Waypoint::KMoveToBeachLanding:
        route = &static_cast<const WPMoveToBeachLanding&>(waypoint).getRoute();
        break;
    case Waypoint::KMoveTo:
        route = &static_cast<const WPMoveTo&>(waypoint).getRoute();
        break;
    case Waypoint::KPatrol3d:
        route = &static_cast<const WPPatrol3d&>(waypoint).getRoute();
        break;
    default:
        return;
    }
    // Points are appended to what the list already holds. A patrol starts with its current target,
    // as its route has been rotated, and a beach landing lists its route without the zone.
    for (const RoutePoint& point : *route)
        points.push_back(point.position);
}

} // namespace AI

} // namespace tovi::tw
