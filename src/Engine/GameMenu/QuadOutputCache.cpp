/*
 * Captures batched quads into per-slot vertex blocks and redraws them from there each frame. A
 * capture starts by flushing the batch, lets the quads collect, then copies four of each quad's
 * six vertices into a free slot, since one index block of the repeating quad pattern restores both
 * triangles. A slot number indexes the vertex block and the texture alike, and moves between the
 * free list and the map of filled slots. Caches of equal slot size share the index block through a
 * counted, process-wide table.
 */
#include "Engine/GameMenu/QuadOutputCache.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::menu {

namespace {
namespace quadOutputCacheLocal {

using rend::States;

constexpr uint32_t c_slotBlockFlags = rend::BLSeparate;
constexpr uint32_t c_indexBlockFlags = rend::BLStatic;
// 16-bit indexes reach the first 16,384 quads of a block.
constexpr int c_maxQuadsPerSlot = 16384;
constexpr int c_indexesPerQuad = 6;
constexpr int c_verticesPerSlotQuad = 4;

// One index block of the quad pattern per slot size: the renderer refuses a
// draw whose index block names a vertex past the bound block, so a block of
// the largest pattern could not serve smaller slots.
struct SharedIndexBlock {
    // Holds the one reference that serves all users of this size; giveIndexBlockBack releases it
    // when the last user goes.
    rend::IndexBlock* block = nullptr;
    int users = 0;
};

std::map<int, SharedIndexBlock>& sharedIndexBlocks()
{
    static std::map<int, SharedIndexBlock> blocks;
    return blocks;
}

// A renderer that answers the null device interface counts as no renderer, so no blocks are
// requested from it.
bool hasDeviceRenderer()
{
    return rend::renderer != nullptr && rend::renderer->queryInterface(rend::IRenderer::c_iidNullDevice) == nullptr;
}

// (4k, 4k+1, 4k+2, 4k+2, 4k+3, 4k) for quad k: the corners 3, 0, 1 and 1, 2, 3.
void fillQuadPattern(rend::IndexBlock* block, int quads)
{
    void* data = nullptr;
    if (!block->lock(&data, 0, 0) || data == nullptr)
        return;
    auto* index = static_cast<uint16_t*>(data);
    for (int k = 0; k < quads; ++k) {
        // Quad 16383, the last one allowed, starts at 65532 and ends at 65535, the highest value a
        // uint16_t holds. One more quad would wrap to 0.
        const uint16_t first = uint16_t(c_verticesPerSlotQuad * k);
        const uint16_t pattern[c_indexesPerQuad] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                                   uint16_t(first + 2), uint16_t(first + 3), first};
        std::copy(pattern, pattern + c_indexesPerQuad, index + c_indexesPerQuad * k);
    }
    block->unlock();
}

// The fixed states a cache draws with: captured quads show their vertex
// colour where the texture's alpha lets them through.
void applyCacheStates()
{
    using namespace menuDevice;
    States::applyTextureFilter(0, c_filterPoint, c_filterPoint, c_mipNone);
    States::applyTextureFactor(c_opaqueWhite);
    // Adding the white factor saturates the texel's colour, so stage 1 is left with the vertex
    // colour: texel 0.3 + 1 clamps to 1, times diffuse 0.5 gives 0.5.
    States::applyColorCombine(0, c_opAdd, c_argTexture, c_argTextureFactor);
    States::applyColorCombine(1, c_opModulate, c_argCurrent, c_argDiffuse);
    // With blending off and the test passing alpha above 0, a pixel is either dropped or written
    // opaque, and only written ones reach the depth buffer.
    States::applyAlphaBlendEnable(false);
    States::applyAlphaTestEnable(true);
    States::applyAlphaTestFunc(c_compareGreater);
    States::applyAlphaTestRef(0);
    States::applyDepthWriteEnable(true);
    States::applyDepthBufferMode(c_depthBufferOn);
    States::applyDepthFunc(c_compareLess);
}

} // namespace quadOutputCacheLocal
} // namespace

