/*
 * Turns palettised light maps into lit colour textures and shadow bits. loadTerrainPalette fills a
 * palette from one of two file formats or falls back to a ramp, and mergePatch then uses that
 * palette to translate each light-map byte into colour factors. lightmapSide and readLightmapList
 * work on their arguments alone. Nothing is kept between calls: results go out through return
 * values and reference parameters.
 */
#include "Engine/GeomPatchTerrain/Lightmaps.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_lightmapsSource = "Engine\\GeomPatchTerrain\\PatchTerrainLightSampling";
constexpr size_t c_riffPaletteSize = 1048;
constexpr size_t c_riffHeaderSize = 24;
constexpr size_t c_actPaletteSize = 768;

// The whole file, at most `limit` bytes; false when it cannot be opened.
bool readFile(const std::string& name, size_t limit, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (io::fileManager == nullptr)
        return false;
    INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    // The buffer is opened to the full limit and then cut to what was read, so a short file shows
    // up as a short vector, which the parsers refuse by its size. The min keeps a returned count
    // above the limit from growing it.
    bytes.resize(limit);
    uint32_t got = stream->read(bytes.data(), static_cast<uint32_t>(limit));
    bytes.resize(std::min<size_t>(got, limit));
    stream->release();
    return true;
}

} // namespace

int32_t lightmapSide(float shadowPrecision, float extent)
{
    const float wanted = shadowPrecision * extent;
    // Written as a negated comparison so that a NaN product also ends up as side 1.
    if (!(wanted >= 2.0f))
        return 1;
    // Sides past 2^30 are not textures anyone can make.
    const int64_t limit = static_cast<int64_t>(std::min(wanted, 1073741824.0f));
    int32_t side = 1;
    // A product of 100 gives 64, and exactly 128 gives 128. The doubling is compared in 64 bits
    // because side can reach 2^30, whose double does not fit in int32_t.
    while (static_cast<int64_t>(side) * 2 <= limit)
        side *= 2;
    return side;
}

std::vector<std::pair<uint8_t, uint8_t>> readLightmapList(const uint8_t* data, size_t size)
{
    std::vector<std::pair<uint8_t, uint8_t>> list;
    if (data == nullptr)
        return list;
    if (size % 2 != 0)
        DebugMessage(DTError, c_lightmapsSource, __LINE__) << "lmList.dat: a trailing odd byte is left out";
    for (size_t at = 0; at + 2 <= size; at += 2)
        list.emplace_back(data[at], data[at + 1]);
    return list;
}

void defaultTerrainPalette(TerrainPalette& palette)
{
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {0.0f, 0.0f, static_cast<float>(i) / 255.0f, 1.0f};
}

bool parseRiffPalette(const uint8_t* data, size_t size, TerrainPalette& palette)
{
    if (data == nullptr || size < c_riffPaletteSize)
        return false;
    const uint8_t* entry = data + c_riffHeaderSize;
    // The file holds red, green, blue; the palette holds blue, green, red, hence the swapped
    // indexes 2 and 0. The flags byte becomes the fourth value.
    for (size_t i = 0; i < palette.size(); ++i, entry += 4)
        palette[i] = {entry[2] / 255.0f, entry[1] / 255.0f, entry[0] / 255.0f, entry[3] / 255.0f};
    return true;
}

bool parseActPalette(const uint8_t* data, size_t size, TerrainPalette& palette)
{
    if (data == nullptr || size < c_actPaletteSize)
        return false;
    const uint8_t* entry = data;
    for (size_t i = 0; i < palette.size(); ++i, entry += 3)
        palette[i] = {entry[2] / 255.0f, entry[1] / 255.0f, entry[0] / 255.0f, 1.0f};
    return true;
}

void loadTerrainPalette(const std::string& path, TerrainPalette& palette)
{
    std::vector<uint8_t> bytes;
    if (readFile(path + ".pal", c_riffPaletteSize, bytes)) {
        // A file that opens but is too short is logged and the next source is tried; one that does
        // not open is passed over silently.
        if (parseRiffPalette(bytes.data(), bytes.size(), palette))
            return;
        DebugMessage(DTError, c_lightmapsSource, __LINE__) << path << ".pal: short palette, " << bytes.size() << " bytes";
    }
    if (readFile(path + ".act", c_actPaletteSize, bytes)) {
        if (parseActPalette(bytes.data(), bytes.size(), palette))
            return;
        DebugMessage(DTError, c_lightmapsSource, __LINE__) << path << ".act: short palette, " << bytes.size() << " bytes";
    }
    defaultTerrainPalette(palette);
}

bool mergePatch(const uint8_t* colour, int32_t w, int32_t h, const uint8_t* light, int32_t lw, int32_t lh,
                const TerrainPalette& palette, float brightness, float shadowThreshold, std::vector<uint8_t>& lit,
                ShadowBits& bits)
{
    if (colour == nullptr || light == nullptr || w <= 0 || h <= 0 || lw <= 0 || lh <= 0)
        return false;
    if (w < lw)
        DebugMessage(DTError, c_lightmapsSource, __LINE__)
            << "texture and lightmap doesn't have the correct sizes: " << w << " != " << lw;
    // A colour texture smaller than its light map would give a ratio of 0:
    // it then reads the light map texel for texel. Rows or columns beyond
    // the light map's reach read its last row or column.
    const int32_t ratio = std::max(1, w / lw);
    // append takes a row but no column, so the bits must be reset first and the columns visited in
    // ascending order.
    bits.reset(w, h);
    lit.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
    for (int32_t row = 0; row < h; ++row) {
        // The ratio comes from the widths but scales rows as well. With w 256 and lw 64 it is 4,
        // so row 255 reads light row 63.
        const int32_t lightRow = std::min(row / ratio, lh - 1);
        for (int32_t column = 0; column < w; ++column) {
            const int32_t lightColumn = std::min(column / ratio, lw - 1);
            const auto& e = palette[light[static_cast<size_t>(lightRow) * size_t(lw) + size_t(lightColumn)]];
            const size_t at = (static_cast<size_t>(row) * size_t(w) + size_t(column)) * 3;
            for (int c = 0; c < 3; ++c) {
                const float v = static_cast<float>(colour[at + size_t(c)]) * brightness * e[size_t(c)];
                // Clamped before the cast, since converting an out-of-range float to a byte is
                // undefined; NaN and negative values become 0. A colour of 200 at brightness 2 and
                // factor 0.8 gives 320 and is stored as 255.
                lit[at + size_t(c)] = static_cast<uint8_t>(v > 0.0f ? std::min(v, 255.0f) : 0.0f);
            }
            // The weights follow the palette's blue, green, red order, and brightness plays no
            // part. On the grey ramp only red counts: with a threshold of 0.15, entry 127 (about
            // 0.149) is in shadow and entry 128 (about 0.151) is not.
            bits.append(row, 0.11f * e[0] + 0.59f * e[1] + 0.3f * e[2] <= shadowThreshold);
        }
    }
    return true;
}

} // namespace tovi::kov2::geom
