// The pieces of the terrain light-map merge: the light-map size a patch
// gets, the "lmList.dat" patch list, the terrain palette and the merge of
// one patch's colour texture with its light map into a lit texture and
// shadow bits.
//
//     TerrainPalette palette;
//     loadTerrainPalette(workingFolder + "Textures/TerrainPalette", palette);
//     ShadowBits bits;
//     std::vector<uint8_t> lit;
//     mergePatch(colour, w, h, light, lw, lh, palette, 1.0f, 0.3f, lit, bits);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/GeomPatchTerrain/ShadowBits.h"

namespace tovi::kov2::geom {

// The light map's side for a patch side of `extent` world units: the
// largest power of two not above (int)(shadowPrecision * extent), 1 below 2.
int32_t lightmapSide(float shadowPrecision, float extent);

// "lmList.dat": 2-byte entries (tx, tz). A trailing odd byte is refused
// (logged) and left out; the whole entries before it count.
std::vector<std::pair<uint8_t, uint8_t>> readLightmapList(const uint8_t* data, size_t size);

// 256 entries of blue, green, red and a fourth value, each 0-1.
using TerrainPalette = std::array<std::array<float, 4>, 256>;

// The grey ramp used when no palette file is found: entry i = (0, 0, i / 255, 1).
void defaultTerrainPalette(TerrainPalette& palette);
// A RIFF palette (1048 bytes: 24 header bytes, then red, green, blue,
// flags) or an ".act" palette (768 bytes: red, green, blue). False, the
// palette untouched, when the data are too short.
bool parseRiffPalette(const uint8_t* data, size_t size, TerrainPalette& palette);
bool parseActPalette(const uint8_t* data, size_t size, TerrainPalette& palette);
// path + ".pal", else path + ".act" through the file manager, else the ramp.
void loadTerrainPalette(const std::string& path, TerrainPalette& palette);

// Multiplies a 24-bit colour texture (blue, green, red bytes; w x h) by its
// 8-bit palettised light map (lw x lh) through the palette and brightness,
// and sets the shadow bits: a texel whose light is at or below the
// threshold is in shadow. False (nothing changed) when a size is not
// positive or a buffer is short.
bool mergePatch(const uint8_t* colour, int32_t w, int32_t h, const uint8_t* light, int32_t lw, int32_t lh,
                const TerrainPalette& palette, float brightness, float shadowThreshold, std::vector<uint8_t>& lit,
                ShadowBits& bits);

} // namespace tovi::kov2::geom
