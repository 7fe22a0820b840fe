// The water plane of a patch terrain level: square blocks of 256 world
// units at the water level, each with its own vertices whose colours encode
// the depth of the water under each vertex (shallow to deep colour, alpha
// from depth). Blocks whose ground lies above the water everywhere are dry:
// they get no vertices and are never drawn. Blocks wholly under water take
// the coarse grid (9 x 9 vertices), the others the fine one (17 x 17).
//
// The device binds one vertex stream, so each block's stream carries the
// grid's position, normal and coordinates beside its colour; the grids'
// index blocks are shared by all blocks.
//
// Each frame: collectVisible(view) finds the wet blocks (and their copies
// beyond the map's edge) in the view, draw(view) draws them with the passes
// of the terrain's shader builder.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {
class IRenderView;
class VertexBlock;
class IndexBlock;
class IShader;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class ITerrain;
class PatchTerrainTemplate;

class WaterPatch {
public:
    static constexpr float c_blockSize = 256.0f;
    static constexpr int32_t c_gridSide = 17;
    // Lock attempts on a colour stream before the block goes without colours.
    static constexpr int c_lockAttempts = 8;

    // The vertex format of a block: position, normal, colour, one coordinate set.
    static constexpr uint32_t c_blockFormat = 0x451;
    static constexpr uint32_t c_blockVertexBytes = 36;

    struct Block {
        int32_t x = 0;
        int32_t z = 0;
        Mat4 transform;
        bool dry = false;
        // 1: every test point lies under the water, the coarse grid serves.
        int32_t submerged = 0;
        rend::VertexBlock* colours = nullptr;
    };

    struct Visible {
        const Block* block = nullptr;
        Mat4 transform;
    };

    WaterPatch();
    ~WaterPatch();
    WaterPatch(const WaterPatch&) = delete;
    WaterPatch& operator=(const WaterPatch&) = delete;

    // Builds the blocks over the terrain's ground (heights from terrain).
    bool init(PatchTerrainTemplate* owner, ITerrain* terrain, float waterLevel, float waveHeight, int32_t cellsPerSide,
              int32_t cellShift);
    // Rebuilds the colour stream of every wet block.
    void recolour();
    // The colour (A8R8G8B8) of a water vertex over ground at height ground.
    uint32_t vertexColour(float ground) const;
    // Refills the visible list from the view.
    void collectVisible(rend::IRenderView* view);
    // Draws the visible blocks with the water passes.
    void draw(rend::IRenderView* view);
    const std::vector<Visible>& getVisible() const { return m_visible; }
    int32_t getCoarseIndexCount() const { return m_coarseIndexCount; }

    float getWaterLevel() const { return m_waterLevel; }
    void setWaterLevel(float level) { m_waterLevel = level; }
    const std::vector<Block>& getBlocks() const { return m_blocks; }
    int32_t getFineIndexCount() const { return m_fineIndexCount; }

    Vec3 deepColor{0.3f, 0.3f, 0.3f};
    Vec3 shallowColor{1.0f, 1.0f, 1.0f};
    float waterAlphaDepth = 1.7f;
    int32_t waterShallowAlpha = 0;
    float waterColorDepth = 5.0f;
    bool useATIWin98Fix = false;

private:
    void release();
    void buildColours(Block& block);
    void buildGrids();

    PatchTerrainTemplate* m_template = nullptr;
    ITerrain* m_terrain = nullptr;
    int32_t m_cellsPerSide = 0;
    int32_t m_cellShift = 0;
    float m_waterLevel = 0.0f;
    float m_waveHeight = 0.0f;
    int32_t m_fineIndexCount = 0;
    int32_t m_coarseIndexCount = 0;
    float m_blockDiameter = 0.0f;
    std::vector<Block> m_blocks;
    std::vector<Visible> m_visible;
    InterfacePtr<rend::IShader> m_shader;
    InterfacePtr<rend::IndexBlock> m_fineIndexes;
    InterfacePtr<rend::IndexBlock> m_coarseIndexes;
};

} // namespace tovi::kov2::geom
