/*
 * Builds a terrain from a square height map and answers questions about its height, normals,
 * slope, material and ray hits. init starts with reset, checks the template's settings, derives
 * the grid sizes, builds the cells and patches, and installs the terrain only when nothing can
 * fail any more. Height and face-normal queries go from world units through toSamples and spotAt
 * to triangleAt, which works on one flat triangle. An empty m_cells means there is no height map
 * to read, and the public queries test for it directly or through triangleAt.
 */
#include "Engine/GeomPatchTerrain/PatchTerrain.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchTerrainSource = "Engine\\GeomPatchTerrain\\PatchTerrain";
// Terrains wider than this many units are refused; it keeps the integer
// world size and every cell coordinate in range.
constexpr float c_maxWorldSize = 1073741824.0f;

// Taking 1 away flips the lowest set bit and those below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
// would pass that test, so it is excluded first.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Exact only for powers of two, which init has checked: 1 gives 0 and 32 gives 5. Other values
// round up.
uint32_t log2Of(uint32_t v)
{
    uint32_t shift = 0;
    while ((1u << shift) < v)
        ++shift;
    return shift;
}

// A vector without a usable length becomes straight up, so callers always get a direction they can
// light or measure.
Vec3 normalised(const Vec3& v)
{
    float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : Vec3(0.0f, 1.0f, 0.0f);
}

} // namespace

PatchTerrain::PatchTerrain(PatchTerrainTemplate* owner) : m_template(owner)
{
    // Held, so that deleting the templates leaves a live terrain its settings.
    m_template->addRef();
    m_sampleToWorld = Mat4::identity();
    // The shared cell geometry depends only on its index, not on the height map, so it is built
    // once here and survives reset.
    for (uint16_t index : PatchCellGeometry::c_indexes)
        m_cellGeometry.emplace(index, std::make_unique<PatchCellGeometry>());
    for (auto& [index, geometry] : m_cellGeometry)
        geometry->build(index);
}

PatchTerrain::~PatchTerrain()
{
    reset();
    // Clears the global pointer if it still names this terrain, so that it doesn't outlive the
    // object.
    if (lastPatchTerrain == this)
        lastPatchTerrain = nullptr;
    m_template->release();
}

IBase* PatchTerrain::queryInterface(uint32_t iid)
{
    if (iid == c_iidGeometry || iid == c_iidGeometryBase)
        return static_cast<IGeometryInstance*>(this);
    return RefCounted::queryInterface(iid);
}

IGeometryTemplate* PatchTerrain::getTemplate() { return m_template; }

void PatchTerrain::reset()
{
    // The terrain is uninstalled before its data goes, so it is no longer the installed one while
    // it is being emptied. init calls this too, which makes a repeated init start clean.
    uninstallTerrain(this);
    m_cellsPerSide = m_cellMask = m_cellShift = 0;
    m_patchesPerSide = m_patchShift = 0;
    m_materialMap.clear();
    for (auto& cache : m_caches)
        cache.reset();
    // Has to be emptied together with the release of m_heightMap below: the queries take a filled
    // m_cells as proof that the height map is there.
    m_cells.clear();
    m_patches.clear();
    m_visiblePatches.clear();
    m_detailTexture.reset();
    m_defaultTexture.reset();
    if (m_heightMap != nullptr)
        m_heightMap->release();
    m_heightMap = nullptr;
}

