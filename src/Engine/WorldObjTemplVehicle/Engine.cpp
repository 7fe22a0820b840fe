/*
 * Turns the player's levers into one engine speed, the node's m_rpm, which thrust, drive, gears,
 * heat and sound then read. Input and events only set m_state.input, m_running and m_disabled; the
 * group update turns the levers, steps the speed and refreshes the sound. Between those steps the
 * physics side works on the same node: addLoad gathers resistance, and update wakes the vehicle,
 * pushes it and can overwrite the speed near water. The next engineStep uses the gathered load to
 * hold the speed back and then clears it, so it must read the load before resetting it.
 */
#include "Engine/WorldObjTemplVehicle/Engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/VehicleParts.h"
#include "Engine/WorldObjTemplVehicle/VehicleUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"

namespace tovi::kov2::world {

bool startEngines = false;

namespace {

const char* const c_templateSource = "Engine\\WorldObjTemplVehicle\\EngineTemplate";
const char* const c_engineSource = "Engine\\WorldObjTemplVehicle\\Engine";

constexpr int32_t c_eventLeftCritical = 19;
constexpr int32_t c_eventBecameCritical = 20;
constexpr int32_t c_eventDestroyed = 21;
constexpr float c_minRpm = -1.0f;
constexpr float c_maxRpm = 1.2f;
constexpr int32_t c_maxGears = 5;

const char* engineTypeName(int32_t type)
{
    switch (type) {
    case c_ETPlane:
        return "c_ETPlane";
    case c_ETCar:
        return "c_ETCar";
    case c_ETTank:
        return "c_ETTank";
    case c_ETShip:
        return "c_ETShip";
    case c_ETRocket:
        return "c_ETRocket";
    case c_ETTorpedo:
        return "c_ETTorpedo";
    default:
        return nullptr;
    }
}

} // namespace

// ---- Template ----

EngineTemplate::EngineTemplate()
{
    // Both curves are keyed up to 100, while their readers pass a share of at most 1. Torque peaks
    // at key 60, so pulling power falls off on either side of medium speed.
    m_torqueCurve.setKey(0, 0.7f);
    m_torqueCurve.setKey(10, 0.8f);
    m_torqueCurve.setKey(30, 0.9f);
    m_torqueCurve.setKey(60, 1.0f);
    m_torqueCurve.setKey(85, 0.85f);
    m_torqueCurve.setKey(100, 0.7f);
    // Sample 0 keeps 1.0: the lowest gear ramps up to 3.5.
    m_gearRatioCurve.setKey(20, 3.5f);
    // With five gears the shares 0.2, 0.4, 0.6, 0.8 and 1.0 match the five ratio keys one to one;
    // a single-gear engine has share 1 and uses the last.
    m_gearRatioCurve.setKey(40, 2.2f);
    m_gearRatioCurve.setKey(60, 1.5f);
    m_gearRatioCurve.setKey(80, 1.1f);
    m_gearRatioCurve.setKey(100, 0.94f);
}

IBase* EngineTemplate::queryInterface(uint32_t iid)
{
    if (iid == IEngineTemplate::c_iid)
        return static_cast<IEngineTemplate*>(this);
    return RotationalBundleTemplate::queryInterface(iid);
}

IObjectTemplate* EngineTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return RotationalBundleTemplate::queryImplementation(classId);
}

IObject* EngineTemplate::createObject() { return new Engine(this); }

void EngineTemplate::createPhysicsNodeComponent(IObject* object)
{
    if (object != nullptr)
        attachPartNode(object, new EnginePhysicsNode(this));
}

void EngineTemplate::removePhysicsNodeComponent(IObject* object) { detachPartNode(object); }

void EngineTemplate::setEngineType(int32_t type)
{
    // A refused type leaves the previous one in place. Combinations without a c_ET name, such as
    // 3, pass this check, which is why save can also write a number.
    if (type < 0 || type > c_maxEngineType) {
        DebugMessage(DTDebug, c_templateSource, __LINE__) << "Trying to define non existent engine type.";
        return;
    }
    m_engineType = type;
}

// The lower bound of 1 matters to getGearFactor, which divides by this count.
void EngineTemplate::setNumberOfGears(int32_t gears) { m_numberOfGears = std::clamp(gears, 1, c_maxGears); }

