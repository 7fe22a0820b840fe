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
 * through the renderer, writes the world-space points into it and draws a
 * line strip through the render states, in a state frame of its own: the
 * world matrix is identity, the view and projection are whatever the caller
 * set (the frame sets them for each view and for its world-space overlays).
 * Without a renderer or a block nothing is drawn.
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

// A vertex of the lines' blocks, format 0x41: position and colour.
struct WorldLineVertex {
    float x, y, z;
    uint32_t colour;
};

class LineRenderer {
public:
    // Vertex format of the block: position and diffuse colour.
    static constexpr uint32_t c_vertexFormat = 0x41;
    // Screen-space lines of the statistics graphs: transformed position and colour.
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
};

} // namespace tovi::kov2::rend
