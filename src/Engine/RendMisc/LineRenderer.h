/*
 * Debug lines and circles in world space. Game code, the AI and the editor
 * tools draw with them; each call draws at once:
 *
 *     LineRenderer lines(2000, false);      // capacity in vertices
 *     lines.drawLine(from, to, 0xFFFF0000);
 *     CircleRenderer circles(10, false);    // points per circle
 *     circles.drawCircle(up, centre, 0.2f, 0xFFFFFFFF);
 *
 * Each owns a dynamic vertex block (position and diffuse colour) made
 * through the renderer. The points go through the render view's view and
 * projection on the CPU and are handed to the renderer as screen-space
 * vertices of the current viewport; a segment behind the near plane is cut
 * at it. Without a renderer, or without a render view, nothing is drawn.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {

class VertexBlock;

// A screen-space vertex of format 0x44: transformed position and colour.
struct ScreenLineVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// Turns world-space strips into screen-space line lists through the render
// view and the renderer's viewport. Shared by the line and circle drawers.
class LineProjector {
public:
    explicit LineProjector(uint32_t capacity) { m_vertices.reserve(size_t(capacity) * 2); }
    // The visible parts of the strip's count - 1 segments; false without a view or renderer.
    bool project(uint32_t count, const Vec3* points, uint32_t colour);
    const std::vector<ScreenLineVertex>& vertices() const { return m_vertices; }
    // Hands the projected segments to the renderer as a line list.
    void draw() const;

private:
    std::vector<ScreenLineVertex> m_vertices;
};

class LineRenderer {
public:
    // Vertex format of the block: position and diffuse colour.
    static constexpr uint32_t c_vertexFormat = 0x41;
    // Format of what is handed to the renderer: transformed position and colour.
    static constexpr uint32_t c_screenFormat = 0x44;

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
    LineProjector m_projector;
};

class CircleRenderer {
public:
    // n points per circle; the first and the last nearly coincide.
    CircleRenderer(uint32_t segments, bool depthTest);
    ~CircleRenderer();
    CircleRenderer(const CircleRenderer&) = delete;
    CircleRenderer& operator=(const CircleRenderer&) = delete;

    // A circle in the plane through centre with the normal; nothing for fewer than 2 points.
    void drawCircle(const Vec3& normal, const Vec3& centre, float radius, uint32_t colour);
    // The points drawCircle draws, in order.
    std::vector<Vec3> circlePoints(const Vec3& normal, const Vec3& centre, float radius) const;

    uint32_t getSegments() const { return m_segments; }
    bool getDepthTest() const { return m_depthTest; }

private:
    uint32_t m_segments;
    bool m_depthTest;
    VertexBlock* m_block = nullptr;
    std::vector<Vec3> m_points;
    LineProjector m_projector;
};

} // namespace tovi::kov2::rend
