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
 * init creates the devices a set of InputDeviceFlags names and writes back
 * the ones it could make:
 *
 *     InputDeviceFlags wanted = InputDeviceFlags(IDFMouse | IDFKeyboard);
 *     io::inputDeviceManager->init(wanted);   // wanted now holds what exists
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

    // Creates the devices of the set. True when all of them exist; otherwise
    // false with the set overwritten by the devices that were created.
    virtual bool init(InputDeviceFlags& devices) = 0;
    // The device the selector names, or null; the manager keeps the reference.
    virtual IInputDevice* getDevice(InputDeviceFlags selector) = 0;
    // The union of the held devices' bits.
    virtual InputDeviceFlags getDevices() = 0;
    // Acquires or gives up every held device of the set; always true.
    virtual bool acquire(InputDeviceFlags devices) = 0;
    virtual bool unacquire(InputDeviceFlags devices) = 0;
    // Samples every device; dt in seconds.
    virtual void update(float dt) = 0;
    // The set the last init produced.
    virtual InputDeviceFlags getInitializedDevices() = 0;

protected:
    ~IInputDeviceManager() = default;
};

// Holds no devices: init succeeds with the caller's set unchanged, every
// query answers none, updates do nothing. The singleton's default class, so
// a process without input hardware (a dedicated server) still starts.
class NullInputDeviceManager final : public RefCounted<IInputDeviceManager> {
public:
    static constexpr uint32_t c_classId = 0xb89556fc;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.InputDeviceManager.Null";

    bool init(InputDeviceFlags&) override { return true; }
    IInputDevice* getDevice(InputDeviceFlags) override { return nullptr; }
    InputDeviceFlags getDevices() override { return IDFNone; }
    bool acquire(InputDeviceFlags) override { return true; }
    bool unacquire(InputDeviceFlags) override { return true; }
    void update(float) override {}
    InputDeviceFlags getInitializedDevices() override { return IDFNone; }
};

extern IInputDeviceManager* inputDeviceManager;

// The manager's device for the selector, or null when there is no manager.
IInputDevice* inputDevice(InputDeviceFlags selector);
// False when there is no such device; a device without axes ignores the call.
bool setInvertAxis(InputDeviceFlags device, InputDeviceAxes axis, bool invert);
bool setAxisScale(InputDeviceFlags device, InputDeviceAxes axis, float scale);

} // namespace tovi::kov2::io
