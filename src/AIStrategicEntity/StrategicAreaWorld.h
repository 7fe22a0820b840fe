/*
 * What the strategic areas ask of the world around them, in one place: the
 * facts of a bot's current unit, the objects inside a rectangle, control
 * points, terrain height and valid positions, the strategic AI of each side
 * (friend and foe, bookings, releases) and the orders handed to bots. The
 * areas never reach bots, information records or the game otherwise, so a
 * test installs a world of its own:
 *
 *     FakeWorld world;
 *     AI::setStrategicAreaWorld(&world);   // null goes back to the AI's own
 *     area.gatherForces(1, count);
 *
 * The default world answers through the bot manager, the information
 * records, the game environment and the pathfinding facade; bookings,
 * drops and releases go through the side's strategic AI (without one they
 * only move bot ids between the areas' sets).
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class AILandingZone;
class AIStrategicObject;

// A bot's current unit as the areas see it.
struct StrategicUnit {
    bool isUnit = false;
    bool isMobile = false;
    bool isAirborne = false;
    bool isPhysical = false;
    std::array<float, 2> strategicStrengths{};
    int32_t vehicleType = 0;   // the AI settings' vehicle type number
    int32_t vehicle = -1;      // the pathfinding vehicle id
    float size = 0.0f;
    kov2::Vec3 position;
    std::string objectName;
};

// One object (or secondary object) found in a rectangle.
struct StrategicObjectFacts {
    float value = 0.0f;
    float weight = 1.0f;
    bool isUnit = false;
    bool unitCheck = false;    // the unit plug-in's check that it counts
    bool isAirborne = false;
    bool isSecondary = false;
    int32_t team = 0;
    int32_t combatType = 0;    // 0 to 5
    std::array<float, 6> battleStrengths{};
    std::array<float, 2> strategicStrengths{};
};

// A waypoint of an order into areas.
struct AreaWaypoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t areaIndex = -1;
};

class IStrategicAreaWorld {
public:
    virtual ~IStrategicAreaWorld() = default;

    // False when the bot does not exist; unit facts of its current equipment.
    virtual bool getBotUnit(int32_t botId, StrategicUnit& unit) = 0;
    // False when the bot does not exist or its equipment is no unit; else the
    // unit's strategic strengths, as getBotUnit gives them. The areas' force
    // sums ask it for every bot each update.
    virtual bool getBotStrengths(int32_t botId, std::array<float, 2>& strengths)
    {
        StrategicUnit unit;
        if (!getBotUnit(botId, unit) || !unit.isUnit)
            return false;
        strengths = unit.strategicStrengths;
        return true;
    }
    // Objects of the unit and other grids of side 0, then of the side, within
    // min..max (borders included), each followed by its secondaries.
    virtual void collectObjects(int32_t side, const kov2::Vec2& min, const kov2::Vec2& max,
                                std::vector<StrategicObjectFacts>& out) = 0;
    // The first control point inside min..max, borders included; -1 for none.
    virtual int32_t findControlPoint(const kov2::Vec2& min, const kov2::Vec2& max) = 0;
    // False once the point is gone (its index left the list).
    virtual bool getControlPointPosition(int32_t index, kov2::Vec2& position) = 0;
    // 0 for none.
    virtual int32_t getControlPointTeam(int32_t index) = 0;
    virtual float getTerrainHeight(float x, float z) = 0;
    virtual bool isValidPosition(int32_t vehicle, const kov2::Vec2& position) = 0;
    virtual float getAITime() = 0;

    // The strategic AI of the side.
    virtual bool isOwnSide(int32_t side, int32_t team) { return team == side; }
    virtual bool isEnemySide(int32_t side, int32_t team) { return team != 0 && team != side; }
    // The area index the bot was last ordered to; -1 for none.
    virtual int32_t getLastOrderedArea(int32_t side, int32_t botId) = 0;
    // Records a booking: the bot leaves the source's available set and is
    // assigned to the target.
    virtual void recordBooking(int32_t side, AIStrategicObject& source, AIStrategicObject& target, int32_t botId,
                               bool attackers) = 0;
    virtual void dropAssignedBot(int32_t side, AIStrategicObject& area, int32_t botId) = 0;
    virtual void releaseAreaBots(int32_t side, int32_t areaIndex) = 0;

    // Orders to bots.
    virtual void orderGotoAreas(int32_t botId, float radius, int32_t mode, const std::vector<AreaWaypoint>& waypoints) = 0;
    virtual void orderMoveTo(int32_t botId, float radius, float height, float speed, int32_t mode,
                             const std::vector<kov2::Vec3>& positions) = 0;
    virtual void orderBeachLanding(int32_t botId, const AILandingZone& zone, float size, int32_t vehicle) = 0;
    virtual void orderMoveToBeachLanding(int32_t botId, const AILandingZone& zone, float radius, int32_t vehicle,
                                         int32_t mode, const std::vector<AreaWaypoint>& waypoints) = 0;
};

namespace AI {
// The installed world, or the AI's own.
IStrategicAreaWorld& strategicAreaWorld();
void setStrategicAreaWorld(IStrategicAreaWorld* world);
} // namespace AI

} // namespace tovi::tw
