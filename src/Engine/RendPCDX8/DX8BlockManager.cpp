/*
 * Creates vertex and index blocks inside a begin/end bracket and places each one in a mapper of
 * the open cluster. Creation runs in a fixed order: the renderer makes the block, the cluster
 * looks for a fitting mapper, a new one is made if there is none, the block is mapped, and only
 * then does the cluster learn of both. Named clusters live in a map until their last block goes,
 * while the default cluster stays until everything is released. Device resets are passed to each
 * cluster, and the destructor detaches and releases them all.
 */
#include "Engine/RendPCDX8/DX8BlockManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendPCDX8/DX8BlockCluster.h"
#include "Engine/RendPCDX8/DX8BlockInterfaces.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_dx8BlockManagerSource = "Engine\\RendPCDX8\\DX8BlockManager";
const char* const c_cacheFile = "cache/block.dat";

// Maps the block into the mapper; a block it refuses is released, and so
// is the mapper when it was made for this block.
template <class Mapper, class Block>
bool mapOrDrop(Mapper* mapper, bool newMapper, Block* block, bool (Mapper::*map)(Block*))
{
    // A null mapper, from a factory that failed, is handled like a refusal. A mapper found in the
    // cluster is not released here because the cluster holds that reference; a new one has not
    // been added yet, so its reference is still ours to drop.
    if (mapper != nullptr && (mapper->*map)(block))
        return true;
    if (newMapper && mapper != nullptr)
        mapper->release();
    block->release();
    return false;
}

} // namespace

void BlockStatistics::add(int counter, int32_t delta)
{
    // Counters are numbered from 1, so counter 1 is stored at index 0. Numbers outside the range
    // are ignored here and read as 0 by get().
    if (counter >= 1 && counter <= c_counterCount)
        m_counters[counter - 1] += delta;
}

int32_t BlockStatistics::get(int counter) const
{
    return counter >= 1 && counter <= c_counterCount ? m_counters[counter - 1] : 0;
}

DX8BlockManager::DX8BlockManager(IRendererImpl* owner) : m_renderer(owner)
{
    if (m_renderer != nullptr)
        m_device = m_renderer->getDevice();
}

DX8BlockManager::~DX8BlockManager()
{
    DebugMessage(DTDebug, c_dx8BlockManagerSource, __LINE__) << "~DX8BlockManager()";
    releaseBlockClusters();
}

void DX8BlockManager::beginBlockCluster(const std::string& name, uint32_t staticVertexBytes,
                                        uint32_t staticIndexBytes, const std::string& second)
{
    m_inCluster = true;
    DX8BlockCluster* cluster = findOrCreateCluster(name, staticVertexBytes, staticIndexBytes, second);
    if (cluster == nullptr) {
        DebugMessage(DTDebug, c_dx8BlockManagerSource, __LINE__) << "beginBlockCluster(): Failed to create new cluster.";
        m_inCluster = false;
        m_currentCluster = nullptr;
        return;
    }
    m_currentCluster = cluster;
    cluster->setBuilding(true);
}

DX8BlockCluster* DX8BlockManager::findOrCreateCluster(const std::string& name, uint32_t staticVertexBytes,
                                                      uint32_t staticIndexBytes, const std::string& second)
{
    // Opening a known name again continues that cluster, so later blocks can fill the room left in
    // its buffers. Different sizes are reported, but the cluster is still returned with its first
    // ones.
    auto it = m_clusters.find(name);
    if (it != m_clusters.end()) {
        DX8BlockCluster* cluster = it->second;
        // A size of 0 never counts as different; the first size stays.
        if (staticVertexBytes != 0 && staticVertexBytes != cluster->getStaticVertexBufferSize())
            DebugMessage(DTError, c_dx8BlockManagerSource, __LINE__) << "Resizing static vertex buffer size in cluster is not allowed";
        if (staticIndexBytes != 0 && staticIndexBytes != cluster->getStaticIndexBufferSize())
            DebugMessage(DTError, c_dx8BlockManagerSource, __LINE__) << "Resizing static index buffer size in cluster is not allowed";
        return cluster;
    }
    // The default cluster is made on first use, and sizes passed with an empty name have no effect
    // on it.
    if (name.empty()) {
        // The default cluster never enters the map and outlives its blocks.
        if (m_defaultCluster == nullptr)
            m_defaultCluster = new DX8BlockCluster(this, std::string(), 0, 0, std::string());
        return m_defaultCluster;
    }
    DX8BlockCluster* cluster = new DX8BlockCluster(this, name, staticVertexBytes, staticIndexBytes, second);
    // The map takes over the reference that came with new; removeCluster or releaseCluster gives
    // it back.
    m_clusters.emplace(name, cluster);
    return cluster;
}

