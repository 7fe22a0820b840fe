#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/SoundEngine.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::tw::sound;
using tovi::kov2::sfx::IDriver;

namespace {

TEST(ToneBufferKeyOrder, LoopThenPositionalThenStreamingThenName)
{
    struct Case {
        ToneBufferKey lower, higher;
    };
    const Case cases[] = {
        {{"z.wav", true, false, true}, {"a.wav", false, true, false}},  // loop first
        {{"z.wav", false, true, true}, {"a.wav", true, true, false}},   // then positional
        {{"z.wav", true, true, false}, {"a.wav", true, true, true}},    // then streaming
        {{"B.wav", true, true, true}, {"a.wav", true, true, true}},     // then the name's bytes
    };
    ToneBufferKeyLess less;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.higher.name);
        EXPECT_TRUE(less(c.lower, c.higher));
        EXPECT_FALSE(less(c.higher, c.lower));
    }
    EXPECT_FALSE(less(cases[0].lower, cases[0].lower));
}

TEST(GroupVolumeManager, GroupsKeepTheirVolumeAndTheirAddress)
{
    GroupVolumeManager::clear();
    EXPECT_FALSE(GroupVolumeManager::setVolume("Menu", 0.5f));
    EXPECT_EQ(GroupVolumeManager::getVolume("Menu"), nullptr);

    GroupVolumeManager::addGroup("Menu");
    float* menu = GroupVolumeManager::getVolume("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(*menu, 1.0f);
    EXPECT_TRUE(GroupVolumeManager::setVolume("Menu", 2.5f)); // not clamped
    GroupVolumeManager::addGroup("Menu");                       // kept
    for (const char* name : {"Default", "A", "Z", "Music", "Voice"})
        GroupVolumeManager::addGroup(name);
    EXPECT_EQ(GroupVolumeManager::getVolume("Menu"), menu);
    EXPECT_EQ(*menu, 2.5f);
    GroupVolumeManager::clear();
    EXPECT_EQ(GroupVolumeManager::getVolume("Default"), nullptr);
}

TEST(SoundEngine, PitchChangeRateIsTheInverseOfTheInterval)
{
    struct Case {
        unsigned rate;
        float interval;
    };
    for (const Case& c : {Case{4, 0.25f}, Case{15, 1.0f / 15.0f}, Case{1, 1.0f}, Case{0, FLT_MAX}}) {
        SoundEngine::setPitchChangeRate(c.rate);
        EXPECT_EQ(ToneStream::getPitchChangeInterval(), c.interval) << c.rate;
        EXPECT_NEAR(SoundEngine::getPitchChangeRate(), float(c.rate), 1e-5f) << c.rate;
    }
    ToneStream::setPitchChangeInterval(0.0f);
    EXPECT_EQ(SoundEngine::getPitchChangeRate(), 0.0f);
    SoundEngine::setPitchChangeRate(15);
}

TEST(SoundEngine, MasterVolumeIsClampedAndScalesEveryTone)
{
    struct Case {
        float set;
        float kept;
    };
    for (const Case& c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{NAN, 0.0f}, Case{1.0f, 1.0f}}) {
        SoundEngine::setMasterVolume(c.set);
        EXPECT_EQ(SoundEngine::getMasterVolume(), c.kept) << c.set;
        EXPECT_EQ(ToneStream::getVolumeFactor(), c.kept) << c.set;
    }
}

