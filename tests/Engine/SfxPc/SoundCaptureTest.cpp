#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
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

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<int16_t> frameRamp(size_t count, int16_t from)
{
    std::vector<int16_t> frames(2 * count);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = int16_t(from + int16_t(i));
    return frames;
}

// Resuming goes on after every whole frame a capture file holds, at its
// own rate, also when its header lags behind (a process that died); what
// is no capture of this kind starts again at the rate asked for.
TEST(SoundCapture, ResumeGoesOnWithACaptureFileAndStartsAnythingElseAgain)
{
    halvo::test::TempDir dir;
    const std::string path = dir.path() + "/out.wav";
    const std::vector<int16_t> before = frameRamp(100, 0);
    uint8_t header[44];
    SoundCapture::makeHeader(header, 22050, 40 * 4);
    std::vector<uint8_t> lagging(header, header + 44);
    const std::vector<uint8_t> frames = tovi::test::pcmBytes(before);
    lagging.insert(lagging.end(), frames.begin(), frames.end());
    lagging.insert(lagging.end(), {7, 7}); // half a frame, cut off
    std::vector<uint8_t> otherRate = lagging;
    otherRate[24] = 0x11; // 22033 Hz: its byte rate no longer agrees

    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> file;
        int rate;
        size_t keptFrames;
        bool warned;
    };
    const Case cases[] = {
        {"a capture whose header lags", lagging, 22050, 100, false},
        {"none yet", std::nullopt, 44100, 0, false},
        {"a mono wave", tovi::test::makeWave(frames), 44100, 0, true},
        {"a header that does not agree", otherRate, 44100, 0, true},
        {"shorter than a header", std::vector<uint8_t>(header, header + 20), 44100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        if (c.file)
            writeBytes(path, *c.file);
        halvo::test::MessageCapture messages;
        SoundCapture capture;
        ASSERT_TRUE(capture.resume(path, 44100));
        EXPECT_EQ(capture.getRate(), c.rate);
        EXPECT_EQ(capture.getFrames(), c.keptFrames);
        EXPECT_EQ(messages.texts(tovi::kov2::DTWarning).empty(), !c.warned);
        const std::vector<int16_t> after = frameRamp(10, 1000);
        capture.write(after.data(), 10, c.rate);
        capture.close();

        const tovi::test::StereoWave wave = readStereoWave(path);
        ASSERT_TRUE(wave.valid);
        EXPECT_EQ(wave.rate, c.rate);
        std::vector<int16_t> expected(before.begin(), before.begin() + std::ptrdiff_t(2 * c.keptFrames));
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(wave.frames, expected);
    }
    SoundCapture capture;
    EXPECT_FALSE(capture.resume(dir.path(), 22050));
}

// A driver that captures, on a clock of the test's.
class CaptureDriver : public ::testing::Test {
protected:
    halvo::test::TempDir m_dir;
    const std::string m_path = m_dir.path() + "/capture.wav";
    halvo::test::FakeClock m_clock;
    MemorySoundFileSource m_files;
    halvo::test::ScopedEnvironment m_capture{"HALVO_SOUND_CAPTURE", m_path};

    // A tone on a source at the listener of the driver's device; its source.
    uint32_t playTone(int rate, double frequency, double seconds)
    {
        tovi::platform::SoundDevice* device = IDriver::getDriver()->getDevice();
        const std::vector<int16_t> tone = tovi::test::makeTone(rate, frequency, seconds);
        m_buffer = device->createBuffer();
        device->bufferData(m_buffer, 1, 16, tone.data(), tone.size() * 2, rate);
        const uint32_t source = device->createSource();
        device->setSourceBuffer(source, m_buffer);
        device->setRelative(source, true);
        device->play(source);
        return source;
    }
    void stopTone(uint32_t source)
    {
        tovi::platform::SoundDevice* device = IDriver::getDriver()->getDevice();
        device->deleteSource(source);
        device->deleteBuffer(m_buffer);
    }

    uint32_t m_buffer = 0;
};

// The driver on a capture file mixes by the clock: a tone played on the
// device is in the file where the clock put it, then silence.
TEST_F(CaptureDriver, MixesWhatIsDueIntoTheFile)
{
    ASSERT_TRUE(IDriver::createDriver());
    ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &m_files));
    IDriver* driver = IDriver::getDriver();
    ASSERT_TRUE(driver->isCapturing());
    ASSERT_TRUE(driver->setPrimaryBufferFormat(2));
    m_clock.advance(100);
    EXPECT_EQ(driver->renderCapture(44100), 0u); // opens the file: the first 100 ms are silence

    const uint32_t source = playTone(44100, 440.0, 0.5);
    // Ticks of uneven length: the file still follows the clock; a late one
    // leaves what is over its limit for the next calls.
    for (int ms : {50, 30, 70, 50, 50, 50, 50, 50, 100, 100}) {
        m_clock.advance(uint64_t(ms));
        EXPECT_LE(driver->renderCapture(4410), 1u);
    }
    m_clock.advance(200);
    EXPECT_NEAR(double(driver->renderCapture(4410)), 4410.0, 1.0);
    EXPECT_LE(driver->renderCapture(4410), 1u);
    stopTone(source);
    IDriver::destroyDriver();

    const tovi::test::StereoWave wave = readStereoWave(m_path);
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

// A process re-executed by a restart goes on with the capture of the one
// before, from that one's start: its sound stays where the clock put it,
// the time between the two is silence, and the file is as long as both.
TEST_F(CaptureDriver, ContinuesTheCaptureOfTheProcessBefore)
{
    // One process's sound: a tone of 440 Hz over 200 ms, after 100 ms of silence.
    auto run = [&](double frequency, bool continued, uint64_t origin) {
        EXPECT_TRUE(IDriver::createDriver());
        IDriver* driver = IDriver::getDriver();
        EXPECT_TRUE(driver->init(nullptr, &m_files));
        if (continued)
            driver->continueCapture(origin);
        EXPECT_TRUE(driver->setPrimaryBufferFormat(0));
        const uint64_t started = driver->getCaptureOrigin();
        m_clock.advance(100);
        driver->renderCapture(11025);
        const uint32_t source = playTone(11025, frequency, 1.0);
        for (int i = 0; i < 4; ++i) {
            m_clock.advance(50);
            driver->renderCapture(11025);
        }
        stopTone(source);
        IDriver::destroyDriver();
        return started;
    };
    const uint64_t origin = run(440.0, false, 0);
    m_clock.advance(500);
    run(880.0, true, origin);

    const tovi::test::StereoWave wave = readStereoWave(m_path);
    ASSERT_TRUE(wave.valid);
    EXPECT_EQ(wave.rate, 11025);
    EXPECT_NEAR(double(wave.frames.size() / 2), 1.1 * 11025, 2.0);
    using tovi::test::channelOf;
    const auto at = [&](double seconds, double length) {
        return channelOf(wave.frames, 0, size_t(seconds * 11025), size_t(length * 11025));
    };
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(at(0.11, 0.18), 11025), 440.0, 10.0);
    EXPECT_LT(tovi::test::rmsOf(at(0.31, 0.58)), 1e-4);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(at(0.91, 0.18), 11025), 880.0, 15.0);
}

} // namespace