int DX8BlockManager::endBlockCluster()
{
    // The pointer can be null inside an open bracket, when the cluster lost its last block and
    // removeCluster dropped it.
    if (m_currentCluster != nullptr)
        m_currentCluster->setBuilding(false);
    m_currentCluster = nullptr;
    m_inCluster = false;
    return 0;
}

VertexBlock* DX8BlockManager::createVertexBlock(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount)
{
    if (vertexCount > c_maxVertices)
        DebugMessage(DTAssert, c_dx8BlockManagerSource, __LINE__, "numVertices <= 65536")
            << "Only 65536 vertices possible / vertexblock. createVertexBlock#:" << vertexCount;
    if (!(flags & BLDynamic) && vertexCount == 0)
        DebugMessage(DTAssert, c_dx8BlockManagerSource, __LINE__, "numVertices > 0")
            << "Can't create a static vertexblock with 0 vertices";
    // The open cluster may have gone with its last block; then there is
    // nothing to put the block in.
    if (!m_inCluster || m_currentCluster == nullptr) {
        DebugMessage(DTError, c_dx8BlockManagerSource, __LINE__) << "beginBlockCluster() was called before";
        return nullptr;
    }
    if (m_renderer == nullptr) {
        DebugMessage(DTAssert, c_dx8BlockManagerSource, __LINE__, "pRendImpl != 0");
        return nullptr;
    }
    IDX8VertexBlock* block = m_renderer->createDeviceVertexBlock(this, flags, vertexFormat, vertexCount);
    if (block == nullptr)
        return nullptr;
    DX8BlockCluster* cluster = m_currentCluster;
    // The lookup and the factory call below both use the format and flags the block itself
    // reports, so a new mapper matches later blocks that report the same.
    IDX8VertexBlockMapper* mapper = cluster->getVertexBlockMapper(block);
    bool newMapper = mapper == nullptr;
    if (newMapper)
        mapper = m_renderer->createVertexBlockMapper(this, cluster, m_device, block->getVertexFormat(),
                                                     block->getFlags());
    // Mapping comes before the cluster is told of anything, so a refusal leaves no trace in its
    // lists. On success the block's first reference passes to the caller.
    if (!mapOrDrop(mapper, newMapper, block, &IDX8VertexBlockMapper::mapVertexBlock))
        return nullptr;
    if (newMapper)
        cluster->addVertexBlockMapper(mapper);
    cluster->addVertexBlock(block);
    // The flag makes onDeviceReset create the cache file before a reset; dynamic and plain-memory
    // blocks alone don't set it.
    if (flags & (BLStatic | BLSeparate))
        m_cacheDirty = true;
    return block;
}

IndexBlock* DX8BlockManager::CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t indexCount)
{
    if (!m_inCluster || m_currentCluster == nullptr || m_renderer == nullptr) {
        DebugMessage(DTWarning, c_dx8BlockManagerSource, __LINE__) << "CreateIndexBlock(): No beginBlockCluster() was called....";
        return nullptr;
    }
    IDX8IndexBlock* block = m_renderer->createDeviceIndexBlock(this, flags, is32Bit, indexCount);
    if (block == nullptr)
        return nullptr;
    DX8BlockCluster* cluster = m_currentCluster;
    IDX8IndexBlockMapper* mapper = cluster->getIndexBlockMapper(block);
    bool newMapper = mapper == nullptr;
    if (newMapper)
        mapper = m_renderer->createIndexBlockMapper(this, cluster, m_device, block->is32Bit() != 0, block->getFlags());
    // The same order as for vertex blocks: nothing enters the cluster until the mapping has
    // worked.
    if (!mapOrDrop(mapper, newMapper, block, &IDX8IndexBlockMapper::mapIndexBlock))
        return nullptr;
    if (flags & BLDynamic)
        cluster->setCacheable(false);
    if (newMapper)
        cluster->addIndexBlockMapper(mapper);
    cluster->addIndexBlock(block);
    if (flags & (BLStatic | BLSeparate))
        m_cacheDirty = true;
    return block;
}

VertexFormatInfo DX8BlockManager::getVertexFormatInfo(uint32_t vertexFormat)
{
    // The qualifier is needed: without it the name would find this member function, which would
    // call itself without end.
    return rend::getVertexFormatInfo(vertexFormat);
}

