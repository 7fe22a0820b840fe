/*
 * What the terrain editor's tests and its fuzz target stand in for: the
 * program's set-up with a level folder and a world size, and an input device
 * manager with one mouse whose buttons the caller holds (or no mouse).
 *
 *     TerrainEditorLevel level("lvl/", 64.0f);
 *     world::setGameSetup(&level);
 *     RefPtr<MouseDevices> devices(new MouseDevices());
 *     io::inputDeviceManager = devices.get();
 *     devices->mouse.held = 1;     // the left button down
 */
#pragma once

#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/World/IGame.h"

namespace halvo::test {

class TerrainEditorLevel final : public tovi::kov2::world::IGameSetup {
public:
    TerrainEditorLevel(std::string folder, float worldSize) : m_folder(std::move(folder)), m_size(worldSize) {}
    const tovi::kov2::Vec3& getBeforeSpawnCameraPosition(int32_t) override { return m_spawn; }
    tovi::kov2::Vec2 getWorldSize() override { return tovi::kov2::Vec2(m_size, m_size); }
    std::string getLevelPath() override { return m_folder; }

private:
    std::string m_folder;
    float m_size;
    tovi::kov2::Vec3 m_spawn;
};

class HeldMouse final : public tovi::kov2::RefCounted<tovi::kov2::io::IInputDevice, tovi::kov2::io::IAnalogInputDevice> {
public:
    tovi::kov2::io::InputDeviceType getType() override { return tovi::kov2::io::IDTMouse; }
    bool isKeyDown(uint32_t) override { return false; }
    bool wasKeyPressed(uint32_t) override { return false; }
    bool isButtonDown(uint32_t buttons) override { return (held & buttons) != 0; }
    bool wasButtonPressed(uint32_t) override { return false; }
    float getAxis(uint32_t, bool) override { return 0.0f; }
    int32_t getPov(uint32_t) override { return -1; }
    void setInvertAxis(uint32_t, bool) override {}
    void setAxisScale(uint32_t, float) override {}

    // Button mask: 1 left, 2 right.
    uint32_t held = 0;
};

class MouseDevices final : public tovi::kov2::RefCounted<tovi::kov2::io::IInputDeviceManager> {
public:
    bool init(tovi::kov2::io::InputDeviceFlags&) override { return true; }
    tovi::kov2::io::IInputDevice* getDevice(tovi::kov2::io::InputDeviceFlags selector) override
    {
        return selector == tovi::kov2::io::IDFMouse && hasMouse ? static_cast<tovi::kov2::io::IInputDevice*>(&mouse)
                                                                : nullptr;
    }
    tovi::kov2::io::InputDeviceFlags getDevices() override { return tovi::kov2::io::IDFMouse; }
    bool acquire(tovi::kov2::io::InputDeviceFlags) override { return true; }
    bool unacquire(tovi::kov2::io::InputDeviceFlags) override { return true; }
    void update(float) override {}
    tovi::kov2::io::InputDeviceFlags getInitializedDevices() override { return tovi::kov2::io::IDFMouse; }

    // A member: handed out, never released.
    HeldMouse mouse;
    bool hasMouse = true;
};

} // namespace halvo::test
