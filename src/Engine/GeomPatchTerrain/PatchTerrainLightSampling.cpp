/*
 * Hands a tracer the ground points under each light map, collects the light values it writes into
 * them and saves each finished map as a texture. setUp fixes the list of light maps, then
 * getSamples and storeResults take turns, passing batches through an array the caller owns. One
 * m_texture serves all the maps, so just the map at m_current can be in progress, and moving to
 * another block saves it first. merge is a separate pass that needs neither setUp nor the list: it
 * finds the saved maps by name, lights the colour textures with them and writes each patch's
 * shadow runs.
 */
#include "Engine/GeomPatchTerrain/PatchTerrainLightSampling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomPatchTerrain/Lightmaps.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_samplingSource = "Engine\\GeomPatchTerrain\\PatchTerrainLightSampling";
// 256 x 256 patches of two bytes each is the most a list can name.
constexpr uint32_t c_maxListBytes = 2 * 256 * 256;

// "a/b/tw" -> "a/b" and "tw" (either separator); no folder gives "".
void splitName(const std::string& name, std::string& folder, std::string& file)
{
    // The later of the two separators wins, so "a/b\tw" splits into "a/b" and "tw".
    const size_t slash = name.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    file = slash == std::string::npos ? name : name.substr(slash + 1);
}

// The folder of texBaseName: the text before its last "/", else before its last "\".
std::string baseFolder(const std::string& base)
{
    // A "/" wins here even when a "\" follows it, so "a/b\tw" gives "a", where splitName gives
    // "a/b".
    size_t slash = base.find_last_of('/');
    if (slash == std::string::npos)
        slash = base.find_last_of('\\');
    return slash == std::string::npos ? std::string() : base.substr(0, slash);
}

// A missing file or file manager gives an empty list, which setUp reads as "no restriction", not
// as "no patches".
std::vector<std::pair<uint8_t, uint8_t>> loadLightmapList(const std::string& name)
{
    RefPtr<INonlinearStream> stream(io::fileManager != nullptr ? io::fileManager->open(name, OMOpenExisting, OARead, 0)
                                                               : nullptr);
    if (stream.get() == nullptr)
        return {};
    // The minimum is taken in 64 bits, before the cast, so a huge file is capped instead of having
    // its size cut to the low bits.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(stream->getSize(), c_maxListBytes)));
    // A short read shrinks the buffer, so the zeros left at its end are not parsed as entries.
    bytes.resize(stream->read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return readLightmapList(bytes.data(), bytes.size());
}

// A memory texture loaded from the file, when it is 2D of that format.
RefPtr<rend::IMemTexture2D> loadMemTexture(const std::string& name, int32_t format)
{
    RefPtr<rend::IMemTexture2D> texture;
    if (rend::textureManager == nullptr || classManager == nullptr)
        return texture;
    RefPtr<rend::ITextureDesc> info(rend::textureManager->getInfo(name));
    auto* flat = queryInterfaceAs<rend::ITextureDesc2D>(info.get());
    // The format must match exactly because merge works on the raw bytes: one per texel for a
    // light map, three for a colour texture.
    if (flat == nullptr || flat->getFormat() != format || flat->getWidth() <= 0 || flat->getHeight() <= 0)
        return texture;
    texture.reset(static_cast<rend::IMemTexture2D*>(
        classManager->createInstance(rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr)));
    // The texture takes the file's own size before the load. A failure at either step drops it, so
    // callers have only the pointer to test.
    if (texture.get() == nullptr || !texture->create(flat->getWidth(), flat->getHeight(), 1, format) ||
        !rend::textureManager->loadInto(name, texture.get()))
        texture.reset();
    return texture;
}

// Callers return by themselves right after this, so they don't rely on the message to stop the
// program.
void assertion(const char* text, int line) { DebugMessage(DTAssert, c_samplingSource, line, text) << text; }

// Whether the patch's colour texture file exists. A headless renderer
// makes no textures of some formats, and the tracer runs headless.
bool hasColourTexture(const std::string& base, const PatchTerrainLightSampling::Lightmap& lightmap)
{
    if (rend::textureManager == nullptr)
        return false;
    char suffix[32];
    // Two digits at least: tx 3 and tz 12 give "03x12".
    std::snprintf(suffix, sizeof suffix, "%02dx%02d", lightmap.tx, lightmap.tz);
    const std::string name = base + suffix;
    return rend::textureManager->exists(name) || rend::textureManager->exists(name + ".tga");
}

// A light value 0-1 as a light-map byte; values outside would wrap around.
uint8_t lightByte(float value)
{
    // NaN needs its own test: clamp would pass it through, and converting it to an integer is
    // undefined.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // The fraction is cut off, not rounded: 0.5 becomes 127, and only 1.0 reaches 255.
    return static_cast<uint8_t>(clamped * 255.0f);
}

} // namespace

