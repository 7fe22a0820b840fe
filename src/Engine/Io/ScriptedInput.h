/*
 * The input device manager of a client driven by a script: a keyboard and a
 * mouse whose keys, buttons and axes read as the platform's input script
 * (HALVO_INPUT_SCRIPT) says, sample by sample, and typed text handed to a
 * sink one character a sample. Every update is one input sample, so tick n
 * of the script is the (n+1)-th sample the threaded input takes. The
 * start-up chooses this manager over the others when the variable names a
 * file, with or without a display; control maps, the threaded input and the
 * menus then run as they would with real devices.
 *
 *     ScriptedInputDeviceManager manager;          // reads the script named by the variable
 *     manager.setScript(script);                   // or a script of the caller's (tests)
 *     manager.setTextSink(&writeTypedChar);        // where TEXT lines type
 *     manager.update(dt);                          // the next sample
 *     manager.getDevice(IDFKeyboard)->isKeyDown(IDKey_W);
 *     queryInterfaceAs<IAnalogInputDevice>(manager.getDevice(IDFMouse))->getAxis(IDAxis_0, false);
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

// An axis line's value is the axis' reading (its movement) in each sample
// it covers, scaled and inverted as set; buttons are held over their lines.
class ScriptedMouse final : public RefCounted<IInputDevice, IAnalogInputDevice> {
public:
    static constexpr int c_axes = 3; // x, y and the wheel

    InputDeviceType getType() override { return IDTMouse; }
    bool isKeyDown(uint32_t) override { return false; }
    bool wasKeyPressed(uint32_t) override { return false; }
    bool isButtonDown(uint32_t buttons) override { return (m_now & buttons) != 0; }
    bool wasButtonPressed(uint32_t buttons) override { return (m_now & buttons) != 0 && (m_before & buttons) == 0; }
    float getAxis(uint32_t axis, bool perSecond) override;
    int32_t getPov(uint32_t) override { return -1; }
    void setInvertAxis(uint32_t axis, bool invert) override;
    void setAxisScale(uint32_t axis, float scale) override;
    // The next sample; with 0 seconds the per-second readings stay as they were.
    void setSample(uint32_t buttons, const std::array<float, c_axes>& moved, float seconds);

private:
    uint32_t m_now = 0;
    uint32_t m_before = 0;
    std::array<float, c_axes> m_delta{};
    std::array<float, c_axes> m_velocity{};
    std::array<float, c_axes> m_scale{1.0f, 1.0f, 1.0f};
    std::array<bool, c_axes> m_invert{};
};

class ScriptedInputDeviceManager final : public RefCounted<IInputDeviceManager> {
public:
    static constexpr uint32_t c_classId = 0xb89556fd;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.InputDeviceManager.Scripted";

    using TextSink = void (*)(char character);

    // Loads the script the environment names; a bad one is logged and leaves the devices idle.
    ScriptedInputDeviceManager();
    // Replaces the script; names no key, button or mouse axis has are logged and ignored.
    void setScript(const platform::InputScript& script);
    // Receives the characters of TEXT lines; none are typed without one.
    void setTextSink(TextSink sink) { m_textSink = sink; }

    // Only the keyboard and the mouse can be made.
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
    struct ButtonSpan {
        uint32_t firstTick;
        uint32_t lastTick;
        uint32_t mask;
    };
    struct AxisSpan {
        uint32_t firstTick;
        uint32_t lastTick;
        int axis;
        float value;
    };
    struct TextSpan {
        uint32_t firstTick;
        std::string text;
    };

    // A line naming a mouse button or axis; false when the name is neither.
    bool addMouseLine(const platform::InputScriptLine& line);
    void typeText();

    std::vector<KeySpan> m_spans;
    std::vector<ButtonSpan> m_buttons;
    std::vector<AxisSpan> m_axes;
    std::vector<TextSpan> m_texts;
    RefPtr<ScriptedKeyboard> m_keyboard;
    RefPtr<ScriptedMouse> m_mouse;
    TextSink m_textSink = nullptr;
    // The devices answer before any init: a headless start-up may never call it.
    InputDeviceFlags m_initialized = InputDeviceFlags(IDFKeyboard | IDFMouse);
    uint32_t m_samples = 0;
};

} // namespace tovi::kov2::io
