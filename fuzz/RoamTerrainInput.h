// The layout of one ROAM terrain fuzz input: the template's console lines
// as a level's Terrain.con gives them, then the height map.
//
//   bytes 0-1  length of the text (little-endian), then the text: lines of
//              "GeometryTemplate.<setting> <value>"
//   the rest   the height map
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace halvo::fuzz {

struct RoamTerrainInput {
    std::string lines;
    std::string heightMap;
};

inline RoamTerrainInput splitRoamTerrainInput(const uint8_t* data, size_t size)
{
    RoamTerrainInput input;
    if (size < 2)
        return input;
    size_t length = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    input.lines.assign(reinterpret_cast<const char*>(data + 2), length);
    input.heightMap.assign(reinterpret_cast<const char*>(data + 2 + length), size - 2 - length);
    return input;
}

inline std::string joinRoamTerrainInput(const std::string& lines, const std::string& heightMap)
{
    std::string out;
    out += static_cast<char>(lines.size() & 0xFF);
    out += static_cast<char>((lines.size() >> 8) & 0xFF);
    return out + lines + heightMap;
}

} // namespace halvo::fuzz
