/*
 * Fills input records from a control map and converts the input enumerations to and from text. In
 * a record, the inputMask bit decides whether a channel accepts a value, so readControlMap sets
 * that bit before it stores. The text half rests on name tables plus a parser for numbered names;
 * the stream operators use these, and the console functions at the end run through the stream
 * operators. Lookups leave their output alone when nothing matches, so each reader presets the
 * default it wants for an unknown word.
 */
#include "Engine/Io/Input.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/ControlMap.h"

namespace tovi::kov2::io {

// --- records -------------------------------------------------------------------

template <uint32_t N>
void InputRecord<N>::clear()
{
    for (float& v : values)
        v = 0.0f;
    // With both masks at zero no channel is in use, so testButton is false for each index until a
    // bit is set again.
    inputMask = 0;
    analogMask = 0;
}

template <uint32_t N>
bool InputRecord<N>::store(int index, float value, const char* messagePrefix)
{
    // This test only reports. The rejection comes from testButton below, where a negative index
    // turns into a large unsigned one: -1 becomes 4294967295, which is not below N.
    if (index < 0 || uint32_t(index) >= N)
        DebugMessage(DTError, "engine\\io\\Input", __LINE__, "")
            << messagePrefix << "setInput out of range: " << index << ". Max is: " << N;
    if (!testButton(uint32_t(index)))
        return false;
    values[index] = value;
    return true;
}

template <uint32_t N>
bool InputRecord<N>::setInput(int index, float value)
{
    return store(index, value, "1 ");
}

template <uint32_t N>
bool InputRecord<N>::setInput(int index, bool pressed)
{
    return store(index, pressed ? 1.0f : 0.0f, "2 ");
}

template <uint32_t N>
bool InputRecord<N>::readControlMap(IControlMap* map)
{
    if (map == nullptr)
        return false;
    // Starting from an empty record keeps channels the map does not bind at 0 and out of use,
    // instead of holding values from the previous sample.
    clear();
    for (uint32_t i = 0; i < N; ++i) {
        int input = int(i);
        if (map->hasTriggerMapping(input)) {
            // The bit has to be set before setInput, which refuses a channel whose bit is clear.
            setInputBit(i, true);
            setAnalogBit(i, false);
            setInput(input, map->isTriggered(input) ? 1.0f : 0.0f);
        }
        // An input with both kinds ends with the axis value.
        if (map->hasAxisMapping(input)) {
            setInputBit(i, true);
            setInput(input, map->getAxisValue(input));
            // For an input with both mappings this also replaces the false set in the trigger
            // branch, so the analog bit describes the axis value that was kept.
            setAnalogBit(i, map->isAnalog(input));
        }
    }
    return true;
}

// The member templates are defined only in this file and the header declares these two sizes
// extern, so a record of another size needs its own instantiation here.
template class InputRecord<55>;
template class InputRecord<47>;

// --- text forms ------------------------------------------------------------------

namespace {

// One row of a name table. Values are held as uint32_t so that signed and unsigned enumerations
// can share the lookups; IDFAll, which is -1, therefore appears as 0xffffffff.
struct NamedValue {
    const char* name;
    uint32_t value;
};

constexpr NamedValue c_deviceFlagNames[] = {
    {"IDFNone", 0},
    {"IDFMouse", 1},
    {"IDFKeyboard", 2},
    {"IDFGameController_0", 4},
    {"IDFGameController_1", 8},
    {"IDFGameController_2", 16},
    {"IDFGameController_3", 32},
    {"IDFGameController_4", 64},
    {"IDFGameController_5", 128},
    {"IDFGameController_6", 256},
    {"IDFGameController_7", 512},
    {"IDFAll", 0xffffffffu},
};

constexpr NamedValue c_deviceTypeNames[] = {
    {"IDTUndefined", 0},
    {"IDTMouse", 1},
    {"IDTGameController", 2},
    {"IDTKeyboard", 3},
};

constexpr NamedValue c_povNames[] = {
    {"IDPOV_0", 0},
    {"IDPOV_1", 1},
    {"IDPOV_2", 2},
};

// The numbers repeat those of InputDeviceKeys in the header, and the two must be changed together.
// They have gaps, for example from 88 for F12 to 100 for F13, so a code cannot be computed from a
// neighbouring one.
constexpr NamedValue c_keyNames[] = {
    {"IDKey_Escape", 1}, {"IDKey_1", 2}, {"IDKey_2", 3}, {"IDKey_3", 4}, {"IDKey_4", 5}, {"IDKey_5", 6},
    {"IDKey_6", 7}, {"IDKey_7", 8}, {"IDKey_8", 9}, {"IDKey_9", 10}, {"IDKey_0", 11}, {"IDKey_Minus", 12},
    {"IDKey_Equals", 13}, {"IDKey_Backspace", 14}, {"IDKey_Tab", 15}, {"IDKey_Q", 16}, {"IDKey_W", 17},
    {"IDKey_E", 18}, {"IDKey_R", 19}, {"IDKey_T", 20}, {"IDKey_Y", 21}, {"IDKey_U", 22}, {"IDKey_I", 23},
    {"IDKey_O", 24}, {"IDKey_P", 25}, {"IDKey_LeftBracket", 26}, {"IDKey_RightBracket", 27},
    {"IDKey_Enter", 28}, {"IDKey_LeftCtrl", 29}, {"IDKey_A", 30}, {"IDKey_S", 31}, {"IDKey_D", 32},
    {"IDKey_F", 33}, {"IDKey_G", 34}, {"IDKey_H", 35}, {"IDKey_J", 36}, {"IDKey_K", 37}, {"IDKey_L", 38},
    {"IDKey_Semicolon", 39}, {"IDKey_Apostrophe", 40}, {"IDKey_Grave", 41}, {"IDKey_LeftShift", 42},
    {"IDKey_Backslash", 43}, {"IDKey_Z", 44}, {"IDKey_X", 45}, {"IDKey_C", 46}, {"IDKey_V", 47},
    {"IDKey_B", 48}, {"IDKey_N", 49}, {"IDKey_M", 50}, {"IDKey_Comma", 51}, {"IDKey_Period", 52},
    {"IDKey_Slash", 53}, {"IDKey_RightShift", 54}, {"IDKey_Multiply", 55}, {"IDKey_LeftAlt", 56},
    {"IDKey_Space", 57}, {"IDKey_Capital", 58}, {"IDKey_F1", 59}, {"IDKey_F2", 60}, {"IDKey_F3", 61},
    {"IDKey_F4", 62}, {"IDKey_F5", 63}, {"IDKey_F6", 64}, {"IDKey_F7", 65}, {"IDKey_F8", 66},
    {"IDKey_F9", 67}, {"IDKey_F10", 68}, {"IDKey_Numlock", 69}, {"IDKey_ScrollLock", 70},
    {"IDKey_Numpad7", 71}, {"IDKey_Numpad8", 72}, {"IDKey_Numpad9", 73}, {"IDKey_Subtract", 74},
    {"IDKey_Numpad4", 75}, {"IDKey_Numpad5", 76}, {"IDKey_Numpad6", 77}, {"IDKey_Add", 78},
    {"IDKey_Numpad1", 79}, {"IDKey_Numpad2", 80}, {"IDKey_Numpad3", 81}, {"IDKey_Numpad0", 82},
    {"IDKey_Decimal", 83}, {"IDKey_OEM_102", 86}, {"IDKey_F11", 87}, {"IDKey_F12", 88}, {"IDKey_F13", 100},
    {"IDKey_F14", 101}, {"IDKey_F15", 102}, {"IDKey_Kana", 112}, {"IDKey_Convert", 121},
    {"IDKey_NoConvert", 123}, {"IDKey_Yen", 125}, {"IDKey_NumpadEquals", 141}, {"IDKey_PrevTrack", 144},
    {"IDKey_At", 145}, {"IDKey_Colon", 146}, {"IDKey_Underline", 147}, {"IDKey_Kanji", 148},
    {"IDKey_Stop", 149}, {"IDKey_Ax", 150}, {"IDKey_Unlabeled", 151}, {"IDKey_NextTrack", 153},
    {"IDKey_NumpadEnter", 156}, {"IDKey_RightCtrl", 157}, {"IDKey_Mute", 160}, {"IDKey_Calculator", 161},
    {"IDKey_PlayPause", 162}, {"IDKey_MediaStop", 164}, {"IDKey_VolumeDown", 174}, {"IDKey_VolumeUp", 176},
    {"IDKey_WebHome", 178}, {"IDKey_NumpadComma", 179}, {"IDKey_Divide", 181}, {"IDKey_PrintScreen", 183},
    {"IDKey_RightAlt", 184}, {"IDKey_Pause", 197}, {"IDKey_Home", 199}, {"IDKey_ArrowUp", 200},
    {"IDKey_PageUp", 201}, {"IDKey_ArrowLeft", 203}, {"IDKey_ArrowRight", 205}, {"IDKey_End", 207},
    {"IDKey_ArrowDown", 208}, {"IDKey_PageDown", 209}, {"IDKey_Insert", 210}, {"IDKey_Delete", 211},
    {"IDKey_LeftWin", 219}, {"IDKey_RightWin", 220}, {"IDKey_AppMenu", 221}, {"IDKey_Power", 222},
    {"IDKey_Sleep", 223}, {"IDKey_Wake", 227}, {"IDKey_WebSearch", 229}, {"IDKey_WebFavorites", 230},
    {"IDKey_WebRefresh", 231}, {"IDKey_WebStop", 232}, {"IDKey_WebForward", 233}, {"IDKey_WebBack", 234},
    {"IDKey_MyComputer", 235}, {"IDKey_Mail", 236}, {"IDKey_MediaSelect", 237}, {"IDKey_Unknown", 255},
};
// Adding or removing a key name means updating this count as well, or the build stops.
static_assert(sizeof c_keyNames / sizeof c_keyNames[0] == 143);

template <size_t Count>
bool findValue(const NamedValue (&table)[Count], const std::string& word, uint32_t& value)
{
    for (const NamedValue& e : table) {
        if (word == e.name) {
            value = e.value;
            return true;
        }
    }
    return false;
}

template <size_t Count>
const char* findName(const NamedValue (&table)[Count], uint32_t value)
{
    for (const NamedValue& e : table)
        if (e.value == value)
            return e.name;
    return nullptr;
}

// "Prefix" followed by a decimal number below limit, without sign or leading zeros.
bool parseNumbered(const std::string& word, const char* prefix, uint32_t limit, uint32_t& number)
{
    std::string p(prefix);
    // A word that is just the prefix is refused here, so digits below holds at least one
    // character.
    if (word.size() <= p.size() || word.compare(0, p.size(), p) != 0)
        return false;
    std::string digits = word.substr(p.size());
    // Two digits at most keep n below 100, so the sum cannot overflow. With the prefix "IDAxis_",
    // "IDAxis_12" gives 1 * 10 + 2 = 12, while "IDAxis_07" is refused for its leading zero.
    if (digits.size() > 2 || (digits.size() > 1 && digits[0] == '0'))
        return false;
    uint32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + uint32_t(c - '0');
    }
    if (n >= limit)
        return false;
    number = n;
    return true;
}

std::string readWord(std::istream& in)
{
    // Extraction skips leading white space and stops at the next. At the end of the input the word
    // stays empty, matches no name, and the caller's default applies.
    std::string word;
    in >> word;
    return word;
}

} // namespace

