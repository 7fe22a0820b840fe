/*
 * Checks the size arithmetic of a voice, the creation and release of its sound buffer, and the
 * sound that comes out when data is streamed through it. The fixture creates and initialises the
 * driver before each of its tests and destroys it afterwards, since a voice gets its buffer from
 * the driver. The tests outside the fixture run without a driver: one needs only static functions,
 * the other shows what a voice does when there is none. Results are read from getters, from
 * captured messages and from rendered samples.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "TWSoundEngine/Voice.h"
#include "Platform/Sound/PlatformSound.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/WaveFile.h"
#include "support/TestSupport.h"

using namespace tovi::tw::sound;
using halvo::test::MessageCapture;
using tovi::kov2::sfx::IDriver;

namespace {

TEST(VoiceSize, ByCacheChannelsAndRate)
{
    // Sizes are in bytes of 16-bit samples: 100 ms * 22050 * 2 channels * 2 bytes / 1000 = 8820.
    // Results are cut down, so that no buffer ends inside a frame.
    struct Case {
        int ms, channels, rate, size;
    };
    const Case cases[] = {
        {100, 2, 22050, 8820},
        {45, 1, 11025, 992},   // 992.25 truncated
        {1, 1, 11025, 22},     // 22.05 truncated
        {3, 2, 11025, 132},    // 132.3: even, whole frames
        {13, 2, 11025, 572},   // 573.3 -> 573 -> 574 even -> 572 whole stereo frames
        {7, 1, 11025, 154},    // 154.35 -> 154
        {9, 1, 11025, 198},    // 198.45 -> 198
        {3, 1, 11025, 66},     // 66.15 -> 66
    };
    for (const Case& c : cases)
        EXPECT_EQ(Voice::sizeFor(c.ms, c.channels, c.rate), c.size) << c.ms << " " << c.channels;
    EXPECT_EQ(Voice::rateOfQuality(0), 11025);
    EXPECT_EQ(Voice::rateOfQuality(1), 22050);
    EXPECT_EQ(Voice::rateOfQuality(2), 44100);
    // A quality outside 0 to 2 falls back to the lowest rate.
    EXPECT_EQ(Voice::rateOfQuality(7), 11025);
}

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override lasts only until SetUp returns, so it covers the driver's set-up and not
        // the test body.
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(2));
    }
    // Runs before the fixture's members are destroyed, so the driver goes while the file source it
    // was given still exists.
    void TearDown() override { IDriver::destroyDriver(); }

    tovi::kov2::sfx::MemorySoundFileSource files;
};

TEST_F(VoiceTest, KindsMakeTheirRingsAndLogThem)
{
    MessageCapture messages;
    VoiceOptions options{2, 100, true};
    Voice voice3d(Voice::c_3d, options);
    ASSERT_TRUE(voice3d.hasBuffer());
    EXPECT_EQ(voice3d.getType(), Voice::c_3d);
    EXPECT_TRUE(voice3d.isInHardware());
    EXPECT_EQ(voice3d.getSize(), 8820);
    // The ring is four buffers, and a mono frame is 2 bytes: a multiple of 8 gives each buffer
    // whole frames. Stereo frames of 4 bytes need a multiple of 16.
    EXPECT_EQ(voice3d.getRingSize() % 8, 0);
    EXPECT_EQ(voice3d.getRingBuffers().size(), 4u);
    EXPECT_EQ(Voice::hardwareVoices(), 1);
    EXPECT_EQ(messages.texts(tovi::kov2::DTDebug).back(), "Voice created. 1 channels, 44100 kHz hw: Yes sw: No");

    Voice stereo(Voice::c_2dStereo | Voice::c_forceSoftware, options);
    EXPECT_EQ(stereo.getChannels(), 2);
    EXPECT_FALSE(stereo.isInHardware());
    EXPECT_EQ(stereo.getRingSize() % 16, 0);
    EXPECT_EQ(messages.texts(tovi::kov2::DTDebug).back(), "Voice created. 2 channels, 44100 kHz hw: No sw: Yes");

    // An unknown type is reported and leaves a voice without a buffer.
    Voice none(16, options);
    EXPECT_FALSE(none.hasBuffer());
    EXPECT_EQ(messages.texts(tovi::kov2::DTError).back(), "Invalid voice type!");

    voice3d.release();
    EXPECT_FALSE(voice3d.hasBuffer());
    EXPECT_EQ(messages.texts(tovi::kov2::DTDebug).back(),
              std::to_string(reinterpret_cast<uintptr_t>(&voice3d)) + "3DSB released: 1");
    const size_t debugLines = messages.texts(tovi::kov2::DTDebug).size();
    stereo.release();
    EXPECT_EQ(messages.texts(tovi::kov2::DTDebug).size(), debugLines) << "a 2D voice has no 3D part";
    EXPECT_EQ(Voice::hardwareVoices(), 0);
    voice3d.silence();
    EXPECT_EQ(messages.texts(tovi::kov2::DTAssert).back(), "Tried to silence a non-existant buffer!");
}

TEST(VoiceNoDriver, MakesNoBuffer)
{
    MessageCapture messages;
    Voice voice(Voice::c_2dMono, VoiceOptions{});
    EXPECT_FALSE(voice.hasBuffer());
    EXPECT_EQ(messages.texts(tovi::kov2::DTAssert).back(), "Failed to acquire DS");
}

// The tone through a 2D voice at quality 2 with a 100 ms cache, the sound
// thread streaming at 20 Hz: the tone's pitch, then silence.
TEST_F(VoiceTest, TwoDimensionalVoicePlaysATone)
{
    const std::vector<int16_t> tone = tovi::test::makeTone(44100, 440.0, 0.5);
    files.addFile("tone.wav", tovi::test::makeWave(tovi::test::pcmBytes(tone), {.rate = 44100}));
    Voice voice(Voice::c_2dMono, VoiceOptions{2, 100, false});
    // Declared after the voice it is attached to, so it is destroyed first.
    tovi::kov2::sfx::Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("tone.wav"));
    buffer.attachVoice(&voice);
    std::vector<int16_t> out;
    // 441 stereo frames are 10 ms at 44100 Hz: 80 ticks give 800 ms, and every fifth tick is 50
    // ms, the 20 Hz of the stream.
    std::vector<int16_t> block(441 * 2);
    for (int tick = 0; tick < 80; ++tick) {
        if (tick % 5 == 0)
            buffer.streamUpdate();
        tovi::kov2::sfx::soundDevice()->render(block.data(), 441);
        out.insert(out.end(), block.begin(), block.end());
    }
    const std::vector<double> left = tovi::test::channelOf(out, 0, 0, 17640);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(left, 44100), 440.0, 5.0);
    EXPECT_GT(tovi::test::rmsOf(left), 0.15);
    // The half-second tone ends at frame 22050; checking from 24255 leaves 50 ms for it to run
    // out.
    EXPECT_LT(tovi::test::rmsOf(tovi::test::channelOf(out, 0, 24255, 8820)), 1e-4);
    EXPECT_FALSE(buffer.isPlaying());
}

} // namespace
