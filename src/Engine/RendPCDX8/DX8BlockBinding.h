/*
 * The renderer's draws from blocks: the bound vertex and index blocks and
 * the draw calls that check them and hand them to the device.
 *
 *     binding.setVertexBlock(device, vertexBlock, 0);
 *     binding.setIndexBlock(device, indexBlock, 0);
 *     binding.drawIndexedPrimitive(device, PTTriangleList, 0, 0, counters);
 *
 * Nothing reaches the device that could read outside a buffer: unknown
 * primitive types (one Warning per type), formats the device can't lay out,
 * counts past the bound block and index values past its vertices are
 * refused. A count of 0 is taken from the bound block.
 */
#pragma once

#include <cstdint>
#include <set>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendPCDX8/DX8BlockInterfaces.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2::rend {

class BlockBinding {
public:
    // What the renderer's statistics count: draw calls and primitives.
    struct Counters {
        int32_t drawCalls = 0;
        int32_t primitives = 0;
    };

    BlockBinding() = default;
    ~BlockBinding() { clear(); }
    BlockBinding(const BlockBinding&) = delete;
    BlockBinding& operator=(const BlockBinding&) = delete;

    // The block is held until replaced or cleared.
    void setVertexBlock(VertexBlock* block, int32_t stream);
    void setIndexBlock(IndexBlock* block, int32_t baseOffset);
    // Forgets both blocks and the last user format (device reset, shutdown).
    void clear();

    void drawPrimitive(platform::IGraphicsDevice* device, int32_t type, int32_t firstVertex, int32_t count,
                       Counters& counters);
    void drawIndexedPrimitive(platform::IGraphicsDevice* device, int32_t type, int32_t firstIndex, int32_t count,
                              Counters& counters);
    void drawPrimitiveUser(platform::IGraphicsDevice* device, int32_t type, int32_t count, uint32_t vertexFormat,
                           const void* vertices, Counters& counters);

    IDX8VertexBlock* getVertexBlock() const { return m_vertexBlock.get(); }
    IDX8IndexBlock* getIndexBlock() const { return m_indexBlock.get(); }
    int32_t getStream() const { return m_stream; }
    int32_t getBaseOffset() const { return m_baseOffset; }

    // The device primitive of an engine type (0 is a triangle list), or 0
    // for a type that draws nothing.
    static int32_t devicePrimitive(int32_t type);
    // Vertices a draw of count primitives reads.
    static uint64_t verticesFor(int32_t devicePrimitive, uint32_t count);

private:
    // The device primitive, or 0 with a Warning the first time a type is seen.
    int32_t checkType(int32_t type);
    // The format's layout on the device, given to it when there is one;
    // false (with an Error once per format) for one it can't lay out.
    bool bindLayout(platform::IGraphicsDevice* device, uint32_t vertexFormat, platform::DeviceVertexLayout& layout);

    RefPtr<IDX8VertexBlock> m_vertexBlock;
    RefPtr<IDX8IndexBlock> m_indexBlock;
    int32_t m_stream = 0;
    int32_t m_baseOffset = 0;
    std::set<int32_t> m_warnedTypes;
    std::set<uint32_t> m_refusedFormats;
    // The last format drawPrimitiveUser saw and its layout: a repeated
    // format is described once.
    uint32_t m_userFormat = 0;
    bool m_haveUserFormat = false;
    platform::DeviceVertexLayout m_userLayout;
    uint32_t m_userStride = 0;
};

} // namespace tovi::kov2::rend
