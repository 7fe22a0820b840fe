#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Rend/IBinkTexture.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/StreamSound.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/StreamTone.h"
#include "TWSoundEngine/VoiceManager.h"
#include "support/DiskFiles.h"
#include "support/FakeClock.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestFilm.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using tovi::kov2::sfx::IDriver;
using tovi::tw::sound::SoundEngine;

namespace {

constexpr int c_rate = 11025;
// The sound thread's period.
constexpr int c_tickMs = 50;

// Films with sound (44100 Hz) played on the loopback device at 11025 Hz, the
// sound layer's stream maker installed, time on a fake clock.
class FilmSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_renderer->makeTextures = true;
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, nullptr));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(0));
        tovi::tw::sound::VoiceManagerSettings settings;
        settings.options = tovi::tw::sound::VoiceOptions{0, 100, false};
        m_engine.voices().setSettings(settings);
        m_engine.voices().createMutex();
        m_engine.voices().setMaxVoices(4);
        m_engine.streams().install();
    }
    void TearDown() override
    {
        m_engine.streams().uninstall();
        m_engine.voices().setMaxVoices(0);
        m_engine.voices().destroyMutex();
        IDriver::destroyDriver();
    }

    void writeFilm(const std::string& name, uint32_t frames, double toneHz)
    {
        halvo::test::TestFilmShape shape;
        shape.frames = frames;
        shape.toneHz = toneHz;
        shape.colour = [](uint32_t, uint32_t, uint32_t) { return 0x3060c0u; };
        const std::vector<uint8_t> bytes = halvo::test::writeTestFilm(shape);
        std::ofstream(std::filesystem::path(m_dir.path()) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    RefPtr<BinkTexture> open(const std::string& name)
    {
        ITexture* texture = m_handler->createTexture(name);
        return RefPtr<BinkTexture>(static_cast<BinkTexture*>(queryInterfaceAs<IBinkTexture>(texture)));
    }

    // One tick: the film's steps (while it plays; two frames may be due),
    // the sound update, the sound thread's refill, then the tick's mix,
    // appended to m_mix. True when the film showed its last frame.
    bool tick(BinkTexture* film)
    {
        m_clock.advance(c_tickMs);
        bool last = false;
        for (int step = 0; film != nullptr && step < 2 && !last; ++step) {
            film->getTexture();
            last = film->getProgress() >= 1.0f;
        }
        m_engine.updateVoices(c_tickMs / 1000.0f);
        m_engine.voices().threadUpdate();
        std::vector<int16_t> block(2 * size_t(c_rate * c_tickMs / 1000));
        sfx::soundDevice()->render(block.data(), block.size() / 2);
        m_mix.insert(m_mix.end(), block.begin(), block.end());
        return last;
    }
    std::vector<double> left(double from, double to) const
    {
        return tovi::test::channelOf(m_mix, 0, size_t(from * c_rate), size_t((to - from) * c_rate));
    }

    // Outlives the films whose streams it keeps.
    SoundEngine m_engine;
    halvo::test::FakeClock m_clock;
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    halvo::test::TestRenderer* m_renderer = new halvo::test::TestRenderer();
    halvo::test::ScopedRenderer m_scope{m_renderer};
    RefPtr<TextureHandlerBink> m_handler{new TextureHandlerBink()};
    std::vector<int16_t> m_mix;
};

// The tone sounds while the film's pictures run, at the film's volume, and
// stops with the film (its texture released after the last frame).
TEST_F(FilmSoundTest, ToneSoundsWhileTheFilmPlaysAndStopsWithIt)
{
    writeFilm("intro.ogv", 50, 440.0);
    RefPtr<BinkTexture> film = open("intro.ogv");
    ASSERT_TRUE(film);
    ASSERT_NE(film->getSound(), nullptr);
    film->control(1.0f);
    double endedAt = 0.0;
    for (int step = 0; step < 60; ++step) {
        if (tick(film.get())) {
            film.reset();
            endedAt = double(m_mix.size() / 2) / c_rate;
        }
    }
    ASSERT_GT(endedAt, 1.9);
    ASSERT_LT(endedAt, 2.2);
    EXPECT_EQ(m_engine.streams().liveCount(), 0u);
    const std::vector<double> playing = left(0.3, 1.8);
    EXPECT_GT(tovi::test::rmsOf(playing), 0.1);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(playing, c_rate), 440.0, 5.0);
    EXPECT_LT(tovi::test::rmsOf(left(endedAt + 0.05, endedAt + 0.5)), 0.001) << "sound after the film ended";
}

TEST_F(FilmSoundTest, FilmsWithoutSoundOrSoundLayerPlaySilent)
{
    writeFilm("quiet.ogv", 10, 0.0);
    RefPtr<BinkTexture> quiet = open("quiet.ogv");
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->getSound(), nullptr);
    quiet->control(1.0f);
    for (int step = 0; step < 8; ++step)
        tick(quiet.get());
    EXPECT_LT(tovi::test::rmsOf(left(0.0, 0.4)), 0.001);

    // No sound layer in the process: no stream.
    m_engine.streams().uninstall();
    writeFilm("tone.ogv", 10, 440.0);
    RefPtr<BinkTexture> tone = open("tone.ogv");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->getSound(), nullptr);
    tone->getTexture();
}

// A film's volume of 0 (the control's 100) is all but silent, and a film
// paused by a lost device plays silence, then goes on without skipping.
TEST_F(FilmSoundTest, VolumeAndPause)
{
    writeFilm("intro.ogv", 75, 440.0);
    RefPtr<BinkTexture> film = open("intro.ogv");
    ASSERT_TRUE(film);
    film->control(0.25f);
    for (int step = 0; step < 10; ++step)
        tick(film.get());
    const double quarter = tovi::test::rmsOf(left(0.2, 0.5));
    film->control(1.0f);
    for (int step = 0; step < 10; ++step)
        tick(film.get());
    const double full = tovi::test::rmsOf(left(0.7, 1.0));
    EXPECT_NEAR(quarter / full, 0.25, 0.03);

    film->control(IBinkTexture::c_controlPause);
    for (int step = 0; step < 10; ++step)
        tick(nullptr);
    EXPECT_LT(tovi::test::rmsOf(left(1.2, 1.5)), 0.001) << "paused";
    for (int step = 0; step < 10; ++step)
        tick(film.get());
    EXPECT_GT(tovi::test::rmsOf(left(1.7, 2.0)), 0.5 * full) << "after the pause";
}

} // namespace
