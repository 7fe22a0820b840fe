// The cube map target's input, shared with the seed writer: the cube map's
// text up to the first NUL, then the face files in the order of
// c_rcmFaceFiles, each a 16-bit little-endian length and its bytes (a
// length past the end takes what is left; files not reached are absent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace halvo::fuzz {

inline constexpr const char* c_rcmName = "texture/fuzz.rcm";
inline constexpr const char* c_rcmFaceFiles[] = {"texture/a.tga", "texture/b.dds", "texture/c.bmp",
                                                 "texture/d.rtx", "texture/e.rcm"};

inline std::vector<std::pair<std::string, std::string>> splitRcmInput(const uint8_t* data, size_t size)
{
    std::vector<std::pair<std::string, std::string>> files;
    const char* text = reinterpret_cast<const char*>(data);
    size_t at = 0;
    while (at < size && data[at] != 0)
        ++at;
    files.emplace_back(c_rcmName, std::string(text, at));
    if (at < size)
        ++at;
    for (const char* name : c_rcmFaceFiles) {
        if (size - at < 2)
            break;
        size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        length = length < size - at ? length : size - at;
        files.emplace_back(name, std::string(text + at, length));
        at += length;
    }
    return files;
}

// The input of a cube map and face files (in c_rcmFaceFiles order; each at
// most 65535 bytes).
inline std::string joinRcmInput(const std::string& cubeMap, const std::vector<std::string>& faces)
{
    std::string out = cubeMap;
    out += '\0';
    for (const std::string& face : faces) {
        out += char(face.size() & 0xff);
        out += char(face.size() >> 8 & 0xff);
        out += face;
    }
    return out;
}

} // namespace halvo::fuzz
