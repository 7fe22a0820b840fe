#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/Input.h"
#include "FakeInput.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using halvo::test::FakeDevices;
using halvo::test::MessageCapture;

TEST(InputRecord, ChannelsStoreOnlyWhileEnabled)
{
    PlayerInput input;
    input.setInput(PIFire, 1.0f);
    EXPECT_EQ(input.values[PIFire], 0.0f);
    EXPECT_FALSE(input.isActive(PIFire));
    input.setInputBit(PIFire, true);
    input.setInput(PIFire, 1.0f);
    EXPECT_TRUE(input.isActive(PIFire));
    EXPECT_EQ(input.getInput(PIFire), 1.0f);

    input.setInputBit(PIThrottle, true);
    input.setInput(PIThrottle, 0.5f);
    EXPECT_FALSE(input.isActive(PIThrottle)); // exactly 0.5 is not active
    input.setInput(PIThrottle, 0.5001f);
    EXPECT_TRUE(input.isActive(PIThrottle));
    input.setInput(PIThrottle, false);
    EXPECT_EQ(input.getInput(PIThrottle), 0.0f);

    input.setInputBit(PIThrottle, false);
    EXPECT_EQ(input.getInput(PIThrottle), 0.0f);
    EXPECT_EQ(input.getInput(-1), 0.0f);
    EXPECT_FALSE(input.testButton(4294967295u));
    // Bits above the channels can be set but are never tested.
    input.setInputBit(60, true);
    EXPECT_FALSE(input.testButton(60));
    input.setInputBit(64, true); // beyond the mask: ignored
    EXPECT_EQ(input.inputMask, (uint64_t(1) << PIFire) | (uint64_t(1) << 60));
}

TEST(InputRecord, OutOfRangeIndexesAreReportedAndNeverStored)
{
    MessageCapture capture;
    PlayerInput player;
    player.inputMask = ~uint64_t(0);
    player.setInput(55, 1.0f);
    player.setInput(-3, true);
    GameInput game;
    game.inputMask = ~uint64_t(0);
    game.setInput(47, true);
    EXPECT_EQ(capture.texts(DTError), (std::vector<std::string>{"1 setInput out of range: 55. Max is: 55",
                                                                "2 setInput out of range: -3. Max is: 55",
                                                                "2 setInput out of range: 47. Max is: 47"}));
    ASSERT_FALSE(capture.messages().empty());
    EXPECT_EQ(capture.messages()[0].sourcePath, "engine\\io\\Input");
    EXPECT_EQ(player.getInput(55), 0.0f);
    EXPECT_FALSE(game.isActive(47));
}

TEST(InputRecord, ReadControlMapFillsChannelsAndMasks)
{
    FakeDevices devices;
    ControlMap* map = new ControlMap();
    map->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, ControlMap::c_modePushAndHold, false);
    map->addAxisToAxisMapping(PIYaw, IDFMouse, IDAxis_0, false, false);
    map->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    // Both kinds on one channel: the axis value wins.
    map->addKeyToTriggerMapping(PICrouch, IDFKeyboard, IDKey_C, ControlMap::c_modePushAndHold, false);
    map->addAxisToAxisMapping(PICrouch, IDFMouse, IDAxis_1, false, false);

    devices.keyboard.holdKey(IDKey_Space);
    devices.keyboard.holdKey(IDKey_C);
    devices.keyboard.holdKey(IDKey_W);
    devices.mouse.setAxis(0, -0.25f);
    devices.mouse.setAxis(1, 0.75f);
    map->update(0.1f);

    PlayerInput input;
    input.values[PIUse] = 9.0f; // cleared by the read
    EXPECT_FALSE(input.readControlMap(nullptr));
    EXPECT_EQ(input.values[PIUse], 9.0f);
    ASSERT_TRUE(input.readControlMap(map));
    EXPECT_EQ(input.getInput(PIFire), 1.0f);
    EXPECT_EQ(input.getInput(PIYaw), -0.25f);
    EXPECT_EQ(input.getInput(PIThrottle), 1.0f);
    EXPECT_EQ(input.getInput(PICrouch), 0.75f);
    EXPECT_EQ(input.values[PIUse], 0.0f);
    uint64_t used = (uint64_t(1) << PIFire) | (uint64_t(1) << PIYaw) | (uint64_t(1) << PIThrottle) |
                    (uint64_t(1) << PICrouch);
    EXPECT_EQ(input.inputMask, used);
    EXPECT_EQ(input.analogMask, (uint64_t(1) << PIYaw) | (uint64_t(1) << PICrouch));
    map->release();
}

