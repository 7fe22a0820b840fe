/*
 * Builds the terrain from its template's settings and a height map, answers height, normal, slope
 * and ray queries on it, and passes edits on to the map. Construction runs init, which checks the
 * settings, loads the map, sizes the node pool and patch arrays and finally installs the terrain
 * as the current one. A failed step leaves it uninitialised, but the queries still answer from the
 * last scales and the shared map. Edits change the shared height map first and then mark the
 * touched patches, whose variance is rebuilt later.
 */
#include "Engine/GeomRoamTerrain/RoamTerrain.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_roamTerrainSource = "Engine\\GeomRoamTerrain\\RoamTerrain";
// Worlds wider than this are refused: sample and patch coordinates stay in range.
constexpr float c_maxWorldSize = 1073741824.0f;

// A power of two has a single bit set, so clearing the lowest set bit leaves 0: 512 & 511 is 0,
// while 96 & 95 is 64. Zero and negative values are refused first.
bool isPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

Vec3 normalised(const Vec3& v)
{
    float length = v.length();
    // A zero or NaN length fails the comparison and gives straight up, so callers get a usable
    // normal even from a degenerate triangle.
    return length > 0.0f ? v * (1.0f / length) : Vec3(0.0f, 1.0f, 0.0f);
}

} // namespace

bool TrianglePool::allocate(int64_t size)
{
    // The old nodes go first, so a refused or failed allocation leaves an empty pool whose take()
    // returns null. Pointers to earlier nodes are invalid from here on.
    release();
    if (size <= 0 || size > c_maxNodes)
        return false;
    try {
        m_nodes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        m_nodes.clear();
        return false;
    }
    // release() left the free count at 0; without this reset the first take() would already report
    // exhaustion.
    reset();
    return true;
}

void TrianglePool::release()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<TriNode>().swap(m_nodes);
    m_free = 0;
    m_exhausted = false;
}

RoamTerrain::RoamTerrain(RoamTerrainTemplate* owner) : m_template(owner), m_viewMatrix(Mat4::identity())
{
    // Held, so that the template's settings outlive a deleteAll while the terrain lives.
    m_template->addRef();
    m_texOffsetX = owner->getTexOffsetX();
    m_texOffsetY = owner->getTexOffsetY();
    m_texBaseName = owner->getTexBaseName();
    m_waterLevel = owner->getWaterLevel();
    m_seaFloorLevel = owner->getSeaFloorLevel();
    // Default scales come first because init() may refuse the settings before it computes any, and
    // the queries multiply by these factors regardless.
    setScales(4096.0f, 512);
    // The result is not passed on; isInitialised() tells whether the terrain was built.
    init();
}

RoamTerrain::~RoamTerrain()
{
    shutdown();
    m_water.release();
    uninstallTerrain(this);
    // The template must drop its pointer to this terrain before release(), which may give up the
    // last reference to the template.
    m_template->forgetTerrain(this);
    m_template->release();
}

IBase* RoamTerrain::queryInterface(uint32_t iid)
{
    // The class has several interface bases, so each cast picks the base whose pointer the caller
    // will use; another base would have a different address.
    if (iid == kov2::world::c_iidGeometry || iid == c_iidGeometryBase)
        return static_cast<IGeometryInstance*>(this);
    if (iid == 1)
        return static_cast<ITerrain*>(this);
    return RefCounted::queryInterface(iid);
}

IGeometryTemplate* RoamTerrain::getTemplate() { return m_template; }

// Recomputes the factors that depend on the world size and map side. A world of 4096 over 512
// samples gives a spacing of 8 and an inverse of 0.125. The vertical factor also reads
// m_heightScale, so that must be set beforehand.
void RoamTerrain::setScales(float worldSize, int32_t side)
{
    m_worldSize = worldSize;
    m_side = side;
    m_spacing = worldSize / static_cast<float>(side);
    m_inverseSpacing = 1.0f / m_spacing;
    m_verticalFactor = m_heightScale / m_spacing;
    m_patchDiagonal = worldSize / static_cast<float>(c_patchSize) * 1.4142134f;
}