bool PatchTerrain::init()
{
    KOV2_PROFILE_SCOPE("PatchTerrain_init");
    reset();
    PatchTerrainTemplate& t = *m_template;
    IHeightMapFile* file = heightMapFile();
    // From here until buildCells a failure leaves m_cells empty, so the queries fall back to their
    // defaults.
    if (file == nullptr || !file->load(t.getFile()))
        return false;
    // The singleton may be replaced while the level lives; this one stays.
    m_heightMap = heightMap;
    m_heightMap->addRef();
    // A negative width becomes 0 and is refused by the power-of-two test.
    uint32_t side = static_cast<uint32_t>(std::max(m_heightMap->getWidth(), 0));
    // A side below 64 would give no patch at all.
    if (!isPowerOfTwo(side) || !isPowerOfTwo(side / 64)) {
        DebugMessage(DTWarning, c_patchTerrainSource, __LINE__) << "PatchTerrain::init, height map side " << side
                                                    << " is not a power of two of at least 64";
        return false;
    }
    float worldSize = t.getWorldSize();
    // A world smaller than the map side would make the integer spacing below 0 and its inverse
    // infinite.
    if (!std::isfinite(worldSize) || worldSize < static_cast<float>(side) || worldSize >= c_maxWorldSize) {
        DebugMessage(DTWarning, c_patchTerrainSource, __LINE__)
            << "PatchTerrain::init, worldSize " << worldSize << " must be finite and at least the map side " << side;
        return false;
    }
    float yScale = t.getYScale();
    if (!std::isfinite(yScale) || yScale == 0.0f) {
        DebugMessage(DTWarning, c_patchTerrainSource, __LINE__) << "PatchTerrain::init, yScale " << yScale
                                                    << " must be finite and not 0";
        return false;
    }
    m_worldSize = static_cast<uint32_t>(worldSize);
    int32_t materialSize = t.getMaterialSize();
    // The material side must fit into the world size, or the cell size worked out below would be 0
    // and getMaterial would divide by it.
    if (materialSize <= 0 || static_cast<uint32_t>(materialSize) > m_worldSize) {
        DebugMessage(DTWarning, c_patchTerrainSource, __LINE__) << "PatchTerrain::init, materialSize " << materialSize
                                                    << " must lie between 1 and worldSize " << m_worldSize;
        return false;
    }
    m_side = side;
    // With a yScale of 1, a sample of 512 stands for a height of 2. A negative yScale is accepted
    // and turns heights downwards.
    m_heightScale = yScale / 256.0f;
    // Whole-number division: a world size of 2048 on a side of 512 gives a spacing of 4, and any
    // remainder is dropped.
    m_sampleSpacing = static_cast<float>(m_worldSize / side);
    m_inverseSpacing = 1.0f / m_sampleSpacing;
    m_materialSize = materialSize;
    m_materialCellSize = static_cast<float>(m_worldSize / static_cast<uint32_t>(materialSize));

    // A cell spans 16 samples and a patch 64, that is 4 by 4 cells. A side of 512 gives 32 cells
    // with mask 31 and shift 5, and 8 patches with shift 3.
    m_cellsPerSide = side >> 4;
    m_cellMask = m_cellsPerSide - 1;
    m_cellShift = log2Of(m_cellsPerSide);
    m_patchesPerSide = side / 64;
    m_patchShift = log2Of(m_patchesPerSide);
    m_patchWorldSizeX = static_cast<int32_t>(getSizeX() / static_cast<float>(m_patchesPerSide));
    m_patchWorldSizeZ = static_cast<int32_t>(getSizeZ() / static_cast<float>(m_patchesPerSide));

    for (int level = 0; level < 4; ++level)
        m_caches[level] = std::make_unique<PatchCellCache>(rend::renderer, true, 64, level);
    m_textureLodFactor = 1900.0f;
    m_bounds = BoundingBox();
    m_bounds.min = Vec3(0.0f, 0.0f, 0.0f);
    m_bounds.max = Vec3(static_cast<float>(m_worldSize), m_heightScale * 65535.0f, static_cast<float>(m_worldSize));
    m_bounds.updateRadius();

    loadDetailTexture();
    // Needs the height map, the spacing, the height scale and the cell counts, so it can't move
    // further up.
    buildCells();
    setUpPatches();

    // A material map of the wrong size fails init after the cells are built but before setTerrain,
    // so this terrain is not installed.
    if (!loadMaterialMap())
        return false;

    // Takes grid coordinates with a raw sample to world units. With spacing 4 and yScale 1, column
    // 10, sample 512, row 20 becomes (40, 2, 80).
    m_sampleToWorld = Mat4::identity();
    m_sampleToWorld.m[0][0] = m_sampleSpacing;
    m_sampleToWorld.m[1][1] = m_heightScale;
    m_sampleToWorld.m[2][2] = m_sampleSpacing;
    setTerrain(this);
    m_water.init(m_template, this, t.getWaterLevel(), t.getWaveHeight(), static_cast<int32_t>(m_cellsPerSide),
                 static_cast<int32_t>(m_cellShift));
    return true;
}

