// The triangle list of one terrain cell (16 x 16 sample quads) at one level
// of detail, shaped along its +x and +z edges to meet a coarser or finer
// neighbour without cracks. geometryIndex: high byte 1 << level, low byte the
// neighbour code (1 +x coarser, 2 +z coarser, 4 +x finer, 8 +z finer).
// Vertices hold the grid column in the high byte and the row in the low byte.
// The triangles are reordered for the vertex cache by the strip builder in
// list mode.
#pragma once

#include <cstdint>
#include <vector>

namespace tovi::kov2::geom {

class PatchCellGeometry {
public:
    // Vertex and corner capacities of the four levels.
    static constexpr int32_t c_maxVertices[4] = {289, 97, 33, 13};
    static constexpr int32_t c_maxCorners[4] = {1536, 432, 120, 36};
    // The 26 indexes in the order the terrain builds them.
    static constexpr uint16_t c_indexes[26] = {256,  257,  258,  259,  512,  513,  514,  515,  516,
                                               520,  524,  518,  521,  1024, 1025, 1026, 1027, 1028,
                                               1032, 1036, 1030, 1033, 2048, 2052, 2056, 2060};

    // Builds the list of the index; an unknown index asserts and stays empty.
    void build(int32_t geometryIndex);

    int32_t getGeometryIndex() const { return m_geometryIndex; }
    const std::vector<uint16_t>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getCorners() const { return m_corners; }

private:
    // The list in the strip builder's cache-friendly order.
    void reorder();

    int32_t m_geometryIndex = 0;
    std::vector<uint16_t> m_vertices;
    std::vector<uint16_t> m_corners;
};

} // namespace tovi::kov2::geom
