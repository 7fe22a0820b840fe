// The render states on the OpenGL device: what they set shows in the pixels.
#include <gtest/gtest.h>

#include "GLWindowFixture.h"

#include <cstdlib>
#include <string>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/GLDeviceImpl.h"
#include "Platform/Video/PlatformVideo.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

// A GL texture made by the test, seen by the states as a device texture.
class TestGLTexture : public RefCounted<ITexture, IDeviceTexture> {
public:
    explicit TestGLTexture(GLuint name) : m_name(name) {}
    uint32_t getKind() override { return ITexture2D::c_iid; }
    int32_t getFormat() override { return TF_ARGB_8888; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    uint32_t* getDeviceTextureAddress() override { return &m_name; }

private:
    uint32_t m_name;
};

// The window and renderer, the states bound inside an open frame.
class StatesGLTest : public halvo::test::GLWindowFixture {
protected:
    StatesGLTest() { openWindow(true); }
};

using halvo::test::nearColour;

// Pre-transformed (x, y, z, rhw), diffuse and one 2D texture coordinate set:
// a clockwise triangle over the centre of the window.
struct TexturedScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t c_texturedScreenFormat = 0x4 | 0x40 | 0x400;
const TexturedScreenVertex c_texturedTriangle[3] = {
    {100.0f, 500.0f, 0.5f, 1.0f, 0xffff0000u, 0.0f, 1.0f},
    {400.0f, 50.0f, 0.5f, 1.0f, 0xffff0000u, 0.5f, 0.0f},
    {700.0f, 500.0f, 0.5f, 1.0f, 0xffff0000u, 1.0f, 1.0f},
};

TEST_F(StatesGLTest, AStageOperationAndThePoppedCullModeShowInThePixels)
{
    ASSERT_TRUE(m_ready);
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(nearColour(pixel(), 0xff0000u)); // stage 0 modulates the diffuse colour with white

    // Stage 0 selects the texture factor.
    States::setColorCombine(0, 2, 3, 0);
    States::setTextureFactor(0xff00ff00u);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(nearColour(pixel(), 0x00ff00u));

    // Culling clockwise faces hides the triangle; after the pop the
    // default (counter-clockwise) comes back at the next draw.
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    States::pushStates();
    States::setCullMode(2);
    States::setTextureFactor(0xffffffffu);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(nearColour(pixel(), 0x0000ffu));
    States::popStates();
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(nearColour(pixel(), 0x00ff00u));

    // The colour write mask keeps red and alpha out.
    States::setColorWrite(2 | 4);
    States::setTextureFactor(0xffffff00u);
    m_renderer->clear(CFTarget, 0xff000080u, 1.0f, 0); // a clear writes every channel
    EXPECT_TRUE(nearColour(pixel(), 0x000080u));
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(nearColour(pixel(), 0x00ff00u));
    States::setColorWrite(15);
}

TEST_F(StatesGLTest, ATextureBindsToItsStageAndLinearFogReachesItsColour)
{
    ASSERT_TRUE(m_ready);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const uint8_t yellow[4 * 4] = {255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, yellow);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto* texture = new TestGLTexture(name);

    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    States::setTexture(0, texture);
    States::setTextureFilter(0, 1, 1, 0); // one level: no mip filtering
    States::setColorCombine(0, 2, 2, 0);  // the texture alone
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(nearColour(pixel(), 0xffff00u));
    States::setTexture(0, nullptr);
    States::setColorCombine(0, 4, 2, 0);

    // A world-space triangle 10 units ahead under the default projection;
    // linear fog ending at 10 leaves only the fog colour.
    struct WorldVertex {
        float x, y, z;
        uint32_t diffuse;
    };
    const WorldVertex triangle[3] = {
        {-5.0f, -4.0f, 10.0f, 0xffff0000u}, {0.0f, 4.0f, 10.0f, 0xffff0000u}, {5.0f, -4.0f, 10.0f, 0xffff0000u}};
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, 0x41, triangle);
    EXPECT_TRUE(nearColour(pixel(), 0xff0000u));
    States::pushStates();
    States::setFogEnable(true);
    States::setFogMode(3, false);
    States::setFogStart(0.0f);
    States::setFogEnd(10.0f);
    States::setFogColor(0xffff8000u);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, 0x41, triangle);
    EXPECT_TRUE(nearColour(pixel(), 0xff8000u));
    States::popStates();
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, 0x41, triangle);
    EXPECT_TRUE(nearColour(pixel(), 0xff0000u)) << "the depth test passes equal depths and the fog is off again";

    texture->release();
    glDeleteTextures(1, &name);
}

