// The screen overlay: its quad follows the rectangle and the viewport, and
// each blend mode sets the stage and blend states it draws with.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/RefPtr.h"

#include "Engine/Rend/BlendMode.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/OverlayTexture.h"

using namespace tovi::kov2;
using rend::OverlayTexture;
using rend::OverlayVertex;
using rend::States;

namespace {

// Keeps a copy of the quad and of the states in force for each draw, since the overlay's frame is
// gone once draw returns.
class OverlayRecorder : public halvo::test::TestRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        formats.push_back(format);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { m_block = block; }
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        Draw draw{type, count, {}};
        void* data = nullptr;
        if (m_block != nullptr && m_block->lock(&data, 0, 0)) {
            const auto* v = static_cast<const OverlayVertex*>(data) + first;
            // Two triangles of a list share no vertices, so the quad takes six. The number is
            // fixed here and does not follow count.
            draw.vertices.assign(v, v + 6);
            m_block->unlock(false);
        }
        const rend::StateFrame& top = *States::getTopFrame();
        draw.alphaBlend = top.m_words[rend::SAlphaBlendEnable];
        draw.depthMode = top.m_words[rend::SDepthBufferMode];
        draw.factor = top.m_words[rend::STextureFactor];
        draw.alphaOp = top.m_alphaOp[0][0];
        draw.alphaArg1 = top.m_alphaOp[0][1];
        // A plain pointer without a reference, good for comparing with the texture the test still
        // holds.
        draw.texture = top.m_textures[0];
        draws.push_back(draw);
    }

    struct Draw {
        int32_t type, count;
        std::vector<OverlayVertex> vertices;
        uint32_t alphaBlend = 0, depthMode = 0, factor = 0, alphaOp = 0, alphaArg1 = 0;
        rend::ITexture* texture = nullptr;
    };
    std::vector<uint32_t> formats;
    std::vector<Draw> draws;

private:
    // Not owned; it is the block last set, and null means that a draw is recorded without
    // vertices.
    rend::VertexBlock* m_block = nullptr;
};

class OverlayTextureTest : public ::testing::Test {
protected:
    OverlayTextureTest() : m_recorder(new OverlayRecorder), m_scope(m_recorder)
    {
        // The overlay turns its fractions into pixels with this viewport, so it has to be set
        // before the first draw.
        m_recorder->setViewport(0, 0, 800, 600);
        States::bindDevice();
    }
    // Runs before m_scope ends, so the states drop the recorder while it is still the renderer.
    ~OverlayTextureTest() override { States::unbindRenderer(m_recorder); }

    OverlayRecorder* m_recorder;
    halvo::test::ScopedRenderer m_scope;
};

TEST_F(OverlayTextureTest, QuadCoversTheRectangleInViewportFractionsAndFollowsChanges)
{
    // Made without a texture: the quad's geometry does not depend on one.
    OverlayTexture overlay(nullptr, {0.0f, 0.0f}, {1.0f, 1.0f}, OverlayTexture::OBConstantAlpha, 0.8f);
    ASSERT_EQ(m_recorder->formats, std::vector<uint32_t>{OverlayTexture::c_vertexFormat});
    // Changes the size given to the constructor before anything is drawn, so the first quad must
    // already be a quarter of the viewport high: 0.25 * 600 = 150.
    overlay.setSize({1.0f, 0.25f});
    overlay.draw();
    // A viewport of its own: the quad is built anew for it.
    m_recorder->setViewport(100, 50, 400, 200);
    overlay.setPosition({0.5f, 0.5f});
    overlay.setSize({0.5f, 0.5f});
    overlay.draw();
    ASSERT_EQ(m_recorder->draws.size(), 2u);
    struct Case {
        float left, top, right, bottom;
    };
    // The second rectangle includes the viewport's origin: left is 100 + 0.5 * 400 = 300 and top
    // 50 + 0.5 * 200 = 150. The size adds 200 and 100, which gives 500 and 250.
    const Case expected[] = {{0, 0, 800, 150}, {300, 150, 500, 250}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& draw = m_recorder->draws[i];
        EXPECT_EQ(draw.type, rend::PTTriangleList);
        EXPECT_EQ(draw.count, 2);
        const auto& v = draw.vertices;
        const Case& e = expected[i];
        // Of the six vertices, 0 is the top left corner, 2 the bottom right and 4 the bottom left;
        // checking these three fixes all four edges.
        EXPECT_FLOAT_EQ(v[0].x, e.left);
        EXPECT_FLOAT_EQ(v[0].y, e.top);
        EXPECT_FLOAT_EQ(v[2].x, e.right);
        EXPECT_FLOAT_EQ(v[2].y, e.bottom);
        EXPECT_FLOAT_EQ(v[4].x, e.left);
        EXPECT_FLOAT_EQ(v[4].y, e.bottom);
        // The texture coordinates reach 1 at the bottom right whatever the size of the rectangle,
        // so the texture is stretched over the quad and not cropped.
        EXPECT_FLOAT_EQ(v[2].u, 1.0f);
        EXPECT_FLOAT_EQ(v[2].v, 1.0f);
        EXPECT_FLOAT_EQ(v[2].rhw, 1.0f);
    }
}

TEST_F(OverlayTextureTest, BlendModesSetTheirAlphaSourceInAFrameOfTheirOwn)
{
    struct Case {
        int mode;
        uint32_t alphaOp, alphaArg1;
    };
    // Additive ignores alpha; constant alpha takes the factor; texture alpha modulates.
    const Case cases[] = {{OverlayTexture::OBAdditive, 1, 2},
                          {OverlayTexture::OBConstantAlpha, 2, 3},
                          {OverlayTexture::OBTextureAlpha, 4, 2}};
    // Declared before the overlay, so the texture outlives it, however the overlay holds it.
    RefPtr<halvo::test::FakeTexture2D> white(new halvo::test::FakeTexture2D(4, 4, rend::TF_ARGB_8888, 32));
    rend::ITexture* texture = white.get();
    OverlayTexture overlay(texture, {0.0f, 0.0f}, {1.0f, 1.0f}, OverlayTexture::OBAdditive, 0.5f);
    // Compared after each draw: whichever mode is used, the frame pushed for it must be popped
    // again.
    const uint32_t depth = States::getStackDepth();
    for (const Case& c : cases) {
        // One overlay runs through the modes in turn, so a state left over from the previous mode
        // would show up here.
        overlay.setBlendMode(c.mode);
        overlay.draw();
        const auto& draw = m_recorder->draws.back();
        EXPECT_EQ(draw.alphaOp, c.alphaOp) << c.mode;
        EXPECT_EQ(draw.alphaArg1, c.alphaArg1) << c.mode;
        EXPECT_EQ(draw.alphaBlend, 1u);
        EXPECT_EQ(draw.depthMode, 0u);
        // The alpha goes into the top byte and is cut, not rounded: 0.5 * 255 = 127.5 becomes 127,
        // or 0x7f. The factor is set in all three modes, even where the alpha is not taken from
        // it.
        EXPECT_EQ(draw.factor, 0x7f000000u);
        EXPECT_EQ(draw.texture, texture);
        EXPECT_EQ(States::getStackDepth(), depth);
    }
}

} // namespace
