/*
 * Input devices as the control maps see them.
 *
 * The input device manager (singleton "InputDeviceManager", reached through
 * io::inputDeviceManager) samples all devices in update() and hands out each
 * device by its InputDeviceFlags selector. Every device reports its kind and
 * answers key queries (only the keyboard has keys); the mouse and the game
 * controllers also answer IAnalogInputDevice for buttons, axes and hat
 * switches. "Was pressed" means held in the current sample and not in the
 * previous one, so the manager's update must come before the control maps'.
 *
 * The null manager stands in until a real one is chosen: it has no devices.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Io/Input.h"

namespace tovi::kov2::io {

class IInputDevice : public IBase {
public:
    static constexpr uint32_t c_iid = 0x547702fe;

    virtual InputDeviceType getType() = 0;
    // Scan code, low 8 bits used; false on devices without keys.
    virtual bool isKeyDown(uint32_t scanCode) = 0;
    virtual bool wasKeyPressed(uint32_t scanCode) = 0;

protected:
    ~IInputDevice() = default;
};

class IAnalogInputDevice : public IBase {
public:
    static constexpr uint32_t c_iid = 0x5c6228fe;

    // Any button of the mask held now.
    virtual bool isButtonDown(uint32_t buttons) = 0;
    // A button of the mask held now and not in the previous sample.
    virtual bool wasButtonPressed(uint32_t buttons) = 0;
    // Scaled and inverted reading; for the mouse perSecond gives movement per second.
    virtual float getAxis(uint32_t axis, bool perSecond) = 0;
    // Hundredths of a degree, -1 when centred or absent.
    virtual int32_t getPov(uint32_t index) = 0;
    virtual void setInvertAxis(uint32_t axis, bool invert) = 0;
    virtual void setAxisScale(uint32_t axis, float scale) = 0;

protected:
    ~IAnalogInputDevice() = default;
};

class IInputDeviceManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0x547701fe;

    // The device the selector names, or null; the manager keeps the reference.
    virtual IInputDevice* getDevice(InputDeviceFlags selector) = 0;
    // Samples every device; dt in seconds.
    virtual void update(float dt) = 0;

protected:
    ~IInputDeviceManager() = default;
};

// Has no devices and ignores updates.
class NullInputDeviceManager : public RefCounted<IInputDeviceManager> {
public:
    static constexpr uint32_t c_classId = 0xb89556fc;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.InputDeviceManager.Null";

    IInputDevice* getDevice(InputDeviceFlags) override { return nullptr; }
    void update(float) override {}
};

extern IInputDeviceManager* inputDeviceManager;

// The manager's device for the selector, or null when there is no manager.
IInputDevice* inputDevice(InputDeviceFlags selector);
// False when there is no such device; a device without axes ignores the call.
bool setInvertAxis(InputDeviceFlags device, InputDeviceAxes axis, bool invert);
bool setAxisScale(InputDeviceFlags device, InputDeviceAxes axis, float scale);

} // namespace tovi::kov2::io
