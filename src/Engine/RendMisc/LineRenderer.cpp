/*
 * Draws coloured world-space line strips at once, either from points given by the caller or from
 * points computed around a circle. Each renderer object gets its vertex block in its constructor,
 * and both kinds end in the same helper, which copies the points into the block, sets the states
 * and issues the draw. If no block could be made at construction, the object draws nothing for as
 * long as it lives.
 */
#include "Engine/RendMisc/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

using namespace stage;

namespace {

const char* const c_lineRendererSource = "Engine\\RendMisc\\LineRenderer";

static_assert(sizeof(ScreenLineVertex) == 20, "a screen vertex is four floats and a colour");
// The helper writes these structs straight into the locked block, so any padding would shift every
// vertex after the first.
static_assert(sizeof(WorldLineVertex) == 16, "a line vertex is three floats and a colour");

VertexBlock* createBlock(uint32_t vertexCount)
{
    if (renderer == nullptr) {
        DebugMessage(DTError, c_lineRendererSource, __LINE__) << "Renderer not initialized";
        return nullptr;
    }
    // The cluster is closed again whether or not the block was made; a null block is passed on and
    // handled when drawing.
    renderer->beginBlockCluster("", 0, 0, "");
    VertexBlock* block = renderer->createVertexBlock(BLDynamic, LineRenderer::c_vertexFormat, vertexCount);
    renderer->endBlockCluster();
    return block;
}

// Writes the strip into the block and draws its count - 1 lines in a state
// frame of their own; the caller has checked that it fits the block.
void drawWorldLineStrip(VertexBlock* block, uint32_t count, const Vec3* points, uint32_t colour, bool depthTest,
               bool depthAlways)
{
    // Refusing fewer than two points also keeps count - 1 from wrapping below zero.
    if (renderer == nullptr || block == nullptr || points == nullptr || count < 2)
        return;
    void* data = nullptr;
    // Only the bytes in use are locked, from the block's start, so each strip overwrites the last:
    // 10 points take 160 bytes.
    if (!block->lock(&data, 0, count * uint32_t(sizeof(WorldLineVertex))) || data == nullptr)
        return;
    auto* vertices = static_cast<WorldLineVertex*>(data);
    for (uint32_t i = 0; i < count; ++i)
        vertices[i] = {points[i].x, points[i].y, points[i].z, colour};
    block->unlock(true);
    // Before binding there is no frame to push: the lines then draw with
    // whatever the device has.
    const bool framed = States::getStackDepth() > 0;
    // The flag is taken once and tested again after the draw, so a push is matched by its pop and
    // the caller's states come back.
    if (framed) {
        States::pushStates();
        States::setWorldMatrix(Mat4::identity());
        // Stage 0 passes the vertex colour through and stage 1 is switched off, so a texture left
        // bound by earlier drawing does not tint the lines.
        States::setColorCombine(0, c_opSelectArg1, c_argDiffuse, 0);
        States::setColorCombine(1, c_opDisable, c_argTexture, 0);
        States::setLightingEnable(false);
        States::setDepthBufferMode(depthTest ? 1 : 0);
        if (depthAlways)
            States::setDepthFunc(c_compareAlways);
    }
    renderer->setVertexBlock(block, 0);
    renderer->drawPrimitive(PTLineStrip, 0, int32_t(count - 1));
    if (framed)
        States::popStates();
}

} // namespace

LineRenderer::LineRenderer(uint32_t capacity, bool depthTest) : m_capacity(capacity), m_depthTest(depthTest)
{
    m_block = createBlock(capacity);
}

LineRenderer::~LineRenderer()
{
    if (m_block != nullptr)
        m_block->release();
}

void LineRenderer::drawLine(const Vec3& from, const Vec3& to, uint32_t colour)
{
    const Vec3 points[2] = {from, to};
    drawLineStrip(2, points, colour);
}

// An empty vector arrives as count 0 and is turned away before its data pointer is read.
void LineRenderer::drawLineStrip(const std::vector<Vec3>& points, uint32_t colour)
{
    drawLineStrip(static_cast<uint32_t>(points.size()), points.data(), colour);
}

void LineRenderer::drawLineStrip(uint32_t count, const Vec3* points, uint32_t colour)
{
    // The block holds capacity vertices: a longer strip does not fit it.
    if (count < 2 || count > m_capacity)
        return;
    drawWorldLineStrip(m_block, count, points, colour, m_depthTest, false);
}

CircleRenderer::CircleRenderer(uint32_t segments, bool depthTest) : m_segments(segments), m_depthTest(depthTest)
{
    m_points.reserve(segments);
    // One vertex per point, so a circle fits its block exactly and drawCircle needs no capacity
    // check.
    m_block = createBlock(segments);
}

CircleRenderer::~CircleRenderer()
{
    if (m_block != nullptr)
        m_block->release();
}

std::vector<Vec3> CircleRenderer::circlePoints(const Vec3& normal, const Vec3& centre, float radius) const
{
    std::vector<Vec3> points;
    if (m_segments < 2)
        return points;
    Vec3 n = normal;
    n.normalize();
    // u and v span the circle's plane, both at right angles to the normal. For the normal (0, 1,
    // 0), u is (0, 0, 1) and v is (1, 0, 0), so the first point lies at centre + radius along z.
    const Vec3 u = cross(n, Vec3(-n.y, -n.z, -n.x));
    const Vec3 v = cross(n, u);
    for (uint32_t i = 0; i < m_segments; ++i) {
        // Dividing by the segments less one brings the last point back to the first and closes the
        // strip: 10 points stand 40 degrees apart, and i = 9 gives 6.283184, just short of a full
        // turn. Fewer than two points were refused above, so the divisor is at least 1.
        const float angle = std::clamp(6.283184f * float(i) / float(m_segments - 1), -1000.0f, 1000.0f);
        const float c = radius * std::cos(angle);
        const float s = radius * std::sin(angle);
        points.push_back(Vec3(centre.x + c * u.x + s * v.x, centre.y + c * u.y + s * v.y, centre.z + c * u.z + s * v.z));
    }
    return points;
}

void CircleRenderer::drawCircle(const Vec3& normal, const Vec3& centre, float radius, uint32_t colour)
{
    if (m_segments < 2)
        return;
    m_points = circlePoints(normal, centre, radius);
    // The last argument makes the depth comparison pass at every pixel, so world geometry does not
    // hide circles even with the depth test on.
    drawWorldLineStrip(m_block, uint32_t(m_points.size()), m_points.data(), colour, m_depthTest, true);
}

} // namespace tovi::kov2::rend