TEST_F(StatesGLTest, TheMaterialAndTheAmbientLightColourALitTriangle)
{
    ASSERT_TRUE(m_ready);
    // Positions only: the light that reaches them is the ambient one.
    struct LitVertex {
        float x, y, z;
    };
    const LitVertex triangle[3] = {{-5.0f, -4.0f, 10.0f}, {0.0f, 4.0f, 10.0f}, {5.0f, -4.0f, 10.0f}};
    tovi::platform::DeviceMaterial material;
    material.diffuse[1] = material.diffuse[3] = 1.0f;
    material.ambient[0] = material.ambient[3] = 1.0f; // red from the ambient light
    material.emissive[2] = 0.25f;                     // and a little blue of its own

    States::pushStates();
    States::setLightingEnable(true);
    States::setMaterial(material);
    States::setAmbient(0xff808080u);
    m_renderer->clear(CFTarget | CFDepth, 0xff00ff00u, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, 0x1, triangle);
    EXPECT_TRUE(nearColour(pixel(), 0x800040u));

    // The ambient channel takes the vertex colour instead of the material's.
    States::setMaterialSource(2, 1);
    struct ColouredVertex {
        float x, y, z;
        uint32_t diffuse;
    };
    const ColouredVertex coloured[3] = {
        {-5.0f, -4.0f, 10.0f, 0xff0000ffu}, {0.0f, 4.0f, 10.0f, 0xff0000ffu}, {5.0f, -4.0f, 10.0f, 0xff0000ffu}};
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, 0x41, coloured);
    EXPECT_TRUE(nearColour(pixel(), 0x0000c0u)); // half the blue plus the emissive quarter
    States::popStates();
}

TEST_F(StatesGLTest, AnEqualKeyReusesItsProgram)
{
    ASSERT_TRUE(m_ready);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    const size_t programs = device()->getFixedFunctionProgramCount();
    States::pushStates();
    States::setColorCombine(0, 2, 3, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_EQ(device()->getFixedFunctionProgramCount(), programs + 1);
    States::popStates();
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    // States the program does not read leave the key alone.
    States::setTextureFactor(0xff123456u);
    States::setCullMode(1);
    States::setAlphaTestFunc(5); // read only while the alpha test is on
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    States::pushStates();
    States::setColorCombine(0, 2, 3, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    States::popStates();
    EXPECT_EQ(device()->getFixedFunctionProgramCount(), programs + 1);
}

} // namespace

namespace {

// A user-primitive draw feeds every attribute of its format to the program:
// texture coordinates pick a texel of a two-texel texture, normals turn a
// directional light on and off. The same format drawn again with other
// vertices shows their values, and so does a format drawn after another.
TEST_F(StatesGLTest, UserPrimitivesFeedTextureCoordinatesAndNormals)
{
    ASSERT_TRUE(m_ready);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const uint8_t redGreen[2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, redGreen);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto* texture = new TestGLTexture(name);

    States::pushStates();
    States::setTexture(0, texture);
    States::setTextureFilter(0, 1, 1, 0);
    States::setColorCombine(0, 2, 2, 0); // the texture alone
    TexturedScreenVertex triangle[3];
    for (float u : {0.75f, 0.25f, 0.75f}) {
        for (int i = 0; i < 3; ++i) {
            triangle[i] = c_texturedTriangle[i];
            triangle[i].u = u;
            triangle[i].v = 0.5f;
        }
        m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, triangle);
        EXPECT_TRUE(nearColour(pixel(), u > 0.5f ? 0x00ff00u : 0xff0000u)) << "u " << u;
    }
    States::popStates();

    // Position and normal, 10 units ahead; the light shines along +z.
    struct NormalVertex {
        float x, y, z;
        float nx, ny, nz;
    };
    tovi::platform::DeviceMaterial material;
    material.diffuse[0] = material.diffuse[3] = 1.0f;
    LightDesc light;
    light.type = 0;
    light.direction = Vec3(0.0f, 0.0f, 1.0f);
    States::pushStates();
    States::setLightingEnable(true);
    States::setMaterial(material);
    States::setAmbient(0xff000000u);
    States::setLight(0, light);
    States::setLightEnable(0, true);
    for (float nz : {-1.0f, 1.0f, -1.0f}) {
        const NormalVertex lit[3] = {{-5.0f, -4.0f, 10.0f, 0.0f, 0.0f, nz},
                                     {0.0f, 4.0f, 10.0f, 0.0f, 0.0f, nz},
                                     {5.0f, -4.0f, 10.0f, 0.0f, 0.0f, nz}};
        m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 1, 0x1 | 0x10, lit);
        EXPECT_TRUE(nearColour(pixel(), nz < 0.0f ? 0xff0000u : 0x000000u)) << "normal z " << nz;
    }
    States::popStates();

    texture->release();
    glDeleteTextures(1, &name);
}

