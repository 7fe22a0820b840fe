/*
 * Keeps one bound vertex block and one bound index block, and turns engine draw calls into device
 * draws. A draw passes through a fixed chain: the primitive type, the blocks' ranges, the count
 * against the block, the vertex layout, then the counters and the device. A draw refused anywhere
 * before the counters leaves them untouched. Setting the vertex block has to come before setting
 * an index block. User-vertex draws need no bound block and keep their last layout instead, which
 * clear() drops together with the blocks.
 */
#include "Engine/RendPCDX8/DX8BlockBinding.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendPCDX8/DX8BlockInterfaces.h"
#include "Engine/RendPCDX8/DX8VertexLayout.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_dx8BlockBindingSource = "Engine\\RendPCDX8\\BlockBinding";

// The count a draw of 0 primitives takes from a block of n vertices or
// index values; indexed point lists draw nothing.
int32_t derivedCount(int32_t type, uint32_t n, bool indexed)
{
    // Signed 64-bit arithmetic lets short strips and fans go below zero instead of wrapping: a fan
    // of 1 vertex gives -1, which the last line turns into 0. A triangle list of 7 vertices gives
    // 2 and leaves the odd vertex out.
    int64_t count = 0;
    switch (type) {
    case PTPointList: count = indexed ? 0 : n; break;
    case PTLineList: count = n / 2; break;
    case PTLineStrip: count = int64_t(n) - 1; break;
    case PTTriangleList: count = n / 3; break;
    case PTTriangleStrip:
    case PTTriangleFan: count = int64_t(n) - 2; break;
    default: count = 0; break;
    }
    return count > 0 ? int32_t(count) : 0;
}

// A dynamic block has a range of its ring only once a lock gave it one.
template <class Block>
bool hasRange(Block* block)
{
    // Blocks without BLDynamic pass at once; a dynamic one has to report itself filled. The draws
    // call this before they use the block's first vertex or index.
    if (!(block->getFlags() & BLDynamic) || block->isFilled())
        return true;
    DebugMessage(DTDebug, c_dx8BlockBindingSource, __LINE__) << "a dynamic block is drawn before it was filled";
    return false;
}

} // namespace

int32_t BlockBinding::devicePrimitive(int32_t type)
{
    if (type == 0)
        return platform::DPTriangleList;
    // Types inside the range go to the device with their number unchanged, so the engine's and the
    // device's primitive numbers must stay equal. 0 can serve as the refusal value because type 0
    // has already become a triangle list above.
    return type >= PTPointList && type <= PTTriangleFan ? type : 0;
}

uint64_t BlockBinding::verticesFor(int32_t primitive, uint32_t count)
{
    // Without this a strip of no primitives would still claim 1 or 2 vertices, and an empty draw
    // on an empty block would be refused.
    if (count == 0)
        return 0;
    // The results are 64-bit because a large count would overflow 32 bits: 2,000,000,000 triangles
    // need 6,000,000,000 vertices, which the callers must see as too many. The default case takes
    // one vertex for each primitive, as points do.
    switch (primitive) {
    case platform::DPLineList: return uint64_t(count) * 2;
    case platform::DPLineStrip: return uint64_t(count) + 1;
    case platform::DPTriangleList: return uint64_t(count) * 3;
    case platform::DPTriangleStrip:
    case platform::DPTriangleFan: return uint64_t(count) + 2;
    default: return count;
    }
}

int32_t BlockBinding::checkType(int32_t type)
{
    int32_t primitive = devicePrimitive(type);
    // insert() reports true only for a type not yet in the set, so a type drawn every frame warns
    // once. clear() leaves this set alone.
    if (primitive == 0 && m_warnedTypes.insert(type).second)
        DebugMessage(DTWarning, c_dx8BlockBindingSource, __LINE__) << "primitive type " << type << " is not drawn";
    return primitive;
}

bool BlockBinding::bindLayout(platform::IGraphicsDevice* device, uint32_t vertexFormat,
                              platform::DeviceVertexLayout& layout)
{
    // The layout is described even without a device, so an unusable format is refused in the same
    // way with or without one. A null device therefore means "describe only", which
    // drawPrimitiveUser relies on.
    if (!describeVertexLayout(vertexFormat, layout)) {
        if (m_refusedFormats.insert(vertexFormat).second)
            DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << checkVertexFormat(vertexFormat) << " not drawn: "
                                                      << vertexFormat;
        return false;
    }
    if (device != nullptr)
        device->setVertexLayout(layout);
    return true;
}

