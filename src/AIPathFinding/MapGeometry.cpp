#include "AIPathFinding/MapGeometry.h"

#include <cstdint>
#include <ostream>

namespace tovi::tw {

namespace {

void setAxisLevel(AI::MapAxis& axis, int32_t log2)
{
    axis.log2 = log2;
    // 32 (the Y axis at AI start) is stored as is; no map reads Y's size.
    axis.size = log2 >= 0 && log2 < 31 ? int32_t(1) << log2 : 0;
    axis.mask = axis.size - 1;
}

// The ground axes bound every map and every valid position: a world size
// from a level script beyond them is cut, so no position passes for valid
// outside the maps made from the geometry.
int32_t groundLog(int32_t log2) { return log2 < 0 ? 0 : log2 > AI::c_largestMapLog ? AI::c_largestMapLog : log2; }

void setAxisScale(AI::MapAxis& axis, float scale)
{
    axis.scale = scale;
    axis.inverseScale = 1.0f / scale;
}

} // namespace

namespace ai {

std::ostream& operator<<(std::ostream& out, const MapPos& pos) { return out << pos.x << '/' << pos.y << '/' << pos.z; }

} // namespace ai

namespace AI {

MapAxis g_mapAxes[3];

void setMapLevels(int32_t log2X, int32_t log2Y, int32_t log2Z)
{
    setAxisLevel(g_mapAxes[0], groundLog(log2X));
    setAxisLevel(g_mapAxes[1], log2Y);
    setAxisLevel(g_mapAxes[2], groundLog(log2Z));
}

void setMapScale(float x, float y, float z)
{
    setAxisScale(g_mapAxes[0], x);
    setAxisScale(g_mapAxes[1], y);
    setAxisScale(g_mapAxes[2], z);
}


ai::MapPos worldToMapCell(const kov2::Vec3& world)
{
    return ai::MapPos(truncateToInt32(world.x * g_mapAxes[0].inverseScale), truncateToInt32(world.y * g_mapAxes[1].inverseScale),
                      truncateToInt32(world.z * g_mapAxes[2].inverseScale));
}

} // namespace AI

} // namespace tovi::tw
