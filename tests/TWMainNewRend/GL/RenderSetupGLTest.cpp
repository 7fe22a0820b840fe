// The render set-up on the GL renderer: a film's frames and the network
// graphs, read back from each frame before it is presented.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendPCOpenGL/GLWindowFixture.h"
#include "TWMainNewRend/RenderSetup.h"
#include "support/DiskFiles.h"
#include "support/FakeClock.h"
#include "TWMainNewRend/EngineStart.h"
#include "support/TestFilm.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;

namespace {

// The engine's modules, for the texture manager and the film handler's class.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { registerEngineModules(); }
    void TearDown() override { shutdownEngineModules(); }
};
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

// Keeps the centre pixel of every frame it presents, and lets a test look
// at the frame before it goes.
class PresentRecorder : public rend::GLRenderer {
public:
    void present() override
    {
        uint32_t argb = 0;
        if (getDevice() != nullptr && getDevice()->readPixel(400, 300, argb))
            presented.push_back(argb & 0x00ffffffu);
        if (beforePresent)
            beforePresent();
        GLRenderer::present();
    }
    std::vector<uint32_t> presented;
    std::function<void()> beforePresent;
};

class RenderSetupGLTest : public halvo::test::GLWindowFixture {
protected:
    RenderSetupGLTest()
    {
        openWindow(false);
        m_render.setFullScreen(false);
        m_render.m_clock = [this] { return double(m_clock.milliseconds()) / 1000.0; };
        m_render.m_takeKeyPressed = [] { return false; };
        m_handler = static_cast<rend::ITextureHandler*>(
            classManager->createInstance(rend::c_classIdTextureHandlerBink, rend::ITextureHandler::c_iid, nullptr));
        if (m_handler != nullptr && rend::textureManager != nullptr)
            rend::textureManager->addHandler(m_handler);
    }
    ~RenderSetupGLTest() override
    {
        m_render.release();
        if (m_handler != nullptr) {
            if (rend::textureManager != nullptr) {
                rend::textureManager->unloadAll();
                rend::textureManager->removeHandler(m_handler);
            }
            m_handler->release();
        }
    }
    rend::IRendererImpl* createRenderer() override
    {
        m_recorder = new PresentRecorder();
        return m_recorder;
    }

    halvo::test::FakeClock m_clock;
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    tovi::tw::RenderSetup m_render{false};
    rend::ITextureHandler* m_handler = nullptr;
    PresentRecorder* m_recorder = nullptr;
};

bool near(uint32_t colour, uint32_t expected)
{
    for (int shift : {0, 8, 16}) {
        const int a = int((colour >> shift) & 0xff), b = int((expected >> shift) & 0xff);
        if (std::abs(a - b) > 24)
            return false;
    }
    return true;
}

TEST_F(RenderSetupGLTest, RedGreenBlueAndWhiteArePresentedInOrder)
{
    ASSERT_TRUE(m_ready);
    ASSERT_NE(m_handler, nullptr);
    ASSERT_NE(rend::textureManager, nullptr);
    const uint32_t colours[] = {0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu};
    halvo::test::TestFilmShape shape;
    shape.width = 64;
    shape.height = 48;
    shape.frames = 4;
    shape.colour = [&colours](uint32_t frame, uint32_t, uint32_t) { return colours[frame % 4]; };
    const std::vector<uint8_t> bytes = halvo::test::writeTestFilm(shape);
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories(std::filesystem::path(m_dir.path()) / "Movies");
    std::ofstream(std::filesystem::path(m_dir.path()) / "Movies/rgbw.ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    m_render.playBink("Movies/rgbw.bik", 0.0f);
    for (int frame = 0; frame < 50 && m_render.isPlayingBink(); ++frame) {
        m_render.renderFrame();
        m_clock.advance(40);
    }
    EXPECT_FALSE(m_render.isPlayingBink());
    ASSERT_EQ(m_recorder->presented.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(near(m_recorder->presented[i], colours[i]))
            << "frame " << i << ": " << std::hex << m_recorder->presented[i] << " for " << colours[i];
}

// A film of neither a power-of-two width nor height fills part of its
// texture; filtering at its right and bottom edges reads the texels past it,
// which repeat its last column and row: the window's edges keep its colour
// in every frame, not only the first.
TEST_F(RenderSetupGLTest, AFilmOfOtherThanPowerOfTwoSizeShowsNoSeamAtItsEdges)
{
    ASSERT_TRUE(m_ready);
    ASSERT_NE(m_handler, nullptr);
    halvo::test::TestFilmShape shape;
    shape.width = 40;
    shape.height = 30;
    shape.frames = 3;
    shape.colour = [](uint32_t, uint32_t, uint32_t) { return 0xe0c0a0u; };
    const std::vector<uint8_t> bytes = halvo::test::writeTestFilm(shape);
    ASSERT_FALSE(bytes.empty());
    std::filesystem::create_directories(std::filesystem::path(m_dir.path()) / "Movies");
    std::ofstream(std::filesystem::path(m_dir.path()) / "Movies/edge.ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<std::vector<uint32_t>> edges; // per frame: bottom right, bottom middle, right middle, top left
    m_recorder->beforePresent = [&] {
        std::vector<uint32_t> frame;
        for (const auto& [x, y] : {std::pair{799, 599}, std::pair{400, 599}, std::pair{799, 300}, std::pair{0, 0}}) {
            uint32_t argb = 0;
            EXPECT_TRUE(m_renderer->getDevice()->readPixel(x, y, argb));
            frame.push_back(argb & 0x00ffffffu);
        }
        edges.push_back(frame);
    };
    m_render.playBink("Movies/edge.bik", 0.0f);
    for (int frame = 0; frame < 50 && m_render.isPlayingBink(); ++frame) {
        m_render.renderFrame();
        m_clock.advance(40);
    }
    ASSERT_EQ(edges.size(), 3u);
    for (size_t f = 0; f < edges.size(); ++f)
        for (size_t i = 0; i < edges[f].size(); ++i)
            EXPECT_TRUE(near(edges[f][i], 0xe0c0a0u)) << "frame " << f << ", point " << i << ": " << std::hex
                                                      << edges[f][i];
}

// The network graphs of console.showNetGraph reach the screen with the
// frame: a sent-kilobytes line at half its range shows in its colour inside
// its rectangle, left of the received packet-rate graph.
TEST_F(RenderSetupGLTest, NetworkGraphsReachTheScreen)
{
    ASSERT_TRUE(m_ready);
    io::NetworkStats::init();
    for (int i = 0; i < 200; ++i)
        io::NetworkStats::addLineSample(io::NGSentKiloBytes, 6.0f);
    m_render.setFogColor(Vec3(0.0f, 0.0f, 0.0f));
    m_render.frameInputs().showNetGraph = true;
    int inColour = 0, outside = 0;
    m_recorder->beforePresent = [&] {
        for (int32_t y = 480; y < 600; ++y) {
            for (int32_t x = 0; x < 240; x += 4) {
                uint32_t argb = 0;
                if (!m_renderer->getDevice()->readPixel(x, y, argb))
                    continue;
                const bool sent = (argb & 0x00ffffffu) == 0xff6464u;
                const bool inside = x < 200 && y >= 500 && y < 580;
                inColour += sent && inside ? 1 : 0;
                outside += sent && !inside ? 1 : 0;
            }
        }
    };
    m_render.renderFrame();
    EXPECT_GT(inColour, 10) << "the line of the sent kilobytes";
    EXPECT_EQ(outside, 0);
}

} // namespace
