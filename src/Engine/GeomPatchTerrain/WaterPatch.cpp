/*
 * Builds and draws the water surface as square blocks over the map. init samples the ground under
 * each block, marks it dry, partly wet or submerged, and gives the wet ones a vertex stream whose
 * colour and alpha come from the depth. The blocks share two index grids, fine and coarse. Per
 * view, collectVisible must run before draw: it lists the block copies in sight, repeating the map
 * beyond its edges, and draw sends that list through the shader builder's passes. The list points
 * into the block array, so it is cleared whenever the blocks are.
 */
#include "Engine/GeomPatchTerrain/WaterPatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_waterPatchSource = "Engine\\GeomPatchTerrain\\WaterPatch";
// Bounds the block array at 4096 x 4096 entries, and keeps the float in range for the cast to
// int32_t in init.
constexpr float c_maxBlocksPerSide = 4096.0f;

// Colour streams are named on across all water blocks.
int32_t s_colourBlockNumber = 1;

// Turns a 0-1 colour part into a byte, cutting off the fraction: 0.5 gives 127. Values above 1 end
// at 255; negative values and NaN give 0, since the negated test is true for both.
uint8_t channel(float value)
{
    float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// Keeps the trailing separator, so a file name can be appended directly: "a/b/map.raw" gives
// "a/b/". A name without a separator gives an empty string, which makes the result relative.
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes two triangles, six indexes, for each quad of a grid with side x side vertices. The first
// quad for side 17 is 18, 1, 17 and 17, 1, 0. Indexes are 16 bits wide, so side may not pass 256.
void fillQuads(std::vector<uint16_t>& out, int32_t side)
{
    int32_t quads = side - 1;
    for (int32_t r = 0; r < quads; ++r)
        for (int32_t c = 0; c < quads; ++c) {
            auto g = static_cast<uint16_t>(side * r + c);
            out.insert(out.end(), {static_cast<uint16_t>(g + side + 1), static_cast<uint16_t>(g + 1),
                                   static_cast<uint16_t>(g + side), static_cast<uint16_t>(g + side),
                                   static_cast<uint16_t>(g + 1), g});
        }
}

// The block must have been created for at least as many indexes as the vector holds. A missing
// block is passed over silently; a failed lock is logged and leaves the block unwritten.
void writeIndexes(rend::IndexBlock* block, const std::vector<uint16_t>& indexes)
{
    void* data = nullptr;
    if (block == nullptr)
        return;
    if (!block->lock(&data, 0, static_cast<uint32_t>(indexes.size() * 2)) || data == nullptr) {
        DebugMessage(DTDebug, c_waterPatchSource, __LINE__) << "Failed to lock indexblock!";
        return;
    }
    std::copy(indexes.begin(), indexes.end(), static_cast<uint16_t*>(data));
    if (!block->unlock())
        DebugMessage(DTDebug, c_waterPatchSource, __LINE__) << "Failed to unlock indexblock!";
}

} // namespace

WaterPatch::WaterPatch()
{
    // The workaround is for one adapter under one old system; neither is here.
    useATIWin98Fix = false;
    DebugMessage(DTWarning, c_waterPatchSource, __LINE__) << "Ati Win98 fix: " << (useATIWin98Fix ? "true" : "false");
}

WaterPatch::~WaterPatch() { release(); }

void WaterPatch::release()
{
    // Cleared first because its entries point into m_blocks. The colour streams are released by
    // hand, since a Block holds a bare pointer and clearing the vector would not give them back.
    m_visible.clear();
    for (Block& block : m_blocks)
        if (block.colours != nullptr)
            block.colours->release();
    m_blocks.clear();
    m_fineIndexes.release();
    m_coarseIndexes.release();
    m_shader.release();
}

