/*
 * Turns the platform's video events into keyboard, mouse and game controller states that are
 * polled once per update. The manager registers itself as the input handler, and handleEvent
 * passes each event to the matching device, if there is one. Devices only collect between updates;
 * their update then publishes a new current state and clears what was collected. A press is
 * latched as well as held, so one that begins and ends between two updates is still seen once.
 * Events therefore have to be delivered before the update that should show them.
 */
#include "Engine/IoInputDX8/SDLInputDevices.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Platform/Video/PlatformInput.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::kov2::io {

namespace {

const char* const c_sdlInputDevicesSource = "Engine\\IoInputDX8\\InputDeviceManager";
// Brings the stored axis range of -1000 to 1000 to -1.0 to 1.0.
constexpr float c_axisScale = 0.001f;
constexpr int32_t c_axisRange = 1000;
// SDL hat bits.
constexpr int32_t c_hatUp = 1, c_hatRight = 2, c_hatDown = 4, c_hatLeft = 8;

// The angle is in hundredths of a degree, clockwise from up: up and right, 1 | 2 = 3, gives 4500.
// A centred hat (0) and opposite directions together give -1.
int32_t toPov(int32_t hatBits)
{
    switch (hatBits) {
    case c_hatUp: return 0;
    case c_hatUp | c_hatRight: return 4500;
    case c_hatRight: return 9000;
    case c_hatDown | c_hatRight: return 13500;
    case c_hatDown: return 18000;
    case c_hatDown | c_hatLeft: return 22500;
    case c_hatLeft: return 27000;
    case c_hatUp | c_hatLeft: return 31500;
    default: return -1;
    }
}

} // namespace

// Returns the number of characters written, 0 or 1. Without a character out is left untouched, and
// no terminator is added.
int SDLKeyboardDevice::toAscii(uint32_t scanCode, char* out)
{
    char c = platform::engineScanCodeToAscii(int32_t(scanCode & 0xff));
    if (c == 0)
        return 0;
    out[0] = c;
    return 1;
}

void SDLKeyboardDevice::onKey(int32_t engineScanCode, bool down)
{
    // The code indexes arrays of 256 keys, and 0 means no key.
    if (engineScanCode <= 0 || engineScanCode > 255)
        return;
    m_held[engineScanCode] = down;
    // Stays set when the key comes up again, until update has seen it.
    if (down)
        m_pressedSince[engineScanCode] = true;
}

void SDLKeyboardDevice::update()
{
    for (int i = 0; i < 256; ++i) {
        // The old state has to be saved before it is overwritten. A key tapped between two updates
        // has m_held false but m_pressedSince true, so m_now is true for this update and false
        // after the next, when m_before still shows it.
        m_before[i] = m_now[i];
        m_now[i] = m_held[i] || m_pressedSince[i];
        m_pressedSince[i] = false;
    }
}

// bit must be below 32, as a wider shift is undefined; the devices check their button numbers
// before they call.
void ButtonMask::press(uint32_t bit)
{
    m_held |= 1u << bit;
    m_pressedSince |= 1u << bit;
}

// Leaves m_pressedSince alone, so a short click still reaches the next update.
void ButtonMask::release(uint32_t bit) { m_held &= ~(1u << bit); }

void ButtonMask::update(uint32_t extraBits)
{
    m_previous = m_current;
    // extraBits count for this update only; a caller that wants them to stay down passes them each
    // time.
    m_current = m_held | m_pressedSince | extraBits;
    m_pressedSince = 0;
}

float SDLMouseDevice::getAxis(uint32_t axis, bool perSecond)
{
    if (axis >= c_axes)
        return 0.0f;
    float value = perSecond ? m_velocity[axis] : m_delta[axis];
    // Inversion is applied on reading and so takes effect at once, whereas a new axis scale shows
    // only after the next update.
    return m_invert[axis] ? -value : value;
}

void SDLMouseDevice::setInvertAxis(uint32_t axis, bool invert)
{
    if (axis < c_axes)
        m_invert[axis] = invert;
}

void SDLMouseDevice::setAxisScale(uint32_t axis, float scale)
{
    if (axis < c_axes)
        m_sensitivity[axis] = scale;
}

void SDLMouseDevice::onButton(int32_t button, bool down)
{
    // The mouse has 8 buttons; SDL numbers them from 1 as left, middle,
    // right, the device's order is left, right, middle.
    if (button < 1 || button > c_buttons)
        return;
    // Buttons 1, 2 and 3 become bits 0, 2 and 1; from 4 on the bit is the number less one, so
    // button 8 is bit 7.
    const uint32_t bit = button == 2 ? 2u : button == 3 ? 1u : uint32_t(button - 1);
    if (down)
        m_buttons.press(bit);
    else
        m_buttons.release(bit);
}

