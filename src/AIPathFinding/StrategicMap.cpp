/*
 * Divides the map into square cells, gives up to four of the largest connected free areas in a
 * cell a numbered slot with a position, and records which slots of neighbouring cells reach each
 * other. generate builds this from the vehicle's level maps: areas first, then links found by
 * bounded A* searches, then a check that only reports. The info map turns a position into its
 * slot, and collectAreaPositions walks the links from there, keeping temporary visited marks in
 * the cells themselves. Saved cells are checked before they replace the current ones.
 */
#include "AIPathFinding/StrategicMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "AIPathFinding/AStar.h"
#include "AIPathFinding/AStarLocalSearch.h"
#include "AIPathFinding/MapFile.h"
#include "AIPathFinding/Vehicle.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/FileUtil.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_strategicMapSource = "AIPathFinding\\StrategicMap";
constexpr int32_t c_window = StrategicMap::c_cellSize;
// The info map's value for no area, and also the number of the fourth slot. A 3 read from the map
// is therefore ambiguous; getStrategicCellInfoNo settles it.
constexpr int32_t c_noArea = 3;

// Reports a slot outside 0 to 3 and returns false, so the accessors below ignore the write or read
// as unset instead of shifting or indexing out of range.
bool isSlot(int32_t slot, const char* expression = "infoNo >= 0 && infoNo < 4")
{
    if (slot >= 0 && slot < StrategicMap::c_slots)
        return true;
    DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, expression);
    return false;
}

size_t pixelIndex(int32_t x, int32_t z) { return size_t(z) * c_window + size_t(x); }

} // namespace

// The high four bits of flags mark used slots, the low four visited ones: slot 2 is used when 0x40
// is set and visited when 0x04 is set.
bool StrategicCell::isUsed(int32_t slot) const { return isSlot(slot) && (flags & (0x10 << slot)) != 0; }
void StrategicCell::setUsed(int32_t slot)
{
    if (isSlot(slot))
        flags = uint8_t(flags | (0x10 << slot));
}
void StrategicCell::clearUsed(int32_t slot)
{
    if (isSlot(slot))
        flags = uint8_t(flags & ~(0x10 << slot));
}
bool StrategicCell::isVisited(int32_t slot) const { return isSlot(slot) && (flags & (1 << slot)) != 0; }
void StrategicCell::setVisited(int32_t slot)
{
    if (isSlot(slot))
        flags = uint8_t(flags | (1 << slot));
}
void StrategicCell::clearVisited(int32_t slot)
{
    if (isSlot(slot))
        flags = uint8_t(flags & ~(1 << slot));
}

int32_t StrategicCell::getAreaCount() const
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < StrategicMap::c_slots; ++slot)
        count += (flags >> (4 + slot)) & 1;
    return count;
}

// Offset of the slot's position within its cell, 0 to 63; X sits in the even bytes of area, Z in
// the odd ones. An unused slot is reported, but its stored bits are still returned.
int32_t StrategicCell::getAreaX(int32_t slot) const
{
    if (!isSlot(slot))
        return 0;
    if (!isUsed(slot))
        DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "isUsed(infoNo)");
    return area[2 * slot] & 0x3F;
}

int32_t StrategicCell::getAreaZ(int32_t slot) const
{
    if (!isSlot(slot))
        return 0;
    if (!isUsed(slot))
        DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "isUsed(infoNo)");
    return area[2 * slot + 1] & 0x3F;
}

// Replaces the low six bits and keeps the byte's top two: 10 written over 0x85 gives 0x8A. A value
// such as 70 is reported, then stored cut to 6.
void StrategicCell::setAreaX(int32_t slot, int32_t x)
{
    if (!isSlot(slot, "infoNo >= 0 && infoNo < 4 && ((x&0xc0)==0)"))
        return;
    if ((x & 0xC0) != 0)
        DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "infoNo >= 0 && infoNo < 4 && ((x&0xc0)==0)");
    uint8_t& byte = area[2 * slot];
    byte = uint8_t((byte & 0xC0) | (x & 0x3F));
}

