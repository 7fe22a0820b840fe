/*
 * Screen quads: what nodes, effects and styles hand to the System's drawing
 * primitives. Positions are in menu units (the System's area is centred on
 * the origin), colours four floats 0 to 1 until the engine packs them.
 */
#pragma once

#include <cstdint>

namespace tovi::lumo {

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    float z = 0;

    Rect() = default;
    Rect(float x_, float y_, float w_, float h_, float z_ = 0) : x(x_), y(y_), w(w_), h(h_), z(z_) {}
    Rect(const float position[2], const float size[2], float depth)
        : x(position[0]), y(position[1]), w(size[0]), h(size[1]), z(depth)
    {
    }
};

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
};

// A default vertex is opaque white; its position is set by whoever builds it.
struct Vertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
};

// Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct Quad {
    Rect* clip = nullptr;
    uint8_t blendEnable = 1;
    int32_t srcBlend = 7;
    int32_t dstBlend = 8;
    // -1: leave the alpha test unchanged.
    int32_t alphaFunc = -1;
    // -1: no depth test or depth write.
    int32_t depthFunc = -1;
    uint8_t alphaRef = 0;
    Vertex corners[4];

    Quad(const Rect& rect, Rect* clipRect);
    Quad(const Rect& rect, Rect* clipRect, const Color& color);
    void setColor(const Color& color);
};

inline Quad::Quad(const Rect& rect, Rect* clipRect) : clip(clipRect)
{
    const float xs[4] = {rect.x, rect.x + rect.w, rect.x + rect.w, rect.x};
    const float ys[4] = {rect.y, rect.y, rect.y + rect.h, rect.y + rect.h};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = xs[i];
        corners[i].y = ys[i];
        corners[i].z = rect.z;
    }
}

inline Quad::Quad(const Rect& rect, Rect* clipRect, const Color& color) : Quad(rect, clipRect) { setColor(color); }

inline void Quad::setColor(const Color& color)
{
    for (Vertex& corner : corners) {
        corner.r = color.r;
        corner.g = color.g;
        corner.b = color.b;
        corner.a = color.a;
    }
}

} // namespace tovi::lumo
