#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/PlatformEvents.h"
#include "Platform/Video/PlatformVideo.h"
#include "Engine/RendPCOpenGL/GLWindowFixture.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace {

DisplayMode windowedMode(int32_t width, int32_t height, int32_t refresh = 0)
{
    DisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = 32;
    mode.refreshRate = refresh;
    mode.flags = c_displayModeWindowed;
    return mode;
}

// The offscreen video driver, an 800 x 600 window and the renderer on it,
// made as the registry makes the singleton.
class GLRendererTest : public ::testing::Test {
protected:
    GLRendererTest()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        m_started = tovi::platform::startVideo(error);
        EXPECT_TRUE(m_started) << error;
        m_window.reset(new SDLWindow());
        m_renderer = static_cast<IRendererImpl*>(createClassInstance<GLRenderer>(IRendererImpl::c_iid, nullptr));
    }
    ~GLRendererTest() override
    {
        m_renderer->release();
        m_window.reset();
        tovi::platform::clearEvents();
        // Video stays up for the process: SDL unloading the GL driver would
        // leave the driver's own allocations without a name to suppress.
    }
    bool initRenderer(const DisplayMode& mode = windowedMode(800, 600))
    {
        return m_started && m_window->open("Halvo (Ver: test)", 800, 600, false, false, -1) &&
               m_renderer->init(&mode, m_window.get());
    }
    GLRenderer* gl() { return static_cast<GLRenderer*>(m_renderer); }
    uint32_t centrePixel()
    {
        uint32_t argb = 0;
        EXPECT_TRUE(m_renderer->getDevice()->readPixel(400, 300, argb));
        return argb & 0x00ffffffu;
    }

    bool m_started = false;
    RefPtr<SDLWindow> m_window;
    IRendererImpl* m_renderer = nullptr;
};

TEST_F(GLRendererTest, AnswersItsInterfaces)
{
    EXPECT_EQ(m_renderer->queryInterface(1), m_renderer);
    EXPECT_EQ(m_renderer->queryInterface(IRenderer::c_iid), m_renderer);
    EXPECT_EQ(m_renderer->queryInterface(IRendererImpl::c_iid), m_renderer);
    EXPECT_EQ(m_renderer->queryInterface(IRenderer::c_iidHardware), m_renderer);
    EXPECT_NE(m_renderer->queryInterface(IRendererStatistics::c_iid), nullptr);
    EXPECT_EQ(m_renderer->queryInterface(IRenderer::c_iidNullDevice), nullptr);
}