// Packs alpha, red, green and blue from the high byte down. Ground above the water takes the
// shallow colour and waterShallowAlpha. Below it, alpha grows with depth: 5 units deep with
// waterAlphaDepth 10 gives 127.5, so 127, and from 10 units on it is 255. The colour moves
// separately from shallow to deep and is fully deep at waterColorDepth.
uint32_t WaterPatch::vertexColour(float ground) const
{
    Vec3 colour = shallowColor;
    uint32_t alpha = static_cast<uint32_t>(std::clamp(waterShallowAlpha, 0, 255));
    if (!(ground > m_waterLevel)) {
        float depth = m_waterLevel - ground;
        float a = depth / waterAlphaDepth * 255.0f;
        alpha = !(a > 0.0f) ? 0 : a >= 255.0f ? 255 : static_cast<uint32_t>(a);
        float f = std::min(1.0f, depth / waterColorDepth);
        if (!(f >= 0.0f))
            f = 0.0f;
        colour = shallowColor + (deepColor - shallowColor) * f;
    }
    return (alpha << 24) | (uint32_t(channel(colour.x)) << 16) | (uint32_t(channel(colour.y)) << 8) |
           channel(colour.z);
}

// Can be called again, as it releases the earlier blocks first. The owner must not be null, and
// the terrain must already answer getHeight. The fields are stored before the loop because
// buildColours and vertexColour read the terrain and water level from them.
bool WaterPatch::init(PatchTerrainTemplate* owner, ITerrain* terrain, float waterLevel, float waveHeight,
                      int32_t cellsPerSide, int32_t cellShift)
{
    release();
    m_template = owner;
    m_terrain = terrain;
    m_waterLevel = waterLevel;
    m_waveHeight = waveHeight;
    m_cellsPerSide = cellsPerSide;
    m_cellShift = cellShift;
    // The cast drops any part block at the far edge: a world 3.9 blocks wide gets 3 per side. A
    // world smaller than one block gets none, and then nothing is drawn.
    float perSide = std::clamp(owner->getWorldSize() / c_blockSize, 0.0f, c_maxBlocksPerSide);
    int32_t blocksPerSide = static_cast<int32_t>(perSide);
    m_blockDiameter = 2.0f * std::sqrt(32768.0f);
    m_blocks.resize(static_cast<size_t>(blocksPerSide) * static_cast<size_t>(blocksPerSide));
    for (int32_t z = 0; z < blocksPerSide; ++z)
        for (int32_t x = 0; x < blocksPerSide; ++x) {
            Block& block = m_blocks[static_cast<size_t>(x + z * blocksPerSide)];
            block.x = x;
            block.z = z;
            block.transform = Mat4::identity();
            block.transform.setRow(3, Vec3(c_blockSize * x + 128.0f, waterLevel, c_blockSize * z + 128.0f));
            // The two flags start at opposite ends and each sample can only change one. Samples
            // both above and below leave dry and under false, so the block is drawn with the fine
            // grid; ground exactly at water level counts as under water.
            block.dry = true;
            bool under = true;
            for (int32_t j = 0; j < c_gridSide; ++j)
                for (int32_t i = 0; i < c_gridSide; ++i) {
                    Vec3 p = block.transform.transformPoint(Vec3(16.0f * i, 0.0f, 16.0f * j));
                    if (terrain->getHeight(p.x, p.z) > waterLevel)
                        under = false;
                    else
                        block.dry = false;
                }
            // Wholly under water the depth varies little: the coarse grid serves.
            block.submerged = under ? 1 : 0;
            // submerged must be settled before this call, because it selects the size of the
            // colour stream, and draw later selects the index grid by the same flag.
            if (!block.dry)
                buildColours(block);
        }
    buildGrids();
    return true;
}

void WaterPatch::buildGrids()
{
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr)
        return;
    r->beginBlockCluster("WaterGeometry1", 0, 0, "");
    m_fineIndexes.assign(r->CreateIndexBlock(rend::BLStatic, false, 1536));
    r->endBlockCluster();
    r->beginBlockCluster("LodWaterGeom", 0, 0, "");
    m_coarseIndexes.assign(r->CreateIndexBlock(rend::BLStatic, false, 384));
    r->endBlockCluster();
    if (!m_fineIndexes)
        return;
    std::vector<uint16_t> fine;
    std::vector<uint16_t> coarse;
    // The counts have to agree with the blocks created above: 17 vertices per side make 16 x 16
    // quads, 1536 indexes, and 9 per side make 8 x 8 quads, 384 indexes.
    fillQuads(fine, 17);
    fillQuads(coarse, 9);
    writeIndexes(m_fineIndexes.get(), fine);
    writeIndexes(m_coarseIndexes.get(), coarse);
    m_fineIndexCount = 1536;
    m_coarseIndexCount = 384;
    if (rend::shaderManager != nullptr)
        m_shader.assign(rend::shaderManager->load(folderOf(m_template->getFile()) + "WaterShader/WaterElala"));
}

