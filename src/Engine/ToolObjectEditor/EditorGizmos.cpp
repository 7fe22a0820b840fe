/*
 * Builds the editor's shapes as lists of coloured vertices in plain memory and hands them to the
 * renderer. Each builder picks a primitive type through block() and appends points with add(); the
 * vertex order must suit that type, because primitiveCount derives the draw count from type and
 * size alone. drawGizmoBlock then places the finished block with a world matrix in a pushed state
 * frame. Blocks hold no link to the renderer, so they can be built before it exists.
 */
#include "Engine/ToolObjectEditor/EditorGizmos.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2 {

// A const array at namespace scope would be local to this file; the extern declaration in the
// header is what lets other files link to it.
const uint32_t c_gizmoHandleColours[4] = {c_gizmoRed, c_gizmoGreen, c_gizmoBlue, c_gizmoCyan};

namespace {

// drawGizmoBlock passes the vertex array to the renderer as raw bytes, so padding or an extra
// member would shift every vertex after the first.
static_assert(sizeof(GizmoVertex) == 16, "a gizmo vertex is a position and a colour");

// The arrow heads and the centre sphere of the Move gizmo.
constexpr float c_coneRadius = 0.1f;
constexpr float c_coneLength = 0.2f;
constexpr int c_coneBasePoints = 16;
constexpr int c_sphereRings = 8;
constexpr int c_sphereSegments = 16;
constexpr int c_ringPoints = 64;

void add(GizmoBlock& block, const Vec3& p, uint32_t colour) { block.vertices.push_back({p.x, p.y, p.z, colour}); }

GizmoBlock block(int32_t primitive)
{
    GizmoBlock made;
    made.primitive = primitive;
    return made;
}

Vec3 spherePoint(float latitude, float longitude, float radius)
{
    // The poles lie on the y axis: latitude 0 gives (0, radius, 0) and latitude pi gives (0,
    // -radius, 0), whatever the longitude.
    return Vec3(radius * std::sin(latitude) * std::cos(longitude), radius * std::cos(latitude),
                radius * std::sin(latitude) * std::sin(longitude));
}

} // namespace

Vec3 unitAxis(int axis)
{
    Vec3 v(0.0f, 0.0f, 0.0f);
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = 1.0f;
    return v;
}

int32_t GizmoBlock::primitiveCount() const
{
    // Leftover vertices are dropped by the integer division. A ring strip of 64 points makes 63
    // lines, and a cone fan of 17 vertices makes 15 triangles; strips and fans too short for one
    // primitive give 0 rather than a negative count.
    const auto n = int32_t(vertices.size());
    switch (primitive) {
    case rend::PTLineList:
        return n / 2;
    case rend::PTLineStrip:
        return n > 1 ? n - 1 : 0;
    case rend::PTTriangleList:
        return n / 3;
    case rend::PTTriangleStrip:
    case rend::PTTriangleFan:
        return n > 2 ? n - 2 : 0;
    default:
        return n;
    }
}

GizmoBlock crosshairBlock(uint32_t colour)
{
    GizmoBlock made = block(rend::PTLineList);
    add(made, Vec3(-1, 0, 0), colour);
    add(made, Vec3(1, 0, 0), colour);
    add(made, Vec3(0, -1, 0), colour);
    add(made, Vec3(0, 1, 0), colour);
    return made;
}

GizmoBlock boxCornerMarker(uint32_t colour)
{
    GizmoBlock made = block(rend::PTLineList);
    // Corner 5 has bits 0 and 2 set and so is (1, -1, 1); its x line runs to (0.8, -1, 1). Eight
    // corners with three lines each give 48 vertices.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 c((corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                     (corner & 4) != 0 ? 1.0f : -1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            Vec3 towards = c;
            (axis == 0 ? towards.x : axis == 1 ? towards.y : towards.z) *= 0.8f;
            add(made, c, colour);
            add(made, towards, colour);
        }
    }
    return made;
}

GizmoBlock squareOutline(uint32_t colour)
{
    GizmoBlock made = block(rend::PTLineStrip);
    for (const Vec3& p : {Vec3(1, 1, 0), Vec3(-1, 1, 0), Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0)})
        add(made, p, colour);
    return made;
}

