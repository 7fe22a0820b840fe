// The layout of one terrain fuzz input: a settings byte pair, then the
// detail file, the material map and the height map, as a downloaded level
// brings them.
//
//   byte 0     materialSize = 2 * (byte & 31)
//   byte 1     worldSize = 64 << (byte & 7); bit 3 makes yScale 0
//   bytes 2-3  length of the detail file (little-endian), then its bytes
//   then       materialSize^2 bytes of material map (as many as there are)
//   the rest   the height map
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace halvo::fuzz {

struct TerrainInput {
    int32_t materialSize = 0;
    float worldSize = 64.0f;
    float yScale = 0.6f;
    std::string detail;
    std::string material;
    std::string heightMap;
};

inline TerrainInput splitTerrainInput(const uint8_t* data, size_t size)
{
    TerrainInput input;
    if (size < 4)
        return input;
    input.materialSize = 2 * (data[0] & 31);
    input.worldSize = static_cast<float>(64 << (data[1] & 7));
    if ((data[1] & 8) != 0)
        input.yScale = 0.0f;
    size_t detailLength = std::min<size_t>(data[2] | (data[3] << 8), size - 4);
    size_t at = 4;
    input.detail.assign(reinterpret_cast<const char*>(data + at), detailLength);
    at += detailLength;
    size_t materialLength = std::min<size_t>(static_cast<size_t>(input.materialSize) * input.materialSize, size - at);
    input.material.assign(reinterpret_cast<const char*>(data + at), materialLength);
    at += materialLength;
    input.heightMap.assign(reinterpret_cast<const char*>(data + at), size - at);
    return input;
}

inline std::string joinTerrainInput(uint8_t materialCode, uint8_t worldCode, const std::string& detail,
                                    const std::string& material, const std::string& heightMap)
{
    std::string out;
    out += static_cast<char>(materialCode);
    out += static_cast<char>(worldCode);
    out += static_cast<char>(detail.size() & 0xFF);
    out += static_cast<char>((detail.size() >> 8) & 0xFF);
    return out + detail + material + heightMap;
}

} // namespace halvo::fuzz
