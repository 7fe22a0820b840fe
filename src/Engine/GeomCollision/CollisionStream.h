// The collision meshes' stream arrays: a u32 element count and that many
// raw records. Reading checks the count against a limit and against the
// bytes the stream still holds before anything is allocated; a refusal is a
// Warning "Invalid <mesh> data: <what> <name>" and false.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::geom {

// Logs the refusal; always false.
bool refuseMeshData(const char* mesh, const char* what, const char* name = nullptr);

template <class T>
bool readMeshArray(IStream* stream, std::vector<T>& out, uint64_t limit, const char* mesh, const char* name)
{
    uint32_t count = 0;
    if (!SafeStreamUtil::safeRead(stream, count))
        return refuseMeshData(mesh, "the stream ends before its", name);
    if (count > limit)
        return refuseMeshData(mesh, "too many", name);
    if (static_cast<uint64_t>(count) * sizeof(T) > stream->getBytesLeft())
        return refuseMeshData(mesh, "the stream holds fewer", name);
    out.resize(count);
    return count == 0 || SafeStreamUtil::safeReadBytes(stream, out.data(), static_cast<uint32_t>(count * sizeof(T)));
}

template <class T>
bool writeMeshArray(IStream* stream, const std::vector<T>& items)
{
    auto count = static_cast<uint32_t>(items.size());
    return SafeStreamUtil::safeWrite(stream, count) &&
           (count == 0 || SafeStreamUtil::safeWriteBytes(stream, items.data(), static_cast<uint32_t>(count * sizeof(T))));
}

} // namespace tovi::kov2::geom
