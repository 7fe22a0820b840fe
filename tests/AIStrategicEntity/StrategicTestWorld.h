/*
 * A strategic area world the tests set up: bots with the unit facts given,
 * the objects every rectangle query returns, control points that a test may
 * remove, and a record of bookings, drops and orders.
 */
#pragma once

#include <map>
#include <vector>

#include "AI/AILandingZone.h"
#include "AIStrategicEntity/AIStrategicObject.h"
#include "AIStrategicEntity/StrategicAreaWorld.h"
#include "AIUtils/BoxTools.h"

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::tw;

// Installed as the area world for as long as it lives. The destructor installs null and not an
// earlier world, so only one may exist at a time, and it has to outlive the areas that call it.
class StrategicTestWorld final : public IStrategicAreaWorld {
public:
    struct Point {
        Vec2 position;
        int32_t team;
    };

    StrategicTestWorld() { AI::setStrategicAreaWorld(this); }
    ~StrategicTestWorld() override { AI::setStrategicAreaWorld(nullptr); }

    // A unit on foot with both strategic strengths s, of vehicle type 0.
    void addSoldier(int32_t botId, float s)
    {
        // Calling this again with the same id replaces the unit.
        StrategicUnit unit;
        unit.isUnit = true;
        unit.strategicStrengths = {s, s};
        bots[botId] = unit;
    }

    bool getBotUnit(int32_t botId, StrategicUnit& unit) override
    {
        // For an unknown bot the answer is false and the unit passed in is left untouched.
        auto found = bots.find(botId);
        if (found == bots.end())
            return false;
        unit = found->second;
        return true;
    }
    void collectObjects(int32_t, const Vec2&, const Vec2&, std::vector<StrategicObjectFacts>& out) override
    {
        // Adds to the caller's list without clearing it. The side and the rectangle are ignored,
        // so with several areas in a test each of them sees the same objects.
        out.insert(out.end(), objects.begin(), objects.end());
    }
    int32_t findControlPoint(const Vec2& min, const Vec2& max) override
    {
        // The index is the place in the points list, and the first point inside the box wins.
        // Removing a point moves the later ones down by one.
        for (size_t i = 0; i < points.size(); ++i)
            if (AI::isPointInBox(points[i].position, min, max))
                return int32_t(i);
        return -1;
    }
    bool getControlPointPosition(int32_t index, Vec2& position) override
    {
        // An index kept from before a point was removed may now lie past the end. It is answered
        // with false, and the position stays as it was.
        if (index < 0 || size_t(index) >= points.size())
            return false;
        position = points[size_t(index)].position;
        return true;
    }
    int32_t getControlPointTeam(int32_t index) override
    {
        // A point that no longer exists belongs to team 0.
        return index >= 0 && size_t(index) < points.size() ? points[size_t(index)].team : 0;
    }
    float getTerrainHeight(float, float) override { return 0.0f; }
    bool isValidPosition(int32_t, const Vec2&) override { return validPositions; }
    float getAITime() override { return 0.0f; }
    int32_t getLastOrderedArea(int32_t, int32_t botId) override
    {
        auto found = lastOrdered.find(botId);
        return found != lastOrdered.end() ? found->second : -1;
    }
    void recordBooking(int32_t side, AIStrategicObject& source, AIStrategicObject& target, int32_t botId,
                       bool attackers) override
    {
        // Besides recording, this moves the bot from the source's available units to the target's
        // assigned units. Counts taken from the areas afterwards therefore show the booking.
        source.getAvailableUnits(attackers, side).erase(botId);
        target.getAssignedUnits(side).insert(botId);
        booked.push_back(botId);
    }
    // Only recorded: the assigned units of the object stay as they are, unlike in recordBooking.
    void dropAssignedBot(int32_t, AIStrategicObject&, int32_t botId) override { dropped.push_back(botId); }
    // Side and area go into one number: side 2 with area 1 gives 201. This stays unambiguous for
    // area indices below 100.
    void releaseAreaBots(int32_t side, int32_t areaIndex) override { released.push_back(side * 100 + areaIndex); }
    void orderGotoAreas(int32_t botId, float radius, int32_t, const std::vector<AreaWaypoint>& waypoints) override
    {
        // All four kinds of order add to this one list, so it shows which bots were ordered and in
        // what sequence, but not by which kind.
        ordered.push_back(botId);
        lastRadius = radius;
        lastWaypoints = waypoints;
    }
    void orderMoveTo(int32_t botId, float radius, float, float, int32_t, const std::vector<Vec3>&) override
    {
        ordered.push_back(botId);
        // The waypoints are not touched here, so lastWaypoints may still hold those of an earlier
        // orderGotoAreas.
        lastRadius = radius;
    }
    void orderBeachLanding(int32_t botId, const AILandingZone& zone, float, int32_t) override
    {
        ordered.push_back(botId);
        // The name is copied, so it can be checked after the zone is gone. Landing orders leave
        // lastRadius as it was.
        landedAt = zone.getName();
    }
    void orderMoveToBeachLanding(int32_t botId, const AILandingZone& zone, float, int32_t, int32_t,
                                 const std::vector<AreaWaypoint>&) override
    {
        ordered.push_back(botId);
        landedAt = zone.getName();
    }

    std::map<int32_t, StrategicUnit> bots;
    std::vector<StrategicObjectFacts> objects;
    std::vector<Point> points;
    std::map<int32_t, int32_t> lastOrdered;
    // One answer for every position and every vehicle.
    bool validPositions = true;
    std::vector<int32_t> booked, dropped, released, ordered;
    std::vector<AreaWaypoint> lastWaypoints;
    float lastRadius = 0.0f;
    std::string landedAt;
};

// A unit of the team with the six battle strengths q / 6 each.
inline StrategicObjectFacts unitOfTeam(int32_t team, float q = 6.0f, bool airborne = false)
{
    // With the default q of 6 each of the six battle strengths is 1, with 12 each is 2. The
    // strategic strengths stay at 1 whatever q is.
    StrategicObjectFacts facts;
    facts.value = 1.0f;
    facts.isUnit = true;
    facts.unitCheck = true;
    facts.team = team;
    facts.isAirborne = airborne;
    facts.battleStrengths.fill(q / 6.0f);
    facts.strategicStrengths = {1.0f, 1.0f};
    return facts;
}

} // namespace halvo::test
