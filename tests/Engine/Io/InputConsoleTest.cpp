/*
 * Runs the ControlMap, InputDevices and BitStream console commands as script text and checks their
 * effect on the objects behind them. The fixture registers the bindings, defines the constants the
 * scripts use and builds a control map manager on top of the fake devices. That manager only
 * becomes the global one when a test calls install(). From there a script creates and fills the
 * active map, the manager evaluates it, and PlayerInput copies the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "ConsoleTestSupport.h"
#include "FakeInput.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using halvo::test::FakeDevices;

namespace {

// The Io commands reach the console as after the module's init, and a
// control map manager is installed for each test.
struct ConsoleFixture : ::testing::Test {
    FakeDevices devices;
    ControlMapManager* manager = new ControlMapManager();
    // Saved while the fixture is being built, before install() can replace the global.
    IControlMapManager* previous = controlMapManager;

    ConsoleFixture()
    {
        halvo::test::registerConsoleTestBindings();
        halvo::test::registerControlMapClass();
        // Scripts refer to channels and trigger modes by these names, and the console puts the
        // text value in their place.
        struct {
            const char* name;
            const char* value;
        } constants[] = {{"c_PIYaw", "0"},       {"c_PIPitch", "1"},       {"c_PIRoll", "2"},
                         {"c_PIThrottle", "3"},  {"c_PICameraX", "6"},     {"c_PIFire", "8"},
                         {"c_PIRadio1", "34"},   {"c_PIRadio2", "35"},     {"c_CMNonRepetive", "10000"},
                         {"c_CMPushAndHold", "0"}};
        for (auto& c : constants)
            mainConsole->defineConstant(c.name, c.value);
    }
    ~ConsoleFixture() override
    {
        // The global is put back before the manager is released, so it does not point at a dead
        // object between tests.
        controlMapManager = previous;
        manager->release();
    }

    // Runs script lines with the rights of a script file; the result text of each line.
    std::string run(const std::string& lines)
    {
        std::string result;
        mainConsole->execute(lines, result, EFFromFile);
        return result;
    }
    // Kept out of the constructor so that a test can first see how the commands behave without a
    // manager.
    void install() { controlMapManager = manager; }
};

} // namespace

TEST_F(ConsoleFixture, ScriptBuildsAMapThatFillsThePlayerRecord)
{
    install();
    // The create line also makes the new map active, and the lines after it work on the active
    // map, so it has to come first. The fire channel gets a key that fires once per press as its
    // primary and a mouse button that fires while held as its secondary.
    run("ControlMap.create defaultPlayerInputControlMap\n"
        "ControlMap.setButtonRiseTime 0.2\n"
        "ControlMap.setButtonFallTime 0.2\n"
        "ControlMap.addKeysToAxisMapping c_PIThrottle IDFKeyboard IDKey_W IDKey_S\n"
        "ControlMap.addAxisToAxisMapping c_PIYaw IDFMouse IDAxis_0 0\n"
        "ControlMap.addAxisToAxisMapping c_PIYaw IDFGameController_0 IDAxis_0 1 1\n"
        "ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_LeftCtrl c_CMNonRepetive\n"
        "ControlMap.addButtonToTriggerMapping c_PIFire IDFMouse IDButton_0 c_CMPushAndHold 1\n"
        "ControlMap.addAxisToTriggerMapping c_PIRadio1 c_PIRadio2 IDFMouse IDAxis_2\n"
        "ControlMap.addButtonsToAxisMapping c_PIRoll IDFGameController_0 IDButton_2 IDButton_3\n"
        "ControlMap.addKeyAndButtonToAxisMapping c_PIPitch IDFKeyboard IDKey_Numpad8 IDFMouse IDButton_1\n"
        "ControlMap.addButtonAndKeyToAxisMapping c_PICameraX IDFMouse IDButton_1 IDFKeyboard IDKey_Numpad4\n");
    IControlMap* map = manager->getByName("defaultPlayerInputControlMap");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(manager->getActiveControlMap(), map);

    struct Sample {
        bool w;
        bool ctrl;
        float mouseX;
        float padX;
        float wheel;
        uint32_t mouseButtons;
        uint32_t padButtons;
        bool numpad8;
        // expected
        float throttle;
        float yaw;
        bool fire;
        bool radio1;
        bool radio2;
        float roll;
        float pitch;
        float cameraX;
    } samples[] = {
        {true, true, 0.3f, 0.0f, 1.0f, 0, IDButton_2, false, 0.5f, 0.3f, true, true, false, 0.5f, -0.5f, 0.5f},
        {true, true, -0.1f, 0.6f, 0.0f, 0, IDButton_3, true, 1.0f, -0.6f, false, false, false, 0.0f, 0.0f, 0.0f},
        {false, false, 0.0f, 0.0f, -2.0f, IDButton_0, 0, false, 0.5f, 0.0f, true, false, true, 0.0f, -0.5f, 0.5f},
    };
    // Buttons and keys ramp over 0.2 s; samples are 0.1 s apart. Numpad8 and
    // mouse button 1 are the two sides of pitch; button 1 is also camera X's plus.
    for (const Sample& s : samples) {
        // Runs before the new state is set, so the previous sample becomes the old one. In the
        // second sample Ctrl is then held rather than newly pressed, and fire goes back to false.
        devices.manager->update(0.1f);
        devices.keyboard.holdKey(IDKey_W, s.w);
        devices.keyboard.holdKey(IDKey_LeftCtrl, s.ctrl);
        devices.keyboard.holdKey(IDKey_Numpad8, s.numpad8);
        devices.mouse.setAxis(0, s.mouseX);
        devices.mouse.setAxis(2, s.wheel);
        // Button 1 is down exactly when Numpad8 is up, so one side of pitch is held in each
        // sample.
        devices.mouse.holdButtons(s.mouseButtons | (s.numpad8 ? 0u : uint32_t(IDButton_1)));
        devices.pad.setAxis(0, s.padX);
        devices.pad.holdButtons(s.padButtons);
        manager->update(0.1f);

        PlayerInput input;
        ASSERT_TRUE(input.readControlMap(activeControlMap()));
        // W is held for two samples and then released: 0.5, 1.0, and back down to 0.5.
        EXPECT_FLOAT_EQ(input.getInput(PIThrottle), s.throttle);
        // The pad is the inverted secondary, so 0.6 becomes -0.6 and outweighs the mouse's -0.1 in
        // the second sample.
        EXPECT_FLOAT_EQ(input.getInput(PIYaw), s.yaw);
        // In the third sample Ctrl is up and mouse button 0 fires the channel through the
        // secondary binding.
        EXPECT_EQ(input.isActive(PIFire), s.fire);
        EXPECT_EQ(input.isActive(PIRadio1), s.radio1);
        EXPECT_EQ(input.isActive(PIRadio2), s.radio2);
        // Pad button 2 raises roll to 0.5, button 3 takes the same amount off again, and with
        // neither held it stays at 0.
        EXPECT_FLOAT_EQ(input.getInput(PIRoll), s.roll);
        EXPECT_FLOAT_EQ(input.getInput(PIPitch), s.pitch);
        EXPECT_FLOAT_EQ(input.getInput(PICameraX), s.cameraX);
    }
}

TEST_F(ConsoleFixture, CommandsNeedTheManagerAndAnActiveMap)
{
    // Without a manager the command is not found at all, and the same text comes back below when a
    // manager exists but has no active map.
    EXPECT_EQ(run("ControlMap.create A\n"), "Unknown object or method!");
    install();
    EXPECT_EQ(run("ControlMap.setButtonRiseTime 0.5\n"), "Unknown object or method!");
    // The second create of A selects the existing map again, so A keeps id 0 and ends up active.
    run("ControlMap.create A\nControlMap.create B\nControlMap.create A\n");
    IControlMap* a = manager->getByName("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(manager->getByName("B")->getId(), 1);
    EXPECT_EQ(manager->getActiveControlMap(), a);

    // A secondary binding without a primary fails silently.
    EXPECT_EQ(run("ControlMap.addKeysToAxisMapping 3 IDFKeyboard IDKey_W IDKey_S 1\n"), "");
    EXPECT_FALSE(a->hasAxisMapping(3));
    // Unknown names read as the defaults: no device, IDKey_Unknown.
    run("ControlMap.addKeyToTriggerMapping 8 IDFKeyboardd IDKey_Foo 0\n");
    EXPECT_TRUE(a->hasTriggerMapping(8));
    EXPECT_EQ(static_cast<ControlMap*>(a)->findTriggerSet(8)->primary.device, 0);
    EXPECT_EQ(static_cast<ControlMap*>(a)->findTriggerSet(8)->primary.key, uint32_t(IDKey_Unknown));
    // The four required arguments are channel, device, key and mode; only two are given here.
    EXPECT_EQ(run("ControlMap.addKeyToTriggerMapping 8 IDFKeyboard\n"),
              "Too few arguments, the min no of arguments is 4!");

    run("ControlMap.deleteControlMap A\n");
    EXPECT_EQ(manager->getByName("A"), nullptr);
    EXPECT_EQ(manager->getActiveControlMap(), a); // still active
}

TEST_F(ConsoleFixture, InputDevicesSetAxisInversionAndScale)
{
    devices.mouse.setAxis(0, 2.0f);
    // The result tells whether the device was found. Controller 3 is not installed, hence the "0"
    // further down.
    EXPECT_EQ(run("InputDevices.setInvertAxis IDFMouse IDAxis_0 1\n"), "1");
    EXPECT_EQ(run("InputDevices.setAxisScale IDFMouse IDAxis_0 0.25\n"), "1");
    // Both settings apply together: 2.0 * 0.25 = 0.5, and the inversion makes it -0.5.
    EXPECT_EQ(devices.mouse.getAxis(0, true), -0.5f);
    EXPECT_EQ(run("InputDevices.setAxisScale IDFGameController_3 IDAxis_0 2\n"), "0");
    // The keyboard has no axes: found, and nothing changes.
    EXPECT_EQ(run("InputDevices.setInvertAxis IDFKeyboard IDAxis_0 1\n"), "1");
}

TEST_F(ConsoleFixture, BitStreamRelativeCompressionProperty)
{
    // The flag is shared by the whole program, so it is restored at the end. The checks are
    // EXPECTs, which let the test run on to that line after a failure.
    bool saved = BitStream::relativeCompressionEnabled;
    EXPECT_EQ(run("BitStream.relativeCompressionEnabled\n"), "1");
    run("BitStream.relativeCompressionEnabled 0\n");
    EXPECT_FALSE(BitStream::relativeCompressionEnabled);
    // The object is found despite the lower-case name, and the property can also be read through
    // its get form.
    EXPECT_EQ(run("bitstream.getRelativeCompressionEnabled\n"), "0");
    BitStream::relativeCompressionEnabled = saved;
}
