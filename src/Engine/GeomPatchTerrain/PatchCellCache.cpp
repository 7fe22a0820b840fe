/*
 * Lends renderer blocks to terrain cells at one level of detail and reuses them once a cell has
 * gone unused for long enough. fetch finds or takes a record for a cell, fill writes vertices and
 * corners into its blocks, and draw submits them, in that order. The records form a linked list
 * from least to most recently used, and ages are measured by comparing each record's stamp with
 * m_frame. Cell and record point at each other through cell->records[m_level] and record->cell, a
 * link that bind maintains.
 */
#include "Engine/GeomPatchTerrain/PatchCellCache.h"

#include <algorithm>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/GeomPatchTerrain/PatchCellGeometry.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchCellCacheSource = "Engine\\GeomPatchTerrain\\PatchCellCache";

// Cluster names run on across all caches.
int32_t s_clusterNumber = 0;

// Detail coordinates beyond this mean the offsets went wrong.
constexpr float c_detailLimit = 40.0f;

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
        // BlockPair holds raw pointers and has no destructor of its own, so the references kept by
        // createPair are given back here.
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
    // The cluster is closed before the null checks so that a failed creation cannot leave it open.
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
    // New records go to the head, where allocate looks first. Their stamp is 0 and m_frame starts
    // at 6, so 0 + 5 < 6 makes an initial record available from the first frame.
    record->next = m_head;
    if (m_head != nullptr)
        m_head->previous = record;
    m_head = record;
    if (m_tail == nullptr)
        m_tail = record;
    return record;
}

void PatchCellCache::unlink(Record* record)
{
    if (record->previous != nullptr)
        record->previous->next = record->next;
    else
        m_head = record->next;
    if (record->next != nullptr)
        record->next->previous = record->previous;
    else
        m_tail = record->previous;
    // touch relies on next being null here, because it appends the record as the new tail without
    // setting next itself.
    record->previous = record->next = nullptr;
}

void PatchCellCache::touch(Record* record)
{
    if (record->stamp == m_frame)
        return;
    record->stamp = m_frame;
    // Least recently used at the head, so the tail takes the latest.
    unlink(record);
    record->previous = m_tail;
    if (m_tail != nullptr)
        m_tail->next = record;
    m_tail = record;
    // The head is null at this point when the record was the only one in the list and unlink has
    // just emptied it.
    if (m_head == nullptr)
        m_head = record;
}

PatchCellCache::Record* PatchCellCache::allocate()
{
    // Checking the head is enough, since it has the oldest stamp. At frame 20 a head stamped 14
    // may be taken (19 < 20), while one stamped 15 may not. Otherwise a new record is made,
    // without blocks if the cache cannot grow or the renderer makes none.
    if (m_head != nullptr && m_head->stamp + c_keepFrames < m_frame)
        return m_head;
    BlockPair* pair = m_growable ? createPair() : nullptr;
    return createRecord(pair);
}

void PatchCellCache::bind(Record* record, PatchCell* cell, int32_t cellX, int32_t cellZ)
{
    if (record->cell != cell) {
        // Only the slot that still names this record is cleared: the old
        // cell may have taken another record since.
        if (record->cell != nullptr && record->cell->records[m_level] == record)
            record->cell->records[m_level] = nullptr;
        cell->records[m_level] = record;
        record->cell = cell;
    }
    cell->records[m_level] = record;
    // Clearing geometry forces the next fill to rewrite the vertices, which depend on the cell's
    // position. cornerGeometry is left alone because the index block still holds the same corners.
    record->geometry = nullptr;
    record->triangleCount = 0;
    record->cellX = cellX;
    record->cellZ = cellZ;
    record->level = m_level;
}

PatchCellCache::Record* PatchCellCache::fetch(PatchCell* cell, int32_t cellX, int32_t cellZ)
{
    Record* r = cell->records[m_level];
    cell->currentLevel = m_level;
    if (r != nullptr && r->cell == cell && r->cellX == cellX && r->cellZ == cellZ) {
        touch(r);
        return r;
    }
    // The cell's own record is reused for another wrapped position only once it is more than
    // c_keepFrames old. A recent one may still be needed for the other copy, so allocate supplies
    // a different record and the cell's slot then names that one.
    Record* taken = r == nullptr || r->stamp + c_keepFrames >= m_frame ? allocate() : r;
    bind(taken, cell, cellX, cellZ);
    touch(taken);
    return taken;
}