void StrategicCell::setAreaZ(int32_t slot, int32_t z)
{
    if (!isSlot(slot, "infoNo >= 0 && infoNo < 4 && ((z&0xc0)==0)"))
        return;
    if ((z & 0xC0) != 0)
        DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "infoNo >= 0 && infoNo < 4 && ((z&0xc0)==0)");
    uint8_t& byte = area[2 * slot + 1];
    byte = uint8_t((byte & 0xC0) | (z & 0x3F));
}

// links is two 4 by 4 bit tables, Z in the low half and X in the high half. Slot 2 here to slot 1
// of the next cell along Z is bit 4 * 2 + 1 = 9; along X it is bit 25. The link is kept in the
// cell with the lower coordinate alone, so a look backward has to ask the neighbour.
bool StrategicCell::hasLinkZ(int32_t from, int32_t to) const
{
    return isSlot(from, "fromInfo >= 0 && fromInfo < 4") && isSlot(to) && (links >> (4 * from + to) & 1) != 0;
}

bool StrategicCell::hasLinkX(int32_t from, int32_t to) const
{
    return isSlot(from, "fromInfo >= 0 && fromInfo < 4") && isSlot(to) && (links >> (16 + 4 * from + to) & 1) != 0;
}

void StrategicCell::setLinkZ(int32_t from, int32_t to)
{
    if (isSlot(from, "fromInfo >= 0 && fromInfo < 4") && isSlot(to))
        links |= 1u << (4 * from + to);
}

void StrategicCell::setLinkX(int32_t from, int32_t to)
{
    if (isSlot(from, "fromInfo >= 0 && fromInfo < 4") && isSlot(to))
        links |= 1u << (16 + 4 * from + to);
}

void StrategicCell::clear()
{
    links = 0;
    std::memset(area, 0, sizeof(area));
    flags = 0;
}

AStar& strategicConnectionEngine()
{
    // The node pool outlives the engine.
    AStar::getSearchNodePool();
    static AStar engine;
    return engine;
}

// Sizes are in cells: with a cell log of 6, log2X = 9 gives 1 << 3 = 8 cells, and a map smaller
// than a cell still gets one. The destructor uses the vehicle again, so the vehicle must outlive
// this map.
StrategicMap::StrategicMap(const std::string& name, Vehicle* vehicle, int32_t log2X, int32_t log2Z)
    : m_name(name), m_vehicle(vehicle), m_widthLog(std::max(log2X - c_cellLog, 0)),
      m_heightLog(std::max(log2Z - c_cellLog, 0)), m_width(1 << m_widthLog), m_height(1 << m_heightLog)
{
    m_cells.resize(size_t(m_width) * size_t(m_height));
    const int32_t level = vehicle != nullptr ? vehicle->getMinSearchLevel() + 1 : 1;
    mInfoMap = std::make_unique<CellMap>(name + "Info", level, 1, std::max(level, c_cellLog), log2X, log2Z);
    if (vehicle != nullptr)
        vehicle->setStrategicMap(this);
}

// Detaches only if the vehicle still points here, so destroying an old map leaves a newer one
// registered.
StrategicMap::~StrategicMap()
{
    if (m_vehicle != nullptr && m_vehicle->getStrategicMap() == this)
        m_vehicle->setStrategicMap(nullptr);
}

bool StrategicMap::inMap(int32_t x, int32_t z) const
{
    return x >= 0 && z >= 0 && (x >> c_cellLog) < m_width && (z >> c_cellLog) < m_height &&
           ai::MapPos(x, 0, z).isValid();
}

// Clamps to the edge cells, so the index stays within m_cells, but a position off the map reads an
// edge cell without notice: x = -1 gives column 0. Code that steps to a neighbour has to test
// inMap first.
const StrategicCell& StrategicMap::constCellInMap(const ai::MapPos& pos) const
{
    const int32_t cx = std::clamp(pos.x >> c_cellLog, 0, m_width - 1);
    const int32_t cz = std::clamp(pos.z >> c_cellLog, 0, m_height - 1);
    return m_cells[size_t(cz) * size_t(m_width) + size_t(cx)];
}

StrategicCell& StrategicMap::cellInMap(const ai::MapPos& pos)
{
    return const_cast<StrategicCell&>(constCellInMap(pos));
}

