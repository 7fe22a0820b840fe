/*
 * Draws a textured rectangle over the viewport as six pre-transformed vertices in a dynamic vertex
 * block. The position and size setters only record the new value and raise m_geometryChanged.
 * rebuild, called by the constructor and by draw, turns the fractions into pixels when that flag
 * is up or the renderer's viewport differs from the remembered one. When a state stack exists,
 * draw sets its render states between a push and a pop, so they don't outlast the call.
 */
#include "Engine/RendMisc/OverlayTexture.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/BlendMode.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

using namespace stage;

namespace {

const char* const c_overlayTextureSource = "Engine\\RendMisc\\OverlayTexture";
constexpr uint32_t c_overlayVertices = 6;
// Four position floats and two texture floats make 6 × 4 = 24 bytes; padding would misplace the
// vertices after the first.
static_assert(sizeof(OverlayVertex) == 24, "a pre-transformed vertex with one texture pair");

} // namespace

OverlayTexture::OverlayTexture(ITexture* texture, Pair position, Pair size, int blendMode, float alpha)
    : m_texture(texture), m_position(position), m_size(size), m_blendMode(blendMode), m_alpha(alpha)
{
    rebuild();
}

OverlayTexture::~OverlayTexture()
{
    if (m_vertexBlock != nullptr)
        m_vertexBlock->release();
}

void OverlayTexture::setPosition(Pair position)
{
    if (position == m_position)
        return;
    m_position = position;
    m_geometryChanged = true;
}

void OverlayTexture::setSize(Pair size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_geometryChanged = true;
}

void OverlayTexture::rebuild()
{
    if (renderer == nullptr)
        return;
    if (m_vertexBlock == nullptr) {
        renderer->beginBlockCluster("", 0, 0, "");
        m_vertexBlock = renderer->createVertexBlock(BLDynamic, c_vertexFormat, c_overlayVertices);
        // Closed before the null check, so a failed creation leaves no cluster open. The next
        // rebuild tries again.
        renderer->endBlockCluster();
        if (m_vertexBlock == nullptr) {
            DebugMessage(DTAssert, c_overlayTextureSource, __LINE__, "m_vertexBlock")
                << "OverlayTexture: couldn't create vertex block";
            return;
        }
    }
    int32_t viewport[4] = {0, 0, 0, 0};
    renderer->getViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    const bool sameViewport = std::equal(viewport, viewport + 4, m_viewport);
    // m_viewport starts as zeros, so m_geometryChanged starts raised to force the first write even
    // if the renderer reports zeros too.
    if (!m_geometryChanged && sameViewport)
        return;
    m_geometryChanged = false;
    std::copy(viewport, viewport + 4, m_viewport);
    const float vx = float(viewport[0]), vy = float(viewport[1]);
    const float vw = float(viewport[2]), vh = float(viewport[3]);
    // A viewport of 800 by 600 at 100, 0 with position {0, 0} and size {1, 0.3} gives left 100,
    // right 900, top 0 and bottom 180.
    const float left = vx + m_position.first * vw, right = vx + (m_position.first + m_size.first) * vw;
    const float top = vy + m_position.second * vh, bottom = vy + (m_position.second + m_size.second) * vh;
    void* data = nullptr;
    if (!m_vertexBlock->lock(&data, 0, 0) || data == nullptr)
        return;
    // Two triangles without an index block, so the corners on the shared diagonal appear twice.
    const OverlayVertex quad[c_overlayVertices] = {
        {left, top, 0.0f, 1.0f, 0.0f, 0.0f},     {right, top, 0.0f, 1.0f, 1.0f, 0.0f},
        {right, bottom, 0.0f, 1.0f, 1.0f, 1.0f}, {right, bottom, 0.0f, 1.0f, 1.0f, 1.0f},
        {left, bottom, 0.0f, 1.0f, 0.0f, 1.0f},  {left, top, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    std::copy(quad, quad + c_overlayVertices, static_cast<OverlayVertex*>(data));
    m_vertexBlock->unlock(true);
}

void OverlayTexture::draw()
{
    if (renderer == nullptr)
        return;
    // Before the states are bound there is no frame to push.
    const bool framed = States::getStackDepth() > 0;
    if (framed) {
        States::pushStates();
        States::setFogEnable(false);
        States::setDepthBufferMode(0);
        States::setAlphaBlendEnable(true);
        States::setTextureMatrix(0, Mat4::identity());
        States::setTextureFilter(0, c_filterPoint, c_filterPoint, c_filterPoint);
        States::setTexture(0, m_texture);
        // An alpha of 0.8 gives 204, which is 0xCC000000 after the shift. Alpha has to lie between
        // 0 and 1 to fit the top byte.
        States::setTextureFactor(uint32_t(m_alpha * 255.0f) << 24);
        switch (m_blendMode) {
        case OBAdditive:
            States::setAlphaCombine(0, c_opDisable, c_argTexture, 0);
            // Both blend factors are one, so m_alpha has no influence in this mode.
            States::setBlendMode(BMOne, BMOne);
            break;
        case OBConstantAlpha:
            States::setAlphaCombine(0, c_opSelectArg1, c_argFactor, 0);
            States::setAlphaCombine(1, c_opDisable, c_argTexture, 0);
            States::setBlendMode(BMSourceAlpha, BMInvSourceAlpha);
            break;
        case OBTextureAlpha:
            States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argFactor);
            States::setAlphaCombine(1, c_opDisable, c_argTexture, 0);
            States::setBlendMode(BMSourceAlpha, BMInvSourceAlpha);
            break;
        default:
            break;
        }
    }
    // A viewport change doesn't raise m_geometryChanged, so it is noticed only by comparing here
    // at each draw.
    rebuild();
    if (m_vertexBlock != nullptr) {
        renderer->setVertexBlock(m_vertexBlock, 0);
        renderer->drawPrimitive(PTTriangleList, 0, 2);
    }
    if (framed)
        States::popStates();
}

} // namespace tovi::kov2::rend
