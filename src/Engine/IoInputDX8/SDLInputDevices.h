/*
 * The input device manager of a client with a window
 * ("tovi.kov2.io.InputDeviceManager.SDL"): the keyboard, the mouse and game
 * controllers 0 and 1 on the window system's events (Platform/Video). The
 * devices gather the events that arrive between two updates, so that a key
 * or button pressed and released in between still reads as down for one
 * update:
 *
 *     InputDeviceFlags wanted = InputDeviceFlags(63);
 *     manager->init(wanted);          // false; wanted = the devices made
 *     ... platform::pumpVideoEvents() hands the events over ...
 *     manager->update(dt);            // each device takes what arrived
 *
 * Buttons and the hat directions of a controller share one 32-bit mask:
 * buttons 32 and above have no bit and are ignored.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "Engine/Core/ClassIds.h"
#include "Engine/Io/InputDevice.h"

namespace tovi::platform {
struct VideoEvent;
}

namespace tovi::kov2::io {

class SDLKeyboardDevice final : public RefCounted<IInputDevice> {
public:
    InputDeviceType getType() override { return IDTKeyboard; }
    bool isKeyDown(uint32_t scanCode) override { return m_now[scanCode & 0xff]; }
    bool wasKeyPressed(uint32_t scanCode) override { return m_now[scanCode & 0xff] && !m_before[scanCode & 0xff]; }
    bool wasKeyReleased(uint32_t scanCode) { return !m_now[scanCode & 0xff] && m_before[scanCode & 0xff]; }
    // The character the key types on the current layout (0 or 1 of them).
    int toAscii(uint32_t scanCode, char* out);

    // engineScanCode: an IDKey_ value (1-255).
    void onKey(int32_t engineScanCode, bool down);
    void update();

private:
    bool m_held[256] = {};
    bool m_pressedSince[256] = {};
    bool m_now[256] = {};
    bool m_before[256] = {};
};

// Buttons as bits of one mask, with presses between updates kept.
class ButtonMask {
public:
    void press(uint32_t bit);
    void release(uint32_t bit);
    // current = held and pressed since the last update, plus extra bits.
    void update(uint32_t extraBits = 0);
    bool isDown(uint32_t mask) const { return (m_current & mask) != 0; }
    bool wasPressed(uint32_t mask) const { return (m_current & mask) != 0 && (m_previous & mask) == 0; }
    bool wasReleased(uint32_t mask) const { return (m_current & mask) == 0 && (m_previous & mask) != 0; }

private:
    uint32_t m_held = 0;
    uint32_t m_pressedSince = 0;
    uint32_t m_current = 0;
    uint32_t m_previous = 0;
};

class SDLMouseDevice final : public RefCounted<IInputDevice, IAnalogInputDevice> {
public:
    static constexpr int c_buttons = 8;
    static constexpr int c_axes = 3;

    InputDeviceType getType() override { return IDTMouse; }
    bool isKeyDown(uint32_t) override { return false; }
    bool wasKeyPressed(uint32_t) override { return false; }
    bool isButtonDown(uint32_t buttons) override { return m_buttons.isDown(buttons); }
    bool wasButtonPressed(uint32_t buttons) override { return m_buttons.wasPressed(buttons); }
    float getAxis(uint32_t axis, bool perSecond) override;
    int32_t getPov(uint32_t) override { return -1; }
    void setInvertAxis(uint32_t axis, bool invert) override;
    void setAxisScale(uint32_t axis, float scale) override;

    // button: SDL's number, 1 for the first.
    void onButton(int32_t button, bool down);
    void onMotion(int32_t dx, int32_t dy);
    void onWheel(int32_t steps);
    // With 0 seconds the readings stay as they were.
    void update(float seconds);

private:
    float m_moved[4] = {};
    float m_delta[4] = {};
    float m_velocity[4] = {};
    float m_sensitivity[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_invert[4] = {};
    ButtonMask m_buttons;
};

class SDLGameControllerDevice final : public RefCounted<IInputDevice, IAnalogInputDevice> {
public:
    static constexpr int32_t c_maxAxes = 8;
    static constexpr int32_t c_maxHats = 4;
    static constexpr int32_t c_maskBits = 32;

    ~SDLGameControllerDevice() override;

    InputDeviceType getType() override { return IDTGameController; }
    bool isKeyDown(uint32_t) override { return false; }
    bool wasKeyPressed(uint32_t) override { return false; }
    bool isButtonDown(uint32_t buttons) override { return m_buttons.isDown(buttons); }
    bool wasButtonPressed(uint32_t buttons) override { return m_buttons.wasPressed(buttons); }
    float getAxis(uint32_t axis, bool perSecond) override;
    int32_t getPov(uint32_t index) override;
    void setInvertAxis(uint32_t axis, bool invert) override;
    void setAxisScale(uint32_t axis, float scale) override;

    // Opens the number-th joystick of the system; false when there is none.
    bool init(int32_t number);
    int32_t getInstanceId() const { return m_instanceId; }
    int32_t getNumAxes() const { return m_axes; }
    int32_t getNumPOVs() const { return m_hats; }
    // Buttons plus four directions per hat.
    int32_t getNumButtons() const { return m_buttonCount + 4 * m_hats; }

    void onAxis(int32_t axis, int32_t value);
    void onHat(int32_t hat, int32_t sdlHatBits);
    void onButton(int32_t button, bool down);
    void update();

private:
    // The mask bit of a hat's direction, -1 for centred, diagonals and
    // directions past the mask's 32 bits.
    int32_t povBit(int32_t hat, int32_t pov) const;

    int32_t m_instanceId = -1;
    int32_t m_axes = 0;
    int32_t m_hats = 0;
    int32_t m_buttonCount = 0;
    int32_t m_raw[c_maxAxes] = {};
    float m_value[c_maxAxes] = {};
    float m_sensitivity[c_maxAxes] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    bool m_invert[c_maxAxes] = {};
    int32_t m_pov[c_maxHats] = {-1, -1, -1, -1};
    uint32_t m_povPressedSince = 0;
    ButtonMask m_buttons;
};

class SDLInputDeviceManager final : public RefCounted<IInputDeviceManager> {
public:
    static constexpr uint32_t c_classId = c_classIdInputDeviceManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.InputDeviceManager.SDL";

    SDLInputDeviceManager() = default;
    ~SDLInputDeviceManager() override;
    SDLInputDeviceManager(const SDLInputDeviceManager&) = delete;
    SDLInputDeviceManager& operator=(const SDLInputDeviceManager&) = delete;

    bool init(InputDeviceFlags& devices) override;
    IInputDevice* getDevice(InputDeviceFlags selector) override;
    InputDeviceFlags getDevices() override;
    bool acquire(InputDeviceFlags devices) override;
    bool unacquire(InputDeviceFlags devices) override;
    void update(float dt) override;
    InputDeviceFlags getInitializedDevices() override { return m_initFlags; }

    // What the window system reported (also the tests' way in).
    void handleEvent(const platform::VideoEvent& event);

private:
    static void onVideoEvent(const platform::VideoEvent& event, void* user);
    SDLGameControllerDevice* controllerOf(int32_t instanceId);
    void releaseDevices();

    std::map<int32_t, IInputDevice*> m_devices;
    InputDeviceFlags m_initFlags = IDFNone;
    InputDeviceFlags m_acquired = IDFNone;
    bool m_listening = false;
    // Sources already warned about, so that a stream of them logs once.
    std::set<int32_t> m_warnedKeys;
    std::set<int32_t> m_warnedControllers;
};

} // namespace tovi::kov2::io
