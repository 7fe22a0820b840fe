/*
 * Turns the state of input devices into axis values and trigger states for numbered game inputs.
 * The add functions fill a primary or secondary binding; update then evaluates the bindings and
 * stores the results, which the getters return without touching a device. Results are therefore as
 * old as the last update, and a ramp or repeat timer advances only there. The manager creates maps
 * by name, updates those it has registered and remembers one as active.
 */
#include "Engine/Io/ControlMap.h"

#include <cmath>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/InputDevice.h"

namespace tovi::kov2::io {

namespace {

constexpr const char* c_controlMapSource = "Engine\\Io\\ControlMap";
constexpr float c_pi = 3.1415927f;
// Hat readings whose sine or cosine stay within this band count as centred on that axis.
constexpr float c_povDeadZone = 0.001f;

// Gives null for a device without analog support. The four helpers below turn that into a neutral
// reading, so evaluate and test need no check of their own.
IAnalogInputDevice* analogOf(IInputDevice* device) { return queryInterfaceAs<IAnalogInputDevice>(device); }

bool isKeyboard(IInputDevice* device) { return device->getType() == IDTKeyboard; }

bool buttonDown(IInputDevice* device, uint32_t buttons)
{
    IAnalogInputDevice* analog = analogOf(device);
    return analog != nullptr && analog->isButtonDown(buttons);
}

bool buttonPressed(IInputDevice* device, uint32_t buttons)
{
    IAnalogInputDevice* analog = analogOf(device);
    return analog != nullptr && analog->wasButtonPressed(buttons);
}

float axisReading(IInputDevice* device, uint32_t axis)
{
    IAnalogInputDevice* analog = analogOf(device);
    return analog != nullptr ? analog->getAxis(axis, true) : 0.0f;
}

int32_t povReading(IInputDevice* device, uint32_t pov)
{
    IAnalogInputDevice* analog = analogOf(device);
    // -1 means a centred hat. A device without analog support reports the same, so evaluate sees
    // no direction held.
    return analog != nullptr ? analog->getPov(pov) : -1;
}

float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

} // namespace

// --- building ----------------------------------------------------------------------

// The binding to fill for an input: a missing set is created for a primary
// binding; a secondary binding needs an existing set.
AxisMapping* ControlMap::axisBinding(int32_t input, bool secondary)
{
    // The sets are held by pointer, so the address returned stays good while other inputs are
    // added. It ends with removeMapping or clearMappings for this input.
    auto it = m_axisMappings.find(input);
    if (it == m_axisMappings.end()) {
        if (secondary)
            return nullptr;
        it = m_axisMappings.emplace(input, std::make_unique<AxisMappingSet>()).first;
    }
    return secondary ? &it->second->secondary : &it->second->primary;
}

TriggerMapping* ControlMap::triggerBinding(int32_t input, bool secondary)
{
    // Follows the same rule as axisBinding: the primary binding must be added before the secondary
    // one.
    auto it = m_triggerMappings.find(input);
    if (it == m_triggerMappings.end()) {
        if (secondary)
            return nullptr;
        it = m_triggerMappings.emplace(input, std::make_unique<TriggerMappingSet>()).first;
    }
    return secondary ? &it->second->secondary : &it->second->primary;
}

bool ControlMap::addKeyAndButtonToAxisMapping(int32_t input, InputDeviceFlags keyDevice, InputDeviceKeys key,
                                              InputDeviceFlags buttonDevice, InputDeviceButtons button, bool secondary)
{
    AxisMapping* b = axisBinding(input, secondary);
    if (b == nullptr)
        return false;
    // evaluate reads the button side through device, so it must name the button's device, not the
    // keyboard. It must also be non-zero, because update takes 0 as unbound.
    b->device = buttonDevice;
    b->kind = AxisMapping::KKeyAndButton;
    b->plusDevice = keyDevice;
    b->plusKey5 = key;
    b->minusDevice = buttonDevice;
    b->minusButton5 = button;
    b->invert = false;
    return true;
}

bool ControlMap::addButtonAndKeyToAxisMapping(int32_t input, InputDeviceFlags buttonDevice, InputDeviceButtons button,
                                              InputDeviceFlags keyDevice, InputDeviceKeys key, bool secondary)
{
    AxisMapping* b = axisBinding(input, secondary);
    if (b == nullptr)
        return false;
    // The mirrored case: the button now drives the plus side, yet device still names the button's
    // device for the same reason.
    b->device = buttonDevice;
    b->kind = AxisMapping::KKeyAndButton;
    b->plusDevice = buttonDevice;
    b->plusButton5 = button;
    b->minusDevice = keyDevice;
    b->minusKey5 = key;
    b->invert = false;
    return true;
}

bool ControlMap::addPovHalf(int32_t input, InputDeviceFlags device, InputDevicePov pov, bool useSine, bool invert)
{
    // Hats go into the primary binding only, so the set is created when it is missing.
    AxisMapping* b = axisBinding(input, false);
    if (b == nullptr)
        return false;
    b->device = device;
    b->kind = AxisMapping::KPov;
    b->pov = pov;
    b->povUsesSine = useSine;
    b->invert = invert;
    return true;
}

bool ControlMap::addPovToAxisMapping(int32_t inputX, int32_t inputY, InputDeviceFlags device, InputDevicePov pov,
                                     int32_t, int32_t, bool invert)
{
    // One hat feeds two inputs: the X input follows the sine of its angle, the Y input the cosine.
    // The two unnamed numbers have no effect.
    bool x = addPovHalf(inputX, device, pov, true, invert);
    bool y = addPovHalf(inputY, device, pov, false, invert);
    if (!(x && y))
        return false;
    DebugMessage(DTDebug, c_controlMapSource, __LINE__, "") << "Pov mapping added ok";
    return true;
}

bool ControlMap::addKeysToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceKeys plusKey,
                                      InputDeviceKeys minusKey, bool secondary)
{
    AxisMapping* b = axisBinding(input, secondary);
    if (b == nullptr)
        return false;
    // Only the fields this kind uses are written. The ramp value of an earlier binding in the same
    // slot stays and is the starting point for the new keys.
    b->device = device;
    b->kind = AxisMapping::KKeys;
    b->plusKey = plusKey;
    b->minusKey = minusKey;
    b->invert = false;
    return true;
}

