/*
 * The device side of vertex and index blocks, as the block manager sees it.
 * The renderer's factories make these objects (IRenderer slots 119-122):
 * device blocks, which drawing code holds as VertexBlock / IndexBlock, and
 * mappers, each owning one buffer shared by blocks of one format and one
 * flag word inside one cluster. The block manager finds or makes the mapper
 * for every new block and maps the block into it; the cluster owns its
 * mappers, the caller owns its blocks.
 *
 * A block that loses its last reference leaves its mapper
 * (releaseVertexBlock), which tells the cluster (removeVertexBlock). A
 * cluster left without blocks removes itself from the manager and may be
 * destroyed with its mappers during that call, so a mapper makes it the
 * last thing it does and touches nothing of itself afterwards.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::rend {

class DX8BlockCluster;
class IDX8VertexBlockMapper;
class IDX8IndexBlockMapper;

// The operations of a device vertex block that the block manager and the
// mappers use.
class IDX8VertexBlock : public VertexBlock {
public:
    static constexpr uint32_t c_iid = 1100010;
    using ParentInterface = VertexBlock;

    virtual void setMapper(IDX8VertexBlockMapper* mapper) = 0;
    virtual IDX8VertexBlockMapper* getMapper() = 0;
    // Bytes the block takes in its device buffer.
    virtual uint32_t getDeviceSize() = 0;

protected:
    ~IDX8VertexBlock() = default;
};

class IDX8IndexBlock : public IndexBlock {
public:
    static constexpr uint32_t c_iid = 1100020;
    using ParentInterface = IndexBlock;

    virtual void setMapper(IDX8IndexBlockMapper* mapper) = 0;
    virtual IDX8IndexBlockMapper* getMapper() = 0;

protected:
    ~IDX8IndexBlock() = default;
};

class IDX8VertexBlockMapper : public IBase {
public:
    static constexpr uint32_t c_iid = 1100090;

    virtual uint32_t getVertexFormat() = 0;
    virtual uint32_t getFlags() = 0;
    // The mapper takes no more blocks.
    virtual bool isClosed() = 0;
    virtual bool createVertexBuffer() = 0;
    // Dynamic buffers only; true when the size was already newSize.
    virtual bool resizeVertexBuffers(uint32_t newSize) = 0;
    virtual uint32_t getFreeBytes() = 0;
    virtual void releaseBuffers() = 0;
    virtual void releaseVertexBlock(IDX8VertexBlock* block) = 0;
    virtual const std::vector<IDX8VertexBlock*>& getBlocks() = 0;
    // Gives the block its range; false when it can't.
    virtual bool mapVertexBlock(IDX8VertexBlock* block) = 0;
    virtual DX8BlockCluster* getCluster() = 0;
    virtual uint32_t getUsage() = 0;
    virtual void setUsage(uint32_t bytes) = 0;
    virtual uint32_t getBufferSize() = 0;
    virtual void reserved(int32_t value) = 0;
    // Before (false) and after (true) a device reset; the stream is not used.
    virtual bool onDeviceReset(bool restore, IStream* stream) = 0;

protected:
    ~IDX8VertexBlockMapper() = default;
};

class IDX8IndexBlockMapper : public IBase {
public:
    static constexpr uint32_t c_iid = 1100100;

    virtual bool is32Bit() = 0;
    virtual uint32_t getFlags() = 0;
    // True once the device index buffer exists.
    virtual bool isClosed() = 0;
    virtual bool createIndexBuffer() = 0;
    virtual bool resize(uint32_t newSize) = 0;
    virtual uint32_t getFreeBytes() = 0;
    virtual void releaseBuffers() = 0;
    virtual void releaseIndexBlock(IDX8IndexBlock* block) = 0;
    virtual const std::vector<IDX8IndexBlock*>& getBlocks() = 0;
    virtual bool mapIndexBlock(IDX8IndexBlock* block) = 0;
    virtual DX8BlockCluster* getCluster() = 0;
    virtual uint32_t getUsage() = 0;
    virtual uint32_t getBufferSize() = 0;
    virtual void setUsage(uint32_t bytes) = 0;
    virtual bool onDeviceReset(bool restore, IStream* stream) = 0;

protected:
    ~IDX8IndexBlockMapper() = default;
};

} // namespace tovi::kov2::rend
