/*
 * Checks the engine underneath the patch players: how tone buffers are keyed and ordered, group
 * and master volume, the list of active patches, and handles to single tones. The first tests need
 * no sound device, as they only look at bookkeeping. The SoundEngineTest ones run on a loopback
 * device and follow a tone from its key to a pool index, from there to a handle, and on to the
 * mixed output. A handle must be refreshed before its tone can be used, and it is emptied once
 * that tone is gone.
 */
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
    // The flags after the name are positional, loop and streaming. In the first three rows the
    // lower key would lose on every criterion that ranks below the tested one, so a comparison in
    // the wrong order fails.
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
    // A key is not less than itself, as sorted containers require; otherwise equal keys would
    // count as different.
    EXPECT_FALSE(less(cases[0].lower, cases[0].lower));
}

TEST(GroupVolumeManager, GroupsKeepTheirVolumeAndTheirAddress)
{
    GroupVolumeManager groups;
    // Setting an unknown group fails and does not create it, as the null on the next line shows.
    EXPECT_FALSE(groups.setVolume("Menu", 0.5f));
    EXPECT_EQ(groups.getVolume("Menu"), nullptr);

    groups.addGroup("Menu");
    float* menu = groups.getVolume("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(*menu, 1.0f);
    EXPECT_TRUE(groups.setVolume("Menu", 2.5f)); // not clamped
    groups.addGroup("Menu");                       // kept
    for (const char* name : {"Default", "A", "Z", "Music", "Voice"})
        groups.addGroup(name);
    // Callers may hold on to the pointer: adding five more groups must not move the value it
    // points to. Adding Menu a second time did not reset its 2.5 to 1 either.
    EXPECT_EQ(groups.getVolume("Menu"), menu);
    EXPECT_EQ(*menu, 2.5f);
    groups.clear();
    EXPECT_EQ(groups.getVolume("Default"), nullptr);
}

TEST(SoundEngine, PitchChangeRateIsTheInverseOfTheInterval)
{
    SoundEngine engine;
    struct Case {
        unsigned rate;
        float interval;
    };
    // Rate 0 stands for "no changes", stored as the longest possible interval rather than a
    // division by zero. Read back, 1 / FLT_MAX is about 3e-39, which passes as 0.
    for (const Case& c : {Case{4, 0.25f}, Case{15, 1.0f / 15.0f}, Case{1, 1.0f}, Case{0, FLT_MAX}}) {
        engine.setPitchChangeRate(c.rate);
        EXPECT_EQ(engine.toneContext().pitchChangeInterval, c.interval) << c.rate;
        EXPECT_NEAR(engine.getPitchChangeRate(), float(c.rate), 1e-5f) << c.rate;
    }
    // An interval of 0 can only be written directly like this; the getter answers 0 instead of
    // dividing by it.
    engine.toneContext().pitchChangeInterval = 0.0f;
    EXPECT_EQ(engine.getPitchChangeRate(), 0.0f);
    engine.setPitchChangeRate(15);
}

TEST(SoundEngine, MasterVolumeIsClampedAndScalesEveryTone)
{
    SoundEngine engine;
    struct Case {
        float set;
        float kept;
    };
    // NaN needs a row of its own because it compares false with both limits, so a clamp could let
    // it through. Here it has to end as 0, that is, silence.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{NAN, 0.0f}, Case{1.0f, 1.0f}}) {
        engine.setMasterVolume(c.set);
        EXPECT_EQ(engine.getMasterVolume(), c.kept) << c.set;
        EXPECT_EQ(engine.getToneVolumeFactor(), c.kept) << c.set;
    }
}

// A patch whose update runs the test's hook.
class HookPatch final : public IActivePatch {
public:
    // Keeps a reference to the log, so the log must be declared before the patches that write to
    // it.
    HookPatch(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void update(float) override
    {
        // Logged before the hook runs, so the order of calls is on record whatever the hook does
        // to the list.
        m_log.push_back(m_name);
        if (hook)
            hook();
    }
    std::function<void()> hook;
    // Handed out by registerPatchPlayer; a patch can be taken off the list only through it.
    PatchRegistration* registration = nullptr;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(SoundEngine, ActivePatchesRunNewestFirstAndLeaveAtTheEndOfThePass)
{
    SoundEngine engine;
    std::vector<std::string> log;
    HookPatch a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d");
    for (HookPatch* patch : {&a, &b, &c})
        patch->registration = engine.registerPatchPlayer(patch);
    ASSERT_EQ(engine.getActivePatchCount(), 3);

    // c deletes a outright and registers d; b finishes and leaves later; a,
    // gone, is never called; d joins behind the walk.
    int countSeenAfterB = -1;
    // Changes the list in the middle of a pass, from inside an update. The walk must neither call
    // the removed a nor reach the new d until the next pass.
    c.hook = [&] {
        engine.unregisterPatchPlayerNow(a.registration);
        d.registration = engine.registerPatchPlayer(&d);
    };
    // Asking twice must count as one removal; a second one could hit a place that is already gone.
    b.hook = [&] {
        engine.unregisterPatchPlayerLater(b.registration);
        engine.unregisterPatchPlayerLater(b.registration);
        countSeenAfterB = engine.getActivePatchCount();
    };
    engine.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    // While a pass runs, removed patches keep their place: a, b, c and d make 4 even though a has
    // been taken out. At the end a and b leave, and 2 remain.
    EXPECT_EQ(countSeenAfterB, 4);
    EXPECT_EQ(engine.getActivePatchCount(), 2);

    log.clear();
    // Without this the hook would run again and hand in a's registration, which is no longer
    // valid, and register d a second time.
    c.hook = nullptr;
    engine.update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "c"}));

    // A later removal and then an immediate one of the same place, outside a
    // pass: the queued entry goes with it.
    engine.unregisterPatchPlayerLater(c.registration);
    engine.unregisterPatchPlayerNow(c.registration);
    engine.unregisterPatchPlayerNow(d.registration);
    // This pass would work through the queued removal of c if the immediate one had left it
    // behind.
    engine.update(0.1f);
    EXPECT_EQ(engine.getActivePatchCount(), 0);
}

