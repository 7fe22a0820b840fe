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

    // What the mappers and the renderer's binding use besides; the device
    // blocks answer them all.
    virtual void setFirstVertex(int32_t) {}
    virtual void setLastVertex(int32_t) {}
    // The block's vertex numbers inside its mapper's buffer.
    virtual int32_t getFirstVertex() { return 0; }
    virtual int32_t getLastVertex() { return 0; }
    virtual uint32_t getDeviceStride() { return getStride(); }
    virtual uint32_t getFVF() { return 0; }
    // The mapper's device buffer (a device handle, 0 for none).
    virtual void setVertexBuffer(uint32_t) {}
    virtual uint32_t getVertexBuffer() { return 0; }
    // The mapper's plain memory, for blocks that live there.
    virtual void setSysMemBuffer(uint8_t*) {}
    virtual uint8_t* getSysMemBuffer() { return nullptr; }
    // The copy engine-only formats are written in, or null.
    virtual uint8_t* getEngineCopy() { return nullptr; }
    // The block's range of the buffer itself, bypassing the engine copy.
    virtual bool lockDevice(void**, uint32_t, uint32_t) { return false; }
    virtual bool unlockDevice() { return false; }
    // Unlocked at least once.
    virtual bool isFilled() { return false; }

protected:
    ~IDX8VertexBlock() = default;
};

class IDX8IndexBlock : public IndexBlock {
public:
    static constexpr uint32_t c_iid = 1100020;
    using ParentInterface = IndexBlock;

    virtual void setMapper(IDX8IndexBlockMapper* mapper) = 0;
    virtual IDX8IndexBlockMapper* getMapper() = 0;

    virtual void setFirstIndex(int32_t) {}
    virtual void setLastIndex(int32_t) {}
    // The block's index numbers inside its mapper's buffer.
    virtual int32_t getFirstIndex() { return 0; }
    virtual int32_t getLastIndex() { return 0; }
    virtual void setIndexBuffer(uint32_t) {}
    virtual uint32_t getIndexBuffer() { return 0; }
    virtual void setSysMemBuffer(uint8_t*) {}
    virtual uint8_t* getSysMemBuffer() { return nullptr; }
    virtual bool isFilled() { return false; }
    // The largest index value written into the block, -1 before any.
    virtual int64_t getMaxIndex() { return -1; }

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
    // Dynamic buffers: the next size bytes of the ring, as a write pointer
    // and the byte range [start, end) taken.
    virtual bool lockDynamic(void**, uint32_t, uint32_t&, uint32_t&) { return false; }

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
