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

namespace tovi::kov2::geom {

namespace {

const char* const c_waterSource = "Engine\\GeomRoamTerrain\\Water";
constexpr uint32_t c_colourFormat = 9281;
constexpr uint32_t c_specularFormat = 17473;
constexpr uint32_t c_waterWhite = 0xFFFFFFFFu;
// Nine vertices a patch and 16-bit indexes: no more patches than that.
constexpr int32_t c_maxPatches = 65536 / 9;
constexpr int32_t c_cubeEdge = 64;

Vec3 normalisedOrZero(const Vec3& v)
{
    float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : Vec3();
}

uint32_t encodeDirection(const Vec3& v)
{
    auto channel = [](float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * 127.0f + 128.0f)) & 0xFFu; };
    return 0xFF000000u | (channel(v.x) << 16) | (channel(v.y) << 8) | channel(v.z);
}

Vec3 faceDirection(int face, float u, float v)
{
    switch (face) {
    case 0: return Vec3(1.0f, -v, -u);
    case 1: return Vec3(-1.0f, -v, u);
    case 2: return Vec3(u, 1.0f, v);
    case 3: return Vec3(u, -1.0f, -v);
    case 4: return Vec3(u, -v, 1.0f);
    default: return Vec3(-u, -v, -1.0f);
    }
}

} // namespace

bool calcHalfVectorCubeMap(rend::ITextureCube* cube, int32_t edge, Vec3 light)
{
    if (cube == nullptr || edge < 2)
        return false;
    light = normalisedOrZero(light);
    for (int face = 0; face < 6; ++face) {
        rend::ITexture2D* texture = cube->getFace(face);
        if (texture == nullptr) {
            DebugMessage(DTError, c_waterSource, __LINE__) << "calcCubeMap() could not get cube face " << face
                                                           << "...aborting.";
            return false;
        }
        rend::TextureLock lock;
        // Texels are written as 32-bit words: a face of another size is not touched.
        if (texture->getBitsPerPixel() != 32 ||
            !texture->lock(nullptr, texture->getFormat(), 0, lock, rend::TLWrite) || lock.data == nullptr) {
            DebugMessage(DTWarning, c_waterSource, __LINE__) << "Could not retrieve face data...aborting";
            return false;
        }
        // The face is written at its own size, whatever edge was asked for.
        int32_t n = std::min<int32_t>(edge, static_cast<int32_t>(texture->getWidth()));
        int32_t rows = std::min<int32_t>(n, static_cast<int32_t>(texture->getHeight()));
        const size_t pitch = lock.pitch >= 4 * n ? static_cast<size_t>(lock.pitch) : 4 * static_cast<size_t>(n);
        for (int32_t t = 0; t < rows; ++t)
            for (int32_t s = 0; s < n; ++s) {
                float u = static_cast<float>(s) / static_cast<float>(n - 1) * 2.0f - 1.0f;
                float v = static_cast<float>(t) / static_cast<float>(n - 1) * 2.0f - 1.0f;
                Vec3 d = normalisedOrZero(faceDirection(face, u, v));
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.data) + static_cast<size_t>(t) * pitch);
                row[s] = encodeDirection(normalisedOrZero(d + light));
            }
        texture->unlock(0);
    }
    return true;
}

rend::ITextureCube* makeNormalizedHalfVectorCubeMap(int32_t edge, int32_t format, const Vec3& light)
{
    if (rend::renderer == nullptr) {
        DebugMessage(DTError, c_waterSource, __LINE__) << "No renderer available....aborting.";
        return nullptr;
    }
    if (!rend::renderer->supportsCubeTextures())
        return nullptr;
    rend::ITextureCube* cube = rend::renderer->createCubeTexture(edge, 1, format, 0, "");
    if (cube == nullptr) {
        if (rend::renderer->queryInterface(rend::IRenderer::c_iidNullDevice) == nullptr)
            DebugMessage(DTError, c_waterSource, __LINE__) << "makeNormalizedHalfVectorCubeMap() Failed to create cubemap";
        return nullptr;
    }
    calcHalfVectorCubeMap(cube, edge, light);
    return cube;
}

RoamWater::RoamWater() { resetLayers(); }

RoamWater::~RoamWater() { release(); }

void RoamWater::resetLayers()
{
    m_layers[0] = Layer{0.0f, 0.0f, 0.1f, 0.01f};
    m_layers[1] = Layer{0.0f, 0.0f, 0.15f, 0.01f};
    m_layers[2] = Layer{0.0f, 0.0f, 0.08f, -0.05f};
}