// Two engines in one process: what one is given, the other never sees.
TEST(SoundEngine, TwoEnginesShareNoState)
{
    SoundEngine first, second;
    first.setMasterVolume(0.25f);
    first.setPitchChangeRate(4);
    first.groups().addGroup("Menu");
    first.voices().playInSoftware();
    const auto stream = first.streams().make(2, 22050);
    std::vector<std::string> log;
    HookPatch patch(log, "first");
    patch.registration = first.registerPatchPlayer(&patch);

    // The second engine runs first, while the first one's patch is already registered. An entry in
    // the log at this point would mean the two share a list.
    second.update(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(second.getActivePatchCount(), 0);
    EXPECT_EQ(second.getMasterVolume(), 1.0f);
    EXPECT_EQ(second.getToneVolumeFactor(), 1.0f);
    // An engine that was never configured changes pitch 15 times a second, at full master volume.
    EXPECT_NEAR(second.getPitchChangeRate(), 15.0f, 1e-3f);
    EXPECT_EQ(second.groups().getVolume("Menu"), nullptr);
    EXPECT_FALSE(second.voices().isPlayingInSoftware());
    EXPECT_EQ(second.streams().liveCount(), 0u);

    first.update(0.1f);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(first.streams().liveCount(), 1u);
    EXPECT_EQ(first.getToneVolumeFactor(), 0.25f);
    // The patch is declared after the engines and destroyed before them, so it has to leave the
    // list first or the engine would keep a pointer to a dead object.
    first.unregisterPatchPlayerNow(patch.registration);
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
        engine.voices().setSettings(settings);
        engine.voices().createMutex();
        engine.voices().setMaxVoices(8);
        engine.setToneVolumeFactor(1.0f);
    }
    void TearDown() override
    {
        // Voices are given up before the pools they play from, and the driver goes last.
        engine.voices().setMaxVoices(0);
        engine.releaseToneBuffers();
        engine.voices().playInAvailable();
        engine.voices().destroyMutex();
        IDriver::destroyDriver();
    }

    // Sound updates of 50 ms as the game runs them, each followed by the
    // sound thread's refill and the mix; the right channel's rms per update.
    std::vector<double> run(float seconds)
    {
        std::vector<double> levels;
        std::vector<int16_t> block(2 * 1102);
        // No margin for rounding, so a run may be one update longer than asked. The tests read
        // just the second and the last level, which this does not affect.
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            engine.update(0.05f);
            engine.updateVoices(0.05f);
            engine.voices().threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
            levels.push_back(tovi::test::rmsOf(tovi::test::channelOf(block, 1, 0, 1102)));
        }
        return levels;
    }

    // The driver holds this object's address from init() until TearDown destroys it, so the source
    // must live at least as long.
    tovi::kov2::sfx::MemorySoundFileSource files;
    SoundEngine engine;
};

