// Console commands of the objects InputDevices (axis inversion and scale of
// the devices) and ControlMap (building control maps from scripts: "create"
// selects or makes the active map, the add commands extend it).

#include <string>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/IoConsoleMethods.h"

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::io;

ConsoleObjectScope s_inputDevicesScope("InputDevices", c_fullAccess);

auto s_setInvertAxis = consoleCommand(ioConsoleMethods(), "setInvertAxis",
                                      [](InputDeviceFlags device, InputDeviceAxes axis, bool invert) {
                                          return io::setInvertAxis(device, axis, invert);
                                      });
auto s_setAxisScale = consoleCommand(ioConsoleMethods(), "setAxisScale",
                                     [](InputDeviceFlags device, InputDeviceAxes axis, float scale) {
                                         return io::setAxisScale(device, axis, scale);
                                     });

ConsoleObjectScope s_controlMapScope("ControlMap", c_fullAccess);

IControlMapManager* manager() { return controlMapManager; }

// The manager's commands work while it exists; the rest need an active map.
auto s_create = consoleInstanceCommand(ioConsoleMethods(), "create", &manager,
                                       [](IControlMapManager& m, const std::string& name) { m.create(name); });
auto s_deleteControlMap = consoleInstanceCommand(ioConsoleMethods(), "deleteControlMap", &manager,
                                                 [](IControlMapManager& m, const std::string& name) {
                                                     m.removeByName(name);
                                                 });
auto s_setButtonRiseTime = consoleInstanceCommand(ioConsoleMethods(), "setButtonRiseTime", &activeControlMap,
                                                  [](IControlMap& m, float seconds) { m.setButtonRiseTime(seconds); });
auto s_setButtonFallTime = consoleInstanceCommand(ioConsoleMethods(), "setButtonFallTime", &activeControlMap,
                                                  [](IControlMap& m, float seconds) { m.setButtonFallTime(seconds); });
auto s_addAxisToAxisMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addAxisToAxisMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags device, InputDeviceAxes axis, bool invert, bool secondary) {
        m.addAxisToAxisMapping(input, device, axis, invert, secondary);
    },
    consoleDefaults(false));
auto s_addButtonsToAxisMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addButtonsToAxisMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags device, InputDeviceButtons plus, InputDeviceButtons minus,
       bool secondary) { m.addButtonsToAxisMapping(input, device, plus, minus, secondary); },
    consoleDefaults(false));
auto s_addKeyAndButtonToAxisMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addKeyAndButtonToAxisMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags keyDevice, InputDeviceKeys key, InputDeviceFlags buttonDevice,
       InputDeviceButtons button,
       bool secondary) { m.addKeyAndButtonToAxisMapping(input, keyDevice, key, buttonDevice, button, secondary); },
    consoleDefaults(false));
auto s_addButtonAndKeyToAxisMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addButtonAndKeyToAxisMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags buttonDevice, InputDeviceButtons button, InputDeviceFlags keyDevice,
       InputDeviceKeys key,
       bool secondary) { m.addButtonAndKeyToAxisMapping(input, buttonDevice, button, keyDevice, key, secondary); },
    consoleDefaults(false));
auto s_addKeysToAxisMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addKeysToAxisMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags device, InputDeviceKeys plus, InputDeviceKeys minus,
       bool secondary) { m.addKeysToAxisMapping(input, device, plus, minus, secondary); },
    consoleDefaults(false));
auto s_addButtonToTriggerMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addButtonToTriggerMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags device, InputDeviceButtons button, float mode, bool secondary) {
        m.addButtonToTriggerMapping(input, device, button, mode, secondary);
    },
    consoleDefaults(false));
// Spelled with a capital A; lookup ignores case, so scripts write addKeyToTriggerMapping.
auto s_addKeyToTriggerMapping = consoleInstanceCommand(
    ioConsoleMethods(), "AddKeyToTriggerMapping", &activeControlMap,
    [](IControlMap& m, int input, InputDeviceFlags device, InputDeviceKeys key, float mode, bool secondary) {
        m.addKeyToTriggerMapping(input, device, key, mode, secondary);
    },
    consoleDefaults(false));
auto s_addAxisToTriggerMapping = consoleInstanceCommand(
    ioConsoleMethods(), "addAxisToTriggerMapping", &activeControlMap,
    [](IControlMap& m, int plusInput, int minusInput, InputDeviceFlags device, InputDeviceAxes axis, bool secondary) {
        m.addAxisToTriggerMapping(plusInput, minusInput, device, axis, secondary, 0.0f, 0.0f);
    },
    consoleDefaults(false));

} // namespace
