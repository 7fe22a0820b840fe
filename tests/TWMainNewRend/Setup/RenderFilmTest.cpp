// Whole-screen films: the queue, the quad they are drawn with, the frame
// they take, key presses, vertical sync, device loss and slow frames, on a
// null renderer that records what the film step asks of it.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "TWMainNewRend/RenderSetup.h"
#include "support/DiskFiles.h"
#include "support/FakeClock.h"
#include "support/SetupFixture.h"
#include "support/TestFilm.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using tovi::tw::RenderSetup;

namespace {

// The vertex format of the film quad. filmDraws() tells film draws from others by it, and a test
// compares the quad's own format with it.
constexpr uint32_t c_filmFormat = 0x444;

// The null renderer with a 640 x 480 display that makes textures and keeps
// its vertex blocks, draws, presents and vertical-sync changes.
class FilmRenderer : public halvo::test::TestRenderer {
public:
    FilmRenderer() : TestRenderer(640, 480) { makeTextures = true; }
    void beginBlockCluster(const std::string& name, int32_t, int32_t, const std::string&) override
    {
        clusters.push_back(name);
    }
    int endBlockCluster() override { return 0; }
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        // The caller gets the block to own; blocks keeps a bare pointer without a reference, so an
        // entry must not be used once its owner has let it go.
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        blocks.push_back(block);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { bound = block; }
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        // Stored as type, first, count and the bound block's format, with 0 when nothing is bound.
        // filmDraws() reads positions 2 and 3, so the order matters. The bound block must still be
        // alive at the draw.
        draws.push_back({type, first, count, bound != nullptr ? int32_t(bound->getVertexFormat()) : 0});
    }
    // The colour is kept as a signed number; a test has to cast it back to compare it with a value
    // such as 0xff0000ff.
    void clear(int32_t flags, uint32_t colour, float, uint32_t) override { clears.push_back({flags, int32_t(colour)}); }
    void present() override
    {
        // Presenting can cost time on the fake clock, which is how a test makes frames slow.
        ++presents;
        if (clock != nullptr)
            clock->advance(presentMilliseconds);
    }
    bool getVSyncEnabled() override { return vsync; }
    void setVSyncEnabled(bool enable, bool) override
    {
        vsync = enable;
        vsyncChanges.push_back(enable);
    }
    int filmDraws() const
    {
        int count = 0;
        // A film draw is one of two primitives in the film's format: the two triangles of the
        // quad.
        for (const std::vector<int32_t>& draw : draws)
            count += draw[3] == int32_t(c_filmFormat) && draw[2] == 2 ? 1 : 0;
        return count;
    }

    std::vector<std::string> clusters;
    std::vector<rend::VertexBlock*> blocks;
    rend::VertexBlock* bound = nullptr;
    std::vector<std::vector<int32_t>> draws;
    std::vector<std::vector<int32_t>> clears;
    std::vector<bool> vsyncChanges;
    bool vsync = false;
    int presents = 0;
    halvo::test::FakeClock* clock = nullptr;
    uint64_t presentMilliseconds = 0;
};

class RenderFilmTest : public ::testing::Test {
protected:
    RenderFilmTest()
    {
        // The render setup counts in seconds and the fake clock in milliseconds, so 40 ms become
        // 0.04.
        m_render.m_clock = [this] { return double(m_clock.milliseconds()) / 1000.0; };
        // Taking the key press also clears it, so one press is reported to one call.
        m_render.m_takeKeyPressed = [this] {
            const bool pressed = m_keyPressed;
            m_keyPressed = false;
            return pressed;
        };
        m_render.setFullScreen(false);
        m_renderer->clock = &m_clock;
        // May come back null; the tests that play films assert it first.
        m_handler = static_cast<rend::ITextureHandler*>(
            classManager->createInstance(rend::c_classIdTextureHandlerBink, rend::ITextureHandler::c_iid, nullptr));
        if (m_handler != nullptr && rend::textureManager != nullptr)
            rend::textureManager->addHandler(m_handler);
    }
    // The order matters: the render setup lets go of its films first, then the textures are
    // unloaded while their handler is still registered, and the handler is removed before its
    // reference is given up.
    ~RenderFilmTest() override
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