// The RefPtr takes over a reference without adding one, so the constructor adds the one that the
// RefPtr gives back on destruction.
PatchTerrainLightSampling::PatchTerrainLightSampling(PatchTerrain* terrain, const std::string& workingFolder)
    : m_terrain(terrain), m_workingFolder(workingFolder)
{
    if (terrain != nullptr)
        terrain->addRef();
}

// Nothing is saved here: a map reaches the disk when its last row is stored or when getSamples
// moves to another block.
PatchTerrainLightSampling::~PatchTerrainLightSampling() = default;

// Walks the patches that the texture offset leaves in range and adds a light map for each one that
// is listed and has a colour texture. A skipped patch takes no slot, so a block number is an index
// into m_lightmaps and not a patch number; tx and tz keep the link to the patch's files.
bool PatchTerrainLightSampling::setUp()
{
    m_lightmaps.clear();
    PatchTerrain* terrain = m_terrain.get();
    if (terrain == nullptr || terrain->m_patches.empty())
        return false;
    PatchTerrainTemplate& t = *terrain->m_template;
    const int32_t perSide = static_cast<int32_t>(terrain->m_patchesPerSide);
    const BoundingBox& bounds = terrain->m_bounds;
    const Vec3 perPatch = (bounds.max - bounds.min) * (1.0f / static_cast<float>(perSide));
    DebugMessage(DTWarning, c_samplingSource, __LINE__) << "Patchterrain. " << perSide << " lightmap:" << perPatch.x;
    const int32_t offsetX = t.getTexOffsetX(), offsetZ = t.getTexOffsetY();
    // An offset of either sign shortens the range. With 16 patches per side, offset 2 visits x 2
    // to 13 and numbers the textures 0 to 11; offset -2 visits x 0 to 13 and numbers them 0 to 13.
    // merge repeats this arithmetic, and the two must agree or it will look for the wrong files.
    const int32_t limitX = offsetX < 0 ? perSide + offsetX : perSide - offsetX;
    const int32_t limitZ = offsetZ < 0 ? perSide + offsetZ : perSide - offsetZ;
    const auto list = loadLightmapList(m_workingFolder + baseFolder(t.getTexBaseName()) + "\\lmList.dat");
    // Patches are all the same size, so one width and height serve every light map.
    const int32_t width = lightmapSide(t.getShadowPrecision(), perPatch.x);
    const int32_t height = lightmapSide(t.getShadowPrecision(), perPatch.z);
    for (int32_t x = std::max(offsetX, 0); x < limitX; ++x)
        for (int32_t z = std::max(offsetZ, 0); z < limitZ; ++z) {
            const Patch& patch = terrain->getPatch(static_cast<uint32_t>(x), static_cast<uint32_t>(z));
            Lightmap lightmap;
            lightmap.tx = offsetX < 0 ? x : x - offsetX;
            lightmap.tz = offsetZ < 0 ? z : z - offsetZ;
            // The list holds byte pairs in texture numbering, hence tx and tz here and not x and
            // z.
            const bool listed =
                list.empty() || std::find(list.begin(), list.end(),
                                          std::make_pair(uint8_t(lightmap.tx), uint8_t(lightmap.tz))) != list.end();
            if (!listed || !(patch.texture.get() != nullptr || hasColourTexture(t.getTexBaseName(), lightmap)))
                continue;
            // World position follows the patch's own x and z, without the texture offset: with
            // bounds from -2048 and patches 256 wide, x = 3 spans -1280 to -1024.
            lightmap.bounds.min =
                Vec3(bounds.min.x + float(x) * perPatch.x, bounds.min.y, bounds.min.z + float(z) * perPatch.z);
            lightmap.bounds.max = Vec3(bounds.min.x + float(x + 1) * perPatch.x, bounds.min.y + perPatch.y,
                                       bounds.min.z + float(z + 1) * perPatch.z);
            lightmap.bounds.updateRadius();
            lightmap.width = width;
            lightmap.height = height;
            m_lightmaps.push_back(lightmap);
        }
    // Still true when every patch was skipped; the block count is then 0.
    return true;
}