std::ostream& operator<<(std::ostream& out, InputDeviceFlags value)
{
    // Only single flags, IDFNone and IDFAll have rows. A combination such as 3, mouse with
    // keyboard, is written as "IDFNone".
    const char* name = findName(c_deviceFlagNames, uint32_t(value));
    return out << (name != nullptr ? name : "IDFNone");
}

std::istream& operator>>(std::istream& in, InputDeviceFlags& value)
{
    uint32_t v = 0;
    findValue(c_deviceFlagNames, readWord(in), v);
    value = InputDeviceFlags(int32_t(v));
    return in;
}

std::ostream& operator<<(std::ostream& out, InputDeviceType value)
{
    const char* name = findName(c_deviceTypeNames, uint32_t(value));
    return out << (name != nullptr ? name : "IDTUndefined");
}

std::istream& operator>>(std::istream& in, InputDeviceType& value)
{
    uint32_t v = 0;
    findValue(c_deviceTypeNames, readWord(in), v);
    value = InputDeviceType(int32_t(v));
    return in;
}

std::ostream& operator<<(std::ostream& out, InputDeviceAxes value)
{
    if (value >= 0 && value < 16)
        return out << "IDAxis_" << int(value);
    return out << "None";
}

std::istream& operator>>(std::istream& in, InputDeviceAxes& value)
{
    // An unknown word leaves 0, which is also IDAxis_0. The "None" written for an axis outside 0
    // to 15 thus reads back as axis 0.
    uint32_t n = 0;
    parseNumbered(readWord(in), "IDAxis_", 16, n);
    value = InputDeviceAxes(n);
    return in;
}