    // At the default 25 frames a second a film frame lasts 40 ms, which is why the tests step the
    // clock by 40. Each frame gets its own colour.
    void writeFilm(const std::string& name, uint32_t frames, uint32_t fps = 25, uint32_t width = 40,
                   uint32_t height = 30)
    {
        halvo::test::TestFilmShape shape;
        shape.width = width;
        shape.height = height;
        shape.frames = frames;
        shape.fpsNumerator = fps;
        shape.colour = [](uint32_t frame, uint32_t, uint32_t) { return 0x102030u * (frame + 1); };
        writeBytes(name, halvo::test::writeTestFilm(shape));
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path = std::filesystem::path(m_dir.path()) / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before a test plays it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Frames until the queue is empty (at most limit), the clock moving on
    // by step milliseconds after each.
    int playOut(uint64_t step, int limit = 200)
    {
        int frames = 0;
        // The limit keeps a film that never ends from hanging the test. Frames in which no new
        // picture was due are counted too.
        while (m_render.isPlayingBink() && frames < limit) {
            EXPECT_TRUE(m_render.renderFrame());
            m_clock.advance(step);
            ++frames;
        }
        return frames;
    }

    // The order of these members matters. The directory exists before it becomes the working
    // folder, and the renderer is installed by its scope before the render setup is built;
    // destruction runs the other way round.
    halvo::test::FakeClock m_clock;
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    FilmRenderer* m_renderer = new FilmRenderer();
    halvo::test::ScopedRenderer m_scope{m_renderer};
    RenderSetup m_render{false};
    rend::ITextureHandler* m_handler = nullptr;
    bool m_keyPressed = false;
};

TEST_F(RenderFilmTest, QueueHoldsOneEntryPerRequestedNameAtItsFront)
{
    writeFilm("Movies/a.ogv", 4);
    writeFilm("Movies/b.ogv", 4);
    MessageCapture capture;
    m_render.playBink("Movies/a.bik", 0.0f);
    m_render.playBink("Movies/a.bik", 0.0f);
    m_render.playBink("Movies/b.ogv", 0.0f);
    m_render.playBink("Movies/a.bik", 0.0f);
    m_render.playBink("Movies/b.ogv", 0.0f);
    m_render.playBink("Movies/missing.bik", 0.0f);
    // Trace: a enters, the second a equals the front and is dropped, b enters, a is dropped again,
    // and the second b is compared with a and so enters. The missing file is refused with a
    // warning. The queue keeps the requested name "a.bik", although the file on disk is a.ogv.
    EXPECT_EQ(m_render.getBinkQueue(),
              (std::vector<std::string>{"Movies/a.bik", "Movies/b.ogv", "Movies/b.ogv"}))
        << "only the first entry is compared";
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"playBink, file not found:Movies/missing.bik"});

    // A program that does not render ignores films.
    RenderSetup text(true);
    text.playBink("Movies/a.bik", 0.0f);
    EXPECT_FALSE(text.isPlayingBink());
}

