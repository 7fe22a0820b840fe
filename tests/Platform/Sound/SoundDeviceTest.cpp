/*
 * Plays generated tones through a loopback device, which renders into memory, and measures the
 * samples for frequency, level and silence. No sound hardware or listening is needed. Further
 * tests cover rate changes, error reporting from one and two threads, and a device that was never
 * opened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Sound/PlatformSound.h"
#include "support/SoundSignal.h"

using tovi::platform::SoundDevice;

namespace {

constexpr int c_rate = 44100;

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.openLoopback(c_rate, 8)); }

    // Plays the tone on a fresh listener-relative source and renders seconds of it.
    std::vector<int16_t> playTone(const std::vector<int16_t>& tone, float gain, float pitch, double seconds)
    {
        const uint32_t buffer = device.createBuffer();
        // The size is in bytes, two for each 16-bit sample.
        EXPECT_TRUE(device.bufferData(buffer, 1, 16, tone.data(), tone.size() * 2, c_rate));
        const uint32_t source = device.createSource();
        device.setRelative(source, true);
        device.setSourceBuffer(source, buffer);
        device.setGain(source, gain);
        device.setPitch(source, pitch);
        device.play(source);
        // The output is interleaved stereo: two values per frame, so render gets half the vector's
        // size.
        std::vector<int16_t> out(size_t(seconds * c_rate) * 2);
        device.render(out.data(), out.size() / 2);
        // The source goes first, because OpenAL refuses to delete a buffer still attached to a
        // source.
        device.deleteSource(source);
        device.deleteBuffer(buffer);
        return out;
    }

    SoundDevice device;
};

TEST_F(SoundDeviceTest, LoopbackRendersTheToneAtItsPitchAndGain)
{
    EXPECT_TRUE(device.isLoopback());
    EXPECT_EQ(device.getRate(), c_rate);
    const std::vector<int16_t> tone = tovi::test::makeTone(c_rate, 440.0, 0.5);
    const std::vector<int16_t> full = playTone(tone, 1.0f, 1.0f, 0.7);
    // Measures the first 0.4 s, well inside the 0.5 s tone, so the silence after it does not lower
    // the level.
    const std::vector<double> left = tovi::test::channelOf(full, 0, 0, size_t(0.4 * c_rate));
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(left, c_rate), 440.0, 5.0);
    const double rms = tovi::test::rmsOf(left);
    EXPECT_GT(rms, 0.05);
    // Silence once the tone has ended.
    EXPECT_LT(tovi::test::rmsOf(tovi::test::channelOf(full, 0, size_t(0.55 * c_rate), size_t(0.1 * c_rate))), 1e-4);

    const std::vector<int16_t> half = playTone(tone, 0.5f, 1.0f, 0.4);
    const double halfRms = tovi::test::rmsOf(tovi::test::channelOf(half, 0, 0, size_t(0.4 * c_rate)));
    // Half the gain is 20 * log10(0.5) = -6.02 dB.
    EXPECT_NEAR(tovi::test::decibels(halfRms / rms), -6.02, 0.2);

    const std::vector<int16_t> doubled = playTone(tone, 1.0f, 2.0f, 0.4);
    // At double pitch the 0.5 s tone lasts 0.25 s: the first 0.2 s hold sound at 880 Hz, and from
    // 0.3 s on there is silence.
    const std::vector<double> fast = tovi::test::channelOf(doubled, 0, 0, size_t(0.2 * c_rate));
    EXPECT_NEAR(tovi::test::zeroCrossingFrequency(fast, c_rate), 880.0, 10.0);
    EXPECT_LT(tovi::test::rmsOf(tovi::test::channelOf(doubled, 0, size_t(0.3 * c_rate), size_t(0.05 * c_rate))), 1e-4);
}

TEST_F(SoundDeviceTest, RateChangeKeepsTheContextAndMonoSourceCount)
{
    EXPECT_GE(device.getMonoSources(), 8);
    EXPECT_TRUE(device.setRate(22050));
    EXPECT_EQ(device.getRate(), 22050);
    EXPECT_TRUE(device.isOpen());
    // 0 is the answer for a source that could not be made, so the device still works after the
    // change.
    EXPECT_NE(device.createSource(), 0u);
}

TEST_F(SoundDeviceTest, BadCallsReportTheErrorNameAndGoOn)
{
    device.setGain(12345, 1.0f);
    // 12345 was not created as a source. Taking the error also clears it, so the second take is
    // empty.
    EXPECT_EQ(device.takeLastError(), "AL_INVALID_NAME");
    EXPECT_EQ(device.takeLastError(), "");
    EXPECT_FALSE(device.bufferData(device.createBuffer(), 3, 16, nullptr, 0, c_rate));
}

// The sound thread refills rings while the main thread starts voices; both
// report through the one device. Each take sees a whole error name.
TEST_F(SoundDeviceTest, ErrorsTakenFromTwoThreadsStayWhole)
{
    auto hammer = [this](std::vector<std::string>& bad) {
        for (int i = 0; i < 2000; ++i) {
            device.setGain(12345, 1.0f);
            std::string error = device.takeLastError();
            // An empty answer is fine: the other thread may have taken the error between these two
            // calls.
            if (!error.empty() && error != "AL_INVALID_NAME")
                bad.push_back(std::move(error));
        }
    };
    std::vector<std::string> badThread, badMain;
    // std::thread copies its arguments, so std::ref is needed for the results to reach badThread.
    std::thread other(hammer, std::ref(badThread));
    hammer(badMain);
    // Joining first makes it valid to read badThread here.
    other.join();
    // The streamed front() is evaluated only when the expectation fails, when the vector has an
    // element.
    EXPECT_TRUE(badThread.empty()) << badThread.front();
    EXPECT_TRUE(badMain.empty()) << badMain.front();
}

TEST(SoundDeviceClosed, AnswersNothingWithoutADevice)
{
    SoundDevice device;
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.getMonoSources(), 0);
    EXPECT_EQ(device.createSource(), 0u);
    int16_t out[4] = {};
    EXPECT_FALSE(device.render(out, 2));
}

} // namespace