void SDLMouseDevice::onMotion(int32_t dx, int32_t dy)
{
    // Several motion events can arrive between updates, so they add up: 3 and then 4 make 7.
    m_moved[0] += float(dx);
    m_moved[1] += float(dy);
}

void SDLMouseDevice::onWheel(int32_t steps) { m_moved[2] += float(steps); }

void SDLMouseDevice::update(float seconds)
{
    // Guards the division below. When no time has passed, delta and velocity keep the values of
    // the update before.
    if (seconds > 0.0f) {
        for (int axis = 0; axis < c_axes; ++axis) {
            m_delta[axis] = m_moved[axis] * m_sensitivity[axis];
            // A movement of 50 at sensitivity 1 within 0.02 seconds gives 50 * 0.001 / 0.02 = 2.5,
            // while the delta stays 50.
            m_velocity[axis] = m_delta[axis] * 0.001f / seconds;
        }
    }
    for (float& moved : m_moved)
        moved = 0.0f;
    m_buttons.update();
}

SDLGameControllerDevice::~SDLGameControllerDevice()
{
    // Closes only a joystick that was really opened: init sets the id after opening has succeeded.
    if (m_instanceId >= 0)
        platform::closeJoystick(m_instanceId);
}

bool SDLGameControllerDevice::init(int32_t number)
{
    DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "GameController " << number;
    const int32_t count = platform::getJoystickCount();
    platform::JoystickInfo info;
    bool opened = false;
    for (int32_t i = 0; i < count && i <= number; ++i) {
        DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "Enumerating GameControlDevices no " << i;
        // The earlier devices are only logged. If number is not below the device count, nothing is
        // opened and init fails.
        if (i != number)
            continue;
        opened = platform::openJoystick(i, info);
        if (!opened)
            DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "unable to use found device";
    }
    if (!opened) {
        DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "Failed to enumerate joystick device";
        return false;
    }
    // Joystick events carry this instance id, not the number used for opening, so controllerOf
    // compares against it.
    m_instanceId = info.instanceId;
    // The state holds 8 axes and 4 hats; a device reporting more keeps those.
    if (info.axes > c_maxAxes || info.hats > c_maxHats)
        DebugMessage(DTWarning, c_sdlInputDevicesSource, __LINE__) << "GameController " << number << " reports " << info.axes
                                                    << " axes and " << info.hats << " hats; using at most "
                                                    << c_maxAxes << " and " << c_maxHats;
    m_axes = std::clamp(info.axes, 0, c_maxAxes);
    m_hats = std::clamp(info.hats, 0, c_maxHats);
    // Not limited to the mask's width, because povBit places the hats' bits after this many
    // buttons.
    m_buttonCount = std::max(info.buttons, 0);
    DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "GameController info: Axes " << m_axes << ", Buttons "
                                              << m_buttonCount << " NumPOVS " << m_hats << "\n";
    return true;
}

// The second parameter is ignored: a stick reports a position, which has no per-second form here.
float SDLGameControllerDevice::getAxis(uint32_t axis, bool)
{
    if (axis >= uint32_t(c_maxAxes))
        return 0.0f;
    return m_invert[axis] ? -m_value[axis] : m_value[axis];
}

int32_t SDLGameControllerDevice::getPov(uint32_t index)
{
    // Only hats the device really has may be asked for; -1 also stands for a centred hat.
    if (index >= uint32_t(m_hats)) {
        DebugMessage(DTWarning, c_sdlInputDevicesSource, __LINE__) << "Tried to access invalid POV";
        return -1;
    }
    return m_pov[index];
}

void SDLGameControllerDevice::setInvertAxis(uint32_t axis, bool invert)
{
    if (axis < uint32_t(c_maxAxes))
        m_invert[axis] = invert;
}

void SDLGameControllerDevice::setAxisScale(uint32_t axis, float scale)
{
    if (axis < uint32_t(c_maxAxes))
        m_sensitivity[axis] = scale;
}

void SDLGameControllerDevice::onAxis(int32_t axis, int32_t value)
{
    if (axis < 0 || axis >= m_axes)
        return;
    // 16384 becomes 16384 * 1000 / 32767 = 500. Integer division cuts towards zero, so values from
    // -32 to 32 give 0 and -32768 gives -1000. The product fits 32 bits for SDL's 16-bit axis
    // values.
    m_raw[axis] = std::clamp(value * c_axisRange / 32767, -c_axisRange, c_axisRange);
}