// Measures a box, a centre and a radius for each cell from its own samples, so the bounds follow
// the ground closely.
void PatchTerrain::buildCells()
{
    m_cells.assign(static_cast<size_t>(m_cellsPerSide) * m_cellsPerSide, PatchCell());
    Vec3 corners[17 * 17];
    for (uint32_t cz = 0; cz < m_cellsPerSide; ++cz)
        for (uint32_t cx = 0; cx < m_cellsPerSide; ++cx) {
            // The shift replaces a multiplication by the cells per side: with 32 per side, column
            // 3 of row 2 is 3 + 64 = 67.
            PatchCell& cell = m_cells[cx + (cz << m_cellShift)];
            BoundingBox box;
            box.min = Vec3(1e30f, 1e30f, 1e30f);
            box.max = Vec3(-1e30f, -1e30f, -1e30f);
            // 17 samples, not 16, because neighbours share their edge: cell 0 covers samples 0 to
            // 16 and cell 1 covers 16 to 32. The last cell reads one sample past the side, which
            // counts on coordinates wrapping.
            for (int32_t j = 0; j < 17; ++j)
                for (int32_t i = 0; i < 17; ++i) {
                    int32_t sx = static_cast<int32_t>(16 * cx) + i;
                    int32_t sz = static_cast<int32_t>(16 * cz) + j;
                    Vec3 v(static_cast<float>(sx) * m_sampleSpacing, sampleHeight(sx, sz),
                           static_cast<float>(sz) * m_sampleSpacing);
                    corners[i + 17 * j] = v;
                    box.expand(v);
                }
            cell.bounds = box;
            cell.centre = box.getCenter();
            // The centre is known only once the box is complete, hence the kept corners and a
            // second loop. The farthest vertex gives a radius no larger than half the box's
            // diagonal.
            for (const Vec3& v : corners)
                cell.radius = std::max(cell.radius, cell.centre.distance(v));
            cell.maxY = box.max.y;
            cell.minY = box.min.y;
        }
}

// Without a texture manager the terrain simply has no detail texture, and init goes on. The mipmap
// skip is 0 for this one look-up and -1 afterwards.
void PatchTerrain::loadDetailTexture()
{
    rend::ITextureManager* manager = rend::textureManager;
    if (manager == nullptr)
        return;
    manager->setSkipMipmaps(0);
    m_detailTexture.reset(findTexture(m_template->getDetailTexName()));
    manager->setSkipMipmaps(-1);
}