bool RoamTerrain::init()
{
    KOV2_PROFILE_SCOPE("RoamTerrain_init");
    RoamTerrainTemplate& t = *m_template;
    DebugMessage(DTDebug, c_roamTerrainSource, __LINE__) << "init";
    // A second init starts from an empty state, which also drops the old map reference before a
    // new one is taken.
    if (m_initialised)
        shutdown();
    float worldSize = t.getWorldSize();
    float yScale = t.getYScale();
    // Refused before anything is built: every scale divides by these.
    if (!(worldSize >= 1.0f && worldSize < c_maxWorldSize)) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__)
            << "RoamTerrain::init, worldSize " << worldSize << " must lie between 1 and " << c_maxWorldSize;
        return false;
    }
    if (!std::isfinite(yScale) || yScale == 0.0f) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "RoamTerrain::init, yScale " << yScale
                                                               << " must be finite and not 0";
        return false;
    }
    // Raw samples are in 1/256 steps of yScale: with yScale 0.6, a sample of 2560 stands 6 world
    // units high.
    m_heightScale = yScale / 256.0f;
    // Uses the previous side for now, so that world size and height scale already apply if loading
    // the map fails.
    setScales(worldSize, m_side);
    const std::string file = t.getFile();
    // Twenty nodes per wanted triangle, widened to 64 bits so that a huge count cannot overflow.
    // 5000 triangles ask for 100000 nodes; more than 200000 triangles exceed the pool's limit and
    // init fails.
    const int64_t poolSize = 20 * static_cast<int64_t>(t.getTargetTriCount());

    float fov = 1.0f, aspect = 0.75f, nearDistance = 1.0f, farDistance = 1000.0f;
    if (rend::renderView != nullptr) {
        fov = rend::renderView->getFov();
        aspect = rend::renderView->getAspect();
        nearDistance = rend::renderView->getNear();
        farDistance = rend::renderView->getFar();
    }
    DebugMessage(DTDebug, c_roamTerrainSource, __LINE__)
        << "init " << file << "f:" << (aspect != 0.0f ? fov / aspect : 0.0f) << ", " << aspect << ", "
        << nearDistance << ", " << farDistance;

    IHeightMapFile* maps = heightMapFile();
    if (maps == nullptr || !maps->load(file)) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "Failed to load heightmap " << file;
        return false;
    }
    // A reference of its own keeps this map alive until shutdown(), even if the shared pointer
    // moves to another map.
    m_heightMap = heightMap;
    m_heightMap->addRef();
    const int32_t side = m_heightMap->getWidth();
    DebugMessage(DTDebug, c_roamTerrainSource, __LINE__) << "HeightmapSize is " << side;
    // A side below 64 has no patch at all.
    if (!isPowerOfTwo(side) || side < c_patchStep || m_heightMap->getHeight() != side) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__)
            << "RoamTerrain::init, height map side " << side << " is not a power of two of at least 64";
        shutdown();
        return false;
    }
    // The spacing is only final once the map's side is known: the same 4096 world on a 1024 map
    // has a spacing of 4, not 8.
    setScales(worldSize, side);

    if (!m_pool.allocate(poolSize)) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "memory allocation failed for TrianglePool";
        shutdown();
        return false;
    }
    // A 512 map has 8 patches per side, hence 64 static patches, 256 dynamic ones and a grid of
    // 576 pointers, 24 by 24.
    m_patchesPerSide = side / c_patchStep;
    const size_t n = static_cast<size_t>(m_patchesPerSide);
    try {
        m_static.resize(n * n);
    } catch (const std::bad_alloc&) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "Memory Allocation failed\n";
        shutdown();
        return false;
    }
    try {
        m_dynamic.resize(4 * n * n);
    } catch (const std::bad_alloc&) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "Memory Allocation failed for dynamic patches";
        shutdown();
        return false;
    }
    try {
        m_grid.assign(9 * n * n, nullptr);
        // Reserved for as many entries as there are dynamic patches, so filling the list up to
        // that count does not reallocate.
        m_active.reserve(4 * n * n);
    } catch (const std::bad_alloc&) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "Rinit, Memory Allocation failed for patch ptrs";
        shutdown();
        return false;
    }
    m_water.init(static_cast<int32_t>(4 * n * n), m_waterLevel, m_heightScale);
    m_water.setTextureScales(t.getWaterTexScale());
    m_cameraPatchX = m_cameraPatchZ = 0;
    // Needs the map, the final scales and the sized static array, so it comes after all of them.
    if (!buildStaticPatches()) {
        DebugMessage(DTWarning, c_roamTerrainSource, __LINE__) << "Patch init failed";
        shutdown();
        return false;
    }
    if (rend::textureManager != nullptr && !t.getDetailTexName().empty()) {
        rend::textureManager->setSkipMipmapsOverride(0);
        m_detailTexture.reset(rend::textureManager->getTexture(t.getDetailTexName()));
        rend::textureManager->setSkipMipmapsOverride(-1);
    }
    // Impossible values make setViewParameters see a change and recompute the radius and frustum,
    // which depend on the new spacing even when the view's distances are the same.
    m_near = m_far = m_fovOverAspect = -1.0f;
    setViewParameters(nearDistance, farDistance, fov, aspect);
    m_threshold = 0.06f;
    m_bounds = BoundingBox();
    m_bounds.min = Vec3(0.0f, 0.0f, 0.0f);
    // 65535 is the highest 16-bit sample; with yScale 0.6 the box is about 153.6 units tall.
    m_bounds.max = Vec3(m_worldSize, 65535.0f * m_heightScale, m_worldSize);
    m_bounds.updateRadius();
    const int32_t budget = t.getTargetTriCount();
    if (budget > 0 && budget < m_pool.getSize())
        m_triangleBudget = budget;
    m_initialised = true;
    // Installed only after every step that can fail, so a half-built terrain is not made current
    // here.
    setTerrain(this);
    // Takes sample units to world units: with spacing 8 and yScale 0.6, the point (10, 2560, 4)
    // becomes (80, 6, 32).
    Mat4 scale = Mat4::identity();
    scale.m[0][0] = m_spacing;
    scale.m[1][1] = m_heightScale;
    scale.m[2][2] = m_spacing;
    t.setWorldMatrix(scale);
    return true;
}

