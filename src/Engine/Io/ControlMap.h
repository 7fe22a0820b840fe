/*
 * Control maps: from device state to input channels.
 *
 * A control map holds, per input channel id (PlayerInputMap or GameInputMap),
 * an axis mapping (a signed value in about -1..1 from a device axis, two
 * buttons or keys, a key and a button, or a hat switch) and/or a trigger
 * mapping (pressed or released from a button, a key or one half of an axis).
 * Each mapping has a primary binding and an optional secondary one; a
 * secondary binding needs a primary one first. update(dt) evaluates every
 * mapping once per input sample, after the device manager's update; the
 * input records then copy the results with readControlMap.
 *
 * Buttons and keys bound to an axis ramp towards +1 or -1 over the rise time
 * and back to 0 over the fall time. Trigger modes: c_modePushAndHold (pressed
 * while held), c_modeNonRepetitive (pressed in the sample it went down), any
 * other value a repeat interval in seconds.
 *
 * The manager (singleton "ControlMapManager", io::controlMapManager) creates
 * maps by name, keeps one active map for the ControlMap console commands, and
 * updates them all. Scripts build maps with lines such as
 *     ControlMap.create defaultGameControlMap
 *     ControlMap.addKeyToTriggerMapping c_GIMenu IDFKeyboard IDKey_Escape c_CMNonRepetive
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Io/Input.h"

namespace tovi::kov2::io {

// One binding that produces a signed value.
struct AxisMapping {
    enum Kind : int32_t { KAxis = 1, KButtons = 2, KKeys = 3, KPov = 4, KKeyAndButton = 5 };

    int32_t device = 0; // InputDeviceFlags; for kind 5 the button side's; 0 = no binding
    int32_t kind = 0;
    int32_t half = 0; // kind 1: 0 whole axis, 1 positive half, 2 negative half
    int32_t axis = 0;
    uint32_t plusButton = 0, minusButton = 0;
    uint32_t plusKey = 0, minusKey = 0;
    int32_t pov = 0;
    bool povUsesSine = false; // the horizontal channel of a hat switch
    int32_t plusDevice = 0, minusDevice = 0;
    uint32_t plusButton5 = 0, minusKey5 = 0, plusKey5 = 0, minusButton5 = 0;
    float value = 0.0f; // last axis reading or ramped value
    bool invert = false;
};

struct AxisMappingSet {
    AxisMapping primary;
    AxisMapping secondary;
    bool fromAxis = false; // result came from a kind-1 binding
    float result = 0.0f;
};

// One binding that produces pressed or released.
struct TriggerMapping {
    enum Kind : int32_t { KAxisHalf = 1, KButton = 2, KKey = 3 };

    int32_t device = 0; // 0 = no binding
    int32_t kind = 0;
    uint32_t button = 0;
    uint32_t key = 0;
    int32_t half = 0; // 1 positive, 2 negative
    int32_t axis = 0;
    double repeatTimer = 0.0;
    float mode = 0.0f;
};

struct TriggerMappingSet {
    TriggerMapping primary;
    TriggerMapping secondary;
    bool pressed = false;
};

class IControlMap : public IBase {
public:
    static constexpr uint32_t c_iid = 0xa4ee47fc;

    virtual void setName(const std::string& name) = 0;
    virtual std::string getName() = 0;
    virtual int32_t getId() = 0;
    virtual void setId(int32_t id) = 0;
    virtual bool hasAxisMapping(int32_t input) = 0;
    virtual bool hasTriggerMapping(int32_t input) = 0;
    // The key drives the plus side, the button the minus side.
    virtual bool addKeyAndButtonToAxisMapping(int32_t input, InputDeviceFlags keyDevice, InputDeviceKeys key,
                                              InputDeviceFlags buttonDevice, InputDeviceButtons button,
                                              bool secondary) = 0;
    // The button drives the plus side, the key the minus side.
    virtual bool addButtonAndKeyToAxisMapping(int32_t input, InputDeviceFlags buttonDevice, InputDeviceButtons button,
                                              InputDeviceFlags keyDevice, InputDeviceKeys key, bool secondary) = 0;
    // Horizontal (sine) to inputX and vertical (cosine) to inputY, both primary.
    virtual bool addPovToAxisMapping(int32_t inputX, int32_t inputY, InputDeviceFlags device, InputDevicePov pov,
                                     int32_t unused1, int32_t unused2, bool invert) = 0;
    virtual bool addKeysToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceKeys plusKey,
                                      InputDeviceKeys minusKey, bool secondary) = 0;
    virtual bool addButtonsToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceButtons plusButton,
                                         InputDeviceButtons minusButton, bool secondary) = 0;
    virtual bool addAxisToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, bool invert,
                                      bool secondary) = 0;
    // The positive half to plusInput, the negative half to minusInput.
    virtual bool addSplitAxisToAxisMapping(int32_t plusInput, int32_t minusInput, InputDeviceFlags device,
                                           InputDeviceAxes axis, bool invert, bool secondary) = 0;
    virtual bool addAxisToTriggerMapping(int32_t plusInput, int32_t minusInput, InputDeviceFlags device,
                                         InputDeviceAxes axis, bool secondary, float unused1, float unused2) = 0;
    virtual bool addKeyToTriggerMapping(int32_t input, InputDeviceFlags device, InputDeviceKeys key, float mode,
                                        bool secondary) = 0;
    virtual bool addButtonToTriggerMapping(int32_t input, InputDeviceFlags device, InputDeviceButtons button,
                                           float mode, bool secondary) = 0;
    // Removes the input's trigger mapping if it has one, else its axis mapping.
    virtual void removeMapping(int32_t input) = 0;
    virtual void clearMappings() = 0;
    virtual void setButtonRiseTime(float seconds) = 0;
    virtual void setButtonFallTime(float seconds) = 0;
    // 0 / false when the input has no such mapping.
    virtual float getAxisValue(int32_t input) = 0;
    virtual bool isAnalog(int32_t input) = 0;
    virtual bool isTriggered(int32_t input) = 0;
    virtual bool notImplemented() = 0;
    virtual void update(float dt) = 0;

protected:
    ~IControlMap() = default;
};

class ControlMap : public RefCounted<IControlMap> {
public:
    static constexpr uint32_t c_classId = 0xc4cd20fb;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.ControlMap.Standard";
    static constexpr float c_modePushAndHold = 0.0f;
    static constexpr float c_modeNonRepetitive = 10000.0f;
    static constexpr float c_minFallTime = 0.001f;

    void setName(const std::string& name) override { m_name = name; }
    std::string getName() override { return m_name; }
    int32_t getId() override { return m_id; }
    void setId(int32_t id) override { m_id = id; }
    bool hasAxisMapping(int32_t input) override { return m_axisMappings.count(input) != 0; }
    bool hasTriggerMapping(int32_t input) override { return m_triggerMappings.count(input) != 0; }
    bool addKeyAndButtonToAxisMapping(int32_t input, InputDeviceFlags keyDevice, InputDeviceKeys key,
                                      InputDeviceFlags buttonDevice, InputDeviceButtons button, bool secondary) override;
    bool addButtonAndKeyToAxisMapping(int32_t input, InputDeviceFlags buttonDevice, InputDeviceButtons button,
                                      InputDeviceFlags keyDevice, InputDeviceKeys key, bool secondary) override;
    bool addPovToAxisMapping(int32_t inputX, int32_t inputY, InputDeviceFlags device, InputDevicePov pov, int32_t,
                             int32_t, bool invert) override;
    bool addKeysToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceKeys plusKey,
                              InputDeviceKeys minusKey, bool secondary) override;
    bool addButtonsToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceButtons plusButton,
                                 InputDeviceButtons minusButton, bool secondary) override;
    bool addAxisToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, bool invert,
                              bool secondary) override;
    bool addSplitAxisToAxisMapping(int32_t plusInput, int32_t minusInput, InputDeviceFlags device,
                                   InputDeviceAxes axis, bool invert, bool secondary) override;
    bool addAxisToTriggerMapping(int32_t plusInput, int32_t minusInput, InputDeviceFlags device, InputDeviceAxes axis,
                                 bool secondary, float, float) override;
    bool addKeyToTriggerMapping(int32_t input, InputDeviceFlags device, InputDeviceKeys key, float mode,
                                bool secondary) override;
    bool addButtonToTriggerMapping(int32_t input, InputDeviceFlags device, InputDeviceButtons button, float mode,
                                   bool secondary) override;
    void removeMapping(int32_t input) override;
    void clearMappings() override;
    void setButtonRiseTime(float seconds) override { m_buttonRiseTime = seconds; }
    void setButtonFallTime(float seconds) override { m_buttonFallTime = seconds; }
    float getAxisValue(int32_t input) override;
    bool isAnalog(int32_t input) override;
    bool isTriggered(int32_t input) override;
    bool notImplemented() override;
    void update(float dt) override;

    // The sets, for inspection.
    const AxisMappingSet* findAxisSet(int32_t input) const;
    const TriggerMappingSet* findTriggerSet(int32_t input) const;

private:
    AxisMapping* axisBinding(int32_t input, bool secondary);
    TriggerMapping* triggerBinding(int32_t input, bool secondary);
    bool addAxisHalf(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, int32_t half, bool invert,
                     bool secondary);
    bool addPovHalf(int32_t input, InputDeviceFlags device, InputDevicePov pov, bool useSine, bool invert);
    bool addTriggerHalf(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, int32_t half, bool secondary);
    float evaluate(AxisMapping& binding, float dt);
    float ramp(AxisMapping& binding, bool plus, bool minus, float dt);
    bool test(TriggerMapping& binding, float dt);

    std::string m_name;
    int32_t m_id = 0;
    std::map<int32_t, std::unique_ptr<AxisMappingSet>> m_axisMappings;
    std::map<int32_t, std::unique_ptr<TriggerMappingSet>> m_triggerMappings;
    float m_buttonRiseTime = 0.001f;
    float m_buttonFallTime = c_minFallTime;
};

class IControlMapManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0x355fc2ff;

    // Updates every control map in ascending id order.
    virtual void update(float dt) = 0;
    // The map of that name (made active), or a new one; null when creation fails.
    virtual IControlMap* create(const std::string& name) = 0;
    virtual IControlMap* getById(int32_t id) = 0;
    // Null for an empty name.
    virtual IControlMap* getByName(const std::string& name) = 0;
    // Forgets the map; it stays valid and may stay active.
    virtual void remove(IControlMap* map) = 0;
    virtual void removeById(int32_t id) = 0;
    virtual void removeByName(const std::string& name) = 0;
    virtual void setActiveControlMap(IControlMap* map) = 0;
    virtual IControlMap* getActiveControlMap() = 0;

protected:
    ~IControlMapManager() = default;
};

class ControlMapManager : public RefCounted<IControlMapManager> {
public:
    static constexpr uint32_t c_classId = 0xc90479fb;
    static constexpr const char* c_classIdentifier = "tovi.kov2.io.ControlMapManager.Standard";

    ~ControlMapManager() override;

    void update(float dt) override;
    IControlMap* create(const std::string& name) override;
    IControlMap* getById(int32_t id) override;
    IControlMap* getByName(const std::string& name) override;
    void remove(IControlMap* map) override;
    void removeById(int32_t id) override { remove(getById(id)); }
    void removeByName(const std::string& name) override { remove(getByName(name)); }
    void setActiveControlMap(IControlMap* map) override { m_activeControlMap = map; }
    IControlMap* getActiveControlMap() override { return m_activeControlMap; }

private:
    std::map<int32_t, IControlMap*> m_mapsById;
    int32_t m_nextId = 0;
    std::unordered_map<std::string, IControlMap*> m_mapsByName;
    IControlMap* m_activeControlMap = nullptr;
    // Every map ever created: maps outlive their removal and are released
    // only with the manager, at the end of the process.
    std::vector<IControlMap*> m_created;
};

extern IControlMapManager* controlMapManager;

// The control map manager's active map, or null.
IControlMap* activeControlMap();

} // namespace tovi::kov2::io