TEST(InputText, ReadersFollowTheNameTables)
{
    struct Case {
        const char* text;
        uint32_t keys;
        uint32_t buttons;
        int32_t flags;
        int32_t axes;
    } cases[] = {
        {"IDKey_F4", 62, 0, 0, 0},
        {"IDKey_f4", 62, 0, 0, 0},
        {"IDKey_f15", 102, 0, 0, 0},
        {"IDKey_Foo", 255, 0, 0, 0},
        {"idkey_escape", 255, 0, 0, 0},
        {"IDButton_31", 255, 0x80000000u, 0, 0},
        {"IDButton_32", 255, 0, 0, 0},
        {"IDButton_0", 255, 1, 0, 0},
        {"IDFAll", 255, 0, -1, 0},
        {"IDFGameController_7", 255, 0, 512, 0},
        {"IDFkeyboard", 255, 0, 0, 0},
        {"IDAxis_15", 255, 0, 0, 15},
        {"IDAxis_16", 255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        InputDeviceKeys key;
        InputDeviceButtons button;
        InputDeviceFlags flags;
        InputDeviceAxes axis;
        std::istringstream(c.text) >> key;
        std::istringstream(c.text) >> button;
        std::istringstream(c.text) >> flags;
        std::istringstream(c.text) >> axis;
        EXPECT_EQ(uint32_t(key), c.keys) << c.text;
        EXPECT_EQ(uint32_t(button), c.buttons) << c.text;
        EXPECT_EQ(int32_t(flags), c.flags) << c.text;
        EXPECT_EQ(int32_t(axis), c.axes) << c.text;
    }
    // One word is taken; what follows stays in the stream.
    std::istringstream words("IDKey_LeftCtrl IDKey_Numpad6");
    InputDeviceKeys first, second;
    words >> first >> second;
    EXPECT_EQ(first, IDKey_LeftCtrl);
    EXPECT_EQ(second, IDKey_Numpad6);
}

TEST(InputText, WritersGiveNamesOrTheirDefault)
{
    auto text = [](auto value) {
        std::ostringstream out;
        out << value;
        return out.str();
    };
    EXPECT_EQ(text(IDFAll), "IDFAll");
    EXPECT_EQ(text(IDFGameController_3), "IDFGameController_3");
    EXPECT_EQ(text(InputDeviceFlags(3)), "IDFNone");
    EXPECT_EQ(text(IDTKeyboard), "IDTKeyboard");
    EXPECT_EQ(text(InputDeviceType(9)), "IDTUndefined");
    EXPECT_EQ(text(InputDeviceButtons(3)), "None");
    EXPECT_EQ(text(IDButton_31), "IDButton_31");
    EXPECT_EQ(text(IDAxis_2), "IDAxis_2");
    EXPECT_EQ(text(InputDeviceAxes(16)), "None");
    EXPECT_EQ(text(IDKey_F4), "IDKey_F4");
    EXPECT_EQ(text(IDKey_Unknown), "IDKey_Unknown");
    EXPECT_EQ(text(InputDeviceKeys(84)), "None");
    EXPECT_EQ(text(IDPOV_2), "IDPOV_2");

    // Every key name reads back as the value it was written from.
    for (uint32_t code = 0; code < 256; ++code) {
        std::string name = text(InputDeviceKeys(code));
        if (name == "None")
            continue;
        InputDeviceKeys back;
        std::istringstream(name) >> back;
        EXPECT_EQ(uint32_t(back), code) << name;
    }
}
