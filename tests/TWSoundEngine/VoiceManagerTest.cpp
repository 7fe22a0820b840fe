/*
 * Checks how the voice manager builds its pool of voices, whom it gives them to and how it counts
 * the requests. Most tests use fake tones that just note the calls they get. A sound update is
 * beginFrame, which frees the voices of tones that ended, then the requests in order, then
 * updateVoices. The manager keeps hold of tones between updates, so tests release the voices
 * before their tones are destroyed. The last test swaps in tones with real buffers and runs the
 * manager's thread update beside the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Engine/SfxPc/BufferData.h"
#include "support/WaveFile.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "TWSoundEngine/VoiceManager.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

using namespace tovi::tw::sound;
using tovi::kov2::sfx::IDriver;

namespace {

// A tone without sound: a test sets playing to false to act out its end, and reads stops and
// playedOn to see what the manager did with it.
class FakeTone final : public IVoiceTone {
public:
    FakeTone(int type, int priority, float distance) : m_type(type), m_priority(priority), m_distance(distance) {}
    bool is3d() const override { return m_type == Voice::c_3d; }
    bool isStereo() const override { return m_type == Voice::c_2dStereo; }
    int getPriority() const override { return m_priority; }
    float getDistance() const override { return m_distance; }
    bool isPlaying() const override { return playing; }
    void stop() override
    {
        playing = false;
        ++stops;
    }
    void update(float) override { ++updates; }
    void play(Voice* voice) override
    {
        playing = true;
        playedOn = voice;
    }
    // There is no sample behind this tone, so the manager has to cope with a null buffer.
    tovi::kov2::sfx::BufferData* getSampleBuffer() override { return nullptr; }

    bool playing = false;
    int stops = 0;
    int updates = 0;
    Voice* playedOn = nullptr;

private:
    int m_type;
    int m_priority;
    float m_distance;
};

class VoiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        halvo::test::ScopedEnvironment sources("HALVO_SOUND_SOURCES", "64");
        ASSERT_TRUE(IDriver::createDriver());
        // No file source is passed, because the fake tones load nothing.
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, nullptr));
        VoiceManagerSettings settings;
        settings.options = VoiceOptions{1, 100, true};
        voices.setSettings(settings);
        voices.createMutex();
    }
    void TearDown() override
    {
        // The voices go first, while the mutex and the driver they were made with still exist.
        voices.setMaxVoices(0);
        voices.destroyMutex();
        IDriver::destroyDriver();
    }

    VoiceManager voices;

    // The pool as type letters: m mono, s stereo, 3 3D; capitals in software.
    std::string layout() const
    {
        std::string text;
        for (const auto& voice : voices.getAllVoices()) {
            char c = voice->getType() == Voice::c_3d ? '3' : voice->getType() == Voice::c_2dMono ? 'm' : 's';
            // The digit has no capital form, so the string does not tell a 3D voice in software
            // from one in hardware.
            if (!voice->isInHardware() && c != '3')
                c = char(std::toupper(c));
            text += c;
        }
        return text;
    }

    // One sound update: begin, requests, update.
    void frame(const std::vector<FakeTone*>& requests)
    {
        // The order of the requests matters once voices run short, since an earlier tone may lose
        // its voice to a later one.
        voices.beginFrame();
        for (FakeTone* tone : requests)
            voices.requestVoice(tone, false);
        voices.updateVoices(0.066f);
    }
};

TEST_F(VoiceManagerTest, PoolLayoutsWithReservations)
{
    struct Case {
        unsigned maxVoices;
        int detail;
        const char* layout;
    };
    // The six 2D reservations are four mono and two stereo voices; 3D voices fill up the rest.
    // With 16 that makes 6 + 13 = 19 voices, with 40 it makes 6 + 34 = 40, and with 3 the total of
    // 6 leaves no room for 3D.
    const Case cases[] = {
        {16, 3, "MMmmSs3333333333333"},              // 16 + int(6 x 0.5) = 19
        {40, 3, "mmmmss3333333333333333333333333333333333"}, // r = 0
        {3, 3, "MMmmSs"},                             // 3 + int(6 x 0.5): the reservations come first
        {16, 9, "MMmmSs3333333333333"},              // detail clamped to 3
        {0, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxVoices);
        VoiceManagerSettings settings = voices.getSettings();
        settings.soundDetail = c.detail;
        // The detail has to be set before setMaxVoices, which builds the new pool from the current
        // settings.
        voices.setSettings(settings);
        voices.setMaxVoices(c.maxVoices);
        EXPECT_EQ(layout(), c.layout);
        EXPECT_EQ(voices.getVoiceCount(), std::string(c.layout).size());
        EXPECT_EQ(voices.getFreeVoiceCount(), voices.getVoiceCount());
    }
}

TEST_F(VoiceManagerTest, ThreeDimensionalStealingByPriorityAndDistance)
{
    VoiceManagerSettings settings = voices.getSettings();
    // Without 2D reservations both voices of the pool are 3D, so the requests below compete for
    // them alone.
    settings.reserve2dMono[2] = 0;
    settings.reserve2dStereo[2] = 0;
    voices.setSettings(settings);
    voices.setMaxVoices(2);
    ASSERT_EQ(layout(), "33");
    FakeTone nearA(Voice::c_3d, 1, 5.0f), farB(Voice::c_3d, 1, 50.0f);
    frame({&nearA, &farB});
    EXPECT_TRUE(nearA.playing && farB.playing);
    EXPECT_EQ(voices.getFreeVoiceCount(), 0u);

    struct Case {
        const char* what;
        int priority;
        float distance;
        bool takes;
    };
    // Only the first 3D voice by address is compared; which tone holds it
    // depends on the addresses, so the holder is read back.
    const Case cases[] = {
        {"lower priority", 0, 1.0f, false},
        {"equal priority, farther", 1, 1000.0f, false},
        {"higher priority", 2, 1000.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTone requester(Voice::c_3d, c.priority, c.distance);
        frame({&requester});
        EXPECT_EQ(requester.playing, c.takes);
        // One voice changes hands when a request succeeds, so just one of the two holders falls
        // silent. After a refusal both play on.
        EXPECT_EQ(nearA.playing && farB.playing, !c.takes);
        if (c.takes) {
            // Give the voice back for the next case: the requester ends.
            requester.playing = false;
            // This frame frees the requester's voice and hands it to the tone that lost it. It
            // also makes the manager let go of the requester, which ends with this pass of the
            // loop.
            frame({nearA.playing ? &farB : &nearA});
        }
    }
    const VoiceCounters counters = voices.takeCounters();
    // Index 0 counts the 3D requests: the first two cases were refused, the third was not.
    EXPECT_EQ(counters.refused[0], 2);
    voices.releaseAllVoices(); // before the tones go
}

TEST_F(VoiceManagerTest, TwoDimensionalRequestsTakeTheFirstHolderAndVoicesComeBack)
{
    VoiceManagerSettings settings = voices.getSettings();
    settings.reserve2dMono[2] = 1;
    settings.reserve2dStereo[2] = 0;
    settings.relaxHwReservations[0] = 0.0f;
    voices.setSettings(settings);
    voices.setMaxVoices(1);
    ASSERT_EQ(layout(), "m");
    // Priorities 9 and 0 are chosen to show that 2D requests do not compare them: the second tone
    // still takes the only voice.
    FakeTone first(Voice::c_2dMono, 9, 0.0f), second(Voice::c_2dMono, 0, 0.0f);
    frame({&first});
    EXPECT_TRUE(first.playing);
    frame({&second});
    EXPECT_TRUE(second.playing);
    EXPECT_EQ(first.stops, 1);
    // The same voice moves over after the first tone was stopped once; no new voice is made.
    EXPECT_EQ(second.playedOn, first.playedOn);

    // A stereo tone has no voice of its kind: refused.
    FakeTone stereo(Voice::c_2dStereo, 9, 0.0f);
    frame({&stereo});
    EXPECT_FALSE(stereo.playing);
    // Index 2 counts the stereo requests. The mono voice in use is not given to a stereo tone,
    // whatever its priority.
    EXPECT_EQ(voices.takeCounters().refused[2], 1);

    // The tone ends: its voice is free at the next frame.
    second.playing = false;
    frame({});
    EXPECT_EQ(voices.getFreeVoiceCount(), 1u);
    // The tones are locals while the manager belongs to the fixture and is used again in TearDown,
    // so it must drop them here.
    voices.releaseAllVoices();
}

// The statistics overlay's four graphs (all kinds, 3D, 2D mono, 2D stereo)
// take one column per display: voices in use (green) and refused requests
// (red) since the last one, which then count from zero again.
TEST_F(VoiceManagerTest, StatisticsGraphsTakeTheCountsOfEachKindPerDisplay)
{
    VoiceManagerSettings settings = voices.getSettings();
    settings.reserve2dMono[2] = 0;
    settings.reserve2dStereo[2] = 0;
    voices.setSettings(settings);
    voices.setMaxVoices(2);
    ASSERT_EQ(layout(), "33");
    FakeTone a(Voice::c_3d, 1, 5.0f), b(Voice::c_3d, 1, 50.0f), stereo(Voice::c_2dStereo, 1, 0.0f);
    frame({&a, &b, &stereo}); // no stereo voice: refused
    // A second update without requests: the two 3D tones still play and are counted once more.
    frame({});
    voices.drawStatistics();

    struct Expected {
        float used, refused, range;
    };
    // Two voices in use over two updates make 4, shown in the graph of all kinds and in the 3D
    // graph. The single refused stereo request shows in the first and the last graph.
    const Expected expected[] = {{4, 1, 96}, {4, 0, 96}, {0, 0, 12}, {0, 1, 8}};
    for (int i = 0; i < VoiceManager::c_statisticsGraphs; ++i) {
        SCOPED_TRACE(i);
        const auto* graph = voices.getStatisticsGraph(i);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->getColumns(), 400);
        EXPECT_EQ(graph->getValuesPerColumn(), 2);
        EXPECT_EQ(graph->getDimensions().top, 200 + 100 * i);
        EXPECT_EQ(graph->getDimensions().right, 200);
        EXPECT_EQ(graph->getColor(0), 0xff00ff00u);
        EXPECT_EQ(graph->getColor(1), 0xffff0000u);
        EXPECT_FLOAT_EQ(graph->getMaximum(), expected[i].range);
        // Column 399 is the last of 400 and holds the newest display.
        EXPECT_EQ(graph->getColumn(399), (std::vector<float>{expected[i].used, expected[i].refused}));
    }
    EXPECT_EQ(voices.getStatisticsGraph(4), nullptr);
    // Drawing takes the counts with it, so nothing is left for a caller that asks afterwards.
    const VoiceCounters after = voices.takeCounters();
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(after.used[kind] + after.refused[kind], 0) << kind;
    voices.drawStatistics(); // an empty display
    EXPECT_EQ(voices.getStatisticsGraph(1)->getColumn(399), (std::vector<float>{0, 0}));
    // The second display moved the earlier column one place to the left, from 399 to 398.
    EXPECT_EQ(voices.getStatisticsGraph(1)->getColumn(398), (std::vector<float>{4, 0}));
    voices.releaseAllVoices(); // before the tones go
}

TEST_F(VoiceManagerTest, QualityChangeRebuildsThePoolAtTheNewRate)
{
    voices.setMaxVoices(20);
    // Created after the pool, so the first error text it holds comes from the quality change.
    halvo::test::MessageCapture messages;
    // 7 is not a valid quality: the error is reported, yet the change goes through at 11025 Hz.
    // The pool is rebuilt with the same maximum of 20.
    voices.setQuality(7);
    EXPECT_EQ(messages.texts(tovi::kov2::DTError).front(), "Invalid quality setting");
    EXPECT_EQ(IDriver::getDriver()->getPrimaryBufferFrequency(), 11025u);
    EXPECT_EQ(voices.getMaxVoices(), 20u);
    ASSERT_FALSE(voices.getAllVoices().empty());
    EXPECT_EQ(voices.getAllVoices().front()->getRate(), 11025);
    voices.setQuality(2);
    EXPECT_EQ(voices.getAllVoices().front()->getRate(), 44100);
}

// A tone with a real sample buffer: it plays on its voice and stops under
// the buffer's mutex, as the sound thread streams it.
class StreamingTone final : public IVoiceTone {
public:
    // The sample is loaded on construction, so a driver whose file source knows tone.wav must be
    // running by then.
    explicit StreamingTone(int type) : m_type(type) { buffer.loadSample("tone.wav"); }
    bool is3d() const override { return m_type == Voice::c_3d; }
    bool isStereo() const override { return false; }
    int getPriority() const override { return 0; }
    float getDistance() const override { return 1.0f; }
    bool isPlaying() const override
    {
        // The lock is needed even for a question, because the sound thread may be changing the
        // buffer. getMutex cannot be called on a const object, hence the cast.
        std::lock_guard lock(const_cast<StreamingTone*>(this)->buffer.getMutex());
        return buffer.isPlaying();
    }
    void stop() override
    {
        std::lock_guard lock(buffer.getMutex());
        buffer.stop();
    }
    void update(float) override {}
    void play(Voice* voice) override
    {
        std::lock_guard lock(buffer.getMutex());
        buffer.attachVoice(voice);
    }
    tovi::kov2::sfx::BufferData* getSampleBuffer() override { return &buffer; }

    // A 2D buffer for both kinds: the type passed in decides which voice is asked for, not how the
    // sample is held.
    tovi::kov2::sfx::Buffer2dData buffer;

private:
    int m_type;
};

// Requests, steals and releases on the main thread against the sound thread.
TEST_F(VoiceManagerTest, RequestsAndReleasesAgainstTheSoundThread)
{
    tovi::kov2::sfx::MemorySoundFileSource files;
    files.addFile("tone.wav", tovi::test::makeWave(std::vector<uint8_t>(8820, 0)));
    // The fixture's driver has no file source, so it is replaced by one that has. This comes
    // before setMaxVoices, so that the voices are made on the new driver.
    IDriver::destroyDriver();
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
    }
    voices.setMaxVoices(4);
    {
        std::vector<std::unique_ptr<StreamingTone>> tones;
        // Even places are mono and odd ones 3D, so both ways of taking a voice from another tone
        // are used.
        for (int i = 0; i < 12; ++i)
            tones.push_back(std::make_unique<StreamingTone>(i % 2 ? Voice::c_3d : Voice::c_2dMono));
        std::atomic<bool> quit{false};
        // Ticks about once a millisecond until told to quit. Until it is joined, the test must not
        // return early, since destroying a joinable std::thread ends the program.
        std::thread soundThread([&] {
            while (!quit) {
                voices.threadUpdate();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
            voices.beginFrame();
            // Each round asks for the next three of the twelve tones: 0 to 2, then 3 to 5, and
            // from round 4 on again from 0. Nothing is compared afterwards; the test is that both
            // threads get through the two seconds.
            for (int i = 0; i < 3; ++i)
                voices.requestVoice(tones[size_t(round * 3 + i) % tones.size()].get(), round % 2 == 0);
            voices.updateVoices(0.01f);
            // Every seventh round takes all voices back at once, while the thread may be streaming
            // from them.
            if (round % 7 == 0)
                voices.releaseAllVoices();
        }
        // The thread must be joined before the voices are released and the tones destroyed,
        // because its tick works on the buffers of tones that hold a voice.
        quit = true;
        soundThread.join();
        voices.releaseAllVoices();
    }
    voices.setMaxVoices(0);
}

} // namespace
