/*
 * Feeds the SDL input devices with made-up input and checks what they report after an update.
 * Keyboard and mouse input goes straight into the manager's handleEvent as hand-built events,
 * while joystick input is set on a virtual joystick and brought in by pumpVideoEvents. Either way
 * the order is the same: init the wanted devices, fetch the device, deliver input, call update
 * with the seconds passed, then read. A virtual joystick has to be attached before init, and it is
 * detached at the end of its test because the process and its video driver are shared by the
 * tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoInputDX8/SDLInputDevices.h"
#include "Platform/Video/PlatformInput.h"
#include "Platform/Video/PlatformVideo.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using halvo::test::MessageCapture;
using tovi::platform::VideoEvent;

namespace {

// SDL scancodes of the keys below.
constexpr int32_t c_sdlA = 4;
constexpr int32_t c_sdlF12 = 69;

// Leaves x and y at VideoEvent's own defaults; the motion and wheel events set them afterwards.
// The device argument matters for joystick events, which name their controller by it.
VideoEvent event(tovi::platform::VideoEventType type, int32_t code = 0, int32_t value = 0, int32_t device = 0)
{
    VideoEvent e;
    e.type = type;
    e.code = code;
    e.value = value;
    e.device = device;
    return e;
}

// The offscreen video driver for the process (see the GL renderer's tests
// for why it is never stopped) and a manager on it.
class InputTest : public ::testing::Test {
protected:
    InputTest()
    {
        // Has to come before startVideo, because SDL picks its video driver when video starts. The
        // last argument replaces a value already in the environment, so a developer's own setting
        // cannot open real windows.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        EXPECT_TRUE(tovi::platform::startVideo(error)) << error;
        m_manager.reset(new SDLInputDeviceManager());
    }
    // Drains events still queued when a test ends, such as those of a detached joystick, so that
    // the next test does not begin with them. The body runs before the members are destroyed, so
    // the manager still exists here.
    ~InputTest() override { tovi::platform::pumpVideoEvents(); }
    // The cast is unchecked, so the class named must be the one the flag stands for. Call it after
    // a successful init, since getDevice gives nullptr for a device that was not made.
    template <class Device>
    Device* device(InputDeviceFlags flag)
    {
        return static_cast<Device*>(m_manager->getDevice(flag));
    }
    RefPtr<SDLInputDeviceManager> m_manager;
};

TEST_F(InputTest, WithoutJoysticksInitMakesMouseAndKeyboardOnly)
{
    // 63 sets the six lowest flags and so asks for controllers too. The variable is both request
    // and answer: init returns false because something asked for is missing, and leaves in it the
    // flags of the devices that were made.
    InputDeviceFlags flags = InputDeviceFlags(63);
    EXPECT_FALSE(m_manager->init(flags));
    EXPECT_EQ(flags, InputDeviceFlags(IDFMouse | IDFKeyboard));
    EXPECT_EQ(m_manager->getInitializedDevices(), flags);
    EXPECT_EQ(m_manager->getDevices(), flags);
    EXPECT_EQ(m_manager->getDevice(IDFGameController_0), nullptr);
    // Asking again for devices that already exist counts as success. A fresh variable keeps this
    // request apart from the answer above.
    InputDeviceFlags two = InputDeviceFlags(IDFMouse | IDFKeyboard);
    EXPECT_TRUE(m_manager->init(two));
}

TEST_F(InputTest, AKeyPressedAndReleasedBetweenUpdatesReadsDownOnce)
{
    InputDeviceFlags flags = IDFKeyboard;
    ASSERT_TRUE(m_manager->init(flags));
    auto* keyboard = device<SDLKeyboardDevice>(IDFKeyboard);
    // Both events arrive before one update. If the release took effect at once, a quick tap would
    // be lost; the device shows the key down for one update and up in the next.
    m_manager->handleEvent(event(tovi::platform::VEKeyDown, c_sdlF12));
    m_manager->handleEvent(event(tovi::platform::VEKeyUp, c_sdlF12));
    m_manager->update(0.02f);
    EXPECT_TRUE(keyboard->isKeyDown(IDKey_F12));
    EXPECT_TRUE(keyboard->wasKeyPressed(IDKey_F12));
    m_manager->update(0.02f);
    EXPECT_FALSE(keyboard->isKeyDown(IDKey_F12));
    EXPECT_TRUE(keyboard->wasKeyReleased(IDKey_F12));

    // A key held over updates is down in each and pressed only in the first.
    m_manager->handleEvent(event(tovi::platform::VEKeyDown, c_sdlA));
    m_manager->update(0.02f);
    m_manager->update(0.02f);
    EXPECT_TRUE(keyboard->isKeyDown(IDKey_A));
    EXPECT_FALSE(keyboard->wasKeyPressed(IDKey_A));
    // toAscii returns the number of characters written, here 1, and the letter is lower case
    // because no shift key is down.
    char typed[2] = {};
    EXPECT_EQ(keyboard->toAscii(IDKey_A, typed), 1);
    EXPECT_EQ(typed[0], 'a');
}

TEST_F(InputTest, ScancodesOutsideTheTableAreIgnoredWithOneWarning)
{
    InputDeviceFlags flags = IDFKeyboard;
    ASSERT_TRUE(m_manager->init(flags));
    MessageCapture capture;
    // 0 and 511 lie within SDL's 512 scancodes but stand for no key here; the other three lie
    // outside. Ten events give five warnings, one per code, so a repeating key cannot flood the
    // log.
    for (int32_t code : {0, 511, 512, -7, 100000}) {
        m_manager->handleEvent(event(tovi::platform::VEKeyDown, code));
        m_manager->handleEvent(event(tovi::platform::VEKeyDown, code));
    }
    m_manager->update(0.02f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 5u);
    auto* keyboard = device<SDLKeyboardDevice>(IDFKeyboard);
    // Looks at all 256 keys because a code cut down to eight bits would land on some other key:
    // 100000 would become 160, and -7 would become 249.
    for (uint32_t key = 0; key < 256; ++key)
        EXPECT_FALSE(keyboard->isKeyDown(key)) << key;
}

TEST_F(InputTest, MouseButtonsMotionAndWheel)
{
    InputDeviceFlags flags = IDFMouse;
    ASSERT_TRUE(m_manager->init(flags));
    auto* mouse = device<SDLMouseDevice>(IDFMouse);
    m_manager->handleEvent(event(tovi::platform::VEMouseButtonDown, 1));
    m_manager->handleEvent(event(tovi::platform::VEMouseButtonUp, 1));
    // Button 8 is the last one with a bit: button n of the first eight fits in an 8-bit mask, and
    // 8 gives 0x80.
    m_manager->handleEvent(event(tovi::platform::VEMouseButtonDown, 8));
    m_manager->handleEvent(event(tovi::platform::VEMouseButtonDown, 9)); // no ninth button
    // SDL's right button is the device's second, its middle one the third.
    m_manager->handleEvent(event(tovi::platform::VEMouseButtonDown, 3));
    VideoEvent motion = event(tovi::platform::VEMouseMotion);
    motion.x = 10;
    motion.y = -4;
    m_manager->handleEvent(motion);
    VideoEvent wheel = event(tovi::platform::VEMouseWheel);
    wheel.y = 2;
    m_manager->handleEvent(wheel);
    m_manager->update(0.5f);
    EXPECT_TRUE(mouse->isButtonDown(0x1));
    EXPECT_TRUE(mouse->isButtonDown(0x80));
    EXPECT_TRUE(mouse->isButtonDown(IDButton_1));
    EXPECT_FALSE(mouse->isButtonDown(IDButton_2));
    // Asks for all bits above the lowest eight, where a ninth button would have left its mark.
    EXPECT_FALSE(mouse->isButtonDown(~0xffu));
    EXPECT_FLOAT_EQ(mouse->getAxis(0, false), 10.0f);
    // With true the axis is a speed: the motion is scaled by 0.001 and divided by the seconds of
    // the update, so -4 over 0.5 s gives -0.008. With false it is the plain motion.
    EXPECT_FLOAT_EQ(mouse->getAxis(1, true), -4.0f * 0.001f / 0.5f);
    EXPECT_FLOAT_EQ(mouse->getAxis(2, false), 2.0f);
    // With 0 seconds the readings stay.
    m_manager->update(0.0f);
    // No time has passed, so there is nothing to divide by and the motion of the last update is
    // kept. The buttons do move on: the release of button 1, held back by the first update, now
    // shows.
    EXPECT_FLOAT_EQ(mouse->getAxis(0, false), 10.0f);
    EXPECT_FALSE(mouse->isButtonDown(0x1));
    EXPECT_TRUE(mouse->isButtonDown(0x80));
    EXPECT_EQ(mouse->getAxis(7, false), 0.0f);
}

// A virtual joystick: 2 axes, 40 buttons and one hat.
TEST_F(InputTest, ControllerAxesHatsAndButtonsThroughAVirtualJoystick)
{
    // Attached before init, which opens the controllers it finds. The result is an index, negative
    // on failure, and is needed again for detaching.
    int32_t index = tovi::platform::attachVirtualJoystick(2, 40, 1);
    ASSERT_GE(index, 0);
    InputDeviceFlags flags = IDFGameController_0;
    ASSERT_TRUE(m_manager->init(flags));
    auto* controller = device<SDLGameControllerDevice>(IDFGameController_0);
    // The setters below address the joystick by this instance id, whereas detaching takes the
    // index from above. The two are not interchangeable.
    const int32_t id = controller->getInstanceId();
    EXPECT_EQ(controller->getNumAxes(), 2);
    EXPECT_EQ(controller->getNumPOVs(), 1);
    // 40 real buttons plus four for the directions of the one hat.
    EXPECT_EQ(controller->getNumButtons(), 44);

    // Axis values are scaled to -1 to 1: 32767 gives 1, and -16384 gives about -0.5, compared with
    // a tolerance because the two halves of the 16-bit range differ by one.
    ASSERT_TRUE(tovi::platform::setVirtualJoystickAxis(id, 0, 32767));
    ASSERT_TRUE(tovi::platform::setVirtualJoystickAxis(id, 1, -16384));
    ASSERT_TRUE(tovi::platform::setVirtualJoystickButton(id, 3, true));
    ASSERT_TRUE(tovi::platform::setVirtualJoystickButton(id, 35, true));
    ASSERT_TRUE(tovi::platform::setVirtualJoystickHat(id, 0, 2)); // right
    tovi::platform::pumpVideoEvents();
    m_manager->update(0.02f);
    EXPECT_FLOAT_EQ(controller->getAxis(0, false), 1.0f);
    EXPECT_NEAR(controller->getAxis(1, false), -0.5f, 0.001f);
    EXPECT_TRUE(controller->isButtonDown(1u << 3));
    EXPECT_TRUE(controller->wasButtonPressed(1u << 3));
    // Button 35 has no bit: nothing else reads as down.
    EXPECT_FALSE(controller->isButtonDown(~(1u << 3)));
    // Hat angles are hundredths of a degree clockwise from up, so right is 9000.
    EXPECT_EQ(controller->getPov(0), 9000);

    // The stick is not moved again: the next update applies the inversion to the position it
    // already has.
    controller->setInvertAxis(0, true);
    m_manager->update(0.02f);
    EXPECT_FLOAT_EQ(controller->getAxis(0, false), -1.0f);
    MessageCapture capture;
    // With one hat, index 1 is out of range. The result is the same -1 that a centred hat gives,
    // so the warning is what tells them apart.
    EXPECT_EQ(controller->getPov(1), -1);
    EXPECT_TRUE(capture.contains(DTWarning, "Tried to access invalid POV"));
    tovi::platform::detachVirtualJoystick(index);
}

TEST_F(InputTest, HatDirectionsAreButtonsAfterTheButtons)
{
    int32_t index = tovi::platform::attachVirtualJoystick(0, 8, 1);
    ASSERT_GE(index, 0);
    InputDeviceFlags flags = IDFGameController_0;
    ASSERT_TRUE(m_manager->init(flags));
    auto* controller = device<SDLGameControllerDevice>(IDFGameController_0);
    const int32_t id = controller->getInstanceId();
    EXPECT_EQ(controller->getNumButtons(), 12);
    // One hat position with the angle and the button bit it must give. Hat values are bits: 1 up,
    // 2 right, 4 down, 8 left.
    struct Row {
        uint8_t hat;
        int32_t pov;
        uint32_t bits;
    };
    // With 8 real buttons the directions take bits 8 to 11. The diagonal 3 is up and right
    // together: it has an angle, 4500, but presses no direction button.
    const Row rows[] = {{1, 0, 1u << 8}, {2, 9000, 1u << 9}, {4, 18000, 1u << 10}, {8, 27000, 1u << 11},
                        {3, 4500, 0}, {0, -1, 0}};
    for (const Row& row : rows) {
        ASSERT_TRUE(tovi::platform::setVirtualJoystickHat(id, 0, row.hat));
        tovi::platform::pumpVideoEvents();
        m_manager->update(0.02f);
        EXPECT_EQ(controller->getPov(0), row.pov) << int(row.hat);
        // 0xf00 covers the four direction bits, so this also shows that the direction of the row
        // before was let go.
        EXPECT_EQ(controller->isButtonDown(0xf00u), row.bits != 0) << int(row.hat);
        if (row.bits != 0) {
            EXPECT_TRUE(controller->isButtonDown(row.bits)) << int(row.hat);
        }
    }
    tovi::platform::detachVirtualJoystick(index);
}

TEST_F(InputTest, CountsBeyondTheStateAreClampedAndStrangersIgnored)
{
    int32_t index = tovi::platform::attachVirtualJoystick(12, 4, 6);
    ASSERT_GE(index, 0);
    // Started before init, because the warning about the clamped counts comes from there. Axes and
    // hats are both cut, 12 to 8 and 6 to 4, yet one warning covers both.
    MessageCapture capture;
    InputDeviceFlags flags = IDFGameController_0;
    ASSERT_TRUE(m_manager->init(flags));
    auto* controller = device<SDLGameControllerDevice>(IDFGameController_0);
    EXPECT_EQ(controller->getNumAxes(), 8);
    EXPECT_EQ(controller->getNumPOVs(), 4);
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    // Axis 11 and hat 5 exist on the device but not in the state.
    ASSERT_TRUE(tovi::platform::setVirtualJoystickAxis(controller->getInstanceId(), 11, 32767));
    ASSERT_TRUE(tovi::platform::setVirtualJoystickHat(controller->getInstanceId(), 5, 1));
    tovi::platform::pumpVideoEvents();
    m_manager->update(0.02f);
    for (uint32_t axis = 8; axis < 12; ++axis)
        EXPECT_EQ(controller->getAxis(axis, false), 0.0f) << axis;
    // Hat 3 is the last one kept. It is still centred, so the movement of hat 5 did not spill into
    // it.
    EXPECT_EQ(controller->getPov(3), -1);

    // Events of a controller nobody opened: one Warning, no effect.
    capture.clear();
    // Two different events from the same unknown device id: the warning is given per device, not
    // per event.
    m_manager->handleEvent(event(tovi::platform::VEJoyButtonDown, 0, 0, 4242));
    m_manager->handleEvent(event(tovi::platform::VEJoyAxis, 0, 1000, 4242));
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    tovi::platform::detachVirtualJoystick(index);
}

} // namespace
