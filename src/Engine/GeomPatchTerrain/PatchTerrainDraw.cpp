// The patch terrain's drawing: the visibility pass that picks each visible
// cell's level of detail and record, the stitching of neighbouring levels,
// the land pass with its stage set-up, the single-level pass and the water
// pass.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/GeomPatchTerrain/TerrainStates.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchTerrainDrawSource = "Engine\\GeomPatchTerrain\\PatchTerrain";

using namespace terrainStates;
// Negative, so stage 1 samples sharper mip levels than the distance alone would give.
constexpr float c_detailMipBias = -1.5f;
// drawWater lifts a shorter far distance to this value for the water pass only.
constexpr float c_minWaterFar = 200.0f;
// A far distance beyond a few map widths only visits copies of the same
// cells again; the range is bounded so a huge far value cannot stall a frame.
constexpr float c_maxViewRadiusInMaps = 8.0f;
// At 256 cells each way the visibility loops visit at most about 513 x 513 cells. The limit in
// maps is the tighter one below 32 cells a side: a map of 4 cells a side stops at 32 cells.
constexpr float c_maxViewRadiusInCells = 256.0f;
// Cameras farther out than this see nothing: their cell numbers would not fit.
constexpr float c_maxCamera = 1.0e7f;

} // namespace

// Tries the exact name first, then the name with ".tga". A missing manager, an empty name and an
// unknown texture all give null, which the draw passes replace with m_defaultTexture.
rend::ITexture* PatchTerrain::findTexture(const std::string& name)
{
    rend::ITextureManager* manager = rend::textureManager;
    if (manager == nullptr || name.empty())
        return nullptr;
    // Asking only for what exists keeps the manager from handing out (and
    // warning about) its default texture for every patch without one.
    for (const std::string& candidate : {name, name + ".tga"})
        if (manager->exists(candidate))
            return manager->getTexture(candidate);
    return nullptr;
}

// Needs the template, m_patchesPerSide and m_patchShift in place. Rebuilding m_patches invalidates
// every Patch pointer handed out before, including those in m_visiblePatches, which the next
// visibility pass clears before use.
void PatchTerrain::setUpPatches()
{
    PatchTerrainTemplate& t = *m_template;
    const int32_t perSide = static_cast<int32_t>(m_patchesPerSide);
    const int32_t offsetX = m_template->getTexOffsetX(), offsetZ = m_template->getTexOffsetY();
    // With 8 patches a side, an offset of -2 textures x = 0 to 5 under the numbers 0 to 5; an
    // offset of 2 textures x = 2 to 5 under the numbers 0 to 3.
    const int32_t limitX = offsetX < 0 ? perSide + offsetX : perSide - offsetX;
    const int32_t limitZ = offsetZ < 0 ? perSide + offsetZ : perSide - offsetZ;
    m_patches.clear();
    m_patches.resize(static_cast<size_t>(m_patchesPerSide) * m_patchesPerSide);
    // One record per textured patch, in the order below; after a damaged
    // one the place of the next is unknown, so the rest go without.
    const std::vector<uint8_t> bits = readShadowBitFile();
    // Goes from true to false once and never back, so one refused record ends the reading for the
    // rest of the loop.
    bool bitsReadable = !bits.empty();
    size_t bitsAt = 0;
    // The 0 is in force for all the patch textures taken in the loop; the -1 after the loop
    // replaces it before the default texture is looked up.
    if (rend::textureManager != nullptr)
        rend::textureManager->setSkipMipmaps(0);
    for (int32_t z = 0; z < perSide; ++z)
        for (int32_t x = 0; x < perSide; ++x) {
            Patch& patch = m_patches[static_cast<size_t>(x) + (static_cast<size_t>(z) << m_patchShift)];
            // Origins count samples: 4 cells of 16 samples make 64, so patch 3 starts at sample
            // 192.
            patch.originX = 64 * x;
            patch.originZ = 64 * z;
            const int32_t tx = offsetX < 0 ? x : x - offsetX;
            const int32_t tz = offsetZ < 0 ? z : z - offsetZ;
            // Patches outside the textured range leave here before the shadow bits are read, so
            // they use up no record in the file.
            if (tx < 0 || tz < 0 || x >= limitX || z >= limitZ)
                continue;
            char suffix[32];
            // The x number comes first: tx 3 and tz 12 give "03x12". Numbers are padded to two
            // digits, and larger ones simply print longer.
            std::snprintf(suffix, sizeof suffix, "%02dx%02d", tx, tz);
            const std::string name = t.getTexBaseName() + suffix;
            patch.texture.reset(findTexture(name));
            if (patch.texture && rend::renderer != nullptr)
                rend::renderer->preloadTexture(patch.texture.get());
            else if (rend::renderer != nullptr && rend::textureManager != nullptr && !rend::textureManager->getDisabled())
                DebugMessage(DTDebug, c_patchTerrainDrawSource, __LINE__) << "Failed to load terrain patch texture = " << name;
            std::string why;
            // This runs even when the patch's texture was not found: the file position must move
            // past the record of each patch in range, or the later patches would get their
            // neighbours' bits.
            if (bitsReadable && !patch.shadowBits.read(bits.data(), bits.size(), bitsAt, why)) {
                DebugMessage(DTWarning, c_patchTerrainDrawSource, __LINE__)
                    << "LightmapShadowBits.lsb: the record of patch " << x << "," << z << " is refused: " << why
                    << "; the patches after it get no shadow bits";
                bitsReadable = false;
            }
            DebugMessage(DTDebug, c_patchTerrainDrawSource, __LINE__) << "Load: x,y = " << x << " " << z;
        }
    if (rend::textureManager != nullptr) {
        rend::textureManager->setSkipMipmaps(-1);
        m_defaultTexture.reset(findTexture("Textures/terrainDefault"));
    }
}