bool PatchCellCache::fill(Record* record, const PatchCellGeometry* geometry, uint32_t cellMask, int32_t originX,
                          int32_t originZ, float detailTexScale, IHeightMap* heights)
{
    if (record->pair == nullptr)
        return false;
    // The geometry pointer alone decides whether to rewrite: a different origin, detail scale or
    // height does not refresh a record that already holds this geometry.
    if (geometry == record->geometry)
        return true;
    // Reset before any work, so that each failing return below leaves a record that draw refuses
    // and the next fill tries again.
    record->triangleCount = 0;
    record->geometry = nullptr;
    const std::vector<uint16_t>& vertices = geometry->getVertices();
    const std::vector<uint16_t>& corners = geometry->getCorners();
    if (vertices.empty() || corners.empty() || heights == nullptr)
        return false;
    const int32_t storedX = record->cellX & static_cast<int32_t>(cellMask);
    const int32_t storedZ = record->cellZ & static_cast<int32_t>(cellMask);
    // Heights are read at the masked cell, and the wrap moves the vertices to where the cell was
    // visited. With a mask of 63, cell 66 is stored as 2 and wrapX is 1024, so grid column 5 reads
    // sample 37 and is placed at x 1061. Cell -1 is stored as 63 with wrapX -1024.
    const float wrapX = static_cast<float>((record->cellX - storedX) * 16);
    const float wrapZ = static_cast<float>((record->cellZ - storedZ) * 16);
    // The detail coordinates start near 0 in every cell, so they stay small
    // wherever the cell lies.
    float minX = 999999.0f, maxX = -999999.0f, minZ = 999999.0f, maxZ = -999999.0f;
    for (uint16_t v : vertices) {
        float dx = detailTexScale * (wrapX + static_cast<float>(storedX * 16 + (v >> 8)));
        float dz = detailTexScale * (wrapZ + static_cast<float>(storedZ * 16 + (v & 0xFF)));
        minX = std::min(minX, dx), maxX = std::max(maxX, dx);
        minZ = std::min(minZ, dz), maxZ = std::max(maxZ, dz);
    }
    if (maxX * minX < 0.0f || maxZ * minZ < 0.0f)
        DebugMessage(DTError, c_patchCellCacheSource, 319) << "algorithm error, must fix!";
    // The edge nearer to 0 is subtracted. With a detail scale of 1, cell 2 spans 32 to 48 and
    // becomes 0 to 16, while cell -1 spans -16 to 0 and stays so.
    const float offsetX = minX < 0.0f ? maxX : minX;
    const float offsetZ = minZ < 0.0f ? maxZ : minZ;
    const float inversePatch = 1.0f / 64.0f;
    std::vector<float>& out = m_fillVertices;
    out.resize(vertices.size() * 7);
    float* at = out.data();
    for (uint16_t v : vertices) {
        int32_t sx = storedX * 16 + (v >> 8);
        int32_t sz = storedZ * 16 + (v & 0xFF);
        float s1 = detailTexScale * (wrapX + static_cast<float>(sx)) - offsetX;
        float t1 = detailTexScale * (wrapZ + static_cast<float>(sz)) - offsetZ;
        // A cell spans 16 samples, so the limit of 40 is passed once the detail scale exceeds 2.5.
        // This just logs; the vertex is still written.
        if (!(s1 >= -c_detailLimit && s1 <= c_detailLimit))
            DebugMessage(DTError, c_patchCellCacheSource, 349)
                << "f1 value:" << s1 << " f1Before:" << s1 + offsetX << " xCellWrap:" << storedX << " CELL_SIZE:" << 16;
        if (!(t1 >= -c_detailLimit && t1 <= c_detailLimit))
            DebugMessage(DTError, c_patchCellCacheSource, 353) << "f2 value:" << t1;
        // Seven floats make the 28 bytes of c_vertexBytes: position, patch coordinates, detail
        // coordinates. The order must match c_vertexFormat.
        at[0] = wrapX + static_cast<float>(sx);
        at[1] = static_cast<float>(heights->getSample(sx, sz));
        at[2] = wrapZ + static_cast<float>(sz);
        // Uses the masked sample, not the wrapped position, so the origin must be in masked sample
        // units too. With origin 64, sample 80 gives 16 / 64 = 0.25.
        at[3] = static_cast<float>(sx - originX) * inversePatch;
        at[4] = static_cast<float>(sz - originZ) * inversePatch;
        at[5] = s1;
        at[6] = t1;
        at += 7;
    }
    if (!record->pair->vertexBlock->write(out.data(), 0, static_cast<uint32_t>(out.size() * sizeof(float))))
        return false;
    if (record->cornerGeometry != geometry) {
        // Forgotten before the write, so that a failed write is not later mistaken for valid
        // corners.
        record->cornerGeometry = nullptr;
        if (!record->pair->indexBlock->write(corners.data(), 0, static_cast<uint32_t>(corners.size() * 2)))
            return false;
        record->cornerGeometry = geometry;
    }
    record->triangleCount = static_cast<int32_t>(corners.size() / 3);
    record->geometry = geometry;
    return true;
}

bool PatchCellCache::draw(Record* record)
{
    if (record->pair == nullptr || record->triangleCount == 0 || m_renderer == nullptr)
        return false;
    m_renderer->setVertexBlock(record->pair->vertexBlock, 0);
    m_renderer->setIndexBlock(record->pair->indexBlock, 0);
    m_renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, record->triangleCount);
    return true;
}

} // namespace tovi::kov2::geom