TEST_F(RenderFilmTest, FilmTakesTheFrameOnAScreenQuadUntilItsLastFrameIsShown)
{
    ASSERT_NE(m_handler, nullptr);
    writeFilm("Movies/four.ogv", 4);
    m_render.setFogColor(Vec3(0.0f, 0.0f, 1.0f));
    m_render.playBink("Movies/four.bik", 0.0f);
    m_render.screenshots().m_request = true;

    EXPECT_TRUE(m_render.renderFrame());
    EXPECT_EQ(m_renderer->clusters, std::vector<std::string>{"binkVertexBlock"});
    rend::VertexBlock* quad = m_render.getBinkVertexBlock();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getVertexFormat(), c_filmFormat);
    EXPECT_EQ(quad->getVertexCount(), 6u);
    // Four floats, a 32-bit colour and two floats: seven times 4 bytes. The struct below has the
    // same layout, so the block can be copied into it.
    EXPECT_EQ(quad->getStride(), 28u);
    // Two triangles over the display; the 40 x 30 film fills part of its
    // 64 x 32 texture.
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    } vertices[6];
    std::memcpy(vertices, static_cast<rend::MemVertexBlock*>(quad)->getData(), sizeof vertices);
    // The film covers 40 / 64 = 0.625 of the texture's width and 30 / 32 = 0.9375 of its height.
    // The triangles run top left, top right, bottom right, then top left, bottom right, bottom
    // left.
    const float expected[6][4] = {{0, 0, 0, 0},         {640, 0, 0.625f, 0},       {640, 480, 0.625f, 0.9375f},
                                  {0, 0, 0, 0},         {640, 480, 0.625f, 0.9375f}, {0, 480, 0, 0.9375f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(vertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(vertices[i].u, expected[i][2]) << i;
        EXPECT_EQ(vertices[i].v, expected[i][3]) << i;
        EXPECT_EQ(vertices[i].z, 0.0f) << i;
        // With a depth of 0 and a reciprocal w of 1 the positions are plain screen pixels, and
        // white leaves the film's colours as they are.
        EXPECT_EQ(vertices[i].rhw, 1.0f) << i;
        EXPECT_EQ(vertices[i].colour, 0xffffffffu) << i;
    }
    ASSERT_EQ(m_renderer->clears.size(), 1u);
    // Fog (0, 0, 1) with full alpha: blue is the lowest byte.
    EXPECT_EQ(uint32_t(m_renderer->clears[0][1]), 0xff0000ffu) << "the fog colour";
    EXPECT_EQ(m_renderer->filmDraws(), 1);
    EXPECT_EQ(m_renderer->presents, 1);

    // No new frame is due: nothing is drawn, the frame is still the film's.
    EXPECT_TRUE(m_render.renderFrame());
    EXPECT_EQ(m_renderer->presents, 1);
    EXPECT_EQ(m_renderer->clears.size(), 1u);

    // Every frame of the film is shown, the last one too, then the film ends.
    playOut(40);
    // One draw from the first call and three from playOut. The call at an unmoved clock added
    // none.
    EXPECT_EQ(m_renderer->filmDraws(), 4);
    EXPECT_EQ(m_renderer->presents, 4);
    EXPECT_TRUE(m_render.screenshots().m_request) << "the screenshot waits for the world's frame";
    EXPECT_EQ(m_render.getBinkVertexBlock(), quad) << "the quad stays for the next film";

    // The queue is empty now, so this is an ordinary frame: it presents once more, draws no film
    // and takes the screenshot request.
    m_render.renderFrame();
    EXPECT_FALSE(m_render.screenshots().m_request);
    EXPECT_EQ(m_renderer->presents, 5);
    EXPECT_EQ(m_renderer->filmDraws(), 4);
}

TEST_F(RenderFilmTest, KeysEndAFilmOnlyAfterItsMinimumTime)
{
    ASSERT_NE(m_handler, nullptr);
    // Ten frames a second apart.
    writeFilm("Movies/slow.ogv", 10, 1);
    // pressAt is the moment at which the key goes down, and draws is the number of film frames
    // shown by the end. At one frame a second, a press at 1000 ms leaves the frames of 0 and 1 s,
    // so 2; a press at 6000 ms leaves those of 0 to 6 s, so 7.
    struct Case {
        const char* what;
        float minimum;
        uint64_t pressAt; // milliseconds after the start
        int draws;
    } cases[] = {
        {"a press before the start is forgotten", 0.0f, 0, 10},
        {"a minimum of 0: the frame of the press is the last", 0.0f, 1000, 2},
        {"a press in the first 5 s is ignored", 5.0f, 2000, 10},
        {"a press after 5 s ends it", 5.0f, 6000, 7},
    };
    for (const Case& c : cases) {
        m_renderer->draws.clear();
        m_render.playBink("Movies/slow.bik", c.minimum);
        // The clock runs on from row to row, so times are measured from here.
        const uint64_t start = m_clock.milliseconds();
        int frames = 0;
        while (m_render.isPlayingBink() && frames++ < 100) {
            // The window is as long as the clock's step, so the key is pressed in a single frame
            // of the row.
            if (m_clock.milliseconds() - start >= c.pressAt && m_clock.milliseconds() - start < c.pressAt + 1000)
                m_keyPressed = true;
            m_render.renderFrame();
            m_clock.advance(1000);
        }
        EXPECT_EQ(m_renderer->filmDraws(), c.draws) << c.what;
        // A press that nobody took must not reach the next row's film.
        m_keyPressed = false;
    }
}

TEST_F(RenderFilmTest, VerticalSyncIsOnWhileFilmsPlayInFullScreenOnly)
{
    ASSERT_NE(m_handler, nullptr);
    writeFilm("Movies/a.ogv", 2);
    writeFilm("Movies/b.ogv", 2);
    m_render.playBink("Movies/a.ogv", 0.0f);
    playOut(40);
    EXPECT_TRUE(m_renderer->vsyncChanges.empty()) << "windowed";

    m_render.setFullScreen(true);
    m_render.playBink("Movies/a.ogv", 0.0f);
    m_render.playBink("Movies/b.ogv", 0.0f);
    const uint64_t before = m_clock.milliseconds();
    m_render.renderFrame();
    EXPECT_EQ(m_renderer->vsyncChanges, std::vector<bool>{true});
    // The test does not move the clock and presenting costs nothing here, so the 500 ms pass
    // inside renderFrame().
    EXPECT_GE(m_clock.milliseconds() - before, 500u) << "it waits for the switch to settle";
    playOut(40);
    // No change is recorded between the two films; an off and on there would bring the wait again.
    EXPECT_EQ(m_renderer->vsyncChanges, (std::vector<bool>{true, false})) << "off after the last film only";
    // Two frames for each of the three plays, the windowed one included.
    EXPECT_EQ(m_renderer->filmDraws(), 6);
}

TEST_F(RenderFilmTest, AFileThatIsNoFilmIsDroppedAndTheNextPlays)
{
    ASSERT_NE(m_handler, nullptr);
    // Both files exist, so playBink() queues them; that they are no films comes out only when
    // their turn comes.
    writeBytes("Movies/old.bik", std::vector<uint8_t>(64, 'B'));
    writeBytes("Movies/junk.ogv", std::vector<uint8_t>(64, 'O'));
    writeFilm("Movies/next.ogv", 2);
    MessageCapture capture;
    m_render.playBink("Movies/old.bik", 0.0f);
    m_render.playBink("Movies/junk.ogv", 0.0f);
    m_render.playBink("Movies/next.ogv", 0.0f);
    // One bad film is dropped per frame: after the first call junk.ogv is at the front, after the
    // second next.ogv.
    for (const char* left : {"Movies/junk.ogv", "Movies/next.ogv"}) {
        EXPECT_TRUE(m_render.renderFrame()) << "the dropped film still took the frame";
        EXPECT_EQ(m_render.getBinkQueue().front(), left);
    }
    EXPECT_EQ(m_renderer->filmDraws(), 0);
    // A two-frame film takes two calls, because the queue empties in the call that shows the last
    // frame.
    EXPECT_EQ(playOut(40), 2);
    EXPECT_EQ(m_renderer->filmDraws(), 2);
    EXPECT_TRUE(capture.texts(DTError).empty());
}

TEST_F(RenderFilmTest, DeviceLossPausesTheFilmAndTakesItsQuad)
{
    ASSERT_NE(m_handler, nullptr);
    writeFilm("Movies/long.ogv", 20);
    m_render.playBink("Movies/long.ogv", 0.0f);
    m_render.renderFrame();
    ASSERT_NE(m_render.getBinkVertexBlock(), nullptr);
    MessageCapture capture;
    m_render.setDeviceLost(true);
    EXPECT_EQ(m_render.getBinkVertexBlock(), nullptr);
    // The count of 0 shows that nobody else still held the quad when it was released.
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"release bink vertexBlock, refCnt=0"});
    EXPECT_FALSE(m_render.drawBinkFrame());
    EXPECT_TRUE(m_render.renderFrame()) << "a lost device draws nothing and is no failure";
    // Time for ten film frames passes while the device is lost, and none of them may be presented
    // or skipped.
    m_clock.advance(400);
    EXPECT_EQ(m_renderer->presents, 1);

    // After the reset the film goes on with its second frame, on a new quad.
    m_render.setDeviceLost(false);
    playOut(40);
    // One frame before the loss and nineteen after it: the whole film, without a jump over the
    // lost 400 ms.
    EXPECT_EQ(m_renderer->presents, 20);
    EXPECT_NE(m_render.getBinkVertexBlock(), nullptr);

    // Shutdown lets the quad go too.
    m_render.release();
    EXPECT_EQ(m_render.getBinkVertexBlock(), nullptr);
}

TEST_F(RenderFilmTest, SlowFramesTellTheFilmItStalls)
{
    ASSERT_NE(m_handler, nullptr);
    writeFilm("Movies/heavy.ogv", 30);
    // Each present takes 50 ms, more than the 35 a film frame may.
    m_renderer->presentMilliseconds = 50;
    m_render.playBink("Movies/heavy.ogv", 0.0f);
    // Three frames that do not count, fifteen slow ones, and one more in which the smaller texture
    // is in use: 3 + 15 + 1 = 19. The clock moves only through present().
    for (int frame = 0; frame < 19; ++frame)
        m_render.renderFrame();
    const std::vector<int32_t>& made = m_renderer->createdTextures;
    ASSERT_FALSE(made.empty());
    // The film starts in 32 bits; the last texture made is the 16-bit one that replaces it.
    EXPECT_EQ(made.front(), rend::TF_XRGB_8888);
    EXPECT_EQ(made.back(), rend::TF_RGB_565) << "fifteen slow frames after the first three take 16 bits";
}

} // namespace
