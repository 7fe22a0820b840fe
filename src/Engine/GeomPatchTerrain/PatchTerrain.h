// The level terrain built from a square height map of N x N samples (N a
// power of two, at least 64): a cell is 16 x 16 sample quads, a patch 4 x 4
// cells. World x = sample x * sampleSpacing, y = sample * yScale / 256;
// coordinates wrap. It answers the ground queries of the whole game, tests
// segments against the ground as its collider, and installs itself as the
// live terrain when init succeeds.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/GeomPatchTerrain/PatchCellCache.h"
#include "Engine/GeomPatchTerrain/PatchCellGeometry.h"
#include "Engine/GeomPatchTerrain/ShadowBits.h"
#include "Engine/GeomPatchTerrain/TerrainViewPasses.h"
#include "Engine/GeomPatchTerrain/WaterPatch.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::rend {
class IRenderView;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class IHeightMap;
class PatchTerrainTemplate;

struct PatchCell {
    Vec3 centre;
    float radius = 0.0f;
    float maxY = 0.0f;
    float minY = 0.0f;
    BoundingBox bounds;
    PatchCellCache::Record* records[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t currentLevel = 0;
};

struct Patch {
    int32_t originX = 0;
    int32_t originZ = 0;
    // This frame's cell records, linked through nextVisible.
    PatchCellCache::Record* visibleCells = nullptr;
    bool inVisibleList = false;
    RefPtr<rend::ITexture> texture;
    ShadowBits shadowBits;
};

class PatchTerrain final : public RefCounted<ITerrain, PlainGeometryInstance, IVectorCollider, ILightSamplingSource> {
public:
    // The ids the render set-up and the template use for the geometry interface.
    static constexpr uint32_t c_iidGeometry = kov2::world::c_iidGeometry;

    explicit PatchTerrain(PatchTerrainTemplate* owner);

    IBase* queryInterface(uint32_t iid) override;

    // Loads the height map and builds cells, patches, caches, material map and
    // water; false (with a Warning naming a bad setting) leaves it unusable.
    bool init();

    // ITerrain
    float getSizeX() override { return static_cast<float>(m_worldSize); }
    float getSizeZ() override { return static_cast<float>(m_worldSize); }
    void setDebugRLEenabled(uint8_t enabled) override { m_debugRLEenabled = enabled; }
    uint8_t getDebugRLEenabled() override { return m_debugRLEenabled; }
    void setShadowAmbient(const Vec3& v) override { m_shadowAmbient = v; }
    const Vec3* getShadowAmbient() override { return &m_shadowAmbient; }
    void setShadowBorderFadeTime(float v) override { m_shadowBorderFadeTime = v; }
    float getShadowBorderFadeTime() override { return m_shadowBorderFadeTime; }
    void setShadowSamplingCullY(float v) override { m_shadowSamplingCullY = v; }
    float getShadowSamplingCullY() override { return m_shadowSamplingCullY; }
    WaterPatch* getWater() override { return &m_water; }
    void setShadowStaticObjectsCullBox(const Vec3& v) override { m_shadowStaticObjectsCullBox = v; }
    const Vec3& getShadowStaticObjectsCullBox() override { return m_shadowStaticObjectsCullBox; }
    // The brightness of the patch texture's block under a shadowed point
    // (DXT1 textures only), 255 elsewhere.
    float getLightAt(const Vec3& position) override;
    float getHeight(float x, float z) override;
    float getHeightAbove(const Vec3& p) override { return p.y - getHeight(p.x, p.z); }
    int32_t getMaterial(float x, float z) override;
    void getNormal(float x, float z, Vec3& normal) override;
    float getHeightAndNormal(float x, float z, Vec3& normal) override;
    float getSlope(float x, float z) override;
    bool isSlopeAbove(float x, float z, float step, int32_t count, float maxSlope) override;
    float getWaterLevel(float, float) override { return m_water.getWaterLevel(); }
    void setWaterLevel(float level) override { m_water.setWaterLevel(level); }
    bool wasWaterDrawn() override { return m_waterDrawn; }
    float getSampleSpacing() override { return m_sampleSpacing; }
    void setLightDirection(const Vec3& direction) override;
    void drawLand(rend::IRenderView* view) override { draw(view, false); }
    bool drawAtLevel(rend::IRenderView* view, int32_t level) override;
    void drawWater(rend::IRenderView* view, int32_t flag) override;
    // The land pass; keepStates leaves the caller's stage set-up alone.
    void draw(rend::IRenderView* view, bool keepStates);
    // The patches the visibility pass finds, their flags cleared.
    void collectVisiblePatches(rend::IRenderView* view, std::vector<Patch*>& list);
    float getTextureLodFactor() override { return m_textureLodFactor; }
    void setTextureLodFactor(float factor) override { m_textureLodFactor = factor; }

    // The geometry interface. The frame's terrain sections draw the terrain
    // (drawLand, drawWater): the ground object that holds it draws nothing,
    // or the land would be drawn twice. The light-map tracer's draw is the
    // land in the tracer's states.
    void render(rend::IRenderView* view, IDrawContext* context) override;
    int32_t getRenderType() override { return 1; }
    bool acceptsContext(IDrawContext* context) override
    {
        return context == nullptr || context->getType() == c_drawContextRayTracer;
    }
    IGeometryTemplate* getTemplate() override;
    const BoundingBox* getBoundingBox() override { return &m_bounds; }
    float getRadius() override { return static_cast<float>(m_worldSize) * 0.5f; }
    void setTransform(const Mat4*) override {}

