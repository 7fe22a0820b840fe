/*
 * Maps key codes between SDL and the engine, and keeps the joysticks that are open. Keys go
 * through two lookup arrays filled from one table: toEngineScanCode reads one direction,
 * engineScanCodeToAscii reads the other and then asks SDL for the character on the current layout.
 * Joysticks are opened by device index, but openJoystick files the handle in g_open under its
 * instance id, and closing and the virtual setters find it there. A virtual joystick therefore has
 * to be attached, then opened, before its axes, buttons or hats can be set.
 */
#include "Platform/Video/PlatformInput.h"

#include <SDL.h>

#include <map>

#include "Platform/Video/PlatformVideo.h"

namespace tovi::platform {

namespace {

// One key in both numberings. The engine code is a byte, so it can index a 256-entry array
// directly, and 0 is left free to mean that a key has no code.
struct KeyRow {
    SDL_Scancode sdl;
    uint8_t engine;
};

// SDL scancodes name physical keys as the engine's scan codes do.
constexpr KeyRow c_keyTable[] = {
    {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9}, {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11}, {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13}, {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15}, {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23}, {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25}, {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_LCTRL, 29}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38}, {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41}, {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50}, {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56}, {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58}, {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62}, {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66}, {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78}, {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88}, {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102}, {SDL_SCANCODE_INTERNATIONAL2, 112}, {SDL_SCANCODE_INTERNATIONAL4, 121},
    {SDL_SCANCODE_INTERNATIONAL5, 123}, {SDL_SCANCODE_INTERNATIONAL3, 125}, {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144}, {SDL_SCANCODE_AUDIONEXT, 153}, {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_AUDIOMUTE, 160}, {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162}, {SDL_SCANCODE_AUDIOSTOP, 164}, {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 176}, {SDL_SCANCODE_AC_HOME, 178}, {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197}, {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209}, {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222}, {SDL_SCANCODE_SLEEP, 223}, {SDL_SCANCODE_AC_SEARCH, 229},
    {SDL_SCANCODE_AC_BOOKMARKS, 230}, {SDL_SCANCODE_AC_REFRESH, 231}, {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233}, {SDL_SCANCODE_AC_BACK, 234}, {SDL_SCANCODE_COMPUTER, 235},
    {SDL_SCANCODE_MAIL, 236}, {SDL_SCANCODE_MEDIASELECT, 237},
};

// The table turned into two direct lookups. Both arrays start at zero, which reads as "no engine
// code" one way and as SDL_SCANCODE_UNKNOWN the other, so keys missing from the table need no
// special case. The row for A, for example, sets toEngine[SDL_SCANCODE_A] = 30 and toSdl[30] =
// SDL_SCANCODE_A. Each code should stand in one row only: with a duplicate, the later row
// overwrites the earlier one.
struct KeyMaps {
    uint8_t toEngine[SDL_NUM_SCANCODES] = {};
    SDL_Scancode toSdl[256] = {};
    KeyMaps()
    {
        for (const KeyRow& row : c_keyTable) {
            toEngine[row.sdl] = row.engine;
            toSdl[row.engine] = row.sdl;
        }
    }
};

// Built on the first call and constant afterwards, so it does not depend on the order in which
// static objects of other sources are initialised.
const KeyMaps& keyMaps()
{
    static const KeyMaps maps;
    return maps;
}

// Open joysticks by instance id. Device indexes shift as devices come and go, while an instance id
// stays with its device, so only the id can serve as the key.
std::map<int32_t, SDL_Joystick*> g_open;

SDL_Joystick* openedJoystick(int32_t instanceId)
{
    auto found = g_open.find(instanceId);
    return found != g_open.end() ? found->second : nullptr;
}

} // namespace

// The range is checked first because the code indexes an array of SDL_NUM_SCANCODES entries.
// SDL_SCANCODE_Q gives 16; a negative code gives 0, as does a key without a row.
int32_t toEngineScanCode(int32_t sdlScancode)
{
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    return keyMaps().toEngine[sdlScancode];
}

// Goes from the engine code to the physical key and from there to the layout's character: code 16
// is the Q key, which yields 'q' on a QWERTY layout and 'a' on AZERTY. Video must be started,
// since the layout is SDL's.
char engineScanCodeToAscii(int32_t engineScanCode)
{
    if (!isVideoStarted() || engineScanCode <= 0 || engineScanCode > 255)
        return 0;
    SDL_Scancode scancode = keyMaps().toSdl[engineScanCode];
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return 0;
    SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
    // SDL keycodes of character keys are the character itself, so 32 to 126 fit a char unchanged.
    // Function, arrow and keypad keys have a high bit set and fall out of the range, as do letters
    // beyond ASCII. Return and Backspace lie below 32 and are let through by name; Tab and Escape
    // give 0.
    return key >= 32 && key < 127 ? char(key) : key == SDLK_RETURN ? '\r' : key == SDLK_BACKSPACE ? '\b' : 0;
}

void enableTextInput(bool enable)
{
    if (!isVideoStarted())
        return;
    if (enable)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

int32_t getJoystickCount() { return isVideoStarted() ? SDL_NumJoysticks() : 0; }

// The index counts only for this call; afterwards the joystick is known by info.instanceId. On
// failure info is left as it was.
bool openJoystick(int32_t index, JoystickInfo& info)
{
    if (!isVideoStarted() || index < 0 || index >= SDL_NumJoysticks())
        return false;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr)
        return false;
    info.instanceId = SDL_JoystickInstanceID(joystick);
    info.axes = SDL_JoystickNumAxes(joystick);
    info.buttons = SDL_JoystickNumButtons(joystick);
    info.hats = SDL_JoystickNumHats(joystick);
    g_open[info.instanceId] = joystick;
    return true;
}

// An id that is not open is ignored, so closing twice does no harm.
void closeJoystick(int32_t instanceId)
{
    auto found = g_open.find(instanceId);
    if (found == g_open.end())
        return;
    // Once video is stopped, SDL's joystick subsystem is down and the handle must not go back to
    // it. The entry is still erased.
    if (isVideoStarted())
        SDL_JoystickClose(found->second);
    g_open.erase(found);
}

// The result is a device index, not an instance id: pass it to openJoystick to get the id the
// setters below want.
int32_t attachVirtualJoystick(int32_t axes, int32_t buttons, int32_t hats)
{
    if (!isVideoStarted())
        return -1;
    return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
}

// Takes the device index, not the instance id. The index may have moved since the attach if other
// devices came or went.
void detachVirtualJoystick(int32_t index)
{
    if (isVideoStarted())
        SDL_JoystickDetachVirtual(index);
}

// False when the id is not open here or SDL refuses the change, for instance on a joystick that is
// not virtual or has no such axis. The button and hat setters answer the same way.
bool setVirtualJoystickAxis(int32_t instanceId, int32_t axis, int16_t value)
{
    SDL_Joystick* joystick = openedJoystick(instanceId);
    return joystick != nullptr && SDL_JoystickSetVirtualAxis(joystick, axis, value) == 0;
}

bool setVirtualJoystickButton(int32_t instanceId, int32_t button, bool down)
{
    SDL_Joystick* joystick = openedJoystick(instanceId);
    return joystick != nullptr && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

bool setVirtualJoystickHat(int32_t instanceId, int32_t hat, uint8_t value)
{
    SDL_Joystick* joystick = openedJoystick(instanceId);
    return joystick != nullptr && SDL_JoystickSetVirtualHat(joystick, hat, value) == 0;
}

} // namespace tovi::platform