bool RoamWater::init(int32_t capacity, float waterLevel, float heightScale)
{
    m_records.clear();
    m_patchCount = 0;
    m_capacity = std::clamp(capacity, 0, c_maxPatches);
    m_records.resize(static_cast<size_t>(m_capacity));
    if (!m_madeResources && rend::renderer != nullptr) {
        m_madeResources = true;
        rend::renderer->beginBlockCluster("Dynamic:2001", 0, 0, "");
        m_colourBlock.reset(rend::renderer->createVertexBlock(rend::BLDynamic, c_colourFormat,
                                                             static_cast<uint32_t>(9 * m_capacity)));
        m_specularBlock.reset(rend::renderer->createVertexBlock(rend::BLDynamic, c_specularFormat,
                                                               static_cast<uint32_t>(9 * m_capacity)));
        rend::renderer->endBlockCluster();
        rend::renderer->beginBlockCluster("", 0, 0, "");
        m_indexBlock.reset(rend::renderer->CreateIndexBlock(rend::BLDynamic, false, static_cast<uint32_t>(24 * m_capacity)));
        rend::renderer->endBlockCluster();
        // A dedicated server's manager loads nothing: no texture is missed there.
        if (rend::textureManager != nullptr && !rend::textureManager->getDisabled()) {
            rend::textureManager->setSkipMipmapsOverride(0);
            m_layer1.reset(rend::textureManager->getTexture("texture/wadif1"));
            rend::textureManager->setSkipMipmapsOverride(-1);
            m_layer2.reset(rend::textureManager->getTexture("texture/wadif2"));
            m_normalMap.reset(rend::textureManager->getTexture("texture/normalMap"));
            if (m_normalMap.get() == nullptr)
                DebugMessage(DTWarning, c_waterSource, __LINE__) << "Failed to load normal map";
        }
        m_cubeMap.reset(makeNormalizedHalfVectorCubeMap(c_cubeEdge, rend::TF_ARGB_8888, m_light));
    }
    resetLayers();
    m_waterLevel = waterLevel;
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
    m_madeResources = false;
}

void RoamWater::beginFrame(float frameSeconds)
{
    for (Layer& layer : m_layers) {
        layer.offsetU += frameSeconds * 0.075f * layer.speedU;
        layer.offsetV += frameSeconds * 0.075f * layer.speedV;
    }
    m_patchCount = m_vertexCount = m_indexCount = 0;
}

bool RoamWater::addPatch(int32_t x, int32_t z)
{
    if (m_patchCount >= m_capacity)
        return false;
    m_records[static_cast<size_t>(m_patchCount++)] = PatchRecord{x, z, 0};
    return true;
}

bool RoamWater::isVisible(const Frustum& frustum, int32_t x, int32_t z, float verticalFactor) const
{
    Vec3 centre(64.0f * static_cast<float>(x) + 32.0f, static_cast<float>(m_rawWaterLevel) * verticalFactor,
                64.0f * static_cast<float>(z) + 32.0f);
    return frustum.isSphereInside(centre, 64.0f * 0.707f);
}

void RoamWater::fill(float spacing, const Vec3& camera, ColourVertex* colour, SpecularVertex* specular,
                     uint16_t* indexes)
{
    m_vertexCount = m_indexCount = 0;
    const float step = 64.0f * spacing / 2.0f;
    for (int32_t p = 0; p < m_patchCount; ++p) {
        PatchRecord& record = m_records[static_cast<size_t>(p)];
        float cornerX = 64.0f * static_cast<float>(record.x) * spacing;
        float cornerZ = 64.0f * static_cast<float>(record.z) * spacing;
        const int32_t first = m_vertexCount;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) {
                float x = cornerX + static_cast<float>(j) * step;
                float z = cornerZ + static_cast<float>(k) * step;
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
    m_indexBlock->unlock();
    m_colourBlock->unlock(false);
    m_specularBlock->unlock(false);
    drawPasses();
}

void RoamWater::drawPasses()
{
    using rend::States;
    const int32_t triangles = 8 * m_patchCount;
    rend::renderer->setVertexBlock(m_colourBlock.get(), 0);
    rend::renderer->setIndexBlock(m_indexBlock.get(), 0);
    States::pushStates();
    States::setLightingEnable(false);
    States::setTexture(0, m_layer1.get());
    States::setColorCombine(0, 2, 2, 1);
    States::setTexture(1, m_layer2.get());
    States::setTextureCoord(1, 1);
    States::setColorCombine(1, 5, 2, 1);
    rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, triangles);
    States::popStates();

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
    if (light.x == m_light.x && light.y == m_light.y && light.z == m_light.z)
        return;
    m_light = light;
    DebugMessage(DTDebug, c_waterSource, __LINE__) << "Rebuilding cubemap";
    ++m_cubeRebuilds;
    if (m_cubeMap.get() != nullptr)
        calcHalfVectorCubeMap(m_cubeMap.get(), static_cast<int32_t>(m_cubeMap->getSize()), m_light);
}

} // namespace tovi::kov2::geom
