/*
 * The tools that turn object geometry into obstacle lines for map
 * generation: an integer line tracer (Bresenham) that hands each point to a
 * plotter, the brush plotter that draws into a bit picture with a vehicle's
 * footprint, a per-object debug picture of bytes that can be saved and
 * looked at, and the two cuts: a triangle with a horizontal plane, and two
 * triangles with each other.
 *
 *     Vec3 a, b;
 *     if (cutTriangleAtHeight(v0, v1, v2, 0.5f, a, b))
 *         drawSegment(mapBuffer, matrix.transformPoint(a), matrix.transformPoint(b), &footprint, true);
 *
 * Pictures are in map units, one pixel per unit. Points outside a picture
 * are never written.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BitImage;

class LinePlotter {
public:
    virtual ~LinePlotter() = default;
    // False stops the line.
    virtual bool plot(int32_t x, int32_t z) = 0;
};

// Plots the integer line from (x0, z0) to (x1, z1), both ends included, one
// point per step of the longer axis.
void traceLine(LinePlotter* plotter, int32_t x0, int32_t z0, int32_t x1, int32_t z1);

// Sets (value true) or clears target pixels: the brush's set pixels centred
// on each point, or the single point without a brush (a brush below 2 by 2
// pixels counts as none).
class BrushPlotter : public LinePlotter {
public:
    BrushPlotter(BitImage& target, const BitImage* brush, bool value);
    bool plot(int32_t x, int32_t z) override;

private:
    BitImage& m_target;
    const BitImage* m_brush;
    bool m_value;
};

// Draws a world-space segment (x and z, rounded to map units) into a map
// buffer of the map's size with the brush.
void drawSegment(BitImage& mapBuffer, const kov2::Vec3& start, const kov2::Vec3& end, const BitImage* brush,
                 bool value);

// A square byte picture over an object's horizontal box, for looking at
// what the generation cut: side the smallest power of two above the box's
// larger extent.
class DebugPicture {
public:
    DebugPicture(const kov2::Vec3& boxMin, const kov2::Vec3& boxMax);

    // Pen true writes 127, false 0. Ends in the object's frame.
    void drawLine(const kov2::Vec3& start, const kov2::Vec3& end, bool pen);
    // Writes the picture to prefix + "ObjectImages/" + name + "8BitPow2.raw";
    // false when the file cannot be written.
    bool save(const std::string& prefix, const std::string& name) const;

    int32_t getPitch() const { return m_pitch; }
    const std::vector<uint8_t>& getBuffer() const { return m_buffer; }

private:
    int32_t m_pitch;
    float m_originX;
    float m_originZ;
    std::vector<uint8_t> m_buffer;
};

// The segment where the triangle crosses the plane y = height; false when it
// does not (or only touches it at one point of one edge).
bool cutTriangleAtHeight(const kov2::Vec3& a, const kov2::Vec3& b, const kov2::Vec3& c, float height,
                         kov2::Vec3& start, kov2::Vec3& end);

// A triangle with its plane: unit normal n and constant d, n . p + d = 0.
struct PlaneTriangle {
    kov2::Vec3 vertices[3];
    kov2::Vec3 normal;
    float distance = 0.0f;

    PlaneTriangle() = default;
    // The plane from the vertices (normal (b - a) x (c - a), normalised).
    PlaneTriangle(const kov2::Vec3& a, const kov2::Vec3& b, const kov2::Vec3& c);
};

// The segment two triangles share; false for parallel triangles or when
// their stretches along the common line do not overlap.
bool intersectTriangles(const PlaneTriangle& first, const PlaneTriangle& second, kov2::Vec3& start,
                        kov2::Vec3& end);

} // namespace tovi::tw
