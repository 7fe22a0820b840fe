/*
 * Plays single tones on voices the tests build themselves, without asking the voice manager for
 * one. A tone is created from the shared context, loads a sample, is given a voice by play() and
 * then advances through run(), which updates the tone, refills its buffer and renders a block. The
 * expectations cover what load() accepts, how setters limit their values, when pitch changes take
 * effect and what each stop mode does. The driver and the file source must be up before a tone
 * loads its sample.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/ToneStream.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::tw::sound;
using tovi::kov2::Vec3;
using tovi::kov2::sfx::IDriver;

namespace {

// A driver on the loopback device at 22050 Hz with a 0.5 s mono and a short
// stereo sample.
class ToneStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        files.addFile("tone.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 440.0, 0.5))));
        files.addFile("stereo.wav", tovi::test::makeWave(std::vector<uint8_t>(400, 0), {.channels = 2}));
    }
    void TearDown() override { IDriver::destroyDriver(); }

    // Sound ticks of 50 ms: the thread's refill, then the mix.
    static void run(ToneStream& tone, float seconds, float dt = 0.05f)
    {
        // One default tick renders int(22050 x 0.05) = 1102 frames of two channels, which is just
        // what the block holds. A longer dt needs a larger block.
        std::vector<int16_t> block(2 * 1102);
        for (float t = 0.0f; t < seconds; t += dt) {
            tone.update(dt);
            {
                // streamUpdate is called with the buffer's mutex held. The inner block releases it
                // again before the device renders.
                std::lock_guard lock(tone.getSampleBuffer()->getMutex());
                tone.getSampleBuffer()->streamUpdate();
            }
            tovi::kov2::sfx::soundDevice()->render(block.data(), size_t(22050 * dt));
        }
    }

    tovi::kov2::sfx::MemorySoundFileSource files;
    VoiceOptions options{1, 100, false};
    VoiceManager voices;
    // Built from voices, so it must stay declared after it.
    ToneContext context{voices};
};

TEST_F(ToneStreamTest, LoadsOnceByNameKindAndStreaming)
{
    std::unique_ptr<ToneStream> tone(ToneStream::create(context));
    EXPECT_FALSE(tone->load("", false, false));
    // A failed load leaves the tone without a buffer, so it can still load a proper sample
    // afterwards.
    EXPECT_FALSE(tone->load("missing.wav", false, false));
    EXPECT_EQ(tone->getSampleBuffer(), nullptr);
    ASSERT_TRUE(tone->load("tone.wav", true, false));
    tovi::kov2::sfx::BufferData* buffer = tone->getSampleBuffer();
    // The same name and kind count as already loaded: the call succeeds and keeps the buffer.
    // Another kind or another name is refused, so a tone keeps its sample for life.
    EXPECT_TRUE(tone->load("tone.wav", true, false));
    EXPECT_EQ(tone->getSampleBuffer(), buffer);
    EXPECT_FALSE(tone->load("tone.wav", false, false));
    EXPECT_FALSE(tone->load("stereo.wav", true, false));
    EXPECT_EQ(tone->getMinDistance(), 1.0f);
    EXPECT_EQ(tone->getMaxDistance(), 1e9f);
    tone->setMaxDistance(50.0f);
    EXPECT_EQ(tone->getMaxDistance(), 50.0f);

    std::unique_ptr<ToneStream> flat(ToneStream::create(context));
    ASSERT_TRUE(flat->load("stereo.wav", false, false));
    EXPECT_TRUE(flat->isStereo());
    EXPECT_FALSE(flat->is3d());
    // Distances mean nothing to a 2D tone: the setter has no effect and both getters answer 0,
    // where a 3D tone starts with 1 and 1e9.
    flat->setMinDistance(5.0f);
    EXPECT_EQ(flat->getMinDistance(), 0.0f);
    EXPECT_EQ(flat->getMaxDistance(), 0.0f);

    // A tone without a sample answers nothing and does nothing.
    std::unique_ptr<ToneStream> blank(ToneStream::create(context));
    EXPECT_FALSE(blank->isPlaying());
    EXPECT_EQ(blank->getFrequency(), 0u);
    blank->stop();
    blank->update(0.1f);
}

TEST_F(ToneStreamTest, StoredValuesAreClampedAndMasked)
{
    std::unique_ptr<ToneStream> flat(ToneStream::create(context));
    ASSERT_TRUE(flat->load("tone.wav", false, false));
    std::unique_ptr<ToneStream> spatial(ToneStream::create(context));
    ASSERT_TRUE(spatial->load("tone.wav", true, false));

    // Volumes outside 0 to 1 are stored as the nearer limit, so 1.5 becomes 1 and -1 becomes 0.
    const std::pair<float, float> volumes[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& [set, stored] : volumes) {
        flat->setVolume(set);
        EXPECT_EQ(flat->getVolume(), stored) << set;
    }
    struct FlagCase {
        bool is3d;
        int set, stored;
    };
    // A 2D tone drops 0x10 first, so 0x18 is stored as 0x08. A 3D tone knows both bits but refuses
    // them together. The low three bits are not stored, so 0x27 becomes 0x20.
    const FlagCase flags[] = {
        {false, 0x10, 0x00}, {true, 0x10, 0x10}, {true, 0x18, 0x00}, // 0x18 is refused: the old value stays
        {false, 0x18, 0x08}, {true, 0x27, 0x20},
    };
    for (const FlagCase& c : flags) {
        ToneStream& tone = c.is3d ? *spatial : *flat;
        // Starting from 0 makes a refused value visible, because the old flags that stay are then
        // known.
        tone.setFlags(0);
        tone.setFlags(c.set);
        EXPECT_EQ(tone.getFlags(), c.stored) << c.is3d << " " << c.set;
    }
    // Values above 4 are stored as 4. The closing 0 shows that the location can come down again.
    const std::pair<int, int> locations[] = {{2, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {0, 0}};
    for (const auto& [set, stored] : locations) {
        flat->setLocation(set);
        EXPECT_EQ(flat->getLocation(), stored) << set;
    }
}

// The random start pitch is drawn while the tone is silent and kept while it plays.
TEST_F(ToneStreamTest, RandomStartPitchIsDrawnOncePerStart)
{
    std::unique_ptr<ToneStream> tone(ToneStream::create(context));
    ASSERT_TRUE(tone->load("tone.wav", false, false));
    // The first value reaches downwards and the second upwards, so offsets lie between -0.1 and
    // 0.2. An offset of 0.15 would give a pitch of 1.15.
    tone->setRandomStartPitch(0.1f, 0.2f);
    Voice voice(Voice::c_2dMono, options);
    voice.m_loop = true;
    // A fixed seed makes the draws repeatable, which the comparison of the first and the last
    // offset relies on.
    std::srand(7);
    std::vector<float> offsets;
    for (int start = 0; start < 5; ++start) {
        // This update comes while the tone is silent, so it draws a new offset. The updates inside
        // run() find the tone playing and must leave that offset alone.
        tone->update(0.05f);
        const float offset = tone->getRandomPitchOffset();
        EXPECT_GE(offset, -0.1f);
        EXPECT_LE(offset, 0.2f);
        EXPECT_FLOAT_EQ(tone->getPitch(), 1.0f + offset);
        tone->play(&voice);
        run(*tone, 0.3f);
        EXPECT_TRUE(tone->isPlaying());
        EXPECT_EQ(tone->getRandomPitchOffset(), offset);
        offsets.push_back(offset);
        tone->stop();
    }
    EXPECT_NE(offsets.front(), offsets.back());
}

// A pitch source applies at the first update, then once its interval passed.
TEST_F(ToneStreamTest, PitchSourceFollowsThePitchChangeInterval)
{
    class Source final : public ISoundPitchSource {
    public:
        void writePitch(float& pitch) override
        {
            // Multiplies what it is handed, so the final pitch tells whether each write starts
            // from the tone's own pitch or from the last result.
            pitch *= 1.5f;
            ++writes;
        }
        int writes = 0;
    } source;
    // The interval is set before the tone is created from the context.
    context.pitchChangeInterval = 0.5f;
    std::unique_ptr<ToneStream> tone(ToneStream::create(context));
    ASSERT_TRUE(tone->load("tone.wav", false, false));
    Voice voice(Voice::c_2dMono, options);
    voice.m_loop = true;
    tone->play(&voice);
    std::vector<int16_t> block(2 * 1102);
    for (int tick = 0; tick < 40; ++tick) { // 2 s of updates
        // Setting the same source again at each tick must not restart the interval, or there would
        // be far more than five writes.
        tone->setPitchSource(&source);
        tone->update(0.05f);
        std::lock_guard lock(tone->getSampleBuffer()->getMutex());
        tone->getSampleBuffer()->streamUpdate();
        tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
    }
    // Writes fall at about 0, 0.5, 1.0 and 1.5 s. The fifth is allowed because 0.05 has no exact
    // float value and the sums can drift across the interval.
    EXPECT_GE(source.writes, 4);
    EXPECT_LE(source.writes, 5);
    // Still 1.5 after several writes. Had they built on one another, four would give 1.5 to the
    // fourth power, about 5.06.
    EXPECT_FLOAT_EQ(tone->getPitch(), 1.5f);
    EXPECT_FLOAT_EQ(tone->getSampleBuffer()->getPitch(), 1.5f);
}

TEST_F(ToneStreamTest, StopModes)
{
    // One row plays the 0.5 s sample for 0.1 s, calls stop() and looks twice: right away and after
    // another second, when any pass that was under way has ended.
    struct Case {
        int mode;
        bool loop;
        bool playingAfterStop; // at once
        bool playingAtTheEnd;  // 1 s later
    };
    const Case cases[] = {
        {1, true, false, false}, {0, false, false, false},
        {2, true, true, false},  // the pass under way ends it
        {2, false, true, false}, // a one-shot plays to its end
        {3, true, true, true},   // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.loop ? " looping" : " one-shot"));
        std::unique_ptr<ToneStream> tone(ToneStream::create(context));
        ASSERT_TRUE(tone->load("tone.wav", false, false));
        Voice voice(Voice::c_2dMono, options);
        voice.m_loop = c.loop;
        tone->setStopMode(c.mode);
        tone->play(&voice);
        run(*tone, 0.1f);
        tone->stop();
        EXPECT_EQ(tone->isPlaying(), c.playingAfterStop);
        run(*tone, 1.0f);
        EXPECT_EQ(tone->isPlaying(), c.playingAtTheEnd);
        std::lock_guard lock(tone->getSampleBuffer()->getMutex());
        // A tone in mode 3 still plays here and ignores stop(), so the buffer is stopped directly.
        // It has to happen now, because voice is declared after tone and is destroyed before it.
        tone->getSampleBuffer()->stop();
    }
}

} // namespace