// Reads one byte per material cell and packs two cells into each byte. A file that can't be opened
// is no error: the map stays empty and getMaterial answers 0. A file of the wrong size is an
// error.
bool PatchTerrain::loadMaterialMap()
{
    const std::string& name = m_template->getMaterialMap();
    RefPtr<INonlinearStream> stream(io::fileManager != nullptr
                                        ? io::fileManager->open(name + ".raw", OMOpenExisting, OARead, 0)
                                        : nullptr);
    if (stream.get() == nullptr) {
        DebugMessage(DTDebug, c_patchTerrainSource, __LINE__) << "PatchTerrain::init, unable to open material map " << name << "\n";
        return true;
    }
    uint64_t size = static_cast<uint64_t>(m_materialSize);
    // An odd side is refused because two neighbours in a row share a byte, and the last cell would
    // have no partner.
    if ((m_materialSize & 1) != 0 || stream->getSize() != size * size) {
        DebugMessage(DTDebug, c_patchTerrainSource, __LINE__) << "PatchTerrain::init, material map " << name
                                                  << " has invalid size\n";
        return false;
    }
    // Rows a short read leaves out stay 0.
    m_materialMap.assign(static_cast<size_t>(size * size / 2), 0);
    std::vector<uint8_t> row(static_cast<size_t>(size));
    for (uint64_t z = 0; z < size; ++z) {
        if (stream->read(row.data(), static_cast<uint32_t>(size)) != size) {
            DebugMessage(DTDebug, c_patchTerrainSource, __LINE__) << "PatchTerrain::init, unable to load material map " << name
                                                      << "\n";
            break;
        }
        // The even column goes into the high four bits and the odd one into the low four:
        // materials 3 and 5 become 0x35. getMaterial unpacks in the same order. Values above 15
        // lose their upper bits.
        for (uint64_t x = 0; x < size; x += 2)
            m_materialMap[static_cast<size_t>(z * (size / 2) + x / 2)] =
                static_cast<uint8_t>((row[x] << 4) | (row[x + 1] & 15));
    }
    return true;
}

float PatchTerrain::sampleHeight(int32_t x, int32_t z) const
{
    return static_cast<float>(m_heightMap->getSample(x, z)) * m_heightScale;
}

float PatchTerrain::toSamples(float world) const
{
    // With spacing 4 and side 512, world 2052 is sample 513 and comes back as 1. The sign is kept,
    // so -2052 gives -1. A value that isn't finite gives 0.
    float s = world * m_inverseSpacing;
    if (!std::isfinite(s))
        return 0.0f;
    // Whole map widths change nothing (coordinates wrap), and keep the
    // integer part convertible.
    float n = static_cast<float>(m_side);
    return std::fabs(s) >= n ? std::fmod(s, n) : s;
}

PatchTerrain::GroundSpot PatchTerrain::spotAt(float x, float z) const
{
    float fx = toSamples(x);
    float fz = toSamples(z);
    GroundSpot spot;
    spot.ix = static_cast<int32_t>(fx);
    spot.iz = static_cast<int32_t>(fz);
    spot.u = fx - static_cast<float>(spot.ix);
    spot.v = fz - static_cast<float>(spot.iz);
    // The diagonal alternates like a chessboard. Where ix + iz is even it runs from corner (0, 0)
    // to (1, 1), otherwise from (1, 0) to (0, 1). Sample position (2.25, 3.5) has the odd sum 5,
    // and 0.5 < 0.75 puts it in half 2.
    if (((spot.ix + spot.iz) & 1) == 0)
        spot.half = spot.u <= spot.v ? 0 : 1;
    else
        spot.half = spot.v < 1.0f - spot.u ? 2 : 3;
    return spot;
}

float PatchTerrain::triangleAt(float x, float z, Vec3* normal) const
{
    // Without cells there is no height map to sample, so the ground counts as flat at height 0.
    if (m_cells.empty()) {
        if (normal != nullptr)
            *normal = Vec3(0.0f, 1.0f, 0.0f);
        return 0.0f;
    }
    return triangleAt(spotAt(x, z), normal);
}