TEST_F(GLRendererTest, InitLogsTheDriverTheModesAndThePresentParameters)
{
    MessageCapture capture;
    ASSERT_TRUE(initRenderer());
    std::vector<std::string> log = capture.texts(DTLog);
    auto logged = [&](const std::string& prefix) {
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("Running on OpenGL 3.") || logged("Running on OpenGL 4."));
    for (const char* line : {"Number of adapters:1", "Adapter:0", "Driver:", "Description:", "applyVideoMode",
                             "Windowed Mode", "D3D Present parameters", "m_d3dpp.BackBufferWidth 800",
                             "m_d3dpp.BackBufferHeight 600", "m_d3dpp.Windowed 1"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_TRUE(capture.contains(DTDebug, "init"));
    EXPECT_TRUE(capture.contains(DTWarning, "Storing disp mode  W: 640 H: 480 : B: 32 : R: 60"));
    EXPECT_TRUE(capture.contains(DTWarning, "Storing disp mode  W: 800 H: 600 : B: 32 : R: 60"));
    const DisplayMode* current = m_renderer->getDisplayMode();
    EXPECT_EQ(current->width, 800);
    EXPECT_EQ(current->height, 600);
    EXPECT_NE(m_renderer->getDevice(), nullptr);
    EXPECT_GT(m_renderer->getMaxSimultaneousTextures(), 0);
    EXPECT_GE(m_renderer->getSupportedMaxVertexShaderConstants(), 96);
    EXPECT_GT(m_renderer->getMaxPointSize(), 0.0f);
    int32_t x, y, w, h;
    m_renderer->getViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(GLRendererTest, ModeLookupMatchesSizeBitsAndRefresh)
{
    ASSERT_TRUE(initRenderer());
    // Refresh 0 takes the first mode of that size; it takes the windowed flag too.
    DisplayMode request = windowedMode(640, 480);
    int32_t index = gl()->findVideoMode(request);
    ASSERT_GE(index, 0);
    EXPECT_EQ(m_renderer->getDisplayModes()[index].width, 640);
    EXPECT_EQ(m_renderer->getDisplayModes()[index].flags & c_displayModeWindowed, c_displayModeWindowed);
    EXPECT_EQ(gl()->findVideoMode(windowedMode(640, 480, 60)), index);
    EXPECT_EQ(gl()->findVideoMode(windowedMode(640, 480, 75)), -1);
    DisplayMode sixteen = windowedMode(640, 480);
    sixteen.bitsPerPixel = 16;
    EXPECT_EQ(gl()->findVideoMode(sixteen), -1);
    EXPECT_EQ(gl()->findVideoMode(windowedMode(0, 0)), -1);
    EXPECT_EQ(gl()->findVideoMode(windowedMode(-640, 480)), -1);
    EXPECT_FALSE(m_renderer->setDisplayMode(windowedMode(1234, 567)));

    // A known mode rebuilds the swap chain through the forced release.
    MessageCapture capture;
    EXPECT_TRUE(m_renderer->setDisplayMode(windowedMode(640, 480)));
    EXPECT_TRUE(capture.contains(DTDebug, "force reInit3DDevice()"));
    EXPECT_TRUE(capture.contains(DTDebug, "Reset d3d-device"));
    EXPECT_EQ(m_renderer->getDisplayMode()->width, 640);
}

TEST_F(GLRendererTest, AnUnknownModeFailsInit)
{
    MessageCapture capture;
    EXPECT_FALSE(initRenderer(windowedMode(1234, 567)));
    EXPECT_TRUE(capture.contains(DTError, "Invalid videomode specified"));
    EXPECT_TRUE(capture.contains(DTError, "Failed to create 3d device."));
    EXPECT_EQ(m_renderer->getDevice(), nullptr);
}

TEST_F(GLRendererTest, NestedFramesCountOnceAndOnlyOpenFramesDraw)
{
    ASSERT_TRUE(initRenderer());
    EXPECT_FALSE(m_renderer->isInFrame());
    m_renderer->beginFrame();
    m_renderer->beginFrame();
    m_renderer->endFrame();
    EXPECT_TRUE(m_renderer->isInFrame());
    EXPECT_EQ(m_renderer->getFrameNumber(), 0);
    m_renderer->endFrame();
    EXPECT_FALSE(m_renderer->isInFrame());
    EXPECT_EQ(m_renderer->getFrameNumber(), 1);
    m_renderer->endFrame(); // an extra end changes nothing
    EXPECT_EQ(m_renderer->getFrameNumber(), 1);

    // A forced reset inside a frame ends that frame and opens a new one.
    m_renderer->beginFrame();
    EXPECT_TRUE(gl()->forceDeviceReset());
    EXPECT_TRUE(m_renderer->isInFrame());
    EXPECT_EQ(m_renderer->getFrameNumber(), 2);
    m_renderer->endFrame();
    EXPECT_EQ(m_renderer->getFrameNumber(), 3);
}

// Screen-space vertices (x, y, z, rhw, diffuse) of a triangle over the centre.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};
constexpr uint32_t c_screenDiffuseFormat = 0x4 | 0x40;

TEST_F(GLRendererTest, UserPrimitivesDrawAndCountUntilPresent)
{
    ASSERT_TRUE(initRenderer());
    auto* statistics = static_cast<IRendererStatistics*>(m_renderer->queryInterface(IRendererStatistics::c_iid));
    const ScreenVertex triangle[3] = {
        {100.0f, 500.0f, 0.5f, 1.0f, 0xffff0000u},
        {400.0f, 50.0f, 0.5f, 1.0f, 0xffff0000u},
        {700.0f, 500.0f, 0.5f, 1.0f, 0xffff0000u},
    };
    // Outside a frame nothing is drawn or counted.
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenDiffuseFormat, triangle);
    EXPECT_EQ(statistics->getDrawCalls(), 0);

    m_renderer->beginFrame();
    m_renderer->clear(CFTarget | CFDepth | 8, 0xff0000ffu, 1.0f, 0);
    EXPECT_EQ(centrePixel(), 0x0000ffu);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenDiffuseFormat, triangle);
    m_renderer->endFrame();
    EXPECT_EQ(centrePixel(), 0xff0000u);
    EXPECT_EQ(statistics->getDrawCalls(), 1);
    EXPECT_EQ(statistics->getPrimitives(), 1);
    m_renderer->addTextureBytes(64);
    m_renderer->countTextureSwitch(nullptr);

    m_renderer->present();
    EXPECT_EQ(statistics->getDrawCalls(), 0);
    EXPECT_EQ(statistics->getPrimitives(), 0);
    EXPECT_EQ(statistics->getTextureBytes(), 0);
    EXPECT_EQ(statistics->getTextureSwitches(), 0);
    // (1 back buffer + the front) x 800 x 600 x 4 bytes.
    EXPECT_EQ(statistics->getFrameBufferMemory(), 2 * 800 * 600 * 4);

    // With drawing disabled the call is neither drawn nor counted.
    m_renderer->setDrawEnable(false);
    m_renderer->beginFrame();
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenDiffuseFormat, triangle);
    m_renderer->endFrame();
    EXPECT_EQ(statistics->getDrawCalls(), 0);
}