void RoamTerrain::shutdown()
{
    DebugMessage(DTDebug, c_roamTerrainSource, __LINE__) << "Shutdown";
    // The map's samples stay: the patch terrain or the editor may still read them.
    if (m_heightMap != nullptr)
        m_heightMap->release();
    // Nulling the pointer lets shutdown() run again without a second release, and makes the
    // queries fall back to the shared map.
    m_heightMap = nullptr;
    // Static patches, dynamic patches, grid and active list are emptied together, since the lists
    // hold pointers to patches that would otherwise dangle.
    std::vector<StaticPatch>().swap(m_static);
    m_marked.clear();
    std::vector<RoamPatch>().swap(m_dynamic);
    std::vector<RoamPatch*>().swap(m_grid);
    m_active.clear();
    m_pool.release();
    m_patchesPerSide = 0;
    m_dynamicFree = 0;
    m_vertexBlock.reset();
    m_indexBlock.reset();
    m_treeVertices.clear();
    m_treeIndexes.clear();
    m_detailTexture.reset();
    m_textureLevels = -1;
    m_initialised = false;
}

// Recomputes only what changed: the distances drive the view radius and clip planes, the field of
// view and aspect drive the projection.
void RoamTerrain::setViewParameters(float nearDistance, float farDistance, float fov, float aspect)
{
    if (nearDistance != m_near || farDistance != m_far) {
        m_near = nearDistance;
        m_far = farDistance;
        // The reach in patches, to which two are added as a margin. With spacing 8, world 4096 and
        // far 1000 it is about 2.09, so the radius becomes 4. A non-finite or huge value takes the
        // clamp below instead.
        float radius = (m_patchDiagonal + farDistance) / m_spacing / static_cast<float>(c_patchSize);
        float far = farDistance;
        int32_t r = std::isfinite(radius) && radius < 1e6f ? static_cast<int32_t>(std::max(radius, 0.0f)) + 2
                                                            : m_patchesPerSide + 1;
        if (r > m_patchesPerSide) {
            r = m_patchesPerSide;
            far = static_cast<float>(m_patchesPerSide) * static_cast<float>(c_patchSize) * m_spacing;
        }
        m_viewRadius = r;
        m_frustum.setNear(nearDistance / m_spacing);
        m_frustum.setFar(far / m_spacing);
    }
    float fovOverAspect = aspect != 0.0f ? fov / aspect : fov;
    if (fovOverAspect != m_fovOverAspect) {
        m_fovOverAspect = fovOverAspect;
        m_frustum.setProjection(fov, aspect);
    }
}

