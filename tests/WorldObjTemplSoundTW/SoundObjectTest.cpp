/*
 * Tests world objects' sound from script to rendered samples on the loopback device. Scripts and
 * waves lie in memory; a sound object turns scripts into indexed patch sets, whose players sound
 * through the engine's voices. The fixture makes its engine the process's one and installs the
 * makers, so objects can also be made through the templates' interface, as world objects do.
 * Results are read from the rendered level or frequency and from the engine's list of playing
 * tones. Objects have to go before the engine and the driver are taken down.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "TWSoundEngine/SoundScriptFiles.h"
#include "WorldObjTemplSoundTW/ListenerTW.h"
#include "WorldObjTemplSoundTW/SoldierSound.h"
#include "WorldObjTemplSoundTW/SoundObject.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::tw::sound;
using tovi::kov2::sfx::IDriver;

namespace {

TEST(SoundObjectPool, BeforeThePoolExistsCreationGivesNullAfterItsReport)
{
    // The pool is made once for the process and stays, so the case without it can be tested only
    // if no earlier test has made it.
    if (hasSoundObjectPool())
        GTEST_SKIP() << "the pool was made earlier in this process";
    halvo::test::MessageCapture capture;
    SoundEngine engine;
    EXPECT_EQ(createSoundObject(engine), nullptr);
    EXPECT_TRUE(capture.contains(tovi::kov2::DTError, "mem err"));
    createSoundObjectPool();
    // Declared after the engine, so the object is deleted while the engine it was made for still
    // exists.
    std::unique_ptr<SoundObject> made(createSoundObject(engine));
    EXPECT_NE(made, nullptr);
}

// Reports only where the camera is. It has no view to give, so a listener would not follow it;
// Open as the start value lets the ambient sound play without further setup.
class CameraPlaceSource final : public IListenerCameraSource {
public:
    bool getActiveView(ListenerCameraView&) override { return false; }
    CameraPlace getCameraPlace() override { return place; }
    CameraPlace place = CameraPlace::Open;
};

// The loopback device at 22050 Hz, the module's makers and scripts in memory.
class SoundObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        using namespace tovi::test;
        files.addFile("wind.wav", makeWave(pcmBytes(makeTone(22050, 300.0, 0.5))));
        files.addFile("word.wav", makeWave(pcmBytes(makeTone(22050, 600.0, 0.3))));
        VoiceManagerSettings settings;
        settings.options = VoiceOptions{1, 100, false};
        soundEngine.voices().setSettings(settings);
        soundEngine.voices().createMutex();
        soundEngine.voices().setMaxVoices(8);
        soundEngine.groups().addGroup("Default");
        // The installed makers work with the process's engine, so it is set before anything is
        // made through them.
        setSoundEngine(&soundEngine);
        // Called for every test although the pool outlives them, so a second call has to be
        // harmless.
        createSoundObjectPool();
        installSoundObjectMakers();
        ListenerTW::setCameraSource(&camera);
        scripts.put("levels/demo/ambient.ssc", "newPatch\nload wind.wav\nloop\n");
    }
    void TearDown() override
    {
        // The ambient object belongs to the process, not to the fixture, and has to be deleted
        // while the engine its tones play in is still up.
        EnvironmentSound::destroy();
        removeSoundObjectMakers();
        setSoundEngine(nullptr);
        ListenerTW::setCameraSource(nullptr);
        // No time passes in this update; it comes after the objects are gone and before the voices
        // and buffers are freed.
        soundEngine.update(0.0f);
        soundEngine.voices().setMaxVoices(0);
        soundEngine.releaseToneBuffers();
        soundEngine.voices().destroyMutex();
        IDriver::destroyDriver();
        soundEngine.groups().clear();
    }

    // 50 ms sound updates in the game's order with the mix; the last rms.
    double run(float seconds)
    {
        std::vector<int16_t> block(2 * 1102);
        double level = 0.0;
        // The small margin guards the count of steps against rounding in the sum of 0.05f:
        // run(0.2f) makes four updates, and a t just below 0.2 does not add a fifth.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) {
            EnvironmentSound::update();
            soundEngine.update(0.05f);
            soundEngine.updateVoices(0.05f);
            soundEngine.voices().threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
            // The level is overwritten by each block, so only the last 50 ms count. A run after a
            // release can therefore be silent at its end even if its first blocks still sounded.
            level = tovi::test::rmsOf(tovi::test::channelOf(block, 0, 0, 1102));
        }
        return level;
    }

    SoundEngine soundEngine;
    tovi::kov2::sfx::MemorySoundFileSource files;
    halvo::test::ScriptFiles scripts;
    CameraPlaceSource camera;
};

TEST_F(SoundObjectTest, SetsKeepTheIndexesOfTheScriptsGiven)
{
    std::unique_ptr<SoundObject> sound(createSoundObject(soundEngine));
    ASSERT_NE(sound, nullptr);
    // A script that cannot be loaded and a null set both take up an index, so the third one is
    // found at 2. Callers address sets by number, and leaving gaps out would shift the later ones.
    sound->load("levels/demo/missing.ssc");
    sound->addPatchSet(nullptr);
    sound->load("levels/demo/ambient.ssc");
    ASSERT_EQ(sound->getPatchSetCount(), 3);
    EXPECT_EQ(sound->getPatchSet(0), nullptr);
    EXPECT_EQ(sound->getPatchSet(1), nullptr);
    ASSERT_NE(sound->getPatchSet(2), nullptr);
    // An index past the end gives null, the same as an empty entry.
    EXPECT_EQ(sound->getPatchSet(3), nullptr);
    sound->playAll(); // the null entries are skipped
    EXPECT_GT(run(0.2f), 0.02);
    sound.reset(); // deleting a playing object stops its loop
    EXPECT_LT(run(0.1f), 1e-3);
    EXPECT_EQ(soundEngine.getActivePatchCount(), 0);
}

TEST_F(SoundObjectTest, TheAmbientSoundPlaysAtTheListenerAndIsReleasedInAClosedVehicle)
{
    EnvironmentSound::load("levels/demo/", "ambient.ssc");
    ASSERT_NE(EnvironmentSound::get(), nullptr);
    EXPECT_GT(run(0.3f), 0.02);
    EXPECT_EQ(soundEngine.listPlaying(), "wind.wav group Default vol 1 pitch 1 3d 1");
    // The place is read at the start of each step of run, so the change takes effect with the next
    // update. The object itself stays, and opening the vehicle again plays it without a load.
    camera.place = CameraPlace::Closed;
    EXPECT_LT(run(0.2f), 1e-3);
    EXPECT_EQ(soundEngine.listPlaying(), "");
    camera.place = CameraPlace::Open;
    EXPECT_GT(run(0.2f), 0.02);
}

TEST_F(SoundObjectTest, AMissingAmbientScriptLeavesNothingThatSoundsAndTheNextLoadReplacesIt)
{
    EnvironmentSound::load("levels/demo/", "ambient.ssc");
    EXPECT_GT(run(0.2f), 0.02);
    // The old object goes with the load even though the new script is missing, which is what
    // silences the wind.
    EnvironmentSound::load("levels/demo/", "missing.ssc");
    EXPECT_LT(run(0.3f), 1e-3);
    EXPECT_EQ(soundEngine.listPlaying(), "");
    EnvironmentSound::load("levels/demo/", "ambient.ssc");
    EXPECT_GT(run(0.2f), 0.02);
    EXPECT_EQ(soundEngine.listPlaying(), "wind.wav group Default vol 1 pitch 1 3d 1");
}

TEST_F(SoundObjectTest, WorldObjectsDriveTheirSoundThroughTheTemplatesInterface)
{
    // The linear envelope adds the first param to the second times the parameter: with 0 and 1 the
    // pitch is the parameter itself, so 1.5 is listed as pitch 1.5.
    scripts.put("objects/tank/engine.ssc", "newPatch\nload wind.wav\nloop\nbeginEffect\ncontrolSource Extern 0\n"
                                           "controlDestination Pitch\nenvelope Linear\nparam 0\nparam 1\nendEffect\n");
    using tovi::kov2::world::SoundScript;
    std::unique_ptr<SoundScript> engine(loadSoundScriptContainer("objects/tank/engine.ssc"));
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(tovi::kov2::world::getSoundObjectMaker(), nullptr);
    std::unique_ptr<tovi::kov2::world::SoundObject> sound(tovi::kov2::world::getSoundObjectMaker()());
    ASSERT_NE(sound, nullptr);
    sound->addScript(nullptr); // a script that did not load keeps its index
    sound->addScript(engine.get());
    // The interface knows nothing of patch sets, so the test casts to the module's own class to
    // look at them.
    auto* sets = dynamic_cast<SoundObject*>(sound.get());
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->getPatchSetCount(), 2);
    EXPECT_EQ(sets->getPatchSet(0), nullptr);

    sound->attachToListener();
    // Set before the start, so the tone begins at pitch 1.5 and not at its default.
    sound->setParameter(0, 1.5f);
    sound->start();
    EXPECT_GT(run(0.2f), 0.02);
    EXPECT_EQ(soundEngine.listPlaying(), "wind.wav group Default vol 1 pitch 1.5 3d 1");
    sound->setParameter(0, 0.75f);
    run(0.2f);
    EXPECT_EQ(soundEngine.listPlaying(), "wind.wav group Default vol 1 pitch 0.75 3d 1");
    sound->stop();
    EXPECT_LT(run(0.1f), 1e-3);
    sound->restart();
    EXPECT_GT(run(0.2f), 0.02);
    sound.reset(); // the object's deletion takes every tone with it
    EXPECT_LT(run(0.1f), 1e-3);
    EXPECT_EQ(soundEngine.getActivePatchCount(), 0);

    IDriver::destroyDriver(); // a process without sound gives its objects none
    EXPECT_EQ(tovi::kov2::world::getSoundObjectMaker()(), nullptr);
    // TearDown frees voices and buffers and destroys the driver, so it is given one again.
    EXPECT_TRUE(IDriver::createDriver());
}

// An engine's speed (parameter 0, 0 idle to 1.2 flat out) sets the loop's
// pitch as the demo car's script does: the rendered frequency rises with
// every step of a throttle ramp, to 2.8 times the idle one.
TEST_F(SoundObjectTest, AnEnginesPitchFollowsItsSpeedOverAThrottleRamp)
{
    files.addFile("engine.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 220.0, 1.0))));
    scripts.put("objects/car/engine.ssc", "newPatch\nload engine.wav\nloop\nbeginEffect\ncontrolSource Extern 0\n"
                                          "controlDestination Pitch\nenvelope Linear\nparam 0.6\nparam 0.9\nendEffect\n");
    std::unique_ptr<tovi::kov2::world::SoundScript> script(loadSoundScriptContainer("objects/car/engine.ssc"));
    ASSERT_NE(script, nullptr);
    std::unique_ptr<tovi::kov2::world::SoundObject> sound(tovi::kov2::world::getSoundObjectMaker()());
    ASSERT_NE(sound, nullptr);
    sound->addScript(script.get());
    sound->attachToListener();
    // This fixture makes no listener of its own, hence the shutdown at the end of this test.
    ASSERT_TRUE(ListenerTW::init()); // its commit applies the deferred source changes

    std::vector<double> heard;
    std::vector<int16_t> block(2 * 1102);
    // Seven values, 0 to 1.2; the limit of 1.25 keeps the last one in although the sum of 0.2f is
    // not exact.
    for (float rpm = 0.0f; rpm < 1.25f; rpm += 0.2f) {
        sound->start(); // as the engine does every update: a playing loop goes on
        sound->setParameter(0, rpm);
        std::vector<double> left;
        // Six blocks are rendered for each speed and the last four kept, 4 * 1102 = 4408 frames or
        // 0.2 s, enough crossings to measure even the lowest pitch of 132 Hz.
        for (int i = 0; i < 6; ++i) {
            soundEngine.update(0.05f);
            soundEngine.updateVoices(0.05f);
            ListenerTW::commitSettings();
            soundEngine.voices().threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
            if (i >= 2) // the pitch change settles first
                for (double v : tovi::test::channelOf(block, 0, 0, 1102))
                    left.push_back(v);
        }
        heard.push_back(tovi::test::zeroCrossingFrequency(left, 22050));
    }
    ASSERT_EQ(heard.size(), 7u);
    // The pitch grows by 0.9 * 0.2 = 0.18 a step, from 0.6 to 1.68. The smallest ratio is the
    // last, 1.68 / 1.5 = 1.12, so a rise of more than 5% is expected throughout.
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_GT(heard[i], heard[i - 1] * 1.05) << "step " << i;
    // Idle is 220 * 0.6 = 132 Hz, give or take 5%; the ratio of the ends is 1.68 / 0.6 = 2.8.
    EXPECT_NEAR(heard.front(), 220.0 * 0.6, 220.0 * 0.6 * 0.05);
    EXPECT_NEAR(heard.back() / heard.front(), (0.6 + 0.9 * 1.2) / 0.6, 0.15);
    sound->stop();
    ListenerTW::shutdown();
}

// The players of a set that a play registered.
std::vector<int> playedPlayers(PatchPlayerSet* set)
{
    // The first null player ends the walk, as the set is asked for players until it has no more; a
    // null set gives an empty list.
    std::vector<int> played;
    for (int i = 0; set != nullptr && set->getPlayer(i) != nullptr; ++i)
        if (set->getPlayer(i)->isRegistered())
            played.push_back(i);
    return played;
}

TEST_F(SoundObjectTest, ASoldiersStatesPlayTheirSetsWithTheGroundsVariant)
{
    // Ten players, so that the material types as well as the two extra players 8 and 9 have an
    // entry.
    std::string steps;
    for (int i = 0; i < 10; ++i)
        steps += "newPatch\nload word.wav\n";
    scripts.put("soldier/step.ssc", steps);
    scripts.put("soldier/one.ssc", "newPatch\nload word.wav\n");
    scripts.put("soldier/fall.ssc", "newPatch\nload wind.wav\nloop\n");
    // One set per state at state - 1; the rest did not load.
    std::unique_ptr<SoundObject> sound(createSoundObject(soundEngine));
    ASSERT_NE(sound, nullptr);
    // Index i serves state i + 1: steps for states 2, 5 and 23, a single player for 4, the looping
    // fall for 17. The others get a null entry to keep that relation.
    for (int index = 0; index < 23; ++index) {
        const char* script = index == 1 || index == 4 || index == 22 ? "soldier/step.ssc"
                             : index == 3                           ? "soldier/one.ssc"
                             : index == 16                          ? "soldier/fall.ssc"
                                                                    : nullptr;
        if (script != nullptr)
            sound->load(script);
        else
            sound->addPatchSet(nullptr);
    }
    addMaterialToSound(77, "GravelPit");
    SoldierSoundState state;
    state.setGroundMaterial(77);

    sound->getPatchSet(16)->playAll(); // falling
    run(0.1f);
    EXPECT_NE(soundEngine.listPlaying().find("wind.wav"), std::string::npos);
    state.update(0.1f, sound.get(), 2); // a step on gravel releases the fall
    // On gravel the set plays the ground's own player together with 8 and 9.
    EXPECT_EQ(playedPlayers(sound->getPatchSet(1)), (std::vector<int>{MSTGravel, 8, 9}));
    run(0.1f);
    EXPECT_EQ(soundEngine.listPlaying().find("wind.wav"), std::string::npos);

    // State 23 takes player 0 in place of the gravel one, although the ground has not changed.
    state.update(0.1f, sound.get(), 23);
    EXPECT_EQ(playedPlayers(sound->getPatchSet(22)), (std::vector<int>{0, 8, 9}));
    // A set with one player plays just that one. This state also puts the soldier in the air,
    // which the landing below needs.
    state.update(0.1f, sound.get(), 4);
    EXPECT_EQ(playedPlayers(sound->getPatchSet(3)), std::vector<int>{0});
    // The id is unknown but still counts as touching the ground, so state 2 becomes the landing,
    // state 5, whose set is at index 4.
    state.setGroundMaterial(4000000); // not in the table: still gravel
    state.update(1.0f, sound.get(), 2);
    EXPECT_EQ(playedPlayers(sound->getPatchSet(4)), (std::vector<int>{MSTGravel, 8, 9}));

    // States without a set: a null entry, past the list, from a peer.
    const size_t active = soundEngine.getActivePatchCount();
    // State 7 meets a null entry, 24 and 40 lie past the 23 sets, and 0 and below come before the
    // first. INT_MIN is there because taking one from it for the index would overflow. The count
    // of active patches must stay the same through all of them.
    for (int32_t unknown : {7, 24, 40, 0, -1, INT_MIN, INT_MAX})
        state.update(0.1f, sound.get(), unknown);
    EXPECT_EQ(soundEngine.getActivePatchCount(), active);
}

TEST_F(SoundObjectTest, SpeechPlaysItsWaveOnceAsA2dToneInDefault)
{
    std::unique_ptr<tovi::kov2::world::ToneBuffer> speech(tovi::kov2::world::getToneBufferMaker()());
    ASSERT_NE(speech, nullptr);
    // A failed load leaves the object usable, as the next call loads another wave into it.
    EXPECT_FALSE(speech->loadWave("missing.wav"));
    ASSERT_TRUE(speech->loadWave("word.wav"));
    speech.reset(); // the soldier may drop it: the tone plays on
    EXPECT_GT(run(0.1f), 0.02);
    EXPECT_EQ(soundEngine.listPlaying(), "word.wav group Default vol 1 pitch 1 3d 0");
    // The wave lasts 0.3 s and 0.1 s of it has been rendered, so 0.4 s more takes it past its end;
    // a looping tone would still be heard.
    EXPECT_LT(run(0.4f), 1e-3);
    EXPECT_EQ(soundEngine.listPlaying(), "");

    IDriver::destroyDriver();
    EXPECT_EQ(createSpeechTone(soundEngine), nullptr);
    EXPECT_TRUE(IDriver::createDriver()); // for the fixture's teardown
}

} // namespace