bool StrategicMap::isUsed(const ai::MapPos& pos, int32_t infoNo) const { return constCellInMap(pos).isUsed(infoNo); }

// Cell corner plus the slot's offset, with the slot number carried in y. With 64 units to a cell,
// x = 130 and an offset of 20 give 128 + 20 = 148. A slot number out of range is reported and
// gives the corner; an unused slot is reported and gives its stored offset.
ai::MapPos StrategicMap::getAreaPosition(const ai::MapPos& pos, int32_t infoNo) const
{
    const StrategicCell& cell = constCellInMap(pos);
    if (infoNo < 0 || infoNo >= c_slots || !cell.isUsed(infoNo)) {
        DebugMessage(kov2::DTAssert, "AIPathFinding/StrategicMap", __LINE__,
                     "infoNo >= 0 && infoNo < 4 && constCellInMap(pos).isUsed(infoNo)")
            << pos.x << " " << pos.y << " " << pos.z << " " << infoNo;
        if (infoNo < 0 || infoNo >= c_slots)
            return ai::MapPos(pos.x & ~(c_cellSize - 1), infoNo, pos.z & ~(c_cellSize - 1));
    }
    return ai::MapPos((pos.x & ~(c_cellSize - 1)) + (cell.area[2 * infoNo] & 0x3F), infoNo,
                      (pos.z & ~(c_cellSize - 1)) + (cell.area[2 * infoNo + 1] & 0x3F));
}

// Pixel 0 means free. Without a vehicle or its map nothing is free, so floods and lookups find no
// area.
bool StrategicMap::isFree(int32_t x, int32_t z) const
{
    const CellMap* map = m_vehicle != nullptr ? m_vehicle->getMinLevelMap() : nullptr;
    return map != nullptr && map->getPixel(x, z) == 0;
}

// Breadth-first flood over the four side neighbours, kept inside one cell; x and z are local to
// it. Returns the number of pixels visited, 0 when the start is blocked, and ends early when visit
// returns false. The caller owns visited: computeCellAreas carries it from flood to flood so that
// areas stay apart.
template <class Visit>
int32_t StrategicMap::floodCell(int32_t cellX, int32_t cellZ, int32_t x, int32_t z, std::vector<bool>& visited,
                                Visit visit) const
{
    if (!isFree(cellX + x, cellZ + z))
        return 0;
    std::deque<std::pair<int32_t, int32_t>> queue;
    queue.emplace_back(x, z);
    int32_t count = 0;
    while (!queue.empty()) {
        const auto [px, pz] = queue.front();
        queue.pop_front();
        // A pixel is marked when taken out, not when queued, so several neighbours may have queued
        // it; dropping the copies here keeps count exact.
        if (visited[pixelIndex(px, pz)])
            continue;
        ++count;
        visited[pixelIndex(px, pz)] = true;
        if (!visit(px, pz))
            break;
        const std::pair<int32_t, int32_t> neighbours[4] = {{px - 1, pz}, {px + 1, pz}, {px, pz - 1}, {px, pz + 1}};
        for (const auto& [nx, nz] : neighbours)
            if (nx >= 0 && nx < c_window && nz >= 0 && nz < c_window && !visited[pixelIndex(nx, nz)] &&
                isFree(cellX + nx, cellZ + nz))
                queue.emplace_back(nx, nz);
    }
    return count;
}

// Returns the slot of the area that holds the position, or -1 when the position is invalid or
// blocked, or when a crowded cell has no slot for its area.
int32_t StrategicMap::getStrategicCellInfoNo(const ai::MapPos& pos) const
{
    if (!pos.isValid()) {
        DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "pos.isValid()");
        return -1;
    }
    if (!isFree(pos.x, pos.z))
        return -1;
    const int32_t value = int32_t(mInfoMap->getPixel(pos));
    if (value != c_noArea)
        return value;
    const StrategicCell& cell = constCellInMap(pos);
    // Without overflow no area went without a slot, so 3 is taken as the fourth. With it, the
    // pixel may also belong to a smaller area that got none, and only a flood can tell.
    if (!cell.hasOverflow() || !cell.isUsed(3))
        return c_noArea;
    // A crowded cell keeps its fourth slot's pixels unmarked: flood to it.
    static std::vector<bool> visited(size_t(c_window) * c_window);
    // The buffer is static and still holds the previous call's marks, which would stop this flood
    // short.
    std::fill(visited.begin(), visited.end(), false);
    const int32_t goalX = cell.getAreaX(3);
    const int32_t goalZ = cell.getAreaZ(3);
    bool reached = false;
    floodCell(pos.x & ~(c_cellSize - 1), pos.z & ~(c_cellSize - 1), pos.x & (c_cellSize - 1),
              pos.z & (c_cellSize - 1), visited, [&](int32_t x, int32_t z) {
                  reached = x == goalX && z == goalZ;
                  return !reached;
              });
    return reached ? c_noArea : -1;
}