// Maps a hat direction to a bit of the button mask, so that hats can be read as buttons. Each hat
// takes four bits after the real buttons: with 10 buttons, hat 1 pushed right (9000) is 10 + 4 + 1
// = bit 15.
int32_t SDLGameControllerDevice::povBit(int32_t hat, int32_t pov) const
{
    // Centred and diagonal positions have no bit of their own.
    if (pov < 0 || pov % 9000 != 0)
        return -1;
    int64_t bit = int64_t(m_buttonCount) + 4 * hat + pov / 9000;
    // Directions that no longer fit the mask get no bit: with 30 buttons hat 0 has up at 30 and
    // right at 31, but neither down nor left.
    return bit < c_maskBits ? int32_t(bit) : -1;
}

void SDLGameControllerDevice::onHat(int32_t hat, int32_t sdlHatBits)
{
    if (hat < 0 || hat >= m_hats)
        return;
    m_pov[hat] = toPov(sdlHatBits);
    int32_t bit = povBit(hat, m_pov[hat]);
    // Latched like a button press, so a hat flicked and let go between updates is still reported.
    if (bit >= 0)
        m_povPressedSince |= 1u << bit;
}

// Numbers from m_buttonCount on are refused too, as those bits belong to the hats.
void SDLGameControllerDevice::onButton(int32_t button, bool down)
{
    // Only 32 bits: a button past them is ignored, never shifted out.
    if (button < 0 || button >= c_maskBits || button >= m_buttonCount)
        return;
    if (down)
        m_buttons.press(uint32_t(button));
    else
        m_buttons.release(uint32_t(button));
}

void SDLGameControllerDevice::update()
{
    // A raw 500 at sensitivity 1 becomes 0.5.
    for (int32_t axis = 0; axis < m_axes; ++axis)
        m_value[axis] = float(m_raw[axis]) * c_axisScale * m_sensitivity[axis];
    // The hat bits are built anew from the current positions plus the latched ones, so a hat needs
    // no release: moving from up to right simply leaves the up bit out next time.
    uint32_t povBits = m_povPressedSince;
    for (int32_t hat = 0; hat < m_hats; ++hat) {
        int32_t bit = povBit(hat, m_pov[hat]);
        if (bit >= 0)
            povBits |= 1u << bit;
    }
    m_povPressedSince = 0;
    m_buttons.update(povBits);
}

SDLInputDeviceManager::~SDLInputDeviceManager()
{
    // The handler was given a bare pointer to this manager, so it has to be removed before the
    // manager and its devices go away.
    if (m_listening)
        platform::setVideoEventHandler(platform::VHInput, nullptr, nullptr);
    releaseDevices();
}

void SDLInputDeviceManager::releaseDevices()
{
    for (auto& [flag, device] : m_devices)
        device->release();
    m_devices.clear();
}

bool SDLInputDeviceManager::init(InputDeviceFlags& devices)
{
    DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "Init devices";
    // A second init starts from nothing, so device pointers obtained before it must not be relied
    // on afterwards.
    releaseDevices();
    const bool video = platform::isVideoStarted();
    // Collects what could really be created. Mouse and keyboard depend on the video system, whose
    // events feed them; controllers are tried either way.
    int32_t made = IDFNone;
    if (devices & IDFMouse) {
        DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "Init Mouse device";
        if (video) {
            m_devices[IDFMouse] = new SDLMouseDevice();
            made |= IDFMouse;
        }
    }
    if (devices & IDFKeyboard) {
        DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "Init Keyboard device";
        if (video) {
            m_devices[IDFKeyboard] = new SDLKeyboardDevice();
            made |= IDFKeyboard;
        }
    }
    const InputDeviceFlags controllers[] = {IDFGameController_0, IDFGameController_1};
    for (int32_t number = 0; number < 2; ++number) {
        if (!(devices & controllers[number]))
            continue;
        DebugMessage(DTDebug, c_sdlInputDevicesSource, __LINE__) << "Init GameController_" << number << " device";
        auto* controller = new SDLGameControllerDevice();
        if (controller->init(number)) {
            m_devices[controllers[number]] = controller;
            made |= controllers[number];
        } else {
            controller->release();
        }
    }
    // Registered once: later calls of init keep the same handler, since it looks the devices up
    // for each event.
    if (video && !m_listening) {
        platform::setVideoEventHandler(platform::VHInput, &SDLInputDeviceManager::onVideoEvent, this);
        m_listening = true;
    }
    m_initFlags = InputDeviceFlags(made);
    // devices goes in as the wish and comes out as the result. Asking for mouse, keyboard and
    // controller 0 with no joystick attached leaves mouse and keyboard in it and returns false.
    if (made == devices)
        return true;
    devices = InputDeviceFlags(made);
    return false;
}

