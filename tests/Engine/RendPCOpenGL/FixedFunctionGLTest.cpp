// The generated fixed-function programs on the OpenGL device, read back from
// the window: point sprites and their sizes, the operations with a third
// argument and the temporary register, and bump mapping.
#include <gtest/gtest.h>

#include "GLWindowFixture.h"

#include <cstring>
#include <utility>

#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"

using namespace tovi::kov2::rend;
using namespace tovi::platform;
using halvo::test::nearColour;

namespace fixedfunctiongltest {

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Pre-transformed (x, y, z, rhw), diffuse and one 2D coordinate set (the
// engine's vertex format code).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t c_screenFormat = 0x4 | 0x40 | 0x400;

// The texture of the point and bump cases: 2 x 2, red and green on the top
// row, blue and white below.
constexpr uint32_t c_quarters[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};

class FixedFunctionGLTest : public halvo::test::GLWindowFixture {
protected:
    FixedFunctionGLTest() { openWindow(true); }

    IGraphicsDevice* dev() { return m_renderer->getDevice(); }
    void stage(uint32_t s, uint32_t type, uint32_t value) { dev()->setTextureStageState(s, type, value); }

    // A one-level 2D device texture of the texels, sampled on its nearest texel.
    uint32_t texture(int32_t format, uint32_t width, uint32_t height, const void* texels, uint32_t pitch,
                     uint32_t onStage)
    {
        const uint32_t made = dev()->createTexture(DTKTexture2D, format, width, height, 1, 1);
        EXPECT_NE(made, 0u);
        EXPECT_TRUE(dev()->writeTextureLevel(made, 0, 0, texels, pitch));
        dev()->setTexture(onStage, made);
        stage(onStage, TSSMinFilter, 1);
        stage(onStage, TSSMagFilter, 1);
        stage(onStage, TSSMipFilter, 0);
        return made;
    }

    // A triangle over the window's centre whose texture coordinates are (u, v) throughout.
    void drawFlat(uint32_t diffuse, float u, float v)
    {
        const ScreenVertex triangle[3] = {{100.0f, 500.0f, 0.5f, 1.0f, diffuse, u, v},
                                          {400.0f, 50.0f, 0.5f, 1.0f, diffuse, u, v},
                                          {700.0f, 500.0f, 0.5f, 1.0f, diffuse, u, v}};
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenFormat, triangle);
    }
};

// A 64-pixel point shows the whole texture with sprites on, one texel of it
// without; drawn into a target, its top row is still the texture's top row.
TEST_F(FixedFunctionGLTest, PointSpritesRunTheTextureAcrossThePoint)
{
    ASSERT_TRUE(m_ready);
    const uint32_t quarters = texture(DTFA8R8G8B8, 2, 2, c_quarters, 8, 0);
    States::setColorCombine(0, 2, 2, 0); // the texture alone
    States::setPointSpriteSize(64.0f);
    // (u, v) of the vertex: the lower right texel where no sprite replaces it.
    const ScreenVertex point = {400.0f, 300.0f, 0.5f, 1.0f, 0xffffffffu, 0.75f, 0.75f};
    struct Corner {
        int32_t dx, dy;
        uint32_t sprite;
    };
    const Corner corners[4] = {{-16, -16, 0xff0000u}, {16, -16, 0x00ff00u}, {-16, 16, 0x0000ffu}, {16, 16, 0xffffffu}};

    States::setPointSpriteEnable(false);
    m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTPointList, 1, c_screenFormat, &point);
    for (const Corner& c : corners)
        EXPECT_TRUE(nearColour(pixel(400 + c.dx, 300 + c.dy), 0xffffffu)) << c.dx << " " << c.dy;
    EXPECT_TRUE(nearColour(pixel(400 + 40, 300), 0x000000u)) << "no wider than 64 pixels";

    States::setPointSpriteEnable(true);
    m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTPointList, 1, c_screenFormat, &point);
    for (const Corner& c : corners)
        EXPECT_TRUE(nearColour(pixel(400 + c.dx, 300 + c.dy), c.sprite)) << c.dx << " " << c.dy;

    const uint32_t target = dev()->createTexture(DTKTexture2D, DTFA8R8G8B8, 256, 256, 1, 1);
    ASSERT_TRUE(dev()->setRenderTarget(target, 0));
    const ScreenVertex inTarget = {128.0f, 128.0f, 0.5f, 1.0f, 0xffffffffu, 0.75f, 0.75f};
    m_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTPointList, 1, c_screenFormat, &inTarget);
    for (const Corner& c : corners) {
        uint32_t argb = 0;
        EXPECT_TRUE(dev()->readBackBuffer(128 + c.dx, 128 + c.dy, 1, 1, &argb, 4));
        EXPECT_TRUE(nearColour(argb & 0xffffffu, c.sprite)) << "in the target, " << c.dx << " " << c.dy;
    }
    EXPECT_TRUE(dev()->setRenderTarget(0, 0));
    dev()->setTexture(0, 0);
    dev()->releaseTexture(target);
    dev()->releaseTexture(quarters);
}