// An invalid block gives a default info after the message.
LightSamplingBlockInfo PatchTerrainLightSampling::getBlockInfo(int32_t block)
{
    LightSamplingBlockInfo info;
    if (block < 0 || block >= getBlockCount()) {
        assertion("index >= 0 && index < m_lightmaps.size()", __LINE__);
        return info;
    }
    const Lightmap& lightmap = m_lightmaps[size_t(block)];
    // Multiplied in 64 bits, since a 65536 x 65536 map would overflow 32; the count is then capped
    // at the largest int32_t.
    const int64_t texels = int64_t(lightmap.width) * int64_t(lightmap.height);
    info.sampleCount = static_cast<int32_t>(std::min<int64_t>(texels, std::numeric_limits<int32_t>::max()));
    info.bounds = lightmap.bounds;
    return info;
}

// Makes index the current light map with an empty cursor. The caller has checked index and must
// have called save() for the previous map, because create() below sets up the same texture again.
bool PatchTerrainLightSampling::begin(int32_t index)
{
    if (m_texture.get() == nullptr && classManager != nullptr)
        m_texture.reset(static_cast<rend::IMemTexture2D*>(
            classManager->createInstance(rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr)));
    if (m_texture.get() == nullptr) {
        assertion("m_texture != 0", __LINE__);
        return false;
    }
    const Lightmap& lightmap = m_lightmaps[size_t(index)];
    // storeResults writes through getData() without a test of its own, so a texture without memory
    // is refused here. TF_P_8 gives it one byte per texel.
    if (!m_texture->create(lightmap.width, lightmap.height, 1, rend::TF_P_8) || m_texture->getData() == nullptr) {
        DebugMessage(DTError, c_samplingSource, __LINE__) << "Error creating lightmap texture";
        return false;
    }
    DebugMessage(DTDebug, c_samplingSource, __LINE__)
        << "Created lightmap texture, size: " << lightmap.width << "," << lightmap.height;
    // Set only once the texture is ready: after a failure m_current stays -1, and a later
    // getSamples can try the block again.
    m_current = index;
    m_column = m_row = 0;
    return true;
}

// Continues from the cursor m_column, m_row, so a batch may stop in the middle of a row. With a
// 100 x 100 map and max 256, the first batch ends after two rows and 56 texels, and the next one
// starts at column 56 of row 2.
int32_t PatchTerrainLightSampling::getSamples(int32_t block, int32_t max, LightSampleRecord* records)
{
    // The old batch is forgotten before the checks, so after an early return storeResults finds
    // nothing to store.
    m_batch = nullptr;
    m_batchCount = 0;
    if (records == nullptr) {
        assertion("samples != 0", __LINE__);
        return 0;
    }
    if (block < 0 || block >= getBlockCount()) {
        assertion("index >= 0 && index < m_lightmaps.size()", __LINE__);
        return 0;
    }
    if (block != m_current) {
        // Must come before begin(), which reuses the texture. The map being left is written even
        // if it is only partly filled.
        save();
        // A written light map is not handed out again: a tracer that asks
        // until it gets nothing would otherwise trace it for ever.
        if (m_lightmaps[size_t(block)].saved || !begin(block))
            return 0;
    }
    const Lightmap& lightmap = m_lightmaps[size_t(m_current)];
    const uint32_t width = uint32_t(lightmap.width), height = uint32_t(lightmap.height);
    const Vec3 extent = lightmap.bounds.max - lightmap.bounds.min;
    // The loop moves the cursor on, so the batch's starting texel is kept for storeResults.
    m_batchColumn = m_column;
    m_batchRow = m_row;
    PatchTerrain* terrain = m_terrain.get();
    // Smooth normals are on for this batch only; a return added before the matching call below
    // would leave them on for the terrain's other users.
    terrain->setSmoothNormals(true);
    int32_t count = 0;
    // Ends at max records or after the last row. A max of 0 or less, or a map already handed out
    // in full, gives 0 and leaves no batch.
    for (; count < max && m_row < height; ++count) {
        LightSampleRecord& record = records[count];
        // Callers may pass the same array again, so values from the previous batch are wiped.
        record = LightSampleRecord();
        // The middle of the texel.
        record.position.x = lightmap.bounds.min.x + extent.x * (float(m_column) + 0.5f) / float(width);
        // With 64 rows over 256 units, row 0 lies 2 units from the patch's edge and row 63 lies
        // 254 units from it.
        record.position.z = lightmap.bounds.min.z + extent.z * (float(m_row) + 0.5f) / float(height);
        // Needs x and z to be set already, and fills in the normal along with the height.
        record.position.y = terrain->getHeightAndNormal(record.position.x, record.position.z, record.normal);
        if (++m_column == width) {
            m_column = 0;
            ++m_row;
        }
    }
    terrain->setSmoothNormals(false);
    // Only the pointer is kept: the caller must leave the array alive and in order until
    // storeResults has read it.
    m_batch = count > 0 ? records : nullptr;
    m_batchCount = count;
    return count;
}

