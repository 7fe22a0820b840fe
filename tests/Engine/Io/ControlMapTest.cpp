/*
 * Drives a ControlMap and its manager with scripted devices and checks the axis values and
 * triggers that come out. A test binds a channel, sets what the fake devices hold, calls step() to
 * evaluate the map, and reads the channel back. Time passes only through the step argument, so
 * ramps and repeat intervals can be worked out by hand. The map tests reach the devices through
 * the global inputDeviceManager, which FakeDevices installs and restores. The manager tests create
 * maps through the global class registry, so the control map class has to be registered first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/ControlMap.h"
#include "FakeInput.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using halvo::test::FakeDevices;
using halvo::test::registerControlMapClass;
using halvo::test::MessageCapture;

namespace {

// The map is reference counted, so it is released rather than deleted. The destructor body runs
// before the members are destroyed, so the fake devices are still installed when the map goes.
struct ControlMapFixture : ::testing::Test {
    FakeDevices devices;
    ControlMap* map = new ControlMap();
    ~ControlMapFixture() override { map->release(); }

    // One input sample: the devices advance, then the map evaluates.
    void step(float dt)
    {
        // Only the map is evaluated here. The devices keep their previous state until nextSample()
        // runs, so a test that tells a new press from a held one has to call both.
        map->update(dt);
    }
    // Copies what is held now into the previous state, after which a key that stays down no longer
    // counts as newly pressed. The fake ignores the time argument.
    void nextSample() { devices.manager->update(0.0f); }
};

} // namespace

TEST_F(ControlMapFixture, KeysRampOverRiseAndFallTimes)
{
    map->setButtonRiseTime(0.2f);
    map->setButtonFallTime(0.2f);
    ASSERT_TRUE(map->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false));
    devices.keyboard.holdKey(IDKey_W);
    // Half of the 0.2 s rise time has passed, so the value is 0.1 / 0.2 = 0.5.
    step(0.1f);
    EXPECT_FLOAT_EQ(map->getAxisValue(PIThrottle), 0.5f);
    EXPECT_FALSE(map->isAnalog(PIThrottle));
    devices.keyboard.holdKey(IDKey_S); // both held: plus wins
    step(0.1f);
    EXPECT_FLOAT_EQ(map->getAxisValue(PIThrottle), 1.0f);
    step(0.1f);
    EXPECT_EQ(map->getAxisValue(PIThrottle), 1.0f); // capped
    devices.keyboard.holdKey(IDKey_W, false);
    devices.keyboard.holdKey(IDKey_S, false);
    std::vector<float> fall;
    for (int i = 0; i < 4; ++i) {
        // Each step takes 0.05 / 0.2 = 0.25 off the value: 0.75, 0.5, 0.25, 0.
        step(0.05f);
        fall.push_back(map->getAxisValue(PIThrottle));
    }
    EXPECT_NEAR(fall[0], 0.75f, 1e-6f);
    EXPECT_NEAR(fall[1], 0.5f, 1e-6f);
    EXPECT_EQ(fall[3], 0.0f); // reaches 0 after 0.2 s and never overshoots
    step(0.05f);
    EXPECT_EQ(map->getAxisValue(PIThrottle), 0.0f);

    // Reversing from +1 to -1 takes twice the rise time.
    devices.keyboard.holdKey(IDKey_W);
    // One full rise time brings the value from 0 back to 1, the starting point of the reversal.
    // The next 0.2 s only get it down to 0, and 0.2 s more reach -1.
    step(0.2f);
    devices.keyboard.holdKey(IDKey_W, false);
    devices.keyboard.holdKey(IDKey_S);
    step(0.2f);
    EXPECT_NEAR(map->getAxisValue(PIThrottle), 0.0f, 1e-6f);
    step(0.2f);
    EXPECT_EQ(map->getAxisValue(PIThrottle), -1.0f);
}

TEST_F(ControlMapFixture, TriggerModesFireAsTheirTimersSay)
{
    // A plain number is the repeat interval in seconds. With 0.25 and samples 0.1 s apart, the
    // trigger fires at sample 1 and again once 0.3 s have passed, at sample 4. The wait then
    // starts afresh, giving 7 and 10; carrying the spare 0.05 s over would bring the third firing
    // forward to about sample 6.
    struct Case {
        float mode;
        std::vector<int> fires; // samples 1..10
    } cases[] = {
        {0.25f, {1, 4, 7, 10}},
        {ControlMap::c_modeNonRepetitive, {1}},
        {ControlMap::c_modePushAndHold, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        map->clearMappings();
        ASSERT_TRUE(map->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_LeftCtrl, c.mode, false));
        // The key is still down from the preceding case. Releasing it and starting a new sample
        // clears the previous state, so the hold below is a new press for each mode.
        devices.keyboard.holdKey(IDKey_LeftCtrl, false);
        nextSample();
        std::vector<int> fired;
        devices.keyboard.holdKey(IDKey_LeftCtrl);
        for (int sample = 1; sample <= 10; ++sample) {
            step(0.1f);
            if (map->isTriggered(PIFire))
                fired.push_back(sample);
            // Comes after the check, so the key is newly pressed in sample 1 and merely held from
            // sample 2 on.
            nextSample();
        }
        EXPECT_EQ(fired, c.fires) << c.mode;
    }
}

TEST_F(ControlMapFixture, NewPressFiresAtOnceWhateverTheTimer)
{
    // The interval of 1 s is far longer than the test's four steps of 0.1 s, so the second firing
    // can only come from the new press.
    ASSERT_TRUE(map->addButtonToTriggerMapping(GIOk, IDFMouse, IDButton_0, 1.0f, false));
    devices.mouse.holdButtons(IDButton_0);
    step(0.1f);
    EXPECT_TRUE(map->isTriggered(GIOk));
    nextSample();
    step(0.1f);
    EXPECT_FALSE(map->isTriggered(GIOk)); // held: waits for the interval
    nextSample();
    devices.mouse.holdButtons(0);
    // The release needs a sample of its own. Without it the previous state would still contain the
    // button, and holding it again would not be a press.
    step(0.1f);
    nextSample();
    devices.mouse.holdButtons(IDButton_0);
    step(0.1f);
    EXPECT_TRUE(map->isTriggered(GIOk)); // a new press
}

TEST_F(ControlMapFixture, SplitWheelTriggersOnEachSideButNotAtZero)
{
    // One axis feeds two triggers: a positive reading fires the first channel, a negative one the
    // second.
    ASSERT_TRUE(map->addAxisToTriggerMapping(GIMouseWheelUp, GIMouseWheelDown, IDFMouse, IDAxis_2, false, 0, 0));
    struct Sample {
        float wheel;
        bool up;
        bool down;
    } samples[] = {{1.0f, true, false}, {0.0f, false, false}, {-0.5f, false, true}};
    for (const Sample& s : samples) {
        devices.mouse.setAxis(2, s.wheel);
        step(0.016f);
        EXPECT_EQ(map->isTriggered(GIMouseWheelUp), s.up) << s.wheel;
        EXPECT_EQ(map->isTriggered(GIMouseWheelDown), s.down) << s.wheel;
    }
    // An axis-half trigger on the keyboard never fires.
    ASSERT_TRUE(map->addAxisToTriggerMapping(GIUp, GIDown, IDFKeyboard, IDAxis_0, false, 0, 0));
    // The fake keyboard answers the query for the analog interface with null, so the mapping is
    // accepted but has no axis to read.
    step(0.016f);
    EXPECT_FALSE(map->isTriggered(GIUp));
}

TEST_F(ControlMapFixture, LargerMagnitudeWinsBetweenPrimaryAndSecondary)
{
    ASSERT_FALSE(map->addAxisToAxisMapping(PIYaw, IDFGameController_0, IDAxis_0, false, true)); // needs a primary
    // The refused call must not leave an empty set behind.
    EXPECT_FALSE(map->hasAxisMapping(PIYaw));
    ASSERT_TRUE(map->addAxisToAxisMapping(PIYaw, IDFMouse, IDAxis_0, false, false));
    ASSERT_TRUE(map->addAxisToAxisMapping(PIYaw, IDFGameController_0, IDAxis_0, true, true));
    // The pad is bound inverted, so its 0.5 counts as -0.5. It beats 0.2 in the first sample and
    // loses to -0.8 in the second. In the third both magnitudes are 0.5 and the primary wins the
    // tie.
    struct Sample {
        float mouse;
        float pad;
        float result;
    } samples[] = {{0.2f, 0.5f, -0.5f}, {-0.8f, 0.5f, -0.8f}, {0.5f, 0.5f, 0.5f}};
    for (const Sample& s : samples) {
        devices.mouse.setAxis(0, s.mouse);
        devices.pad.setAxis(0, s.pad);
        step(0.016f);
        EXPECT_EQ(map->getAxisValue(PIYaw), s.result) << s.mouse << " " << s.pad;
        EXPECT_TRUE(map->isAnalog(PIYaw));
    }
    // A secondary made of keys takes over with its magnitude, and is not analog.
    ASSERT_TRUE(map->addKeysToAxisMapping(PIYaw, IDFKeyboard, IDKey_D, IDKey_A, true));
    // The mouse still reads 0.5 from the last sample, so the key's -1 has the larger magnitude. No
    // rise time is set in this test, and one short step is enough for the full value.
    devices.keyboard.holdKey(IDKey_A);
    step(0.016f);
    EXPECT_EQ(map->getAxisValue(PIYaw), -1.0f);
    EXPECT_FALSE(map->isAnalog(PIYaw));
}

TEST_F(ControlMapFixture, HatSwitchDrivesBothChannels)
{
    MessageCapture capture;
    ASSERT_TRUE(map->addPovToAxisMapping(PICameraX, PICameraY, IDFGameController_0, IDPOV_0, 0, 0, false));
    EXPECT_TRUE(capture.contains(DTDebug, "Pov mapping added ok"));
    // A diagonal such as 4500 drives both channels to full magnitude instead of sharing it between
    // them. Up is negative on the second channel, and -1 means the hat is centred. That sample
    // follows a diagonal, so it also shows both channels returning to 0.
    struct Sample {
        int32_t reading;
        float x;
        float y;
    } samples[] = {{4500, 1.0f, -1.0f}, {-1, 0.0f, 0.0f}, {9000, 1.0f, 0.0f}, {18000, 0.0f, 1.0f}, {27000, -1.0f, 0.0f}};
    for (const Sample& s : samples) {
        devices.pad.setPov(0, s.reading);
        step(1.0f);
        EXPECT_EQ(map->getAxisValue(PICameraX), s.x) << s.reading;
        EXPECT_EQ(map->getAxisValue(PICameraY), s.y) << s.reading;
    }
}

TEST_F(ControlMapFixture, SplitAxisAndKeyButtonPairs)
{
    ASSERT_TRUE(map->addSplitAxisToAxisMapping(PIMouseLookX, PIMouseLookY, IDFGameController_0, IDAxis_1, false, false));
    // The first control named is the plus side and the second the minus side. Roll and pitch use
    // the same key and button in opposite order, so they must come out with opposite signs.
    ASSERT_TRUE(map->addKeyAndButtonToAxisMapping(PIRoll, IDFKeyboard, IDKey_Q, IDFMouse, IDButton_1, false));
    ASSERT_TRUE(map->addButtonAndKeyToAxisMapping(PIPitch, IDFMouse, IDButton_1, IDFKeyboard, IDKey_Q, false));
    devices.pad.setAxis(1, -0.5f);
    devices.mouse.holdButtons(IDButton_1);
    step(1.0f);
    EXPECT_EQ(map->getAxisValue(PIMouseLookX), 0.0f);
    // The negative half of the axis arrives on the second channel as a positive amount, -0.5
    // becoming 0.5, while the first channel stays at 0.
    EXPECT_EQ(map->getAxisValue(PIMouseLookY), 0.5f);
    EXPECT_EQ(map->getAxisValue(PIRoll), -1.0f);
    EXPECT_EQ(map->getAxisValue(PIPitch), 1.0f);
    devices.keyboard.holdKey(IDKey_Q);
    devices.mouse.holdButtons(0);
    step(1.0f);
    EXPECT_EQ(map->getAxisValue(PIRoll), 1.0f);
    EXPECT_EQ(map->getAxisValue(PIPitch), -1.0f);
}

TEST_F(ControlMapFixture, MissingDevicesAndBindingsReadAsReleased)
{
    MessageCapture capture;
    ASSERT_TRUE(map->addKeysToAxisMapping(PIThrottle, IDFGameController_5, IDKey_W, IDKey_S, false));
    ASSERT_TRUE(map->addKeyToTriggerMapping(PIFire, IDFNone, IDKey_Space, 0.0f, false));
    ASSERT_TRUE(map->addKeyAndButtonToAxisMapping(PIRoll, IDFGameController_6, IDKey_Q, IDFMouse, IDButton_1, false));
    // This is the minus side of the roll pair, whose key device does not exist. Roll must still
    // read 0: one missing device silences the whole pair.
    devices.mouse.holdButtons(IDButton_1);
    step(0.1f);
    EXPECT_EQ(map->getAxisValue(PIThrottle), 0.0f);
    EXPECT_EQ(map->getAxisValue(PIRoll), 0.0f);
    EXPECT_FALSE(map->isTriggered(PIFire));
    EXPECT_TRUE(capture.contains(DTDebug, "No valid mapping exists for 8"));
    EXPECT_TRUE(capture.contains(DTWarning, "device not found"));

    // Queries a device cannot answer: keys of a mouse, buttons of the keyboard.
    ASSERT_TRUE(map->addKeyToTriggerMapping(PIUse, IDFMouse, IDKey_E, 0.0f, false));
    ASSERT_TRUE(map->addButtonToTriggerMapping(PIDrop, IDFKeyboard, IDButton_1, 0.0f, false));
    // The key is down on the keyboard while its trigger names the mouse, and button 1 is down on
    // the mouse while its trigger names the keyboard. A hold on another device must not leak
    // through.
    devices.keyboard.holdKey(IDKey_E);
    step(0.1f);
    EXPECT_FALSE(map->isTriggered(PIUse));
    EXPECT_FALSE(map->isTriggered(PIDrop));

    // With no device manager at all, nothing reads as held.
    IInputDeviceManager* saved = inputDeviceManager;
    inputDeviceManager = nullptr;
    // Mouse button 1 is still held from above, so the released reading comes from the absent
    // manager and not from an idle device.
    ASSERT_TRUE(map->addButtonToTriggerMapping(PIDrop, IDFMouse, IDButton_1, 0.0f, false));
    step(0.1f);
    EXPECT_FALSE(map->isTriggered(PIDrop));
    inputDeviceManager = saved;
}

TEST_F(ControlMapFixture, RemoveMappingPrefersTheTriggerSet)
{
    map->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0.0f, false);
    map->addAxisToAxisMapping(PIFire, IDFMouse, IDAxis_0, false, false);
    // The channel has a binding of both kinds. One call removes only the trigger, and the axis
    // binding needs a second call.
    map->removeMapping(PIFire);
    EXPECT_FALSE(map->hasTriggerMapping(PIFire));
    EXPECT_TRUE(map->hasAxisMapping(PIFire));
    map->removeMapping(PIFire);
    EXPECT_FALSE(map->hasAxisMapping(PIFire));
    map->addAxisToAxisMapping(PIYaw, IDFMouse, IDAxis_0, false, false);
    map->addKeyToTriggerMapping(PIUse, IDFKeyboard, IDKey_E, 0.0f, false);
    map->clearMappings();
    EXPECT_FALSE(map->hasAxisMapping(PIYaw));
    EXPECT_FALSE(map->hasTriggerMapping(PIUse));
}

TEST_F(ControlMapFixture, RewritingABindingKeepsItsStateAndOtherFields)
{
    map->setButtonRiseTime(1.0f);
    map->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    devices.keyboard.holdKey(IDKey_W);
    step(0.25f);
    // Replacing keys by buttons leaves the ramp value of 0.25 and the stored keys in place. The
    // next 0.25 s therefore continue to 0.5 instead of starting again from 0.
    map->addButtonsToAxisMapping(PIThrottle, IDFKeyboard, IDButton_0, IDButton_1, false);
    const AxisMappingSet* set = map->findAxisSet(PIThrottle);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->primary.value, 0.25f);
    EXPECT_EQ(set->primary.plusKey, uint32_t(IDKey_W));
    // The keyboard device still reads the keys, whatever the binding's kind.
    step(0.25f);
    EXPECT_FLOAT_EQ(map->getAxisValue(PIThrottle), 0.5f);
}

// --- manager ------------------------------------------------------------------------------

namespace {

struct ManagerFixture : ::testing::Test {
    ControlMapManager* manager = new ControlMapManager();
    ManagerFixture() { registerControlMapClass(); }
    ~ManagerFixture() override { manager->release(); }
};

} // namespace

TEST_F(ManagerFixture, CreateByNameReselectsKnownMaps)
{
    IControlMap* a = manager->create("A");
    IControlMap* b = manager->create("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Asking for a known name returns the existing map and makes it the active one again, although
    // B was created in between.
    EXPECT_EQ(manager->create("A"), a);
    EXPECT_EQ(manager->getActiveControlMap(), a);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(b->getId(), 1);
    EXPECT_EQ(manager->getById(1), b);
    EXPECT_EQ(manager->getByName("B"), b);
    EXPECT_EQ(manager->getByName("b"), nullptr); // names compare exactly

    IControlMap* unnamed = manager->create("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(manager->create(""), unnamed);
    EXPECT_EQ(manager->getByName(""), nullptr);
}

TEST_F(ManagerFixture, RemovedMapsStayValidButAreForgotten)
{
    FakeDevices devices;
    IControlMap* a = manager->create("A");
    a->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0.0f, false);
    devices.keyboard.holdKey(IDKey_Space);
    manager->removeByName("A");
    EXPECT_EQ(manager->getByName("A"), nullptr);
    EXPECT_EQ(manager->getById(0), nullptr);
    // The manager drops the map from its lookups but keeps it as the active map, which is why the
    // pointer can still be used below.
    EXPECT_EQ(manager->getActiveControlMap(), a); // still active, still usable
    manager->update(0.1f);
    EXPECT_FALSE(a->isTriggered(PIFire)); // no longer updated
    a->update(0.1f);
    EXPECT_TRUE(a->isTriggered(PIFire));

    IControlMap* again = manager->create("A");
    EXPECT_NE(again, a);
    // Ids are not handed out again: the removed map had 0, so its successor of the same name gets
    // 1.
    EXPECT_EQ(again->getId(), 1);
    manager->update(0.1f);
}

TEST_F(ManagerFixture, FailedCreationClearsTheActiveMap)
{
    manager->create("A");
    // A registry without the control map class.
    IClassManager* saved = classManager;
    ClassManager* empty = new ClassManager();
    classManager = empty;
    IControlMap* b = manager->create("B");
    // The real registry goes back before any check, so the global never points at the released
    // one.
    classManager = saved;
    empty->release();
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(manager->getActiveControlMap(), nullptr);
}
