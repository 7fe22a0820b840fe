// The sound engine behind the application's sound set-up, on the loopback
// device with a capture file: the voice pool after the settings, the rows
// and setters that shape it, a tone heard in the capture, and the two debug
// views drawn from a known state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/SetupOptionsHost.h"
#include "TWMainNewRend/SoundServices.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "TWSoundEngine/VoiceManager.h"
#include "WorldObjTemplSoundTW/ListenerTW.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"
#include "support/SoundSignal.h"
#include "support/WaveFile.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"

using namespace tovi::kov2;
using halvo::test::runQuiet;
using tovi::kov2::sfx::IDriver;
using tovi::tw::SoundServices;
using tovi::tw::SoundSetup;
using tovi::tw::sound::Voice;
using tovi::tw::sound::VoiceManager;

namespace {

// The pool as type letters: m mono, s stereo, 3 3D.
std::string layoutOf(const VoiceManager& voices)
{
    std::string text;
    for (const auto& voice : voices.getAllVoices())
        text += voice->getType() == Voice::c_3d ? '3' : voice->getType() == Voice::c_2dMono ? 'm' : 's';
    return text;
}

class SoundServicesTest : public SetupTest {
protected:
    SoundServicesTest() : m_services(*m_setup.getSoundSetup()) { tovi::tw::setSoundServices(&m_services); }
    ~SoundServicesTest() override
    {
        m_setup.getSoundSetup()->shutdownSound();
        tovi::tw::setSoundServices(nullptr);
    }

    bool start()
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", capturePath().c_str());
        return m_setup.initSound();
    }
    std::string capturePath() const { return m_dir.path() + "/capture.wav"; }
    SoundSetup& sound() { return *m_setup.getSoundSetup(); }
    tovi::tw::sound::SoundEngine& engine() { return sound().soundEngine(); }
    VoiceManager& voices() { return engine().voices(); }
    std::string layout() { return layoutOf(voices()); }

    AppSetup m_setup;
    SoundServices m_services;
};

TEST(SoundServicesChoice, OnlyClientsThatCanBeHeardOpenADevice)
{
    struct Case {
        bool dedicated, headless;
        std::optional<std::string> capture;
        bool wanted;
    };
    const Case cases[] = {
        {true, false, "x.wav", false}, {true, true, "x.wav", false}, {false, false, std::nullopt, true},
        {false, true, std::nullopt, false}, {false, true, "", false}, {false, true, "x.wav", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dedicated ? "dedicated " : "") + (c.headless ? "headless " : "") +
                     c.capture.value_or("-"));
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", c.capture);
        EXPECT_EQ(SoundServices::wantsDevice(c.dedicated, c.headless), c.wanted);
    }
}

