/*
 * StrategicMap: the coarse graph long paths are planned on. The map is cut
 * into strategic cells of 64 by 64 map units; in each cell the connected
 * free regions (areas) of one vehicle's minimum-level map are found, up to
 * four keep a slot with a representative position, links record which
 * slots of neighbouring cells a path joins, and a two-bit slot map (the
 * "Info" cell map) tells which slot a map position belongs to.
 *
 *     StrategicMap map("Infantry", &vehicle, 9, 9);
 *     map.loadAIMaps(directory);                     // a finished level: this alone
 *     map.generate();                                // making maps: load, generate, save
 *     map.saveAIMaps(directory);
 *     int32_t slot = map.getStrategicCellInfoNo(pos); // -1 in no area
 *
 * File "<name>.raw": width and height (int32, cells), then each cell's 16
 * bytes, rows in increasing z. A file brought with a downloaded level is
 * checked before it is taken. Main thread only.
 */
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/MapGeometry.h"

namespace tovi::tw {

class AStar;
class Vehicle;

// One strategic cell, 16 bytes as in memory and in the file: links (bit
// 4 * from + to toward +z, bit 16 + 4 * from + to toward +x), an (x, z)
// byte pair per slot (six bits each; bit 6 of byte 4 the overflow flag),
// then visited (bits 0-3) and used (bits 4-7) flags and three padding bytes.
struct StrategicCell {
    uint32_t links = 0;
    uint8_t area[8] = {};
    uint8_t flags = 0;
    uint8_t padding[3] = {};

    bool isUsed(int32_t slot) const;
    void setUsed(int32_t slot);
    void clearUsed(int32_t slot);
    bool isVisited(int32_t slot) const;
    void setVisited(int32_t slot);
    void clearVisited(int32_t slot);
    void clearAllVisited() { flags &= 0xF0; }
    int32_t getAreaCount() const;
    int32_t getAreaX(int32_t slot) const;
    int32_t getAreaZ(int32_t slot) const;
    void setAreaX(int32_t slot, int32_t x);
    void setAreaZ(int32_t slot, int32_t z);
    bool hasOverflow() const { return (area[0] & 0x40) != 0; }
    void setOverflow() { area[0] = uint8_t((area[0] & 0x3F) | 0x40); }
    bool hasLinkZ(int32_t from, int32_t to) const;
    bool hasLinkX(int32_t from, int32_t to) const;
    void setLinkZ(int32_t from, int32_t to);
    void setLinkX(int32_t from, int32_t to);
    // Bytes 0 to 12 zero.
    void clear();
};
static_assert(sizeof(StrategicCell) == 16, "a strategic cell is 16 bytes in the file");

class StrategicMap {
public:
    static constexpr int32_t c_cellLog = 6;
    static constexpr int32_t c_cellSize = 1 << c_cellLog;
    static constexpr int32_t c_slots = 4;

    // Width 2^(log2X - 6) and height 2^(log2Z - 6) cells, each cleared.
    StrategicMap(const std::string& name, Vehicle* vehicle, int32_t log2X, int32_t log2Z);
    ~StrategicMap();
    StrategicMap(const StrategicMap&) = delete;
    StrategicMap& operator=(const StrategicMap&) = delete;

    const std::string& getName() const { return m_name; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    Vehicle* getVehicle() const { return m_vehicle; }
    CellMap& getInfoMap() { return *mInfoMap; }

    // The cell of a valid position.
    const StrategicCell& constCellInMap(const ai::MapPos& pos) const;
    StrategicCell& cellInMap(const ai::MapPos& pos);
    bool isUsed(const ai::MapPos& pos, int32_t infoNo) const;
    // The slot's representative position in pos's cell, y the slot.
    ai::MapPos getAreaPosition(const ai::MapPos& pos, int32_t infoNo) const;
    // The slot of the area that holds a position, or -1.
    int32_t getStrategicCellInfoNo(const ai::MapPos& pos) const;

    // Finds every cell's areas on the vehicle's local map, links them and
    // fills the slot map. Slow: runs only when maps are made.
    void generate();
    // The area positions the links reach from pos within radius (map units),
    // in the order visited.
    void collectAreaPositions(const ai::MapPos& pos, std::list<ai::MapPos>& out, float radius);
    // Whether a path joins slot a of the cell at pos to slot b of the cell
    // 64 further along z (alongX false) or x.
    bool testConnection(const ai::MapPos& cell, bool alongX, int32_t a, int32_t b);

    bool saveAIMaps(const std::string& directory);
    bool loadAIMaps(const std::string& directory);

private:
    // Calls visit(x, z) (cell-local) per free pixel reached from (x, z) in
    // the cell's window, breadth first, until it answers false; the count.
    template <class Visit>
    int32_t floodCell(int32_t cellX, int32_t cellZ, int32_t x, int32_t z, std::vector<bool>& visited,
                      Visit visit) const;
    bool isFree(int32_t x, int32_t z) const;
    void computeCellAreas(int32_t cellX, int32_t cellZ);
    void linkCells();
    void checkPositions();
    // Checks cells read from a file before they are taken; false with a warning.
    bool acceptCells(const std::vector<StrategicCell>& cells, const std::string& fileName) const;
    bool inMap(int32_t x, int32_t z) const;

    std::string m_name;
    std::vector<StrategicCell> m_cells;
    std::unique_ptr<CellMap> mInfoMap;
    Vehicle* m_vehicle;
    int32_t m_widthLog;
    int32_t m_heightLog;
    int32_t m_width;
    int32_t m_height;
};

// The engine the connection tests run on, made on first use.
AStar& strategicConnectionEngine();

} // namespace tovi::tw