bool EngineTemplate::save(IStream* stream)
{
    if (!RotationalBundleTemplate::save(stream))
        return false;
    std::string text = "ObjectTemplate.setEngineType ";
    if (const char* name = engineTypeName(m_engineType)) {
        text += name;
    } else {
        DebugMessage(DTWarning, c_templateSource, __LINE__) << "Error: Unknown EngineType";
        // A type without a name is written as its number: an empty value would not read back.
        formatConsoleInt(text, m_engineType);
    }
    text += '\n';
    LineWriter line(text);
    line.number("ObjectTemplate.setTorque", m_torque);
    line.number("ObjectTemplate.setDifferential", m_differential);
    // From here a value is written only when it differs from its default. These literals repeat
    // the initialisers in the header, so a default must be changed in both places or a saved
    // template loads back with another value.
    if (m_numberOfGears != 1)
        line.number("ObjectTemplate.setNumberOfGears", m_numberOfGears);
    if (m_gearUp != 0.7f)
        line.number("ObjectTemplate.setGearUp", m_gearUp);
    if (m_gearDown != 0.3f)
        line.number("ObjectTemplate.setGearDown", m_gearDown);
    if (m_gearChangeTime != 1.0f)
        line.number("ObjectTemplate.setGearChangeTime", m_gearChangeTime);
    if (m_noPropellerEffectAtSpeed != 100.0f)
        line.number("ObjectTemplate.setNoPropellerEffectAtSpeed", m_noPropellerEffectAtSpeed);
    // Cooling is nested here because engineStep ignores it unless the increment is positive.
    if (m_heatIncrement != -1.0f) {
        line.number("ObjectTemplate.HeatIncrement", m_heatIncrement);
        if (m_coolingFactor != 0.0f)
            line.number("ObjectTemplate.CoolingFactor", m_coolingFactor);
        // Red is the default and writes nothing; a value that is neither red nor green is written
        // as blue.
        if (m_heatBarType == c_heatBarGreen)
            line.text("ObjectTemplate.setHeatBarType", "G");
        else if (m_heatBarType != c_heatBarRed)
            line.text("ObjectTemplate.setHeatBarType", "B");
        if (m_inverseHeatBar)
            line.flag("ObjectTemplate.InverseHeatBar");
    }
    return writeBlock(stream, text);
}

// ---- Physics node ----

IBase* EnginePhysicsNode::queryInterface(uint32_t iid)
{
    if (iid == IEngineDrive::c_iid)
        return static_cast<IEngineDrive*>(this);
    return PhysicsNode::queryInterface(iid);
}

EngineTemplate* EnginePhysicsNode::engineTemplate()
{
    // The object's current template wins over the one given at construction. The downcast relies
    // on EngineTemplate being the class behind IEngineTemplate.
    IObjectTemplate* owner = m_object != nullptr ? m_object->getTemplate() : nullptr;
    auto* found = queryInterfaceAs<IEngineTemplate>(owner);
    return found != nullptr ? static_cast<EngineTemplate*>(found) : m_template;
}

float EnginePhysicsNode::getDrive(float side)
{
    // Untracked engines, and callers that name no side, get the raw speed, which can reach 1.2;
    // the per-side result below is held within -1 to 1.
    if (!engineTemplate()->hasTypeBit(ETBTracked) || side == 0.0f)
        return m_rpm;
    // Steering speeds up one track and slows the other. At rpm 0.8 and steer 0.5 the negative side
    // gets 0.8 * 1.75 = 1.4, cut to 1, and the other 0.8 * 0.25 = 0.2. Above a steer of two thirds
    // the slower share turns negative and that track reverses. At rpm 0 both sides stay at 0.
    float share = side < 0.0f ? 1.0f + 1.5f * m_steer : 1.0f - 1.5f * m_steer;
    return std::clamp(m_rpm * share, -1.0f, 1.0f);
}

float EnginePhysicsNode::getGearFactor()
{
    EngineTemplate* t = engineTemplate();
    // Gear 2 of 5 gives share 0.4 and ratio 2.2, so the default differential of 10 yields 10 * 3.5
    // / 2.2, about 15.9. Higher gears have smaller ratios and so a larger factor.
    float share = static_cast<float>(m_gear) / static_cast<float>(t->m_numberOfGears);
    return t->m_differential * 3.5f / t->m_gearRatioCurve.getValue(share);
}

float EnginePhysicsNode::getTorque()
{
    EngineTemplate* t = engineTemplate();
    // Speed may run up to 1.2, so it is capped to stay on the curve; reverse uses the same torque
    // as forward.
    return t->m_torqueCurve.getValue(std::min(std::fabs(m_rpm), 1.0f)) * t->m_torque;
}