// Finds the cell's connected free areas, gives slots to the largest and writes the slot numbers to
// the info map. It clears the cell, links included, so linking has to come afterwards. It needs a
// vehicle, which generate checks.
void StrategicMap::computeCellAreas(int32_t cellX, int32_t cellZ)
{
    struct Area {
        int32_t number;
        int32_t x;
        int32_t z;
        int32_t count;
    };
    std::vector<uint8_t> areaOf(size_t(c_window) * c_window, 255);
    std::vector<bool> visited(size_t(c_window) * c_window);
    std::vector<Area> areas;
    const int32_t step = 1 << m_vehicle->getMinSearchLevel();
    const int32_t minLevel = m_vehicle->getMinSearchLevel();
    const int32_t maxLevel = m_vehicle->getMaxSearchLevel();
    for (int32_t z = 0; z < c_window; z += step)
        for (int32_t x = 0; x < c_window; x += step) {
            if (visited[pixelIndex(x, z)] || !isFree(cellX + x, cellZ + z))
                continue;
            const int32_t number = int32_t(areas.size());
            int32_t bestLevel = 0, bestDistance = 64, bestX = x, bestZ = z;
            const int32_t count = floodCell(cellX, cellZ, x, z, visited, [&](int32_t px, int32_t pz) {
                areaOf[pixelIndex(px, pz)] = uint8_t(std::min(number, 254));
                int32_t level = minLevel;
                for (int32_t l = maxLevel; l >= minLevel; --l) {
                    const CellMap* map = m_vehicle->getLevelMap(l);
                    if (map != nullptr && map->getPixel(cellX + px, cellZ + pz) == 0) {
                        level = l;
                        break;
                    }
                }
                const int32_t distance = std::abs(32 - px) + std::abs(32 - pz);
                // The highest free level wins, then the shortest distance to the cell's middle: on
                // one level, (30, 40) at 2 + 8 = 10 beats (20, 20) at 24. Ties keep the earlier
                // pixel.
                if (level > bestLevel || (level == bestLevel && distance < bestDistance)) {
                    bestLevel = level;
                    bestDistance = distance;
                    bestX = px;
                    bestZ = pz;
                }
                return true;
            });
            if (count == 0)
                DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "area");
            // Moves the position to the middle of its block on the chosen level: on level 2, 13
            // becomes 12 + 2 = 14. Level 0 is handled apart because its shift by bestLevel - 1
            // would be negative.
            const auto centre = [&](int32_t v) {
                return bestLevel == 0 ? v : (v & ~((1 << bestLevel) - 1)) + (1 << (bestLevel - 1));
            };
            areas.push_back({number, centre(bestX), centre(bestZ), count});
        }
    // Smallest first, read from the back below. Areas of 900, 20, 300, 5 and 40 pixels put 900,
    // 300, 40 and 20 in slots 0 to 3; the one of 5 gets none.
    std::stable_sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.count < b.count; });
    if (areas.size() > size_t(c_slots))
        DebugMessage(kov2::DTWarning, c_strategicMapSource, __LINE__)
            << "MORE THAN 4 AREAS IN A STRATEGIC CELL: " << cellX << " " << cellZ;
    StrategicCell& cell = cellInMap(ai::MapPos(cellX, 0, cellZ));
    cell.clear();
    if (areas.size() > size_t(c_slots))
        cell.setOverflow();
    int32_t slotArea[c_slots] = {-1, -1, -1, -1};
    auto area = areas.rbegin();
    for (int32_t slot = 0; slot < c_slots; ++slot) {
        if (area == areas.rend()) {
            cell.clearUsed(slot);
            continue;
        }
        cell.setAreaX(slot, area->x);
        cell.setAreaZ(slot, area->z);
        if (!isFree(cellX + area->x, cellZ + area->z))
            DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__,
                         "mVehicle->getMinLevelMap()->getPixel(cellX+it->second.x, cellZ+it->second.z) == 0");
        cell.setUsed(slot);
        slotArea[slot] = area->number;
        ++area;
    }
    for (int32_t z = 0; z < c_window; z += step)
        for (int32_t x = 0; x < c_window; x += step) {
            const int32_t number = areaOf[pixelIndex(x, z)];
            // Areas without a slot match nothing here and keep the 3 set by generate. The area in
            // slot 3 writes that same 3, hence the flood in getStrategicCellInfoNo.
            for (int32_t id = 0; id < c_slots; ++id) {
                if (slotArea[id] != number || number == 255)
                    continue;
                const uint32_t old = mInfoMap->getPixel(cellX + x, cellZ + z);
                // An info pixel is one level coarser than the step, so four steps write to it.
                // Where two areas meet in one pixel, the later write wins.
                if (old != uint32_t(id) && old != uint32_t(c_noArea))
                    DebugMessage(kov2::DTWarning, c_strategicMapSource, __LINE__)
                        << "Redundant information at: " << cellX + x << " " << cellZ + z;
                mInfoMap->setPixel(cellX + x, cellZ + z, uint32_t(id));
                if (mInfoMap->getPixel(cellX + x, cellZ + z) != uint32_t(id))
                    DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "mInfoMap->getPixel(cellX + x, cellZ + z) == id");
            }
        }
}

