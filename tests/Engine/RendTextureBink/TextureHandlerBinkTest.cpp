/*
 * Small films are written to disk, opened through the film texture handler and checked for texture
 * size, texels, refusals, timing, volume, colour depth and music playback. The fixture runs inside
 * a temporary folder with a test renderer that lists the textures asked for, so films are named by
 * relative paths. The timing tests advance a fake clock and step the film by hand through
 * getTexture or control. The pause test uses real threads instead: a sound stream blocks the
 * music's step on a condition variable, and its state is reached through a global pointer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IBinkTexture.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"
#include "Engine/SfxPc/StreamSound.h"
#include "support/DiskFiles.h"
#include "support/FakeClock.h"
#include "support/TestFilm.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;
using halvo::test::ScopedRenderer;
using halvo::test::TestRenderer;

namespace {

// Member order matters: the folder exists before it becomes the working folder, and the handler
// comes last, so it is released while the renderer is still in place. Films are locals of the test
// bodies and go before any of these.
class FilmTextureTest : public ::testing::Test {
protected:
    FilmTextureTest() { m_renderer->makeTextures = true; }

    // All pixels of all frames share one colour, so a texel from anywhere in the picture can be
    // checked whatever frame is showing.
    void writeFilm(const std::string& name, uint32_t width, uint32_t height, uint32_t frames)
    {
        halvo::test::TestFilmShape shape;
        shape.width = width;
        shape.height = height;
        shape.frames = frames;
        shape.colour = [](uint32_t, uint32_t, uint32_t) { return 0x3060c0u; };
        writeBytes(name, halvo::test::writeTestFilm(shape));
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::path path = std::filesystem::path(m_dir.path()) / name;
        // An ofstream creates no folders, so for "movies/intro.ogv" the folder "movies" has to be
        // made first.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The RefPtr takes over the reference handed out by the handler, so resetting it destroys the
    // film; the music test relies on that. The cast to the concrete class gives access to members
    // such as getFilmWidth.
    RefPtr<BinkTexture> open(const std::string& name)
    {
        ITexture* texture = m_handler->createTexture(name);
        return RefPtr<BinkTexture>(static_cast<BinkTexture*>(queryInterfaceAs<IBinkTexture>(texture)));
    }

    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    TestRenderer* m_renderer = new TestRenderer();
    ScopedRenderer m_scope{m_renderer};
    RefPtr<TextureHandlerBink> m_handler{new TextureHandlerBink()};
};

TEST_F(FilmTextureTest, AFilmAskedForAsBinkPlaysFromItsOgvFileInAPowerOfTwoTexture)
{
    // Only the .ogv file exists while the .bik name is asked for. Each side rounds up to a power
    // of two by itself: 320 to 512 and 240 to 256.
    writeFilm("movies/intro.ogv", 320, 240, 2);
    RefPtr<BinkTexture> film = open("movies/intro.bik");
    ASSERT_NE(film.get(), nullptr);
    EXPECT_EQ(m_handler->getExtension(), "OGV");
    EXPECT_EQ(film->getWidth(), 512u);
    EXPECT_EQ(film->getHeight(), 256u);
    EXPECT_EQ(film->getFilmWidth(), 320u);
    EXPECT_EQ(film->getFormat(), TF_XRGB_8888);
    EXPECT_EQ(m_renderer->createdTextures, std::vector<int32_t>{TF_XRGB_8888});
    // The first frame was copied in at open; the proxy shows the render texture.
    auto* shown = static_cast<halvo::test::FakeTexture2D*>(queryInterfaceAs<ITextureProxy>(
        static_cast<IBinkTexture*>(film.get()))->getTexture());
    ASSERT_NE(shown, nullptr);
    uint32_t texel = 0;
    // Row 10, byte 40, which is column 10 at four bytes a texel. The tolerance of 16 leaves room
    // for colour lost in coding the film.
    std::memcpy(&texel, shown->bytes().data() + 10 * shown->pitch() + 40, 4);
    EXPECT_NEAR(int(texel >> 16 & 255), 0x30, 16);
    EXPECT_NEAR(int(texel & 255), 0xc0, 16);

    // The description gives the film's own size, 320 x 240, not the 512 x 256 of the texture.
    RefPtr<ITextureDesc> info(m_handler->getInfo("movies/intro.bik"));
    auto* flat = queryInterfaceAs<ITextureDesc2D>(info.get());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getWidth(), 320);
    EXPECT_EQ(flat->getHeight(), 240);
    EXPECT_EQ(flat->getMipLevels(), 1);
}

TEST_F(FilmTextureTest, TexelsPastTheFilmRepeatItsLastRowAndColumn)
{
    // 40 x 30 in a 64 x 32 texture: a row and a column beyond the film.
    halvo::test::TestFilmShape shape;
    shape.width = 40;
    shape.height = 30;
    shape.frames = 1;
    // The last column (39) and last row (29) are wholly bright, so padding left unfilled or taken
    // from the dark inside would differ from them.
    shape.colour = [](uint32_t, uint32_t x, uint32_t y) { return x >= 32 || y >= 24 ? 0xf0f0f0u : 0x202020u; };
    writeBytes("movies/edge.ogv", halvo::test::writeTestFilm(shape));
    RefPtr<BinkTexture> film = open("movies/edge.ogv");
    ASSERT_NE(film.get(), nullptr);
    ASSERT_EQ(film->getHeight(), 32u);
    auto* shown = static_cast<halvo::test::FakeTexture2D*>(
        queryInterfaceAs<ITextureProxy>(static_cast<IBinkTexture*>(film.get()))->getTexture());
    ASSERT_NE(shown, nullptr);
    auto texel = [shown](uint32_t x, uint32_t y) {
        uint32_t value = 0;
        std::memcpy(&value, shown->bytes().data() + size_t(y) * shown->pitch() + x * 4, 4);
        // The top byte of an XRGB texel carries no colour and is left out of the comparison.
        return value & 0xffffffu;
    };
    EXPECT_NEAR(int(texel(39, 29) & 255), 0xf0, 16) << "the film's corner is bright";
    // These compare exactly, without tolerance, because the padding is a copy of texels already
    // decoded.
    for (uint32_t y : {0u, 15u, 29u})
        EXPECT_EQ(texel(40, y), texel(39, y)) << "row " << y;
    // Column 40 covers the corner, which lies past the film in both directions.
    for (uint32_t x : {0u, 20u, 39u, 40u})
        EXPECT_EQ(texel(x, 30), texel(x, 29)) << "column " << x;
}

TEST_F(FilmTextureTest, FilesThatAreNoFilmsAreRefused)
{
    // This file exists but holds no film, while "missing.bik" does not exist at all; both must end
    // in a null texture and a message.
    writeBytes("movies/old.bik", std::vector<uint8_t>(400, 0x42));
    MessageCapture messages;
    EXPECT_EQ(m_handler->createTexture("movies/old.bik"), nullptr);
    EXPECT_EQ(m_handler->createTexture("movies/missing.bik"), nullptr);
    EXPECT_EQ(m_handler->getInfo("movies/old.bik"), nullptr);
    auto debug = messages.texts(DTDebug);
    ASSERT_EQ(debug.size(), 3u);
    // rfind with position 0 tests only how the text begins, so whatever follows the file name is
    // left open. The info message is compared whole.
    EXPECT_EQ(debug[0].rfind("Error opening bink file \"movies/old.bik\"", 0), 0u) << debug[0];
    EXPECT_EQ(debug[1].rfind("Error opening bink file \"movies/missing.bik\"", 0), 0u) << debug[1];
    EXPECT_EQ(debug[2], "Error opening bink file \"movies/old.bik\" for info retrieval");
}

TEST_F(FilmTextureTest, LengthProgressAndVolume)
{
    halvo::test::FakeClock clock;
    writeFilm("movies/long.ogv", 32, 32, 60);
    RefPtr<BinkTexture> film = open("movies/long.ogv");
    ASSERT_NE(film.get(), nullptr);
    // 60 frames at 40 ms are 2400 ms, and the part of a second is cut off.
    EXPECT_EQ(film->getLength(), 2000) << "60 frames at 25 a second: 2 whole seconds";
    EXPECT_FLOAT_EQ(film->getProgress(), 1.0f / 60.0f) << "the first frame was shown at open";
    film->getTexture();
    EXPECT_FLOAT_EQ(film->getProgress(), 1.0f / 60.0f) << "the next frame is not due yet";
    clock.advance(40);
    film->getTexture();
    EXPECT_FLOAT_EQ(film->getProgress(), 2.0f / 60.0f);
    // The last frame reads 1 while it shows (a frame early before), and the
    // film then starts again.
    for (int frame = 3; frame <= 60; ++frame) {
        // On entry the film shows frame - 1, so the first pass reads 2/60 and the last 59/60; the
        // step below then brings in the next frame.
        EXPECT_LT(film->getProgress(), 1.0f) << "frame " << frame - 1;
        clock.advance(40);
        film->getTexture();
    }
    EXPECT_FLOAT_EQ(film->getProgress(), 1.0f);
    clock.advance(40);
    film->getTexture();
    EXPECT_FLOAT_EQ(film->getProgress(), 1.0f / 60.0f);

    // Volumes run from 100 to 65535. 0.5 gives 32767.5, cut to 32767; 2 is held at the top, and
    // negative values and NaN end at the bottom.
    const std::pair<float, uint32_t> volumes[] = {{0.0f, 100}, {1.0f, 65535}, {0.5f, 32767}, {2.0f, 65535},
                                                  {-1.0f, 100}, {NAN, 100}};
    for (auto [value, volume] : volumes) {
        film->control(value);
        EXPECT_EQ(film->getVolume(), volume) << value;
    }
}

TEST_F(FilmTextureTest, FifteenStallsInARowLowerTheFilmTo16Bits)
{
    halvo::test::FakeClock clock;
    writeFilm("movies/slow.ogv", 32, 32, 30);
    RefPtr<BinkTexture> film = open("movies/slow.ogv");
    ASSERT_NE(film.get(), nullptr);
    // Stalls count only once the first three frames are in.
    for (int i = 0; i < 20; ++i)
        film->control(IBinkTexture::c_controlStall);
    EXPECT_EQ(film->getFormat(), TF_XRGB_8888);
    // The film holds one frame from opening, so two steps bring it to three and stalls begin to
    // count.
    for (int i = 0; i < 2; ++i) {
        clock.advance(40);
        film->getTexture();
    }
    for (int i = 0; i < 14; ++i) {
        clock.advance(100);
        film->control(IBinkTexture::c_controlStall);
    }
    EXPECT_EQ(film->getFormat(), TF_XRGB_8888) << "fourteen stalls";
    // A gap of 1100 ms drops the fourteen stalls so far, and the stall after it counts as the
    // first of a new run.
    clock.advance(1100);
    film->control(IBinkTexture::c_controlStall);
    EXPECT_EQ(film->getFormat(), TF_XRGB_8888) << "a second's gap starts the count again";
    // Gaps of 900 ms keep the run going: 1 + 14 makes fifteen.
    for (int i = 0; i < 14; ++i) {
        clock.advance(900);
        film->control(IBinkTexture::c_controlStall);
    }
    EXPECT_EQ(film->getFormat(), TF_RGB_565);
    EXPECT_EQ(film->getSurfaceType(), 10u);
    // The change of depth makes a second texture; the first is not converted in place.
    EXPECT_EQ(m_renderer->createdTextures, (std::vector<int32_t>{TF_XRGB_8888, TF_RGB_565}));
}

TEST_F(FilmTextureTest, OneMusicPlaysAtATime)
{
    writeFilm("music/a.ogv", 16, 16, 4);
    writeFilm("music/b.ogv", 16, 16, 4);
    RefPtr<BinkTexture> first = open("music/a.ogv");
    RefPtr<BinkTexture> second = open("music/b.ogv");
    ASSERT_NE(first.get(), nullptr);
    ASSERT_NE(second.get(), nullptr);
    EXPECT_TRUE(first->isMusic());
    EXPECT_EQ(first->getWidth(), 0u) << "music has no picture";
    EXPECT_TRUE(m_renderer->createdTextures.empty());
    first->playMusic(true);
    // Starting music that already plays must leave it playing.
    first->playMusic(true);
    EXPECT_EQ(BinkTexture::playingMusic(), first.get());
    // Starting the second stops the first and closes its film, which is why the first one's film
    // width falls to 0 below.
    second->playMusic(true);
    EXPECT_EQ(BinkTexture::playingMusic(), second.get());
    EXPECT_EQ(first->getFilmWidth(), 0u) << "the first one's film was closed";
    EXPECT_EQ(second->getFilmWidth(), 16u);
    second.reset();
    EXPECT_EQ(BinkTexture::playingMusic(), nullptr) << "a music texture stops its thread as it goes";
}

// A film's sound stream that holds the film's step at its first volume
// update until the test lets it go.
struct HeldStep {
    // Guards entered and released. The pause count is atomic instead, since it is changed and read
    // without this lock.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    std::atomic<int> pauses{0};
};
// The stream maker is a plain function pointer and can carry no state, so the streams find theirs
// here. It must be set before a stream is used.
HeldStep* g_heldStep = nullptr;

class HoldingStream : public sfx::IStreamSound {
public:
    void write(const int16_t*, size_t) override {}
    // Waiting gives up the mutex, so the test can see entered and later set released. Once
    // released is set, further volume updates pass straight through.
    void setVolume(float) override
    {
        std::unique_lock<std::mutex> lock(g_heldStep->mutex);
        g_heldStep->entered = true;
        g_heldStep->changed.notify_all();
        g_heldStep->changed.wait(lock, [] { return g_heldStep->released; });
    }
    void setPaused(bool) override { ++g_heldStep->pauses; }
};

std::unique_ptr<sfx::IStreamSound> makeHoldingStream(int, int) { return std::make_unique<HoldingStream>(); }

// Installs the holding streams; lets a held step go and removes them at
// the end, whatever the test's outcome.
class HoldingStreamScope {
public:
    explicit HoldingStreamScope(HeldStep& held)
    {
        // Set before the maker is installed, so that no stream can be made without its state.
        g_heldStep = &held;
        sfx::setStreamSoundMaker(&makeHoldingStream);
    }
    ~HoldingStreamScope()
    {
        release();
        sfx::setStreamSoundMaker(nullptr);
    }
    // The flag changes under the lock, so a waiter cannot test it and then miss the wake-up. A
    // second call, from the destructor, does no harm.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(g_heldStep->mutex);
            g_heldStep->released = true;
        }
        g_heldStep->changed.notify_all();
    }
};

// A pause from another thread waits for the music thread's step in progress:
// both change the film's timing and its paused state.
TEST_F(FilmTextureTest, PausingMusicWaitsForTheStepOfItsThread)
{
    halvo::test::TestFilmShape shape;
    shape.frames = 25;
    shape.toneHz = 440.0;
    writeBytes("music/tone.ogv", halvo::test::writeTestFilm(shape));
    // Declared before the music, so it outlives the thread that uses it.
    HeldStep held;
    RefPtr<BinkTexture> music = open("music/tone.ogv");
    ASSERT_TRUE(music);
    HoldingStreamScope holding(held); // let go before the music stops its thread
    // The holding maker was not yet installed at open, so the stream that blocks is made from here
    // on.
    music->playMusic(true);
    {
        std::unique_lock<std::mutex> lock(held.mutex);
        // The time limit turns a step that never comes into a failure instead of a hang.
        ASSERT_TRUE(held.changed.wait_for(lock, std::chrono::seconds(10), [&] { return held.entered; }));
    }
    std::atomic<bool> paused{false};
    // The pause needs its own thread, because it blocks until the step is let go. No ASSERT may
    // stand before the join: returning with a joinable thread ends the process.
    std::thread pauser([&] {
        music->control(IBinkTexture::c_controlPause);
        paused = true;
    });
    // Gives a pause that does not wait the time to finish and show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(paused.load()) << "paused in the middle of the thread's step";
    // Must come before the join: the pause waits for the step, and the step waits for this.
    holding.release();
    pauser.join();
    EXPECT_TRUE(paused.load());
    EXPECT_EQ(held.pauses.load(), 1);
}

} // namespace