float EnginePhysicsNode::addLoad(const Vec3& force, const Vec3& direction)
{
    EngineTemplate* t = engineTemplate();
    // The load is the part of the force along the direction, scaled up by the gear and down by the
    // torque. It is in the same unit as the throttle target it is subtracted from in engineStep.
    float h = dot(force, direction) * getGearFactor() / getTorque();
    // An engine without torque takes no load (and keeps its rpm a number).
    if (!std::isfinite(h))
        h = 0.0f;
    if (t->hasTypeBit(ETBClampLoad))
        h = std::clamp(h, -1.0f, 1.0f);
    if (t->hasTypeBit(ETBTracked)) {
        // Tracks keep the strongest load that has the sign of the current speed. Since m_load
        // restarts at 0 every engine step, a load of the opposite sign is not stored.
        if (m_rpm >= 0.0f ? h > m_load : h < m_load)
            m_load = h;
    } else {
        // Other engines keep a running average, shrunk by one percent per call. Loads of 0.4 and
        // 0.8 give 0.396 first, then (0.396 + 0.8) * 0.99 / 2, about 0.592. The caller still gets
        // its own load back, not this average.
        m_load = (m_loadCount * m_load + h) * 0.99f / (m_loadCount + 1.0f);
        m_loadCount += 1.0f;
    }
    return h;
}

void EnginePhysicsNode::update(float)
{
    IPhysicsNode* root = rootNodeOf(m_object);
    if (root != nullptr) {
        // A nearly idle engine adopts the root's rest counter, so it does not keep a parked
        // vehicle awake. A faster one wakes the root, unless the root's counter is negative.
        if (std::fabs(m_rpm) < 0.05f)
            setRestCounter(root->getRestCounter());
        else if (root->getRestCounter() >= 0)
            root->wakeUp();
    }
    EngineTemplate* t = engineTemplate();
    // Car and tank types end here; their drive is fetched through getDrive instead.
    if (!t->hasTypeBit(ETBPropeller))
        return;
    Vec3 p = getAbsolutePosition();
    float water = waterHeightAt(p.x, p.z);
    bool pushes = true;
    // A submerged air propeller is stalled outright. The speed is written to the node itself, so
    // the next engineStep starts again from zero.
    if (water > p.y) {
        if (!t->hasTypeBit(ETBWaterPropeller)) {
            m_rpm = 0.0f;
            pushes = false;
        }
    } else if (t->hasTypeBit(ETBWaterPropeller) && std::fabs(m_rpm) > 0.02f) {
        // A water propeller out of the water races.
        m_rpm = 1.0f;
        pushes = false;
    }
    // The root check is a precondition of thrust, which dereferences the root node without testing
    // it. The propeller is turned even when it does not push.
    if (pushes && root != nullptr)
        thrust(p);
    spinPropeller();
}

void EnginePhysicsNode::thrust(const Vec3& p)
{
    EngineTemplate* t = engineTemplate();
    Vec3 f = getAbsoluteMatrix().getRow(2);
    IPhysicsNode* top = topmostNode(this);
    float a = thinAirShare(p.y);
    float along = dot(f, top != nullptr ? top->getVelocity() : Vec3());
    float s = m_rpm;
    // Forward speed eats into the propeller's bite, less so as the thin air share grows; a limit
    // of 0 switches this off. At rpm 1, speed 50, limit 100 and share 0, s is 0.5.
    if (t->m_noPropellerEffectAtSpeed != 0.0f)
        s -= along / t->m_noPropellerEffectAtSpeed * (1.0f - a);
    // Multiplying by the absolute value squares s but keeps its sign, so flying faster than the
    // propeller can follow brakes. With s at 0.5 and rpm 1 the thrust is 0.1 + 0.25 = 0.35,
    // against 1.1 at standstill.
    float thrust = 0.1f * std::fabs(m_rpm) + s * std::fabs(s);
    // The thrust is reported as load too, so pushing hard slows the engine.
    addLoad(f * thrust, f);
    f = getAbsoluteMatrix().getRow(2);
    rootNodeOf(m_object)->addAccelerationAtPoint(p, f * (getGearFactor() * thrust));
}

