#include "Engine/Io/ScriptedInput.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::io {

namespace {
constexpr const char* c_scriptedInputSource = "Engine\\Io\\ScriptedInput";
}

ScriptedInputDeviceManager::ScriptedInputDeviceManager() : m_keyboard(new ScriptedKeyboard())
{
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
    DebugMessage(DTInfo, c_scriptedInputSource, __LINE__) << "Input script " << path << ": " << m_spans.size() << " lines";
}

void ScriptedInputDeviceManager::setScript(const platform::InputScript& script)
{
    m_spans.clear();
    for (const platform::InputScriptLine& line : script.getLines()) {
        InputDeviceKeys key{};
        if (!parseInputEnum(line.key, key) || key == IDKey_Unknown) {
            DebugMessage(DTWarning, c_scriptedInputSource, __LINE__) << "Input script: no key is named " << line.key;
            continue;
        }
        m_spans.push_back({line.firstTick, line.lastTick, uint8_t(key)});
    }
}

bool ScriptedInputDeviceManager::init(InputDeviceFlags& devices)
{
    const bool all = (devices & ~IDFKeyboard) == 0;
    devices = InputDeviceFlags(devices & IDFKeyboard);
    m_initialized = devices;
    return all;
}

IInputDevice* ScriptedInputDeviceManager::getDevice(InputDeviceFlags selector)
{
    return selector == IDFKeyboard && (m_initialized & IDFKeyboard) != 0 ? m_keyboard.get() : nullptr;
}

void ScriptedInputDeviceManager::update(float)
{
    std::array<bool, 256> held{};
    for (const KeySpan& span : m_spans)
        if (m_samples >= span.firstTick && m_samples <= span.lastTick)
            held[span.scanCode] = true;
    m_keyboard->setHeld(held);
    ++m_samples;
}

} // namespace tovi::kov2::io