std::ostream& operator<<(std::ostream& out, InputDeviceButtons value)
{
    uint32_t v = uint32_t(value);
    // Only a single-bit mask has a name.
    if (v != 0 && (v & (v - 1)) == 0) {
        int n = 0;
        while ((v >> n) != 1)
            ++n;
        return out << "IDButton_" << n;
    }
    return out << "None";
}

std::istream& operator>>(std::istream& in, InputDeviceButtons& value)
{
    uint32_t n = 0;
    // The result must be kept, since n is 0 both for "IDButton_0" and for an unknown word; the
    // first gives mask 1, the second mask 0.
    bool named = parseNumbered(readWord(in), "IDButton_", 32, n);
    value = InputDeviceButtons(named ? 1u << n : 0u);
    return in;
}

std::ostream& operator<<(std::ostream& out, InputDevicePov value)
{
    const char* name = findName(c_povNames, uint32_t(value));
    return out << (name != nullptr ? name : "None");
}

std::istream& operator>>(std::istream& in, InputDevicePov& value)
{
    uint32_t v = 0;
    findValue(c_povNames, readWord(in), v);
    value = InputDevicePov(int32_t(v));
    return in;
}

std::ostream& operator<<(std::ostream& out, InputDeviceKeys value)
{
    const char* name = findName(c_keyNames, uint32_t(value));
    return out << (name != nullptr ? name : "None");
}

