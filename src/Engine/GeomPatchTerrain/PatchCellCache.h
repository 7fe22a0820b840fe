// The pool of renderer blocks of one level of detail: block pairs (a vertex
// block and an index block of the level's capacities) and the cell records
// that borrow them, least recently used first. A record without a pair draws
// nothing; a pair exists only with both its blocks.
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
        int32_t cellX = 0;
        int32_t cellZ = 0;
        int32_t level = 0;
        int32_t geometryIndex = 0;
    };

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

private:
    // A pair with both blocks, or null (and nothing kept) when either is missing.
    BlockPair* createPair();
    Record* createRecord(BlockPair* pair);

    rend::IRenderer* m_renderer;
    bool m_growable;
    int32_t m_level;
    uint32_t m_frame = 6;
    Record* m_head = nullptr;
    Record* m_tail = nullptr;
    std::vector<std::unique_ptr<BlockPair>> m_pairs;
    std::vector<std::unique_ptr<Record>> m_records;
};

} // namespace tovi::kov2::geom
