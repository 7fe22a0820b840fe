// The pool of renderer blocks of one level of detail: block pairs (a vertex
// block and an index block of the level's capacities) and the cell records
// that borrow them, least recently used first. A record without a pair draws
// nothing; a pair exists only with both its blocks.
//
// Each frame the terrain advances every cache, fetches a record per visible
// cell (fetch), refills it when its geometry changed (fill) and draws it
// (draw). A record touched in the last 5 frames is never taken by another
// cell, so cells at the edge of the view do not steal each other's blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovi::kov2::rend {
class IRenderer;
class VertexBlock;
class IndexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class IHeightMap;
class PatchCellGeometry;
struct PatchCell;

class PatchCellCache {
public:
    static constexpr uint32_t c_vertexFormat = 9217; // position and two coordinate sets, 28 bytes
    static constexpr uint32_t c_vertexBytes = 28;

    struct BlockPair {
        rend::VertexBlock* vertexBlock = nullptr;
        rend::IndexBlock* indexBlock = nullptr;
    };

    struct Record {
        Record* previous = nullptr;
        Record* next = nullptr;
        uint32_t stamp = 0;
        PatchCell* cell = nullptr;
        BlockPair* pair = nullptr;
        int32_t triangleCount = 0;
        const PatchCellGeometry* geometry = nullptr;
        // The geometry whose corners the index block holds: they depend on
        // the geometry alone, so a record taken by another cell of the same
        // geometry keeps them.
        const PatchCellGeometry* cornerGeometry = nullptr;
        int32_t cellX = 0;
        int32_t cellZ = 0;
        int32_t level = 0;
        int32_t geometryIndex = 0;
        // The next record of its patch's list this frame.
        Record* nextVisible = nullptr;
    };

    // Frames a record stays with its cell after its last use.
    static constexpr uint32_t c_keepFrames = 5;

    // Makes the initial pairs through the renderer (none without one).
    PatchCellCache(rend::IRenderer* renderer, bool growable, int32_t initialPairs, int32_t level);
    ~PatchCellCache();
    PatchCellCache(const PatchCellCache&) = delete;
    PatchCellCache& operator=(const PatchCellCache&) = delete;

    int32_t getPairCount() const { return static_cast<int32_t>(m_pairs.size()); }
    int32_t getRecordCount() const { return static_cast<int32_t>(m_records.size()); }
    bool isGrowable() const { return m_growable; }
    uint32_t getFrame() const { return m_frame; }
    void advance() { ++m_frame; }

    // The record serving the visited cell (cellX, cellZ unmasked, so each
    // wrapped copy has its own) at this cache's level, touched this frame.
    Record* fetch(PatchCell* cell, int32_t cellX, int32_t cellZ);
    // Writes the cell's vertices (sample units) and the geometry's corners
    // into the record's blocks unless they already hold that geometry.
    bool fill(Record* record, const PatchCellGeometry* geometry, uint32_t cellMask, int32_t originX,
              int32_t originZ, float detailTexScale, IHeightMap* heights);
    // Draws the record's triangles; false without blocks or triangles.
    bool draw(Record* record);

private:
    // A pair with both blocks, or null (and nothing kept) when either is missing.
    BlockPair* createPair();
    Record* createRecord(BlockPair* pair);
    Record* allocate();
    void bind(Record* record, PatchCell* cell, int32_t cellX, int32_t cellZ);
    void touch(Record* record);
    void unlink(Record* record);

    rend::IRenderer* m_renderer;
    bool m_growable;
    int32_t m_level;
    uint32_t m_frame = 6;
    Record* m_head = nullptr;
    Record* m_tail = nullptr;
    std::vector<std::unique_ptr<BlockPair>> m_pairs;
    std::vector<std::unique_ptr<Record>> m_records;
    // The vertices fill writes before they go to the block, kept from fill
    // to fill.
    std::vector<float> m_fillVertices;
};

} // namespace tovi::kov2::geom
