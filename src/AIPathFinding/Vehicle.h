/*
 * Vehicle: the search side of one vehicle kind. It names the vehicle's
 * local map, the levels its searches use (from its minimum search level up
 * to the local map's highest level) and a cost penalty per level, by default
 * the maximum level minus the level, so that the finest cells cost most:
 *
 *     Vehicle infantry("Infantry", &infantryMap, 0);
 *     infantry.setLocalLevelCost({4, 2, 0});
 *     search.setUp(&infantry, start, goal, 0.0f, 0.0f);
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovi::tw {

class CellMap;
class LocalMap;

class Vehicle {
public:
    Vehicle(const std::string& name, LocalMap* localMap, int32_t minSearchLevel);

    const std::string& getName() const { return m_name; }
    LocalMap* getLocalMap() const { return m_localMap; }
    int32_t getMinSearchLevel() const { return m_minSearchLevel; }
    int32_t getMaxSearchLevel() const { return m_maxSearchLevel; }
    // The local map's cell map of a level / of the minimum search level.
    CellMap* getLevelMap(int32_t level) const;
    CellMap* getMinLevelMap() const { return getLevelMap(m_minSearchLevel); }

    // The penalty of a level; an index beyond the table is reported and costs 0.
    int32_t getLocalLevelCost(size_t index) const;
    // Overwrites the penalties from level 0 up, as far as both lists reach.
    void setLocalLevelCost(const std::vector<int32_t>& costs);

private:
    std::string m_name;
    LocalMap* m_localMap;
    int32_t m_minSearchLevel;
    int32_t m_maxSearchLevel;
    std::vector<int32_t> m_localLevelCost;
};

} // namespace tovi::tw
