/*
 * The level's strategic areas as bots, behaviours, the environment and the
 * strategic AI ask about them: the area list, an area by index, the best
 * area for a position, and the categories. Areas come with the strategic
 * AI; until a level makes some, every query answers none.
 *
 *     if (auto* manager = AIStrategicObjectManager::getInstance())
 *         if (AIStrategicArea* area = manager->findBestArea(position, value)) ...
 */
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

// What the queries ask of a strategic area.
class AIStrategicArea {
public:
    virtual ~AIStrategicArea() = default;
    virtual const std::string& getName() const = 0;
    // The area's first state query: true makes getOpenArea skip it and lets
    // findBestAreaFor ignore the vehicle groups.
    virtual bool getFirstState() const = 0;
    virtual float score(const kov2::Vec3& position, float value) const = 0;
    virtual bool hasObjectTypeFlag(int32_t flag) const = 0;
    virtual bool isExcludedForSide(int32_t side) const = 0;
    virtual bool isAllowedVehicleGroup(int32_t group) const = 0;
    // The area's per-side figures 1 to 5 that the strategic AI keeps; the
    // neutral ones (1 for the second, else 0) until it keeps them.
    virtual float getFigure(int32_t figure, int32_t /*side*/) const { return figure == 2 ? 1.0f : 0.0f; }
};

class AIStrategicObjectManager {
public:
    AIStrategicObjectManager();
    ~AIStrategicObjectManager();
    AIStrategicObjectManager(const AIStrategicObjectManager&) = delete;
    AIStrategicObjectManager& operator=(const AIStrategicObjectManager&) = delete;

    static AIStrategicObjectManager* getInstance() { return s_instance; }

    // The areas are not owned; their order is their index.
    void addArea(AIStrategicArea* area);
    const std::vector<AIStrategicArea*>& getAreas() const { return m_areas; }
    const std::map<std::string, AIStrategicArea*>& getAreasByName() const { return m_areasByName; }
    // Null for an index outside the list.
    AIStrategicArea* getArea(int32_t index) const;
    // Null also when the area's first state query holds.
    AIStrategicArea* getOpenArea(int32_t index) const;
    // The highest score above -1 (the first on ties); null without one.
    AIStrategicArea* findBestArea(const kov2::Vec3& position, float value) const;
    // Among the areas of the side's object type not closed to it, those the
    // vehicle group may use (any with group -1): the highest score above 0.
    AIStrategicArea* findBestAreaFor(const kov2::Vec3& position, int32_t side, int32_t vehicleGroup, float value) const;
    int32_t getCategoryCount() const { return m_categoryCount; }
    void setCategoryCount(int32_t count) { m_categoryCount = count; }
    // The object-type flag an area must carry for findBestAreaFor of the side (0 to 2).
    void setSideObjectTypeFlag(int32_t side, int32_t flag);
    // "<n> <name>\n" for the object types 1 to 20.
    void listObjectTypes(std::string& out) const;

private:
    static AIStrategicObjectManager* s_instance;
    std::vector<AIStrategicArea*> m_areas;
    std::map<std::string, AIStrategicArea*> m_areasByName;
    std::array<int32_t, 3> m_sideObjectTypeFlags{};
    int32_t m_categoryCount = 0;
};

} // namespace tovi::tw
