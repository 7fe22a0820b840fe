/*
 * Groups vertex and index blocks with the mappers whose buffers they share, and finds a mapper
 * with room for each new block. A lookup that returns null tells the manager to make a mapper and
 * add it here. The cluster owns its mappers and releases them when it is destroyed, but it only
 * lists its blocks, so each block has to be removed before it dies. Removing the last one makes
 * the cluster ask its manager to drop it.
 */
#include "Engine/RendPCDX8/DX8BlockCluster.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/RendPCDX8/DX8BlockInterfaces.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_dx8BlockClusterSource = "Engine\\RendPCDX8\\DX8BlockCluster";

template <class T>
void eraseFirst(std::vector<T*>& list, T* item)
{
    // An item that isn't listed is ignored, and of duplicates only the first goes. The order of
    // the others is kept.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// The cluster holds the only reference to each mapper; one left over means
// something else still uses it.
template <class Mapper>
void releaseMapper(Mapper* mapper, const char* errorText)
{
    int left = mapper->release();
    if (left != 0)
        DebugMessage(DTError, c_dx8BlockClusterSource, __LINE__) << errorText << left;
}

} // namespace

DX8BlockCluster::DX8BlockCluster(DX8BlockManager* manager, const std::string& name, uint32_t staticVertexBytes,
                                 uint32_t staticIndexBytes, const std::string& second)
    : m_manager(manager), m_name(name), m_second(second), m_staticVertexBufferSize(staticVertexBytes),
      m_staticIndexBufferSize(staticIndexBytes)
{
}

DX8BlockCluster::~DX8BlockCluster()
{
    // Vertex mappers are released in the order their formats first appeared, not in the map's
    // numeric order. Each format stands in this list once, so no mapper is released twice.
    for (uint32_t format : m_formatOrder)
        for (IDX8VertexBlockMapper* mapper : m_vertexMappers[format])
            releaseMapper(mapper, "vertexBlockMapper release error:");
    for (auto& list : m_indexMappers)
        for (IDX8IndexBlockMapper* mapper : list)
            releaseMapper(mapper, "indexBlockMapper release error:");
    m_staticVertexBufferSize = 0;
    m_staticIndexBufferSize = 0;
}

IBase* DX8BlockCluster::queryInterface(uint32_t iid)
{
    // The pointer is returned without a new reference being taken here.
    if (iid == c_iid || iid == c_iidAlt)
        return this;
    return RefCounted<IBase>::queryInterface(iid);
}

void DX8BlockCluster::addVertexBlock(IDX8VertexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTAssert, c_dx8BlockClusterSource, __LINE__, "pVertexBlock!=0");
        return;
    }
    // The raw pointer takes no reference, so the list alone does not keep the block alive.
    m_vertexBlocks.push_back(block);
}

void DX8BlockCluster::addIndexBlock(IDX8IndexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTAssert, c_dx8BlockClusterSource, __LINE__, "pIndexBlock!=0");
        return;
    }
    m_indexBlocks.push_back(block);
}

void DX8BlockCluster::removeVertexBlock(IDX8VertexBlock* block)
{
    eraseFirst(m_vertexBlocks, block);
    removeIfEmpty();
}

void DX8BlockCluster::removeIndexBlock(IDX8IndexBlock* block)
{
    eraseFirst(m_indexBlocks, block);
    removeIfEmpty();
}

void DX8BlockCluster::removeIfEmpty()
{
    // Both lists must be empty: a cluster with index blocks left survives the loss of its last
    // vertex block. m_manager is null once the manager has detached itself.
    if (m_vertexBlocks.empty() && m_indexBlocks.empty() && m_manager != nullptr)
        m_manager->removeCluster(this);
}

bool DX8BlockCluster::onDeviceReset(bool restore, IStream* stream)
{
    bool ok = true;
    for (auto& [format, list] : m_vertexMappers)
        for (IDX8VertexBlockMapper* mapper : list)
            ok = mapper->onDeviceReset(restore, stream) && ok;
    for (auto& list : m_indexMappers)
        for (IDX8IndexBlockMapper* mapper : list)
            ok = mapper->onDeviceReset(restore, stream) && ok;
    return ok;
}

IDX8VertexBlockMapper* DX8BlockCluster::getVertexBlockMapper(IDX8VertexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTDebug, c_dx8BlockClusterSource, __LINE__) << "getVertexBlockMapper: invalid param.";
        return nullptr;
    }
    // The first mapper that fits wins. A static block needing 640 bytes skips a mapper with 512
    // free and takes the next one with 4096, provided the whole flag word is equal and the mapper
    // is open.
    uint32_t need = block->getDeviceSize();
    uint32_t flags = block->getFlags();
    auto it = m_vertexMappers.find(block->getVertexFormat());
    if (it == m_vertexMappers.end())
        return nullptr;
    for (IDX8VertexBlockMapper* mapper : it->second) {
        if (mapper->isClosed())
            continue;
        // A dynamic buffer takes fresh room at every lock: its free bytes mean nothing.
        uint32_t free = (flags & BLDynamic) ? 0 : mapper->getFreeBytes();
        if (mapper->getFlags() != flags)
            continue;
        if (flags & BLSeparate)
            return nullptr; // each separate block gets a buffer of its own
        // Static and plain-memory blocks need enough free bytes. A dynamic block joins whatever
        // its size, so dynamic blocks of one format and flag word can share a mapper.
        if (((flags & BLStatic) && free >= need) || (flags & BLDynamic) || ((flags & BLSysMem) && free >= need))
            return mapper;
    }
    return nullptr;
}

IDX8IndexBlockMapper* DX8BlockCluster::getIndexBlockMapper(IDX8IndexBlock* block)
{
    if (block == nullptr) {
        DebugMessage(DTDebug, c_dx8BlockClusterSource, __LINE__) << "getIndexBlockMapper: invalid param.";
        return nullptr;
    }
    uint32_t need = block->getSizeBytes();
    uint32_t flags = block->getFlags();
    // Here the free bytes count for every kind of block, dynamic ones included, and the index
    // width selects the list, so 16-bit and 32-bit values never share a buffer.
    for (IDX8IndexBlockMapper* mapper : m_indexMappers[block->is32Bit() ? 1 : 0])
        if (!mapper->isClosed() && mapper->getFreeBytes() >= need && mapper->getFlags() == flags)
            return mapper;
    return nullptr;
}

void DX8BlockCluster::addVertexBlockMapper(IDX8VertexBlockMapper* mapper)
{
    uint32_t format = mapper->getVertexFormat();
    // try_emplace reports a creation only for the first mapper of a format. That keeps
    // m_formatOrder free of duplicates, which the destructor depends on.
    auto [it, created] = m_vertexMappers.try_emplace(format);
    if (created)
        m_formatOrder.push_back(format);
    it->second.push_back(mapper);
}

void DX8BlockCluster::addIndexBlockMapper(IDX8IndexBlockMapper* mapper)
{
    m_indexMappers[mapper->is32Bit() ? 1 : 0].push_back(mapper);
}

} // namespace tovi::kov2::rend