void RoamTerrain::updateView(const Mat4& cameraMatrix)
{
    Vec3 position = cameraMatrix.getTranslation();
    // Written as negated comparisons so that NaN is rejected too. A camera outside the map's low
    // edges keeps the previous view.
    if (!(position.x >= 0.0f) || !(position.z >= 0.0f) || !std::isfinite(position.x) || !std::isfinite(position.z))
        return;
    m_viewMatrix = cameraMatrix;
    // The matrix scales all three axes by the spacing, which keeps angles true for the frustum.
    // m_cameraSamples instead has its height in raw sample units, so the two y values differ.
    m_viewMatrix.m[3][0] = position.x * m_inverseSpacing;
    m_viewMatrix.m[3][1] = position.y * m_inverseSpacing;
    m_viewMatrix.m[3][2] = position.z * m_inverseSpacing;
    m_cameraWorld = position;
    m_cameraSamples = Vec3(position.x * m_inverseSpacing, position.y / m_heightScale, position.z * m_inverseSpacing);
    // Far-out cameras keep a patch number that fits.
    m_cameraPatchX = static_cast<int32_t>(std::min(std::floor(m_cameraSamples.x / c_patchSize), 1e9f));
    m_cameraPatchZ = static_cast<int32_t>(std::min(std::floor(m_cameraSamples.z / c_patchSize), 1e9f));
    m_water.setCamera(position);
}

int32_t RoamTerrain::sample(int32_t x, int32_t z) const
{
    // A terrain that failed to initialise answers from whatever the map holds, which may be nothing.
    IHeightMap* map = m_heightMap != nullptr ? m_heightMap : heightMap;
    return map != nullptr && map->getWidth() > 0 ? std::max(map->getSample(x, z), 0) : 0;
}

// Converts a world coordinate to samples and wraps it by the map side. On a 512 map, 1000 samples
// becomes 488; fmod keeps the sign, so -1000 becomes -488. Non-finite input gives 0.
float RoamTerrain::toSamples(float world) const
{
    float s = world * m_inverseSpacing;
    if (!std::isfinite(s))
        return 0.0f;
    // Whole map widths change nothing (coordinates wrap) and keep the integer part convertible.
    float n = static_cast<float>(m_side);
    return std::fabs(s) >= n ? std::fmod(s, n) : s;
}

