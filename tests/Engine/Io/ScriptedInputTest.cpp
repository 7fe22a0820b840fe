// The scripted input of a client: it answers as a keyboard and a mouse, each
// update is one sample, a control map reads it as it reads real devices, and
// its text is typed one character a sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/ScriptedInput.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

// Installs a scripted manager as the global input device manager for the length of one test and
// puts the previous one back afterwards, so later tests in the program find what was there before.
struct ScriptedInputFixture : ::testing::Test {
    // Members are built in the order they are declared, so this one is in place before the manager
    // is constructed and is destroyed after it.
    halvo::test::ScopedEnvironment noScript{tovi::platform::c_inputScriptVariable, std::nullopt};
    RefPtr<ScriptedInputDeviceManager> manager{new ScriptedInputDeviceManager()};
    // Read before the constructor body replaces the global; the destructor needs this value.
    IInputDeviceManager* previous = inputDeviceManager;
    ScriptedInputFixture() { inputDeviceManager = manager.get(); }
    ~ScriptedInputFixture() override { inputDeviceManager = previous; }

    // A failed ASSERT returns from this function only: the test then goes on without its script.
    void load(const std::string& text)
    {
        tovi::platform::InputScript script;
        std::string error;
        ASSERT_TRUE(script.parse(text, error)) << error;
        manager->setScript(script);
    }
};

} // namespace

TEST_F(ScriptedInputFixture, AnswersOneKeyboardWhoseKeysFollowTheScriptSampleBySample)
{
    halvo::test::MessageCapture capture;
    // A line gives the first sample, the last sample and a name, counted from 0 and both ends
    // included. The two unknown names each give a warning, and the lines before them still work.
    load("2 3 IDKey_W\n3 3 IDKey_Space\n0 9 IDKey_Nothing\n0 9 IDAxis_7 1\n");
    EXPECT_TRUE(capture.contains(DTWarning, "Input script: no key, mouse button or mouse axis is named IDKey_Nothing"));
    EXPECT_TRUE(capture.contains(DTWarning, "Input script: no key, mouse button or mouse axis is named IDAxis_7"));
    // The flags are passed by reference: init clears the bit of the device it cannot offer and
    // returns false, but the keyboard and the mouse remain usable.
    InputDeviceFlags wanted = InputDeviceFlags(IDFMouse | IDFKeyboard | IDFGameController_0);
    EXPECT_FALSE(manager->init(wanted)) << "there is no game controller";
    EXPECT_EQ(wanted, InputDeviceFlags(IDFMouse | IDFKeyboard));
    EXPECT_EQ(manager->getDevice(IDFGameController_0), nullptr);
    IInputDevice* keyboard = manager->getDevice(IDFKeyboard);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getType(), IDTKeyboard);

    std::string held;
    for (int tick = 0; tick < 5; ++tick) {
        manager->update(1.0f / 30.0f);
        held += std::to_string(keyboard->isKeyDown(IDKey_W)) + std::to_string(keyboard->wasKeyPressed(IDKey_W)) +
                std::to_string(keyboard->wasKeyPressed(IDKey_Space)) + " ";
    }
    // Each group is W down, W pressed, Space pressed. Sample 2 gives 110 as W goes down; sample 3
    // gives 101, since W is held but no longer new while Space is; at sample 4 both are up.
    EXPECT_EQ(held, "000 000 110 101 000 ");
    EXPECT_EQ(manager->getSampleCount(), 5u);
}

TEST_F(ScriptedInputFixture, AControlMapTurnsTheHeldKeyIntoThrottle)
{
    load("1 100 IDKey_W\n");
    RefPtr<ControlMap> map(new ControlMap());
    ASSERT_TRUE(map->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false));
    // This is sample 0, and the script holds W from sample 1, so the axis still reads zero.
    manager->update(0.0f);
    map->update(1.0f / 30.0f);
    EXPECT_EQ(map->getAxisValue(PIThrottle), 0.0f);
    // Thirty steps of 1/30 second bring the axis to its full value. The manager is updated first
    // in each step, so that the map reads the new sample.
    for (int i = 0; i < 30; ++i) {
        manager->update(0.0f);
        map->update(1.0f / 30.0f);
    }
    EXPECT_EQ(map->getAxisValue(PIThrottle), 1.0f);
}

namespace {
// The sink is a plain function with no state of its own, so the characters gather in a global that
// the test clears before use.
std::string g_typed;
void typed(char c) { g_typed += c; }
} // namespace

TEST_F(ScriptedInputFixture, TheMouseHoldsButtonsAndAxisValuesAndTextIsTypedOneCharacterASample)
{
    // The TEXT line names sample 1 as both start and end, yet its four characters come one by one
    // on samples 1 to 4, the blank included.
    load("1 2 IDButton_0\n2 2 IDButton_2\n0 0 IDAxis_0 -1000\n0 0 IDAxis_1 -1000\n1 3 IDAxis_0 4\n2 2 IDAxis_2 -1\n"
         "1 1 TEXT ab c\n");
    auto* mouse = queryInterfaceAs<IAnalogInputDevice>(manager->getDevice(IDFMouse));
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(manager->getDevice(IDFMouse)->getType(), IDTMouse);
    manager->setTextSink(&typed);
    g_typed.clear();
    // The scale turns the scripted -1000 into -500, and the inversion below turns the wheel's -1
    // into 1.
    mouse->setAxisScale(IDAxis_1, 0.5f);
    mouse->setInvertAxis(IDAxis_2, true);

    std::string seen;
    for (int tick = 0; tick < 5; ++tick) {
        manager->update(0.1f);
        char line[96];
        // Adding 0.0f turns the negative zero of an inverted, resting axis into plain zero, which
        // %g would otherwise print as -0. The last field reads axis 0 with true and gives a
        // hundredth of the raw value: -1000 becomes -10.
        std::snprintf(line, sizeof line, "%d%d%d %g/%g/%g %g|", mouse->isButtonDown(IDButton_0),
                      mouse->wasButtonPressed(IDButton_2), mouse->isButtonDown(IDButton_1),
                      mouse->getAxis(IDAxis_0, false), mouse->getAxis(IDAxis_1, false), mouse->getAxis(IDAxis_2, false) + 0.0f,
                      mouse->getAxis(IDAxis_0, true));
        seen += line;
        seen += g_typed + "|";
    }
    // The pointer goes home in one large move, then steps; button 2 is new
    // at tick 2 while button 0 is held; the wheel reads inverted.
    EXPECT_EQ(seen, "000 -1000/-500/0 -10||100 4/0/0 0.04|a|110 4/0/1 0.04|ab|000 4/0/0 0.04|ab |000 0/0/0 0|ab c|");
}
