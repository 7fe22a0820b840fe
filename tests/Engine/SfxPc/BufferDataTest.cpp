/*
 * Plays sample buffers through a ring of device buffers on a loopback sound device and measures
 * what is rendered. A test loads a sample from the in-memory file source and attaches a TestRing
 * as the voice, then run() alternates stream updates with rendering; loudness, pitch and silence
 * are read from the output. Nothing depends on real time, since the test itself asks for each
 * block of sound. The driver has to be initialized before a ring is made, because the ring takes
 * its source and buffers from the device. The 3D test also creates the listener and destroys it
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Platform/Sound/PlatformSound.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::kov2::sfx;
using halvo::test::ScopedEnvironment;
using tovi::kov2::Vec3;
using tovi::platform::SoundDevice;

namespace {

constexpr int c_rate = 44100;

// A voice's ring: one source with four device buffers, ms long in all.
class TestRing final : public IVoiceRing {
public:
    TestRing(int channels, int ms, bool loop) : m_channels(channels), m_loop(loop)
    {
        SoundDevice* device = soundDevice();
        m_source = device->createSource();
        // Bytes of 16-bit samples, then rounded down so that each quarter holds whole frames. For
        // 100 ms mono: 8820 bytes, less 8820 % 8 = 4, gives 8816, so four quarters of 2204 bytes
        // or 1102 frames.
        m_size = ms * channels * c_rate * 2 / 1000;
        m_size -= m_size % (4 * channels * 2);
        for (int i = 0; i < 4; ++i)
            m_buffers.push_back(device->createBuffer());
    }
    ~TestRing() override
    {
        // The source goes first so that no buffer is deleted while the source still holds it.
        soundDevice()->deleteSource(m_source);
        for (uint32_t buffer : m_buffers)
            soundDevice()->deleteBuffer(buffer);
    }
    uint32_t getSource() const override { return m_source; }
    const std::vector<uint32_t>& getRingBuffers() const override { return m_buffers; }
    int getRingSize() const override { return m_size; }
    int getChannels() const override { return m_channels; }
    int getRate() const override { return c_rate; }
    bool getLoop() const override { return m_loop; }

private:
    int m_channels;
    bool m_loop;
    uint32_t m_source = 0;
    int m_size = 0;
    std::vector<uint32_t> m_buffers;
};

class BufferDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Local to SetUp, so the driver has to read the variable before SetUp returns.
        ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        // Quality 2 is 44100 Hz, the rate of the test tone, so at pitch 1 a buffer plays at the
        // device's own rate.
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(2));
        tone = tovi::test::makeTone(c_rate, 440.0, 0.5);
        files.addFile("tone_44kHz.wav", makeWave(tovi::test::pcmBytes(tone), {.rate = c_rate}));
    }
    void TearDown() override { IDriver::destroyDriver(); }

    static std::vector<uint8_t> makeWave(const std::vector<uint8_t>& data, const tovi::test::WaveSpec& spec)
    {
        return tovi::test::makeWave(data, spec);
    }

    // Renders seconds in 10 ms steps, streaming at 20 Hz as the sound thread does.
    std::vector<int16_t> run(BufferData& buffer, double seconds)
    {
        std::vector<int16_t> out;
        // 441 frames a step, with an update before every fifth step, makes 50 ms between updates.
        // The first update comes before any rendering here, and the buffer's mutex is held for the
        // update alone, not while rendering.
        const size_t step = c_rate / 100;
        std::vector<int16_t> block(step * 2);
        for (int tick = 0; tick < int(seconds * 100); ++tick) {
            if (tick % 5 == 0) {
                std::lock_guard lock(buffer.getMutex());
                buffer.streamUpdate();
            }
            soundDevice()->render(block.data(), step);
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    }

    // Loudness of both channels together (the pan law splits a mono source).
    static double rms(const std::vector<int16_t>& out, double from, double length)
    {
        // Adding the channels as powers makes the result independent of the split: 0.707 on each
        // side counts the same as 1.0 on one. from and length are in seconds.
        const double left = tovi::test::rmsOf(tovi::test::channelOf(out, 0, size_t(from * c_rate), size_t(length * c_rate)));
        const double right = tovi::test::rmsOf(tovi::test::channelOf(out, 1, size_t(from * c_rate), size_t(length * c_rate)));
        return std::sqrt(left * left + right * right);
    }

    // The tone played whole from one device buffer where a 2D voice sits:
    // the loudness the mixer's pan law gives it.
    double referenceRms()
    {
        SoundDevice* device = soundDevice();
        const uint32_t buffer = device->createBuffer();
        device->bufferData(buffer, 1, 16, tone.data(), tone.size() * 2, c_rate);
        const uint32_t source = device->createSource();
        // The position is taken relative to the listener and has x = 0, so neither side is
        // favoured and no listener needs setting up.
        device->setRelative(source, true);
        device->setDistances(source, 1.0f, 1.0f, 0.0f);
        device->setPosition(source, 0.0f, 0.0f, -1.0f);
        device->setSourceBuffer(source, buffer);
        device->play(source);
        std::vector<int16_t> out(size_t(0.4 * c_rate) * 2);
        device->render(out.data(), out.size() / 2);
        device->deleteSource(source);
        device->deleteBuffer(buffer);
        return rms(out, 0.0, 0.4);
    }

    // init received this object's address, so it lives in the fixture and outlasts the driver that
    // TearDown destroys.
    MemorySoundFileSource files;
    std::vector<int16_t> tone;
};

TEST(BufferVolume, MillibelsAreTruncatedAndClamped)
{
    // The scale is close to 600 per halving: 0.00001 is about 16.61 halvings, or -9965.8, cut to
    // -9965. 0.000001 would be near -11958 and is held at -10000, as are zero and negative gains.
    const std::pair<float, int> cases[] = {{0.5f, -599}, {0.0f, -10000}, {1.0f, 0}, {0.00001f, -9965}, {0.000001f, -10000}, {-1.0f, -10000}};
    for (const auto& [gain, millibels] : cases)
        EXPECT_EQ(gainToMillibels(gain), millibels) << gain;
    EXPECT_NEAR(tovi::test::decibels(millibelsToGain(-599)), -5.99, 0.01);
    // The floor maps to exact silence, not to the 0.00001 that -100 dB would give.
    EXPECT_EQ(millibelsToGain(-10000), 0.0f);
}

TEST_F(BufferDataTest, ChangesQueueOnceEachAndClampTheirValues)
{
    Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("tone_44kHz.wav"));
    buffer.setVolume(0.5f);
    buffer.setVolume(0.5f);
    // Clamped to 1.0, which is 0 millibels. The repeated 0.5 queued nothing, so volume stands in
    // the list twice for three calls.
    buffer.setVolume(1.5f);
    EXPECT_EQ(buffer.getMillibels(), 0);
    buffer.setPitch(2.0f);
    EXPECT_EQ(buffer.getFrequency(), 88200);
    buffer.setPitch(0.0f);
    // 0 is raised to 0.001, which keeps the frequency above zero: 44100 * 0.001 is about 44 Hz.
    EXPECT_NEAR(buffer.getPitch(), 0.001f, 1e-6);
    buffer.setPitch(1e38f); // a script's pitch: the rate stays an int
    EXPECT_GT(buffer.getFrequency(), 88200); // the highest rate the driver takes
    buffer.setPan(-10000.0f);
    EXPECT_EQ(buffer.getPan(), -10000.0f);
    EXPECT_EQ(buffer.getPendingChanges(),
              (std::list<int>{BCVolume, BCVolume, BCPitchFrequency, BCPitchFrequency, BCPitchFrequency, BCPan}));
    buffer.commitSettings(); // no voice: everything waits
    EXPECT_EQ(buffer.getPendingChanges().size(), 6u);
    EXPECT_FALSE(buffer.isStereo());
}

TEST_F(BufferDataTest, ToneOnATwoDimensionalVoice)
{
    const double toneRms = referenceRms();
    TestRing ring(1, 100, false);
    Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("tone_44kHz.wav"));
    buffer.attachVoice(&ring);
    const std::vector<int16_t> full = run(buffer, 0.8);
    EXPECT_NEAR(rms(full, 0.0, 0.4), toneRms, toneRms * 0.01);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(tovi::test::channelOf(full, 0, 0, size_t(0.4 * c_rate)), c_rate), 440.0, 5.0);
    EXPECT_LT(rms(full, 0.55, 0.25), 1e-4);
    EXPECT_FALSE(buffer.isPlaying());

    buffer.setVolume(0.5f);
    // There is no commitSettings call here, so the new volume has to reach the source through
    // attaching the voice or the stream updates.
    buffer.attachVoice(&ring);
    const std::vector<int16_t> half = run(buffer, 0.4);
    EXPECT_NEAR(tovi::test::decibels(rms(half, 0.0, 0.4) / rms(full, 0.0, 0.4)), -6.0, 0.2);

    // At pitch 2 a ring lasts half as long: 200 ms outlast the thread's 50 ms.
    TestRing longRing(1, 200, false);
    buffer.setVolume(1.0f);
    buffer.setPitch(2.0f);
    buffer.attachVoice(&longRing);
    const std::vector<int16_t> fast = run(buffer, 0.5);
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(tovi::test::channelOf(fast, 0, 0, size_t(0.2 * c_rate)), c_rate), 880.0, 5.0);
    EXPECT_LT(rms(fast, 0.3, 0.2), 1e-4);
}

TEST_F(BufferDataTest, PanMovesAMonoVoiceToOneSide)
{
    TestRing ring(1, 100, false);
    Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("tone_44kHz.wav"));
    buffer.setPan(10000.0f);
    buffer.attachVoice(&ring);
    const std::vector<int16_t> out = run(buffer, 0.3);
    const double left = tovi::test::rmsOf(tovi::test::channelOf(out, 0, 0, size_t(0.3 * c_rate)));
    const double right = tovi::test::rmsOf(tovi::test::channelOf(out, 1, 0, size_t(0.3 * c_rate)));
    EXPECT_GT(right, 4.0 * left);
}

// A one-shot sample of whole ring quarters ends with its last quarter, even
// when the thread's tick comes after its end.
TEST_F(BufferDataTest, OneShotOfWholeQuartersDoesNotStartAgain)
{
    TestRing ring(1, 200, false); // quarters of 2205 frames: the tone is ten of them
    Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("tone_44kHz.wav"));
    buffer.attachVoice(&ring);
    std::vector<int16_t> out(2 * c_rate / 40);
    // Nothing has called streamUpdate yet, so attachVoice itself has to fill the ring and start
    // it.
    soundDevice()->render(out.data(), c_rate / 40); // the ticks come 25 ms after each quarter
    const std::vector<int16_t> rest = run(buffer, 0.8);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_GT(rms(out, 0.45, 0.05), 0.25);
    // The tone ends at 500 ms, between the updates at 475 and 525 ms. A ring that ran on would
    // sound in that gap, before an update could stop it.
    EXPECT_LT(rms(out, 0.505, 0.3), 1e-3);
    EXPECT_FALSE(buffer.isPlaying());
}

// A 2 s sample through a 100 ms ring never drops out.
TEST_F(BufferDataTest, LongSampleStreamsWithoutGaps)
{
    const std::vector<int16_t> longTone = tovi::test::makeTone(c_rate, 440.0, 2.0);
    files.addFile("long_44kHz.wav", makeWave(tovi::test::pcmBytes(longTone), {.rate = c_rate}));
    TestRing ring(1, 100, false);
    Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("long_44kHz.wav"));
    buffer.attachVoice(&ring);
    const std::vector<int16_t> out = run(buffer, 2.2);
    const double whole = rms(out, 0.0, 1.99);
    // 10 ms holds 4.4 cycles of 440 Hz; the odd part of a cycle shifts the loudness a little,
    // hence 0.9. A missed quarter, about 25 ms, would silence at least one whole window.
    for (double at = 0.0; at + 0.01 < 1.99; at += 0.01)
        ASSERT_GT(rms(out, at, 0.01), 0.9 * whole) << at;
    EXPECT_LT(rms(out, 2.05, 0.1), 1e-4);
}

// A stop request on a looping buffer lets the current pass finish.
TEST_F(BufferDataTest, StopRequestEndsTheLoopAtTheEndOfItsPass)
{
    TestRing ring(1, 100, true);
    Buffer2dData buffer;
    ASSERT_TRUE(buffer.loadSample("tone_44kHz.wav"));
    buffer.attachVoice(&ring);
    const std::vector<int16_t> first = run(buffer, 0.7);
    EXPECT_TRUE(buffer.isPlayingLooped());
    EXPECT_GT(rms(first, 0.5, 0.2), 0.25);  // the second pass plays
    buffer.attachVoice(nullptr);            // at 0.7 s: the pass ends at 1.0 s
    const std::vector<int16_t> rest = run(buffer, 0.6);
    // This covers 0.7 to 0.95 s of the whole run; the silence check below covers 1.1 to 1.3 s.
    EXPECT_GT(rms(rest, 0.0, 0.25), 0.25);
    EXPECT_FALSE(buffer.isPlaying());
    EXPECT_LT(rms(rest, 0.4, 0.2), 1e-4);
}

// Inverse distance from the minimum distance: twice as far is half as loud;
// beyond the maximum distance nothing is heard.
TEST_F(BufferDataTest, ThreeDimensionalVoiceByDistance)
{
    ASSERT_TRUE(Listener3d::createListener());
    Listener3d* listener = Listener3d::getListener();
    ASSERT_TRUE(listener->init());
    // The sources are placed along +z from the listener, so facing +z keeps them straight ahead
    // and just the distance changes between measurements.
    listener->setOrientation(Vec3(0, 0, 1), Vec3(0, 1, 0));
    listener->setPosition(Vec3(5, 0, 5));
    const auto loudnessAt = [&](float distance) {
        TestRing ring(1, 100, false);
        Buffer3dData buffer;
        EXPECT_TRUE(buffer.loadSample("tone_44kHz.wav"));
        buffer.setMinDistance(2.0f);
        buffer.setMaxDistance(20.0f);
        buffer.setPosition(Vec3(5, 0, 5 + distance));
        buffer.attachVoice(&ring);
        buffer.commitSettings();
        listener->commitSettings();
        const std::vector<int16_t> out = run(buffer, 0.3);
        // The mixer settles a new source's gains over its first update.
        const double loudness = rms(out, 0.05, 0.25);
        buffer.stop();
        return loudness;
    };
    const double near = loudnessAt(2.0f);
    EXPECT_GT(near, 0.1);
    // From 2 to 4 units with a minimum of 2: 20 * log10(2 / 4) = -6.02 dB.
    EXPECT_NEAR(tovi::test::decibels(loudnessAt(4.0f) / near), -6.02, 0.2);
    EXPECT_LT(loudnessAt(21.0f), 1e-4);

    // Moving past the maximum at a later commit silences a playing buffer.
    TestRing ring(1, 100, false);
    Buffer3dData moving;
    ASSERT_TRUE(moving.loadSample("tone_44kHz.wav"));
    moving.setMaxDistance(20.0f);
    moving.setPosition(Vec3(5, 0, 8));
    moving.attachVoice(&ring);
    listener->commitSettings();
    EXPECT_GT(rms(run(moving, 0.1), 0.0, 0.1), 0.1);
    // 25 units from the listener, beyond the 20 set above; it was 3 before.
    moving.setPosition(Vec3(5, 0, 30));
    moving.commitSettings();
    listener->commitSettings();
    EXPECT_LT(rms(run(moving, 0.1), 0.02, 0.08), 1e-4);
    unsigned inside = 0, outside = 0;
    // No cone was set, so the inside angle is the full circle.
    EXPECT_TRUE(moving.getConeAngles(inside, outside));
    EXPECT_EQ(inside, 360u);
    // TearDown destroys the driver alone, so the listener has to go here.
    Listener3d::destroyListener();
}

} // namespace