// The gamma factor steps each finished frame (c becomes c^(1/gamma)), so a
// read-back shows it; the states the frame's draws use come back, and a
// factor that is no gamma leaves the one in effect.
TEST_F(GLRendererTest, TheGammaFactorStepsTheFinishedFrame)
{
    ASSERT_TRUE(initRenderer());
    const ScreenVertex triangle[3] = {
        {100.0f, 500.0f, 0.5f, 1.0f, 0xff404040u},
        {400.0f, 50.0f, 0.5f, 1.0f, 0xff404040u},
        {700.0f, 500.0f, 0.5f, 1.0f, 0xff404040u},
    };
    struct Case {
        float gamma;
        bool taken;
        uint32_t centre; // 0x40 stepped
    };
    // 64/255 to the power 1/2 is 0.501, to the power 2 is 0.063.
    const Case cases[] = {{2.0f, true, 0x808080u}, {0.5f, true, 0x101010u}, {0.0f, false, 0x101010u},
                          {-1.0f, false, 0x101010u}, {1.0f, true, 0x404040u}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_renderer->setGammaFactor(c.gamma), c.taken) << c.gamma;
        m_renderer->beginFrame();
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenDiffuseFormat, triangle);
        m_renderer->endFrame();
        EXPECT_TRUE(halvo::test::nearColour(centrePixel(), c.centre, 3)) << c.gamma;
        uint32_t corner = 0xffffffffu;
        EXPECT_TRUE(m_renderer->getDevice()->readPixel(2, 2, corner));
        EXPECT_EQ(corner & 0xffffffu, 0u) << "black stays black";
    }
    // The next frame draws as before the step: same program, blending, viewport.
    m_renderer->beginFrame();
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    m_renderer->drawPrimitiveUser(PTTriangleList, 1, c_screenDiffuseFormat, triangle);
    EXPECT_EQ(centrePixel(), 0x404040u);
    m_renderer->endFrame();
}