// A patch whose update runs the test's hook.
class HookPatch final : public IActivePatch {
public:
    HookPatch(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void update(float) override
    {
        m_log.push_back(m_name);
        if (hook)
            hook();
    }
    std::function<void()> hook;
    PatchRegistration* registration = nullptr;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(SoundEngine, ActivePatchesRunNewestFirstAndLeaveAtTheEndOfThePass)
{
    std::vector<std::string> log;
    HookPatch a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    for (HookPatch* patch : {&a, &b, &c})
        patch->registration = SoundEngine::registerPatchPlayer(patch);
    ASSERT_EQ(SoundEngine::getActivePatchCount(), 3);

    // c deletes a outright and registers d; b finishes and leaves later; a,
    // gone, is never called; d joins behind the walk.
    int countSeenAfterB = -1;
    c.hook = [&] {
        SoundEngine::unregisterPatchPlayerNow(a.registration);
        d.registration = SoundEngine::registerPatchPlayer(&d);
    };
    b.hook = [&] {
        SoundEngine::unregisterPatchPlayerLater(b.registration);
        SoundEngine::unregisterPatchPlayerLater(b.registration);
        countSeenAfterB = SoundEngine::getActivePatchCount();
    };
    SoundEngine::update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(countSeenAfterB, 4);
    EXPECT_EQ(SoundEngine::getActivePatchCount(), 2);

    log.clear();
    c.hook = nullptr;
    SoundEngine::update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "c"}));

    // A later removal and then an immediate one of the same place, outside a
    // pass: the queued entry goes with it.
    SoundEngine::unregisterPatchPlayerLater(c.registration);
    SoundEngine::unregisterPatchPlayerNow(c.registration);
    SoundEngine::unregisterPatchPlayerNow(d.registration);
    SoundEngine::update(0.1f);
    EXPECT_EQ(SoundEngine::getActivePatchCount(), 0);
}

// The loopback device at 22050 Hz, four 2D mono voices and four 3D ones.
class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        files.addFile("tone.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 440.0, 0.2))));
        VoiceManagerSettings settings;
        settings.reserve2dMono[2] = 4.0f;
        settings.reserve2dStereo[2] = 0.0f;
        settings.relaxHwReservations[2] = 0.0f;
        settings.options = VoiceOptions{1, 100, false};
        VoiceManager::setSettings(settings);
        VoiceManager::createMutex();
        VoiceManager::setMaxVoices(8);
        SoundEngine::setToneVolumeFactor(1.0f);
    }
    void TearDown() override
    {
        VoiceManager::setMaxVoices(0);
        SoundEngine::releaseToneBuffers();
        VoiceManager::playInAvailable();
        VoiceManager::destroyMutex();
        IDriver::destroyDriver();
    }

    // Sound updates of 50 ms as the game runs them, each followed by the
    // sound thread's refill and the mix; the right channel's rms per update.
    static std::vector<double> run(float seconds)
    {
        std::vector<double> levels;
        std::vector<int16_t> block(2 * 1102);
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            SoundEngine::update(0.05f);
            SoundEngine::updateVoices(0.05f);
            VoiceManager::threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
            levels.push_back(tovi::test::rmsOf(tovi::test::channelOf(block, 1, 0, 1102)));
        }
        return levels;
    }

    tovi::kov2::sfx::MemorySoundFileSource files;
};

