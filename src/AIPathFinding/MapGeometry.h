/*
 * The grid every pathfinding map shares: one process-wide set of sizes (a
 * power of two per axis, in map units) and scales (world units per map
 * unit), and MapPos, an integer map position. One map unit is one cell of
 * level 0; a cell of level L covers 2^L by 2^L map units. X and Z span the
 * ground; Y is stored but no map reads it.
 *
 *     AI::setMapLevels(9, 32, 9);                    // 512 by 512 map units
 *     ai::MapPos cell = AI::worldToMapCell(position);
 *     if (cell.isValid()) ...
 *
 * The geometry is set at AI start, before any map is made, and read by every
 * map made afterwards. Main thread only.
 */
#pragma once

#include <cstdint>
#include <iosfwd>

#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw::ai {

// A map position in map units; the cell maps use x and z, the searches give
// y a meaning of their own (a height's float bits, an area slot).
struct MapPos {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    MapPos() = default;
    MapPos(int32_t x_, int32_t y_, int32_t z_) : x(x_), y(y_), z(z_) {}

    // 0 <= x < size X and 0 <= z < size Z; y is not tested.
    inline bool isValid() const;
    bool operator==(const MapPos& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const MapPos& other) const { return !(*this == other); }
};

// "x/y/z", as positions are written in messages.
std::ostream& operator<<(std::ostream& out, const MapPos& pos);

} // namespace tovi::tw::ai

namespace tovi::tw::AI {

// One axis of the geometry.
struct MapAxis {
    int32_t log2 = 0;
    int32_t size = 1;
    int32_t mask = 0;
    float scale = 1.0f;
    float inverseScale = 1.0f;
};

// Maps span at most 2^16 map units a side; worlds are far smaller.
constexpr int32_t c_largestMapLog = 16;

// Stores the three logarithms and derives size (1 << log2) and mask per
// axis; X and Z are kept within 0 to c_largestMapLog.
void setMapLevels(int32_t log2X, int32_t log2Y, int32_t log2Z);
// World units per map unit per axis; the reciprocals are kept beside them.
void setMapScale(float x, float y, float z);

// The axes X, Y and Z, as set.
extern MapAxis g_mapAxes[3];
inline const MapAxis& getMapAxisX() { return g_mapAxes[0]; }
inline const MapAxis& getMapAxisY() { return g_mapAxes[1]; }
inline const MapAxis& getMapAxisZ() { return g_mapAxes[2]; }

// Truncation toward zero that stays defined (far off any map).
using kov2::truncateToInt32;

// Each component times its axis' reciprocal scale, truncated toward zero.
ai::MapPos worldToMapCell(const kov2::Vec3& world);

} // namespace tovi::tw::AI

namespace tovi::tw::ai {

// The searches' inner loops test positions: no call.
bool MapPos::isValid() const
{
    return (x & ~AI::getMapAxisX().mask) == 0 && (z & ~AI::getMapAxisZ().mask) == 0;
}

} // namespace tovi::tw::ai
