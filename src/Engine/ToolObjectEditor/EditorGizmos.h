/*
 * The vertex blocks the object editor draws: the crosshair, the box-corner
 * markers, the rubber band and link squares, and the gizmos of the Move,
 * Rotate and Scale modes. A block is plain memory (position and colour per
 * vertex, format 0x41) with the primitive it is drawn as, so the editor holds
 * no device object that could outlive the renderer:
 *
 *     GizmoBlock ring = rotateRing(0, c_gizmoRed);      // about x, unit radius
 *     drawGizmoBlock(ring, gizmoMatrix);                 // world matrix of the draw
 *
 * Gizmos are built in unit space: the editor scales them with the distance
 * to the camera when it draws them.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

// ARGB colours of the gizmos: one per axis, the fourth handle, the
// highlighted part.
constexpr uint32_t c_gizmoRed = 0xFFFF0000u;
constexpr uint32_t c_gizmoGreen = 0xFF00FF00u;
constexpr uint32_t c_gizmoBlue = 0xFF0000FFu;
constexpr uint32_t c_gizmoCyan = 0xFF00FFFFu;
constexpr uint32_t c_gizmoYellow = 0xFFFFFF00u;
// The colours of the three axes and the fourth handle, in handle order.
extern const uint32_t c_gizmoHandleColours[4];

struct GizmoVertex {
    float x, y, z;
    uint32_t colour;
};

struct GizmoBlock {
    static constexpr uint32_t c_vertexFormat = 0x41;

    int32_t primitive = 0;
    std::vector<GizmoVertex> vertices;

    // The primitives the vertices make for the block's primitive type.
    int32_t primitiveCount() const;
};

// The unit point on axis 0 (x), 1 (y) or 2 (z).
Vec3 unitAxis(int axis);

// Two lines through the origin along x and y from -1 to 1.
GizmoBlock crosshairBlock(uint32_t colour);
// For each corner of the cube (+-1, +-1, +-1), three lines towards 0.8 times
// the corner along x, y and z; corner index bits 0, 1, 2 give the signs of
// x, y, z (negative when clear).
GizmoBlock boxCornerMarker(uint32_t colour);
// A line strip round the square through (+-1, +-1, 0).
GizmoBlock squareOutline(uint32_t colour);
// The Move gizmo: an arrow head (a fan of 17 vertices, apex at the unit axis
// point, a base circle of radius 0.1 at 0.8), the centre sphere (radius 0.1)
// and a line from the origin to the unit axis point.
GizmoBlock moveCone(int axis, uint32_t colour);
GizmoBlock moveSphere(uint32_t colour);
GizmoBlock axisLine(int axis, uint32_t colour);
// A line strip of 64 points on the unit circle about axis 0, 1 or 2; axis 3
// (the camera ring) lies in the x-y plane as the one about z.
GizmoBlock rotateRing(int axis, uint32_t colour);
// A solid cube of the half size about the centre.
GizmoBlock cubeBlock(const Vec3& centre, float halfSize, uint32_t colour);
// Every vertex in one colour (a highlighted set from a normal one).
GizmoBlock recoloured(GizmoBlock block, uint32_t colour);

// Draws the block with the world matrix in a state frame of its own;
// nothing without a renderer or vertices.
void drawGizmoBlock(const GizmoBlock& block, const Mat4& world);

} // namespace tovi::kov2
