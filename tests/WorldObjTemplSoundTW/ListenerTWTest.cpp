/*
 * Drives the static listener and the ambient sound from a camera the test controls, and checks the
 * values handed to the device listener and the sound the loopback device renders. The fixture
 * brings up driver, voices and listener in that order, and afterwards resets what the whole
 * process shares. An update copies the camera into the listener, updates engine and voices,
 * commits the listener's settings and renders one block, which the audible tests measure by level
 * or frequency. The ambient sound is tested without a device, through an object that logs the
 * calls it gets.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/SoundEngine.h"
#include "WorldObjTemplSoundTW/ListenerTW.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/TestSupport.h"
#include "support/WaveFile.h"

using namespace tovi::tw::sound;
using tovi::kov2::Mat4;
using tovi::kov2::Vec3;
using tovi::kov2::sfx::IDriver;
using tovi::kov2::sfx::Listener3d;

namespace {

// A camera the test places; none when empty.
class TestCamera final : public IListenerCameraSource {
public:
    // With no view set the call fails and leaves out as it was, which is how a test takes the
    // camera away.
    bool getActiveView(ListenerCameraView& out) override
    {
        if (!view)
            return false;
        out = *view;
        return true;
    }
    CameraPlace getCameraPlace() override { return place; }
    std::optional<ListenerCameraView> view;
    CameraPlace place = CameraPlace::None;
};

// Only the z row (front) and the translation row are replaced; the x and y rows stay those of the
// identity. With front (0, 0, -1) row 0 is still (1, 0, 0), although the camera's right is then
// -x, so the matrix is a true rotation only for front (0, 0, 1).
ListenerCameraView lookingAlong(const Vec3& front, const Vec3& position = Vec3())
{
    ListenerCameraView view;
    view.matrix = Mat4::identity();
    view.matrix.setRow(2, front);
    view.matrix.setRow(3, position);
    view.kind = ListenerTW::c_kindWithoutVelocity;
    return view;
}

void expectVec(const Vec3& actual, const Vec3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The loopback device at 22050 Hz with eight 3D voices; the test's camera.
class ListenerTWTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        ASSERT_TRUE(IDriver::createDriver());
        // The driver gets the source by address before tone.wav is in it, so files has to stay
        // alive until destroyDriver; TearDown sees to that before the members go.
        ASSERT_TRUE(IDriver::getDriver()->init(nullptr, &files));
        ASSERT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        files.addFile("tone.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 440.0, 0.5))));
        VoiceManagerSettings settings;
        settings.reserve2dMono[2] = settings.reserve2dStereo[2] = 0.0f;
        settings.options = VoiceOptions{1, 100, false};
        engine.voices().setSettings(settings);
        engine.voices().createMutex();
        engine.voices().setMaxVoices(8);
        // The camera is in place before init, so the first update with a listener already has a
        // view to read. The update before init checks that the call is harmless without a
        // listener.
        ListenerTW::setCameraSource(&camera);
        camera.view = lookingAlong(Vec3(0.0f, 0.0f, 1.0f));
        ListenerTW::updateFromCamera(); // no listener yet: nothing
        ASSERT_TRUE(ListenerTW::init());
        ListenerTW::updateFromCamera(); // a still camera: zero velocity
    }
    void TearDown() override
    {
        // Voices go before the tone buffers, the mutex after both, and the driver last, as the
        // calls before it still deal with sounds made on its device.
        engine.voices().setMaxVoices(0);
        engine.releaseToneBuffers();
        engine.voices().destroyMutex();
        ListenerTW::shutdown();
        ListenerTW::setCameraSource(nullptr);
        // The factors outlive shutdown, so a test that changed one would pass it on to the next
        // test's init. The listener is already gone here, so only the stored values change.
        for (auto set : {&ListenerTW::setDopplerFactor, &ListenerTW::setRolloffFactor, &ListenerTW::setDistanceFactor})
            set(1.0f);
        IDriver::destroyDriver();
    }

    // A looping 3D tone started through the front.
    ToneStream* startLoop(ToneHandle& handle)
    {
        // The handle is made from the buffer's index and then refreshed; a refresh that fails
        // gives null, so callers check the result before they use the tone.
        engine.makeToneHandle(engine.getToneBufferIndex({"tone.wav", true, true, false}), handle);
        return engine.refreshToneHandle(handle) ? engine.getCachedTone(handle) : nullptr;
    }

    // One 50 ms sound update in the game's order, then the refill and the
    // mix; the rendered stereo frames are appended.
    void update(std::vector<int16_t>& rendered)
    {
        // The camera is read first and the settings are committed after the voices' update, so one
        // block is rendered with listener and sources of the same step. At 22050 Hz 50 ms are
        // 1102.5 frames, rounded down to 1102, and a stereo block holds 2 * 1102 = 2204 samples.
        ListenerTW::updateFromCamera();
        engine.update(0.05f);
        engine.updateVoices(0.05f);
        ListenerTW::commitSettings();
        engine.voices().threadUpdate();
        std::vector<int16_t> block(2 * 1102);
        tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
        rendered.insert(rendered.end(), block.begin(), block.end());
    }

    SoundEngine engine;
    TestCamera camera;
    tovi::kov2::sfx::MemorySoundFileSource files;
};

TEST_F(ListenerTWTest, FactorsAreStoredAlwaysAndReachTheListenerOnlyWhenChanged)
{
    Listener3d* listener = Listener3d::getListener();
    EXPECT_EQ(listener->getDopplerFactor(), 1.0f); // init hands over the stored values
    // The count of device calls tells a skipped hand-over from one that repeats the same value:
    // setting 1.0 over 1.0 adds nothing, rolloff 2.0 adds exactly one call.
    const int calls = listener->getDeviceCalls();
    ListenerTW::setDopplerFactor(1.0f);
    ListenerTW::setRolloffFactor(1.0f);
    EXPECT_EQ(listener->getDeviceCalls(), calls);
    ListenerTW::setRolloffFactor(2.0f);
    EXPECT_EQ(listener->getDeviceCalls(), calls + 1);
    EXPECT_EQ(listener->getRolloffFactor(), 2.0f);

    // Outside init..shutdown only the stored values change; the next init
    // hands them over.
    ListenerTW::shutdown();
    ListenerTW::setDopplerFactor(0.0f);
    ListenerTW::setDistanceFactor(3.0f);
    EXPECT_EQ(ListenerTW::getDopplerFactor(), 0.0f);
    ASSERT_TRUE(ListenerTW::init());
    // The listener is fetched again, as the pointer from before shutdown belongs to the earlier
    // init. The rolloff of 2 was set in that earlier life and is still handed over, next to the
    // two values set in between.
    listener = Listener3d::getListener();
    EXPECT_EQ(listener->getDopplerFactor(), 0.0f);
    EXPECT_EQ(listener->getDistanceFactor(), 3.0f);
    EXPECT_EQ(listener->getRolloffFactor(), 2.0f);
}

TEST_F(ListenerTWTest, WithoutADeviceInitWarnsAndLeavesNoListener)
{
    // The listener and the voices go before the driver, as in TearDown, which later repeats these
    // calls and so needs them to bear a second run.
    ListenerTW::shutdown();
    engine.voices().setMaxVoices(0);
    IDriver::destroyDriver();
    // Capturing starts only after the driver is gone, so the exact list below holds just the
    // messages of the failed init, the inner failure before the outer one.
    halvo::test::MessageCapture messages;
    EXPECT_FALSE(ListenerTW::init());
    EXPECT_EQ(Listener3d::getListener(), nullptr);
    EXPECT_EQ(messages.texts(tovi::kov2::DTWarning),
              (std::vector<std::string>{"Failed to initialize 3D sound listener.", "Failed to create 3D sound listener."}));
    // Without a listener both calls must simply return; there is nothing to compare, and getting
    // past them is the check.
    ListenerTW::updateFromCamera();
    ListenerTW::commitSettings();
}

TEST_F(ListenerTWTest, TheListenerFollowsTheCameraAndKeepsItsPlaceWithoutOne)
{
    struct Case {
        const char* what;
        Vec3 front;
        int32_t kind;
        bool hasRoot;
        Vec3 rootVelocity;
        Vec3 expectedFront;
        Vec3 expectedVelocity;
    };
    // The rows build on each other and must keep their order: the second has no root and expects
    // the (4, 0, 2) left by the first, not its own (9, 9, 9). The third has a root that moves, yet
    // its kind makes the velocity zero. The fourth gives a zero front, which becomes (0.1, 0, 0)
    // so that the listener still has a direction.
    const Case cases[] = {
        {"a vehicle's camera moves with its root", {0, 0, 1}, 3, true, {4, 0, 2}, {0, 0, 1}, {4, 0, 2}},
        {"without a root the velocity is kept", {1, 0, 0}, 3, false, {9, 9, 9}, {1, 0, 0}, {4, 0, 2}},
        {"a fly-by camera is still", {0, 0, 1}, 14, true, {4, 0, 2}, {0, 0, 1}, {0, 0, 0}},
        {"a zero z axis looks along x", {0, 0, 0}, 3, true, {0, 1, 0}, {0.1f, 0, 0}, {0, 1, 0}},
    };
    Listener3d* listener = Listener3d::getListener();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListenerCameraView view = lookingAlong(c.front, Vec3(1, 2, 3));
        view.kind = c.kind;
        view.hasRoot = c.hasRoot;
        view.rootVelocity = c.rootVelocity;
        camera.view = view;
        ListenerTW::updateFromCamera();
        Vec3 front, top;
        listener->getOrientation(front, top);
        expectVec(front, c.expectedFront);
        expectVec(top, Vec3(0, 1, 0));
        expectVec(listener->getPosition(), Vec3(1, 2, 3));
        expectVec(listener->getVelocity(), c.expectedVelocity);
        expectVec(ListenerTW::getVelocity(), c.expectedVelocity);
    }
    // With the view gone the update must not reset anything, so the position and the front of the
    // table's last row are still there.
    camera.view.reset();
    ListenerTW::updateFromCamera();
    expectVec(listener->getPosition(), Vec3(1, 2, 3));
    Vec3 front, top;
    listener->getOrientation(front, top);
    expectVec(front, Vec3(0.1f, 0, 0));
}

TEST_F(ListenerTWTest, TurningTheCameraAroundSwapsTheLouderChannel)
{
    ToneHandle handle;
    ToneStream* tone = startLoop(handle);
    ASSERT_NE(tone, nullptr);
    tone->setPosition(Vec3(5.0f, 0.0f, 0.0f)); // to the camera's right
    // Six updates give 6 * 1102 = 6612 frames; the first 3306 are dropped, as they may still hold
    // the change of direction, and the rms is taken over the other 3306. The tone loops on between
    // two calls, so the second call hears only the turned camera.
    auto levels = [&] {
        std::vector<int16_t> rendered;
        for (int i = 0; i < 6; ++i)
            update(rendered);
        const size_t frames = rendered.size() / 2 - 3 * 1102; // the settled half
        return std::pair{tovi::test::rmsOf(tovi::test::channelOf(rendered, 0, 3 * 1102, frames)),
                         tovi::test::rmsOf(tovi::test::channelOf(rendered, 1, 3 * 1102, frames))};
    };
    const auto [left, right] = levels();
    EXPECT_GT(right, 2.0 * left);
    // The source stays at +x. Facing -z that is the listener's left, so the same factor of 2 must
    // now hold the other way round.
    camera.view = lookingAlong(Vec3(0.0f, 0.0f, -1.0f));
    const auto [leftTurned, rightTurned] = levels();
    EXPECT_GT(leftTurned, 2.0 * rightTurned);
}

TEST_F(ListenerTWTest, APassingSourceShiftsPitchOnlyWithDoppler)
{
    // 40 units/s along x past the camera, 2 units ahead of it, for 3 s: it
    // comes from the left and leaves to the right.
    auto pitches = [&](float doppler) {
        // The factor is set before the loop starts, so the whole pass is rendered with it.
        ListenerTW::setDopplerFactor(doppler);
        ToneHandle handle;
        EXPECT_NE(startLoop(handle), nullptr);
        std::vector<int16_t> rendered;
        for (int i = 0; i < 60; ++i) {
            // As a patch player does: the tone is looked up afresh each update.
            ToneStream* tone = engine.refreshToneHandle(handle) ? engine.getCachedTone(handle) : nullptr;
            // ASSERT macros return without a value and cannot be used in a lambda that returns a
            // pair, hence the expectation followed by a break.
            EXPECT_NE(tone, nullptr);
            if (tone == nullptr)
                break;
            // The path runs from x = -60 to 58, so the source is within 50 units for all but its
            // ends and distance changes the level little while the crossings are counted.
            tone->setMinDistance(50.0f);
            // Two units per 0.05 s are the 40 units/s given as velocity below; position and
            // velocity are set separately and have to agree.
            tone->setPosition(Vec3(-60.0f + 2.0f * float(i), 0.0f, 2.0f));
            tone->setVelocity(Vec3(40.0f, 0.0f, 0.0f));
            update(rendered);
        }
        // Stopping the loop and rendering one more block keeps this pass out of the next one,
        // which uses the same engine.
        engine.stopToneHandle(handle);
        std::vector<int16_t> drain;
        update(drain);
        // Ten blocks, about half a second. The first window covers updates 2 to 11 (x from -56 to
        // -38) on the left channel, the second updates 50 to 59 (x from 40 to 58) on the right,
        // each on the side nearer to the source.
        const size_t window = 10 * 1102;
        const size_t frames = rendered.size() / 2;
        return std::pair{
            tovi::test::zeroCrossingFrequency(tovi::test::channelOf(rendered, 0, 2 * 1102, window), 22050),
            tovi::test::zeroCrossingFrequency(tovi::test::channelOf(rendered, 1, frames - window, window), 22050)};
    };
    // For sound at about 340 units/s a source at 40 units/s is heard at 440 * 340 / 300 = 499 Hz
    // coming and 440 * 340 / 380 = 395 Hz going; the limits leave room for the sideways part of
    // the path.
    const auto [approaching, receding] = pitches(1.0f);
    EXPECT_GT(approaching, 470.0);
    EXPECT_LT(receding, 410.0);
    const auto [approachingFlat, recedingFlat] = pitches(0.0f);
    EXPECT_NEAR(approachingFlat, 440.0, 5.0);
    EXPECT_NEAR(recedingFlat, 440.0, 5.0);
}

// A sound object that writes what is asked of it into the test's log.
class LoggedSoundObject final : public IEnvironmentSoundObject {
public:
    // The log is held by reference and is written to even by the destructor, so it has to outlive
    // the object.
    LoggedSoundObject(std::vector<std::string>& log, int number) : m_log(log), m_name("#" + std::to_string(number))
    {
        m_log.push_back(m_name + " made");
    }
    ~LoggedSoundObject() override { m_log.push_back(m_name + " deleted"); }
    void load(const std::string& path) override { m_log.push_back(m_name + " load " + path); }
    void setListenerRelativeAll(bool on) override { m_log.push_back(m_name + " relative " + std::to_string(on)); }
    void playAll() override { m_log.push_back(m_name + " play"); }
    void releaseAll() override { m_log.push_back(m_name + " release"); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(EnvironmentSound, LoadReplacesTheObjectAndUpdatePlaysItOutsideClosedVehicles)
{
    TestCamera camera;
    ListenerTW::setCameraSource(&camera);
    std::vector<std::string> log;
    int made = 0;

    EnvironmentSound::load("Levels/Demo/", "ambient.con"); // no sound objects yet
    EXPECT_EQ(EnvironmentSound::get(), nullptr);

    // The maker captures log and made by reference and stays installed until it is replaced, which
    // is why the test removes it before they go out of scope.
    EnvironmentSound::setSoundObjectMaker([&] { return std::make_unique<LoggedSoundObject>(log, ++made); });
    EnvironmentSound::load("Levels/Demo/", "ambient.con");
    EnvironmentSound::load("", "wind.con");
    // The order matters: the first object is deleted before the second is made, so two ambient
    // sounds never exist together. The path is the directory and the name joined as they are, with
    // no separator added.
    EXPECT_EQ(log, (std::vector<std::string>{"#1 made", "#1 load Levels/Demo/ambient.con", "#1 relative 1",
                                             "#1 deleted", "#2 made", "#2 load wind.con", "#2 relative 1"}));

    log.clear();
    // Four updates give three entries: None asks nothing of the object, Open plays, Closed
    // releases, and the second Open plays the same object again without a load.
    for (CameraPlace place : {CameraPlace::None, CameraPlace::Open, CameraPlace::Closed, CameraPlace::Open}) {
        camera.place = place;
        EnvironmentSound::update();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"#2 play", "#2 release", "#2 play"}));

    // An empty path leaves none; so does a maker that makes nothing.
    log.clear();
    EnvironmentSound::load("", "");
    EXPECT_EQ(EnvironmentSound::get(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"#2 deleted"}));
    // A maker may return null; load and update then have to manage without an object.
    EnvironmentSound::setSoundObjectMaker([] { return std::unique_ptr<IEnvironmentSoundObject>(); });
    EnvironmentSound::load("", "wind.con");
    EnvironmentSound::update();
    EXPECT_EQ(EnvironmentSound::get(), nullptr);

    EnvironmentSound::setSoundObjectMaker(nullptr);
    ListenerTW::setCameraSource(nullptr);
}

} // namespace
