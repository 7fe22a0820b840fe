// Vertex formats and the draws from blocks, from arbitrary bytes: a format
// word, block sizes, draw parameters, then vertex and index data. A layout
// must lie inside its stride and match the format's size; the blocks and
// draws must never ask the device for a range outside a buffer, a draw past
// its vertices or an index value past them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Engine/Rend/IRenderer.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendPCDX8/DX8BlockBinding.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Engine/RendPCDX8/DX8BlockMappers.h"
#include "Engine/RendPCDX8/DX8Blocks.h"
#include "Engine/RendPCDX8/DX8VertexLayout.h"
#include "Platform/GraphicsDevice.h"
#include "tests/Engine/RendPCDX8/DX8BlockRenderer.h"
#include "tests/support/RecordingDevice.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using namespace tovi::platform;

namespace {

using halvo::fuzz::require;

// Takes up to four bytes off the front of the input and moves the caller's pointer and size past
// them. Bytes the input no longer has stay zero, so on a little-endian host the last two bytes 34
// 12 give 0x1234 and an empty input gives 0.
uint32_t takeWord(const uint8_t*& data, size_t& size)
{
    uint32_t value = 0;
    size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

// Returned as 64 bits, so callers can add a first index and multiply by a stride without wrapping.
uint64_t verticesOf(int32_t primitive, uint32_t count) { return BlockBinding::verticesFor(primitive, count); }

// Checks every request against its buffers, as a driver would have to.
class CheckingDevice : public halvo::test::RecordingDevice {
public:
    uint32_t createBuffer(uint32_t kind, uint32_t bytes, bool dynamic) override
    {
        // Blocks here have at most 1023 vertices or index values, so a size above 64 MiB counts as
        // wrapped or garbage.
        require(bytes <= 0x4000000, "absurd buffer size");
        return RecordingDevice::createBuffer(kind, bytes, dynamic);
    }
    void* lockBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) override
    {
        auto it = buffers.find(buffer);
        require(it != buffers.end(), "lock of an unknown buffer");
        // The sum is made in 64 bits: in 32 bits, offset 0xfffffff0 plus size 0x20 would wrap to
        // 0x10 and pass.
        require(uint64_t(offset) + size <= it->second.size(), "lock past a buffer's end");
        return RecordingDevice::lockBuffer(buffer, offset, size, flags);
    }
    bool drawPrimitives(int32_t primitive, uint32_t first, uint32_t count) override
    {
        // A zero stride would turn the byte count below into zero and let every draw through.
        require(streamStride >= layout.stride && layout.stride > 0, "stride below the format's size");
        auto it = buffers.find(stream);
        if (it == buffers.end())
            return false;
        // First 5 and 30 vertices at stride 32 need 35 * 32 = 1120 bytes in the stream.
        require((first + verticesOf(primitive, count)) * streamStride <= it->second.size(), "draw past the vertices");
        return true;
    }
    bool drawIndexedPrimitives(int32_t primitive, uint32_t minIndex, uint32_t vertexCount, uint32_t first,
                               uint32_t count) override
    {
        require(streamStride >= layout.stride && layout.stride > 0, "stride below the format's size");
        auto vertices = buffers.find(stream);
        auto values = buffers.find(indices);
        if (vertices == buffers.end() || values == buffers.end())
            return false;
        // Must come before the cast below: with base -1 and 10 vertices the 64-bit sum would wrap
        // round to 9 and pass.
        require(baseVertex >= 0, "negative base vertex");
        require((uint64_t(baseVertex) + minIndex + vertexCount) * streamStride <= vertices->second.size(),
                "vertex range past the buffer");
        // The byte just past the last index value. First 6 and 12 values of 2 bytes are read from
        // byte 12 up to byte 36.
        uint64_t end = (first + verticesOf(primitive, count)) * indexSize;
        require(end <= values->second.size(), "draw past the index values");
        for (uint64_t at = uint64_t(first) * indexSize; at < end; at += indexSize) {
            // Cleared for each value, since a 16-bit index fills just two of the four bytes.
            uint32_t value = 0;
            std::memcpy(&value, values->second.data() + at, indexSize);
            // Index values count from baseVertex, so one below vertexCount stays inside the vertex
            // range tested above.
            require(value < vertexCount, "index value past the vertices");
        }
        return true;
    }
    bool drawUserPrimitives(int32_t, uint32_t, const DeviceVertexLayout&, uint32_t, const void* vertices) override
    {
        // The device gets no size for user memory, so the pointer is all it can test; the target
        // below sizes that memory.
        require(vertices != nullptr, "user draw without vertices");
        return true;
    }
};

using FuzzRenderer = DX8BlockRenderer<CheckingDevice>;

void checkLayout(uint32_t format)
{
    DeviceVertexLayout layout;
    bool described = describeVertexLayout(format, layout);
    // The two functions must agree both ways: a layout exists exactly when the format check
    // returns null.
    require(described == (checkVertexFormat(format) == nullptr), "layout and format check disagree");
    if (!described)
        return;
    require(layout.stride == getVertexFormatInfo(format).deviceStride, "layout stride is not the format's size");
    require(layout.elementCount <= DAAttributeCount, "too many elements");
    bool used[DAAttributeCount] = {};
    for (uint8_t i = 0; i < layout.elementCount; ++i) {
        const DeviceVertexElement& e = layout.elements[i];
        // The range test comes first, so used[] is not read past its end.
        require(e.slot < DAAttributeCount && !used[e.slot], "slot used twice");
        used[e.slot] = true;
        require(e.components >= 1 && e.components <= 4, "element size");
        // A colour takes 4 bytes whatever its component count; other types take 4 bytes a
        // component. Three components at offset 12 end at byte 24, so the stride must be at least
        // 24.
        uint32_t bytes = e.type == DVColour ? 4 : 4u * e.components;
        require(e.offset + bytes <= layout.stride, "element past the vertex");
    }
}

} // namespace