// Copies the intensities from the caller's array into the texture, and saves the map once its last
// texel is in.
bool PatchTerrainLightSampling::storeResults()
{
    if (m_current < 0 || m_batch == nullptr || m_texture.get() == nullptr)
        return false;
    const Lightmap& lightmap = m_lightmaps[size_t(m_current)];
    uint8_t* pixels = m_texture->getData();
    // Texels lie row after row in the order they were handed out, so one running index crosses row
    // ends. In a map 100 wide, a batch from row 2, column 56 starts at byte 256.
    size_t at = size_t(m_batchRow) * size_t(lightmap.width) + m_batchColumn;
    for (int32_t i = 0; i < m_batchCount; ++i)
        pixels[at++] = lightByte(m_batch[i].intensity);
    // A batch is stored once; a second call returns false.
    m_batch = nullptr;
    m_batchCount = 0;
    // getSamples moves m_row to the height only with the last texel, whose value has just been
    // stored.
    if (m_row >= uint32_t(lightmap.height))
        save();
    return true;
}

// For base "a/tw", tx 3 and tz 12 this gives "a/tw03x12_lgt.tga". merge builds the name again by
// itself, so a change to the suffix must be made in both places.
std::string PatchTerrainLightSampling::lightmapName(const Lightmap& lightmap) const
{
    std::string folder, file;
    splitName(m_terrain->m_template->getTexBaseName(), folder, file);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%02dx%02d_lgt.tga", lightmap.tx, lightmap.tz);
    return (folder.empty() ? std::string() : folder + "/") + file + suffix;
}

void PatchTerrainLightSampling::save()
{
    if (m_current < 0)
        return;
    Lightmap& lightmap = m_lightmaps[size_t(m_current)];
    // The map is marked and let go before the write, so a failed write is logged but not tried
    // again.
    lightmap.saved = true;
    m_current = -1;
    m_batch = nullptr;
    m_batchCount = 0;
    const std::string name = lightmapName(lightmap);
    DebugMessage(DTDebug, c_samplingSource, __LINE__) << "Saving lightmap \"" << m_workingFolder << name << "\"";
    if (rend::textureManager == nullptr || !rend::textureManager->save(m_workingFolder + name, m_texture.get()))
        DebugMessage(DTError, c_samplingSource, __LINE__) << "Error saving lightmap: " << name;
}

bool PatchTerrainLightSampling::saveShadowBitsImage(const ShadowBits& bits, const std::string& name)
{
    const int32_t width = bits.getBitsPerRow(), height = bits.getRowCount();
    if (width <= 0 || height <= 0 || rend::textureManager == nullptr || classManager == nullptr)
        return false;
    RefPtr<rend::IMemTexture2D> image(static_cast<rend::IMemTexture2D*>(
        classManager->createInstance(rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr)));
    if (image.get() == nullptr || !image->create(width, height, 1, rend::TF_RGB_888) || image->getData() == nullptr)
        return false;
    uint8_t* out = image->getData();
    for (int32_t row = 0; row < height; ++row) {
        // Three bytes per texel with no padding between rows. The casts come first so that the
        // product is not computed in int.
        uint8_t* texel = out + static_cast<size_t>(row) * static_cast<size_t>(width) * 3;
        int32_t column = 0;
        for (uint16_t run : bits.getRuns(row)) {
            const uint8_t value = (run & ShadowBits::c_valueBit) != 0 ? 255 : 0;
            // Runs fill their row exactly; the clamp keeps a bad chain inside it.
            const int32_t length = std::min<int32_t>(run & ShadowBits::c_lengthMask, width - column);
            // One value fills all three channels: a run of 5 texels from column 10 sets bytes 30
            // to 44 of the row.
            std::fill(texel + column * 3, texel + (column + length) * 3, value);
            column += length;
        }
    }
    return rend::textureManager->save(name, image.get());
}

