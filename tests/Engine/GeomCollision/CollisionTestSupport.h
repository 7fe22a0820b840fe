// Collision meshes made by the tests: floors of triangles, their saved
// bytes, and a mesh read back from bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"
#include "Engine/IoFile/MemoryFileSystem.h"

namespace halvo::test {

using tovi::kov2::RefPtr;
using tovi::kov2::Vec3;
using tovi::kov2::geom::SimpleCollisionMesh;

inline FileBytes bytesOf(const std::string& text) { return std::make_shared<std::vector<uint8_t>>(text.begin(), text.end()); }

inline std::string saved(SimpleCollisionMesh& mesh)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(bytes, tovi::kov2::OAWrite));
    mesh.save(stream.get());
    return std::string(bytes->begin(), bytes->end());
}

// The mesh read from bytes, and whether the read succeeded.
inline RefPtr<SimpleCollisionMesh> loaded(const std::string& bytes, bool& ok)
{
    RefPtr<SimpleCollisionMesh> mesh(new SimpleCollisionMesh());
    RefPtr<MemoryFileStream> stream(new MemoryFileStream(bytesOf(bytes), tovi::kov2::OARead));
    ok = mesh->load(stream.get());
    return mesh;
}

// A floor triangle facing up (its tree normal is +y) at height y, around
// (x, z), of the given half size.
inline void addFloor(SimpleCollisionMesh& mesh, float x, float y, float z, float half, uint16_t material)
{
    auto first = static_cast<uint16_t>(mesh.getVertexCount());
    mesh.addVertex(Vec3(x - half, y, z - half));
    mesh.addVertex(Vec3(x + half, y, z - half));
    mesh.addVertex(Vec3(x, y, z + half));
    mesh.addFace(first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), material);
}

template <class T>
void put(std::string& bytes, size_t offset, T value)
{
    std::memcpy(&bytes[offset], &value, sizeof(T));
}

template <class T>
T get(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, &bytes[offset], sizeof(T));
    return value;
}

} // namespace halvo::test
