/*
 * The level's strategic areas: the one registry that creates them by name
 * (through the factory the strategic entity library installs), gives each
 * its index, sorts them into named categories, keeps the active area that
 * the area console commands edit, wires neighbours, checks order positions
 * with the pathfinding facade and ties the level's objectives to areas.
 * Bots, behaviours, the environment and the strategic AI ask it for areas;
 * until a level makes some, every query answers none.
 *
 *     if (auto* manager = AIStrategicObjectManager::getInstance())
 *         if (IAIStrategicArea* area = manager->findBestArea(position, value)) ...
 *
 * Sides are 1 and 2.
 */
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

// A shape of an area's debug drawing: a band of the width along the points,
// or, without points, a circle.
struct AreaDebugShape {
    std::list<kov2::Vec3> points;
    kov2::Vec3 centre;
    float radius = 0.0f;
    uint32_t colour = 0;
    float width = 0.0f;
};

// What the AI asks of a strategic area; positions are (x, z) in a Vec2.
class IAIStrategicArea {
public:
    virtual ~IAIStrategicArea() = default;
    virtual const std::string& getName() const = 0;
    // 0 for an area; other strategic objects answer otherwise.
    virtual int32_t getObjectClass() const { return 0; }
    // True makes getOpenArea skip the area and lets findBestAreaFor ignore
    // the vehicle groups.
    virtual bool getFirstState() const = 0;
    virtual float score(const kov2::Vec3& position, float value) const = 0;
    virtual bool hasObjectTypeFlag(int32_t flag) const = 0;
    virtual bool isExcludedForSide(int32_t side) const = 0;
    virtual bool isAllowedVehicleGroup(int32_t group) const = 0;
    // The area's per-side figures 1 to 5 that the strategic AI keeps; the
    // neutral ones (1 for the second, else 0) until it keeps them.
    virtual float getFigure(int32_t figure, int32_t /*side*/) const { return figure == 2 ? 1.0f : 0.0f; }

    virtual int32_t getIndex() const { return -1; }
    virtual void setIndex(int32_t) {}
    virtual int32_t getCategory() const { return -1; }
    virtual void setCategory(int32_t) {}
    virtual kov2::Vec2 getPosition(int32_t) const { return kov2::Vec2(); }
    virtual bool containsPosition(const kov2::Vec3&) const { return false; }
    // Appends: this area names the other as neighbour, or is named by it.
    virtual void addNeighbour(IAIStrategicArea*) {}
    virtual void addNeighbourOf(IAIStrategicArea*) {}
    // Empties the neighbour list and the landing-zone list.
    virtual void removeNeighboursAndLandingZones() {}
    // The new mask.
    virtual int32_t addObjectTypeFlag(int32_t type) { return type; }
    virtual int32_t setObjectTypeFlags(int32_t mask) { return mask; }
    virtual int32_t getObjectTypeFlags() const { return 0; }
    // False for a vehicle id outside the search maps.
    virtual bool setOrderPosition(int32_t, const kov2::Vec2&) { return false; }
    virtual kov2::Vec2 getOrderPosition(int32_t /*vehicle*/, int32_t side) const { return getPosition(side); }
    virtual void addObjectiveTemperature(float) {}
    virtual void removeObjectiveTemperature(float) {}
    // A map restart: statuses back to their initial values, no available
    // attackers or defenders, and each side's strategic AI lets the area's bots go.
    virtual void resetPlayState() {}
    virtual float getAttraction(const kov2::Vec3&, int32_t) const { return 0.0f; }
    virtual bool isExpelledUnit(int32_t) const { return false; }
    virtual bool isLandingZoneUnit(int32_t) const { return false; }
    // The AI debug display: the area's outline, links and circles, and its
    // text block with the world point it stands at (false: none).
    virtual void getDebugShapes(std::vector<AreaDebugShape>&) {}
    virtual bool getDebugText(std::vector<std::string>&, kov2::Vec3&) { return false; }
};

namespace AI {
// Makes a strategic area (name, top left corner, centre, basic temperature);
// the strategic entity library installs it. Null when none is installed.
using StrategicAreaFactory = std::unique_ptr<IAIStrategicArea> (*)(const std::string& name, const kov2::Vec2& topLeft,
                                                                   const kov2::Vec2& centre, float basicTemperature);
void setStrategicAreaFactory(StrategicAreaFactory factory);
StrategicAreaFactory getStrategicAreaFactory();
} // namespace AI

class AIStrategicObjectManager {
public:
    AIStrategicObjectManager();
    virtual ~AIStrategicObjectManager();
    AIStrategicObjectManager(const AIStrategicObjectManager&) = delete;
    AIStrategicObjectManager& operator=(const AIStrategicObjectManager&) = delete;

    static AIStrategicObjectManager* getInstance() { return s_instance; }