TEST_F(SoundServicesTest, StartUpThePoolAfterTheSettingsAndShutdown)
{
    ASSERT_TRUE(start());
    ASSERT_NE(IDriver::getDriver(), nullptr);
    EXPECT_TRUE(IDriver::getDriver()->isCapturing());
    EXPECT_NE(sfx::Listener3d::getListener(), nullptr);
    EXPECT_EQ(m_services.getGroupVolume("Default"), 1.0f);
    EXPECT_EQ(m_services.getGroupVolume("Menu"), 1.0f);
    m_setup.session().toggleGamePause(true);
    // "@ROOT/" vanishes from sample names.
    EXPECT_EQ(m_services.getRunTimeDirectories().at("ROOT/"), "");
    EXPECT_EQ(tovi::tw::sound::SoundScriptParser::getRunTimeDirectories().at("@ROOT/"), "");

    // The profile's sound options, as its "Sound.con" sets them.
    halvo::test::MessageCapture messages;
    for (const char* line : {"game.setQuality 2", "game.setSoundDetail 2", "game.setHardware 0"})
        runQuiet(line);
    EXPECT_EQ(messages.texts(DTDebug),
              (std::vector<std::string>{"setQuality: 2", "setSoundDetail: 2", "setHardware: 0"}));
    runQuiet("sound.soundBufferCacheSize 100");
    runQuiet("sound.reserve2dMonoChans 1/3/5");
    runQuiet("sound.reserve2dStereoChans 0/2/0");
    runQuiet("Sound.maxVoices 10");
    EXPECT_TRUE(m_setup.getSoundSetup()->initVoiceManager());
    EXPECT_EQ(IDriver::getDriver()->getPrimaryBufferFrequency(), 44100u);
    EXPECT_EQ(layout(), "mmmss33333");
    EXPECT_EQ(voices().getAllVoices().front()->getRate(), 44100);
    EXPECT_EQ(runQuiet("Sound.maxVoices"), "10");

    // Each reservation change rebuilds the pool by the detail in effect.
    runQuiet("game.setSoundDetail 3");
    runQuiet("sound.reserve2dStereoChans 0/2/1");
    EXPECT_EQ(layout(), "mmmmms3333");
    // Up to 17 voices the first relax factor adds that share of the reservations.
    runQuiet("sound.relaxHwReservations 1/0/0");
    runQuiet("Sound.maxVoices 3");
    EXPECT_EQ(runQuiet("Sound.maxVoices"), "9");
    EXPECT_EQ(layout(), "mmmmms333");

    // Where voices play: a change releases the voices in use.
    struct Mode {
        const char* line;
        bool hardware, software;
    };
    for (const Mode& mode : {Mode{"Sound.playInHardware", true, false}, Mode{"Sound.playInSoftware", false, true},
                             Mode{"Sound.playInAvailable", false, false}}) {
        SCOPED_TRACE(mode.line);
        runQuiet(mode.line);
        EXPECT_EQ(voices().isPlayingInHardware(), mode.hardware);
        EXPECT_EQ(voices().isPlayingInSoftware(), mode.software);
    }
    // The sound options' apply switches them the same way.
    const auto options = tovi::tw::makeOptionsHost(m_setup);
    for (bool hardware : {true, false}) {
        options->setPlayInHardware(hardware);
        EXPECT_EQ(voices().isPlayingInHardware(), hardware);
        EXPECT_EQ(voices().isPlayingInSoftware(), !hardware);
    }

    m_setup.getSoundSetup()->shutdownSound();
    EXPECT_EQ(IDriver::getDriver(), nullptr);
    EXPECT_EQ(sfx::Listener3d::getListener(), nullptr);
    EXPECT_EQ(voices().getVoiceCount(), 0u);
    EXPECT_EQ(m_services.getGroupVolume("Default"), -1.0f);
}

// The options' quality: 2 and 1 as they are, anything else (or none) 0.
TEST_F(SoundServicesTest, OptionQualityChoosesThePrimaryRate)
{
    ASSERT_TRUE(start());
    const std::pair<const char*, unsigned> cases[] = {
        {nullptr, 11025u}, {"game.setQuality 1", 22050u}, {"game.setQuality 2", 44100u},
        {"game.setQuality 5", 11025u}, {"game.setQuality -1", 11025u},
    };
    for (const auto& [line, rate] : cases) {
        SCOPED_TRACE(line ? line : "not set");
        if (line)
            runQuiet(line);
        EXPECT_TRUE(m_setup.getSoundSetup()->initVoiceManager());
        EXPECT_EQ(IDriver::getDriver()->getPrimaryBufferFrequency(), rate);
    }
}