TEST_F(SoundEngineTest, OnePoolPerSampleAndFlagsAndFailedLoadsAreRetried)
{
    const ToneBufferKey plain{"tone.wav", false, false, false};
    EXPECT_EQ(SoundEngine::getToneBufferIndex(plain), 1);
    EXPECT_EQ(SoundEngine::getToneBufferIndex(plain), 1);
    EXPECT_EQ(SoundEngine::getToneBufferIndex({"tone.wav", false, true, false}), 2);
    EXPECT_EQ(SoundEngine::getToneBufferIndex({"tone.wav", true, false, false}), 3);
    EXPECT_EQ(SoundEngine::getToneBufferCount(), 4);

    EXPECT_EQ(SoundEngine::getToneBufferIndex({"late.wav", false, false, false}), 0);
    EXPECT_EQ(SoundEngine::getToneBufferCount(), 4);
    files.addFile("late.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 220.0, 0.1))));
    EXPECT_EQ(SoundEngine::getToneBufferIndex({"late.wav", false, false, false}), 4);

    // Pools carry the front's flag and follow where the voices play.
    EXPECT_EQ(SoundEngine::getToneBuffer(1)->getToneAt(0)->getFlags(), 32);
    SoundEngine::playInSoftware();
    EXPECT_EQ(SoundEngine::getToneBuffer(2)->getToneAt(0)->getLocation(), 4);
    EXPECT_EQ(SoundEngine::getToneBuffer(SoundEngine::getToneBufferIndex({"tone.wav", true, true, false}))
                  ->getToneAt(0)
                  ->getLocation(),
              4);
    SoundEngine::playInAvailable();
    EXPECT_EQ(SoundEngine::getToneBuffer(1)->getToneAt(0)->getLocation(), 0);

    SoundEngine::releaseToneBuffers();
    EXPECT_EQ(SoundEngine::getToneBufferCount(), 0);
    EXPECT_EQ(SoundEngine::getToneBufferIndex(plain), 1);
}

TEST_F(SoundEngineTest, AOneShotHandleSoundsOnceThenLetsGo)
{
    ToneHandle handle;
    SoundEngine::makeToneHandle(SoundEngine::getToneBufferIndex({"tone.wav", false, false, false}), handle);
    ASSERT_TRUE(SoundEngine::refreshToneHandle(handle));
    EXPECT_NE(handle.toneId, 0);
    ToneStream* tone = SoundEngine::getCachedTone(handle);
    ASSERT_NE(tone, nullptr);
    tone->setVolume(0.5f);
    EXPECT_EQ(SoundEngine::getActiveToneBufferCount(), 0u); // not started yet
    SoundEngine::playToneHandle(handle);
    EXPECT_EQ(SoundEngine::getActiveToneBufferCount(), 1u);

    const std::vector<double> levels = run(0.6f);
    EXPECT_GT(levels[1], 0.05);
    EXPECT_LT(levels.back(), 1e-3);
    EXPECT_EQ(SoundEngine::getActiveToneBufferCount(), 0u);
    EXPECT_FALSE(SoundEngine::refreshToneHandle(handle));
    EXPECT_EQ(handle, ToneHandle{});
    EXPECT_EQ(SoundEngine::getCachedTone(handle), nullptr);
}

TEST_F(SoundEngineTest, ALoopingHandleStartsAtOnceAndTheCacheHoldsOneHandle)
{
    const int index = SoundEngine::getToneBufferIndex({"tone.wav", false, true, false});
    ToneHandle loop, other;
    SoundEngine::makeToneHandle(index, loop);
    SoundEngine::makeToneHandle(index, other);
    ASSERT_TRUE(SoundEngine::refreshToneHandle(loop));
    EXPECT_EQ(SoundEngine::getActiveToneBufferCount(), 1u);
    ASSERT_TRUE(SoundEngine::refreshToneHandle(other));
    // Only the handle refreshed last is cached; asking for another forgets it.
    EXPECT_EQ(SoundEngine::getCachedTone(loop), nullptr);
    EXPECT_EQ(SoundEngine::getCachedTone(other), nullptr);
    ASSERT_TRUE(SoundEngine::refreshToneHandle(other));
    SoundEngine::stopToneHandle(other);
    EXPECT_EQ(other, ToneHandle{});

    const std::vector<double> levels = run(0.6f);
    EXPECT_GT(levels.back(), 0.05); // still looping past the sample's end
    EXPECT_EQ(SoundEngine::getToneBuffer(index)->getPlayingCount(), 1);
    ASSERT_TRUE(SoundEngine::refreshToneHandle(loop));
    EXPECT_NE(SoundEngine::getCachedTone(loop), nullptr);

    SoundEngine::stopToneHandle(loop);
    EXPECT_EQ(loop, ToneHandle{});
    EXPECT_LT(run(0.2f).back(), 1e-3);
    EXPECT_EQ(SoundEngine::getActiveToneBufferCount(), 0u);
}

TEST_F(SoundEngineTest, HandlesOutliveTheirPools)
{
    ToneHandle handle;
    SoundEngine::makeToneHandle(SoundEngine::getToneBufferIndex({"tone.wav", false, true, false}), handle);
    ASSERT_TRUE(SoundEngine::refreshToneHandle(handle));
    SoundEngine::releaseToneBuffers();
    ToneHandle stale = handle;
    EXPECT_FALSE(SoundEngine::refreshToneHandle(handle));
    EXPECT_EQ(handle, ToneHandle{});
    SoundEngine::playToneHandle(stale);
    SoundEngine::stopToneHandle(stale);
    EXPECT_EQ(stale, ToneHandle{});
    EXPECT_EQ(SoundEngine::getActiveToneBufferCount(), 0u);
    run(0.1f);
}

} // namespace
