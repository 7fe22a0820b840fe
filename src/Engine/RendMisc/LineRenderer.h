/*
 * Debug lines in world space: one dynamic vertex block (position and diffuse
 * colour) made through the renderer, refilled and drawn as a line strip at
 * every call. Game code, the AI and the editor tools draw with it:
 *
 *     LineRenderer lines(2000, false);      // capacity in vertices
 *     lines.drawLine(from, to, 0xFFFF0000);
 *
 * Without a renderer, or when the renderer gives no block, it draws nothing.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {

class VertexBlock;

class LineRenderer {
public:
    // Vertex format of the block: position and diffuse colour.
    static constexpr uint32_t c_vertexFormat = 0x41;

    LineRenderer(uint32_t capacity, bool depthTest);
    ~LineRenderer();
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;

    void drawLine(const Vec3& from, const Vec3& to, uint32_t colour);
    // count - 1 connected lines; nothing for fewer than 2 points or more than the capacity.
    void drawLineStrip(uint32_t count, const Vec3* points, uint32_t colour);
    void drawLineStrip(const std::vector<Vec3>& points, uint32_t colour);

    uint32_t getCapacity() const { return m_capacity; }
    bool getDepthTest() const { return m_depthTest; }

private:
    uint32_t m_capacity;
    bool m_depthTest;
    VertexBlock* m_block = nullptr;
};

} // namespace tovi::kov2::rend
