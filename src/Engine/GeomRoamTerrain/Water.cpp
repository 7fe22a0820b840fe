/*
 * Collects the water patches of one frame and draws them as flat grids in two passes. init sizes
 * the patch records and creates the renderer objects, which stay until release. Each frame then
 * runs in a fixed order: beginFrame empties the list and scrolls the layers, addPatch queues
 * positions, and draw locks the three blocks, has fill write them and hands over to drawPasses.
 * Both vertex blocks hold the same positions in the same order, so one index block serves both
 * passes.
 */
#include "Engine/GeomRoamTerrain/Water.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendMisc/BumpmapUtil.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_waterSource = "Engine\\GeomRoamTerrain\\Water";
constexpr uint32_t c_colourFormat = 9281;
constexpr uint32_t c_specularFormat = 17473;
constexpr uint32_t c_waterWhite = 0xFFFFFFFFu;
// Nine vertices a patch and 16-bit indexes: no more patches than that.
constexpr int32_t c_maxPatches = 65536 / 9;
constexpr int32_t c_cubeEdge = 64;

} // namespace

RoamWater::RoamWater() { resetLayers(); }

RoamWater::~RoamWater() { release(); }

void RoamWater::resetLayers()
{
    // Layer 0 scrolls the normal map of the specular pass, layers 1 and 2 the two textures of the
    // colour pass. The negative speed moves layer 2 against the others in V.
    m_layers[0] = Layer{0.0f, 0.0f, 0.1f, 0.01f};
    m_layers[1] = Layer{0.0f, 0.0f, 0.15f, 0.01f};
    m_layers[2] = Layer{0.0f, 0.0f, 0.08f, -0.05f};
}

bool RoamWater::init(int32_t capacity, float waterLevel, float heightScale)
{
    m_records.clear();
    m_patchCount = 0;
    // Past that the later patches' 16-bit indexes would wrap round: they are refused.
    if (capacity > c_maxPatches)
        DebugMessage(DTWarning, c_waterSource, __LINE__)
            << "Water::init " << capacity << " patches are more than 16-bit indexes reach; " << c_maxPatches
            << " are drawn";
    // The limit is 65536 / 9 = 7281 patches, whose 65529 vertices end at index 65528. A negative
    // capacity becomes 0, and addPatch then refuses every patch.
    m_capacity = std::clamp(capacity, 0, c_maxPatches);
    m_records.resize(static_cast<size_t>(m_capacity));
    // Without a renderer the flag stays false, so a later init can still create the blocks once
    // there is one.
    if (!m_madeResources && rend::renderer != nullptr) {
        m_madeResources = true;
        rend::renderer->beginBlockCluster("Dynamic:2001", 0, 0, "");
        m_colourBlock.reset(rend::renderer->createVertexBlock(rend::BLDynamic, c_colourFormat,
                                                             static_cast<uint32_t>(9 * m_capacity)));
        m_specularBlock.reset(rend::renderer->createVertexBlock(rend::BLDynamic, c_specularFormat,
                                                               static_cast<uint32_t>(9 * m_capacity)));
        rend::renderer->endBlockCluster();
        rend::renderer->beginBlockCluster("", 0, 0, "");
        // A patch has 2 x 2 quads of two triangles each, which makes 24 indexes.
        m_indexBlock.reset(rend::renderer->CreateIndexBlock(rend::BLDynamic, false, static_cast<uint32_t>(24 * m_capacity)));
        rend::renderer->endBlockCluster();
        // A dedicated server's manager loads nothing: no texture is missed there.
        if (rend::textureManager != nullptr && !rend::textureManager->getDisabled()) {
            // The override of 0 covers this one load; it is set to -1 before the next texture is
            // asked for.
            rend::textureManager->setSkipMipmapsOverride(0);
            m_layer1.reset(rend::textureManager->getTexture("texture/wadif1"));
            rend::textureManager->setSkipMipmapsOverride(-1);
            m_layer2.reset(rend::textureManager->getTexture("texture/wadif2"));
            m_normalMap.reset(rend::textureManager->getTexture("texture/normalMap"));
            if (m_normalMap.get() == nullptr)
                DebugMessage(DTWarning, c_waterSource, __LINE__) << "Failed to load normal map";
        }
        // Handing over a copy keeps m_light exactly as it was set, since setLightVector compares
        // against it.
        Vec3 light = m_light;
        m_cubeMap.reset(rend::makeNormalizedHalfVectorCubeMap(c_cubeEdge, rend::TF_ARGB_8888, light, false));
    }
    resetLayers();
    m_waterLevel = waterLevel;
    // The level in height sample units: a level of 50 with a height scale of 0.25 gives 200. A
    // zero scale or a result that isn't finite gives 0, and a fraction is dropped toward zero.
    float raw = heightScale != 0.0f ? waterLevel / heightScale : 0.0f;
    m_rawWaterLevel = std::isfinite(raw) ? static_cast<int32_t>(std::clamp(raw, -2147483648.0f, 2147483520.0f)) : 0;
    return true;
}

