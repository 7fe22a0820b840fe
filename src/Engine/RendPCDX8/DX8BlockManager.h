/*
 * The block manager: serves beginBlockCluster, endBlockCluster,
 * createVertexBlock and CreateIndexBlock for both renderers. Blocks are
 * grouped into named clusters; inside a cluster each block joins a mapper
 * that owns a device buffer and gives the block a range of it. The manager
 * reaches device objects only through the renderer's factories and its
 * device, so the null renderer, whose factories answer null, gets null
 * blocks without a message.
 *
 *     beginBlockCluster("Level", staticVertexBytes, 0, "");
 *     createVertexBlock(BLStatic, 0x41, 300) ...
 *     endBlockCluster();
 *
 * The renderer owns the manager from its init to its shutdown; the manager
 * keeps plain pointers to the renderer and its device, which outlive it.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Engine/Rend/VertexBlock.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2::rend {

class IRendererImpl;
class DX8BlockCluster;
class IDX8VertexBlock;
class IDX8IndexBlock;

// The manager's 18 counters, numbered 1 to 18. 1-3: bytes of static,
// separate and dynamic vertex buffers; 9-11: static, separate and dynamic
// vertex blocks; 12, 13: static and dynamic vertex buffers; the others are
// kept for the statistics display and nothing changes them.
class BlockStatistics {
public:
    static constexpr int c_counterCount = 18;

    // Out-of-range counters are ignored and read 0.
    void add(int counter, int32_t delta);
    int32_t get(int counter) const;

private:
    int32_t m_counters[c_counterCount] = {};
};

class DX8BlockManager {
public:
    static constexpr uint32_t c_maxVertices = 65536;

    explicit DX8BlockManager(IRendererImpl* owner);
    ~DX8BlockManager();
    DX8BlockManager(const DX8BlockManager&) = delete;
    DX8BlockManager& operator=(const DX8BlockManager&) = delete;

    void beginBlockCluster(const std::string& name, uint32_t staticVertexBytes, uint32_t staticIndexBytes,
                           const std::string& second);
    int endBlockCluster();
    // The caller owns the one reference of the result.
    VertexBlock* createVertexBlock(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount);
    IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t indexCount);

    static VertexFormatInfo getVertexFormatInfo(uint32_t vertexFormat);
    static bool isDirectFormat(uint32_t vertexFormat);
    // Copies a block's engine-format copy into its device range (the two
    // layouts are the same: engine-only components take no bytes); false
    // when the range can't be written.
    bool convertVertices(IDX8VertexBlock* block);
    bool isInCluster() const { return m_inCluster; }
    // Around a device reset: false before it, true after it.
    bool onDeviceReset(bool restore);
    // Called by a cluster that has lost its last block.
    void removeCluster(DX8BlockCluster* cluster);
    void releaseBlockClusters();

    BlockStatistics& getStatistics() { return m_statistics; }
    IRendererImpl* getRenderer() const { return m_renderer; }
    platform::IGraphicsDevice* getDevice() const { return m_device; }
    DX8BlockCluster* getCurrentCluster() const { return m_currentCluster; }
    // Set by the first static or separate block, never cleared.
    bool isCacheDirty() const { return m_cacheDirty; }
    // Named clusters only; the default cluster is kept apart.
    size_t getClusterCount() const { return m_clusters.size(); }

private:
    DX8BlockCluster* findOrCreateCluster(const std::string& name, uint32_t staticVertexBytes,
                                         uint32_t staticIndexBytes, const std::string& second);
    void releaseCluster(DX8BlockCluster* cluster, const char* errorText);

    IRendererImpl* m_renderer;
    platform::IGraphicsDevice* m_device = nullptr;
    std::map<std::string, DX8BlockCluster*> m_clusters;
    DX8BlockCluster* m_currentCluster = nullptr;
    DX8BlockCluster* m_defaultCluster = nullptr;
    bool m_inCluster = false;
    BlockStatistics m_statistics;
    bool m_cacheDirty = false;
};

} // namespace tovi::kov2::rend