IInputDevice* SDLInputDeviceManager::getDevice(InputDeviceFlags selector)
{
    // The selector must be exactly one device flag; a combination matches no key and gives
    // nullptr. No reference is added for the caller.
    auto found = m_devices.find(selector);
    return found != m_devices.end() ? found->second : nullptr;
}

InputDeviceFlags SDLInputDeviceManager::getDevices()
{
    int32_t flags = IDFNone;
    for (const auto& entry : m_devices)
        flags |= entry.first;
    return InputDeviceFlags(flags);
}

bool SDLInputDeviceManager::acquire(InputDeviceFlags devices)
{
    // Flags of devices that do not exist are filtered out, yet the call still returns true.
    m_acquired = InputDeviceFlags(m_acquired | (devices & getDevices()));
    return true;
}

bool SDLInputDeviceManager::unacquire(InputDeviceFlags devices)
{
    m_acquired = InputDeviceFlags(m_acquired & ~devices);
    return true;
}

void SDLInputDeviceManager::update(float dt)
{
    for (auto& [flag, device] : m_devices) {
        // The type decides the cast, so it must match the class init created; whatever is neither
        // keyboard nor mouse is taken as a game controller.
        switch (device->getType()) {
        case IDTKeyboard: static_cast<SDLKeyboardDevice*>(device)->update(); break;
        case IDTMouse: static_cast<SDLMouseDevice*>(device)->update(dt); break;
        default: static_cast<SDLGameControllerDevice*>(device)->update(); break;
        }
    }
}

void SDLInputDeviceManager::onVideoEvent(const platform::VideoEvent& event, void* user)
{
    // user is the manager that init passed along with this function.
    static_cast<SDLInputDeviceManager*>(user)->handleEvent(event);
}

SDLGameControllerDevice* SDLInputDeviceManager::controllerOf(int32_t instanceId)
{
    for (InputDeviceFlags flag : {IDFGameController_0, IDFGameController_1}) {
        auto* controller = static_cast<SDLGameControllerDevice*>(getDevice(flag));
        if (controller != nullptr && controller->getInstanceId() == instanceId)
            return controller;
    }
    // insert reports true only for an id not seen before, so each unknown controller is warned
    // about once and not with every event.
    if (m_warnedControllers.insert(instanceId).second)
        DebugMessage(DTWarning, c_sdlInputDevicesSource, __LINE__)
            << "Events of game controller " << instanceId << ", which is not open, are ignored";
    return nullptr;
}

void SDLInputDeviceManager::handleEvent(const platform::VideoEvent& event)
{
    // Either may be nullptr when the device was not requested or could not be made; its events are
    // then dropped.
    auto* keyboard = static_cast<SDLKeyboardDevice*>(getDevice(IDFKeyboard));
    auto* mouse = static_cast<SDLMouseDevice*>(getDevice(IDFMouse));
    switch (event.type) {
    case platform::VEKeyDown:
    case platform::VEKeyUp: {
        int32_t code = platform::toEngineScanCode(event.code);
        // 0 marks a key without an engine code. This is checked before the keyboard, so the
        // warning, once per key, appears even when there is no keyboard device.
        if (code == 0) {
            if (m_warnedKeys.insert(event.code).second)
                DebugMessage(DTWarning, c_sdlInputDevicesSource, __LINE__)
                    << "Key with scancode " << event.code << " has no engine scan code; ignored";
            return;
        }
        if (keyboard != nullptr)
            keyboard->onKey(code, event.type == platform::VEKeyDown);
        return;
    }
    case platform::VEMouseMotion:
        if (mouse != nullptr)
            mouse->onMotion(event.x, event.y);
        return;
    case platform::VEMouseWheel:
        if (mouse != nullptr)
            mouse->onWheel(event.y);
        return;
    case platform::VEMouseButtonDown:
    case platform::VEMouseButtonUp:
        if (mouse != nullptr)
            mouse->onButton(event.code, event.type == platform::VEMouseButtonDown);
        return;
    case platform::VEJoyAxis:
    case platform::VEJoyHat:
    case platform::VEJoyButtonDown:
    case platform::VEJoyButtonUp: {
        SDLGameControllerDevice* controller = controllerOf(event.device);
        if (controller == nullptr)
            return;
        if (event.type == platform::VEJoyAxis)
            controller->onAxis(event.code, event.value);
        else if (event.type == platform::VEJoyHat)
            controller->onHat(event.code, event.value);
        else
            controller->onButton(event.code, event.type == platform::VEJoyButtonDown);
        return;
    }
    default: return;
    }
}

} // namespace tovi::kov2::io
