/*
 * Plays an input script back as the state of a keyboard and a mouse, one sample per update.
 * setScript sorts the script's lines into key, button, axis and text lists, each entry carrying
 * its ticks. update compares those ticks with the sample counter, hands the combined state to the
 * two devices and types the text due. The devices keep the previous sample beside the current one,
 * so a press is seen only in the sample where it begins.
 */
#include "Engine/Io/ScriptedInput.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::io {

namespace {
constexpr const char* c_scriptedInputSource = "Engine\\Io\\ScriptedInput";
}

// Inversion is applied here, at the reading, and so acts on the current sample at once; a new
// scale waits for the next setSample. An axis out of range reads as 0.
float ScriptedMouse::getAxis(uint32_t axis, bool perSecond)
{
    if (axis >= uint32_t(c_axes))
        return 0.0f;
    const float value = perSecond ? m_velocity[axis] : m_delta[axis];
    return m_invert[axis] ? -value : value;
}

void ScriptedMouse::setInvertAxis(uint32_t axis, bool invert)
{
    if (axis < uint32_t(c_axes))
        m_invert[axis] = invert;
}

void ScriptedMouse::setAxisScale(uint32_t axis, float scale)
{
    if (axis < uint32_t(c_axes))
        m_scale[axis] = scale;
}

// As the window's mouse reads: the movement times the scale, and per
// second a thousandth of it over the sample's time.
void ScriptedMouse::setSample(uint32_t buttons, const std::array<float, c_axes>& moved, float seconds)
{
    // The old buttons must move over before m_now is replaced, or wasButtonPressed would have
    // nothing to compare with.
    m_before = m_now;
    m_now = buttons;
    for (int axis = 0; axis < c_axes; ++axis) {
        m_delta[axis] = moved[axis] * m_scale[axis];
        // Guards the division. A movement of 10 at scale 2 over 0.02 seconds gives a delta of 20
        // and a velocity of 20 * 0.001 / 0.02 = 1.
        if (seconds > 0.0f)
            m_velocity[axis] = m_delta[axis] * 0.001f / seconds;
    }
}

ScriptedInputDeviceManager::ScriptedInputDeviceManager()
    : m_keyboard(new ScriptedKeyboard()), m_mouse(new ScriptedMouse())
{
    // No path is the ordinary case without a script and logs nothing; the lists stay empty and
    // every update reports idle devices.
    const std::string path = platform::inputScriptPath();
    if (path.empty())
        return;
    platform::InputScript script;
    std::string error;
    if (!script.load(path, error)) {
        DebugMessage(DTWarning, c_scriptedInputSource, __LINE__) << error;
        return;
    }
    setScript(script);
    DebugMessage(DTInfo, c_scriptedInputSource, __LINE__)
        << "Input script " << path << ": " << script.getLines().size() << " lines";
}

bool ScriptedInputDeviceManager::addMouseLine(const platform::InputScriptLine& line)
{
    // A value marks an axis line, so a button name with a value is refused here and never tried as
    // a button.
    if (line.hasValue) {
        InputDeviceAxes axis{};
        if (!parseInputEnum(line.key, axis) || axis >= ScriptedMouse::c_axes)
            return false;
        m_axes.push_back({line.firstTick, line.lastTick, int(axis), line.value});
        return true;
    }
    InputDeviceButtons button{};
    // rfind from position 0 can match only at the start, which makes this a prefix test. The
    // parsed number serves as the bit mask itself.
    if (line.key.rfind("IDButton_", 0) != 0 || !parseInputEnum(line.key, button))
        return false;
    m_buttons.push_back({line.firstTick, line.lastTick, uint32_t(button)});
    return true;
}

void ScriptedInputDeviceManager::setScript(const platform::InputScript& script)
{
    // The sample counter is not reset: the ticks of a replacement script still count from the
    // manager's first update.
    m_spans.clear();
    m_buttons.clear();
    m_axes.clear();
    m_texts.clear();
    for (const platform::InputScriptLine& line : script.getLines()) {
        if (line.key == platform::c_inputScriptText) {
            m_texts.push_back({line.firstTick, line.text});
            continue;
        }
        InputDeviceKeys key{};
        // A key line carries no value. Whatever fails here, IDKey_Unknown included, is tried as a
        // mouse line next.
        if (!line.hasValue && parseInputEnum(line.key, key) && key != IDKey_Unknown) {
            m_spans.push_back({line.firstTick, line.lastTick, uint8_t(key)});
            continue;
        }
        if (!addMouseLine(line))
            DebugMessage(DTWarning, c_scriptedInputSource, __LINE__)
                << "Input script: no key, mouse button or mouse axis is named " << line.key;
    }
}

bool ScriptedInputDeviceManager::init(InputDeviceFlags& devices)
{
    // Asking for more than these two returns false but still sets up those that can be made;
    // devices comes back holding just them, and getDevice answers for no others.
    const InputDeviceFlags made = InputDeviceFlags(IDFKeyboard | IDFMouse);
    const bool all = (devices & ~made) == 0;
    devices = InputDeviceFlags(devices & made);
    m_initialized = devices;
    return all;
}

IInputDevice* ScriptedInputDeviceManager::getDevice(InputDeviceFlags selector)
{
    // The selector must be exactly one device; both flags together give null.
    if (selector == IDFKeyboard && (m_initialized & IDFKeyboard) != 0)
        return m_keyboard.get();
    if (selector == IDFMouse && (m_initialized & IDFMouse) != 0)
        return m_mouse.get();
    return nullptr;
}

// One character of each text a sample, from the text's tick on.
void ScriptedInputDeviceManager::typeText()
{
    if (m_textSink == nullptr)
        return;
    // The first test keeps the unsigned difference from wrapping. "abc" from tick 10 types a, b
    // and c at samples 10, 11 and 12.
    for (const TextSpan& span : m_texts)
        if (m_samples >= span.firstTick && m_samples - span.firstTick < span.text.size())
            m_textSink(span.text[m_samples - span.firstTick]);
}

void ScriptedInputDeviceManager::update(float dt)
{
    // Built from nothing each time, so a key is released once no span covers the sample. Both ends
    // count: ticks 5 to 5 hold for one sample.
    std::array<bool, 256> held{};
    for (const KeySpan& span : m_spans)
        if (m_samples >= span.firstTick && m_samples <= span.lastTick)
            held[span.scanCode] = true;
    m_keyboard->setHeld(held);
    uint32_t buttons = 0;
    for (const ButtonSpan& span : m_buttons)
        if (m_samples >= span.firstTick && m_samples <= span.lastTick)
            buttons |= span.mask;
    std::array<float, ScriptedMouse::c_axes> moved{};
    // Overlapping lines on one axis add up, where overlapping keys and buttons merely merge.
    for (const AxisSpan& span : m_axes)
        if (m_samples >= span.firstTick && m_samples <= span.lastTick)
            moved[size_t(span.axis)] += span.value;
    m_mouse->setSample(buttons, moved, dt);
    typeText();
    // Advanced last, so that keys, mouse and text of one update all belong to the same tick.
    ++m_samples;
}

} // namespace tovi::kov2::io