    // The ground collider: the first hit of the segment with the ground seen
    // from above; the depth is measured from the segment's end less the
    // world matrix's translation.
    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

    // While set, getHeightAndNormal gives the smoothed normal (light sampling).
    void setSmoothNormals(bool on) { m_smoothNormals = on; }
    uint32_t getCellsPerSide() const { return m_cellsPerSide; }
    uint32_t getPatchesPerSide() const { return m_patchesPerSide; }
    // The light sampling of the light-map tools: a PatchTerrainLightSampling
    // over this terrain's textured patches, working under the light-map
    // working folder.
    bool hasLightSampling() override { return true; }
    ILightSampling* createLightSampling() override;
    bool releaseLightSampling(ILightSampling* sampling) override;
    const std::map<uint16_t, std::unique_ptr<PatchCellGeometry>>& getCellGeometries() const { return m_cellGeometry; }
    const PatchCell& getCell(uint32_t x, uint32_t z) const { return m_cells[x + (z << m_cellShift)]; }
    PatchCellCache* getCache(int level) const { return m_caches[level].get(); }
    const Patch& getPatch(uint32_t x, uint32_t z) const { return m_patches[x + (z << m_patchShift)]; }
    // The level the visibility pass gives a cell at distance d.
    int32_t levelAt(float distance, float fov) const;
    // The +x and +z neighbour code of a record drawn this frame.
    int32_t neighbourCode(const PatchCellCache::Record& record) const;
    // The code of a cell at level whose +x and +z neighbours are drawn at
    // those levels: 1 / 4 for a coarser / finer +x one, 2 / 8 for +z.
    static int32_t stitchCode(int32_t level, int32_t xNeighbour, int32_t zNeighbour);
    const std::vector<Patch*>& getVisiblePatches() const { return m_visiblePatches; }

protected:
    ~PatchTerrain() override;

private:
    friend class PatchTerrainLightSampling;

    // Sample-space position of a world coordinate, wrapped into one map width
    // when far out; a non-finite one reads as 0.
    float toSamples(float world) const;
    float sampleHeight(int32_t x, int32_t z) const;
    // Where a point lies on the ground: its sample square, its place in the
    // square and the half (0-3) of the square's triangle pair under it.
    struct GroundSpot {
        int32_t ix;
        int32_t iz;
        float u;
        float v;
        int32_t half;
    };
    GroundSpot spotAt(float x, float z) const;
    // The ground triangle under (x, z): its height (before the sea floor rule) and normal.
    float triangleAt(float x, float z, Vec3* normal) const;
    float triangleAt(const GroundSpot& spot, Vec3* normal) const;
    Vec3 smoothNormalAt(float x, float z) const;
    Vec3 vertexNormal(int32_t x, int32_t z) const;
    void reset();
    bool loadMaterialMap();
    void buildCells();
    void setUpPatches();
    // The shadow-bit file's bytes; empty when there is none.
    std::vector<uint8_t> readShadowBitFile() const;
    void loadDetailTexture();
    // Takes the texture of the name, else of the name with ".tga"; null when neither exists.
    static rend::ITexture* findTexture(const std::string& name);
    void visibilityPass(rend::IRenderView* view);
    void buildRecords(bool stitched, int32_t level);
    void drawRecords(const Patch& patch, const Vec3& camera);
    void setLandStates();

    PatchTerrainTemplate* m_template;
    WaterPatch m_water;
    IHeightMap* m_heightMap = nullptr;
    uint32_t m_side = 0;
    uint32_t m_cellsPerSide = 0;
    uint32_t m_cellMask = 0;
    uint32_t m_cellShift = 0;
    uint32_t m_patchesPerSide = 0;
    uint32_t m_patchShift = 0;
    int32_t m_patchWorldSizeX = 0;
    int32_t m_patchWorldSizeZ = 0;
    uint32_t m_worldSize = 0;
    float m_heightScale = 0.0f;
    float m_sampleSpacing = 0.0f;
    float m_inverseSpacing = 0.0f;
    float m_textureLodFactor = 0.0f;
    uint8_t m_debugRLEenabled = 0;
    Vec3 m_shadowAmbient{10.0f, 10.0f, 10.0f};
    Vec3 m_shadowStaticObjectsCullBox{5.0f, 5.0f, 5.0f};
    float m_shadowBorderFadeTime = 0.5f;
    float m_shadowSamplingCullY = 15.0f;
    bool m_smoothNormals = false;
    bool m_waterDrawn = false;
    std::unique_ptr<PatchCellCache> m_caches[4];
    std::map<uint16_t, std::unique_ptr<PatchCellGeometry>> m_cellGeometry;
    std::vector<PatchCell> m_cells;
    std::vector<Patch> m_patches;
    BoundingBox m_bounds;
    std::vector<uint8_t> m_materialMap;
    float m_materialCellSize = 0.0f;
    int32_t m_materialSize = 0;
    Mat4 m_sampleToWorld;
    std::vector<Patch*> m_visiblePatches;
    RefPtr<rend::ITexture> m_detailTexture;
    RefPtr<rend::ITexture> m_defaultTexture;
    TerrainViewPasses m_viewPasses{*this};
};

} // namespace tovi::kov2::geom
