// The ROAM terrain's water: a flat plane at the water level over the patch
// positions the frame's patch selection hands it, each a 3 x 3 grid of
// vertices. Two passes: two scrolling colour layers, then a blended
// specular layer from a normal map and a half-vector cube map, which is
// rebuilt only when the light vector changes.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class Frustum;
}

namespace tovi::kov2::rend {
class ITexture;
class ITextureCube;
class VertexBlock;
class IndexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class RoamWater {
public:
    struct Layer {
        float offsetU;
        float offsetV;
        float speedU;
        float speedV;
    };
    struct PatchRecord {
        int32_t x;
        int32_t z;
        int32_t firstIndex;
    };
    // The colour pass's vertex (engine format 9281) and the specular pass's (17473).
    struct ColourVertex {
        float x, y, z;
        uint32_t colour;
        float u0, v0, u1, v1;
    };
    struct SpecularVertex {
        float x, y, z;
        uint32_t colour;
        float u0, v0;
        float s, t, r;
    };

    RoamWater();
    ~RoamWater();
    RoamWater(const RoamWater&) = delete;
    RoamWater& operator=(const RoamWater&) = delete;

    // Records for capacity patches at the level (world height); heightScale
    // is the terrain's H. Blocks, textures and the cube map are made once.
    bool init(int32_t capacity, float waterLevel, float heightScale);
    void release();

    // Once a frame before the patches are added: scrolls by the frame time.
    void beginFrame(float frameSeconds);
    // False when the records are full.
    bool addPatch(int32_t x, int32_t z);
    // The patch position's water sphere against a frustum in sample units.
    bool isVisible(const Frustum& frustum, int32_t x, int32_t z, float verticalFactor) const;
    // Fills the blocks from the records and draws both passes.
    void draw(float spacing, const Vec3& camera);
    // Fills the vertices and indexes of the records into plain arrays (what draw locks).
    void fill(float spacing, const Vec3& camera, ColourVertex* colour, SpecularVertex* specular, uint16_t* indexes);
    // Rebuilds the cube map when the vector differs from the last one.
    void setLightVector(const Vec3& light);

    void setTextureScales(const Vec3& scales) { m_scales = scales; }
    void setCamera(const Vec3& camera) { m_camera = camera; }
    float getWaterLevel() const { return m_waterLevel; }
    int32_t getRawWaterLevel() const { return m_rawWaterLevel; }
    int32_t getPatchCount() const { return m_patchCount; }
    int32_t getCapacity() const { return m_capacity; }
    const Layer& getLayer(int i) const { return m_layers[i]; }
    const PatchRecord* getRecords() const { return m_records.data(); }
    const Vec3& getLightVector() const { return m_light; }
    int32_t getCubeRebuilds() const { return m_cubeRebuilds; }
    rend::ITexture* getLayerTexture(int i) const { return i == 0 ? m_layer1.get() : m_layer2.get(); }

private:
    void resetLayers();
    void drawPasses();

    Vec3 m_camera;
    RefPtr<rend::VertexBlock> m_colourBlock;
    RefPtr<rend::VertexBlock> m_specularBlock;
    RefPtr<rend::IndexBlock> m_indexBlock;
    RefPtr<rend::ITexture> m_layer1;
    RefPtr<rend::ITexture> m_layer2;
    RefPtr<rend::ITexture> m_normalMap;
    RefPtr<rend::ITextureCube> m_cubeMap;
    int32_t m_vertexCount = 0;
    int32_t m_indexCount = 0;
    float m_waterLevel = 0.0f;
    int32_t m_rawWaterLevel = 0;
    int32_t m_patchCount = 0;
    int32_t m_capacity = 256;
    std::vector<PatchRecord> m_records;
    Layer m_layers[3];
    Vec3 m_scales{0.004f, 0.012f, 0.01f};
    Vec3 m_light{0.6f, 0.3f, 0.6f};
    bool m_madeResources = false;
    int32_t m_cubeRebuilds = 0;
};

} // namespace tovi::kov2::geom