// Searches from slot a of this cell to slot b of the next one along X or Z, with bounds that span
// just the two cells. With 64-unit cells, cell (64, 0) along X passes the bounds (64, 0) to (192,
// 64).
bool StrategicMap::testConnection(const ai::MapPos& cell, bool alongX, int32_t a, int32_t b)
{
    const int32_t x0 = cell.x & ~(c_cellSize - 1);
    const int32_t z0 = cell.z & ~(c_cellSize - 1);
    const ai::MapPos neighbour = alongX ? ai::MapPos(x0 + c_cellSize, 0, z0) : ai::MapPos(x0, 0, z0 + c_cellSize);
    const ai::MapPos boundsMax = alongX ? ai::MapPos(x0 + 2 * c_cellSize, 0, z0 + c_cellSize)
                                        : ai::MapPos(x0 + c_cellSize, 0, z0 + 2 * c_cellSize);
    AStarLocalSearch search;
    search.setUpBounded(m_vehicle, getAreaPosition(cell, a), getAreaPosition(neighbour, b), ai::MapPos(x0, 0, z0),
                        boundsMax);
    AStar& engine = strategicConnectionEngine();
    const bool found = engine.searchToEnd(&search);
    // The engine is shared by all these tests, so it is reset before the next search uses it.
    engine.reset();
    return found;
}

// Tests the next cell along Z and along X; the opposite directions are covered when those
// neighbours take their turn. Two full cells cost 4 * 4 = 16 searches. Links are added here but
// not removed, so the cells must arrive with theirs cleared.
void StrategicMap::linkCells()
{
    for (int32_t z = 0; z < m_height * c_cellSize; z += c_cellSize)
        for (int32_t x = 0; x < m_width * c_cellSize; x += c_cellSize) {
            const ai::MapPos here(x, 0, z);
            for (const bool alongX : {false, true}) {
                const ai::MapPos there = alongX ? ai::MapPos(x + c_cellSize, 0, z) : ai::MapPos(x, 0, z + c_cellSize);
                if (!inMap(there.x, there.z))
                    continue;
                for (int32_t i = 0; i < c_slots; ++i)
                    for (int32_t j = 0; j < c_slots; ++j) {
                        if (!constCellInMap(here).isUsed(i) || !constCellInMap(there).isUsed(j))
                            continue;
                        const bool linked = testConnection(here, alongX, i, j);
                        char line[160];
                        std::snprintf(line, sizeof(line),
                                      alongX ? "StrategicSearch horizontal (%d, %d) startInfo=%d, endInfo=%d result: %s"
                                             : "StrategicSearch vertical (%d, %d) startInfo=%d, endInfo=%d result: %s",
                                      x, z, i, j, linked ? "Success!" : "Failure");
                        DebugMessage(kov2::DTDebug, c_strategicMapSource, __LINE__) << line;
                        if (linked && alongX)
                            cellInMap(here).setLinkX(i, j);
                        else if (linked)
                            cellInMap(here).setLinkZ(i, j);
                    }
            }
        }
}

