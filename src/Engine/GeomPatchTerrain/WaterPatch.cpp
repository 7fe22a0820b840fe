#include "Engine/GeomPatchTerrain/WaterPatch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_waterPatchSource = "Engine\\GeomPatchTerrain\\WaterPatch";
constexpr uint32_t c_gridFormat = 1041;     // position, normal, one coordinate set: 32 bytes
constexpr uint32_t c_gridFormatAti = 9233;  // and a second coordinate set: 40 bytes
constexpr uint32_t c_colourFormat = 64;     // one A8R8G8B8 colour
constexpr float c_maxBlocksPerSide = 4096.0f;

// Colour streams are named on across all water blocks.
int32_t s_colourBlockNumber = 1;

uint8_t channel(float value)
{
    float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
    for (Block& block : m_blocks)
        if (block.colours != nullptr)
            block.colours->release();
    m_blocks.clear();
    m_fineVertices.release();
    m_coarseVertices.release();
    m_fineIndexes.release();
    m_coarseIndexes.release();
    m_shader.release();
    m_vertexShader.release();
}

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
            block.dry = true;
            for (int32_t j = 0; j < c_gridSide && block.dry; ++j)
                for (int32_t i = 0; i < c_gridSide && block.dry; ++i) {
                    Vec3 p = block.transform.transformPoint(Vec3(16.0f * i, 0.0f, 16.0f * j));
                    if (!(terrain->getHeight(p.x, p.z) > waterLevel))
                        block.dry = false;
                }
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
    uint32_t format = useATIWin98Fix ? c_gridFormatAti : c_gridFormat;
    r->beginBlockCluster("WaterGeometry1", 0, 0, "");
    m_fineVertices.assign(r->createVertexBlock(rend::BLStatic, format, 289));
    m_fineIndexes.assign(r->CreateIndexBlock(rend::BLStatic, false, 1536));
    r->endBlockCluster();
    r->beginBlockCluster("LodWaterGeom", 0, 0, "");
    m_coarseVertices.assign(r->createVertexBlock(rend::BLStatic, format, 81));
    m_coarseIndexes.assign(r->CreateIndexBlock(rend::BLStatic, false, 384));
    r->endBlockCluster();
    if (!m_fineVertices)
        return;
    m_vertexShader.assign(r->loadVertexShader("waterColor", {format, c_colourFormat}));
    if (!m_vertexShader)
        DebugMessage(DTError, c_waterPatchSource, __LINE__) << "could not create waterColor NULL vertexShader";
    std::vector<uint16_t> fine;
    std::vector<uint16_t> coarse;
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
    block.colours = nullptr;
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr)
        return;
    int32_t side = block.submerged != 0 ? 9 : 17;
    float step = block.submerged != 0 ? 32.0f : 16.0f;
    r->beginBlockCluster("WaterColorBlock" + std::to_string(s_colourBlockNumber++), 0, 0, "");
    rend::VertexBlock* colours = r->createVertexBlock(rend::BLStatic, c_colourFormat, static_cast<uint32_t>(side * side));
    r->endBlockCluster();
    // A renderer without a device makes no stream: the block goes without colours.
    if (colours == nullptr)
        return;
    void* data = nullptr;
    int attempt = 0;
    while (attempt < c_lockAttempts && (!colours->lock(&data, 0, 0) || data == nullptr))
        ++attempt;
    if (attempt == c_lockAttempts) {
        DebugMessage(DTWarning, c_waterPatchSource, __LINE__) << "Water block " << block.x << "," << block.z
                                                    << ": colour stream could not be locked";
        colours->release();
        return;
    }
    auto* out = static_cast<uint32_t*>(data);
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i) {
            Vec3 p = block.transform.transformPoint(Vec3(step * i, 0.0f, step * j));
            out[i + j * side] = vertexColour(m_terrain->getHeight(p.x, p.z));
        }
    colours->unlock(true);
    block.colours = colours;
}

void WaterPatch::recolour()
{
    for (Block& block : m_blocks)
        if (!block.dry)
            buildColours(block);
}

} // namespace tovi::kov2::geom