// A quad laid out for pixel centres on whole numbers, with its texture half
// a texel in (as the bitmap font lays out its glyphs), shows each texel of
// one-texel stripes on its own pixel under linear filtering, where sampling
// between two texels would blend them; it covers its pixels and no more.
TEST_F(FixedFunctionGLTest, APixelAlignedQuadShowsEachTexelOnItsPixel)
{
    ASSERT_TRUE(m_ready);
    constexpr uint32_t c_side = 8;
    uint32_t stripes[c_side * c_side];
    for (uint32_t i = 0; i < c_side * c_side; ++i)
        stripes[i] = i % 2 == 0 ? 0xffff0000u : 0xff0000ffu;
    const uint32_t made = texture(DTFA8R8G8B8, c_side, c_side, stripes, c_side * 4, 0);
    stage(0, TSSMinFilter, 2);
    stage(0, TSSMagFilter, 2);
    States::setColorCombine(0, 2, 2, 0); // the texture alone
    const float x0 = 200.0f, y0 = 200.0f, side = float(c_side);
    const float t0 = 0.5f / side, t1 = t0 + 1.0f;
    const ScreenVertex quad[6] = {{x0, y0, 0.5f, 1.0f, 0xffffffffu, t0, t0},
                                  {x0 + side, y0, 0.5f, 1.0f, 0xffffffffu, t1, t0},
                                  {x0 + side, y0 + side, 0.5f, 1.0f, 0xffffffffu, t1, t1},
                                  {x0, y0, 0.5f, 1.0f, 0xffffffffu, t0, t0},
                                  {x0 + side, y0 + side, 0.5f, 1.0f, 0xffffffffu, t1, t1},
                                  {x0, y0 + side, 0.5f, 1.0f, 0xffffffffu, t0, t1}};
    m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 2, c_screenFormat, quad);
    for (int32_t i = 0; i < int32_t(c_side); ++i)
        for (int32_t row : {0, 7})
            // Within a few steps: the device samples a little short of the texel's centre.
            EXPECT_TRUE(nearColour(pixel(200 + i, 200 + row), i % 2 == 0 ? 0xff0000u : 0x0000ffu, 8))
                << "column " << i << ", row " << row << ": " << std::hex << pixel(200 + i, 200 + row);
    for (const auto& [x, y] : {std::pair{199, 204}, std::pair{208, 204}, std::pair{204, 199}, std::pair{204, 208}})
        EXPECT_TRUE(nearColour(pixel(x, y), 0x000000u)) << "outside the quad at " << x << " " << y;
    dev()->setTexture(0, 0);
    dev()->releaseTexture(made);
}

// With scaling on, a point 10 units ahead is 600 / 10 = 60 pixels wide
// (C = 1), one 20 units ahead 30 pixels; the largest size caps both.
TEST_F(FixedFunctionGLTest, ScaledPointsShrinkWithTheirDistance)
{
    ASSERT_TRUE(m_ready);
    struct WorldVertex {
        float x, y, z;
        uint32_t diffuse;
    };
    States::setPointSpriteScaleEnable(true);
    States::setPointSpriteScaleA(0.0f);
    States::setPointSpriteScaleB(0.0f);
    States::setPointSpriteScaleC(1.0f);
    States::setPointSpriteSize(1.0f);
    struct Case {
        float z, largest;
        int32_t inside, outside; // pixels right of the centre
    };
    const Case cases[] = {{10.0f, 64.0f, 27, 33}, {20.0f, 64.0f, 12, 18}, {10.0f, 20.0f, 8, 12}};
    for (const Case& c : cases) {
        States::setPointSpriteSizeMax(c.largest);
        const WorldVertex point = {0.0f, 0.0f, c.z, 0xffff0000u};
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        m_renderer->drawPrimitiveUser(PTPointList, 1, 0x1 | 0x40, &point);
        EXPECT_TRUE(nearColour(pixel(400 + c.inside, 300), 0xff0000u)) << "z " << c.z << " max " << c.largest;
        EXPECT_TRUE(nearColour(pixel(400 + c.outside, 300), 0x000000u)) << "z " << c.z << " max " << c.largest;
    }
}

