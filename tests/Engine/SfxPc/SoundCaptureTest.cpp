#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/SoundCapture.h"
#include "Platform/Sound/PlatformSound.h"
#include "support/FakeClock.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::kov2::sfx;

namespace {

using tovi::test::readStereoWave;

TEST(SoundCapture, WritesAtItsRateConvertsOthersAndCompletesTheHeader)
{
    halvo::test::TempDir dir;
    const std::string path = dir.path() + "/out.wav";
    SoundCapture capture;
    ASSERT_TRUE(capture.open(path, 22050));
    std::vector<int16_t> block(2 * 1000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int16_t(i);
    capture.write(block.data(), 1000, 22050);
    // Twice the rate: every second frame; half the rate: every frame twice.
    capture.write(block.data(), 1000, 44100);
    capture.write(block.data(), 10, 11025);
    capture.writeSilence(5);
    EXPECT_EQ(capture.getFrames(), 1000u + 500u + 20u + 5u);
    capture.close();

    const tovi::test::StereoWave wave = readStereoWave(path);
    ASSERT_TRUE(wave.valid);
    EXPECT_EQ(wave.rate, 22050);
    ASSERT_EQ(wave.frames.size(), 2u * 1525u);
    EXPECT_EQ(wave.frames[2 * 999 + 1], 1999);
    EXPECT_EQ(wave.frames[2 * 1001], 4);   // the second converted frame is source frame 2
    EXPECT_EQ(wave.frames[2 * 1501], 0);   // frame 0 again, repeated
    EXPECT_EQ(wave.frames[2 * 1502], 2);
    EXPECT_EQ(wave.frames.back(), 0);

    halvo::test::MessageCapture messages;
    EXPECT_FALSE(capture.open(dir.path(), 22050));
    EXPECT_FALSE(capture.isOpen());
    EXPECT_FALSE(messages.texts(tovi::kov2::DTWarning).empty());
}

// The driver on a capture file mixes by the clock: a tone played on the
// device is in the file where the clock put it, then silence.
TEST(SoundCapture, DriverMixesWhatIsDueIntoTheFile)
{
    halvo::test::TempDir dir;
    const std::string path = dir.path() + "/capture.wav";
    halvo::test::FakeClock clock;
    MemorySoundFileSource files;
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", path.c_str());
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
    }
    IDriver* driver = IDriver::getDriver();
    ASSERT_TRUE(driver->isCapturing());
    ASSERT_TRUE(driver->setPrimaryBufferFormat(2));
    clock.advance(100);
    EXPECT_EQ(driver->renderCapture(44100), 0u); // opens the file: the first 100 ms are silence

    tovi::platform::SoundDevice* device = driver->getDevice();
    const std::vector<int16_t> tone = tovi::test::makeTone(44100, 440.0, 0.5);
    const uint32_t buffer = device->createBuffer();
    device->bufferData(buffer, 1, 16, tone.data(), tone.size() * 2, 44100);
    const uint32_t source = device->createSource();
    device->setSourceBuffer(source, buffer);
    device->setRelative(source, true);
    device->play(source);
    // Ticks of uneven length: the file still follows the clock; a late one
    // leaves what is over its limit for the next calls.
    for (int ms : {50, 30, 70, 50, 50, 50, 50, 50, 100, 100}) {
        clock.advance(uint64_t(ms));
        EXPECT_LE(driver->renderCapture(4410), 1u);
    }
    clock.advance(200);
    EXPECT_NEAR(double(driver->renderCapture(4410)), 4410.0, 1.0);
    EXPECT_LE(driver->renderCapture(4410), 1u);
    device->deleteSource(source);
    device->deleteBuffer(buffer);
    IDriver::destroyDriver();

    const tovi::test::StereoWave wave = readStereoWave(path);
    ASSERT_TRUE(wave.valid);
    EXPECT_EQ(wave.rate, 44100);
    EXPECT_NEAR(double(wave.frames.size() / 2), 0.9 * 44100, 2.0);
    using tovi::test::channelOf;
    EXPECT_LT(tovi::test::rmsOf(channelOf(wave.frames, 0, 0, 4410)), 1e-4);
    const std::vector<double> played = channelOf(wave.frames, 0, 4410, 17640);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(played, 44100), 440.0, 5.0);
    EXPECT_GT(tovi::test::rmsOf(played), 0.15);
    EXPECT_LT(tovi::test::rmsOf(channelOf(wave.frames, 0, 4410 + 22050 + 441, 8820)), 1e-4);
}

} // namespace