void BlockBinding::setVertexBlock(VertexBlock* block, int32_t stream)
{
    if (stream < 0 || stream >= 16) {
        DebugMessage(DTAssert, c_dx8BlockBindingSource, __LINE__, "streamNumber >= 0 && streamNumber < 16");
        return;
    }
    // A null block is a valid way to unbind, so only a block that exists but lacks the device
    // interface counts as an error. That error, like a bad stream number, leaves the earlier
    // binding in place.
    auto* device = block != nullptr ? queryInterfaceAs<IDX8VertexBlock>(block) : nullptr;
    if (block != nullptr && device == nullptr) {
        DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << "setVertexBlock: not a device vertex block";
        return;
    }
    m_vertexBlock = RefPtr<IDX8VertexBlock>::share(device);
    if (device != nullptr)
        m_stream = stream;
}

void BlockBinding::setIndexBlock(IndexBlock* block, int32_t baseOffset)
{
    if (block == nullptr) {
        m_indexBlock = RefPtr<IDX8IndexBlock>();
        return;
    }
    // Only the presence of a vertex block is checked here. The vertex block may be replaced later
    // while the index block and offset stay, so drawIndexedPrimitive compares the index values
    // with the vertex count at each draw.
    if (m_vertexBlock.get() == nullptr) {
        DebugMessage(DTAssert, c_dx8BlockBindingSource, __LINE__, "m_pCurrentVertexBlock!=0")
            << "No vertex block has been set! A vertex block must be set before setting an index block";
        return;
    }
    auto* device = queryInterfaceAs<IDX8IndexBlock>(block);
    if (device == nullptr) {
        DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << "setIndexBlock: not a device index block";
        return;
    }
    m_indexBlock = RefPtr<IDX8IndexBlock>::share(device);
    m_baseOffset = baseOffset;
}

void BlockBinding::clear()
{
    m_vertexBlock = RefPtr<IDX8VertexBlock>();
    m_indexBlock = RefPtr<IDX8IndexBlock>();
    m_stream = 0;
    m_baseOffset = 0;
    // Dropping the flag is enough to make the next user draw describe its format again; the stored
    // format, layout and stride are not read while it is false.
    m_haveUserFormat = false;
}

void BlockBinding::drawPrimitive(platform::IGraphicsDevice* device, int32_t type, int32_t firstVertex, int32_t count,
                                 Counters& counters)
{
    IDX8VertexBlock* block = m_vertexBlock.get();
    if (block == nullptr) {
        DebugMessage(DTAssert, c_dx8BlockBindingSource, __LINE__, "m_pCurrentVertexBlock != 0");
        return;
    }
    int32_t primitive = checkType(type);
    if (primitive == 0)
        return;
    if (!hasRange(block))
        return;
    uint32_t vertexCount = block->getVertexCount();
    if (count == 0)
        count = derivedCount(type, vertexCount, false);
    // The negative tests come first, as the casts to unsigned would turn a negative value into a
    // huge one. With 100 vertices and a triangle list from vertex 90, 3 primitives end at 99 and
    // pass, while 4 would end at 102 and are refused.
    if (firstVertex < 0 || count < 0 || uint64_t(firstVertex) + verticesFor(primitive, uint32_t(count)) > vertexCount) {
        DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << "drawPrimitive of " << count << " primitives from vertex "
                                                  << firstVertex << " passes the block's " << vertexCount
                                                  << " vertices";
        return;
    }
    platform::DeviceVertexLayout layout;
    if (!bindLayout(device, block->getVertexFormat(), layout))
        return;
    // From here on the draw counts in the statistics, even when it is empty, has no device or
    // fails on the device.
    ++counters.drawCalls;
    counters.primitives += count;
    if (count == 0 || device == nullptr)
        return;
    uint32_t stride = block->getDeviceStride();
    // firstVertex is relative to the block, while the device needs a position in the buffer the
    // block shares. A block starting at vertex 200 and drawn from vertex 6 starts at 206. Both
    // branches below use this sum.
    uint32_t first = uint32_t(block->getFirstVertex()) + uint32_t(firstVertex);
    bool drawn = false;
    if (block->getFlags() & BLSysMem) {
        // Plain memory has no device buffer: its vertices go as user vertices.
        const uint8_t* memory = block->getSysMemBuffer();
        drawn = memory != nullptr &&
                device->drawUserPrimitives(primitive, uint32_t(count), layout, stride,
                                           memory + size_t(first) * stride);
    } else {
        device->setStreamSource(block->getVertexBuffer(), stride);
        drawn = device->drawPrimitives(primitive, first, uint32_t(count));
    }
    if (!drawn)
        DebugMessage(DTDebug, c_dx8BlockBindingSource, __LINE__) << "DrawPrimitive failed";
}

