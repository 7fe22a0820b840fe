/*
 * Builds the stack of one-bit cell maps for one vehicle, frees it again, and hands loading and
 * saving on to the maps. mLevelMap is indexed by level itself, so the entries below the minimum
 * level stay null and a lookup there gives null. The four file operations share forEachLevel,
 * which ends at the first map that is null or fails; levels handled before that keep what was done
 * to them.
 */
#include "AIPathFinding/LocalMap.h"

#include <algorithm>
#include <new>

#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/MapGeometry.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_localMapSource = "AIPathFinding\\LocalMap";
constexpr float c_degreesToRadians = 3.14159265358979f / 180.0f;
// Levels beyond any map: a cell of level 24 is wider than the largest map.
constexpr uint32_t c_highestLevel = 24;
constexpr uint32_t c_largestMapLog = uint32_t(AI::c_largestMapLog);

} // namespace

LocalMap::LocalMap(const std::string& name, kov2::geom::ITerrain* terrain, bool waterVehicle, float waterDepth,
                   float maxSlopeDegrees, uint32_t minLevel, uint32_t maxLevel, uint32_t log2X, uint32_t log2Z)
    : m_name(name), m_log2X(std::min(log2X, c_largestMapLog)), m_log2Z(std::min(log2Z, c_largestMapLog)), m_waterVehicle(waterVehicle), m_waterDepth(waterDepth),
      m_maxSlope(maxSlopeDegrees * c_degreesToRadians), m_minLevel(std::min(minLevel, c_highestLevel)),
      m_maxLevel(std::min(maxLevel, c_highestLevel)), m_terrain(terrain)
{
    if (!(minLevel < maxLevel))
        DebugMessage(kov2::DTAssert, c_localMapSource, __LINE__, "minMapLevel < maxMapLevel")
            << "MinLevel must be strictly less than MaxLevel";
    mLevelMap.assign(m_maxLevel + 1, nullptr);
    // Cells are 2^0 = 1 bit wide and a block spans 2^(level + 6) units, so a block is 64 cells a
    // side on each level: level 2 has cells of 4 units in blocks of 256.
    for (uint32_t level = m_minLevel; level <= m_maxLevel; ++level)
        mLevelMap[level] = AI::checkPointer(new (std::nothrow) CellMap(
            m_name + "Level" + std::to_string(level), int32_t(level), 0, int32_t(level) + 6, int32_t(m_log2X),
            int32_t(m_log2Z)));
}

LocalMap::~LocalMap()
{
    for (CellMap* map : mLevelMap)
        delete map;
}

CellMap* LocalMap::getLevelMap(int32_t level) const
{
    // While a generation runs, temporary maps stand below the minimum level, so the range report
    // is off. The index check that follows still applies then.
    if (!(m_isRendering || (level >= int32_t(m_minLevel) && level <= int32_t(m_maxLevel))))
        DebugMessage(kov2::DTAssert, c_localMapSource, __LINE__,
                     "m_isRendering || (level >= m_minLevel && level <= m_maxLevel)");
    if (level < 0 || level >= int32_t(mLevelMap.size()))
        return nullptr;
    return mLevelMap[size_t(level)];
}

int32_t LocalMap::getLevelSize(int32_t level)
{
    if (!(level >= 0)) {
        DebugMessage(kov2::DTAssert, c_localMapSource, __LINE__, "level >= 0");
        return 1;
    }
    // The cap at 30 keeps the shift inside a signed 32-bit value: level 3 gives 8, and level 31
    // gives 2^30.
    return int32_t(1) << std::min(level, 30);
}

template <class Operation>
bool LocalMap::forEachLevel(Operation operation)
{
    for (uint32_t level = m_minLevel; level <= m_maxLevel; ++level) {
        CellMap* map = mLevelMap[level];
        if (map == nullptr || !operation(*map))
            return false;
    }
    return true;
}

bool LocalMap::loadAIMaps(const std::string& directory)
{
    return forEachLevel([&directory](CellMap& map) { return map.loadAIMaps(directory); });
}

bool LocalMap::saveAIMaps(const std::string& directory)
{
    return forEachLevel([&directory](CellMap& map) { return map.saveAIMaps(directory); });
}

bool LocalMap::saveAIMap(const std::string& directory)
{
    return forEachLevel([&directory](CellMap& map) { return map.saveAIMap(directory); });
}

bool LocalMap::load8BitRawFile(const std::string& directory)
{
    return forEachLevel([&directory](CellMap& map) { return map.load8BitRawFile(directory); });
}

} // namespace tovi::tw
