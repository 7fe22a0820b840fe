#include "AITools/RoadMap.h"

#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/MapGeometry.h"

namespace tovi::tw {

RoadMap::RoadMap() = default;
RoadMap::~RoadMap() = default;

void RoadMap::setMapLevels(int32_t log2X, int32_t log2Y, int32_t log2Z) { AI::setMapLevels(log2X, log2Y, log2Z); }

bool RoadMap::create(const std::string& name, int32_t level, int32_t cellWidthLog, int32_t blockLog)
{
    // The geometry keeps its ground axes within what a map may span.
    m_log2X = AI::getMapAxisX().log2;
    m_log2Z = AI::getMapAxisZ().log2;
    m_map.reset();
    m_map = std::make_unique<CellMap>(name, level, cellWidthLog, blockLog, m_log2X, m_log2Z);
    return true;
}

int32_t RoadMap::getSizeX() { return m_map != nullptr ? int32_t(1) << m_log2X : 0; }
int32_t RoadMap::getSizeZ() { return m_map != nullptr ? int32_t(1) << m_log2Z : 0; }

// The cell accessors do not check: they are the searches' inner loop.
bool RoadMap::inside(int32_t x, int32_t z) const
{
    return m_map != nullptr && x >= 0 && z >= 0 && x < (int32_t(1) << m_log2X) && z < (int32_t(1) << m_log2Z);
}

void RoadMap::unshareAll()
{
    if (m_map != nullptr)
        m_map->unshareBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
}

bool RoadMap::isShared(int32_t x, int32_t z) const
{
    const int32_t log = m_map->getBlockLog();
    return m_map->findSharedBlock(m_map->getBlock(x >> log, z >> log)) >= 0;
}

void RoadMap::setPixel(int32_t x, int32_t z, uint32_t value)
{
    if (!inside(x, z))
        return;
    // A shared block stands for many: it is never written, only a copy.
    if (isShared(x, z))
        unshareAll();
    if (!isShared(x, z))
        m_map->setPixel(x, z, value);
}

uint32_t RoadMap::getPixel(int32_t x, int32_t z) { return inside(x, z) ? m_map->getPixel(x, z) : 0; }

bool RoadMap::save8Bit(const std::string& folder) { return m_map != nullptr && m_map->saveAIMap(folder); }

} // namespace tovi::tw