// A restart leaves its capture's start in the environment; the process it
// re-executes takes it out and goes on from it. Anything but a counter that
// has passed starts a capture of the process's own.
TEST_F(SoundServicesTest, ARestartHandsTheCaptureOn)
{
    const char* variable = SoundServices::c_captureOriginVariable;
    ASSERT_TRUE(start());
    const uint64_t origin = IDriver::getDriver()->getCaptureOrigin();
    EXPECT_EQ(origin, tovi::platform::processStartCounter());
    {
        halvo::test::ScopedEnvironment handed(variable, std::nullopt);
        m_services.handOnCapture();
        ASSERT_NE(std::getenv(variable), nullptr);
        EXPECT_EQ(std::string(std::getenv(variable)), std::to_string(origin));
    }
    m_setup.getSoundSetup()->shutdownSound();

    const uint64_t earlier = origin - 5000000000ull;
    const std::pair<std::string, uint64_t> cases[] = {
        {std::to_string(earlier), earlier},
        {std::to_string(earlier) + "x", origin},
        {"-1", origin},
        {std::to_string(tovi::platform::performanceCounter() + 3600000000000ull), origin},
        {"", origin},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        halvo::test::ScopedEnvironment handed(variable, text);
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", capturePath().c_str());
        // Sound starts once a run: the driver alone stands for the new process's.
        ASSERT_TRUE(m_services.createDriver());
        ASSERT_TRUE(m_services.initDriver(nullptr));
        EXPECT_EQ(IDriver::getDriver()->getCaptureOrigin(), expected);
        EXPECT_EQ(std::getenv(variable), nullptr);
        IDriver::destroyDriver();
    }
    // A process that writes no capture hands none on.
    halvo::test::ScopedEnvironment handed(variable, std::nullopt);
    m_services.handOnCapture();
    EXPECT_EQ(std::getenv(variable), nullptr);
}

TEST_F(SoundServicesTest, WithoutStartNothingIsMade)
{
    EXPECT_FALSE(m_setup.getSoundSetup()->initVoiceManager());
    runQuiet("Sound.maxVoices 8");
    EXPECT_EQ(runQuiet("Sound.maxVoices"), "0");
    EXPECT_EQ(IDriver::getDriver(), nullptr);
}

// What the sound update reaches: the active patches with the time gathered
// since the last update, and the ambient sound that the console loads and
// shutdown deletes.
TEST_F(SoundServicesTest, TheSoundUpdateDrivesThePatchesAndShutdownDeletesTheAmbientSound)
{
    using namespace tovi::tw::sound;
    struct Patch final : IActivePatch {
        void update(float seconds) override { updates.push_back(seconds); }
        std::vector<float> updates;
    } patch;
    struct Ambient final : IEnvironmentSoundObject {
        explicit Ambient(std::vector<std::string>& log) : m_log(log) {}
        ~Ambient() override { m_log.push_back("deleted"); }
        void load(const std::string& path) override { m_log.push_back("load " + path); }
        void setListenerRelativeAll(bool) override {}
        void playAll() override { m_log.push_back("play"); }
        void releaseAll() override { m_log.push_back("release"); }
        std::vector<std::string>& m_log;
    };
    std::vector<std::string> log;
    EnvironmentSound::setSoundObjectMaker([&] { return std::make_unique<Ambient>(log); });

    ASSERT_TRUE(start());
    ASSERT_TRUE(m_setup.getSoundSetup()->initVoiceManager());
    runQuiet("EnvironmentSound.load ambient.con");
    PatchRegistration* registration = engine().registerPatchPlayer(&patch);
    sound().setUpdateFrequency(10.0f);
    sound().updateSound(0.06f);
    EXPECT_TRUE(patch.updates.empty());
    sound().updateSound(0.06f);
    ASSERT_EQ(patch.updates.size(), 1u);
    EXPECT_FLOAT_EQ(patch.updates[0], 0.12f);
    engine().unregisterPatchPlayerNow(registration);

    m_setup.getSoundSetup()->shutdownSound();
    // Without an active camera the ambient sound is neither played nor released.
    EXPECT_EQ(log, (std::vector<std::string>{"load ambient.con", "deleted"}));
    EXPECT_EQ(EnvironmentSound::get(), nullptr);
    EnvironmentSound::setSoundObjectMaker(nullptr);
}