bool ControlMap::addButtonsToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceButtons plusButton,
                                         InputDeviceButtons minusButton, bool secondary)
{
    AxisMapping* b = axisBinding(input, secondary);
    if (b == nullptr)
        return false;
    b->device = device;
    b->kind = AxisMapping::KButtons;
    b->plusButton = plusButton;
    b->minusButton = minusButton;
    b->invert = false;
    return true;
}

bool ControlMap::addAxisHalf(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, int32_t half, bool invert,
                             bool secondary)
{
    AxisMapping* b = axisBinding(input, secondary);
    if (b == nullptr)
        return false;
    b->device = device;
    b->kind = AxisMapping::KAxis;
    // 0 passes the whole axis, 1 only its positive part, and 2 only its negative part turned
    // positive. evaluate applies this before invert.
    b->half = half;
    b->axis = axis;
    b->invert = invert;
    return true;
}

bool ControlMap::addAxisToAxisMapping(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, bool invert,
                                      bool secondary)
{
    return addAxisHalf(input, device, axis, 0, invert, secondary);
}

bool ControlMap::addSplitAxisToAxisMapping(int32_t plusInput, int32_t minusInput, InputDeviceFlags device,
                                           InputDeviceAxes axis, bool invert, bool secondary)
{
    // Both halves are attempted before the results are combined, so a false return can still leave
    // one of the two inputs bound.
    bool plus = addAxisHalf(plusInput, device, axis, 1, invert, secondary);
    bool minus = addAxisHalf(minusInput, device, axis, 2, invert, secondary);
    return plus && minus;
}

bool ControlMap::addTriggerHalf(int32_t input, InputDeviceFlags device, InputDeviceAxes axis, int32_t half,
                                bool secondary)
{
    TriggerMapping* b = triggerBinding(input, secondary);
    if (b == nullptr)
        return false;
    b->device = device;
    b->kind = TriggerMapping::KAxisHalf;
    b->half = half;
    b->axis = axis;
    // Axis halves have no repeat or single-press form; test answers false for them when the mode
    // is not 0.
    b->mode = c_modePushAndHold;
    return true;
}

bool ControlMap::addAxisToTriggerMapping(int32_t plusInput, int32_t minusInput, InputDeviceFlags device,
                                         InputDeviceAxes axis, bool secondary, float, float)
{
    // The two trailing float parameters are ignored.
    bool plus = addTriggerHalf(plusInput, device, axis, 1, secondary);
    bool minus = addTriggerHalf(minusInput, device, axis, 2, secondary);
    return plus && minus;
}