// Finds the cell and the fraction within it, then interpolates on the one of its two triangles
// that holds the point. Height, normal and slope all come through here, so they agree on the same
// surface.
float RoamTerrain::triangleAt(float x, float z, Vec3* normal) const
{
    const float fx = toSamples(x), fz = toSamples(z);
    const int32_t cx = static_cast<int32_t>(fx), cz = static_cast<int32_t>(fz);
    const float u = fx - static_cast<float>(cx), v = fz - static_cast<float>(cz);
    const float h00 = static_cast<float>(sample(cx, cz)), h10 = static_cast<float>(sample(cx + 1, cz));
    const float h01 = static_cast<float>(sample(cx, cz + 1)), h11 = static_cast<float>(sample(cx + 1, cz + 1));
    const float d = m_spacing, hs = m_heightScale;
    float height;
    Vec3 a, b; // the legs leaving the right-angled corner
    // The diagonal alternates like a chessboard. Odd cells are cut from (1,0) to (0,1), even ones
    // from (0,0) to (1,1).
    if (((cx + cz) & 1) != 0) {
        if (v < 1.0f - u) {
            height = h00 + (h01 - h00) * v + (h10 - h00) * u;
            a = Vec3(d, (h10 - h00) * hs, 0.0f), b = Vec3(0.0f, (h01 - h00) * hs, d);
        } else {
            height = h11 + (h10 - h11) * (1.0f - v) + (h01 - h11) * (1.0f - u);
            a = Vec3(-d, (h01 - h11) * hs, 0.0f), b = Vec3(0.0f, (h10 - h11) * hs, -d);
        }
    } else if (u <= v) {
        // Each branch starts at the right-angled corner and adds the rise along its two legs. With
        // h00 100, h01 200, h11 300, u 0.25 and v 0.75, this gives 200 - 25 + 25 = 200.
        height = h01 + (h00 - h01) * (1.0f - v) + (h11 - h01) * u;
        a = Vec3(d, (h11 - h01) * hs, 0.0f), b = Vec3(0.0f, (h00 - h01) * hs, -d);
    } else {
        height = h10 + (h11 - h10) * v + (h00 - h10) * (1.0f - u);
        a = Vec3(-d, (h00 - h10) * hs, 0.0f), b = Vec3(0.0f, (h11 - h10) * hs, d);
    }
    if (normal != nullptr) {
        Vec3 n = cross(a, b);
        // The legs' order makes some cross products point down, so the normal is turned to face
        // up.
        if (n.y < 0.0f)
            n = n * -1.0f;
        *normal = normalised(n);
    }
    return height * hs;
}

float RoamTerrain::getHeight(float x, float z) { return triangleAt(x, z, nullptr); }

void RoamTerrain::getNormal(float x, float z, Vec3& normal) { triangleAt(x, z, &normal); }

float RoamTerrain::getHeightAndNormal(float x, float z, Vec3& normal) { return triangleAt(x, z, &normal); }

float RoamTerrain::getSlope(float x, float z)
{
    Vec3 normal;
    triangleAt(x, z, &normal);
    // The angle from vertical in radians: 0 on flat ground, about 0.785 on a 45 degree slope. The
    // clamp keeps rounding just past 1 from turning acos into NaN.
    return std::acos(std::clamp(normal.y, -1.0f, 1.0f));
}

void RoamTerrain::setLightDirection(const Vec3& direction) { m_water.setLightVector(direction); }

bool RoamTerrain::collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                          Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t*)
{
    // Gives the ray test the same normals that getNormal reports.
    auto normalAt = [this](float x, float z) {
        Vec3 n;
        getNormal(x, z, n);
        return n;
    };
    return heightMapRayTest(m_heightMap != nullptr ? m_heightMap : heightMap, m_spacing, m_heightScale, normalAt, world,
                            start, direction, normal, position, auxiliary, penetration, distance);
}

// ---- Editing: world units in, samples and raw heights to the height map ----

bool RoamTerrain::load(const std::string& base)
{
    IHeightMapFile* maps = queryInterfaceAs<IHeightMapFile>(heightMap);
    return maps != nullptr && maps->load(base);
}

bool RoamTerrain::save(const std::string& base, bool as8Bit, bool withDetail)
{
    IHeightMapFile* maps = queryInterfaceAs<IHeightMapFile>(heightMap);
    return maps != nullptr && maps->save(base, as8Bit, withDetail);
}