// Multiply-add and lerp take their third argument from the stage's argument
// 0; a stage whose result goes to the temporary register leaves current alone.
TEST_F(FixedFunctionGLTest, TheThirdArgumentAndTheTemporaryRegister)
{
    ASSERT_TRUE(m_ready);
    const uint32_t blue = 0xff0000ffu;
    const uint32_t blueTexture = texture(DTFA8R8G8B8, 1, 1, &blue, 4, 0);
    struct Case {
        const char* what;
        uint32_t op, arg0, arg1, arg2, factor, diffuse, expected;
    };
    const Case cases[] = {
        // factor + diffuse x diffuse: (0.25, 0, 0) + (0, 1, 0.25)
        {"multiply-add", 25, 3, 0, 0, 0xff400000u, 0xff00ff80u, 0x40ff40u},
        // 0.25 x diffuse + 0.75 x texture
        {"lerp by the factor", 26, 3, 0, 2, 0xff404040u, 0xffff0000u, 0x4000bfu},
        // by the diffuse alpha: 0.5 x factor + 0.5 x texture
        {"lerp by the diffuse alpha", 26, 0 | 0x20, 3, 2, 0xffff0000u, 0x80000000u, 0x800080u},
    };
    for (const Case& c : cases) {
        stage(0, TSSColorOp, c.op);
        stage(0, TSSColorArg0, c.arg0);
        stage(0, TSSColorArg1, c.arg1);
        stage(0, TSSColorArg2, c.arg2);
        dev()->setRenderState(RSTextureFactor, c.factor);
        drawFlat(c.diffuse, 0.5f, 0.5f);
        EXPECT_TRUE(nearColour(pixel(), c.expected)) << c.what;
    }

    // Stage 0 puts the grey factor into temp; stage 1 modulates the diffuse
    // red still in current by it.
    stage(0, TSSColorOp, 2);
    stage(0, TSSColorArg1, 3);
    stage(0, TSSResultArg, 5);
    stage(1, TSSColorOp, 4);
    stage(1, TSSColorArg1, 1);
    stage(1, TSSColorArg2, 5);
    dev()->setRenderState(RSTextureFactor, 0xff808080u);
    drawFlat(0xffff0000u, 0.5f, 0.5f);
    EXPECT_TRUE(nearColour(pixel(), 0x800000u));
    stage(0, TSSResultArg, 1);
    drawFlat(0xffff0000u, 0.5f, 0.5f);
    EXPECT_TRUE(nearColour(pixel(), 0x000000u)) << "with the result in current, temp stays black";
    stage(1, TSSColorOp, 1);
    dev()->setTexture(0, 0);
    dev()->releaseTexture(blueTexture);
}

// Stage 0 bump-maps stage 1: its signed offsets move stage 1's coordinates
// (0.25, 0.25) through the bump matrix to another texel of the quarters; the
// luminance form also scales stage 1's colour.
TEST_F(FixedFunctionGLTest, ABumpStageMovesTheNextStagesCoordinates)
{
    ASSERT_TRUE(m_ready);
    ASSERT_TRUE(dev()->supportsTextureFormat(DTFV8U8));
    const uint32_t quarters = texture(DTFA8R8G8B8, 2, 2, c_quarters, 8, 1);
    stage(1, TSSTexCoordIndex, 0);
    stage(1, TSSColorOp, 2);
    stage(1, TSSColorArg1, 2);
    struct Case {
        const char* what;
        uint32_t op;
        float matrix[4]; // 00, 01, 10, 11
        int8_t du, dv;
        float scale, offset;
        uint32_t expected;
    };
    const Case cases[] = {
        {"no offsets through a zero matrix", 22, {0, 0, 0, 0}, 64, 64, 1, 0, 0xff0000u},
        {"u by du", 22, {1, 0, 0, 0}, 64, 0, 1, 0, 0x00ff00u},
        {"v by du", 22, {0, 1, 0, 0}, 64, 0, 1, 0, 0x0000ffu},
        {"u by dv", 22, {0, 0, 1, 0}, 0, 64, 1, 0, 0x00ff00u},
        {"negative offsets are signed", 22, {-1, 0, 0, -1}, -64, -64, 1, 0, 0xffffffu},
        {"luminance scales the next colour", 23, {1, 0, 0, 0}, 64, 0, 0.5f, 0.25f, 0x00bf00u},
    };
    for (const Case& c : cases) {
        const int8_t offsets[2] = {c.du, c.dv};
        const uint32_t bumps = texture(DTFV8U8, 1, 1, offsets, 2, 0);
        stage(0, TSSColorOp, c.op);
        stage(0, TSSColorArg1, 2);
        for (uint32_t i = 0; i < 4; ++i)
            stage(0, TSSBumpEnvMat00 + i, bitsOf(c.matrix[i]));
        stage(0, TSSBumpEnvLScale, bitsOf(c.scale));
        stage(0, TSSBumpEnvLOffset, bitsOf(c.offset));
        drawFlat(0xffffffffu, 0.25f, 0.25f);
        EXPECT_TRUE(nearColour(pixel(), c.expected)) << c.what;
        dev()->setTexture(0, 0);
        dev()->releaseTexture(bumps);
    }
    dev()->setTexture(1, 0);
    dev()->releaseTexture(quarters);
}

} // namespace fixedfunctiongltest