// A level's init script names its ambient sound relative to its own folder,
// also when the console resolves names without it (a hosted level); typed
// at the console, the name stands as it is.
TEST_F(SoundServicesTest, TheAmbientSoundLiesBesideTheScriptThatLoadsIt)
{
    using namespace tovi::tw::sound;
    struct Ambient final : IEnvironmentSoundObject {
        explicit Ambient(std::vector<std::string>& log) : m_log(log) {}
        void load(const std::string& path) override { m_log.push_back(path); }
        void setListenerRelativeAll(bool) override {}
        void playAll() override {}
        void releaseAll() override {}
        std::vector<std::string>& m_log;
    };
    std::vector<std::string> loaded;
    EnvironmentSound::setSoundObjectMaker([&] { return std::make_unique<Ambient>(loaded); });
    FileManagerScope files{new Win32FileSystem};
    m_dir.writeFile("levels/x/init.con", "EnvironmentSound.load sound/ambient.ssc\n");
    const bool relative = tovi::kov2::io::mainConsole->getUseRelativePaths();
    for (bool on : {false, true}) {
        tovi::kov2::io::mainConsole->setUseRelativePaths(on);
        std::string result;
        EXPECT_TRUE(tovi::kov2::io::mainConsole->run("levels/x/init.con", {}, result)) << result;
    }
    tovi::kov2::io::mainConsole->setUseRelativePaths(relative);
    runQuiet("EnvironmentSound.load marker.ssc");
    EXPECT_EQ(loaded, (std::vector<std::string>{"levels/x/sound/ambient.ssc", "levels/x/sound/ambient.ssc",
                                                "marker.ssc"}));
    EnvironmentSound::destroy();
    EnvironmentSound::setSoundObjectMaker(nullptr);
}

// A 0.5 s 440 Hz tone requested from the pool while the sound thread runs:
// the capture file holds it at its pitch, then silence, and lasts as long as
// the run.
TEST_F(SoundServicesTest, AToneFromThePoolIsInTheCaptureFile)
{
    const std::vector<int16_t> samples = tovi::test::makeTone(44100, 440.0, 0.5);
    {
        const std::vector<uint8_t> wave = tovi::test::makeWave(tovi::test::pcmBytes(samples), {.rate = 44100});
        m_dir.writeFile("tone.wav", std::string(wave.begin(), wave.end()));
    }
    FileManagerScope files{new Win32FileSystem};
    ASSERT_TRUE(start());
    // The program's capture starts with the process; this one with the test.
    const uint64_t began = tovi::platform::performanceCounter();
    IDriver::getDriver()->setCaptureOrigin(began);
    runQuiet("game.setQuality 2");
    runQuiet("sound.soundBufferCacheSize 200");
    runQuiet("sound.reserve2dMonoChans 1/1/1");
    runQuiet("Sound.maxVoices 4");
    ASSERT_TRUE(m_setup.getSoundSetup()->initVoiceManager());

    class Tone final : public tovi::tw::sound::IVoiceTone {
    public:
        bool is3d() const override { return false; }
        bool isStereo() const override { return false; }
        int getPriority() const override { return 0; }
        float getDistance() const override { return 0.0f; }
        bool isPlaying() const override
        {
            std::lock_guard lock(m_buffer.getMutex());
            return m_buffer.isPlaying();
        }
        void stop() override
        {
            std::lock_guard lock(m_buffer.getMutex());
            m_buffer.stop();
        }
        void update(float) override {}
        void play(Voice* voice) override
        {
            std::lock_guard lock(m_buffer.getMutex());
            m_buffer.attachVoice(voice);
        }
        sfx::BufferData* getSampleBuffer() override { return &m_buffer; }
        mutable sfx::Buffer2dData m_buffer;
    } tone;
    ASSERT_TRUE(tone.m_buffer.loadSample("tone.wav"));
    {
        std::lock_guard lock(sound().voiceManagerMutex());
        voices().beginFrame();
        voices().requestVoice(&tone, false);
        voices().updateVoices(0.0f);
    }
    EXPECT_TRUE(tone.isPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    {
        std::lock_guard lock(sound().voiceManagerMutex());
        voices().releaseAllVoices();
    }
    m_setup.getSoundSetup()->shutdownSound();
    const double ran =
        double(tovi::platform::performanceCounter() - began) / double(tovi::platform::performanceFrequency());

    const tovi::test::StereoWave wave = tovi::test::readStereoWave(capturePath());
    ASSERT_TRUE(wave.valid);
    EXPECT_EQ(wave.rate, 44100);
    const size_t frames = wave.frames.size() / 2;
    EXPECT_NEAR(double(frames) / 44100.0, ran, ran * 0.1);
    size_t first = 0;
    while (first < frames && std::abs(wave.frames[2 * first]) < 1000)
        ++first;
    ASSERT_LT(first + 44100 * 6 / 10, frames);
    using tovi::test::channelOf;
    const std::vector<double> played = channelOf(wave.frames, 0, first + 441, 17640);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(played, 44100), 440.0, 5.0);
    EXPECT_GT(tovi::test::rmsOf(played), 0.15);
    EXPECT_LT(tovi::test::rmsOf(channelOf(wave.frames, 0, first + 22050 + 441, 2205)), 1e-3);
}