void RoamWater::release()
{
    m_records.clear();
    m_capacity = 0;
    m_patchCount = 0;
    m_colourBlock.reset();
    m_specularBlock.reset();
    m_indexBlock.reset();
    m_layer1.reset();
    m_layer2.reset();
    m_normalMap.reset();
    m_cubeMap.reset();
    // Clearing the flag lets the next init create everything again.
    m_madeResources = false;
}

void RoamWater::beginFrame(float frameSeconds)
{
    for (Layer& layer : m_layers) {
        // Offsets grow with time, not with the frame count: at speed 0.1 one second adds 0.0075 of
        // a texture repeat.
        layer.offsetU += frameSeconds * 0.075f * layer.speedU;
        layer.offsetV += frameSeconds * 0.075f * layer.speedV;
    }
    // Resetting the count is enough to empty the list, as addPatch overwrites the records in
    // place.
    m_patchCount = m_vertexCount = m_indexCount = 0;
}

bool RoamWater::addPatch(int32_t x, int32_t z)
{
    if (m_patchCount >= m_capacity)
        return false;
    // The first index is a placeholder until fill knows where the patch's indexes start.
    m_records[static_cast<size_t>(m_patchCount++)] = PatchRecord{x, z, 0};
    return true;
}

bool RoamWater::isVisible(const Frustum& frustum, int32_t x, int32_t z, float verticalFactor) const
{
    // The test works in samples, not world units: a patch is 64 samples wide, so patch x = 2 has
    // its centre at 160. The radius of about 45.2 is half the patch's diagonal and so reaches
    // roughly to its corners.
    Vec3 centre(64.0f * static_cast<float>(x) + 32.0f, static_cast<float>(m_rawWaterLevel) * verticalFactor,
                64.0f * static_cast<float>(z) + 32.0f);
    return frustum.isSphereInside(centre, 64.0f * 0.707f);
}

void RoamWater::fill(float spacing, const Vec3& camera, ColourVertex* colour, SpecularVertex* specular,
                     uint16_t* indexes)
{
    m_vertexCount = m_indexCount = 0;
    // Three vertices span a patch edge, so they stand half a patch apart: a spacing of 4 gives 128
    // world units.
    const float step = 64.0f * spacing / 2.0f;
    for (int32_t p = 0; p < m_patchCount; ++p) {
        PatchRecord& record = m_records[static_cast<size_t>(p)];
        float cornerX = 64.0f * static_cast<float>(record.x) * spacing;
        float cornerZ = 64.0f * static_cast<float>(record.z) * spacing;
        // Patch p starts at vertex 9p; its indexes count from here.
        const int32_t first = m_vertexCount;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) {
                float x = cornerX + static_cast<float>(j) * step;
                float z = cornerZ + static_cast<float>(k) * step;
                // Left unnormalised because a cube map lookup uses only the direction; it goes out
                // as the vertex's second coordinate set.
                const Vec3 toCamera = camera - Vec3(x, m_waterLevel, z);
                specular[m_vertexCount] = SpecularVertex{x, m_waterLevel, z, c_waterWhite,
                                                         x * m_scales.x + m_layers[0].offsetU,
                                                         z * m_scales.x + m_layers[0].offsetV,
                                                         toCamera.x, toCamera.y, toCamera.z};
                colour[m_vertexCount] = ColourVertex{x, m_waterLevel, z, c_waterWhite,
                                                     x * m_scales.y + m_layers[1].offsetU,
                                                     z * m_scales.y + m_layers[1].offsetV,
                                                     x * m_scales.z + m_layers[2].offsetU,
                                                     z * m_scales.z + m_layers[2].offsetV};
                ++m_vertexCount;
            }
        record.firstIndex = m_indexCount;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j) {
                // a is a grid vertex and b the one in the next row. The first quad of patch 0 has
                // a = 0 and b = 3 and gives triangles 3, 1, 0 and 4, 1, 3, which share the edge
                // 1-3 and wind the same way. The capacity limit in init keeps these values within
                // 16 bits.
                auto a = static_cast<uint16_t>(first + 3 * k + j);
                auto b = static_cast<uint16_t>(a + 3);
                const uint16_t quad[6] = {b, static_cast<uint16_t>(a + 1), a, static_cast<uint16_t>(b + 1),
                                          static_cast<uint16_t>(a + 1), b};
                std::copy(quad, quad + 6, indexes + m_indexCount);
                m_indexCount += 6;
            }
    }
}