void EnginePhysicsNode::spinPropeller()
{
    // Expects the first child to be a LOD object whose own first child is the level to turn;
    // without either nothing spins.
    IObject* child = m_object != nullptr ? m_object->getFirstChild() : nullptr;
    auto* lod = child != nullptr ? queryInterfaceAs<ILodObject>(child) : nullptr;
    if (lod == nullptr)
        return;
    // The level shown can follow the engine speed.
    if (ILodSelector* selector = lod->getLodSelector())
        selector->setCompareValue(std::fabs(m_rpm));
    IObject* level = child->getFirstChild();
    if (level == nullptr)
        return;
    // The angle is per physics update, not per second. Speed 0.05 turns 20 degrees, speed 0.1 only
    // 2, and speed 1 again 20.
    float degrees = std::fabs(m_rpm) < 0.08f ? m_rpm * 400.0f : m_rpm * 20.0f;
    Mat4 matrix = getWorldMatrix(level);
    matrix.rotateAroundAxis(matrix.getRow(2), degrees * c_degToRad);
    setWorldMatrix(level, matrix);
}

// ---- Object ----

Engine::Engine(EngineTemplate* objectTemplate) : RotationalBundle(objectTemplate)
{
    // The members already hold their initial values here, so the engine is not disabled and the
    // event sets it running. A virtual call in a constructor resolves to this class's handleEvent.
    if (objectTemplate->hasTypeBit(ETBSelfStarting))
        handleEvent(c_eventEngineStart, nullptr);
}

Engine::~Engine() = default;

EnginePhysicsNode* Engine::engineNode()
{
    // Only the engine node answers IEngineDrive; asked by id, not by a cast, as it is asked often.
    auto* drive = queryInterfaceAs<IEngineDrive>(physicsNodeOf(this));
    return drive != nullptr ? static_cast<EnginePhysicsNode*>(drive) : nullptr;
}

void Engine::handlePlayerInput(IPlayer*, const io::PlayerInput* input, float)
{
    EngineTemplate& t = *engineTemplate();
    // A stopped or disabled engine gets zero input rather than keeping the last one, so no old
    // throttle is left when it starts again.
    if (m_running && !m_disabled && input != nullptr)
        m_state.input = Vec3(input->getInput(t.m_inputToYaw), input->getInput(t.m_inputToPitch),
                             input->getInput(t.m_inputToRoll));
    else
        m_state.input = Vec3();
}

void Engine::handleEvent(int32_t type, const void* data)
{
    RotationalBundle::handleEvent(type, data);
    switch (type) {
    case c_eventEngineStart:
        // A disabled engine ignores the start, so entering a wrecked vehicle does not revive it.
        if (!m_disabled)
            m_running = true;
        break;
    case c_eventEngineStop:
        m_running = false;
        break;
    case c_eventLeftCritical: {
        if (armorConfirms(static_cast<IObject*>(this)))
            m_disabled = false;
        // The critical event cleared m_running, so a vehicle that still has a crew is restarted
        // here without waiting for a new start event.
        auto* control = static_cast<IPlayerControlObject*>(findPlayerControlObject(static_cast<IObject*>(this)));
        if (control != nullptr && control->isOccupied())
            m_running = true;
        break;
    }
    case c_eventBecameCritical:
    case c_eventDestroyed:
        // The engine stops at once, but is barred from restarting only if the armor confirms the
        // damage.
        m_running = false;
        if (armorConfirms(static_cast<IObject*>(this)))
            m_disabled = true;
        break;
    default:
        break;
    }
}