void WaterPatch::buildColours(Block& block)
{
    if (block.colours != nullptr)
        block.colours->release();
    // Set to null before anything can fail, so each early return leaves a block that draw skips
    // and not one with a released stream.
    block.colours = nullptr;
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr)
        return;
    // Both grids span 256 units: 16 steps of 16 or 8 steps of 32. The coarse one needs 81 vertices
    // in place of 289.
    int32_t side = block.submerged != 0 ? 9 : 17;
    float step = block.submerged != 0 ? 32.0f : 16.0f;
    r->beginBlockCluster("WaterColorBlock" + std::to_string(s_colourBlockNumber++), 0, 0, "");
    rend::VertexBlock* colours = r->createVertexBlock(rend::BLStatic, c_blockFormat, static_cast<uint32_t>(side * side));
    r->endBlockCluster();
    // A renderer without a device makes no stream: the block goes without colours.
    if (colours == nullptr)
        return;
    void* data = nullptr;
    int attempt = 0;
    // The attempt limit is tested first, so no lock is tried after the last allowed one. The loop
    // ends with attempt equal to c_lockAttempts only if all of them failed.
    while (attempt < c_lockAttempts && (!colours->lock(&data, 0, 0) || data == nullptr))
        ++attempt;
    if (attempt == c_lockAttempts) {
        DebugMessage(DTWarning, c_waterPatchSource, __LINE__) << "Water block " << block.x << "," << block.z
                                                    << ": colour stream could not be locked";
        colours->release();
        return;
    }
    // Grid coordinates count fine quads, so both grids tile the layers alike.
    const float coordinateStep = block.submerged != 0 ? 2.0f : 1.0f;
    auto* out = static_cast<uint8_t*>(data);
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i) {
            Vec3 p = block.transform.transformPoint(Vec3(step * i, 0.0f, step * j));
            // A vertex is the position and an up vector (24 bytes), the colour (4) and the layer
            // coordinates (8). These offsets have to match c_blockFormat and c_blockVertexBytes.
            const float v[6] = {step * i, 0.0f, step * j, 0.0f, 1.0f, 0.0f};
            const uint32_t colour = vertexColour(m_terrain->getHeight(p.x, p.z));
            const float uv[2] = {coordinateStep * i, coordinateStep * j};
            uint8_t* vertex = out + static_cast<size_t>(i + j * side) * c_blockVertexBytes;
            std::memcpy(vertex, v, sizeof v);
            std::memcpy(vertex + 24, &colour, 4);
            std::memcpy(vertex + 28, uv, sizeof uv);
        }
    colours->unlock(true);
    block.colours = colours;
}

// Rebuilds the streams from the current settings and samples the ground again. Blocks keep their
// place and their dry and submerged flags, so entries in m_visible remain valid.
void WaterPatch::recolour()
{
    for (Block& block : m_blocks)
        if (!block.dry)
            buildColours(block);
}