bool ControlMap::addKeyToTriggerMapping(int32_t input, InputDeviceFlags device, InputDeviceKeys key, float mode,
                                        bool secondary)
{
    TriggerMapping* b = triggerBinding(input, secondary);
    if (b == nullptr)
        return false;
    b->device = device;
    b->kind = TriggerMapping::KKey;
    b->key = key;
    // Either one of the two named modes or, for other values, the repeat interval in the unit of
    // update's dt.
    b->mode = mode;
    return true;
}

bool ControlMap::addButtonToTriggerMapping(int32_t input, InputDeviceFlags device, InputDeviceButtons button,
                                           float mode, bool secondary)
{
    TriggerMapping* b = triggerBinding(input, secondary);
    if (b == nullptr)
        return false;
    b->device = device;
    b->kind = TriggerMapping::KButton;
    b->button = button;
    b->mode = mode;
    return true;
}

void ControlMap::removeMapping(int32_t input)
{
    // The axis table is touched only when no trigger had this number, so one call removes one kind
    // of mapping.
    if (m_triggerMappings.erase(input) == 0)
        m_axisMappings.erase(input);
}

void ControlMap::clearMappings()
{
    m_triggerMappings.clear();
    m_axisMappings.clear();
}

// --- reading --------------------------------------------------------------------------

const AxisMappingSet* ControlMap::findAxisSet(int32_t input) const
{
    auto it = m_axisMappings.find(input);
    return it != m_axisMappings.end() ? it->second.get() : nullptr;
}

const TriggerMappingSet* ControlMap::findTriggerSet(int32_t input) const
{
    auto it = m_triggerMappings.find(input);
    return it != m_triggerMappings.end() ? it->second.get() : nullptr;
}

float ControlMap::getAxisValue(int32_t input)
{
    const AxisMappingSet* set = findAxisSet(input);
    // An input without a mapping reads as 0, the same as a control at rest.
    return set != nullptr ? set->result : 0.0f;
}

bool ControlMap::isAnalog(int32_t input)
{
    const AxisMappingSet* set = findAxisSet(input);
    return set != nullptr && set->fromAxis;
}

bool ControlMap::isTriggered(int32_t input)
{
    const TriggerMappingSet* set = findTriggerSet(input);
    return set != nullptr && set->pressed;
}

bool ControlMap::notImplemented()
{
    DebugMessage(DTWarning, c_controlMapSource, __LINE__, "") << "Unimplemented method";
    return true;
}

// --- evaluation ------------------------------------------------------------------------

void ControlMap::update(float dt)
{
    for (auto& [input, set] : m_axisMappings) {
        // Without a primary binding the input is skipped, secondary included, and keeps its last
        // result.
        if (set->primary.device == 0) {
            DebugMessage(DTDebug, c_controlMapSource, __LINE__, "") << formatString("No valid mapping exists for %d", input);
            continue;
        }
        set->result = evaluate(set->primary, dt);
        // Recorded together with the result, so isAnalog tells whether the value in use came from
        // a real axis or from ramped keys, buttons or a hat.
        set->fromAxis = set->primary.kind == AxisMapping::KAxis;
        if (set->secondary.device != 0) {
            float v = evaluate(set->secondary, dt);
            // The stronger deflection wins with its sign, and a tie stays with the primary.
            // Readings of 0.3 and -0.8 give -0.8.
            if (std::fabs(v) > std::fabs(set->result)) {
                set->result = v;
                set->fromAxis = set->secondary.kind == AxisMapping::KAxis;
            }
        }
    }
    for (auto& [input, set] : m_triggerMappings) {
        if (set->primary.device == 0) {
            DebugMessage(DTDebug, c_controlMapSource, __LINE__, "") << formatString("No valid mapping exists for %d", input);
            continue;
        }
        bool pressed = test(set->primary, dt);
        if (set->secondary.device != 0) {
            // Always evaluated, so that its repeat timer runs.
            bool s = test(set->secondary, dt);
            pressed = pressed || s;
        }
        set->pressed = pressed;
    }
}

// Moves the binding's value towards +1 (plus wins when both are held), -1, or
// back to 0, by dt over the rise or fall time.
float ControlMap::ramp(AxisMapping& binding, bool plus, bool minus, float dt)
{
    float v = binding.value;
    if (plus || minus) {
        // With a rise time of 0.5 and dt of 0.125 the step is 0.25, so full deflection takes four
        // updates from rest. A rise time of 0 gives an infinite step, which the limits turn into a
        // jump to the end. Only 0 / 0 gives NaN, and it must not reach the stored value, where it
        // would stay.
        float step = dt / m_buttonRiseTime;
        if (std::isnan(step))
            step = 0.0f;
        if (plus)
            v = v + step > 1.0f ? 1.0f : v + step;
        else
            v = v - step < -1.0f ? -1.0f : v - step;
    } else {
        float step = dt / m_buttonFallTime;
        if (std::isnan(step))
            step = 0.0f;
        // Shrinks the distance from 0 and restores the sign, so both directions come to rest
        // without overshooting: a step of 0.25 takes -0.5 to -0.25, and 0.1 to 0.
        float magnitude = std::fabs(v) - step;
        v = signOf(v) * (magnitude > 0.0f ? magnitude : 0.0f);
    }
    binding.value = v;
    return v;
}