// User-primitive vertices share one ring: draws still queued when it starts
// again at its front, or when it outgrows its storage within a frame, keep
// their own vertices. Each draw is a strip of its own colour followed by
// degenerate triangles (about 300 KB a draw; the ring starts at 1 MB).
TEST_F(GLRendererTest, UserPrimitivesKeepTheirVerticesAcrossTheRingsEnd)
{
    ASSERT_TRUE(initRenderer());
    constexpr uint32_t triangles = 5000;
    auto strip = [](int slot, uint32_t colour) {
        const float left = float(slot) * 100.0f + 10.0f, right = left + 80.0f;
        std::vector<ScreenVertex> vertices(triangles * 3, ScreenVertex{0.0f, 0.0f, 0.5f, 1.0f, colour});
        const ScreenVertex quad[6] = {{left, 100.0f, 0.5f, 1.0f, colour},  {right, 100.0f, 0.5f, 1.0f, colour},
                                      {left, 500.0f, 0.5f, 1.0f, colour},  {right, 100.0f, 0.5f, 1.0f, colour},
                                      {right, 500.0f, 0.5f, 1.0f, colour}, {left, 500.0f, 0.5f, 1.0f, colour}};
        std::copy(std::begin(quad), std::end(quad), vertices.begin());
        return vertices;
    };
    const uint32_t colours[8] = {0xff0000u, 0x00ff00u, 0xffff00u, 0xff00ffu,
                                 0x00ffffu, 0x804020u, 0x208040u, 0xffffffu};
    // Frames of 3 draws (the second frame starts the ring again at its
    // front), then one of 8 (past its end twice: it grows).
    for (int draws : {3, 3, 3, 8}) {
        m_renderer->beginFrame();
        m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
        for (int slot = 0; slot < draws; ++slot) {
            const std::vector<ScreenVertex> vertices = strip(slot, 0xff000000u | colours[(slot + draws) % 8]);
            m_renderer->drawPrimitiveUser(PTTriangleList, triangles, c_screenDiffuseFormat, vertices.data());
        }
        m_renderer->endFrame();
        for (int slot = 0; slot < draws; ++slot) {
            uint32_t argb = 0;
            EXPECT_TRUE(m_renderer->getDevice()->readPixel(slot * 100 + 50, 300, argb));
            EXPECT_EQ(argb & 0xffffffu, colours[(slot + draws) % 8]) << draws << " draws, slot " << slot;
        }
        m_renderer->present();
    }
}

TEST_F(GLRendererTest, ATriangleFromAVertexAndAnIndexBlockReachesTheScreen)
{
    ASSERT_TRUE(initRenderer());
    auto* statistics = static_cast<IRendererStatistics*>(m_renderer->queryInterface(IRendererStatistics::c_iid));
    // A block before it: the triangle starts at vertex 5 of the shared buffer.
    m_renderer->beginBlockCluster("Triangle", 0, 0, "");
    VertexBlock* padding = m_renderer->createVertexBlock(BLStatic, c_screenDiffuseFormat, 5);
    VertexBlock* vertices = m_renderer->createVertexBlock(BLStatic, c_screenDiffuseFormat, 3);
    IndexBlock* indices = m_renderer->CreateIndexBlock(BLStatic, false, 3);
    m_renderer->endBlockCluster();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    const ScreenVertex triangle[3] = {
        {100.0f, 500.0f, 0.5f, 1.0f, 0xff00ff00u},
        {400.0f, 50.0f, 0.5f, 1.0f, 0xff00ff00u},
        {700.0f, 500.0f, 0.5f, 1.0f, 0xff00ff00u},
    };
    const uint16_t order[3] = {0, 1, 2};
    ASSERT_TRUE(vertices->write(triangle, 0, 0));
    ASSERT_TRUE(indices->write(order, 0, 0));

    m_renderer->beginFrame();
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    m_renderer->setVertexBlock(vertices, 0);
    m_renderer->setIndexBlock(indices, 0);
    m_renderer->drawIndexedPrimitive(PTTriangleList, 0, 0);
    m_renderer->endFrame();
    EXPECT_EQ(centrePixel(), 0x00ff00u);
    uint32_t corner = 0;
    EXPECT_TRUE(m_renderer->getDevice()->readPixel(5, 5, corner));
    EXPECT_EQ(corner & 0xffffffu, 0x0000ffu);
    EXPECT_EQ(statistics->getDrawCalls(), 1);
    EXPECT_EQ(statistics->getPrimitives(), 1);

    // The same vertices without the index block.
    m_renderer->beginFrame();
    m_renderer->clear(CFTarget, 0xff0000ffu, 1.0f, 0);
    m_renderer->drawPrimitive(PTTriangleList, 0, 0);
    m_renderer->endFrame();
    EXPECT_EQ(centrePixel(), 0x00ff00u);
    m_renderer->setVertexBlock(nullptr, 0);
    m_renderer->setIndexBlock(nullptr, 0);
    padding->release();
    vertices->release();
    indices->release();
}