void RoamWater::draw(float spacing, const Vec3& camera)
{
    // The blocks are null when init ran without a renderer; returning here comes before any lock
    // is taken.
    if (m_patchCount == 0 || rend::renderer == nullptr || m_colourBlock.get() == nullptr ||
        m_specularBlock.get() == nullptr || m_indexBlock.get() == nullptr)
        return;
    void* indexData = nullptr;
    void* colourData = nullptr;
    void* specularData = nullptr;
    if (!m_indexBlock->lock(&indexData, 0, 0) || indexData == nullptr) {
        DebugMessage(DTError, c_waterSource, __LINE__) << "Failed to lock indexblock";
        return;
    }
    bool colourLocked = m_colourBlock->lock(&colourData, 0, 0) && colourData != nullptr;
    // The specular block is tried only once the colour block is locked, so colourLocked alone
    // tells the failure path which vertex block to release.
    bool specularLocked = colourLocked && m_specularBlock->lock(&specularData, 0, 0) && specularData != nullptr;
    if (!specularLocked) {
        DebugMessage(DTError, c_waterSource, __LINE__) << "Failed to lock vertex block";
        if (colourLocked)
            m_colourBlock->unlock(false);
        m_indexBlock->unlock();
        return;
    }
    fill(spacing, camera, static_cast<ColourVertex*>(colourData), static_cast<SpecularVertex*>(specularData),
         static_cast<uint16_t*>(indexData));
    // All three blocks are unlocked before drawPasses uses them.
    m_indexBlock->unlock();
    m_colourBlock->unlock(false);
    m_specularBlock->unlock(false);
    drawPasses();
}

void RoamWater::drawPasses()
{
    using rend::States;
    // Four quads of two triangles each: three patches give 24 triangles.
    const int32_t triangles = 8 * m_patchCount;
    rend::renderer->setVertexBlock(m_colourBlock.get(), 0);
    rend::renderer->setIndexBlock(m_indexBlock.get(), 0);
    // The push and pop around each pass keep its texture and blend settings from leaking into the
    // next one or into later drawing.
    States::pushStates();
    States::setLightingEnable(false);
    States::setTexture(0, m_layer1.get());
    States::setColorCombine(0, 2, 2, 1);
    States::setTexture(1, m_layer2.get());
    States::setTextureCoord(1, 1);
    States::setColorCombine(1, 5, 2, 1);
    rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, triangles);
    States::popStates();

    // This pass blends over the colours just drawn, so it has to come second.
    rend::renderer->setVertexBlock(m_specularBlock.get(), 0);
    rend::renderer->setIndexBlock(m_indexBlock.get(), 0);
    States::pushStates();
    States::setLightingEnable(false);
    States::setAlphaBlendEnable(true);
    States::setBlendMode(3, 4);
    States::setTexture(0, m_normalMap.get());
    States::setColorCombine(0, 2, 2, 1);
    States::setTextureTransform(0, 2);
    States::setTexture(1, m_cubeMap.get());
    // Stage 1 reads the second coordinate set, the vector to the camera that fill stored.
    States::setTextureCoord(1, 1);
    States::setTextureAddressMode(1, 3, 3, 3);
    States::setColorCombine(1, 24, 1, 2);
    States::setTextureFactor(0xA0A0A0A0u);
    States::setAlphaCombine(1, 2, 3, 2);
    States::setTextureTransform(1, 3);
    rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, triangles);
    States::popStates();
}

void RoamWater::setLightVector(const Vec3& light)
{
    // The comparison is exact, so even a tiny change of the vector rebuilds the cube map.
    if (light.x == m_light.x && light.y == m_light.y && light.z == m_light.z)
        return;
    m_light = light;
    DebugMessage(DTDebug, c_waterSource, __LINE__) << "Rebuilding cubemap";
    // Counts changes of the vector, even while no cube map exists; in that case init later builds
    // the map from the stored m_light.
    ++m_cubeRebuilds;
    Vec3 normalised = m_light;
    if (m_cubeMap.get() != nullptr)
        rend::calcCubeMap(m_cubeMap.get(), static_cast<int32_t>(m_cubeMap->getSize()), normalised, false,
                          rend::CMLHalfVector);
}

} // namespace tovi::kov2::geom