using namespace quadOutputCacheLocal;

QuadOutputCache::QuadOutputCache(int verticesPerLine, int lines)
{
    // Leaves every list empty and the index block null, so draw() returns at once and a textured
    // capture falls back to the batch.
    if (!hasDeviceRenderer() || lines <= 0 || verticesPerLine <= 0)
        return;
    // 8100 vertices give 2025 quads; 70000 would give 17500 and are cut to 16384.
    m_quadsPerLine = std::min(verticesPerLine / c_verticesPerSlotQuad, c_maxQuadsPerSlot);
    rend::renderer->beginBlockCluster("QuadOutputCache", 0, 0, std::string());
    for (int i = 0; i < lines; ++i) {
        m_availPos.push_back(i);
        rend::VertexBlock* block =
            rend::renderer->createVertexBlock(c_slotBlockFlags, c_batchVertexFormat, uint32_t(verticesPerLine));
        if (block == nullptr)
            DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "newBlock") << "Failed to create vertex block";
        // A failed block still takes its entry, which keeps the three lists aligned by slot;
        // endCapture checks for the null.
        m_vertexBlocks.emplace_back(block);
        m_texture.push_back(nullptr);
    }
    SharedIndexBlock& shared = sharedIndexBlocks()[m_quadsPerLine];
    bool created = false;
    if (shared.block == nullptr && m_quadsPerLine > 0) {
        shared.block =
            rend::renderer->CreateIndexBlock(c_indexBlockFlags, false, uint32_t(m_quadsPerLine * c_indexesPerQuad));
        if (shared.block == nullptr)
            DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "m_indexBlock") << "No index block";
        created = shared.block != nullptr;
    }
    rend::renderer->endBlockCluster();
    for (RefPtr<rend::VertexBlock>& block : m_vertexBlocks) {
        void* data = nullptr;
        if (block && block->lock(&data, 0, 0))
            block->unlock(true);
    }
    // Filled only by the cache that created it; later caches of the same size find the pattern in
    // place.
    if (created)
        fillQuadPattern(shared.block, m_quadsPerLine);
    m_indexBlock = shared.block;
    // Counted only when there is a block, to match giveIndexBlockBack, which returns early without
    // one.
    if (m_indexBlock != nullptr)
        ++shared.users;
    m_lines = lines;
    m_verticesPerLine = verticesPerLine;
}

QuadOutputCache::~QuadOutputCache()
{
    m_vertexBlocks.clear();
    giveIndexBlockBack();
}

void QuadOutputCache::giveIndexBlockBack()
{
    if (m_indexBlock == nullptr)
        return;
    auto found = sharedIndexBlocks().find(m_quadsPerLine);
    // With two caches of one size, the first to go lowers users from 2 to 1 and the block stays;
    // the second reaches 0 and releases it.
    if (found != sharedIndexBlocks().end() && --found->second.users <= 0) {
        found->second.block->release();
        sharedIndexBlocks().erase(found);
    }
    m_indexBlock = nullptr;
}

void QuadOutputCache::beginCapture()
{
    QuadBatch& batch = QuadBatch::instance();
    if (batch.capturing)
        DebugMessage(DTError, c_menuTextureSource, __LINE__) << "beginCapture called twice";
    // Quads collected before the capture must be drawn now, or endCapture would copy them into the
    // slot too.
    batch.flush();
    batch.capturing = true;
}

void QuadOutputCache::drawFromBatch()
{
    QuadBatch& batch = QuadBatch::instance();
    // Cleared before the flush, because the batch only collects while capturing is set.
    batch.capturing = false;
    batch.flush();
}