std::istream& operator>>(std::istream& in, InputDeviceKeys& value)
{
    std::string word = readWord(in);
    // Keys default to IDKey_Unknown, not 0, so "None" reads back as 255.
    uint32_t v = IDKey_Unknown;
    uint32_t f = 0;
    // "IDKey_f1".."IDKey_f15" are accepted for the function keys.
    if (!findValue(c_keyNames, word, v) && parseNumbered(word, "IDKey_f", 16, f) && f >= 1)
        findValue(c_keyNames, "IDKey_F" + std::to_string(f), v);
    value = InputDeviceKeys(v);
    return in;
}

namespace {

template <class E>
bool parseThroughStream(const std::string& text, E& value)
{
    std::istringstream in(text);
    in >> value;
    return true;
}

template <class E>
void formatThroughStream(std::string& out, E value)
{
    std::ostringstream text;
    text << value;
    // The text is appended, so whatever out already holds is kept.
    out += text.str();
}

} // namespace

bool parseInputEnum(const std::string& text, InputDeviceFlags& value) { return parseThroughStream(text, value); }
bool parseInputEnum(const std::string& text, InputDeviceAxes& value) { return parseThroughStream(text, value); }
bool parseInputEnum(const std::string& text, InputDeviceButtons& value) { return parseThroughStream(text, value); }
bool parseInputEnum(const std::string& text, InputDeviceKeys& value) { return parseThroughStream(text, value); }
void formatInputEnum(std::string& out, InputDeviceFlags value) { formatThroughStream(out, value); }
void formatInputEnum(std::string& out, InputDeviceAxes value) { formatThroughStream(out, value); }
void formatInputEnum(std::string& out, InputDeviceButtons value) { formatThroughStream(out, value); }
void formatInputEnum(std::string& out, InputDeviceKeys value) { formatThroughStream(out, value); }

} // namespace tovi::kov2::io
