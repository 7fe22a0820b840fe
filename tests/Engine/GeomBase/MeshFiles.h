// ".sm" files made by the tests: headers, collision entries, LOD block lists
// with data, shadow lists and the portal entry, field by field as the reader
// takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvo::test {

struct MeshFileBlock {
    std::string material = "paint";
    int32_t primitive = 4;
    uint32_t format = 0x411;
    uint32_t stride = 32;
    uint32_t vertexCount = 3;
    uint32_t indexCount = 3;
    uint32_t flags = 0;
    // Each index is its position modulo the vertex count unless given.
    std::vector<uint16_t> indexes;
    // The vertex bytes when given; else a byte pattern.
    std::string vertexData;
};

using MeshFileLod = std::vector<MeshFileBlock>;

struct MeshFile {
    uint32_t version = 8;
    uint32_t subVersion = 0;
    float boxMin[3] = {-1, -1, -1};
    float boxMax[3] = {1, 1, 1};
    uint8_t lightmap = 0;
    // Raw collision entries: present flag, class id and the object's data.
    std::vector<std::string> collision;
    std::vector<MeshFileLod> lods{MeshFileLod{MeshFileBlock{}}};
    bool shadow = false;
    std::vector<MeshFileLod> shadowLods;
    // The portal entry (version 9 and 10).
    std::string portal = std::string(4, '\0');

    std::string bytes() const;
};

class MeshByteWriter {
public:
    template <class T>
    MeshByteWriter& value(T v)
    {
        out.append(reinterpret_cast<const char*>(&v), sizeof(T));
        return *this;
    }
    MeshByteWriter& text(const std::string& s)
    {
        value<int32_t>(static_cast<int32_t>(s.size()));
        out += s;
        return *this;
    }
    std::string out;
};

// A present collision entry of the simple class with the given data.
std::string simpleCollisionEntry(const std::string& data);

inline std::string blockList(const MeshFileLod& blocks)
{
    MeshByteWriter w;
    w.value<uint32_t>(static_cast<uint32_t>(blocks.size()));
    for (const MeshFileBlock& b : blocks) {
        w.text(b.material);
        w.out += std::string(12, '\0');
        w.value(b.primitive).value(b.format).value(b.stride).value(b.vertexCount).value(b.indexCount).value(b.flags);
    }
    for (const MeshFileBlock& b : blocks) {
        if (!b.vertexData.empty())
            w.out += b.vertexData;
        for (uint32_t i = 0; b.vertexData.empty() && i < b.stride * b.vertexCount; ++i)
            w.value<uint8_t>(static_cast<uint8_t>(i));
        for (uint32_t i = 0; i < b.indexCount; ++i)
            w.value<uint16_t>(i < b.indexes.size() ? b.indexes[i]
                                                   : static_cast<uint16_t>(b.vertexCount != 0 ? i % b.vertexCount : 0));
    }
    return w.out;
}

inline std::string MeshFile::bytes() const
{
    MeshByteWriter w;
    w.value(version).value(subVersion);
    for (float f : boxMin)
        w.value(f);
    for (float f : boxMax)
        w.value(f);
    if (version >= 10)
        w.value(lightmap);
    w.value<uint32_t>(static_cast<uint32_t>(collision.size()));
    for (const std::string& entry : collision)
        w.out += entry;
    w.value<uint32_t>(static_cast<uint32_t>(lods.size()));
    for (const MeshFileLod& lod : lods)
        w.out += blockList(lod);
    if (version >= 9) {
        w.value<uint32_t>(shadow ? 1 : 0);
        if (shadow) {
            w.value<uint32_t>(static_cast<uint32_t>(shadowLods.size()));
            for (const MeshFileLod& lod : shadowLods)
                w.out += blockList(lod);
        }
        w.out += portal;
    }
    return w.out;
}

inline std::string simpleCollisionEntry(const std::string& data)
{
    MeshByteWriter w;
    w.value<uint32_t>(1).value<uint32_t>(0xeb97c2fa);
    return w.out + data;
}

} // namespace halvo::test