// A slot is taken only once its block is locked, so each failing path leaves the free list and the
// filled slots as they were. All paths end the capture.
int QuadOutputCache::endCapture()
{
    QuadBatch& batch = QuadBatch::instance();
    if (!batch.capturing)
        DebugMessage(DTError, c_menuTextureSource, __LINE__) << "endCapture";
    if (batch.vertexCount == 0 || batch.texture == nullptr) {
        batch.capturing = false;
        return -1;
    }
    if (m_availPos.empty()) {
        DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "!m_availPos.empty()")
            << "No more available positions...  Used size: " << m_captured.size();
        drawFromBatch();
        return -1;
    }
    // Only looked at here; it leaves the free list after the lock succeeds.
    const int slot = m_availPos.back();
    if (slot >= m_lines)
        DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "ret < m_lines") << "Ret is out of bounds.. Ret: " << slot;
    if (slot >= int(m_texture.size()))
        DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "ret < m_texture.size()")
            << "Ret is out of bounds.. Ret: " << slot << " texsize:" << m_texture.size();
    const int quads = batch.vertexCount / c_verticesPerBatchQuad;
    rend::VertexBlock* block = slot < m_lines && slot < int(m_vertexBlocks.size()) && slot < int(m_texture.size())
                                   ? m_vertexBlocks[size_t(slot)].get()
                                   : nullptr;
    if (quads > m_quadsPerLine || block == nullptr) {
        // Nothing is written past the slot's block: the text draws from the batch.
        DebugMessage(DTAssert, c_menuTextureSource, __LINE__, "quads <= m_verticesPerLine / 4")
            << "Capture of " << quads << " quads, a slot holds " << m_quadsPerLine;
        drawFromBatch();
        return -1;
    }
    void* data = nullptr;
    if (!block->lock(&data, 0, 0) || data == nullptr) {
        drawFromBatch();
        return -1;
    }
    // A plain pointer that draw() uses every frame, so the texture must outlive the filled slot.
    m_texture[size_t(slot)] = batch.texture;
    m_availPos.pop_back();
    auto* out = static_cast<BatchVertex*>(data);
    const BatchVertex* in = batch.getVertices();
    // Of the six batch vertices of a quad, 0, 1, 2 and 4 are its corners 3, 0, 1, 2.
    for (int k = 0; k < quads; ++k) {
        const BatchVertex* quad = in + c_verticesPerBatchQuad * k;
        BatchVertex* corners = out + c_verticesPerSlotQuad * k;
        corners[0] = quad[0];
        corners[1] = quad[1];
        corners[2] = quad[2];
        corners[3] = quad[4];
    }
    block->unlock(true);
    // Keeps the batch's count, not the number stored: 10 quads are recorded as 60, though the
    // block holds 40 vertices. draw() divides by 3 to get 20 triangles.
    m_captured[slot] = batch.vertexCount;
    // Empties the batch so that the captured quads are not drawn a second time from there.
    batch.vertexCount = 0;
    batch.capturing = false;
    return slot;
}

void QuadOutputCache::draw()
{
    if (m_captured.empty() || m_indexBlock == nullptr || rend::renderer == nullptr)
        return;
    applyCacheStates();
    for (const auto& [slot, vertexCount] : m_captured) {
        rend::renderer->setVertexBlock(m_vertexBlocks[size_t(slot)].get(), 0);
        rend::renderer->setIndexBlock(m_indexBlock, 0);
        MenuTexture* texture = m_texture[size_t(slot)];
        // Loading comes first so that getTexture is asked after the texture had its chance to
        // load.
        if (texture != nullptr)
            texture->ensureLoaded();
        States::applyTexture(0, texture != nullptr ? texture->getTexture() : nullptr);
        rend::renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, vertexCount / 3);
    }
    markMenuStatesDirty();
}

void QuadOutputCache::freeSlot(int slot)
{
    // The lookup keeps a slot from entering the free list twice, which would hand it to two
    // captures.
    auto found = m_captured.find(slot);
    if (found == m_captured.end())
        return;
    m_availPos.push_back(slot);
    m_captured.erase(found);
}

void QuadOutputCache::clear()
{
    // freeSlot erases the entry, so the loop takes the first one afresh instead of advancing an
    // iterator.
    while (!m_captured.empty())
        freeSlot(m_captured.begin()->first);
}

} // namespace tovi::kov2::menu
