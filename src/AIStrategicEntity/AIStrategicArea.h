/*
 * A strategic area: a named rectangle of the level with its per-side state
 * (AIStrategicObject.h), its neighbours, the routes along which a side
 * brings bots in from the areas around it (per side and vehicle group,
 * cached until invalidated), its landing zones, one order position per
 * pathfinding search map, and the orders that send one bot into it.
 *
 * The rectangle runs from the top left corner (smallest x and z) to the
 * corner mirrored about the centre; both corners belong to it. Positions
 * are (x, z) pairs in a Vec2.
 *
 *     AIStrategicArea area("Mid", Vec2(236, 236), Vec2(256, 256), 10.0f);
 *     area.updateForces(1, ownershipChanged);
 *     int32_t booked = 0;
 *     area.gatherForces(1, booked);
 *
 * Everything outside the area goes through the strategic area world
 * (StrategicAreaWorld.h).
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "AI/AIStrategicObjectManager.h"
#include "AIStrategicEntity/AIStrategicObject.h"

namespace tovi::tw {

class AILandingZone;

class AIStrategicArea final : public AIStrategicObject, public IAIStrategicArea {
public:
    // One entry of a side's merged source list: the groups (bits) that
    // reach the area at that cost.
    struct MergedSource {
        uint32_t groups;
        AIStrategicArea* area;
        float cost;
    };
    using Route = std::vector<AIStrategicArea*>;

    AIStrategicArea(std::string name, const kov2::Vec2& topLeft, const kov2::Vec2& centre, float basicTemperature);

    // The factory the manager creates areas with.
    static std::unique_ptr<IAIStrategicArea> make(const std::string& name, const kov2::Vec2& topLeft,
                                                  const kov2::Vec2& centre, float basicTemperature);

    // ---- what the manager and the AI ask ----
    const std::string& getName() const override { return m_name; }
    bool getFirstState() const override { return false; }
    // The value times the attraction of the position for side 1.
    float score(const kov2::Vec3& position, float value) const override;
    bool hasObjectTypeFlag(int32_t type) const override;
    bool isExcludedForSide(int32_t) const override { return false; }
    bool isAllowedVehicleGroup(int32_t group) const override { return isAllowedGroup(group); }
    int32_t getIndex() const override { return m_index; }
    void setIndex(int32_t index) override { m_index = index; }
    int32_t getCategory() const override { return m_category; }
    void setCategory(int32_t category) override { m_category = category; }
    kov2::Vec2 getPosition(int32_t side) const override { return getCentre(side); }
    bool containsPosition(const kov2::Vec3& p) const override { return isInside(kov2::Vec2(p.x, p.z)); }
    void addNeighbour(IAIStrategicArea* area) override;
    void addNeighbourOf(IAIStrategicArea* area) override;
    void removeNeighboursAndLandingZones() override;
    int32_t addObjectTypeFlag(int32_t type) override;
    int32_t setObjectTypeFlags(int32_t mask) override;
    int32_t getObjectTypeFlags() const override { return m_objectTypeFlags; }
    bool setOrderPosition(int32_t vehicle, const kov2::Vec2& position) override;
    kov2::Vec2 getOrderPosition(int32_t vehicle, int32_t side) const override;
    void addObjectiveTemperature(float value) override { m_objectiveTemperature += value; }
    void removeObjectiveTemperature(float value) override;
    void resetPlayState() override;
    float getAttraction(const kov2::Vec3& position, int32_t side) const override;
    // The AI debug display (AIStrategicAreaDebug.cpp).
    void getDebugShapes(std::vector<AreaDebugShape>& shapes) override;
    bool getDebugText(std::vector<std::string>& lines, kov2::Vec3& anchor) override;
    bool isExpelledUnit(int32_t vehicleType) const override { return isExpelled(vehicleType); }
    bool isLandingZoneUnit(int32_t vehicleType) const override;

    // ---- flags, groups and settings ----
    bool hasObjectTypeFlags(int32_t mask) const { return (m_objectTypeFlags & mask) == mask; }
    void removeAllObjectTypeFlags() { m_objectTypeFlags = 0; }
    // Flips the type's bit.
    int32_t removeObjectTypeFlag(int32_t type);
    int32_t addAllowedVehicleGroupByName(const std::string& name);
    int32_t addAllowedVehicleType(int32_t vehicleType);
    bool isAllowedVehicleType(int32_t vehicleType) const;
    int32_t getControlPoint() const { return m_controlPoint; }
    bool isTakeable(int32_t side) const;
    void setTakeable(int32_t side, bool on);
    float getVehicleSearchRadius() const { return m_vehicleSearchRadius; }
    void setVehicleSearchRadius(float radius) { m_vehicleSearchRadius = radius; }
    bool getShowNeighbours() const { return m_showNeighbours; }
    void setShowNeighbours(bool on) { m_showNeighbours = on; }
    float getObjectiveTemperature() const { return m_objectiveTemperature; }
    int32_t getLimit(int32_t) const { return 25; }

    // ---- geometry ----
    bool isInside(const kov2::Vec2& p) const;
    // The centre of both sides; radius and order positions stay.
    bool setPositionCentre(const kov2::Vec2& centre);
    bool setTopLeftCorner(const kov2::Vec2& corner);
    const kov2::Vec2& getTopLeftCorner() const { return m_topLeftCorner; }
    float getWidth(int32_t side) const;
    float getDepth(int32_t side) const;
    kov2::Vec2 getFarCorner(int32_t side) const;
    // Uniform over the rectangle at scale 1; a smaller scale keeps to the
    // part next to the top left corner.
    void randomPosition(int32_t side, float scale, kov2::Vec2& out) const;
    int32_t getOrderPositionCount() const { return int32_t(m_orderPositions.size()); }
    // The radius within distance 1, else radius / distance².
    float getAttractionAtDistance(float distance, int32_t side) const;

    // ---- neighbours ----
    const std::vector<AIStrategicArea*>& getNeighbours() const { return m_neighbours; }
    const std::vector<AIStrategicArea*>& getNeighbourOf() const { return m_neighbourOf; }
    bool isNeighbour(const AIStrategicArea* area) const;
    bool isNeighbourOf(const AIStrategicArea* area) const;
    bool hasNeighbourWithStatus(ai::MapStatus status, int32_t side) const;
    bool hasNeighbourOfWithStatus(ai::MapStatus status, int32_t side) const;

    // ---- landing zones ----
    // The zone's name, or "No zone by that name found" (reported).
    std::string attachLandingZone(const std::string& name);
    std::string listLandingZones() const;
    const std::vector<AILandingZone*>& getLandingZones() const { return m_landingZones; }
    AILandingZone* getLandingZone(int32_t index) const;
    AILandingZone* findLandingZone(int32_t id, int32_t& index) const;
    AILandingZone* nearestLandingZone(const kov2::Vec2& position) const;
    int32_t addLandingZoneUnit(int32_t vehicleType);
    int32_t getLandingZoneUnits() const { return m_landingZoneUnits; }

    // ---- per-side state ----
    // Forces, temperatures and ownership from what stands in the area now.
    void updateForces(int32_t side, bool& ownershipChanged);
    // Scales the side's temperatures by the strategy's row for the side's
    // status (27 entries by object type) and the strategy's modifier of this
    // area, then adds the objective temperature; the side's temperature.
    float applyStrategy(const float* statusModifiers, float specificModifier, int32_t side);
    float getDefenceValue(int32_t side) const;
    float getAttackCost(int32_t side) const;
    float getAttackValue(int32_t side) const;

    // ---- routes and bots ----
    void invalidateRoutes(int32_t side);
    void refreshRoutes(int32_t side);
    const std::vector<MergedSource>& getMergedSources(int32_t side) const;
    // Null when the group has no route from the source.
    const Route* getRoute(int32_t side, int32_t group, const AIStrategicArea* source) const;
    // Sends the bot along the route (source first, this area last; empty: into this area).
    void orderBot(int32_t side, const Route& route, int32_t botId);
    // Books bots from the areas around until the assigned strength meets the
    // required one; count is the number booked.
    bool gatherForces(int32_t side, int32_t& count);
    // Books at most maxCount bots; the number booked.
    int32_t gatherUnits(int32_t maxCount, int32_t side);
    // Releases one bot the area does not need: away before present, weakest
    // first; false only when the requirement exceeds the assigned strength.
    bool dropBot(int32_t side);
    bool reorderPresentBot(int32_t side, int32_t botId);

private:
    struct GroupRoutes {
        std::map<const AIStrategicArea*, Route> routes;
        std::map<const AIStrategicArea*, float> costs;
        std::vector<std::pair<float, AIStrategicArea*>> sorted;
        bool dirty = true;
    };

    int32_t groupCount() const;
    void computeRoutes(int32_t side, int32_t group);
    void lookUpControlPoint();
    // Forgets a control point that left the list or the area.
    void checkControlPoint();
    int32_t gatherBots(int32_t side, int32_t maxCount, bool untilStrong);
    void landingLog(int32_t vehicle, int32_t vehicleType, const std::string& objectName) const;
    kov2::Vec2 randomInside(int32_t side, const char* expression) const;

    kov2::Vec2 m_topLeftCorner;
    std::vector<kov2::Vec2> m_orderPositions;
    std::vector<AIStrategicArea*> m_neighbours;
    std::vector<AIStrategicArea*> m_neighbourOf;
    std::string m_name;
    int32_t m_objectTypeFlags = 0;
    int32_t m_controlPoint = -1;
    std::vector<AILandingZone*> m_landingZones;
    int32_t m_landingZoneUnits = 0;
    std::array<std::vector<GroupRoutes>, 2> m_routes;
    std::array<std::vector<MergedSource>, 2> m_merged;
    std::array<bool, 2> m_takeable{true, true};
    bool m_showNeighbours = false;
    float m_vehicleSearchRadius;
    float m_objectiveTemperature = 0.0f;
};

namespace AI {
// Installs the area factory with the strategic object manager.
void installStrategicAreas();
} // namespace AI

} // namespace tovi::tw
