#include "Engine/GeomPatchTerrain/PatchCellCache.h"

#include <string>

#include "Engine/GeomPatchTerrain/PatchCellGeometry.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::geom {

namespace {

// Cluster names run on across all caches.
int32_t s_clusterNumber = 0;

} // namespace

PatchCellCache::PatchCellCache(rend::IRenderer* renderer, bool growable, int32_t initialPairs, int32_t level)
    : m_renderer(renderer), m_growable(growable), m_level(level)
{
    // A renderer that makes no blocks makes none on the next try either.
    for (int32_t i = 0; i < initialPairs; ++i) {
        BlockPair* pair = createPair();
        if (pair == nullptr)
            break;
        createRecord(pair);
    }
}

PatchCellCache::~PatchCellCache()
{
    m_records.clear();
    for (auto& pair : m_pairs) {
        pair->vertexBlock->release();
        pair->indexBlock->release();
    }
}

PatchCellCache::BlockPair* PatchCellCache::createPair()
{
    if (m_renderer == nullptr)
        return nullptr;
    uint32_t vertices = static_cast<uint32_t>(PatchCellGeometry::c_maxVertices[m_level]);
    uint32_t corners = static_cast<uint32_t>(PatchCellGeometry::c_maxCorners[m_level]);
    m_renderer->beginBlockCluster("tb:" + std::to_string(s_clusterNumber++), 0, 0, "");
    rend::VertexBlock* vertexBlock = m_renderer->createVertexBlock(rend::BLSeparate, c_vertexFormat, vertices);
    rend::IndexBlock* indexBlock = m_renderer->CreateIndexBlock(rend::BLSeparate, false, corners);
    m_renderer->endBlockCluster();
    // A renderer without a device makes no blocks: such a pair would only be
    // locked and drawn through null pointers.
    if (vertexBlock == nullptr || indexBlock == nullptr) {
        if (vertexBlock != nullptr)
            vertexBlock->release();
        if (indexBlock != nullptr)
            indexBlock->release();
        return nullptr;
    }
    void* data = nullptr;
    if (vertexBlock->lock(&data, 0, 0))
        vertexBlock->unlock(false);
    if (indexBlock->lock(&data, 0, 0))
        indexBlock->unlock();
    m_pairs.push_back(std::make_unique<BlockPair>(BlockPair{vertexBlock, indexBlock}));
    return m_pairs.back().get();
}

PatchCellCache::Record* PatchCellCache::createRecord(BlockPair* pair)
{
    m_records.push_back(std::make_unique<Record>());
    Record* record = m_records.back().get();
    record->pair = pair;
    record->level = m_level;
    record->next = m_head;
    if (m_head != nullptr)
        m_head->previous = record;
    m_head = record;
    if (m_tail == nullptr)
        m_tail = record;
    return record;
}

} // namespace tovi::kov2::geom
