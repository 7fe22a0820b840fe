/*
 * Keyboard and joystick services of the window system (PlatformVideo.h):
 * the keyboard table from SDL scancodes to the engine's key scan codes, and
 * joysticks opened by index and known afterwards by their instance id, the
 * id their events carry (VideoEvent::device).
 *
 *     JoystickInfo info;
 *     if (platform::openJoystick(0, info)) ... events with device == info.instanceId
 *
 * Virtual joysticks stand in for hardware in tests. Main thread only; all
 * of it answers "none" while video is not started.
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

// The engine's scan code (the IDKey_ values) of an SDL scancode, 0 when the
// key has none or the scancode is outside the table.
int32_t toEngineScanCode(int32_t sdlScancode);
// The engine scan code's character on the current keyboard layout, unshifted;
// 0 when it types none.
char engineScanCodeToAscii(int32_t engineScanCode);
// Starts or stops SDL's text input events (VEText).
void enableTextInput(bool enable);

struct JoystickInfo {
    int32_t instanceId = -1;
    int32_t axes = 0;
    int32_t buttons = 0;
    int32_t hats = 0;
};
int32_t getJoystickCount();
// Opens the joystick at that index (0..count-1); false when there is none.
bool openJoystick(int32_t index, JoystickInfo& info);
void closeJoystick(int32_t instanceId);

// A virtual joystick; answers its device index, -1 on failure.
int32_t attachVirtualJoystick(int32_t axes, int32_t buttons, int32_t hats);
void detachVirtualJoystick(int32_t index);
// Changes reach the event queue at the next pumpVideoEvents. The joystick
// must be open (its instance id).
bool setVirtualJoystickAxis(int32_t instanceId, int32_t axis, int16_t value);
bool setVirtualJoystickButton(int32_t instanceId, int32_t button, bool down);
// hat: SDL hat bits (1 up, 2 right, 4 down, 8 left).
bool setVirtualJoystickHat(int32_t instanceId, int32_t hat, uint8_t value);

} // namespace tovi::platform