// Reports and repairs nothing. Going through getStrategicCellInfoNo, it also covers the flood used
// in crowded cells.
void StrategicMap::checkPositions()
{
    const int32_t step = 1 << mInfoMap->getLevel();
    for (int32_t z = 0; z < m_height * c_cellSize; z += step)
        for (int32_t x = 0; x < m_width * c_cellSize; x += step) {
            const ai::MapPos pos(x, 0, z);
            if (!pos.isValid())
                continue;
            const int32_t slot = getStrategicCellInfoNo(pos);
            if (slot < 0)
                continue;
            if (!isUsed(pos, slot)) {
                DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "isUsed(pos,cellInfo)");
                continue;
            }
            const ai::MapPos area = getAreaPosition(pos, slot);
            if (!area.isValid())
                DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "stratPos.isValid()") << area << " at: " << pos;
            else if (!isFree(area.x, area.z))
                DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__,
                             "mVehicle->getMinLevelMap()->getPixel(stratPos) == 0");
        }
}

// Does nothing without a vehicle or its finest map. The order matters: linkCells needs the slots
// of both cells of a pair, and computeCellAreas would erase links made earlier.
void StrategicMap::generate()
{
    if (m_vehicle == nullptr || m_vehicle->getMinLevelMap() == nullptr)
        return;
    mInfoMap->unshareBlocks(ai::MapPos(0, 0, 0), ai::MapPos(0, 0, 0));
    const int32_t infoStep = 1 << mInfoMap->getLevel();
    // computeCellAreas writes only the pixels of areas with a slot, so without this fill the
    // numbers of an earlier run would stay on pixels that are now blocked.
    for (int32_t z = 0; z < m_height * c_cellSize; z += infoStep)
        for (int32_t x = 0; x < m_width * c_cellSize; x += infoStep)
            if (ai::MapPos(x, 0, z).isValid())
                mInfoMap->setPixel(x, z, c_noArea);
    for (int32_t z = 0; z < m_height * c_cellSize; z += c_cellSize)
        for (int32_t x = 0; x < m_width * c_cellSize; x += c_cellSize) {
            if (!inMap(x, z))
                continue;
            computeCellAreas(x, z);
            const StrategicCell& cell = constCellInMap(ai::MapPos(x, 0, z));
            for (int32_t slot = 0; slot < c_slots; ++slot) {
                if (!cell.isUsed(slot))
                    continue;
                const ai::MapPos area = getAreaPosition(ai::MapPos(x, 0, z), slot);
                if (!isFree(area.x, area.z))
                    DebugMessage(kov2::DTDebug, c_strategicMapSource, __LINE__)
                        << "Invalid strategic coordinate: " << slot << " "
                        << m_vehicle->getMinLevelMap()->getPixel(area.x, area.z);
            }
        }
    linkCells();
    checkPositions();
}

