/*
 * A scriptable stand-in for the input devices: tests set what is held and
 * what the axes read, call sample() to start the next sample (the previous
 * state is kept for "was pressed"), and install the manager as
 * io::inputDeviceManager for the lifetime of a FakeDevices object.
 */
#pragma once

#include <array>
#include <bitset>
#include <map>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::io;

class FakeDevice : public RefCounted<IInputDevice, IAnalogInputDevice> {
public:
    explicit FakeDevice(InputDeviceType type) : m_type(type) { m_pov.fill(-1); }

    // Starts a new sample: what is held now becomes the previous state.
    void sample()
    {
        m_previousKeys = m_keys;
        m_previousButtons = m_buttons;
    }
    void holdKey(uint32_t key, bool held = true) { m_keys[key & 0xff] = held; }
    void holdButtons(uint32_t mask) { m_buttons = mask; }
    void setAxis(uint32_t axis, float value) { m_axes.at(axis) = value; }
    void setPov(uint32_t index, int32_t reading) { m_pov.at(index) = reading; }

    InputDeviceType getType() override { return m_type; }
    bool isKeyDown(uint32_t key) override { return m_type == IDTKeyboard && m_keys[key & 0xff]; }
    bool wasKeyPressed(uint32_t key) override { return isKeyDown(key) && !m_previousKeys[key & 0xff]; }

    IBase* queryInterface(uint32_t iid) override
    {
        // The keyboard has no buttons, axes or hat switches.
        if (iid == IAnalogInputDevice::c_iid && m_type == IDTKeyboard)
            return nullptr;
        return RefCounted::queryInterface(iid);
    }
    bool isButtonDown(uint32_t mask) override { return (m_buttons & mask) != 0; }
    bool wasButtonPressed(uint32_t mask) override { return (m_buttons & ~m_previousButtons & mask) != 0; }
    float getAxis(uint32_t axis, bool) override
    {
        if (axis >= m_axes.size())
            return 0.0f;
        float v = m_axes[axis] * m_scale[axis];
        return m_invert[axis] ? -v : v;
    }
    int32_t getPov(uint32_t index) override { return index < m_pov.size() ? m_pov[index] : -1; }
    void setInvertAxis(uint32_t axis, bool invert) override
    {
        if (axis < m_invert.size())
            m_invert[axis] = invert;
    }
    void setAxisScale(uint32_t axis, float scale) override
    {
        if (axis < m_scale.size())
            m_scale[axis] = scale;
    }

private:
    InputDeviceType m_type;
    std::bitset<256> m_keys, m_previousKeys;
    uint32_t m_buttons = 0, m_previousButtons = 0;
    std::array<float, 8> m_axes{};
    std::array<float, 8> m_scale{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<bool, 8> m_invert{};
    std::array<int32_t, 3> m_pov{};
};

class FakeDeviceManager : public RefCounted<IInputDeviceManager> {
public:
    ~FakeDeviceManager() override
    {
        for (auto& [selector, device] : m_devices)
            device->release();
    }
    FakeDevice& add(InputDeviceFlags selector, InputDeviceType type)
    {
        FakeDevice* d = new FakeDevice(type);
        m_devices[selector] = d;
        return *d;
    }
    bool init(InputDeviceFlags& devices) override
    {
        InputDeviceFlags held = getDevices();
        bool all = (devices & ~held) == 0;
        if (!all)
            devices = InputDeviceFlags(devices & held);
        return all;
    }
    IInputDevice* getDevice(InputDeviceFlags selector) override
    {
        auto it = m_devices.find(selector);
        return it != m_devices.end() ? it->second : nullptr;
    }
    InputDeviceFlags getDevices() override
    {
        int32_t held = IDFNone;
        for (auto& [selector, device] : m_devices)
            held |= selector;
        return InputDeviceFlags(held);
    }
    bool acquire(InputDeviceFlags) override { return true; }
    bool unacquire(InputDeviceFlags) override { return true; }
    void update(float) override
    {
        for (auto& [selector, device] : m_devices)
            device->sample();
    }
    InputDeviceFlags getInitializedDevices() override { return getDevices(); }

private:
    std::map<int32_t, FakeDevice*> m_devices;
};

// Installs a fake manager with a mouse, a keyboard and one game controller.
struct FakeDevices {
    FakeDevices() { inputDeviceManager = manager; }
    ~FakeDevices()
    {
        inputDeviceManager = previous;
        manager->release();
    }
    FakeDeviceManager* manager = new FakeDeviceManager();
    IInputDeviceManager* previous = inputDeviceManager;
    FakeDevice& mouse = manager->add(IDFMouse, IDTMouse);
    FakeDevice& keyboard = manager->add(IDFKeyboard, IDTKeyboard);
    FakeDevice& pad = manager->add(IDFGameController_0, IDTGameController);
};

class ControlMapClassModule : public Module {
public:
    ControlMapClassModule() : Module("ControlMapTest") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(ControlMap::c_classId, ControlMap::c_classIdentifier, &createClassInstance<ControlMap>);
    }
};

// Makes the control map class creatable through the registry. The registry
// cannot forget classes, so this registers once per program.
inline void registerControlMapClass()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        IModule* module = new ControlMapClassModule();
        classManager->registerModule(module);
        module->release(); // the registry keeps its own reference
    }
}

} // namespace halvo::test
