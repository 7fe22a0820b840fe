/*
 * Looks up a device through the global manager pointer and forwards axis settings to it; without a
 * manager or a matching device the setters change nothing and return false.
 */
#include "Engine/Io/InputDevice.h"

namespace tovi::kov2::io {

IInputDeviceManager* inputDeviceManager = nullptr;

IInputDevice* inputDevice(InputDeviceFlags selector)
{
    return inputDeviceManager != nullptr ? inputDeviceManager->getDevice(selector) : nullptr;
}

bool setInvertAxis(InputDeviceFlags device, InputDeviceAxes axis, bool invert)
{
    IInputDevice* d = inputDevice(device);
    if (d == nullptr)
        return false;
    if (auto* analog = queryInterfaceAs<IAnalogInputDevice>(d))
        analog->setInvertAxis(uint32_t(axis), invert);
    // True says that the device exists, not that it has axes to change.
    return true;
}

bool setAxisScale(InputDeviceFlags device, InputDeviceAxes axis, float scale)
{
    IInputDevice* d = inputDevice(device);
    if (d == nullptr)
        return false;
    if (auto* analog = queryInterfaceAs<IAnalogInputDevice>(d))
        analog->setAxisScale(uint32_t(axis), scale);
    return true;
}

} // namespace tovi::kov2::io
