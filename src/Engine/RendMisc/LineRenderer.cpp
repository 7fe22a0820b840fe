#include "Engine/RendMisc/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_lineRendererSource = "Engine\\RendMisc\\LineRenderer";

static_assert(sizeof(ScreenLineVertex) == 20, "a screen vertex is four floats and a colour");

struct ClipPoint {
    float x, y, z, w;
};

ClipPoint toClip(const Vec3& p, const Mat4& m)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
            p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

ClipPoint lerp(const ClipPoint& a, const ClipPoint& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Depth 0 is the near plane: a clip z below it lies behind the camera side.
bool clipToNear(ClipPoint& a, ClipPoint& b)
{
    if (a.z < 0.0f && b.z < 0.0f)
        return false;
    if (a.z < 0.0f)
        a = lerp(a, b, a.z / (a.z - b.z));
    else if (b.z < 0.0f)
        b = lerp(b, a, b.z / (b.z - a.z));
    // A point on the camera's own plane cannot be divided by.
    return a.w > 1e-6f && b.w > 1e-6f;
}

ScreenLineVertex toScreen(const ClipPoint& c, const int32_t viewport[4], uint32_t colour)
{
    const float rhw = 1.0f / c.w;
    return {float(viewport[0]) + (c.x * rhw + 1.0f) * 0.5f * float(viewport[2]),
            float(viewport[1]) + (1.0f - c.y * rhw) * 0.5f * float(viewport[3]), c.z * rhw, rhw, colour};
}

VertexBlock* createBlock(uint32_t vertexCount)
{
    if (renderer == nullptr) {
        DebugMessage(DTError, c_lineRendererSource, __LINE__) << "Renderer not initialized";
        return nullptr;
    }
    renderer->beginBlockCluster("", 0, 0, "");
    VertexBlock* block = renderer->createVertexBlock(BLDynamic, LineRenderer::c_vertexFormat, vertexCount);
    renderer->endBlockCluster();
    return block;
}

} // namespace

bool LineProjector::project(uint32_t count, const Vec3* points, uint32_t colour)
{
    m_vertices.clear();
    if (renderer == nullptr || renderView == nullptr || points == nullptr)
        return false;
    Mat4 viewProjection;
    viewProjection.setProduct4x4(*renderView->getViewMatrix(), *renderView->getProjectionMatrix());
    int32_t viewport[4] = {0, 0, 0, 0};
    renderer->getViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    for (uint32_t i = 1; i < count; ++i) {
        ClipPoint a = toClip(points[i - 1], viewProjection);
        ClipPoint b = toClip(points[i], viewProjection);
        if (!clipToNear(a, b))
            continue;
        m_vertices.push_back(toScreen(a, viewport, colour));
        m_vertices.push_back(toScreen(b, viewport, colour));
    }
    return true;
}

void LineProjector::draw() const
{
    if (renderer == nullptr || m_vertices.size() < 2)
        return;
    renderer->drawPrimitiveUser(PTLineList, int32_t(m_vertices.size() / 2), LineRenderer::c_screenFormat,
                                m_vertices.data());
}

LineRenderer::LineRenderer(uint32_t capacity, bool depthTest)
    : m_capacity(capacity), m_depthTest(depthTest), m_projector(capacity)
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

void LineRenderer::drawLineStrip(const std::vector<Vec3>& points, uint32_t colour)
{
    drawLineStrip(static_cast<uint32_t>(points.size()), points.data(), colour);
}

void LineRenderer::drawLineStrip(uint32_t count, const Vec3* points, uint32_t colour)
{
    // The block holds capacity vertices: a longer strip does not fit it.
    if (count < 2 || count > m_capacity)
        return;
    if (m_projector.project(count, points, colour))
        m_projector.draw();
}

CircleRenderer::CircleRenderer(uint32_t segments, bool depthTest)
    : m_segments(segments), m_depthTest(depthTest), m_projector(segments)
{
    m_points.reserve(segments);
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
    const Vec3 u = cross(n, Vec3(-n.y, -n.z, -n.x));
    const Vec3 v = cross(n, u);
    for (uint32_t i = 0; i < m_segments; ++i) {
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
    if (m_projector.project(uint32_t(m_points.size()), m_points.data(), colour))
        m_projector.draw();
}

} // namespace tovi::kov2::rend