void RoamTerrain::afterEdit(float x, float z, int32_t w, int32_t h)
{
    float sx = x * m_inverseSpacing, sz = z * m_inverseSpacing;
    // Non-finite positions mark nothing, and the wrap below keeps the values small enough to
    // convert to integers.
    if (!std::isfinite(sx) || !std::isfinite(sz))
        return;
    sx = std::fabs(sx) >= static_cast<float>(m_side) ? std::fmod(sx, static_cast<float>(m_side)) : sx;
    sz = std::fabs(sz) >= static_cast<float>(m_side) ? std::fmod(sz, static_cast<float>(m_side)) : sz;
    // floor, not truncation, so that -0.5 belongs to sample -1 and not to 0.
    markVariance(static_cast<int32_t>(std::floor(sx)), static_cast<int32_t>(std::floor(sz)), w, h);
}

// Body shared by the brush methods: converts the position to samples, edits the shared map, then
// marks the brush's area. It declares a local and may return, so it can be used once per function;
// the caller supplies the final semicolon.
#define ROAM_BRUSH(call, ...)                                                                                   \
    IHeightMapFile* maps = queryInterfaceAs<IHeightMapFile>(heightMap);                                         \
    if (maps == nullptr)                                                                                        \
        return;                                                                                                 \
    maps->call(x * m_inverseSpacing, z * m_inverseSpacing, __VA_ARGS__);                                        \
    afterEdit(x, z, brush != nullptr ? brush->getWidth() : 0, brush != nullptr ? brush->getHeight() : 0)

void RoamTerrain::addBrushScaled(float x, float z, IHeightMap* brush, float scale) { ROAM_BRUSH(addBrushScaled, brush, scale); }
void RoamTerrain::addBrush(float x, float z, IHeightMap* brush) { ROAM_BRUSH(addBrush, brush); }
void RoamTerrain::subtractBrushScaled(float x, float z, IHeightMap* brush, float scale)
{
    ROAM_BRUSH(subtractBrushScaled, brush, scale);
}
void RoamTerrain::subtractBrush(float x, float z, IHeightMap* brush) { ROAM_BRUSH(subtractBrush, brush); }
void RoamTerrain::lerpBrush(float x, float z, IHeightMap* brush, float target)
{
    // The target is a world height and the map works in raw samples: at yScale 0.6 a target of 6
    // becomes 2560.
    ROAM_BRUSH(lerpBrush, brush, target / m_heightScale);
}
void RoamTerrain::smoothBrush(float x, float z, IHeightMap* brush, float strength)
{
    ROAM_BRUSH(smoothBrush, brush, strength);
}

#undef ROAM_BRUSH

void RoamTerrain::fillRect(float x, float z, float w, float h, float value)
{
    IHeightMapFile* maps = queryInterfaceAs<IHeightMapFile>(heightMap);
    if (maps == nullptr)
        return;
    maps->fillRect(x * m_inverseSpacing, z * m_inverseSpacing, w, h, value / m_heightScale);
    // Clamped before the cast because converting a float outside the integer range is undefined;
    // NaN and infinity count as 0.
    auto size = [](float v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 0.0f, 1e6f)) : 0; };
    afterEdit(x, z, size(w), size(h));
}

ILightSampling* RoamTerrain::createLightSampling()
{
    DebugMessage(DTError, c_roamTerrainSource, __LINE__)
        << "LightSampling not supported on RoamTerrain, change to PatchTerrain in Terrain.con";
    // Callers must expect null here and go without light sampling.
    return nullptr;
}

bool RoamTerrain::releaseLightSampling(ILightSampling* sampling)
{
    // Null, which createLightSampling returns, is accepted and still reported as success.
    if (sampling != nullptr)
        sampling->release();
    return true;
}

} // namespace tovi::kov2::geom
