// The ROAM terrain: the height map drawn as a continuous level-of-detail
// mesh. The map is cut into patches of 64 x 64 sample steps; each frame the
// patches around the camera get two binary triangle trees from a shared pool
// and are split by variance over distance against a threshold that follows
// the triangle budget. Units inside: x and z in samples, heights in raw
// samples; world = samples times the spacing D (x, z) and H (y).
//
// It answers the ground queries like the patch terrain on the same map, has
// no light maps, and draws a simple scrolling water at the water level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/GeomPatchTerrain/TerrainViewPasses.h"
#include "Engine/GeomRoamTerrain/Water.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Frustum.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::rend {
class ITexture;
class IRenderView;
class VertexBlock;
class IndexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class RoamTerrainTemplate;

// One node of a binary triangle tree.
struct TriNode {
    TriNode* base = nullptr;
    TriNode* left = nullptr;
    TriNode* right = nullptr;
    TriNode* leftChild = nullptr;
    TriNode* rightChild = nullptr;
    // 0 outside the frustum, 1 partly inside, 3 inside.
    uint8_t visibility = 0;
    float morph = 0.0f;
    int32_t firstIndex = 0;
};

// The frame's nodes: taken from the top down, all free again at reset.
class TrianglePool {
public:
    // Pools beyond this many nodes are refused (a level asking for gigabytes).
    static constexpr int64_t c_maxNodes = 4000000;

    bool allocate(int64_t size);
    void release();
    void reset()
    {
        m_free = static_cast<int32_t>(m_nodes.size());
        m_exhausted = false;
    }
    // Null, and the frame's exhaustion flag, when none is left.
    TriNode* take()
    {
        if (m_free <= 0) {
            m_exhausted = true;
            return nullptr;
        }
        TriNode* node = &m_nodes[static_cast<size_t>(--m_free)];
        *node = TriNode();
        return node;
    }
    int32_t getSize() const { return static_cast<int32_t>(m_nodes.size()); }
    int32_t getFree() const { return m_free; }
    bool isExhausted() const { return m_exhausted; }

private:
    std::vector<TriNode> m_nodes;
    int32_t m_free = 0;
    bool m_exhausted = false;
};

enum RoamPatchKind : int32_t {
    RPKUnderSeaFloor = 1, // no terrain, only water
    RPKShore = 2,         // terrain reaching down to the water
    RPKDry = 3,
};

struct RoamPatch {
    TriNode* roots[2] = {nullptr, nullptr};
    // Indexed by node number (root 1); null for a patch with no terrain.
    const uint8_t* variance[2] = {nullptr, nullptr};
    int32_t patchX = 0;
    int32_t patchZ = 0;
    rend::ITexture* texture = nullptr; // held by the static patch
    int32_t kind = RPKDry;
    int32_t originX = 0;
    int32_t originZ = 0;
    // World distance from the camera, for the colour texture's detail.
    float distance = 0.0f;
    Vec3 boxMin;
    Vec3 boxMax;
    bool boxValid = false;
};

// One vertex of the dynamic block (engine format 9281).
struct RoamVertex {
    float x, y, z;
    uint32_t colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(RoamVertex) == 32);

// Where a tree's leaves are written: bounded arrays and what they hold.
struct RoamTreeOutput {
    RoamVertex* vertices = nullptr;
    int32_t vertexCapacity = 0;
    uint16_t* indexes = nullptr;
    int32_t indexCapacity = 0;
    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    // Set when a vertex or triangle found no room; it was left out.
    bool overflow = false;
    float textureScale = 0.0f;
    float textureOffset = 0.0f;
    float detailScale = 0.0f;
};

