// The scripted keyboard of a headless client: it answers as a keyboard, each
// update is one sample, and a control map reads it as it reads a real one.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/ScriptedInput.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

namespace {

struct ScriptedInputFixture : ::testing::Test {
    halvo::test::ScopedEnvironment noScript{tovi::platform::c_inputScriptVariable, std::nullopt};
    RefPtr<ScriptedInputDeviceManager> manager{new ScriptedInputDeviceManager()};
    IInputDeviceManager* previous = inputDeviceManager;
    ScriptedInputFixture() { inputDeviceManager = manager.get(); }
    ~ScriptedInputFixture() override { inputDeviceManager = previous; }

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
    load("2 3 IDKey_W\n3 3 IDKey_Space\n0 9 IDKey_Nothing\n");
    EXPECT_TRUE(capture.contains(DTWarning, "Input script: no key is named IDKey_Nothing"));
    InputDeviceFlags wanted = InputDeviceFlags(IDFMouse | IDFKeyboard);
    EXPECT_FALSE(manager->init(wanted)) << "there is no mouse";
    EXPECT_EQ(wanted, IDFKeyboard);
    EXPECT_EQ(manager->getDevice(IDFMouse), nullptr);
    IInputDevice* keyboard = manager->getDevice(IDFKeyboard);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->getType(), IDTKeyboard);

    std::string held;
    for (int tick = 0; tick < 5; ++tick) {
        manager->update(1.0f / 30.0f);
        held += std::to_string(keyboard->isKeyDown(IDKey_W)) + std::to_string(keyboard->wasKeyPressed(IDKey_W)) +
                std::to_string(keyboard->wasKeyPressed(IDKey_Space)) + " ";
    }
    EXPECT_EQ(held, "000 000 110 101 000 ");
    EXPECT_EQ(manager->getSampleCount(), 5u);
}

TEST_F(ScriptedInputFixture, AControlMapTurnsTheHeldKeyIntoThrottle)
{
    load("1 100 IDKey_W\n");
    RefPtr<ControlMap> map(new ControlMap());
    ASSERT_TRUE(map->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false));
    manager->update(0.0f);
    map->update(1.0f / 30.0f);
    EXPECT_EQ(map->getAxisValue(PIThrottle), 0.0f);
    for (int i = 0; i < 30; ++i) {
        manager->update(0.0f);
        map->update(1.0f / 30.0f);
    }
    EXPECT_EQ(map->getAxisValue(PIThrottle), 1.0f);
}