TEST_F(SoundEngineTest, OnePoolPerSampleAndFlagsAndFailedLoadsAreRetried)
{
    const ToneBufferKey plain{"tone.wav", false, false, false};
    EXPECT_EQ(engine.getToneBufferIndex(plain), 1);
    EXPECT_EQ(engine.getToneBufferIndex(plain), 1);
    EXPECT_EQ(engine.getToneBufferIndex({"tone.wav", false, true, false}), 2);
    EXPECT_EQ(engine.getToneBufferIndex({"tone.wav", true, false, false}), 3);
    // Three pools but a count of 4, because index 0 is taken as the answer for "no pool".
    EXPECT_EQ(engine.getToneBufferCount(), 4);

    // A failed load gives 0 and leaves no entry. Once the file exists the same key is tried again
    // and gets the next free index, 4.
    EXPECT_EQ(engine.getToneBufferIndex({"late.wav", false, false, false}), 0);
    EXPECT_EQ(engine.getToneBufferCount(), 4);
    files.addFile("late.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 220.0, 0.1))));
    EXPECT_EQ(engine.getToneBufferIndex({"late.wav", false, false, false}), 4);

    // Pools carry the front's flag and follow where the voices play.
    EXPECT_EQ(engine.getToneBuffer(1)->getToneAt(0)->getFlags(), 32);
    // Applies to pools that exist, such as number 2, as well as to those created afterwards, such
    // as the positional loop requested below.
    engine.playInSoftware();
    EXPECT_EQ(engine.getToneBuffer(2)->getToneAt(0)->getLocation(), 4);
    EXPECT_EQ(engine.getToneBuffer(engine.getToneBufferIndex({"tone.wav", true, true, false}))
                  ->getToneAt(0)
                  ->getLocation(),
              4);
    engine.playInAvailable();
    EXPECT_EQ(engine.getToneBuffer(1)->getToneAt(0)->getLocation(), 0);

    // Drops the reserved entry too, so the count is 0, and the next request starts again at index
    // 1.
    engine.releaseToneBuffers();
    EXPECT_EQ(engine.getToneBufferCount(), 0);
    EXPECT_EQ(engine.getToneBufferIndex(plain), 1);
}

TEST_F(SoundEngineTest, AOneShotHandleSoundsOnceThenLetsGo)
{
    ToneHandle handle;
    engine.makeToneHandle(engine.getToneBufferIndex({"tone.wav", false, false, false}), handle);
    // Refreshing obtains the tone but does not start a one-shot, which leaves time to set its
    // volume before playToneHandle().
    ASSERT_TRUE(engine.refreshToneHandle(handle));
    EXPECT_NE(handle.toneId, 0);
    ToneStream* tone = engine.getCachedTone(handle);
    ASSERT_NE(tone, nullptr);
    tone->setVolume(0.5f);
    EXPECT_EQ(engine.getActiveToneBufferCount(), 0u); // not started yet
    engine.playToneHandle(handle);
    EXPECT_EQ(engine.getActiveToneBufferCount(), 1u);

    const std::vector<double> levels = run(0.6f);
    EXPECT_GT(levels[1], 0.05);
    EXPECT_LT(levels.back(), 1e-3);
    EXPECT_EQ(engine.getActiveToneBufferCount(), 0u);
    // Once the tone has ended refreshing fails and empties the handle, so a caller learns from the
    // return value that it must make a new one.
    EXPECT_FALSE(engine.refreshToneHandle(handle));
    EXPECT_EQ(handle, ToneHandle{});
    EXPECT_EQ(engine.getCachedTone(handle), nullptr);
}

TEST_F(SoundEngineTest, ALoopingHandleStartsAtOnceAndTheCacheHoldsOneHandle)
{
    const int index = engine.getToneBufferIndex({"tone.wav", false, true, false});
    ToneHandle loop, other;
    engine.makeToneHandle(index, loop);
    engine.makeToneHandle(index, other);
    // A loop needs no playToneHandle(): the refresh itself starts it, as the active count shows.
    ASSERT_TRUE(engine.refreshToneHandle(loop));
    EXPECT_EQ(engine.getActiveToneBufferCount(), 1u);
    ASSERT_TRUE(engine.refreshToneHandle(other));
    // Only the handle refreshed last is cached; asking for another forgets it.
    EXPECT_EQ(engine.getCachedTone(loop), nullptr);
    // The other handle was refreshed last and would have been found, but the miss on the line
    // above cleared the cache. Refresh a handle directly before asking for its tone.
    EXPECT_EQ(engine.getCachedTone(other), nullptr);
    ASSERT_TRUE(engine.refreshToneHandle(other));
    engine.stopToneHandle(other);
    EXPECT_EQ(other, ToneHandle{});

    const std::vector<double> levels = run(0.6f);
    EXPECT_GT(levels.back(), 0.05); // still looping past the sample's end
    // Both handles share one pool. Stopping one ended its own tone only, and the other loop plays
    // on.
    EXPECT_EQ(engine.getToneBuffer(index)->getPlayingCount(), 1);
    ASSERT_TRUE(engine.refreshToneHandle(loop));
    EXPECT_NE(engine.getCachedTone(loop), nullptr);

    engine.stopToneHandle(loop);
    EXPECT_EQ(loop, ToneHandle{});
    EXPECT_LT(run(0.2f).back(), 1e-3);
    EXPECT_EQ(engine.getActiveToneBufferCount(), 0u);
}

TEST_F(SoundEngineTest, HandlesOutliveTheirPools)
{
    ToneHandle handle;
    engine.makeToneHandle(engine.getToneBufferIndex({"tone.wav", false, true, false}), handle);
    ASSERT_TRUE(engine.refreshToneHandle(handle));
    engine.releaseToneBuffers();
    // Copied before the refresh, which empties the original. The copy still carries the old ids
    // and shows what play and stop do with a handle whose pool has been released.
    ToneHandle stale = handle;
    EXPECT_FALSE(engine.refreshToneHandle(handle));
    EXPECT_EQ(handle, ToneHandle{});
    engine.playToneHandle(stale);
    engine.stopToneHandle(stale);
    EXPECT_EQ(stale, ToneHandle{});
    EXPECT_EQ(engine.getActiveToneBufferCount(), 0u);
    // Updates go on without trouble when no pools are left and a stale handle has been played and
    // stopped.
    run(0.1f);
}

} // namespace