class RoamTerrain final : public RefCounted<ITerrain, PlainGeometryInstance, IVectorCollider, IHeightMapFile,
                                            ILightSamplingSource, world::ObjectSaver> {
public:
    static constexpr int32_t c_patchSize = 65;
    static constexpr int32_t c_patchStep = 64;
    static constexpr int32_t c_varianceNodes = 4096;
    // A tree split to its deepest level: three corners and one vertex for
    // each of its 4095 splits.
    static constexpr int32_t c_vertexCapacity = 4098;
    static constexpr int32_t c_indexCapacity = 12288;
    static constexpr float c_minThreshold = 0.0005f;
    static constexpr float c_morphWidth = 0.001f;
    static constexpr float c_textureLodDistance = 2000.0f;

    explicit RoamTerrain(RoamTerrainTemplate* owner);

    IBase* queryInterface(uint32_t iid) override;

    bool init();
    void shutdown();
    bool isInitialised() const { return m_initialised; }

    // ITerrain
    float getSizeX() override { return m_worldSize; }
    float getSizeZ() override { return m_worldSize; }
    void setDebugRLEenabled(uint8_t) override {}
    uint8_t getDebugRLEenabled() override { return 0; }
    void setShadowAmbient(const Vec3&) override {}
    const Vec3* getShadowAmbient() override { return &m_zero; }
    void setShadowBorderFadeTime(float) override {}
    float getShadowBorderFadeTime() override { return 0.0f; }
    void setShadowSamplingCullY(float) override {}
    float getShadowSamplingCullY() override { return 0.0f; }
    WaterPatch* getWater() override { return nullptr; }
    void setShadowStaticObjectsCullBox(const Vec3&) override {}
    const Vec3& getShadowStaticObjectsCullBox() override { return m_zero; }
    float getLightAt(const Vec3&) override { return 0.0f; }
    float getHeight(float x, float z) override;
    float getHeightAbove(const Vec3& p) override { return p.y - getHeight(p.x, p.z); }
    int32_t getMaterial(float, float) override { return 0; }
    void getNormal(float x, float z, Vec3& normal) override;
    float getHeightAndNormal(float x, float z, Vec3& normal) override;
    float getSlope(float x, float z) override;
    float getWaterLevel(float, float) override { return m_waterLevel; }
    void setWaterLevel(float level) override { m_waterLevel = level; }
    bool wasWaterDrawn() override { return false; }
    float getSampleSpacing() override { return m_spacing; }
    // Rebuilds the water's cube map for the vector.
    void setLightDirection(const Vec3& direction) override;
    // The frame's land pass draws the whole terrain, its water last; the
    // water pass has nothing left to draw.
    void drawLand(rend::IRenderView* view) override { draw(view); }
    void drawWater(rend::IRenderView*, int32_t) override {}
    float getTextureLodFactor() override { return 0.0f; }
    void setTextureLodFactor(float) override {}
    float getSeaFloorLevel() const { return m_seaFloorLevel; }
    void setSeaFloorLevel(float level) { m_seaFloorLevel = level; }

    // The geometry interface; the frame's terrain pass draws the terrain
    // (drawLand), so the ground object's render adds nothing.
    void render(rend::IRenderView*, IDrawContext*) override {}
    int32_t getRenderType() override { return 1; }
    bool acceptsContext(IDrawContext* context) override { return context == nullptr; }
    IGeometryTemplate* getTemplate() override;
    const BoundingBox* getBoundingBox() override { return &m_bounds; }
    float getRadius() override { return m_worldSize * 0.5f; }
    void setTransform(const Mat4*) override {}

    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

    // Editing, in world units; each brush rebuilds the variance it touched.
    bool load(const std::string& base) override;
    bool save(const std::string& base, bool as8Bit, bool withDetail) override;
    void addBrushScaled(float x, float z, IHeightMap* brush, float scale) override;
    void addBrush(float x, float z, IHeightMap* brush) override;
    void subtractBrushScaled(float x, float z, IHeightMap* brush, float scale) override;
    void subtractBrush(float x, float z, IHeightMap* brush) override;
    void lerpBrush(float x, float z, IHeightMap* brush, float target) override;
    void fillRect(float x, float z, float w, float h, float value) override;
    void smoothBrush(float x, float z, IHeightMap* brush, float strength) override;

    // Light sampling is the patch terrain's.
    bool hasLightSampling() override { return true; }
    ILightSampling* createLightSampling() override;
    bool releaseLightSampling(ILightSampling* sampling) override;

    // The terrain writes no console lines of its own.
    bool save(IStream*) override { return false; }

    // Drawing and the frame's tessellation.
    void draw(rend::IRenderView* view);
    // Takes the view's distances and field of view: the radius in patches
    // and the frustum in sample units.
    void setViewParameters(float nearDistance, float farDistance, float fov, float aspect);
    // Keeps the camera (its matrix, world position and patch).
    void updateView(const Mat4& cameraMatrix);
    // Selects the patches around the camera and splits their trees.
    void update();
    // Writes one tree's leaves; false when the output had no room for all.
    bool emitTree(const RoamPatch& patch, int tree, RoamTreeOutput& out);
    // Marks the patches a sample rectangle touches: their variance and box
    // are rebuilt once, before the next tessellation (an editor's brush
    // steps many times a frame).
    void markVariance(int32_t x, int32_t z, int32_t w, int32_t h);
    // Rebuilds what markVariance marked; update() calls it first.
    void rebuildMarkedVariance();
    int32_t getMarkedPatchCount() const { return static_cast<int32_t>(m_marked.size()); }

    // State, for tests and tools.
    int32_t getPatchesPerSide() const { return m_patchesPerSide; }
    int32_t getMapSide() const { return m_side; }
    float getHeightScale() const { return m_heightScale; }
    float getVerticalFactor() const { return m_verticalFactor; }
    float getPatchDiagonal() const { return m_patchDiagonal; }
    float getThreshold() const { return m_threshold; }
    void setThreshold(float threshold) { m_threshold = threshold; }
    int32_t getTriangleBudget() const { return m_triangleBudget; }
    // The triangles the last draw sent.
    int64_t getDrawnTriangles() const { return m_drawnTriangles; }
    TrianglePool& getPool() { return m_pool; }
    int32_t getViewRadius() const { return m_viewRadius; }
    int32_t getCameraPatchX() const { return m_cameraPatchX; }
    int32_t getCameraPatchZ() const { return m_cameraPatchZ; }
    const Vec3& getCameraSamples() const { return m_cameraSamples; }
    const std::vector<RoamPatch*>& getActivePatches() const { return m_active; }
    const RoamPatch& getStaticPatch(int32_t x, int32_t z) const
    {
        return m_static[static_cast<size_t>(z) * static_cast<size_t>(m_patchesPerSide) + static_cast<size_t>(x)].patch;
    }
    RoamWater& getRoamWater() { return m_water; }
    // After every split, the threshold moves with the nodes used.
    void adaptThreshold();
    float priority(const RoamPatch& patch, int tree, int32_t k, int32_t mx, int32_t mz) const;
    // The colour texture's detail level for a patch at that distance with
    // that many levels.
    static int32_t textureLevel(int32_t levels, float distance);

protected:
    ~RoamTerrain() override;

private:
    struct StaticPatch {
        RoamPatch patch;
        std::vector<uint8_t> variance[2];
        TriNode rootNodes[2];
        RefPtr<rend::ITexture> texture;
        bool marked = false;
    };
    struct Corner {
        int32_t x;
        int32_t z;
    };

    int32_t sample(int32_t x, int32_t z) const;
    // sample() as the map's own array read during one draw, which tests
    // and splits many thousand samples; sample() outside it.
    int32_t drawSample(int32_t x, int32_t z) const
    {
        if (m_drawSamples == nullptr)
            return sample(x, z);
        return m_drawSamples[(static_cast<uint32_t>(x) & m_drawMask) +
                             ((static_cast<uint32_t>(z) & m_drawMask) << m_drawShift)];
    }
    void beginDrawSamples();
    float toSamples(float world) const;
    float triangleAt(float x, float z, Vec3* normal) const;
    void setScales(float worldSize, int32_t side);
    bool buildStaticPatches();
    void classify(StaticPatch& p) const;
    void loadPatchTexture(StaticPatch& p, int32_t x, int32_t z);
    void computeBoxAndVariance(StaticPatch& p);
    struct NodeCorners;
    static void layNodes(NodeCorners* nodes, Corner a, Corner l, Corner r, int32_t k);
    static const NodeCorners* treeNodes(int tree);
    void selectPatches();
    void linkPatches();
    RoamPatch* gridAt(int32_t x, int32_t z) const;
    void tessellate(RoamPatch& patch, int tree, TriNode* node, Corner a, Corner l, Corner r, int32_t k);
    void split(TriNode* node);
    uint8_t triangleTest(const RoamPatch& patch, int tree, Corner a, Corner l, Corner r, int32_t k) const;
    void emit(const RoamPatch& patch, const TriNode* node, int32_t a, int32_t b, int32_t c, Corner ca, Corner cl,
              Corner cr, RoamTreeOutput& out);
    int32_t addVertex(const RoamPatch& patch, int32_t x, int32_t z, float height, RoamTreeOutput& out);
    void drawTrees(rend::IRenderView* view);
    void afterEdit(float x, float z, int32_t w, int32_t h);

    RoamTerrainTemplate* m_template;
    std::string m_texBaseName;
    int32_t m_texOffsetX = 0;
    int32_t m_texOffsetY = 0;
    float m_waterLevel = 70.0f;
    float m_seaFloorLevel = 5.0f;
    BoundingBox m_bounds;
    RoamWater m_water;
    Frustum m_frustum;
    Mat4 m_viewMatrix;
    Vec3 m_cameraWorld;
    Vec3 m_cameraSamples;
    int32_t m_cameraPatchX = 0;
    int32_t m_cameraPatchZ = 0;
    float m_near = -1.0f;
    float m_far = -1.0f;
    float m_fovOverAspect = -1.0f;
    int32_t m_viewRadius = 0;

    // Scales: world size W, map side S, height scale H and what follows.
    float m_worldSize = 4096.0f;
    int32_t m_side = 512;
    float m_heightScale = 0.6f / 256.0f;
    float m_spacing = 8.0f;
    float m_inverseSpacing = 0.125f;
    float m_verticalFactor = 0.0f;
    float m_patchDiagonal = 0.0f;

    IHeightMap* m_heightMap = nullptr;
    int32_t m_patchesPerSide = 0;
    std::vector<StaticPatch> m_static;
    // Indexes into m_static of the marked patches.
    std::vector<size_t> m_marked;
    std::vector<RoamPatch> m_dynamic;
    int32_t m_dynamicFree = 0;
    std::vector<RoamPatch*> m_grid;
    std::vector<RoamPatch*> m_active;
    TrianglePool m_pool;
    float m_threshold = 0.06f;
    int32_t m_triangleBudget = 5000;
    int64_t m_drawnTriangles = 0;
    int32_t m_textureLevels = -1;
    RefPtr<rend::VertexBlock> m_vertexBlock;
    RefPtr<rend::IndexBlock> m_indexBlock;
    // A tree is written here first, so the blocks are locked for only the
    // vertices and indexes it has: most trees use a small part of the block.
    std::vector<RoamVertex> m_treeVertices;
    std::vector<uint16_t> m_treeIndexes;
    RefPtr<rend::ITexture> m_detailTexture;
    bool m_initialised = false;
    bool m_overflowReported = false;
    const uint16_t* m_drawSamples = nullptr;
    uint32_t m_drawMask = 0;
    uint32_t m_drawShift = 0;
    uint64_t m_lastCounter = 0;
    Vec3 m_zero;
    TerrainViewPasses m_viewPasses{*this};
};

} // namespace tovi::kov2::geom