    // Destroys every area and the categories; objective relations stay.
    virtual bool clear();
    // In name order: each area's play state is reset for a map restart.
    virtual bool resetAreas();

    // A new area by the installed factory, registered and made active; a
    // taken name is reported and leaves no area active.
    bool create(const std::string& name, const kov2::Vec2& topLeft, const kov2::Vec2& centre, float basicTemperature,
                const std::string& categoryName);
    // Takes the area: its index is its place in the list; it goes to the
    // category it names (0 while there are none) and becomes active.
    IAIStrategicArea* addArea(std::unique_ptr<IAIStrategicArea> area, const std::string& categoryName = "");
    bool setActiveArea(const std::string& name);
    IAIStrategicArea* getActiveArea() const { return m_active; }
    std::string getActiveName() const;
    // Reported for an unknown name; null then.
    IAIStrategicArea* getAreaByName(const std::string& name) const;
    const std::vector<IAIStrategicArea*>& getAreas() const { return m_areaList; }
    const std::map<std::string, IAIStrategicArea*>& getAreasByName() const { return m_areasByName; }
    // Null for an index outside the list.
    IAIStrategicArea* getArea(int32_t index) const;
    // Null also when the area's first state query holds.
    IAIStrategicArea* getOpenArea(int32_t index) const;
    // Every area name in name order, one a line.
    std::string list() const;
    bool addNeighbour(const std::string& name);
    void removeAllNeighbours();

    // The highest score above -1 (the first on ties); null without one.
    IAIStrategicArea* findBestArea(const kov2::Vec3& position, float value) const;
    // Among the areas of the side's object type not closed to it, those the
    // vehicle group may use (any with group -1): the highest score above 0.
    IAIStrategicArea* findBestAreaFor(const kov2::Vec3& position, int32_t side, int32_t vehicleGroup,
                                      float value) const;
    // The area of largest attraction above 0 that takes the unit's vehicle
    // type (its group allowed, not expelled, not landing there when the
    // pathfinding vehicle is given); the first on ties.
    IAIStrategicArea* getMostAttractiveArea(const kov2::Vec3& position, int32_t vehicleType, int32_t vehicle,
                                            int32_t side) const;
    IAIStrategicArea* getMostAttractiveAreaOfAll(const kov2::Vec3& position, int32_t side) const;

    // Categories: a repeated name still adds a category and keeps naming the first.
    void createNewCategory(const std::string& name);
    int32_t getCategoryCount() const { return int32_t(m_categoryToNames.size()); }
    // Reported for an index outside the categories; empty then.
    std::string getCategoryName(int32_t category) const;
    // Reported for an unknown name; -1 then.
    int32_t getCategoryFromName(const std::string& name) const;
    // Reported for an index outside the categories; empty then.
    std::vector<IAIStrategicArea*> getCategoryAreas(int32_t category) const;
    // The object-type flag an area must carry for findBestAreaFor of the side (0 to 2).
    void setSideObjectTypeFlag(int32_t side, int32_t flag);

    // Checked with the pathfinding facade; false when the vehicle is unknown
    // or the position is not valid for it.
    bool setOrderPosition(const std::string& vehicleName, const kov2::Vec2& position);
    std::string listOrderPositions() const;

    // Objectives: an objective's value warms its area while the objective stands.
    bool setAreaObjectiveRelation(const std::string& objective, float value, const std::string& areaName);
    void attachObjective(const std::string& objective);
    void updateObjective(const std::string& objective);

    bool isDebugEnabled() const { return m_debug; }
    void setDebugEnabled(bool on) { m_debug = on; }
    bool getDrawVehicleSearchRadius() const { return m_drawVehicleSearchRadius; }
    void setDrawVehicleSearchRadius(bool on) { m_drawVehicleSearchRadius = on; }
    // "<n> <name>\n" for the object types 1 to 20.
    void listObjectTypes(std::string& out) const;

private:
    // An objective's value and area name; null (logged) for an unknown objective.
    const std::pair<float, std::string>* objectiveRelation(const std::string& objective) const;

    static AIStrategicObjectManager* s_instance;
    std::vector<std::unique_ptr<IAIStrategicArea>> m_areas;
    std::vector<IAIStrategicArea*> m_areaList;
    std::map<std::string, IAIStrategicArea*> m_areasByName;
    IAIStrategicArea* m_active = nullptr;
    std::vector<std::vector<IAIStrategicArea*>> m_objectsPerCategory;
    std::vector<std::string> m_categoryToNames;
    std::map<std::string, int32_t> m_namesToCategory;
    std::map<std::string, std::pair<float, std::string>> m_objectiveRelations;
    std::array<int32_t, 3> m_sideObjectTypeFlags{};
    bool m_debug = false;
    bool m_drawVehicleSearchRadius = false;
};

} // namespace tovi::tw