// Visits the patches in file order, z outside and x inside. Each visited patch writes one record,
// with or without textures, so a record's place in the file still tells its patch.
void PatchTerrainLightSampling::merge(float brightness, float shadowThreshold)
{
    PatchTerrain* terrain = m_terrain.get();
    if (terrain == nullptr)
        return;
    PatchTerrainTemplate& t = *terrain->m_template;
    TerrainPalette palette;
    loadTerrainPalette(m_workingFolder + "Textures/TerrainPalette", palette);
    const std::string bitsFolder = baseFolder(t.getTexBaseName());
    const std::string bitsName =
        m_workingFolder + (bitsFolder.empty() ? std::string() : bitsFolder + "/") + "LightmapShadowBits.lsb";
    RefPtr<INonlinearStream> file(io::fileManager != nullptr ? io::fileManager->open(bitsName, OMCreate, OAWrite, 0)
                                                             : nullptr);
    // Not fatal: the colour textures are still merged, and only the shadow records are left out.
    if (file.get() == nullptr)
        DebugMessage(DTDebug, c_samplingSource, __LINE__) << "Failed to create lightmapbits file!";
    const int32_t perSide = static_cast<int32_t>(terrain->m_patchesPerSide);
    const int32_t offsetX = t.getTexOffsetX(), offsetZ = t.getTexOffsetY();
    const int32_t limitX = offsetX < 0 ? perSide + offsetX : perSide - offsetX;
    const int32_t limitZ = offsetZ < 0 ? perSide + offsetZ : perSide - offsetZ;
    std::vector<uint8_t> record;
    for (int32_t z = std::max(offsetZ, 0); z < limitZ; ++z)
        for (int32_t x = std::max(offsetX, 0); x < limitX; ++x) {
            // Rows are 1 << m_patchShift entries apart: with shift 4, x = 3 and z = 2 is entry 35.
            // The reference is not const because mergePatch puts the shadow bits into the patch.
            Patch& patch =
                terrain->m_patches[static_cast<size_t>(x) + (static_cast<size_t>(z) << terrain->m_patchShift)];
            const int32_t tx = offsetX < 0 ? x : x - offsetX;
            const int32_t tz = offsetZ < 0 ? z : z - offsetZ;
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%02dx%02d", tx, tz);
            std::string folder, part;
            splitName(t.getTexBaseName() + suffix, folder, part);
            const std::string name = folder + "/" + part;
            RefPtr<rend::IMemTexture2D> light = loadMemTexture(m_workingFolder + name + "_lgt.tga", rend::TF_P_8);
            RefPtr<rend::IMemTexture2D> colour =
                light.get() != nullptr ? loadMemTexture(m_workingFolder + name + ".tga", rend::TF_RGB_888)
                                       : RefPtr<rend::IMemTexture2D>();
            // The colour texture is loaded only after its light map, so this one test covers both.
            if (colour.get() != nullptr) {
                const auto w = static_cast<int32_t>(colour->getWidth()), h = static_cast<int32_t>(colour->getHeight());
                std::vector<uint8_t> lit;
                if (mergePatch(colour->getData(), w, h, light->getData(), static_cast<int32_t>(light->getWidth()),
                               static_cast<int32_t>(light->getHeight()), palette, brightness, shadowThreshold, lit,
                               patch.shadowBits) &&
                    colour->getData() != nullptr) {
                    // The result overwrites the loaded copy but is saved under "Merged", so the
                    // source texture stays unlit and a repeated merge doesn't darken it twice.
                    std::copy(lit.begin(), lit.end(), colour->getData());
                    const std::string merged = folder + "/Merged/" + part + ".tga";
                    if (rend::textureManager != nullptr)
                        rend::textureManager->save(m_workingFolder + merged, colour.get());
                    DebugMessage(DTInfo, c_samplingSource, __LINE__) << "Saved:" << merged;
                }
            }
            if (file.get() != nullptr) {
                // write() appends, so the reused buffer must be emptied for each patch.
                record.clear();
                patch.shadowBits.write(record);
                file->write(record.data(), static_cast<uint32_t>(record.size()));
            }
            // A name of its own: the patch name alone is the colour texture's.
            if (terrain->getDebugRLEenabled() != 0 && !patch.shadowBits.empty())
                saveShadowBitsImage(patch.shadowBits, name + c_shadowBitsImageSuffix);
            DebugMessage(DTDebug, c_samplingSource, __LINE__) << "Save: x,y = " << x << " " << z;
        }
}

} // namespace tovi::kov2::geom