// Draws don't ask the driver for errors; present reports the frame's, once.
TEST_F(StatesGLTest, PresentReportsTheFramesDriverErrorsOnce)
{
    ASSERT_TRUE(m_ready);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_TRUE(device()->present());
    glEnable(GL_NONE); // an invalid enum
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
    EXPECT_FALSE(device()->present());
    EXPECT_TRUE(device()->present());
}

TEST_F(StatesGLTest, DebugLinesDrawInWorldSpaceThroughTheViewAndProjection)
{
    ASSERT_TRUE(m_ready);
    // The caller's frame moves the world far to the side: the lines' own
    // frame puts the identity back. Identity view, the default projection
    // (60 degrees, aspect 0.75): x 0.0096 at z 10 is half a pixel right of
    // the window's centre.
    States::pushStates();
    Mat4 aside = Mat4::identity();
    aside.m[3][0] = 100.0f;
    States::setWorldMatrix(aside);
    LineRenderer lines(4, false);
    auto rowHas = [&](int32_t y, uint32_t wanted) {
        for (int32_t x = 398; x <= 402; ++x)
            if (nearColour(pixel(x, y), wanted))
                return true;
        return false;
    };
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    lines.drawLine(Vec3(0.0096f, -2.0f, 10.0f), Vec3(0.0096f, 2.0f, 10.0f), 0xffff0000u);
    EXPECT_TRUE(rowHas(300, 0xff0000u)) << "the line crosses the centre";
    EXPECT_TRUE(rowHas(250, 0xff0000u));
    EXPECT_FALSE(rowHas(100, 0xff0000u)) << "y 2 at z 10 is 104 pixels above the centre";
    EXPECT_TRUE(nearColour(pixel(300, 300), 0x0000ffu));

    // Behind the camera: clipped away.
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    lines.drawLine(Vec3(0.0096f, -2.0f, -10.0f), Vec3(0.0096f, 2.0f, -10.0f), 0xffff0000u);
    EXPECT_FALSE(rowHas(300, 0xff0000u));
    EXPECT_EQ(States::getStackDepth(), 2u);
    States::popStates();
}

TEST_F(StatesGLTest, AnOcclusionQueryCountsOnlyTheSamplesThatPassTheDepthTest)
{
    ASSERT_TRUE(m_ready);
    tovi::platform::IGraphicsDevice* device = m_renderer->getDevice();
    const uint32_t query = device->createOcclusionQuery();
    ASSERT_NE(query, 0u);
    uint32_t samples = 0;
    EXPECT_FALSE(device->getOcclusionQueryResult(query, samples)) << "no result before a query ran";
    States::pushStates();
    States::setDepthBufferMode(1);
    States::setDepthFunc(4); // less or equal
    States::setDepthWriteEnable(false);
    // The triangle at depth 0.5: in front of a cleared depth of 1, behind one of 0.
    for (const float cleared : {1.0f, 0.0f}) {
        m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, cleared, 0);
        ASSERT_TRUE(device->beginOcclusionQuery(query));
        EXPECT_FALSE(device->beginOcclusionQuery(query)) << "one query at a time";
        m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_texturedScreenFormat, c_texturedTriangle);
        ASSERT_TRUE(device->endOcclusionQuery(query));
        // The frame's end flushes the draws in the game; a read does here.
        uint32_t argb = 0;
        device->readPixel(0, 0, argb);
        bool ready = false;
        for (int i = 0; i < 1000 && !ready; ++i)
            ready = device->getOcclusionQueryResult(query, samples);
        ASSERT_TRUE(ready);
        if (cleared == 1.0f) {
            EXPECT_GT(samples, 50000u) << "about half of the 700 x 450 box";
        }
        else {
            EXPECT_EQ(samples, 0u);
        }
    }
    States::popStates();
    device->releaseOcclusionQuery(query);
    EXPECT_FALSE(device->getOcclusionQueryResult(query, samples)) << "a released handle";
}

} // namespace