bool DX8BlockManager::isDirectFormat(uint32_t vertexFormat) { return rend::isDirectFormat(vertexFormat); }

bool DX8BlockManager::convertVertices(IDX8VertexBlock* block)
{
    // A block without an engine copy was written straight to its buffer, so there is nothing to do
    // and the answer is true. Only a null block gives false here.
    if (block == nullptr || block->getEngineCopy() == nullptr)
        return block != nullptr;
    // Taking the smaller size keeps the copy inside both memories: 3200 engine bytes and 2400
    // device bytes copy 2400.
    uint32_t size = std::min(block->getSizeBytes(), block->getDeviceSize());
    if (block->getFlags() & BLDynamic)
        size = block->getSizeBytes();
    void* data = nullptr;
    // An empty range is reported as a failure and never locked. The lock and the pointer are both
    // checked, as memcpy must not get a null target.
    if (size == 0 || !block->lockDevice(&data, 0, size) || data == nullptr) {
        DebugMessage(DTError, c_dx8BlockManagerSource, __LINE__) << "vertex format conversion failed: the device range of "
                                                  << size << " bytes can't be locked.";
        return false;
    }
    std::memcpy(data, block->getEngineCopy(), size);
    block->unlockDevice();
    return true;
}

bool DX8BlockManager::onDeviceReset(bool restore)
{
    // The mappers neither read nor write the file; it is only opened (and
    // so emptied before a reset once cacheable blocks exist).
    INonlinearStream* stream = nullptr;
    // Without a file manager the stream stays null and the clusters are called all the same.
    if (io::fileManager != nullptr) {
        if (restore)
            stream = io::fileManager->open(c_cacheFile, OMOpenExisting, OARead, 0);
        else if (m_cacheDirty)
            stream = io::fileManager->open(c_cacheFile, OMCreate, OAWrite, 0);
    }
    bool ok = true;
    for (auto& [name, cluster] : m_clusters)
        ok = cluster->onDeviceReset(restore, stream) && ok;
    if (m_defaultCluster != nullptr)
        ok = m_defaultCluster->onDeviceReset(restore, stream) && ok;
    // Released only after the last cluster, since each of them is handed the same stream.
    if (stream != nullptr)
        stream->release();
    return ok;
}

void DX8BlockManager::removeCluster(DX8BlockCluster* cluster)
{
    // The default cluster stays, open or not; a named one goes, and an open
    // bracket then has no cluster left to fill.
    if (cluster == m_defaultCluster)
        return;
    // Cleared before the release below, which may destroy the cluster. m_inCluster stays true, so
    // block creation tests both and refuses until the next beginBlockCluster.
    if (cluster == m_currentCluster)
        m_currentCluster = nullptr;
    auto it = m_clusters.find(cluster->getName());
    // The pointer is compared as well as the name, so a cluster no longer in the map can't remove
    // another one of the same name. Erasing comes before the release, so the map never holds a
    // pointer to a destroyed cluster.
    if (it != m_clusters.end() && it->second == cluster) {
        m_clusters.erase(it);
        cluster->release();
    }
}

void DX8BlockManager::releaseCluster(DX8BlockCluster* cluster, const char* errorText)
{
    // Detaching has to come first: if something else still holds the cluster, it lives on after
    // this release and must not call back into a manager that is gone.
    cluster->detachManager();
    int left = cluster->release();
    if (left != 0)
        DebugMessage(DTError, c_dx8BlockManagerSource, __LINE__) << errorText << left;
}

void DX8BlockManager::releaseBlockClusters()
{
    DebugMessage(DTDebug, c_dx8BlockManagerSource, __LINE__) << "releaseBlockClusters()";
    std::map<std::string, DX8BlockCluster*> clusters;
    // Emptying the member map first means that a removeCluster call arriving during the loop finds
    // nothing to erase, so the iteration stays valid and no cluster is released twice.
    clusters.swap(m_clusters);
    for (auto& [name, cluster] : clusters)
        releaseCluster(cluster, "block cluster release error:");
    if (m_defaultCluster != nullptr) {
        // The member becomes null before the release, so it never points to a destroyed cluster,
        // and a later beginBlockCluster with an empty name makes a new one.
        DX8BlockCluster* cluster = std::exchange(m_defaultCluster, nullptr);
        releaseCluster(cluster, "default block cluster release error:");
    }
    m_currentCluster = nullptr;
    m_inCluster = false;
}

} // namespace tovi::kov2::rend
