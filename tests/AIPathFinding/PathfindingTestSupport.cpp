/*
 * Draws a text picture into a local map, blocking at each level the cell that contains a '#' of
 * level 0.
 */
#include "PathfindingTestSupport.h"

namespace halvo::test {

void drawLevels(tovi::tw::LocalMap& map, const std::vector<std::string>& rows)
{
    using tovi::tw::CellMap;
    for (uint32_t level = map.getMinLevel(); level <= map.getMaxLevel(); ++level) {
        CellMap* cells = map.getLevelMap(int32_t(level));
        cells->unshareBlocks(tovi::tw::ai::MapPos(0, 0, 0), tovi::tw::ai::MapPos(0, 0, 0));
        // Clearing the low bits snaps to the cell's corner: at level 2, side 4, column 7 marks x
        // 4.
        const int32_t side = 1 << level;
        for (int32_t z = 0; z < int32_t(rows.size()); ++z)
            for (int32_t x = 0; x < int32_t(rows[size_t(z)].size()); ++x)
                if (rows[size_t(z)][size_t(x)] == '#')
                    cells->setPixel(x & ~(side - 1), z & ~(side - 1), 1);
    }
}

} // namespace halvo::test