void Engine::updateInGroup(float dt, uint32_t)
{
    KOV2_PROFILE_SCOPE("handleUpdate_engineUpdate");
    EngineTemplate& t = *engineTemplate();
    // Set on every update, so it overrides whatever handlePlayerInput stored for the throttle.
    if (t.hasTypeBit(ETBSelfStarting))
        m_state.input.z = 1.0f;
    if (m_parent == nullptr)
        return;
    // The levers must turn before engineStep, which reads their rotation. An axis with a maximum
    // speed of 0 is left where it is.
    if (t.m_maxSpeed.x != 0.0f)
        updateRotationAxis(t, 0, dt, m_state);
    if (t.m_maxSpeed.y != 0.0f)
        updateRotationAxis(t, 1, dt, m_state);
    if (t.m_maxSpeed.z != 0.0f)
        updateRotationAxis(t, 2, dt, m_state);
    EnginePhysicsNode* node = engineNode();
    if (node == nullptr) {
        DebugMessage(DTError, c_engineSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    engineStep(dt, *node);
    updateRotationSound();
}

void Engine::engineStep(float dt, EnginePhysicsNode& n)
{
    EngineTemplate& t = *engineTemplate();
    // A lever without travel gives no target rather than a division by zero.
    float target = t.m_maxRotation.z != 0.0f ? m_state.rotation.z / t.m_maxRotation.z : 0.0f;
    float steer = t.m_maxRotation.x > 0.0f ? m_state.rotation.x / t.m_maxRotation.x : 0.0f;
    // Falls from 1 to 0 over m_gearChangeTime seconds. The clamp has to land on exactly 0, because
    // the upshift below tests for equality.
    if (n.m_gearTimer > 0.0f) {
        n.m_gearTimer -= dt / t.m_gearChangeTime;
        if (n.m_gearTimer < 0.0f)
            n.m_gearTimer = 0.0f;
    }
    float lever = m_state.input.z;
    // Braking means the lever is pushed against the current direction, with a dead zone of 0.1. It
    // uses the raw input, so it responds before the turned lever follows.
    n.m_braking = (lever < -0.1f && n.m_rpm > 0.0f) || (lever > 0.1f && n.m_rpm < 0.0f);
    // Each call moves a twentieth of the way, regardless of dt. The speed settles at twice target
    // minus load: full throttle with load 0.6 tends to 0.8, while without load it would reach 2
    // and is cut to 1.2.
    float r = n.m_rpm + (target - n.m_load - 0.5f * n.m_rpm) * 0.05f;
    if (!m_running) {
        r = 0.0f;
        n.m_rpm = 0.0f;
    }
    r = std::clamp(r, c_minRpm, c_maxRpm);
    if (t.m_heatIncrement > 0.0f) {
        // Heat changes per call. With increment 0.01 and cooling 0.004, full speed 1 gains 0.006 a
        // step, and below speed 0.4 the engine cools.
        m_heat += std::fabs(r) * t.m_heatIncrement;
        m_heat -= t.m_coolingFactor;
        // Overheating stops the engine without disabling it, so a start event can run it again
        // once it has cooled. With a cooling factor of 0 the heat stays at 1 and each later step
        // stops it again.
        if (m_heat >= 1.0f) {
            m_running = false;
            r = 0.0f;
            m_heat = 1.0f;
        } else if (m_heat < 0.0f) {
            m_heat = 0.0f;
        }
    }
    n.m_rpm = r;
    n.m_steer = steer;
    // At most one gear changes per step. The gap between the two thresholds keeps the gear from
    // flickering, and only shifting up waits for the timer.
    if (r > t.m_gearUp && n.m_gearTimer == 0.0f && n.m_gear < t.m_numberOfGears)
        ++n.m_gear;
    else if (r < t.m_gearDown && n.m_gear > 1)
        --n.m_gear;
    // The finished load is kept for readers before the collectors are emptied for the next round
    // of addLoad calls.
    n.m_lastLoad = n.m_load;
    n.m_load = 0.0f;
    n.m_loadCount = 0.0f;
}

void Engine::updateRotationSound()
{
    SoundObject* sound = getSoundObject();
    if (sound == nullptr)
        return;
    // Whether ghost updates still reach the vehicle comes with the client's
    // scoping; until then every engine counts as live.
    bool live = true;
    if (!(m_running || startEngines) || !live) {
        sound->stop();
        return;
    }
    EnginePhysicsNode* node = engineNode();
    if (node == nullptr) {
        DebugMessage(DTError, c_engineSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    sound->start();
    sound->setParameter(0, std::fabs(node->m_rpm));
    // Positive when the nose points down, as row 2 is the forward axis.
    float b = -getAbsoluteMatrix().getRow(2).y;
    float dive = 0.0f;
    // Maps the dive angle to 0 when level and 1 when straight down; b = 0.5 is 30 degrees and
    // gives 0.333. Rounding can push b just over 1, where acos would return NaN, hence the min.
    if (b >= 0.0f)
        dive = (std::numbers::pi_v<float> / 2.0f - std::acos(std::min(b, 1.0f))) / std::numbers::pi_v<float> * 2.0f;
    sound->setParameter(1, dive);
    sound->setAttachToListener(isAttachedToLocalPlayer());
}

void Engine::createNetworkable()
{
    if (m_template == nullptr || m_template->getNetworkableInfo().empty())
        return;
    // The qualifier is needed: a plain call would find this member function instead of the free
    // one.
    if (!world::createNetworkable(this, c_classIdEngineNetworkable))
        DebugMessage(DTDebug, c_engineSource, __LINE__) << "Failed to create Engine networkable";
}

} // namespace tovi::kov2::world