float PatchTerrain::triangleAt(const GroundSpot& spot, Vec3* normal) const
{
    const int32_t ix = spot.ix, iz = spot.iz;
    const float u = spot.u, v = spot.v;
    float h00 = sampleHeight(ix, iz), h10 = sampleHeight(ix + 1, iz);
    float h01 = sampleHeight(ix, iz + 1), h11 = sampleHeight(ix + 1, iz + 1);
    float sp = m_sampleSpacing;
    float height;
    Vec3 a, b; // the edges leaving the right-angled corner
    // Each half is a plane through its right-angled corner, using only that triangle's three
    // heights. In half 2 with h00 = 10, h10 = 14, h01 = 12, u = 0.25 and v = 0.5 the height is 10
    // + 1 + 1 = 12.
    switch (spot.half) {
    case 0:
        height = h00 + u * (h11 - h01) + v * (h01 - h00);
        a = Vec3(0.0f, h00 - h01, -sp), b = Vec3(sp, h11 - h01, 0.0f);
        break;
    case 1:
        height = h00 + u * (h10 - h00) + v * (h11 - h10);
        a = Vec3(-sp, h00 - h10, 0.0f), b = Vec3(0.0f, h11 - h10, sp);
        break;
    case 2:
        height = h00 + u * (h10 - h00) + v * (h01 - h00);
        a = Vec3(sp, h10 - h00, 0.0f), b = Vec3(0.0f, h01 - h00, sp);
        break;
    default:
        // Half 3 has its right angle at h11, so the distances are measured back from there, as 1 -
        // u and 1 - v.
        height = h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
        a = Vec3(-sp, h01 - h11, 0.0f), b = Vec3(0.0f, h10 - h11, -sp);
        break;
    }
    if (normal != nullptr) {
        Vec3 n = cross(a, b);
        // The order of the edges makes the cross product point down in some halves and up in
        // others; flipping it gives one upward normal for all.
        if (n.y < 0.0f)
            n = n * -1.0f;
        *normal = normalised(n);
    }
    return height;
}

float PatchTerrain::getHeight(float x, float z)
{
    float height = triangleAt(x, z, nullptr);
    // A height of exactly 0 stands for no ground and is replaced by the sea floor level. This also
    // covers a terrain that isn't loaded.
    return height == 0.0f ? m_template->getSeaFloorLevel() : height;
}

// Gives the flat normal of the triangle even when m_smoothNormals is set; smoothing applies only
// in getHeightAndNormal.
void PatchTerrain::getNormal(float x, float z, Vec3& normal) { triangleAt(x, z, &normal); }

// Slopes are taken towards the next sample in x and in z. Crossing ez with ex, in that order,
// makes the normal point up. Reads the height map directly, so the terrain must be loaded.
Vec3 PatchTerrain::vertexNormal(int32_t x, int32_t z) const
{
    float h = sampleHeight(x, z);
    Vec3 ex(m_sampleSpacing, sampleHeight(x + 1, z) - h, 0.0f);
    Vec3 ez(0.0f, sampleHeight(x, z + 1) - h, m_sampleSpacing);
    return normalised(cross(ez, ex));
}

Vec3 PatchTerrain::smoothNormalAt(float x, float z) const
{
    float fx = toSamples(x);
    float fz = toSamples(z);
    // Rounding down keeps u and v between 0 and 1 for negative positions too: -0.25 gives ix = -1
    // and u = 0.75.
    int32_t ix = static_cast<int32_t>(std::floor(fx));
    int32_t iz = static_cast<int32_t>(std::floor(fz));
    float u = fx - static_cast<float>(ix);
    float v = fz - static_cast<float>(iz);
    // Blends along x on both rows, then along z. Each blend shortens the vector, so it is brought
    // back to length 1 before the next step.
    Vec3 n0 = normalised(vertexNormal(ix, iz) * (1.0f - u) + vertexNormal(ix + 1, iz) * u);
    Vec3 n1 = normalised(vertexNormal(ix, iz + 1) * (1.0f - u) + vertexNormal(ix + 1, iz + 1) * u);
    return normalised(n0 * (1.0f - v) + n1 * v);
}

float PatchTerrain::getHeightAndNormal(float x, float z, Vec3& normal)
{
    // One look-up of the triangle gives both, as getHeight and getNormal would.
    const bool smooth = m_smoothNormals && !m_cells.empty();
    // Passing null when smoothing saves working out a face normal that would be overwritten. An
    // unloaded terrain takes the other branch and gets the upward normal.
    const float height = triangleAt(x, z, smooth ? nullptr : &normal);
    if (smooth)
        normal = smoothNormalAt(x, z);
    return height == 0.0f ? m_template->getSeaFloorLevel() : height;
}

