/*
 * Plays short synthetic waves through a loopback sound device and judges the result by loudness,
 * playing counts and the engine's listing. A test writes a sound script as text, build() parses it
 * into a PatchPlayerSet owned by the fixture, and run() advances engine, voices and mixer in
 * lockstep, returning one level per 50 ms update. Nothing sounds or ends between calls to run(),
 * so a test has to run updates after play, release or a volume change before it measures. The
 * tests share no state, since each fixture has its own engine, files and sets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"
#include "TWGame/PlayerDoubles.h"
#include "TWSoundEngine/SoundScriptFiles.h"

using namespace tovi::tw::sound;
using tovi::kov2::sfx::IDriver;

namespace {

// The loopback device at 22050 Hz with eight voices; "short.wav" lasts 0.2 s,
// "long.wav" 0.5 s (looped by the scripts that loop it), "low.wav" and
// "high.wav" tell which sample sounds by their pitch.
class PatchPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set only until SetUp returns, so the driver has to be created and
        // initialised inside this scope.
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        // The driver gets the address of the file source, not its contents, so the waves added
        // below are still found when scripts load them.
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        using namespace tovi::test;
        files.addFile("short.wav", makeWave(pcmBytes(makeTone(22050, 440.0, 0.2))));
        files.addFile("long.wav", makeWave(pcmBytes(makeTone(22050, 440.0, 0.5))));
        files.addFile("low.wav", makeWave(pcmBytes(makeTone(22050, 300.0, 0.2))));
        files.addFile("high.wav", makeWave(pcmBytes(makeTone(22050, 1200.0, 0.2))));
        VoiceManagerSettings settings;
        settings.reserve2dMono[2] = 4.0f;
        settings.reserve2dStereo[2] = 0.0f;
        settings.relaxHwReservations[2] = 0.0f;
        settings.options = VoiceOptions{1, 100, false};
        engine.voices().setSettings(settings);
        engine.voices().createMutex();
        engine.voices().setMaxVoices(8);
        engine.setToneVolumeFactor(1.0f);
        engine.groups().addGroup("Default");
        engine.groups().addGroup("Menu");
    }
    void TearDown() override
    {
        // Order matters here: the players go while the engine and its voices still work, then the
        // voices and tone buffers, and the driver last, because the buffers were created on it.
        sets.clear();
        engine.update(0.0f);
        engine.voices().setMaxVoices(0);
        engine.releaseToneBuffers();
        engine.voices().destroyMutex();
        IDriver::destroyDriver();
        engine.groups().clear();
        engine.setToneVolumeFactor(1.0f);
    }

    // A set built from the script's 2D patches; null when none was kept.
    PatchPlayerSet* build(const std::string& script)
    {
        auto container = scripts.parseText(script);
        auto set = std::make_unique<PatchPlayerSet>(engine);
        if (!container || !set->build(container.get()))
            return nullptr;
        sets.push_back(std::move(set));
        // The vector holds unique_ptrs, so this pointer stays valid when later builds make the
        // vector grow. The fixture keeps ownership; a test must not delete it.
        return sets.back().get();
    }

    // Sound updates of 50 ms, each with the sound thread's refill and the
    // mix; the left channel's rms per update, and the zero-crossing pitch.
    std::vector<double> run(float seconds, std::vector<double>* pitches = nullptr)
    {
        std::vector<double> levels;
        // 1102 frames at 22050 Hz are 49.98 ms, one update's worth, and each frame has a left and
        // a right sample.
        std::vector<int16_t> block(2 * 1102);
        // Adding 0.05f repeatedly can leave t a hair under the limit. The 1e-4 margin prevents an
        // extra pass then, so run(0.2f) gives four levels and fade[i] in the release test ends at
        // (i + 1) * 50 ms.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) {
            engine.update(0.05f);
            engine.updateVoices(0.05f);
            engine.voices().threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
            const std::vector<double> left = tovi::test::channelOf(block, 0, 0, 1102);
            levels.push_back(tovi::test::rmsOf(left));
            if (pitches != nullptr)
                pitches->push_back(tovi::test::zeroCrossingFrequency(left, 22050));
        }
        return levels;
    }

    // Outlives the sets that play through it.
    SoundEngine engine;
    tovi::kov2::sfx::MemorySoundFileSource files;
    halvo::test::ScriptFiles scripts;
    // Declared after the engine and so destroyed before it, whatever TearDown left behind.
    std::vector<std::unique_ptr<PatchPlayerSet>> sets;
};

// Rms limits with a gap between them: a level of 0.01 counts as neither heard nor silent, so a
// half-faded tone fails both kinds of check.
constexpr double c_heard = 0.02;
constexpr double c_silent = 1e-3;

TEST_F(PatchPlayerTest, AOneShotSoundsOnceAndTheFinishedPlayerLeavesTheList)
{
    PatchPlayerSet* set = build("newPatch\nload short.wav\nstereo\n");
    ASSERT_NE(set, nullptr);
    set->playAll();
    EXPECT_EQ(engine.getActivePatchCount(), 1);
    // Twelve updates cover 0.6 s, three times the sample. levels[1] spans 50 to 100 ms, well
    // inside the 0.2 s tone, and the last one lies far behind its end.
    const std::vector<double> levels = run(0.6f);
    EXPECT_GT(levels[1], c_heard);
    EXPECT_LT(levels.back(), c_silent); // not restarted by later updates
    EXPECT_EQ(engine.getActivePatchCount(), 0);
    EXPECT_FALSE(set->isAnyActive());

    set->playAll(); // a finished player plays again
    EXPECT_GT(run(0.1f).back(), c_heard);
}

TEST_F(PatchPlayerTest, ALoopKeepsSoundingIgnoresASecondPlayAndStopsAtRelease)
{
    PatchPlayerSet* set = build("newPatch\nload long.wav\nstereo\nloop\n");
    ASSERT_NE(set, nullptr);
    set->playAll();
    EXPECT_GT(run(1.2f).back(), c_heard); // past the sample's end
    set->playAll();
    // Pool 1 belongs to long.wav, the first sample this engine loads. A count of 1 shows that the
    // second playAll() added no tone on top of the running loop, which loudness alone would not
    // settle.
    EXPECT_EQ(engine.getToneBuffer(1)->getPlayingCount(), 1);
    set->releaseAll();
    const std::vector<double> after = run(0.2f);
    EXPECT_LT(after.back(), c_silent);
    EXPECT_EQ(engine.getActivePatchCount(), 0);
}

TEST_F(PatchPlayerTest, AReleaseFadeFallsMonotonicallyOverTwoSecondsToSilence)
{
    // The ramp's params are start, end, base and added amount, so 0 2 1 -1 gives 1 - t/2: 1 at the
    // release, 0.5 after one second, 0 from two seconds on. Before the release the control value
    // is -1, which lies below the start and keeps the volume at 1.
    PatchPlayerSet* set = build("newPatch\nload long.wav\nstereo\nloop\n"
                                "beginEffect\ncontrolSource TimeRelease\ncontrolDestination Volume\n"
                                "envelope Ramp\nparam 0\nparam 2\nparam 1\nparam -1\nendEffect\n");
    ASSERT_NE(set, nullptr);
    set->playAll();
    const double full = run(0.3f).back();
    ASSERT_GT(full, c_heard);
    set->releaseAll();
    const std::vector<double> fade = run(2.3f);
    EXPECT_GT(fade[4], 0.5 * full); // 0.25 s into the fade
    // Starts at index 3 to leave the first updates out and stops at 1.95 s, before the ramp ends.
    // An update lowers the ramp by 0.025 of full volume; the 2 % and 1e-4 allow for small
    // differences in rms between blocks.
    for (size_t i = 3; i < 38; ++i)
        EXPECT_LE(fade[i + 1], fade[i] * 1.02 + 1e-4) << i;
    // fade[20] ends 1.05 s after the release, where the ramp stands at 0.475, so 0.6 leaves some
    // room.
    EXPECT_LT(fade[20], 0.6 * full);
    EXPECT_LT(fade.back(), c_silent);
    EXPECT_EQ(engine.getActivePatchCount(), 0);
}

TEST_F(PatchPlayerTest, ReleaseTriggeredSamplesWaitForTheRelease)
{
    PatchPlayerSet* set = build("newPatch\nload long.wav\nstereo\nloop\nload short.wav\nstereo\ntrigger Release\n");
    ASSERT_NE(set, nullptr);
    set->playAll();
    run(0.2f);
    // The three flags are positional, loop and streaming. They must match what the script asked
    // for, here a plain stereo one-shot, or the lookup would name a different pool than the one
    // the player uses.
    ToneBuffer* releaseSample = engine.getToneBuffer(engine.getToneBufferIndex({"short.wav", false, false, false}));
    EXPECT_EQ(releaseSample->getPlayingCount(), 0);
    set->releaseAll();
    const std::vector<double> after = run(0.1f);
    EXPECT_EQ(releaseSample->getPlayingCount(), 1);
    EXPECT_GT(after.back(), c_heard);
}

TEST_F(PatchPlayerTest, RandomPlaySoundsOneSampleChosenByRand)
{
    PatchPlayerSet* set = build("newPatch\nload low.wav\nstereo\nrandomPlay 1\nload high.wav\nstereo\nrandomPlay 1\n"
                                "load short.wav\nstereo\nrandomPlay 1\n");
    ASSERT_NE(set, nullptr);
    PatchPlayer* player = set->getPlayer(0);
    const char* names[] = {"low.wav", "high.wav", "short.wav"};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        // Seeding twice with the same value makes play() draw the very number predicted here. That
        // ties the test to the player's use of rand(): with three equal weights its first draw,
        // modulo 3, has to be the choice.
        std::srand(seed);
        const int expected = std::rand() % 3;
        std::srand(seed);
        player->play();
        ASSERT_EQ(player->getSelected(), std::vector<int>{expected});
        run(0.05f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(engine.getToneBuffer(engine.getToneBufferIndex({names[i], false, false, false}))
                          ->getPlayingCount(),
                      i == expected ? 1 : 0)
                << seed << " " << names[i];
        // Together with the update above this outlasts the 0.2 s samples, so the next seed starts
        // with no tone playing and the counts of 0 and 1 stay meaningful.
        run(0.4f);
    }
}

TEST_F(PatchPlayerTest, SilentSlotsCountAndUnloadablePatchesAreDroppedFromTheSet)
{
    // Has to exist before build(), since the warning is issued while the set is being built.
    halvo::test::MessageCapture capture;
    PatchPlayerSet* set = build("newPatch\nload missing.wav\nnewPatch\nload sound/silence.wav\nload short.wav\nstereo\n"
                                "newPatch\nload sound/silence.wav\n");
    ASSERT_NE(set, nullptr);
    // Of three patches only the one with nothing but missing.wav goes. The patch holding just
    // silence is kept and becomes player 1.
    ASSERT_EQ(set->getPlayerCount(), 2);
    EXPECT_EQ(set->getPlayer(0)->getSlotCount(), 2);
    tovi::kov2::Vec3 where;
    // The silent sample takes slot 0 and so keeps the numbering of the script, but it has no
    // position to report; short.wav follows in slot 1.
    EXPECT_FALSE(set->getPlayer(0)->getSoundPosition(0, where));
    EXPECT_TRUE(set->getPlayer(0)->getSoundPosition(1, where));
    int dropped = 0;
    for (const std::string& text : capture.texts(tovi::kov2::DTWarning))
        dropped += text.find("dropped") != std::string::npos;
    EXPECT_EQ(dropped, 1);

    set->playAll();
    EXPECT_GT(run(0.1f).back(), c_heard);
    run(0.4f);
    EXPECT_FALSE(set->getPlayer(1)->isActive()); // silence alone never sounds
    EXPECT_EQ(engine.getActivePatchCount(), 0);
    // With its only patch dropped the set is empty, which build() reports as null.
    EXPECT_EQ(build("newPatch\nload missing.wav\n"), nullptr);
}

TEST_F(PatchPlayerTest, MasterVolumeZeroStopsLoopsAndStartsNothing)
{
    PatchPlayerSet* loop = build("newPatch\nload long.wav\nstereo\nloop\n");
    ASSERT_NE(loop, nullptr);
    loop->playAll();
    ASSERT_GT(run(0.2f).back(), c_heard);
    // Set while the loop is sounding, so one run covers both cases: a playing tone that must stop
    // and a new one that must not start.
    engine.setToneVolumeFactor(0.0f);
    PatchPlayerSet* shot = build("newPatch\nload short.wav\nstereo\n");
    shot->playAll();
    run(0.1f);
    // Counts are checked instead of levels because a tone merely muted by factor 0 would be just
    // as quiet. Pools 1 and 2 are long.wav and short.wav, in the order of the two builds.
    EXPECT_EQ(engine.getToneBuffer(1)->getPlayingCount(), 0);
    EXPECT_EQ(engine.getToneBuffer(2)->getPlayingCount(), 0);
}

TEST_F(PatchPlayerTest, APatchInAGroupFollowsThatGroupsVolume)
{
    PatchPlayerSet* set = build("newPatch\nload long.wav\nstereo\nloop\naddGroup Volume Menu\n");
    ASSERT_NE(set, nullptr);
    set->playAll();
    const double full = run(0.3f).back();
    engine.groups().setVolume("Menu", 0.25f);
    const double quarter = run(0.2f).back();
    engine.groups().setVolume("Default", 0.5f); // another group: no change
    const double still = run(0.2f).back();
    // Group volume is a linear gain, so the rms falls by the same factor: a volume of 0.25 gives a
    // quarter of the level.
    EXPECT_NEAR(quarter / full, 0.25, 0.03);
    EXPECT_NEAR(still / quarter, 1.0, 0.03);
    EXPECT_EQ(engine.listPlaying(), "long.wav group Menu vol 0.25 pitch 1 3d 0");
}

TEST_F(PatchPlayerTest, TheListingNamesSoundingTonesSortedBySample)
{
    EXPECT_EQ(engine.listPlaying(), "");
    PatchPlayerSet* set = build("newPatch\nload short.wav\nstereo\nvolume 0.5\nload high.wav\nstereo\n");
    ASSERT_NE(set, nullptr);
    set->playAll();
    run(0.1f);
    // The script loads short.wav first, so this order comes from sorting by name. Lines are joined
    // by a newline with none after the last, and an empty listing is an empty string.
    EXPECT_EQ(engine.listPlaying(), "high.wav group Default vol 1 pitch 1 3d 0\n"
                                          "short.wav group Default vol 0.5 pitch 1 3d 0");
    run(0.4f);
    EXPECT_EQ(engine.listPlaying(), "");
}

} // namespace

namespace {

TEST_F(PatchPlayerTest, APlayerFollowsItsObjectAndIsReleasedWhenTheObjectGoes)
{
    // Created before the vehicle and therefore destroyed after it, so the vehicle has its object
    // world for its whole life.
    ObjectWorldScope objects;
    auto jeep = std::make_unique<VehicleDouble>();
    tovi::kov2::Mat4 place = tovi::kov2::Mat4::identity();
    // Row 3 of the matrix holds the translation. The rotation stays identity, so the second
    // sample's offset of 0 1 0 adds up to (3, 1, 4).
    place.setRow(3, tovi::kov2::Vec3(3.0f, 0.0f, 4.0f));
    jeep->setAbsoluteMatrix(place);
    PatchPlayerSet* set = build("newPatch\nload long.wav\nloop\nload long.wav\nloop\nrelativePosition 0 1 0\n");
    ASSERT_NE(set, nullptr);
    set->setAttachedObjectAll(jeep.get());
    set->playAll();
    EXPECT_GT(run(0.2f).back(), c_heard);
    tovi::kov2::Vec3 where, offset;
    ASSERT_TRUE(set->getPlayer(0)->getSoundPosition(0, where));
    ASSERT_TRUE(set->getPlayer(0)->getSoundPosition(1, offset));
    EXPECT_EQ(where, tovi::kov2::Vec3(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(offset, tovi::kov2::Vec3(3.0f, 1.0f, 4.0f));

    jeep->leaveWorld(); // deleted as far as anyone looking it up can tell
    place.setRow(3, tovi::kov2::Vec3(100.0f, 0.0f, 0.0f));
    jeep->setAbsoluteMatrix(place); // what a freed object would hold: never read
    // Nobody calls releaseAll() here: the loops end because the player notices during the updates
    // that its object is gone.
    EXPECT_LT(run(0.2f).back(), c_silent);
    EXPECT_EQ(engine.getActivePatchCount(), 0);
    // The last position taken from the living object remains, so a tone that is still fading has a
    // place to sound from.
    ASSERT_TRUE(set->getPlayer(0)->getSoundPosition(0, where));
    EXPECT_EQ(where, tovi::kov2::Vec3(3.0f, 0.0f, 4.0f));
}

} // namespace