// Reads one binding and returns its value with invert applied. Axes pass their reading on
// directly, while the on/off kinds go through ramp and so depend on being called once per update.
float ControlMap::evaluate(AxisMapping& binding, float dt)
{
    IInputDevice* device = inputDevice(InputDeviceFlags(binding.device));
    // The stored ramp value is left as it is, so a device that comes back continues from there.
    if (device == nullptr)
        return 0.0f;
    float r = 0.0f;
    switch (binding.kind) {
    case AxisMapping::KAxis:
        r = axisReading(device, uint32_t(binding.axis));
        binding.value = r;
        // A reading of -0.4 gives 0 for half 1 and 0.4 for half 2, so each of the two inputs sees
        // a value from 0 upwards.
        if (binding.half == 1)
            r = r < 0.0f ? 0.0f : r;
        else if (binding.half == 2)
            r = r > 0.0f ? 0.0f : -r;
        binding.value = r;
        break;
    case AxisMapping::KButtons:
    case AxisMapping::KKeys: {
        // The device decides which pair is read, not the binding's kind.
        bool plus, minus;
        if (isKeyboard(device)) {
            plus = device->isKeyDown(binding.plusKey);
            minus = device->isKeyDown(binding.minusKey);
        } else {
            plus = buttonDown(device, binding.plusButton);
            minus = buttonDown(device, binding.minusButton);
        }
        r = ramp(binding, plus, minus, dt);
        break;
    }
    case AxisMapping::KPov: {
        int32_t reading = povReading(device, uint32_t(binding.pov));
        bool plus = false, minus = false;
        if (reading != -1) {
            // The reading is in hundredths of a degree. 9000 is 90 degrees: the sine is 1, so X
            // goes plus, while the cosine is about 0 and falls in the dead zone. At 4500 both axes
            // respond.
            float angle = float(reading) * 0.01f * (c_pi / 180.0f);
            if (binding.povUsesSine) {
                float s = std::sin(angle);
                plus = s > c_povDeadZone;
                minus = s < -c_povDeadZone;
            } else {
                float c = std::cos(angle);
                // The signs are swapped against the sine case: a reading of 0 has cosine 1 and
                // drives Y to minus, and 18000 drives it to plus.
                plus = c < -c_povDeadZone;
                minus = c > c_povDeadZone;
            }
        }
        r = ramp(binding, plus, minus, dt);
        break;
    }
    case AxisMapping::KKeyAndButton: {
        IInputDevice* plusDevice = inputDevice(InputDeviceFlags(binding.plusDevice));
        IInputDevice* minusDevice = inputDevice(InputDeviceFlags(binding.minusDevice));
        // Both devices must be present, even if only one is in use. The ramp is skipped here, so
        // its value is kept.
        if (plusDevice == nullptr || minusDevice == nullptr) {
            DebugMessage(DTWarning, c_controlMapSource, __LINE__, "") << "device not found";
            r = 0.0f;
            break;
        }
        // A keyboard side is read from its own device, a button side from device. This is why the
        // add functions store the button's device there.
        bool plus = binding.plusDevice == IDFKeyboard ? plusDevice->isKeyDown(binding.plusKey5)
                                                      : buttonDown(device, binding.plusButton5);
        bool minus = binding.minusDevice == IDFKeyboard ? minusDevice->isKeyDown(binding.minusKey5)
                                                        : buttonDown(device, binding.minusButton5);
        r = ramp(binding, plus, minus, dt);
        break;
    }
    default:
        DebugMessage(DTDebug, c_controlMapSource, __LINE__, "") << "invalid mapType detected";
        r = 0.0f;
        break;
    }
    // Inverted only on the way out. binding.value keeps the plain direction, which the next ramp
    // step needs.
    return binding.invert ? -r : r;
}

