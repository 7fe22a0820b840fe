/*
 * Captured text: a cache that takes the quads of a static piece of text
 * once from the quad batch into a vertex block of its own (a slot) and draws
 * every filled slot each frame from there, so that list rows and long texts
 * are not built again every frame.
 *
 *     QuadOutputCache cache(8100, 12);     // 12 slots of 8,100 vertices (2,025 quads)
 *     cache.beginCapture();
 *     ... the row's glyphs through the batch ...
 *     int slot = cache.endCapture();       // -1: nothing captured, the quads draw with the batch
 *     ... every frame: cache.draw();
 *     cache.freeSlot(slot);                // when the row changes
 *
 * Free slots are handed out highest first; a freed slot is the next one out.
 * Without a device renderer a cache has no slots. Main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Core/RefPtr.h"

namespace tovi::kov2::rend {
class IndexBlock;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::menu {

class MenuTexture;

class QuadOutputCache {
public:
    QuadOutputCache(int verticesPerLine, int lines);
    ~QuadOutputCache();
    QuadOutputCache(const QuadOutputCache&) = delete;
    QuadOutputCache& operator=(const QuadOutputCache&) = delete;

    void beginCapture();
    // The slot the captured quads went to, or -1: a capture without a
    // texture or without quads stays in the batch; one that finds no free
    // slot, or more quads than a slot holds, is drawn from the batch now.
    int endCapture();
    // Every filled slot, in ascending order; does not flush the batch.
    void draw();
    // Gives a filled slot back; others are ignored.
    void freeSlot(int slot);
    void clear();

    int getLines() const { return m_lines; }
    int getFreeSlots() const { return int(m_availPos.size()); }
    // The quads one slot takes.
    int getQuadsPerSlot() const { return m_quadsPerLine; }

private:
    // The index block of the slots' size is shared by the caches of that size.
    void giveIndexBlockBack();
    // Draws what the capture left in the batch, outside the capture.
    static void drawFromBatch();

    std::map<int, int> m_captured;
    std::vector<int> m_availPos;
    std::vector<RefPtr<rend::VertexBlock>> m_vertexBlocks;
    std::vector<MenuTexture*> m_texture;
    int m_lines = 0;
    int m_verticesPerLine = 0;
    int m_quadsPerLine = 0;
    rend::IndexBlock* m_indexBlock = nullptr;
};

} // namespace tovi::kov2::menu
