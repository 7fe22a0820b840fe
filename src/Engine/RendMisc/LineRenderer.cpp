#include "Engine/RendMisc/LineRenderer.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_lineRendererSource = "Engine\\RendMisc\\LineRenderer";

// One vertex of format 0x41.
struct LineVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(LineVertex) == 16, "a line vertex is position and colour");

} // namespace

LineRenderer::LineRenderer(uint32_t capacity, bool depthTest) : m_capacity(capacity), m_depthTest(depthTest)
{
    if (renderer == nullptr) {
        DebugMessage(DTError, c_lineRendererSource, __LINE__) << "Renderer not initialized";
        return;
    }
    renderer->beginBlockCluster("", 0, 0, "");
    m_block = renderer->createVertexBlock(BLDynamic, c_vertexFormat, capacity);
    renderer->endBlockCluster();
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
    // The block holds capacity vertices: a longer strip would write past it.
    if (m_block == nullptr || renderer == nullptr || count < 2 || count > m_capacity)
        return;
    void* data = nullptr;
    if (!m_block->lock(&data, 0, 0) || data == nullptr)
        return;
    auto* vertex = static_cast<LineVertex*>(data);
    for (uint32_t i = 0; i < count; ++i)
        vertex[i] = {points[i].x, points[i].y, points[i].z, colour};
    m_block->unlock(true);
    renderer->setVertexBlock(m_block, 0);
    renderer->drawPrimitive(PTLineStrip, 0, static_cast<int32_t>(count - 1));
}

} // namespace tovi::kov2::rend