// Decides whether a trigger counts as pressed in this update. Repeating triggers change their
// timer here, so calling it more than once per update would speed them up.
bool ControlMap::test(TriggerMapping& binding, float dt)
{
    IInputDevice* device = inputDevice(InputDeviceFlags(binding.device));
    if (device == nullptr)
        return false;
    if (binding.kind == TriggerMapping::KAxisHalf) {
        InputDeviceType type = device->getType();
        if (type != IDTMouse && type != IDTGameController)
            return false;
        if (binding.mode != 0.0f)
            return false;
        if (type == IDTMouse) {
            float v = axisReading(device, uint32_t(binding.axis));
            // The mouse fires on movement in the bound direction, with no threshold: half 2 needs
            // a negative reading, the other a positive one.
            return binding.half == 2 ? v < 0.0f : v > 0.0f;
        }
        // A game controller reads the binding's button mask (0 unless an
        // earlier button trigger of this slot left one).
        return buttonDown(device, binding.button);
    }
    if (binding.kind != TriggerMapping::KButton && binding.kind != TriggerMapping::KKey)
        return false;

    // down is the held state and edge the fresh press. The mode below picks one of them or
    // combines both into a repeat.
    bool down, edge;
    if (isKeyboard(device)) {
        down = device->isKeyDown(binding.key);
        edge = device->wasKeyPressed(binding.key);
    } else {
        down = buttonDown(device, binding.button);
        edge = buttonPressed(device, binding.button);
    }
    if (binding.mode == c_modePushAndHold)
        return down;
    if (binding.mode == c_modeNonRepetitive)
        return edge;
    bool pressed = false;
    // With a mode of 0.5 and dt of 0.125, a held key fires, the timer runs through 0.375, 0.25,
    // 0.125 and 0, and the fifth update fires again. A fresh press fires without waiting for the
    // timer.
    if (down && (binding.repeatTimer <= 0.0 || edge)) {
        pressed = true;
        binding.repeatTimer = binding.mode;
    }
    // Runs down while the key is up as well. The timer is set, not added to, when firing, so time
    // below 0 does not cause extra repeats.
    binding.repeatTimer -= dt;
    return pressed;
}

// --- manager ---------------------------------------------------------------------------

IControlMapManager* controlMapManager = nullptr;

IControlMap* activeControlMap()
{
    // Null both before a manager exists and while it has no active map, so callers need only one
    // check.
    return controlMapManager != nullptr ? controlMapManager->getActiveControlMap() : nullptr;
}

ControlMapManager::~ControlMapManager()
{
    // m_created holds the manager's references, including those to maps that remove has taken out
    // of the lookup tables.
    for (IControlMap* map : m_created)
        map->release();
}

void ControlMapManager::update(float dt)
{
    // Registered maps are updated whether active or not, so their ramps and timers keep running in
    // the background.
    for (auto& [id, map] : m_mapsById)
        map->update(dt);
}

IControlMap* ControlMapManager::create(const std::string& name)
{
    // An existing name returns the same map with its mappings and makes it the active one, so
    // create also serves to switch maps.
    auto found = m_mapsByName.find(name);
    if (found != m_mapsByName.end()) {
        m_activeControlMap = found->second;
        return found->second;
    }
    auto* map = static_cast<IControlMap*>(classManager->createInstance(ControlMap::c_classId, IControlMap::c_iid, nullptr));
    if (map == nullptr) {
        // After a failed creation no map is active, not even the previous one.
        m_activeControlMap = nullptr;
        return nullptr;
    }
    m_created.push_back(map);
    map->setName(name);
    m_mapsByName[name] = map;
    // The number must be set before the next line, which reads it back as the key.
    map->setId(m_nextId++);
    m_mapsById[map->getId()] = map;
    m_activeControlMap = map;
    return map;
}

IControlMap* ControlMapManager::getById(int32_t id)
{
    auto it = m_mapsById.find(id);
    return it != m_mapsById.end() ? it->second : nullptr;
}

IControlMap* ControlMapManager::getByName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto it = m_mapsByName.find(name);
    return it != m_mapsByName.end() ? it->second : nullptr;
}

void ControlMapManager::remove(IControlMap* map)
{
    // Only the two lookup entries go, which also ends updates for the map. The object lives on
    // through m_created until the manager is destroyed, so pointers to it remain usable until
    // then.
    if (map == nullptr)
        return;
    auto byName = m_mapsByName.find(map->getName());
    // The entry is erased only if it refers to this very map. A map renamed to a name that another
    // one holds thus cannot remove the other's entry; the number is checked the same way.
    if (byName != m_mapsByName.end() && byName->second == map)
        m_mapsByName.erase(byName);
    auto byId = m_mapsById.find(map->getId());
    if (byId != m_mapsById.end() && byId->second == map)
        m_mapsById.erase(byId);
}

} // namespace tovi::kov2::io