GizmoBlock moveCone(int axis, uint32_t colour)
{
    GizmoBlock made = block(rend::PTTriangleFan);
    const Vec3 along = unitAxis(axis);
    // The next two axes in cyclic order span the base circle: for y (1) they are z and x.
    const Vec3 across = unitAxis((axis + 1) % 3);
    const Vec3 other = unitAxis((axis + 2) % 3);
    // The apex must come first, since a triangle fan joins its first vertex to each following
    // pair.
    add(made, along, colour);
    const Vec3 base = along * (1.0f - c_coneLength);
    // 2 pi / 15 apart: the sixteenth point closes the circle on the first.
    for (int k = 0; k < c_coneBasePoints; ++k) {
        const float angle = float(k) * 2.0f * c_pi / float(c_coneBasePoints - 1);
        add(made, base + (across * std::cos(angle) + other * std::sin(angle)) * c_coneRadius, colour);
    }
    return made;
}

GizmoBlock moveSphere(uint32_t colour)
{
    GizmoBlock made = block(rend::PTTriangleList);
    const float ring = c_pi / float(c_sphereRings - 1);
    const float segment = 2.0f * c_pi / float(c_sphereSegments - 1);
    for (int i = 0; i < c_sphereRings; ++i) {
        for (int j = 0; j < c_sphereSegments; ++j) {
            const float t0 = float(i) * ring, t1 = float(i + 1) * ring;
            const float p0 = float(j) * segment, p1 = float(j + 1) * segment;
            const Vec3 a = spherePoint(t0, p0, c_coneRadius), b = spherePoint(t1, p0, c_coneRadius);
            const Vec3 c = spherePoint(t1, p1, c_coneRadius), d = spherePoint(t0, p1, c_coneRadius);
            // The patch a, b, c, d is split along the diagonal a-c, six vertices for each of the 8
            // by 16 patches, 768 in all.
            for (const Vec3& p : {a, b, c, a, c, d})
                add(made, p, colour);
        }
    }
    return made;
}

GizmoBlock axisLine(int axis, uint32_t colour)
{
    GizmoBlock made = block(rend::PTLineList);
    add(made, Vec3(0, 0, 0), colour);
    add(made, unitAxis(axis), colour);
    return made;
}

GizmoBlock rotateRing(int axis, uint32_t colour)
{
    GizmoBlock made = block(rend::PTLineStrip);
    // The ring about x lies in the y-z plane, about y in z-x, about z (and
    // the camera ring) in x-y; the last point meets the first.
    const int a = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    const int b = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    for (int k = 0; k < c_ringPoints; ++k) {
        const float angle = float(k) * 2.0f * c_pi / float(c_ringPoints - 1);
        add(made, unitAxis(a) * std::cos(angle) + unitAxis(b) * std::sin(angle), colour);
    }
    return made;
}

GizmoBlock cubeBlock(const Vec3& centre, float halfSize, uint32_t colour)
{
    GizmoBlock made = block(rend::PTTriangleList);
    // Two triangles on each face; corner index bits give the signs of x, y, z.
    static const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    auto corner = [&](int index) {
        return centre + Vec3((index & 1) != 0 ? halfSize : -halfSize, (index & 2) != 0 ? halfSize : -halfSize,
                             (index & 4) != 0 ? halfSize : -halfSize);
    };
    // The first face, 1 3 7 5, has bit 0 set in every index and so is the +x side; it is split
    // into 1 3 7 and 1 7 5. The indices of a face must run round its edge, or the two triangles
    // would overlap instead of filling it. Six faces give 36 vertices.
    for (const auto& face : faces)
        for (int index : {face[0], face[1], face[2], face[0], face[2], face[3]})
            add(made, corner(index), colour);
    return made;
}

// The block is taken by value, so the caller's own keeps its colours.
GizmoBlock recoloured(GizmoBlock block, uint32_t colour)
{
    for (GizmoVertex& v : block.vertices)
        v.colour = colour;
    return block;
}

void drawGizmoBlock(const GizmoBlock& block, const Mat4& world)
{
    if (rend::renderer == nullptr || block.vertices.empty())
        return;
    using rend::States;
    // Before the states are bound there is no frame to push.
    const bool framed = States::getStackDepth() > 0;
    if (framed) {
        States::pushStates();
        // The world matrix reaches the draw only through the states, so it has no effect when no
        // frame could be pushed.
        States::setWorldMatrix(world);
    }
    rend::renderer->drawPrimitiveUser(block.primitive, block.primitiveCount(), GizmoBlock::c_vertexFormat,
                                      block.vertices.data());
    if (framed)
        States::popStates();
}

} // namespace tovi::kov2
