/*
 * The vertex and index blocks drawing code holds. Device blocks keep their
 * data in a range of their mapper's device buffer, system-memory blocks
 * (BLSysMem) in a range of its plain memory. Fill one with lock, write,
 * unlock (or write()) after its cluster has ended; a BLStatic block takes
 * one lock only, BLSeparate and BLDynamic blocks any number (a dynamic
 * block gets a fresh range of the ring at every lock).
 *
 * Formats with engine-only components (bits 0x2, 0x8) are written in an
 * engine-format copy; its unlock copies them into the device range, which
 * has the same layout. Index blocks are written through a copy too, so that
 * their largest index value is known before a draw uses them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/RendPCDX8/DX8BlockInterfaces.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2::rend {

class DX8BlockManager;

class PCDX8VertexBlock : public RefCounted<IDX8VertexBlock> {
public:
    PCDX8VertexBlock(DX8BlockManager* manager, uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount);

    bool lock(void** data, uint32_t offset, uint32_t size) override;
    bool unlock(bool freeEngineCopy) override;
    bool write(const void* source, uint32_t offset, uint32_t size) override;
    uint32_t getVertexFormat() override { return m_vertexFormat; }
    uint32_t getFlags() override { return m_flags; }
    uint32_t getStride() override { return m_engineStride; }
    uint32_t getSizeBytes() override { return m_engineSize; }
    uint32_t getVertexCount() override { return m_vertexCount; }
    void setMapper(IDX8VertexBlockMapper* mapper) override;
    IDX8VertexBlockMapper* getMapper() override { return m_mapper; }
    uint32_t getDeviceSize() override { return m_deviceSize; }
    void setFirstVertex(int32_t first) override { m_firstVertex = first; }
    void setLastVertex(int32_t last) override { m_lastVertex = last; }
    int32_t getFirstVertex() override { return m_firstVertex; }
    int32_t getLastVertex() override { return m_lastVertex; }
    uint32_t getDeviceStride() override { return m_deviceStride; }
    uint32_t getFVF() override { return m_fvf; }
    void setVertexBuffer(uint32_t buffer) override { m_buffer = buffer; }
    uint32_t getVertexBuffer() override { return m_buffer; }
    void setSysMemBuffer(uint8_t* memory) override { m_sysMem = memory; }
    uint8_t* getSysMemBuffer() override { return m_sysMem; }
    uint8_t* getEngineCopy() override { return m_engineCopy.get(); }
    bool lockDevice(void** data, uint32_t offset, uint32_t size) override;
    bool unlockDevice() override;
    bool isFilled() override { return m_filled; }
    void freeEngineCopy() { m_engineCopy.reset(); }

protected:
    ~PCDX8VertexBlock() override;

    bool isSysMem() const;
    bool lockMemory(void** data, uint32_t offset, uint32_t size);
    bool lockEngineCopy(void** data, uint32_t offset, uint32_t size);
    bool rangeFits(uint32_t offset, uint32_t size) const;

    DX8BlockManager* m_manager;
    int32_t m_firstVertex = 0;
    int32_t m_lastVertex = 0;
    bool m_filled = false;
    uint32_t m_vertexCount;
    uint32_t m_engineSize;
    uint32_t m_deviceSize;
    uint32_t m_engineStride;
    uint32_t m_deviceStride;
    uint32_t m_vertexFormat;
    uint32_t m_fvf;
    uint32_t m_flags;
    bool m_lockable = true;
    bool m_deviceLocked = false;
    IDX8VertexBlockMapper* m_mapper = nullptr;
    std::unique_ptr<uint8_t[]> m_engineCopy;
    uint32_t m_buffer = 0;
    uint8_t* m_sysMem = nullptr;
};

// The same block in its mapper's plain memory (BLSysMem).
class DX8SysmemVertexBlock : public PCDX8VertexBlock {
public:
    static constexpr uint32_t c_iidSysMem = 1100190;

    using PCDX8VertexBlock::PCDX8VertexBlock;

    IBase* queryInterface(uint32_t iid) override;
    void setVertexBuffer(uint32_t) override;
    uint32_t getVertexBuffer() override;
};

class PCDX8IndexBlock : public RefCounted<IDX8IndexBlock> {
public:
    PCDX8IndexBlock(DX8BlockManager* manager, uint32_t flags, bool is32Bit, uint32_t indexCount);

    bool lock(void** data, uint32_t offset, uint32_t size) override;
    bool unlock() override;
    bool write(const void* source, uint32_t offset, uint32_t size) override;
    uint32_t getIndexCount() override { return m_indexCount; }
    uint32_t getSizeBytes() override { return m_sizeBytes; }
    uint32_t getStride() override { return m_stride; }
    uint32_t getFlags() override { return m_flags; }
    int is32Bit() override { return m_is32Bit ? 1 : 0; }
    void setMapper(IDX8IndexBlockMapper* mapper) override;
    IDX8IndexBlockMapper* getMapper() override { return m_mapper; }
    void setFirstIndex(int32_t first) override { m_firstIndex = first; }
    void setLastIndex(int32_t last) override { m_lastIndex = last; }
    int32_t getFirstIndex() override { return m_firstIndex; }
    int32_t getLastIndex() override { return m_lastIndex; }
    void setIndexBuffer(uint32_t buffer) override { m_buffer = buffer; }
    uint32_t getIndexBuffer() override { return m_buffer; }
    void setSysMemBuffer(uint8_t* memory) override { m_sysMem = memory; }
    uint8_t* getSysMemBuffer() override { return m_sysMem; }
    bool isFilled() override { return m_filled; }
    int64_t getMaxIndex() override { return m_maxIndex; }

    // The block's range of the device buffer itself (a dynamic block takes
    // the next range of the ring).
    bool lockDevice(void** data, uint32_t offset, uint32_t size);
    bool unlockDevice();

protected:
    ~PCDX8IndexBlock() override;

    bool isSysMem() const;
    bool lockMemory(void** data, uint32_t offset, uint32_t size);
    int64_t largestIndex(const uint8_t* data, uint32_t bytes) const;

    DX8BlockManager* m_manager;
    int32_t m_firstIndex = 0;
    int32_t m_lastIndex = 0;
    bool m_filled = false;
    uint32_t m_indexCount;
    uint32_t m_sizeBytes;
    uint32_t m_stride;
    bool m_is32Bit;
    bool m_lockable = true;
    uint32_t m_flags;
    uint32_t m_buffer = 0;
    IDX8IndexBlockMapper* m_mapper = nullptr;
    uint8_t* m_sysMem = nullptr;
    // What the caller writes, and the range it was handed for.
    std::vector<uint8_t> m_copy;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize = 0;
    bool m_locked = false;
    int64_t m_maxIndex = -1;
};

class DX8SysmemIndexBlock : public PCDX8IndexBlock {
public:
    static constexpr uint32_t c_iidSysMem = 1100170;

    using PCDX8IndexBlock::PCDX8IndexBlock;

    IBase* queryInterface(uint32_t iid) override;
    void setIndexBuffer(uint32_t) override;
    uint32_t getIndexBuffer() override;
};

} // namespace tovi::kov2::rend
