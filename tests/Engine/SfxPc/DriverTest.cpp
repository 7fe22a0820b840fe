/*
 * Checks the sound driver and the 3D listener on a loopback device: rate selection, the single
 * driver instance, hardware voice counts, what the listener sends to the device, and on which side
 * a source is heard. The listener works through the driver's device, so the driver is created and
 * initialized first and destroyed last. The test asks for each block of sound itself, so results
 * don't depend on timing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Platform/Sound/PlatformSound.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"

using namespace tovi::kov2::sfx;
using halvo::test::MessageCapture;
using halvo::test::ScopedEnvironment;
using tovi::kov2::Vec3;

namespace {

// A driver on the loopback device with eight mono sources.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver has to read both variables before SetUp returns and they go out of scope.
        ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ScopedEnvironment sources("HALVO_SOUND_SOURCES", "8");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
    }
    void TearDown() override
    {
        // The listener goes first, while the driver whose device it calls still exists.
        Listener3d::destroyListener();
        IDriver::destroyDriver();
    }

    MemorySoundFileSource files;
};

TEST_F(DriverTest, QualitySelectsTheRate)
{
    // 0, 1 and 2 each select their own rate; the out-of-range 7 and -1 both fall back to 22050,
    // the rate of 1.
    const std::pair<int, unsigned> cases[] = {{0, 11025u}, {1, 22050u}, {2, 44100u}, {7, 22050u}, {-1, 22050u}};
    for (const auto& [quality, rate] : cases) {
        SCOPED_TRACE(quality);
        MessageCapture messages;
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(quality));
        EXPECT_EQ(IDriver::getDriver()->getPrimaryBufferFrequency(), rate);
        // The whole list is compared, so exactly one debug message per call is allowed.
        EXPECT_EQ(messages.texts(tovi::kov2::DTDebug), std::vector<std::string>{"PBF set to " + std::to_string(rate)});
    }
}

TEST_F(DriverTest, SingletonAndHardwareCounts)
{
    IDriver* first = IDriver::getDriver();
    // A second create succeeds but keeps the existing driver, so the pointer stays the same.
    EXPECT_TRUE(IDriver::createDriver());
    EXPECT_EQ(IDriver::getDriver(), first);
    EXPECT_GE(first->getMaxHardware3dBuffers(), 8);
    // The limit caps the reported count: 8 or more become 4, all of them free because no voice is
    // in use.
    first->setHardwareVoiceLimit(4);
    EXPECT_EQ(first->getMaxHardware3dBuffers(), 4);
    EXPECT_EQ(first->getFreeHardware3dBuffers(), 4);
    EXPECT_EQ(first->getFileSource(), &files);
    IDriver::destroyDriver();
    IDriver::destroyDriver();
    EXPECT_EQ(IDriver::getDriver(), nullptr);

    // A driver whose device did not open answers 0.
    IDriver::createDriver();
    EXPECT_EQ(IDriver::getDriver()->getMaxHardware3dBuffers(), 0);
    EXPECT_EQ(IDriver::getDriver()->getFreeHardware3dBuffers(), 0);
    EXPECT_EQ(IDriver::getDriver()->getPrimaryBufferFrequency(), 0u);
    EXPECT_FALSE(IDriver::getDriver()->setPrimaryBufferFormat(2));
}

TEST_F(DriverTest, ListenerCachesFactorsAndAlwaysSendsVectors)
{
    ASSERT_TRUE(Listener3d::createListener());
    Listener3d* listener = Listener3d::getListener();
    EXPECT_TRUE(Listener3d::createListener());
    EXPECT_EQ(Listener3d::getListener(), listener);
    ASSERT_TRUE(listener->init());
    listener->setDopplerFactor(0.0f);
    listener->setDistanceFactor(1.0f);
    listener->setRolloffFactor(1.0f);
    // 0, 1 and 1 are the values the cache starts with, so none of the three is sent.
    EXPECT_EQ(listener->getDeviceCalls(), 0);
    listener->setDopplerFactor(1.0f);
    listener->setDopplerFactor(1.0f);
    listener->setDistanceFactor(2.0f);
    listener->setRolloffFactor(0.5f);
    // Three of the four calls changed a value; the repeated Doppler factor was not sent again.
    EXPECT_EQ(listener->getDeviceCalls(), 3);
    listener->setPosition(Vec3(1, 2, 3));
    listener->setPosition(Vec3(1, 2, 3));
    // Vectors aren't compared with the cache: two equal positions make two calls, 3 + 2 = 5.
    EXPECT_EQ(listener->getDeviceCalls(), 5);
    listener->commitSettings();
    EXPECT_EQ(listener->getPosition().z, 3.0f);
    EXPECT_EQ(listener->getDistanceFactor(), 2.0f);
    EXPECT_EQ(listener->getRolloffFactor(), 0.5f);
    EXPECT_EQ(IDriver::getDriver()->getDevice()->takeLastError(), "");
}

TEST_F(DriverTest, UnboundListenerKeepsItsCacheAndCallsNothing)
{
    Listener3d::createListener();
    Listener3d* listener = Listener3d::getListener();
    listener->setDopplerFactor(3.0f);
    listener->setPosition(Vec3(1, 1, 1));
    listener->commitSettings();
    EXPECT_EQ(listener->getDeviceCalls(), 0);
    // init was not called, so the setters change neither the device nor the cache, and the getters
    // still give the starting values.
    EXPECT_EQ(listener->getDopplerFactor(), 0.0f);
    EXPECT_EQ(listener->getPosition().x, 0.0f);
}

// The engine's axes are left-handed: with the listener facing +z and +y up,
// a source at +x is on the right, which the mirrored z axis keeps.
TEST_F(DriverTest, SourceOnTheRightIsLouderOnTheRight)
{
    ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(2));
    Listener3d::createListener();
    Listener3d* listener = Listener3d::getListener();
    ASSERT_TRUE(listener->init());
    // With z mirrored, forward becomes (0, 0, -1) and up stays (0, 1, 0); forward x up is then (1,
    // 0, 0), so +x is to the right. Unmirrored it would be (-1, 0, 0), the left.
    listener->setOrientation(Vec3(0, 0, 1), Vec3(0, 1, 0));
    listener->setPosition(Vec3(0, 0, 0));
    listener->commitSettings();
    tovi::platform::SoundDevice* device = IDriver::getDriver()->getDevice();
    const std::vector<int16_t> tone = tovi::test::makeTone(44100, 440.0, 0.3);
    const uint32_t buffer = device->createBuffer();
    ASSERT_TRUE(device->bufferData(buffer, 1, 16, tone.data(), tone.size() * 2, 44100));
    const uint32_t source = device->createSource();
    device->setSourceBuffer(source, buffer);
    const Vec3 right = Listener3d::toDevice(Vec3(3, 0, 0));
    device->setPosition(source, right.x, right.y, right.z);
    device->play(source);
    std::vector<int16_t> out(size_t(0.2 * 44100) * 2);
    device->render(out.data(), out.size() / 2);
    const double left = tovi::test::rmsOf(tovi::test::channelOf(out, 0, 0, out.size() / 2));
    const double rightRms = tovi::test::rmsOf(tovi::test::channelOf(out, 1, 0, out.size() / 2));
    EXPECT_GT(rightRms, 2.0 * left);
    device->deleteSource(source);
    device->deleteBuffer(buffer);
}

} // namespace