// The file lies in the folder of the texture base name. Having none is an ordinary case, logged
// for debugging only: the patches then have no shadow bits and getLightAt answers 255.
std::vector<uint8_t> PatchTerrain::readShadowBitFile() const
{
    std::vector<uint8_t> bytes;
    const std::string& base = m_template->getTexBaseName();
    // A backslash is looked for only when there is no forward slash. "Textures/Land/a" gives the
    // folder "Textures/Land"; a base name with no slash at all is itself taken as the folder.
    size_t slash = base.find_last_of('/');
    if (slash == std::string::npos)
        slash = base.find_last_of('\\');
    const std::string name = (slash == std::string::npos ? base : base.substr(0, slash)) + "\\LightmapShadowBits.lsb";
    RefPtr<INonlinearStream> stream(io::fileManager != nullptr
                                        ? io::fileManager->open(name, OMOpenExisting, OARead, 0)
                                        : nullptr);
    if (stream.get() == nullptr) {
        DebugMessage(DTDebug, c_patchTerrainDrawSource, __LINE__) << "Failed to open lightmapbits file!";
        return bytes;
    }
    bytes.resize(stream->getSize());
    // Cut to the count really read, so a short read does not leave zero bytes at the end that
    // would pass for records.
    bytes.resize(stream->read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

// The tests run from cheap to dear, and each one that fails answers full light. The texture is
// locked only for a point near the ground that the patch's shadow bits mark.
float PatchTerrain::getLightAt(const Vec3& position)
{
    constexpr float c_fullLight = 255.0f;
    constexpr int32_t c_formatDxt1 = 12;
    constexpr int c_lockAttempts = 8;
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr || m_patches.empty() || !r->isTextureFormatSupported(c_formatDxt1))
        return c_fullLight;
    const float sizeX = static_cast<float>(m_patchWorldSizeX), sizeZ = static_cast<float>(m_patchWorldSizeZ);
    const float perSide = static_cast<float>(m_patchesPerSide);
    // Unlike the ground queries this one does not wrap: a point off the map is fully lit. The
    // negated form also turns away NaN, and the size tests come before the divisions below.
    if (!(position.x >= 0.0f && position.z >= 0.0f && position.x <= perSide * sizeX && position.z <= perSide * sizeZ) ||
        sizeX <= 0.0f || sizeZ <= 0.0f)
        return c_fullLight;
    // The far edge itself passes the range test: with 8 patches of 128 units, x = 1024 divides to
    // 8, and the modulo brings the index back into the array.
    const uint32_t px = static_cast<uint32_t>(position.x / sizeX) % m_patchesPerSide;
    const uint32_t pz = static_cast<uint32_t>(position.z / sizeZ) % m_patchesPerSide;
    // Points higher above the ground than m_shadowSamplingCullY, 15 by default, are out of the
    // ground shadow's reach.
    if (getHeightAbove(position) > m_shadowSamplingCullY)
        return c_fullLight;
    const Patch& patch = m_patches[px + (pz << m_patchShift)];
    auto* texture = patch.texture ? queryInterfaceAs<rend::ITexture2D>(patch.texture.get()) : nullptr;
    if (texture == nullptr || texture->getFormat() != c_formatDxt1 || patch.shadowBits.empty())
        return c_fullLight;
    // The place inside the patch as a fraction of its side, used for both the shadow bits and the
    // texture block.
    const float fx = (position.x - sizeX * static_cast<float>(px)) / sizeX;
    const float fz = (position.z - sizeZ * static_cast<float>(pz)) / sizeZ;
    if (!patch.shadowBits.lookup(fx, fz))
        return c_fullLight;
    // DXT1 packs 4 x 4 texels into one 8-byte block, so a 256-texel side has 64 blocks.
    const int32_t blocksX = static_cast<int32_t>(texture->getWidth() / 4);
    const int32_t blocksZ = static_cast<int32_t>(texture->getHeight() / 4);
    if (blocksX <= 0 || blocksZ <= 0)
        return c_fullLight;
    // A fraction of 1 would name the block after the last one; the clamp keeps the read inside the
    // texture. With 64 blocks, 0.5 gives column 32.
    const int32_t column = std::clamp(static_cast<int32_t>(static_cast<float>(blocksX) * fx), 0, blocksX - 1);
    const int32_t row = std::clamp(static_cast<int32_t>(fz * static_cast<float>(blocksZ)), 0, blocksZ - 1);
    rend::TextureLock lock;
    int attempt = 0;
    // Tries again at once, up to eight times, with no wait between; when all fail the point counts
    // as fully lit.
    while (attempt < c_lockAttempts && (!texture->lock(nullptr, 0, 0, lock, 0) || lock.data == nullptr))
        ++attempt;
    if (attempt == c_lockAttempts)
        return c_fullLight;
    // The pitch is the byte length of one row of blocks, not of texels. Without a usable value the
    // rows are taken as packed: 64 blocks make 512 bytes.
    const int32_t pitch = lock.pitch > 0 ? lock.pitch : blocksX * 8;
    uint8_t block[8];
    // Row 2, column 3 at a pitch of 512 starts at byte 1048. The block is copied out because the
    // locked memory may not be read after the unlock.
    std::memcpy(block, static_cast<const uint8_t*>(lock.data) + static_cast<size_t>(row) * pitch + column * 8, 8);
    if (!texture->unlock(0))
        DebugMessage(DTError, c_patchTerrainDrawSource, __LINE__) << "Failed to unlock texture!!!";
    return blockBrightness(block);
}

int32_t PatchTerrain::levelAt(float distance, float fov) const
{
    const float lod = m_template->getLodDistance();
    const float level = 3.0f * distance * distance * fov / (lod * lod);
    // Written as a negation so that NaN, as from 0 / 0 with a zero LOD distance, ends at level 0.
    if (!(level >= 1.0f))
        return 0;
    // The cap comes before the cast, since converting a huge or infinite float to an integer is
    // undefined.
    return level >= 3.0f ? 3 : static_cast<int32_t>(level);
}

// Fills m_visiblePatches and, for each patch in it, the list of this frame's records. It leaves
// inVisibleList set, which neighbourCode relies on; the caller must clear the flags afterwards. A
// flag left set would keep the patch out of the next pass's list and its old records linked.
void PatchTerrain::visibilityPass(rend::IRenderView* view)
{
    m_visiblePatches.clear();
    if (m_cells.empty() || view == nullptr)
        return;
    const Vec3 camera = view->getCameraMatrix()->getTranslation();
    const float fov = view->getFov();
    const float aspect = view->getAspect();
    const float far = view->getFar();
    const float a = std::tan(std::clamp(fov * aspect * 0.5f, -1000.0f, 1000.0f));
    const float b = std::tan(std::clamp(fov * 0.5f, -1000.0f, 1000.0f));
    // The distance from the camera to a corner of the far plane: with both half-angle tangents at
    // 1, a far distance of 100 gives about 173.
    float viewRadius = far * std::sqrt(a * a + b * b + 1.0f);
    const float cellSize = 16.0f * m_sampleSpacing;
    viewRadius = std::min({viewRadius, c_maxViewRadiusInMaps * static_cast<float>(m_worldSize),
                           c_maxViewRadiusInCells * cellSize});
    // The negated comparisons also catch NaN, which must not reach the integer conversions below.
    if (!(viewRadius >= 0.0f) || !(std::fabs(camera.x) < c_maxCamera) || !(std::fabs(camera.z) < c_maxCamera))
        return;
    const Frustum* frustum = view->getFrustum();
    // World to sample to cell. Floor and the arithmetic shift both round down, so negative
    // coordinates work: at a spacing of 2, -5 becomes sample -3 and cell -1, not 0.
    const auto first = [&](float c) { return static_cast<int32_t>(std::floor((c - viewRadius) * m_inverseSpacing)) >> 4; };
    const auto last = [&](float c) { return static_cast<int32_t>(std::floor((c + viewRadius) * m_inverseSpacing)) >> 4; };
    const float waterLevel = m_water.getWaterLevel();
    const int32_t mask = static_cast<int32_t>(m_cellMask);
    for (int32_t cz = first(camera.z); cz <= last(camera.z); ++cz)
        for (int32_t cx = first(camera.x); cx <= last(camera.x); ++cx) {
            // cx and cz number cells on the endless wrapped ground, sx and sz the stored cell:
            // with 16 cells a side, cell 17 is stored cell 1 and cell -1 is stored cell 15.
            const int32_t sx = cx & mask, sz = cz & mask;
            PatchCell& cell = m_cells[static_cast<size_t>(sx) + (static_cast<size_t>(sz) << m_cellShift)];
            // Wholly under water: the water hides it.
            if (waterLevel != 0.0f && waterLevel - 10.0f >= cell.maxY)
                continue;
            // Moves the stored centre to the copy being visited. cx - sx is a multiple of the
            // map's width in cells, so the frustum test and the level both use the copy's real
            // place.
            const Vec3 centre = cell.centre + Vec3(static_cast<float>(cx - sx) * cellSize, 0.0f,
                                                   static_cast<float>(cz - sz) * cellSize);
            if (frustum != nullptr && !frustum->isSphereInside(centre, cell.radius))
                continue;
            const int32_t level = levelAt(camera.distance(centre), fov);
            Patch& patch = m_patches[static_cast<size_t>(sx >> 2) + (static_cast<size_t>(sz >> 2) << m_patchShift)];
            // The first visible cell of a patch in this pass drops the list left from an earlier
            // frame and enters the patch once, however many of its cells or copies follow.
            if (!patch.inVisibleList) {
                patch.inVisibleList = true;
                patch.visibleCells = nullptr;
                m_visiblePatches.push_back(&patch);
            }
            // Fetched under the unwrapped numbers, so that neighbourCode can tell the copies of
            // one cell apart.
            PatchCellCache::Record* record = m_caches[level]->fetch(&cell, cx, cz);
            record->nextVisible = patch.visibleCells;
            patch.visibleCells = record;
        }
}

// Valid only after the visibility pass has finished and before the flags are cleared. Just the +x
// and +z sides are looked at: a cell's -x edge is the +x edge of the cell before it, so one of the
// two cells adapts to each shared edge.
int32_t PatchTerrain::neighbourCode(const PatchCellCache::Record& record) const
{
    // The neighbour is the record of the same copy of the map: a far view
    // wraps the map, a cell is then seen in several copies at their own
    // levels, and its per-level slot holds only the copy fetched last.
    // Stitching to another copy's level would open cracks. The copy's
    // record is in its patch's list of this frame.
    const auto levelOf = [&](int32_t x, int32_t z) {
        // The mask serves only to find the patch. With 16 cells a side, the +x neighbour of cell
        // 15 is sought in patch 0, but as cell 16, not as cell 0.
        const int32_t mask = static_cast<int32_t>(m_cellMask);
        const Patch& patch = m_patches[static_cast<size_t>((x & mask) >> 2) +
                                       (static_cast<size_t>((z & mask) >> 2) << m_patchShift)];
        // Without the flag the list is a leftover of an earlier frame and its records must not be
        // read.
        if (patch.inVisibleList)
            for (const PatchCellCache::Record* other = patch.visibleCells; other != nullptr; other = other->nextVisible)
                if (other->cellX == x && other->cellZ == z)
                    return other->level;
        // A neighbour not drawn this frame counts as the same level.
        return record.level;
    };
    return stitchCode(record.level, levelOf(record.cellX + 1, record.cellZ), levelOf(record.cellX, record.cellZ + 1));
}

// A higher level is coarser. A cell at level 1 beside level 2 in +x and level 0 in +z gets 1 + 8 =
// 9; equal levels give 0.
int32_t PatchTerrain::stitchCode(int32_t level, int32_t xNeighbour, int32_t zNeighbour)
{
    int32_t code = xNeighbour > level ? 1 : xNeighbour < level ? 4 : 0;
    code |= zNeighbour > level ? 2 : zNeighbour < level ? 8 : 0;
    return code;
}

// Must run on the complete lists of the visibility pass, because the code of a record depends on
// records in other patches. Unstitched, all cells share one level, so no edge needs adapting and
// the code is 0.
void PatchTerrain::buildRecords(bool stitched, int32_t level)
{
    const float detailScale = m_template->getDetailTexScale();
    for (Patch* patch : m_visiblePatches)
        for (PatchCellCache::Record* r = patch->visibleCells; r != nullptr; r = r->nextVisible) {
            const int32_t recordLevel = stitched ? r->level : level;
            // The key of m_cellGeometry: the level as a bit above the low byte, the stitch code
            // within it. Level 2 with code 9 gives 1024 + 9 = 1033.
            r->geometryIndex = ((1 << recordLevel) << 8) + (stitched ? neighbourCode(*r) : 0);
            auto it = m_cellGeometry.find(static_cast<uint16_t>(r->geometryIndex));
            if (it == m_cellGeometry.end()) {
                DebugMessage(DTAssert, c_patchTerrainDrawSource, 535, "m_cellGeometry[geometryIndex]");
                continue;
            }
            // The cache goes by r->level, where the visibility pass fetched the record, even when
            // the geometry is of another level.
            m_caches[r->level]->fill(r, it->second.get(), m_cellMask, patch->originX, patch->originZ, detailScale,
                                     m_heightMap);
        }
}

void PatchTerrain::drawRecords(const Patch& patch, const Vec3& camera)
{
    // Squared to match the squared distances below, which saves a root for each cell.
    const float lodFactor = m_textureLodFactor * m_textureLodFactor;
    for (PatchCellCache::Record* r = patch.visibleCells; r != nullptr; r = r->nextVisible) {
        const PatchCell& cell = *r->cell;
        const float d2 = distanceSquared(camera, cell.centre);
        // Runs from 0 at the cell's bounding radius up to a cap of 1. With a factor of 100, a
        // radius of 20 and a distance of 60 it is (3600 - 400) / 10000 = 0.32. A zero factor gives
        // 0 instead of a division by zero; level 0 cells are given 0 too.
        float request = lodFactor > 0.0f ? (d2 - cell.radius * cell.radius) / lodFactor : 0.0f;
        request = std::max(request, 0.0f);
        rend::renderer->setTextureLodFactor(r->level == 0 ? 0.0f : std::min(request, 1.0f));
        m_caches[r->level]->draw(r);
    }
}

// Stage 0 shows the patch texture, stage 1 adds the detail texture if there is one, and alpha
// comes from the white texture factor throughout. Call it between pushStates and popStates, as
// draw does, since it restores nothing itself.
void PatchTerrain::setLandStates()
{
    using rend::States;
    // When the template does cull back faces, the cull mode in force is kept as it is.
    if (!m_template->getCullBackFaces())
        States::setCullMode(c_cullNone);
    States::setTextureFactor(0xFFFFFFFFu);
    States::setAlphaCombine(0, c_opSelectArg1, c_argFactor, c_argCurrent);
    States::setAlphaCombine(1, c_opSelectArg1, c_argFactor, c_argCurrent);
    States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::setAlphaBlendEnable(false);
    States::setAlphaTestEnable(false);
    States::setColorCombine(0, c_opSelectArg1, c_argTexture, c_argCurrent);
    States::setTextureCoord(0, 0);
    States::setLightingEnable(false);
    // Each patch has its own texture; wrapping would blend texels of the opposite border into the
    // edge and show a seam between patches.
    States::setTextureAddressMode(0, c_addressClamp, c_addressClamp, c_addressClamp);
    uint32_t next = 1;
    if (m_detailTexture) {
        // Signed addition subtracts one half, so mid-grey detail leaves the colour alone and
        // darker or lighter detail shifts it.
        States::setColorCombine(1, c_opAddSigned, c_argTexture, c_argCurrent);
        States::setTextureCoord(1, 1);
        States::setTextureAddressMode(1, c_addressWrap, c_addressWrap, c_addressClamp);
        States::setTexture(1, m_detailTexture.get());
        next = 2;
    }
    // Ends the chain after the last stage used, 1 or 2. Without it, stages set up by earlier
    // drawing could still act on the land. With no detail texture this also overrides the stage 1
    // alpha set above.
    States::setColorCombine(next, c_opDisable, c_argTexture, c_argCurrent);
    States::setAlphaCombine(next, c_opDisable, c_argTexture, c_argCurrent);
}

// The order matters: the caches advance before the visibility pass fetches from them, all records
// are built before the first is drawn, and the visible flags are cleared only once the stitching
// has read them.
void PatchTerrain::draw(rend::IRenderView* view, bool keepStates)
{
    if (m_cells.empty() || view == nullptr || rend::renderer == nullptr)
        return;
    for (auto& cache : m_caches)
        cache->advance();
    visibilityPass(view);
    buildRecords(true, 0);
    const Vec3 camera = view->getCameraMatrix()->getTranslation();
    using rend::States;
    States::pushStates();
    States::setWorldMatrix(m_sampleToWorld);
    if (!keepStates)
        setLandStates();
    // Set even with keepStates, unlike the rest of the stage set-up.
    States::setTextureMipmapBias(1, c_detailMipBias);
    for (Patch* patch : m_visiblePatches) {
        patch->inVisibleList = false;
        if (!keepStates)
            States::setTexture(0, patch->texture ? patch->texture.get() : m_defaultTexture.get());
        drawRecords(*patch, camera);
    }
    // drawRecords sets this on the renderer for each cell, not through States, so popStates is not
    // relied on to undo it.
    rend::renderer->setTextureLodFactor(-1.0f);
    // Drawing the land resets the answer of wasWaterDrawn, so the water pass has to come after it
    // to be reported.
    m_waterDrawn = false;
    States::popStates();
}

// A null context passes acceptsContext but draws nothing here. The tracer has set its own stages,
// hence keepStates.
void PatchTerrain::render(rend::IRenderView* view, IDrawContext* context)
{
    if (context != nullptr && context->getType() == c_drawContextRayTracer)
        draw(view, true);
}

// The visibility pass still sorts cells by distance, but all geometries come from the one level
// asked for. Apart from the few states set here the caller's are used, cull mode and blending
// included. True means the pass ran, not that any cell was visible.
bool PatchTerrain::drawAtLevel(rend::IRenderView* view, int32_t level)
{
    // Only four levels have geometries.
    if (level < 0 || level > 3) {
        DebugMessage(DTWarning, c_patchTerrainDrawSource, __LINE__) << "PatchTerrain::drawAtLevel, no level " << level;
        return false;
    }
    if (m_cells.empty() || view == nullptr || rend::renderer == nullptr)
        return false;
    for (auto& cache : m_caches)
        cache->advance();
    visibilityPass(view);
    buildRecords(false, level);
    const Vec3 camera = view->getCameraMatrix()->getTranslation();
    using rend::States;
    States::pushStates();
    States::setWorldMatrix(m_sampleToWorld);
    States::setLightingEnable(false);
    States::setTextureAddressMode(0, c_addressClamp, c_addressClamp, c_addressClamp);
    if (m_detailTexture) {
        States::setColorCombine(1, c_opAddSigned, c_argTexture, c_argCurrent);
        States::setTextureFilter(1, c_filterLinear, c_filterLinear, c_filterLinear);
        States::setTextureCoord(1, 1);
        States::setTextureAddressMode(1, c_addressWrap, c_addressWrap, c_addressClamp);
        States::setTexture(1, m_detailTexture.get());
    }
    for (Patch* patch : m_visiblePatches) {
        patch->inVisibleList = false;
        // The inner push confines stage 0's texture to this patch.
        States::pushStates();
        States::setTexture(0, patch->texture ? patch->texture.get() : m_defaultTexture.get());
        drawRecords(*patch, camera);
        States::popStates();
    }
    rend::renderer->setTextureLodFactor(-1.0f);
    States::popStates();
    return true;
}

// Appends to the list without emptying it. The pointers lead into m_patches and last only until
// the patches are set up again.
void PatchTerrain::collectVisiblePatches(rend::IRenderView* view, std::vector<Patch*>& list)
{
    visibilityPass(view);
    for (Patch* patch : m_visiblePatches) {
        patch->inVisibleList = false;
        list.push_back(patch);
    }
}

// A water level of 0 stands for no water, here as in the visibility pass. Once past the checks
// m_waterDrawn is true even if no water turned out to be in view.
void PatchTerrain::drawWater(rend::IRenderView* view, int32_t flag)
{
    if (flag != 0 || m_water.getWaterLevel() == 0.0f || view == nullptr) {
        m_waterDrawn = false;
        return;
    }
    const float far = view->getFar();
    // Must precede collectVisible, so that both the gathering and the drawing see the longer
    // range. A far distance of 120 becomes 200 here and is put back to 120 at the end, as the view
    // belongs to the caller.
    if (far < c_minWaterFar)
        view->setFar(c_minWaterFar);
    m_water.collectVisible(view);
    m_waterDrawn = true;
    rend::States::pushStates();
    m_water.draw(view);
    rend::States::popStates();
    if (far < c_minWaterFar)
        view->setFar(far);
}

} // namespace tovi::kov2::geom