// Screen line lists drawn: the rectangle each covers and its colours.
class GraphRecorder final : public halvo::test::TestRenderer {
public:
    struct Lines {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        std::set<uint32_t> colours;
        int32_t count = 0;
    };
    void drawPrimitiveUser(int32_t type, int32_t count, uint32_t format, const void* data) override
    {
        if (type != tovi::kov2::rend::PTLineList || format != tovi::kov2::rend::LineRenderer::c_screenFormat)
            return;
        Lines lines;
        lines.count = count;
        const auto* v = static_cast<const tovi::kov2::rend::ScreenLineVertex*>(data);
        for (int32_t i = 0; i < 2 * count; ++i) {
            lines.left = std::min(lines.left, v[i].x);
            lines.right = std::max(lines.right, v[i].x);
            lines.top = std::min(lines.top, v[i].y);
            lines.bottom = std::max(lines.bottom, v[i].y);
        }
        // The colours of the bars that show (an empty bar has no length).
        for (int32_t i = 0; i < count; ++i)
            if (v[2 * i].y != v[2 * i + 1].y)
                lines.colours.insert(v[2 * i].colour);
        drawn.push_back(lines);
    }
    std::vector<Lines> drawn;
};

// The sound info lines, the voice graphs and the sound objects' circles of
// a known state: 4 voices (one lent to a looping 3D tone), 8 device voices
// by the limit, 44100 Hz, a 176400-byte sample held by a 2D and by two 3D
// buffers (counted once per kind), one active patch, the listener at
// 1.5/2/-3 moving 3/0/4.
TEST_F(SoundServicesTest, TheDebugViewsShowTheEnginesState)
{
    auto* recorder = new GraphRecorder();
    halvo::test::ScopedRenderer scope(recorder);
    const std::vector<uint8_t> wave =
        tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(44100, 440.0, 2.0)), {.rate = 44100});
    m_dir.writeFile("tone.wav", std::string(wave.begin(), wave.end()));
    FileManagerScope files{new Win32FileSystem};
    ASSERT_TRUE(start());
    runQuiet("game.setQuality 2");
    runQuiet("sound.soundBufferCacheSize 200");
    runQuiet("Sound.maxVoices 4");
    runQuiet("sound.hardwareVoiceLimit 8");
    ASSERT_TRUE(m_setup.getSoundSetup()->initVoiceManager());

    std::vector<std::string> drawn;
    const SoundSetup::TextDrawer sink = [&](int x, int y, const std::string& text) {
        drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + text);
    };
    std::vector<std::string> circles;
    const SoundSetup::CircleDrawer circleSink = [&](const Vec3& centre, float radius, uint32_t colour) {
        char text[80];
        std::snprintf(text, sizeof text, "%g/%g/%g r %g %08x", double(centre.x), double(centre.y), double(centre.z),
                      double(radius), colour);
        circles.push_back(text);
    };
    sound().drawSoundInfo(sink);
    sound().drawSoundObjects(circleSink);
    EXPECT_TRUE(drawn.empty() && circles.empty()) << "both views are off at start";

    sfx::Buffer2dData flat;
    sfx::Buffer3dData placed, placedAgain;
    ASSERT_TRUE(flat.loadSample("tone.wav") && placed.loadSample("tone.wav") && placedAgain.loadSample("tone.wav"));
    struct Patch final : tovi::tw::sound::IActivePatch {
        void update(float) override {}
    } patch;
    tovi::tw::sound::PatchRegistration* registration = engine().registerPatchPlayer(&patch);
    sfx::Listener3d::getListener()->setPosition(Vec3(1.5f, 2.0f, -3.0f));
    sfx::Listener3d::getListener()->setVelocity(Vec3(3.0f, 0.0f, 4.0f));
    tovi::tw::sound::ToneHandle handle;
    {
        std::lock_guard lock(sound().voiceManagerMutex());
        voices().takeCounters(); // what the start counted
        engine().makeToneHandle(engine().createToneBuffer({"tone.wav", true, true, false}), handle);
        ASSERT_TRUE(engine().refreshToneHandle(handle));
        engine().getCachedTone(handle)->setPosition(Vec3(10.0f, 1.0f, 20.0f));
        engine().updateVoices(0.05f);
    }

    sound().m_showSoundInfo = true;
    sound().m_drawSoundObjects = true;
    sound().drawSoundInfo(sink);
    sound().drawSoundObjects(circleSink);
    const std::vector<std::string> expected = {
        "100 355 VM Voices: Max = 4, Free = 3",
        "100 370 HW Voices: Max = 8, Free = 8",
        "100 385 Primary buffer frequency = 44100",
        "100 400 Sample memory: Total = 352800 bytes ( 0.4 Mb), 2d = 176400 ( 0.2 Mb), 3d = 176400 ( 0.2 Mb)",
        "100 415 Active patches = 1",
        "100 430 Pos = X: 1.50, Y: 2.00, Z: -3.00",
        "100 445 Velocity = X: 3.00, Y: 0.00, Z: 4.00",
        "100 460 Speed = 5.0",
    };
    EXPECT_EQ(drawn, expected);
    // The four graphs, one under the other, each a column of this frame:
    // the 3D voice in all kinds and in the 3D graph, none in the 2D ones.
    ASSERT_EQ(recorder->drawn.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GraphRecorder::Lines& lines = recorder->drawn[size_t(i)];
        EXPECT_EQ(lines.count, 800) << "400 columns of two bars";
        EXPECT_GE(lines.left, 0.0f);
        EXPECT_LT(lines.right, 200.0f);
        EXPECT_GE(lines.top, 200.0f + 100.0f * float(i));
        EXPECT_EQ(lines.bottom, 300.0f + 100.0f * float(i));
        const std::vector<float> column = i < 2 ? std::vector<float>{1, 0} : std::vector<float>{0, 0};
        EXPECT_EQ(voices().getStatisticsGraph(i)->getColumn(399), column);
    }
    EXPECT_LT(recorder->drawn[1].top, 400.0f) << "the 3D voice's bar";
    EXPECT_EQ(recorder->drawn[1].colours, (std::set<uint32_t>{0xff00ff00u})) << "green: in use";
    EXPECT_EQ(voices().takeCounters().used[0], 0) << "counted afresh after each display";
    EXPECT_EQ(sound().getShownListenerPosition(), Vec3(1.5f, 2.0f, -3.0f));
    EXPECT_EQ(circles, (std::vector<std::string>{"10/1/20 r 0.3 ffffffff"}));

    engine().unregisterPatchPlayerNow(registration);
    {
        std::lock_guard lock(sound().voiceManagerMutex());
        engine().stopToneHandle(handle);
        voices().releaseAllVoices();
    }
    m_setup.getSoundSetup()->shutdownSound();
    drawn.clear();
    sound().drawSoundInfo(sink);
    EXPECT_TRUE(drawn.empty()) << "no info without sound";
}

} // namespace