// A dynamic block's discard in the middle of a frame gives the next range new
// room: the triangle drawn before it keeps its vertices.
TEST_F(GLRendererTest, ADrawBeforeADynamicDiscardKeepsItsVertices)
{
    ASSERT_TRUE(initRenderer());
    m_renderer->beginBlockCluster("Dynamic:1", 0, 0, "");
    VertexBlock* vertices = m_renderer->createVertexBlock(BLDynamic, c_screenDiffuseFormat, 3);
    m_renderer->endBlockCluster();
    ASSERT_NE(vertices, nullptr);
    auto triangle = [](float left, uint32_t colour) {
        return std::vector<ScreenVertex>{{left, 500.0f, 0.5f, 1.0f, colour},
                                         {left + 150.0f, 100.0f, 0.5f, 1.0f, colour},
                                         {left + 300.0f, 500.0f, 0.5f, 1.0f, colour}};
    };
    m_renderer->beginFrame();
    m_renderer->clear(CFTarget | CFDepth, 0xff0000ffu, 1.0f, 0);
    // 60 bytes, then a lock that passes the 1 KB ring's end: it starts again at 0.
    for (auto [left, colour, bytes] : {std::tuple{50.0f, 0xff00ff00u, 60u}, std::tuple{450.0f, 0xffff0000u, 1000u}}) {
        void* data = nullptr;
        ASSERT_TRUE(vertices->lock(&data, 0, bytes));
        std::memcpy(data, triangle(left, colour).data(), 3 * sizeof(ScreenVertex));
        ASSERT_TRUE(vertices->unlock(false));
        m_renderer->setVertexBlock(vertices, 0);
        m_renderer->drawPrimitive(PTTriangleList, 0, 1);
    }
    m_renderer->endFrame();
    uint32_t left = 0, right = 0;
    EXPECT_TRUE(m_renderer->getDevice()->readPixel(200, 300, left));
    EXPECT_TRUE(m_renderer->getDevice()->readPixel(600, 300, right));
    EXPECT_EQ(left & 0xffffffu, 0x00ff00u);
    EXPECT_EQ(right & 0xffffffu, 0xff0000u);
    m_renderer->setVertexBlock(nullptr, 0);
    vertices->release();
}

TEST_F(GLRendererTest, AnUnknownDeviceBehaviourIsRefused)
{
    MessageCapture capture;
    m_renderer->setDeviceBehaviour(DBMPureDevice);
    EXPECT_EQ(m_renderer->getDeviceBehaviour(), DBMPureDevice);
    for (int32_t bad : {0, 5, -1, 0x7fffffff}) {
        capture.clear();
        m_renderer->setDeviceBehaviour(bad);
        EXPECT_EQ(m_renderer->getDeviceBehaviour(), DBMPureDevice) << bad;
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << bad;
    }
}

TEST_F(GLRendererTest, VSyncAndBackBufferCountFollowThePresentParameters)
{
    ASSERT_TRUE(initRenderer());
    // A windowed swap chain keeps its interval.
    m_renderer->setVSyncEnabled(true, false);
    EXPECT_FALSE(m_renderer->getVSyncEnabled());
    EXPECT_EQ(m_renderer->getNumBackbuffers(), 1u);
    MessageCapture capture;
    m_renderer->setNumBackbuffers(2);
    EXPECT_EQ(m_renderer->getNumBackbuffers(), 2u);
    EXPECT_TRUE(capture.contains(DTDebug, "force reInit3DDevice()"));
}

TEST_F(GLRendererTest, TheDeviceOutlivingItsWindowDrawsNothing)
{
    ASSERT_TRUE(initRenderer());
    m_window->close();
    tovi::platform::clearEvents();
    m_renderer->beginFrame();
    m_renderer->clear(CFTarget, 0xff00ff00u, 1.0f, 0);
    m_renderer->endFrame();
    m_renderer->present();
    uint32_t argb = 0;
    EXPECT_FALSE(m_renderer->getDevice()->readPixel(400, 300, argb));
}

} // namespace
