/*
 * A block cluster: the blocks made between one beginBlockCluster and
 * endBlockCluster of a name, with the mappers that hold their buffers.
 * Blocks of one cluster share buffers, blocks of different clusters never
 * do. The block manager keeps named clusters in its map (one reference
 * each) and the default cluster (the empty name) apart; a cluster that
 * loses its last block removes itself from the manager.
 *
 * The cluster cache (saving a cluster's blocks for a faster next start)
 * never runs: its flag is never set, so it is not built.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::rend {

class DX8BlockManager;
class IDX8VertexBlock;
class IDX8IndexBlock;
class IDX8VertexBlockMapper;
class IDX8IndexBlockMapper;

class DX8BlockCluster : public RefCounted<IBase> {
public:
    static constexpr uint32_t c_iid = 1100110;
    static constexpr uint32_t c_iidAlt = world::c_iidGeometryPriority;

    DX8BlockCluster(DX8BlockManager* manager, const std::string& name, uint32_t staticVertexBytes,
                    uint32_t staticIndexBytes, const std::string& second);

    IBase* queryInterface(uint32_t iid) override;

    const std::string& getName() const { return m_name; }
    void addVertexBlock(IDX8VertexBlock* block);
    void addIndexBlock(IDX8IndexBlock* block);
    // The last block gone, the cluster removes itself from the manager,
    // which may destroy it before this returns.
    void removeVertexBlock(IDX8VertexBlock* block);
    void removeIndexBlock(IDX8IndexBlock* block);
    // Every mapper hears of it; true when all answered true.
    bool onDeviceReset(bool restore, IStream* stream);
    // The mapper a new block joins, or null when it needs a new one.
    IDX8VertexBlockMapper* getVertexBlockMapper(IDX8VertexBlock* block);
    IDX8IndexBlockMapper* getIndexBlockMapper(IDX8IndexBlock* block);
    void setCacheable(bool cacheable) { m_cacheable = cacheable; }
    bool isCacheable() const { return m_cacheable; }
    // The cluster takes over the caller's reference.
    void addVertexBlockMapper(IDX8VertexBlockMapper* mapper);
    void addIndexBlockMapper(IDX8IndexBlockMapper* mapper);
    void setBuilding(bool building) { m_building = building; }
    // Blocks can't be locked while their cluster is being built.
    bool isBuilding() const { return m_building; }
    void addByteCounter1(int32_t bytes) { m_byteCounters[0] += bytes; }
    int32_t getByteCounter1() const { return m_byteCounters[0]; }
    void addByteCounter2(int32_t bytes) { m_byteCounters[1] += bytes; }
    int32_t getByteCounter2() const { return m_byteCounters[1]; }
    uint32_t getStaticVertexBufferSize() const { return m_staticVertexBufferSize; }
    uint32_t getStaticIndexBufferSize() const { return m_staticIndexBufferSize; }
    size_t getVertexBlockCount() const { return m_vertexBlocks.size(); }
    size_t getIndexBlockCount() const { return m_indexBlocks.size(); }
    // The manager is going away: a later loss of the last block tells nobody.
    void detachManager() { m_manager = nullptr; }

private:
    ~DX8BlockCluster() override;

    void removeIfEmpty();

    DX8BlockManager* m_manager;
    // Mapper lists by vertex format, and the formats in the order their
    // first mapper came.
    std::map<uint32_t, std::vector<IDX8VertexBlockMapper*>> m_vertexMappers;
    std::vector<uint32_t> m_formatOrder;
    // [0] 16-bit, [1] 32-bit index values.
    std::vector<IDX8IndexBlockMapper*> m_indexMappers[2];
    std::vector<IDX8VertexBlock*> m_vertexBlocks;
    std::vector<IDX8IndexBlock*> m_indexBlocks;
    bool m_cacheable = false;
    std::string m_name;
    std::string m_second;
    uint32_t m_staticVertexBufferSize;
    uint32_t m_staticIndexBufferSize;
    int32_t m_byteCounters[2] = {0, 0};
    bool m_building = false;
};

} // namespace tovi::kov2::rend