// Depth-first walk over linked slots from the position's own area, with an explicit stack. It
// appends to out without emptying it. Areas beyond the radius are listed but not walked on from:
// with radius 100, one at dx = dz = 80 has 12800 > 10000 and ends its branch.
void StrategicMap::collectAreaPositions(const ai::MapPos& pos, std::list<ai::MapPos>& out, float radius)
{
    // The negated test refuses a NaN radius too.
    if (!(radius > 0.0f))
        return;
    const int32_t startSlot = getStrategicCellInfoNo(pos);
    if (startSlot < 0)
        return;
    const double limit = double(radius) * double(radius);
    // A walk frame: a visited (cell, slot) and how far its neighbours were examined.
    struct Frame {
        ai::MapPos cell;
        int32_t slot;
        int32_t target = 0;
    };
    std::vector<Frame> stack;
    std::vector<ai::MapPos> touched;
    const auto visit = [&](const ai::MapPos& cell, int32_t slot) {
        const ai::MapPos area = getAreaPosition(cell, slot);
        out.push_back(area);
        touched.push_back(area);
        const double dx = double(area.x) - pos.x;
        const double dz = double(area.z) - pos.z;
        if (dx * dx + dz * dz <= limit)
            stack.push_back({ai::MapPos(cell.x & ~(c_cellSize - 1), 0, cell.z & ~(c_cellSize - 1)), slot});
    };
    // The next neighbour of the frame's current target slot, or false when
    // the examination of that slot ends.
    const auto nextOf = [&](const Frame& frame, int32_t& stage, ai::MapPos& next) {
        const StrategicCell& cell = constCellInMap(frame.cell);
        const int32_t i = frame.target;
        // The first two steps go forward and read this cell's own links, from frame.slot to i. The
        // last two go backward, where the neighbour stores the link, so it is read there with the
        // slots swapped.
        const ai::MapPos steps[4] = {ai::MapPos(frame.cell.x, 0, frame.cell.z + c_cellSize),
                                     ai::MapPos(frame.cell.x + c_cellSize, 0, frame.cell.z),
                                     ai::MapPos(frame.cell.x, 0, frame.cell.z - c_cellSize),
                                     ai::MapPos(frame.cell.x - c_cellSize, 0, frame.cell.z)};
        while (stage < 4) {
            const int32_t s = stage++;
            const ai::MapPos& n = steps[s];
            if (s < 2) {
                if (!(s == 0 ? cell.hasLinkZ(frame.slot, i) : cell.hasLinkX(frame.slot, i)))
                    continue;
                if (!inMap(n.x, n.z) || constCellInMap(n).isVisited(i)) {
                    stage = 4;
                    return false;
                }
            } else {
                if (!inMap(n.x, n.z)) {
                    stage = 4;
                    return false;
                }
                const StrategicCell& back = constCellInMap(n);
                const bool linked = s == 2 ? back.hasLinkZ(i, frame.slot) : back.hasLinkX(i, frame.slot);
                if (!back.isUsed(i) || back.isVisited(i) || !linked) {
                    stage = 4;
                    return false;
                }
            }
            next = n;
            return true;
        }
        return false;
    };
    // Runs parallel to stack and holds the next direction to try for a frame's target slot, so the
    // walk resumes there after a neighbour's branch is done.
    std::vector<int32_t> stages;
    visit(pos, startSlot);
    stages.resize(stack.size(), 0);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        int32_t& stage = stages.back();
        if (frame.target >= c_slots) {
            stack.pop_back();
            stages.pop_back();
            continue;
        }
        ai::MapPos next;
        if (!nextOf(frame, stage, next)) {
            ++frame.target;
            stage = 0;
            continue;
        }
        // Copied because visit may push onto the stack, which can move the frames and leave the
        // reference dangling.
        const int32_t slot = frame.target;
        cellInMap(next).setVisited(slot);
        touched.push_back(next);
        visit(next, slot);
        stages.resize(stack.size(), 0);
    }
    // Marks left behind would hide these areas from the next walk.
    for (const ai::MapPos& p : touched)
        cellInMap(p).clearAllVisited();
}

// directory is joined as is, so it has to end in a separator. After width and height come 16 bytes
// per cell: links, eight area bytes, flags and three zeros. loadAIMaps relies on this layout, so
// the two must change together.
bool StrategicMap::saveAIMaps(const std::string& directory)
{
    const std::string fileName = m_name + ".raw";
    DebugMessage(kov2::DTDebug, c_strategicMapSource, __LINE__) << "saveAIMaps " << fileName;
    kov2::File file;
    if (!openMapForWriting(file, directory + fileName, c_strategicMapSource, __LINE__))
        return false;
    file.writeInt32(m_width);
    file.writeInt32(m_height);
    for (const StrategicCell& cell : m_cells) {
        file.writeInt32(int32_t(cell.links));
        file.write(cell.area, sizeof(cell.area));
        const uint8_t tail[4] = {cell.flags, 0, 0, 0};
        file.write(tail, sizeof(tail));
    }
    mInfoMap->saveAIMaps(directory);
    return true;
}