void WaterPatch::collectVisible(rend::IRenderView* view)
{
    m_visible.clear();
    // A negative waterAlphaDepth switches the water off: the list stays empty and draw returns at
    // once.
    if (waterAlphaDepth < 0.0f || m_blocks.empty() || view == nullptr)
        return;
    const int32_t perSide = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(m_blocks.size()))));
    // Blocks per side come from the world size and need not be a power of
    // two: the copies beyond the edge are found by remainder.
    const auto wrap = [perSide](int32_t b) { return ((b % perSide) + perSide) % perSide; };
    const Vec3 camera = view->getCameraMatrix()->getTranslation();
    const float fov = view->getFov();
    const float a = std::tan(std::clamp(fov * view->getAspect() * 0.5f, -1000.0f, 1000.0f));
    const float b = std::tan(std::clamp(fov * 0.5f, -1000.0f, 1000.0f));
    // The distance from the camera to a corner of the far plane, the furthest point in view. With
    // a = 1, b = 0.75 and a far distance of 1000 it is about 1601.
    float viewRadius = view->getFar() * std::sqrt(a * a + b * b + 1.0f);
    // Beyond a few map widths only copies of the same blocks come again.
    viewRadius = std::min({viewRadius, 8.0f * c_blockSize * static_cast<float>(perSide), 64.0f * c_blockSize});
    // Written so that NaN fails as well. The camera limit keeps the block numbers within int32_t
    // for the casts in first and last.
    if (!(viewRadius >= 0.0f) || !(std::fabs(camera.x) < 1.0e7f) || !(std::fabs(camera.z) < 1.0e7f))
        return;
    const Frustum* frustum = view->getFrustum();
    // With no waves this is about 362, the diagonal of a 256-unit square, so a grid reaching 256
    // units along x and z from the centre point stays inside the sphere. Waves enlarge it.
    const float radius = 2.0f * std::sqrt(m_waveHeight * m_waveHeight + 32768.0f);
    const auto first = [&](float c) { return static_cast<int32_t>(std::floor((c - viewRadius) / c_blockSize)); };
    const auto last = [&](float c) { return static_cast<int32_t>(std::floor((c + viewRadius) / c_blockSize)); };
    for (int32_t bz = first(camera.z); bz <= last(camera.z); ++bz)
        for (int32_t bx = first(camera.x); bx <= last(camera.x); ++bx) {
            const Block& block = m_blocks[static_cast<size_t>(wrap(bx) + wrap(bz) * perSide)];
            if (block.dry)
                continue;
            const Vec3 centre((static_cast<float>(bx) + 0.5f) * c_blockSize, m_waterLevel,
                              (static_cast<float>(bz) + 0.5f) * c_blockSize);
            if (frustum != nullptr && !frustum->isSphereInside(centre, radius))
                continue;
            Visible visible;
            // One block can be listed several times with different transforms, so the position is
            // kept here and not taken from the block. Its colours are the same in all copies.
            visible.block = &block;
            visible.transform = Mat4::identity();
            visible.transform.setRow(3, centre);
            m_visible.push_back(visible);
        }
}

// Draws what the last collectVisible call found and needs both index grids, as either may be
// chosen. Each pass goes over the whole list, so the builder's states are set once per pass and
// not once per block.
void WaterPatch::draw(rend::IRenderView* view)
{
    rend::IRenderer* r = rend::renderer;
    if (m_visible.empty() || r == nullptr || !m_fineIndexes || !m_coarseIndexes)
        return;
    KOV2_PROFILE_SCOPE("PatchTerrain_drawWater");
    auto* builder = m_template->getShaderBuilder() != nullptr
                        ? static_cast<PatchShaderBuilder*>(
                              m_template->getShaderBuilder()->queryInterface(PatchShaderBuilder::c_iidSettings))
                        : nullptr;
    if (builder == nullptr)
        return;
    // The level's water sub-shader forwards its passes to this builder; the
    // builder is asked directly, so a shader file that names another
    // builder cannot draw the water with foreign states.
    builder->beginWater(view, m_waterLevel, useATIWin98Fix);
    const int passes = builder->getPassCount();
    for (int pass = 0; pass < passes; ++pass) {
        // A pass that is not set up is left out entirely, including its endPass; endWater still
        // follows the loop.
        if (!builder->setupPass(pass))
            continue;
        for (const Visible& visible : m_visible) {
            const Block& block = *visible.block;
            if (block.colours == nullptr)
                continue;
            const bool coarse = block.submerged != 0;
            r->setVertexBlock(block.colours, 0);
            r->setIndexBlock(coarse ? m_coarseIndexes.get() : m_fineIndexes.get(), 0);
            rend::States::setWorldMatrix(visible.transform);
            // The last argument counts triangles, not indexes: 512 for the fine grid and 128 for
            // the coarse one.
            r->drawIndexedPrimitive(rend::PTTriangleList, 0, (coarse ? m_coarseIndexCount : m_fineIndexCount) / 3);
        }
        builder->endPass(pass);
    }
    builder->endWater();
}

} // namespace tovi::kov2::geom
