/*
 * Translates the engine's vertex format word into the device's fixed-function code and a stride,
 * testing one component bit after the other and adding up the bytes. Texture coordinate sets go
 * through texCoordFloats, which reads the per-set bit table. Nothing is stored, and bits without a
 * test are ignored.
 */
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

namespace {

// Fixed-function format codes of the device.
constexpr uint32_t c_fvfXyz = 0x2;
constexpr uint32_t c_fvfXyzRhw = 0x4;
constexpr uint32_t c_fvfPositionMask = 0xE;
constexpr uint32_t c_fvfNormal = 0x10;
constexpr uint32_t c_fvfDiffuse = 0x40;
constexpr uint32_t c_fvfSpecular = 0x80;
constexpr int c_fvfTexCountShift = 8;

struct BlendWeights {
    uint32_t bit;
    uint32_t positionField;
    uint32_t bytes;
};
// In the order the conversion applies them: a later row replaces the
// position field of an earlier one.
constexpr BlendWeights c_blendWeights[] = {
    {0x200000, 0x6, 4}, {0x400000, 0x8, 8}, {0x800000, 0xA, 12}, {0x1000000, 0xC, 16}, {0x20000000, 0x6, 4},
};

// Per texture coordinate set, the bits of 1, 2, 3 and 4 floats.
constexpr uint32_t c_texCoordBits[4][4] = {
    {0x200, 0x400, 0x800, 0x2000000},
    {0x1000, 0x2000, 0x4000, 0x4000000},
    {0x8000, 0x10000, 0x20000, 0x8000000},
    {0x40000, 0x80000, 0x100000, 0x10000000},
};
// The device's coordinate-size codes for 1, 2, 3 and 4 floats (2 is 0).
constexpr uint32_t c_texCoordSizeCode[4] = {3, 0, 1, 2};

} // namespace

// For example 0x441 (position, diffuse, two floats in set 0) gives 0x2 | 0x40 | 1 << 8 = 0x142 and
// 12 + 4 + 8 = 24 bytes.
VertexFormatInfo getVertexFormatInfo(uint32_t vertexFormat)
{
    uint32_t fvf = 0;
    uint32_t bytes = 0;
    if (vertexFormat & 0x1) {
        fvf |= c_fvfXyz;
        bytes += 12;
    }
    if (vertexFormat & 0x4) {
        // The position kind is a field, not a set of flags, so the old value is cleared first: 0x4
        // or-ed onto 0x2 would read as 0x6, a position with one blend weight.
        fvf = (fvf & ~c_fvfPositionMask) | c_fvfXyzRhw;
        bytes += 16;
    }
    for (const BlendWeights& weights : c_blendWeights) {
        if (vertexFormat & weights.bit) {
            fvf = (fvf & ~c_fvfPositionMask) | weights.positionField;
            bytes += weights.bytes;
        }
    }
    if (vertexFormat & 0x10) {
        fvf |= c_fvfNormal;
        bytes += 12;
    }
    if (vertexFormat & 0x40) {
        fvf |= c_fvfDiffuse;
        bytes += 4;
    }
    // The engine and device bits differ: 0x100 in the device code is already part of the set
    // count.
    if (vertexFormat & 0x100) {
        fvf |= c_fvfSpecular;
        bytes += 4;
    }
    uint32_t sets = 0;
    for (uint32_t set = 0; set < 4; ++set) {
        uint32_t floats = texCoordFloats(vertexFormat, set);
        if (floats == 0)
            continue;
        // Two bits per set from bit 16 up: three floats in set 1 add 1 << 18.
        fvf |= c_texCoordSizeCode[floats - 1] << (16 + 2 * set);
        bytes += 4 * floats;
        ++sets;
    }
    fvf |= sets << c_fvfTexCountShift;
    return {fvf, bytes, bytes};
}

uint32_t texCoordFloats(uint32_t vertexFormat, uint32_t set)
{
    if (set >= 4)
        return 0;
    // The smallest size wins when several bits of one set are given.
    for (uint32_t floats = 0; floats < 4; ++floats)
        if (vertexFormat & c_texCoordBits[set][floats])
            return floats + 1;
    return 0;
}

} // namespace tovi::kov2::rend
