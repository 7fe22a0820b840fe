/*
 * The input device manager of a headless client driven by a script: one
 * keyboard whose keys are held as the platform's input script
 * (HALVO_INPUT_SCRIPT) says, sample by sample. Every update is one input
 * sample, so tick n of the script is the (n+1)-th sample the threaded input
 * takes. The start-up chooses this manager instead of the null one when the
 * variable names a file; control maps and the threaded input then run as
 * they would on a client with a real keyboard.
 *
 *     ScriptedInputDeviceManager manager;          // reads the script named by the variable
 *     manager.setScript(script);                   // or a script of the caller's (tests)
 *     manager.update(dt);                          // the next sample
 *     manager.getDevice(IDFKeyboard)->isKeyDown(IDKey_W);
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/InputDevice.h"
#include "Platform/PlatformInputScript.h"

namespace tovi::kov2::io {

class ScriptedKeyboard final : public RefCounted<IInputDevice> {
public:
    InputDeviceType getType() override { return IDTKeyboard; }
    bool isKeyDown(uint32_t scanCode) override { return m_now[scanCode & 0xff]; }
    bool wasKeyPressed(uint32_t scanCode) override { return m_now[scanCode & 0xff] && !m_before[scanCode & 0xff]; }
    // The next sample: the held keys become the previous ones.
    void setHeld(const std::array<bool, 256>& held)
    {
        m_before = m_now;
        m_now = held;
    }

private:
    std::array<bool, 256> m_now{};
    std::array<bool, 256> m_before{};
};

class ScriptedInputDeviceManager final : public RefCounted<IInputDeviceManager> {
public:
    static constexpr uint32_t c_classId = 0xb89556fd;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.InputDeviceManager.Scripted";

    // Loads the script the environment names; a bad one is logged and leaves the keyboard idle.
    ScriptedInputDeviceManager();
    // Replaces the script; key names no key has are logged and ignored.
    void setScript(const platform::InputScript& script);

    // Only the keyboard can be made.
    bool init(InputDeviceFlags& devices) override;
    IInputDevice* getDevice(InputDeviceFlags selector) override;
    InputDeviceFlags getDevices() override { return m_initialized; }
    bool acquire(InputDeviceFlags) override { return true; }
    bool unacquire(InputDeviceFlags) override { return true; }
    void update(float dt) override;
    InputDeviceFlags getInitializedDevices() override { return m_initialized; }
    // Samples taken so far.
    uint32_t getSampleCount() const { return m_samples; }

private:
    struct KeySpan {
        uint32_t firstTick;
        uint32_t lastTick;
        uint8_t scanCode;
    };

    std::vector<KeySpan> m_spans;
    RefPtr<ScriptedKeyboard> m_keyboard;
    // The keyboard answers before any init: a headless start-up may never call it.
    InputDeviceFlags m_initialized = IDFKeyboard;
    uint32_t m_samples = 0;
};

} // namespace tovi::kov2::io
