/*
 * Input records and the input vocabulary.
 *
 * Every decision a player takes reaches the game as a record of float
 * channels: PlayerInput (55 channels that steer a soldier or vehicle) and
 * GameInput (47 channels around the play: menus, console, chat, script keys).
 * Buttons carry 0 or 1, axes a signed value. A channel is usable only while its
 * bit in inputMask is set; readControlMap fills a record from a control map
 * once per input sample and sets the masks for the channels that map binds.
 *
 * The enumerations name devices, axes, buttons, keys and hat switches; their
 * text forms (operator<< and operator>>) are what console scripts write, e.g.
 * "IDFKeyboard" or "IDKey_LeftCtrl".
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2::io {

class IControlMap;

// Player input ids: indexes into PlayerInput.
enum PlayerInputMap : int32_t {
    PIYaw = 0, PIPitch, PIRoll, PIThrottle, PIMouseLookX, PIMouseLookY, PICameraX, PICameraY,
    PIFire, PIAction, PIUse, PIMouseLook, PIWalk, PIRun,
    PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PIMenuSelect4, PIMenuSelect5,
    PIMenuSelect6, PIMenuSelect7, PIMenuSelect8, PIMenuSelect9,
    PIAltFire, PIReload, PIDrop, PIToggleCameraMode, PIToggleCamera, PILie, PICrouch,
    PICameraMode1, PICameraMode2, PICameraMode3, PICameraMode4,
    PIRadio1, PIRadio2, PIRadio3, PIRadio4, PIRadio5, PIRadio6, PIRadio7, PIRadio8,
    PIScreenShot, PIToolTip, PISayAll, PISayTeam, PINextItem, PIPrevItem, PICommunication,
    PIShowScoreBoard, PIMap, PIZoomMap, PIShowMapVote, PIVoteYes, PIVoteNo,
    PINumInput = 55,
    PINone = 55,
};

// The console constant of a player input ("c_PIFire" for 8); null for a
// value no constant has.
const char* playerInputConstantName(int32_t input);

// Game input ids: indexes into GameInput. Index 23 has no name but exists.
enum GameInputMap : int32_t {
    GIMenu = 0, GIToggleConsole, GIEscape, GIUp, GIDown, GILeft, GIRight,
    GIScript1, GIScript2, GIScript3, GIScript4, GIScript5,
    GIPageUp, GIPageDown, GIRightShift, GILeftShift, GILeftCtrl, GIRightCtrl, GILeftAlt, GIRightAlt,
    GIOk, GICancel, GIScreenShot,
    GIToolTip = 24, GITogglePause, GIMouseLookX, GIMouseLookY, GIInGameMenu, GISayAll, GISayTeam,
    GIMouseWheelUp, GIMouseWheelDown, GIQuit, GITab, GIShowScoreBoard, GIEnter, GIDelete, GIBack,
    GIScript6, GIScript7, GIScript8, GIScript9, GIScript10, GIScript11, GIScript12,
    GIShowMapVote,
    GINone = 47,
};

// Selects a device; each value is one bit so that managers can combine them.
enum InputDeviceFlags : int32_t {
    IDFNone = 0,
    IDFMouse = 1,
    IDFKeyboard = 2,
    IDFGameController_0 = 4,
    IDFGameController_1 = 8,
    IDFGameController_2 = 16,
    IDFGameController_3 = 32,
    IDFGameController_4 = 64,
    IDFGameController_5 = 128,
    IDFGameController_6 = 256,
    IDFGameController_7 = 512,
    IDFAll = -1,
};

// What a device reports as its kind.
enum InputDeviceType : int32_t {
    IDTUndefined = 0,
    IDTMouse = 1,
    IDTGameController = 2,
    IDTKeyboard = 3,
};

// On the mouse: 0 horizontal motion, 1 vertical motion, 2 the wheel.
enum InputDeviceAxes : int32_t {
    IDAxis_0 = 0, IDAxis_1, IDAxis_2, IDAxis_3, IDAxis_4, IDAxis_5, IDAxis_6, IDAxis_7,
    IDAxis_8, IDAxis_9, IDAxis_10, IDAxis_11, IDAxis_12, IDAxis_13, IDAxis_14, IDAxis_15,
};

// One-bit button masks: button n is 1 << n.
enum InputDeviceButtons : uint32_t {
    IDButton_0 = 1u << 0, IDButton_1 = 1u << 1, IDButton_2 = 1u << 2, IDButton_3 = 1u << 3,
    IDButton_4 = 1u << 4, IDButton_5 = 1u << 5, IDButton_6 = 1u << 6, IDButton_7 = 1u << 7,
    IDButton_8 = 1u << 8, IDButton_9 = 1u << 9, IDButton_10 = 1u << 10, IDButton_11 = 1u << 11,
    IDButton_12 = 1u << 12, IDButton_13 = 1u << 13, IDButton_14 = 1u << 14, IDButton_15 = 1u << 15,
    IDButton_16 = 1u << 16, IDButton_17 = 1u << 17, IDButton_18 = 1u << 18, IDButton_19 = 1u << 19,
    IDButton_20 = 1u << 20, IDButton_21 = 1u << 21, IDButton_22 = 1u << 22, IDButton_23 = 1u << 23,
    IDButton_24 = 1u << 24, IDButton_25 = 1u << 25, IDButton_26 = 1u << 26, IDButton_27 = 1u << 27,
    IDButton_28 = 1u << 28, IDButton_29 = 1u << 29, IDButton_30 = 1u << 30, IDButton_31 = 1u << 31,
};

// Hat switches of a game controller.
enum InputDevicePov : int32_t {
    IDPOV_0 = 0,
    IDPOV_1 = 1,
    IDPOV_2 = 2,
};

// Keyboard scan codes (the values the keyboard devices report).
enum InputDeviceKeys : uint32_t {
    IDKey_Escape = 1, IDKey_1 = 2, IDKey_2, IDKey_3, IDKey_4, IDKey_5, IDKey_6, IDKey_7, IDKey_8, IDKey_9,
    IDKey_0 = 11, IDKey_Minus = 12, IDKey_Equals = 13, IDKey_Backspace = 14, IDKey_Tab = 15,
    IDKey_Q = 16, IDKey_W, IDKey_E, IDKey_R, IDKey_T, IDKey_Y, IDKey_U, IDKey_I, IDKey_O, IDKey_P,
    IDKey_LeftBracket = 26, IDKey_RightBracket = 27, IDKey_Enter = 28, IDKey_LeftCtrl = 29,
    IDKey_A = 30, IDKey_S, IDKey_D, IDKey_F, IDKey_G, IDKey_H, IDKey_J, IDKey_K, IDKey_L,
    IDKey_Semicolon = 39, IDKey_Apostrophe = 40, IDKey_Grave = 41, IDKey_LeftShift = 42, IDKey_Backslash = 43,
    IDKey_Z = 44, IDKey_X, IDKey_C, IDKey_V, IDKey_B, IDKey_N, IDKey_M,
    IDKey_Comma = 51, IDKey_Period = 52, IDKey_Slash = 53, IDKey_RightShift = 54, IDKey_Multiply = 55,
    IDKey_LeftAlt = 56, IDKey_Space = 57, IDKey_Capital = 58,
    IDKey_F1 = 59, IDKey_F2, IDKey_F3, IDKey_F4, IDKey_F5, IDKey_F6, IDKey_F7, IDKey_F8, IDKey_F9, IDKey_F10,
    IDKey_Numlock = 69, IDKey_ScrollLock = 70, IDKey_Numpad7 = 71, IDKey_Numpad8 = 72, IDKey_Numpad9 = 73,
    IDKey_Subtract = 74, IDKey_Numpad4 = 75, IDKey_Numpad5 = 76, IDKey_Numpad6 = 77, IDKey_Add = 78,
    IDKey_Numpad1 = 79, IDKey_Numpad2 = 80, IDKey_Numpad3 = 81, IDKey_Numpad0 = 82, IDKey_Decimal = 83,
    IDKey_OEM_102 = 86, IDKey_F11 = 87, IDKey_F12 = 88, IDKey_F13 = 100, IDKey_F14 = 101, IDKey_F15 = 102,
    IDKey_Kana = 112, IDKey_Convert = 121, IDKey_NoConvert = 123, IDKey_Yen = 125, IDKey_NumpadEquals = 141,
    IDKey_PrevTrack = 144, IDKey_At = 145, IDKey_Colon = 146, IDKey_Underline = 147, IDKey_Kanji = 148,
    IDKey_Stop = 149, IDKey_Ax = 150, IDKey_Unlabeled = 151, IDKey_NextTrack = 153, IDKey_NumpadEnter = 156,
    IDKey_RightCtrl = 157, IDKey_Mute = 160, IDKey_Calculator = 161, IDKey_PlayPause = 162,
    IDKey_MediaStop = 164, IDKey_VolumeDown = 174, IDKey_VolumeUp = 176, IDKey_WebHome = 178,
    IDKey_NumpadComma = 179, IDKey_Divide = 181, IDKey_PrintScreen = 183, IDKey_RightAlt = 184,
    IDKey_Pause = 197, IDKey_Home = 199, IDKey_ArrowUp = 200, IDKey_PageUp = 201, IDKey_ArrowLeft = 203,
    IDKey_ArrowRight = 205, IDKey_End = 207, IDKey_ArrowDown = 208, IDKey_PageDown = 209, IDKey_Insert = 210,
    IDKey_Delete = 211, IDKey_LeftWin = 219, IDKey_RightWin = 220, IDKey_AppMenu = 221, IDKey_Power = 222,
    IDKey_Sleep = 223, IDKey_Wake = 227, IDKey_WebSearch = 229, IDKey_WebFavorites = 230,
    IDKey_WebRefresh = 231, IDKey_WebStop = 232, IDKey_WebForward = 233, IDKey_WebBack = 234,
    IDKey_MyComputer = 235, IDKey_Mail = 236, IDKey_MediaSelect = 237, IDKey_Unknown = 255,
};

// A record of n float channels with an in-use mask and an analog mask.
// Channels whose inputMask bit is clear neither store nor give a value.
template <uint32_t N>
class InputRecord {
public:
    static constexpr uint32_t c_channelCount = N;

    InputRecord() { clear(); }

    // index < N and its inputMask bit is set.
    bool testButton(uint32_t index) const { return index < N && (inputMask >> index & 1) != 0; }
    // Bits 0..63 can be set; an index beyond them is ignored.
    void setInputBit(uint32_t index, bool on) { setBit(inputMask, index, on); }
    void setAnalogBit(uint32_t index, bool on) { setBit(analogMask, index, on); }
    // False (and an Error for an index outside the record) when nothing was set.
    bool setInput(int index, float value);
    bool setInput(int index, bool pressed);
    float getInput(int index) const { return testButton(uint32_t(index)) ? values[index] : 0.0f; }
    // In use and above 0.5.
    bool isActive(int index) const { return testButton(uint32_t(index)) && values[index] > 0.5f; }
    // Refills every channel from the map; false (record untouched) for null.
    bool readControlMap(IControlMap* map);

    float values[N];
    uint64_t inputMask;
    uint64_t analogMask;

private:
    void clear();
    static void setBit(uint64_t& mask, uint32_t index, bool on)
    {
        if (index >= 64)
            return;
        if (on)
            mask |= uint64_t(1) << index;
        else
            mask &= ~(uint64_t(1) << index);
    }
    bool store(int index, float value, const char* messagePrefix);
};

class PlayerInput : public InputRecord<55> {};
class GameInput : public InputRecord<47> {};

extern template class InputRecord<55>;
extern template class InputRecord<47>;

// Text forms. Reading takes one word and compares it exactly; unknown words
// give 0 (keys: IDKey_Unknown). Writing gives the name, or "None" for a value
// without one ("IDFNone" for device flags, "IDTUndefined" for device types).
std::ostream& operator<<(std::ostream& out, InputDeviceFlags value);
std::istream& operator>>(std::istream& in, InputDeviceFlags& value);
std::ostream& operator<<(std::ostream& out, InputDeviceType value);
std::istream& operator>>(std::istream& in, InputDeviceType& value);
std::ostream& operator<<(std::ostream& out, InputDeviceAxes value);
std::istream& operator>>(std::istream& in, InputDeviceAxes& value);
std::ostream& operator<<(std::ostream& out, InputDeviceButtons value);
std::istream& operator>>(std::istream& in, InputDeviceButtons& value);
std::ostream& operator<<(std::ostream& out, InputDevicePov value);
std::istream& operator>>(std::istream& in, InputDevicePov& value);
std::ostream& operator<<(std::ostream& out, InputDeviceKeys value);
std::istream& operator>>(std::istream& in, InputDeviceKeys& value);

// Console argument forms: the text forms above. A word that names nothing
// gives the enumeration's default, so parsing never fails.
bool parseInputEnum(const std::string& text, InputDeviceFlags& value);
bool parseInputEnum(const std::string& text, InputDeviceAxes& value);
bool parseInputEnum(const std::string& text, InputDeviceButtons& value);
bool parseInputEnum(const std::string& text, InputDeviceKeys& value);
void formatInputEnum(std::string& out, InputDeviceFlags value);
void formatInputEnum(std::string& out, InputDeviceAxes value);
void formatInputEnum(std::string& out, InputDeviceButtons value);
void formatInputEnum(std::string& out, InputDeviceKeys value);

} // namespace tovi::kov2::io

namespace tovi::kov2 {

#define HALVO_INPUT_CONSOLE_TYPE(Type)                                                                    \
    template <>                                                                                          \
    struct ConsoleType<io::Type> {                                                                       \
        static const char* name() { return #Type; }                                                      \
        static bool parse(const std::string& text, io::Type& value) { return io::parseInputEnum(text, value); } \
        static void format(std::string& out, io::Type value) { io::formatInputEnum(out, value); }        \
    };

HALVO_INPUT_CONSOLE_TYPE(InputDeviceFlags)
HALVO_INPUT_CONSOLE_TYPE(InputDeviceAxes)
HALVO_INPUT_CONSOLE_TYPE(InputDeviceButtons)
HALVO_INPUT_CONSOLE_TYPE(InputDeviceKeys)

#undef HALVO_INPUT_CONSOLE_TYPE

} // namespace tovi::kov2