// The last row can have no Z links and the last column no X links, since linkCells skips
// neighbours off the map. Used slots must lie on free pixels; that test is skipped without the
// vehicle's finest map, so the map has to be there first.
bool StrategicMap::acceptCells(const std::vector<StrategicCell>& cells, const std::string& fileName) const
{
    const CellMap* minMap = m_vehicle != nullptr ? m_vehicle->getMinLevelMap() : nullptr;
    for (int32_t z = 0; z < m_height; ++z)
        for (int32_t x = 0; x < m_width; ++x) {
            const StrategicCell& cell = cells[size_t(z) * size_t(m_width) + size_t(x)];
            const bool zLinks = (cell.links & 0xFFFFu) != 0;
            const bool xLinks = (cell.links >> 16) != 0;
            if ((zLinks && z + 1 >= m_height) || (xLinks && x + 1 >= m_width)) {
                DebugMessage(kov2::DTWarning, c_strategicMapSource, __LINE__)
                    << "Refused StrategicMap file " << fileName << ": cell " << x << " " << z
                    << " links outside the map";
                return false;
            }
            for (int32_t slot = 0; slot < c_slots; ++slot) {
                if ((cell.flags & (0x10 << slot)) == 0 || minMap == nullptr)
                    continue;
                const int32_t px = (x << c_cellLog) + (cell.area[2 * slot] & 0x3F);
                const int32_t pz = (z << c_cellLog) + (cell.area[2 * slot + 1] & 0x3F);
                if (!ai::MapPos(px, 0, pz).isValid() || minMap->getPixel(px, pz) != 0) {
                    DebugMessage(kov2::DTWarning, c_strategicMapSource, __LINE__)
                        << "Refused StrategicMap file " << fileName << ": slot " << slot << " of cell " << x << " "
                        << z << " lies on a blocked position";
                    return false;
                }
            }
        }
    return true;
}

// Reads into a separate vector and replaces m_cells after acceptCells, so a refused file leaves
// the cells as they were.
bool StrategicMap::loadAIMaps(const std::string& directory)
{
    const std::string fileName = m_name + ".raw";
    DebugMessage(kov2::DTDebug, c_strategicMapSource, __LINE__) << "loadAIMaps " << fileName;
    kov2::File file;
    if (!file.open(directory + fileName, 2, 0))
        return false;
    int32_t width = 0, height = 0;
    if (!file.readInt32(width) || !file.readInt32(height) || width != m_width || height != m_height) {
        DebugMessage(kov2::DTAssert, c_strategicMapSource, __LINE__, "false")
            << "Wrong StrategicMap format: " << m_name << ". Must generate new maps. Press ignore!!!";
        return false;
    }
    // With 16 bytes a cell, 8 by 8 cells make 8 + 1024 = 1032 bytes. Longer files are refused as
    // well as shorter ones.
    const uint64_t expected = 8 + uint64_t(m_cells.size()) * sizeof(StrategicCell);
    if (file.getSize() != expected) {
        DebugMessage(kov2::DTWarning, c_strategicMapSource, __LINE__)
            << "Refused StrategicMap file " << fileName << ": " << file.getSize() << " bytes, not " << expected;
        return false;
    }
    std::vector<StrategicCell> cells(m_cells.size());
    for (StrategicCell& cell : cells) {
        uint8_t bytes[sizeof(StrategicCell)];
        if (file.read(bytes, sizeof(bytes)) != sizeof(bytes))
            return false;
        cell.links = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        std::memcpy(cell.area, bytes + 4, sizeof(cell.area));
        cell.flags = uint8_t(bytes[12] & 0xF0); // visited marks are never stored
    }
    if (!acceptCells(cells, fileName))
        return false;
    m_cells = std::move(cells);
    return mInfoMap->loadAIMaps(directory);
}

} // namespace tovi::tw