HALVO_FUZZ_TARGET(vertex_format)(const uint8_t* data, size_t size)
{
    // Inputs under twelve bytes still run. An empty one gives empty blocks, base offset -1 and
    // count -8.
    const uint32_t format = takeWord(data, size);
    checkLayout(format);
    const uint32_t shape = takeWord(data, size);
    const uint32_t draw = takeWord(data, size);
    const uint32_t flagChoice[] = {BLStatic, BLSeparate, BLDynamic, BLSysMem};
    const uint32_t vertexFlags = flagChoice[shape & 3];
    const uint32_t indexFlags = flagChoice[(shape >> 2) & 3];
    const bool is32Bit = (shape >> 4) & 1;
    // Bits 8 to 17, so 0 to 1023; the index count uses bits 20 to 29 the same way.
    const uint32_t vertexCount = (shape >> 8) & 0x3ff;
    const uint32_t indexCount = (shape >> 20) & 0x3ff;
    // Signed on purpose: the type runs from -128 to 127, first from -2048 to 2047, count from -8
    // to 119 and the base offset from -1 to 6, so the binding also meets negative values and
    // unknown types.
    const int32_t type = int8_t(draw & 0xff);
    const int32_t first = int32_t(int16_t((draw >> 8) & 0xffff)) >> 4;
    const int32_t count = int32_t((draw >> 24) & 0x7f) - 8;
    const int32_t baseOffset = int32_t(int8_t(shape >> 5 & 0x7)) - 1;

    auto* fuzzRenderer = new FuzzRenderer();
    fuzzRenderer->init(nullptr, nullptr);
    // The top two bits choose the cluster: 0 gives an empty name and 0, 1 gives "Dynamic:4" and 0,
    // while 2 and 3 give "Dynamic:4" and 4096.
    fuzzRenderer->beginBlockCluster((shape >> 30) ? "Dynamic:4" : "", (shape >> 31) ? 4096 : 0, 0, "");
    VertexBlock* vertices = fuzzRenderer->createVertexBlock(vertexFlags, format, vertexCount);
    IndexBlock* indices = fuzzRenderer->CreateIndexBlock(indexFlags, is32Bit, indexCount);
    fuzzRenderer->endBlockCluster();

    // The rest of the input fills the blocks, vertices first.
    if (vertices != nullptr) {
        uint32_t bytes = uint32_t(vertices->getSizeBytes());
        // Zero-filled, so a block larger than the remaining input gets zeros for the rest.
        std::vector<uint8_t> fill(bytes);
        size_t n = size < bytes ? size : bytes;
        if (n > 0)
            std::memcpy(fill.data(), data, n);
        data += n;
        size -= n;
        if (bytes > 0)
            vertices->write(fill.data(), 0, 0);
    }
    if (indices != nullptr) {
        uint32_t bytes = indices->getSizeBytes();
        std::vector<uint8_t> fill(bytes);
        size_t n = size < bytes ? size : bytes;
        if (n > 0)
            std::memcpy(fill.data(), data, n);
        if (bytes > 0)
            indices->write(fill.data(), 0, 0);
    }

    BlockBinding binding;
    BlockBinding::Counters counters;
    // Both setters are called even when a block was not created and the pointer is null.
    binding.setVertexBlock(vertices, 0);
    binding.setIndexBlock(indices, baseOffset);
    if (vertices != nullptr) {
        // The arguments go in unfiltered: the binding has to refuse bad ones, and CheckingDevice
        // aborts the run on a bad range that reaches it.
        binding.drawPrimitive(&fuzzRenderer->device, type, first, count, counters);
        if (indices != nullptr)
            binding.drawIndexedPrimitive(&fuzzRenderer->device, type, first, count, counters);
    }
    // User vertices are the caller's to size: give the draw all it reads.
    int32_t primitive = BlockBinding::devicePrimitive(type);
    // The count test guards the cast: -8 as unsigned would ask for over four billion primitives.
    uint64_t userBytes = count > 0 && primitive != 0
                             ? verticesOf(primitive, uint32_t(count)) * getVertexFormatInfo(format).deviceStride
                             : 0;
    // The extra byte keeps user.data() from being null when userBytes is 0, which the device check
    // would report.
    std::vector<uint8_t> user(size_t(userBytes) + 1);
    binding.drawPrimitiveUser(&fuzzRenderer->device, type, count, format, user.data(), counters);
    // Order matters here: the binding is cleared while the blocks still exist, and the blocks are
    // released before the renderer shuts down.
    binding.clear();
    if (vertices != nullptr)
        vertices->release();
    if (indices != nullptr)
        indices->release();
    fuzzRenderer->shutdown();
    fuzzRenderer->release();
    return 0;
}
