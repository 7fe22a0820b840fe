/*
 * Block mappers: each owns one buffer and the blocks that live in it, for
 * one vertex format (or index size) and one block-flag word inside one
 * cluster. Three kinds, chosen by the flags:
 *  - static (BLStatic, BLSeparate): each block gets a fixed range when it
 *    is mapped; the device buffer is made at the first lock after the
 *    cluster has ended, sized to every range mapped (or to the cluster's
 *    static vertex buffer size);
 *  - dynamic (BLDynamic): a ring; each lock takes the next range with a
 *    no-overwrite lock and starts again at 0 with a discard lock when the
 *    ring is full or a new frame has begun;
 *  - plain memory (BLSysMem): a fixed 64 KB buffer, no device object.
 *
 * Ranges never overlap a live block and never pass a buffer's end: a block
 * that would is refused with an Error.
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

// Live device buffers of all mappers: + 1 per buffer made, - 1 per buffer released.
extern int32_t g_d3dVertexBufferCount;
extern int32_t g_d3dIndexBufferCount;

class PCDX8VertexBlockMapper : public RefCounted<IDX8VertexBlockMapper> {
public:
    static constexpr uint32_t c_staticBufferSize = 0x180000;
    static constexpr uint32_t c_sysMemBufferSize = 0x10000;
    static constexpr uint32_t c_dynamicBufferSize = 0x80000;

    PCDX8VertexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster, platform::IGraphicsDevice* device,
                           uint32_t vertexFormat, uint32_t flags);

    uint32_t getVertexFormat() override { return m_vertexFormat; }
    uint32_t getFlags() override { return m_flags; }
    bool isClosed() override;
    bool createVertexBuffer() override;
    bool resizeVertexBuffers(uint32_t newSize) override;
    uint32_t getFreeBytes() override;
    void releaseBuffers() override;
    void releaseVertexBlock(IDX8VertexBlock* block) override;
    const std::vector<IDX8VertexBlock*>& getBlocks() override { return m_blocks; }
    bool mapVertexBlock(IDX8VertexBlock* block) override;
    DX8BlockCluster* getCluster() override { return m_cluster; }
    uint32_t getUsage() override;
    void setUsage(uint32_t bytes) override;
    uint32_t getBufferSize() override;
    void reserved(int32_t) override {}
    bool onDeviceReset(bool restore, IStream* stream) override;
    bool lockDynamic(void** data, uint32_t size, uint32_t& start, uint32_t& end) override;

    uint32_t getVertexBuffer() const { return m_buffer; }
    uint32_t getDynamicSize() const { return m_dynamicSize; }

private:
    ~PCDX8VertexBlockMapper() override;

    bool createDynamicVertexBuffer();
    void readClusterDynamicSize();
    void handOutBuffer();

    DX8BlockManager* m_manager;
    DX8BlockCluster* m_cluster;
    platform::IGraphicsDevice* m_device;
    uint32_t m_vertexFormat;
    uint32_t m_flags;
    std::unique_ptr<uint8_t[]> m_sysMem;
    uint32_t m_buffer = 0;
    std::vector<IDX8VertexBlock*> m_blocks;
    uint32_t m_usedBytes = 0; // for a dynamic buffer the write position
    uint32_t m_sysMemUsedBytes = 0;
    uint32_t m_sysMemAllocationSize = 0;
    uint32_t m_dynamicSize = c_dynamicBufferSize;
    bool m_resizing = false;
    int32_t m_lastDiscardFrame = 0;
};

class PCDX8IndexBlockMapper : public RefCounted<IDX8IndexBlockMapper> {
public:
    static constexpr uint32_t c_dynamicBufferSize = 0x100000;
    static constexpr uint32_t c_sysMemBufferSize = 0x10000;

    PCDX8IndexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster, platform::IGraphicsDevice* device,
                          bool is32Bit, uint32_t flags);

    bool is32Bit() override { return m_is32Bit; }
    uint32_t getFlags() override { return m_flags; }
    bool isClosed() override { return m_buffer != 0; }
    bool createIndexBuffer() override;
    bool resize(uint32_t newSize) override;
    uint32_t getFreeBytes() override;
    void releaseBuffers() override;
    void releaseIndexBlock(IDX8IndexBlock* block) override;
    const std::vector<IDX8IndexBlock*>& getBlocks() override { return m_blocks; }
    bool mapIndexBlock(IDX8IndexBlock* block) override;
    DX8BlockCluster* getCluster() override { return m_cluster; }
    uint32_t getUsage() override;
    uint32_t getBufferSize() override;
    void setUsage(uint32_t bytes) override;
    bool onDeviceReset(bool restore, IStream* stream) override;

    uint32_t getIndexBuffer() const { return m_buffer; }

private:
    ~PCDX8IndexBlockMapper() override;

    DX8BlockCluster* m_cluster;
    platform::IGraphicsDevice* m_device;
    bool m_is32Bit;
    uint32_t m_flags;
    uint32_t m_buffer = 0;
    std::unique_ptr<uint8_t[]> m_sysMem;
    std::vector<IDX8IndexBlock*> m_blocks;
    uint32_t m_usedBytes = 0;
    uint32_t m_sysMemUsedBytes = 0;
};

} // namespace tovi::kov2::rend
