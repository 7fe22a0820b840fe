/*
 * Binds one local map to a range of search levels and answers level-map and cost queries from what
 * the constructor stored.
 */
#include "AIPathFinding/Vehicle.h"

#include <algorithm>

#include "AIPathFinding/LocalMap.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

Vehicle::Vehicle(const std::string& name, LocalMap* localMap, int32_t minSearchLevel)
    : m_name(name), m_localMap(localMap), m_minSearchLevel(minSearchLevel),
      m_maxSearchLevel(localMap != nullptr ? int32_t(localMap->getMaxLevel()) : minSearchLevel)
{
    // Starts at level 0 even when the minimum search level is higher, so that the index is the
    // level itself: a highest level of 3 gives the penalties 3, 2, 1, 0.
    for (int32_t level = 0; level <= m_maxSearchLevel; ++level)
        m_localLevelCost.push_back(m_maxSearchLevel - level);
}

CellMap* Vehicle::getLevelMap(int32_t level) const
{
    return m_localMap != nullptr ? m_localMap->getLevelMap(level) : nullptr;
}

int32_t Vehicle::getLocalLevelCost(size_t index) const
{
    if (index < m_localLevelCost.size())
        return m_localLevelCost[index];
    kov2::DebugMessage(kov2::DTAssert, "AIPathFinding\\Vehicle", __LINE__, "index < m_localLevelCost.size()");
    return 0;
}

void Vehicle::setLocalLevelCost(const std::vector<int32_t>& costs)
{
    // The shorter length wins, so the table never grows and levels the list does not reach keep
    // their penalties.
    std::copy_n(costs.begin(), std::min(costs.size(), m_localLevelCost.size()), m_localLevelCost.begin());
}

} // namespace tovi::tw
