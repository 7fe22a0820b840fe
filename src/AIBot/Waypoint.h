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
 */
#pragma once

#include <cstdint>
#include <deque>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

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

private:
    float m_radius;
    float m_heightTolerance;
    float m_value;
    float m_further;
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

} // namespace tovi::tw