void BlockBinding::drawIndexedPrimitive(platform::IGraphicsDevice* device, int32_t type, int32_t firstIndex,
                                        int32_t count, Counters& counters)
{
    IDX8VertexBlock* vertices = m_vertexBlock.get();
    IDX8IndexBlock* indices = m_indexBlock.get();
    // Both blocks are needed, as the index block gives the order and the vertex block the layout,
    // stride and limit.
    if (vertices == nullptr || indices == nullptr) {
        DebugMessage(DTAssert, c_dx8BlockBindingSource, __LINE__, "m_pCurrentIndexBlock!=0 && m_pCurrentVertexBlock!=0")
            << "No vertex or index block was set!!";
        return;
    }
    int32_t primitive = checkType(type);
    if (primitive == 0)
        return;
    if (!hasRange(vertices) || !hasRange(indices))
        return;
    uint32_t indexCount = indices->getIndexCount();
    uint32_t vertexCount = vertices->getVertexCount();
    if (count == 0)
        count = derivedCount(type, indexCount, true);
    if (firstIndex < 0 || count < 0 || uint64_t(firstIndex) + verticesFor(primitive, uint32_t(count)) > indexCount) {
        DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << "drawIndexedPrimitive of " << count << " primitives from index "
                                                  << firstIndex << " passes the block's " << indexCount << " indices";
        return;
    }
    // A largest value of -1 means no index was written yet; then only the base offset is checked.
    // Otherwise the highest vertex reached must lie inside the block: with 100 vertices and a base
    // of 10, a largest index of 89 reaches vertex 99 and passes, 90 is refused.
    int64_t largest = indices->getMaxIndex();
    if (m_baseOffset < 0 || uint64_t(m_baseOffset) >= vertexCount ||
        (largest >= 0 && uint64_t(m_baseOffset) + uint64_t(largest) >= vertexCount)) {
        DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << "drawIndexedPrimitive: index value " << largest << " from vertex "
                                                  << m_baseOffset << " passes the vertex block's " << vertexCount
                                                  << " vertices";
        return;
    }
    platform::DeviceVertexLayout layout;
    if (!bindLayout(device, vertices->getVertexFormat(), layout))
        return;
    ++counters.drawCalls;
    counters.primitives += count;
    if (count == 0 || device == nullptr)
        return;
    // This test comes after the counters, so such a draw is counted although nothing is sent.
    if ((vertices->getFlags() & BLSysMem) || (indices->getFlags() & BLSysMem)) {
        DebugMessage(DTDebug, c_dx8BlockBindingSource, __LINE__) << "DrawIndexedPrimitive: blocks in plain memory are not drawn";
        return;
    }
    uint32_t stride = vertices->getDeviceStride();
    device->setStreamSource(vertices->getVertexBuffer(), stride);
    // The device adds this base to each index value, so the index data stays relative to the
    // block. With the block at vertex 200 and a base offset of 10, index value 5 reads vertex 215.
    device->setIndices(indices->getIndexBuffer(), indices->getStride(), m_baseOffset + vertices->getFirstVertex());
    // The vertex range starts at 0 relative to that base, so its length is what remains of the
    // block after the offset: 100 vertices with a base of 10 leave 90. The earlier check that the
    // base is below vertexCount keeps the subtraction from wrapping.
    if (!device->drawIndexedPrimitives(primitive, 0, vertexCount - uint32_t(m_baseOffset),
                                       uint32_t(indices->getFirstIndex()) + uint32_t(firstIndex), uint32_t(count)))
        DebugMessage(DTDebug, c_dx8BlockBindingSource, __LINE__) << "DrawIndexedPrimitive failed";
}

void BlockBinding::drawPrimitiveUser(platform::IGraphicsDevice* device, int32_t type, int32_t count,
                                     uint32_t vertexFormat, const void* vertices, Counters& counters)
{
    int32_t primitive = checkType(type);
    if (primitive == 0)
        return;
    // A null pointer is accepted for a count of 0, which is counted as a draw call but sends
    // nothing.
    if (count < 0 || (count > 0 && vertices == nullptr)) {
        DebugMessage(DTError, c_dx8BlockBindingSource, __LINE__) << "drawPrimitiveUP of " << count << " primitives without vertices";
        return;
    }
    // The flag is needed besides the format number, since m_userFormat starts at 0 and a first
    // draw with format 0 would otherwise match a layout never described.
    if (vertexFormat != m_userFormat || !m_haveUserFormat) {
        // Cleared before m_userLayout is overwritten, so a refused format can't leave the previous
        // format number paired with a changed layout.
        m_haveUserFormat = false;
        if (!bindLayout(nullptr, vertexFormat, m_userLayout))
            return;
        m_userFormat = vertexFormat;
        m_userStride = getVertexFormatInfo(vertexFormat).deviceStride;
        m_haveUserFormat = true;
    }
    ++counters.drawCalls;
    counters.primitives += count;
    if (count > 0 && device != nullptr &&
        !device->drawUserPrimitives(primitive, uint32_t(count), m_userLayout, m_userStride, vertices))
        DebugMessage(DTDebug, c_dx8BlockBindingSource, __LINE__) << "drawPrimitiveUP failed";
}

} // namespace tovi::kov2::rend