float PatchTerrain::getSlope(float x, float z)
{
    Vec3 normal;
    getNormal(x, z, normal);
    // The angle from the vertical in radians, 0 on flat ground. Rounding can push normal.y just
    // past 1, where acos gives no number, hence the clamp.
    return std::acos(std::clamp(normal.y, -1.0f, 1.0f));
}

// Tests a square of count by count points, step apart, starting at (x, z), and stops at the first
// that is too steep. A slope equal to maxSlope passes, and a count of 0 or less gives false.
bool PatchTerrain::isSlopeAbove(float x, float z, float step, int32_t count, float maxSlope)
{
    if (m_cells.empty())
        return ITerrain::isSlopeAbove(x, z, step, count, maxSlope);
    // A triangle has one slope: points on a triangle already found no steeper are skipped.
    // A map unit's points lie on one or two triangles.
    constexpr int c_remembered = 8;
    GroundSpot seen[c_remembered];
    int seenCount = 0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j) {
            const GroundSpot spot = spotAt(x + float(i) * step, z + float(j) * step);
            bool known = false;
            // The square and the half together identify a triangle; u and v don't matter because
            // the slope is the same all over it.
            for (int k = 0; k < seenCount && !known; ++k)
                known = seen[k].ix == spot.ix && seen[k].iz == spot.iz && seen[k].half == spot.half;
            if (known)
                continue;
            Vec3 normal;
            triangleAt(spot, &normal);
            if (std::acos(std::clamp(normal.y, -1.0f, 1.0f)) > maxSlope)
                return true;
            // Once the list is full, further triangles are just worked out again when met twice;
            // the result doesn't change.
            if (seenCount < c_remembered)
                seen[seenCount++] = spot;
        }
    return false;
}

int32_t PatchTerrain::getMaterial(float x, float z)
{
    float size = static_cast<float>(m_worldSize);
    // Unlike heights, materials don't wrap: a point off the map gets 0. Written as a negated range
    // test so that a coordinate that isn't a number is caught as well.
    if (m_materialMap.empty() || !(x >= 0.0f && x <= size && z >= 0.0f && z <= size))
        return 0;
    int32_t mx = static_cast<int32_t>(x / m_materialCellSize);
    int32_t mz = static_cast<int32_t>(z / m_materialCellSize);
    int64_t index = static_cast<int64_t>(mz) * (m_materialSize / 2) + mx / 2;
    // A point on the far edge yields a column or row equal to m_materialSize. With a side of 8 the
    // far corner computes 8 * 4 + 4 = 36 and is held at 31, the last byte.
    index = std::clamp<int64_t>(index, 0, static_cast<int64_t>(m_materialMap.size()) - 1);
    uint8_t packed = m_materialMap[static_cast<size_t>(index)];
    return (mx & 1) != 0 ? packed & 15 : packed >> 4;
}

void PatchTerrain::setLightDirection(const Vec3& direction)
{
    // The template may have no shader builder, or one of another kind; asking for the settings
    // interface first is what makes the downcast valid. The builder itself ignores a direction
    // that hasn't changed.
    if (auto* builder = static_cast<PatchShaderBuilder*>(
            m_template->getShaderBuilder() != nullptr
                ? m_template->getShaderBuilder()->queryInterface(PatchShaderBuilder::c_iidSettings)
                : nullptr))
        builder->setLightDirection(direction);
}

bool PatchTerrain::collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                           Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t*)
{
    // The ray test reads m_heightMap, which is null on a terrain that isn't loaded.
    if (m_cells.empty())
        return false;
    // Hits get the flat triangle normal through getNormal, whatever m_smoothNormals says.
    auto normalAt = [this](float x, float z) {
        Vec3 n;
        getNormal(x, z, n);
        return n;
    };
    return heightMapRayTest(m_heightMap, m_sampleSpacing, m_heightScale, normalAt, world, start, direction, normal,
                            position, auxiliary, penetration, distance);
}

} // namespace tovi::kov2::geom
