/*
 * Turns a bundle part about its pivot under player input. Player input and the player-left event
 * only write the input vector of a shared RotationState; the group update then steps the axes that
 * have a maximum speed through updateRotationAxis and, when an angle changed, rebuilds the matrix
 * relative to the parent. The same state tells the sound whether and how fast the part turns. The
 * template supplies the limits, speeds and input indexes, and saves those that differ from their
 * defaults.
 */
#include "Engine/WorldObjTemplBase/RotationalBundle.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/PlayerInputNames.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_rotationalBundleSource = "Engine\\WorldObjTemplBase\\RotationalBundle";

constexpr int32_t c_rotationalEventPlayerLeft = 3;
constexpr float c_criticalInputFactor = 0.2f;
constexpr float c_maxExcessInput = 40.0f;

float& axisOf(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float axisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Moves the value toward the target by at most step, without overshooting.
float approach(float value, float target, float step)
{
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

void inputLine(std::string& text, const char* key, int32_t input)
{
    if (input == io::PINone)
        return;
    text.append(key).append(" ");
    appendPlayerInputName(text, input);
    text += '\n';
}

} // namespace

// ---- Template ----

IObjectTemplate* RotationalBundleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* RotationalBundleTemplate::createObject() { return new RotationalBundle(this); }

void RotationalBundleTemplate::setLesserYawAtSpeed(float speed)
{
    // The negated test refuses NaN as well. A refused value leaves an earlier setting in force; it
    // does not switch the feature off.
    if (!(speed > 0.0f))
        return;
    m_lesserYawAtSpeed = speed;
    m_hasLesserYawAtSpeed = true;
}

bool RotationalBundleTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (isNotNearZero(m_minRotation))
        line.vector("ObjectTemplate.setMinRotation", m_minRotation);
    if (isNotNearZero(m_maxRotation))
        line.vector("ObjectTemplate.setMaxRotation", m_maxRotation);
    if (isNotNearZero(m_pivotPosition))
        line.vector("ObjectTemplate.setPivotPosition", m_pivotPosition);
    // These two have defaults other than zero, so they are compared with the header's
    // initialisers, and the two places must agree. A maximum speed of 0/0/0 has to be written, or
    // the default 1/1/1 would apply again.
    if (!(m_maxSpeed == Vec3(1.0f, 1.0f, 1.0f)))
        line.vector("ObjectTemplate.setMaxSpeed", m_maxSpeed);
    if (!(m_acceleration == Vec3(0.1f, 0.1f, 0.1f)))
        line.vector("ObjectTemplate.setAcceleration", m_acceleration);
    if (isNotNearZero(m_continousRotationSpeed))
        line.vector("ObjectTemplate.setContinousRotationSpeed", m_continousRotationSpeed);
    inputLine(text, "ObjectTemplate.setInputToYaw", m_inputToYaw);
    inputLine(text, "ObjectTemplate.setInputToPitch", m_inputToPitch);
    inputLine(text, "ObjectTemplate.setInputToRoll", m_inputToRoll);
    if (m_automaticReset)
        line.flag("ObjectTemplate.setAutomaticReset");
    if (m_automaticYawStabilization)
        line.flag("ObjectTemplate.automaticYawStabilization");
    if (m_automaticPitchStabilization)
        line.flag("ObjectTemplate.automaticPitchStabilization");
    if (m_lesserYawAtSpeed != 0.0f)
        line.number("ObjectTemplate.setLesserYawAtSpeed", m_lesserYawAtSpeed);
    if (m_rememberExcessInput)
        line.flag("ObjectTemplate.rememberExcessInput");
    return writeBlock(stream, text);
}

// ---- The axis step ----

void updateRotationAxis(const RotationalBundleTemplate& t, int axis, float dt, RotationState& state)
{
    float acceleration = axisOf(t.m_acceleration, axis);
    float continuous = axisOf(t.m_continousRotationSpeed, axis);
    if (acceleration == 0.0f && continuous == 0.0f)
        return;
    float input = axisOf(state.input, axis);
    float& excess = axisOf(state.excessInput, axis);
    float value = input;
    // Without memory, or when the input turns against the stored excess, the excess is dropped and
    // the input acts as it is. Otherwise input beyond full deflection is paid out over later
    // updates: an input of 3 gives value 1 and leaves 2, and two further updates with input 0
    // still give 1 each.
    if (!t.m_rememberExcessInput || excess * input < 0.0f) {
        excess = 0.0f;
    } else {
        excess = std::clamp(excess + input, -c_maxExcessInput, c_maxExcessInput);
        value = std::clamp(excess, -1.0f, 1.0f);
        excess -= value;
    }
    // With automatic reset the target is an angle: input 0 brings the part back to 0, and input -1
    // with a maximum of 45 aims at -45, which the lower limit may cut short. Otherwise it is a
    // speed.
    float target = value * (t.m_automaticReset ? axisOf(t.m_maxRotation, axis) : axisOf(t.m_maxSpeed, axis));
    // A negative acceleration reverses the direction. At zero the step is 0 too, so the speed
    // stays as it is and the continuous rotation is added to it.
    if (acceleration < 0.0f)
        target = -target;
    else if (acceleration == 0.0f)
        target = 0.0f;
    float step = std::fabs(acceleration) * dt;
    float& angle = axisOf(state.rotation, axis);
    if (t.m_automaticReset) {
        angle = approach(angle, target, step);
    } else {
        // The speed is stepped before the angle. From rest, with maximum speed 30, acceleration
        // 300, full input and a dt of 0.05, the step is 15: the speed goes to 15, then 30, and the
        // angle to 0.75, then 2.25.
        float& speed = axisOf(state.rotationSpeed, axis);
        speed = approach(speed, target, step);
        angle += dt * speed;
        angle += dt * continuous;
    }
    float minimum = axisOf(t.m_minRotation, axis);
    float maximum = axisOf(t.m_maxRotation, axis);
    // Two zero limits mean a free axis, which wraps by one turn at most: 181 becomes -179.
    // Returning at a limit skips the line that clears stalled.
    if (minimum != 0.0f || maximum != 0.0f) {
        if (angle > maximum) {
            angle = maximum;
            return;
        }
        if (angle < minimum) {
            angle = minimum;
            return;
        }
    } else if (angle > 180.0f) {
        angle -= 360.0f;
    } else if (angle < -180.0f) {
        angle += 360.0f;
    }
    state.stalled = false;
}

// ---- Object ----

RotationalBundle::RotationalBundle(RotationalBundleTemplate* objectTemplate) : Bundle(objectTemplate)
{
    setFlags(OFInUpdateList | OFDynamic, 0);
}

void RotationalBundle::handlePlayerInput(IPlayer*, const io::PlayerInput* input, float)
{
    // Without input data the last input stays in force until it is replaced or the player leaves.
    if (input == nullptr)
        return;
    RotationalBundleTemplate& t = *rotationalTemplate();
    m_state.input = Vec3(input->getInput(t.m_inputToYaw), input->getInput(t.m_inputToPitch),
                         input->getInput(t.m_inputToRoll));
    if (isCriticallyDamaged())
        m_state.input *= c_criticalInputFactor;
}

void RotationalBundle::handleEvent(int32_t type, const void* data)
{
    if (type == c_rotationalEventPlayerLeft)
        m_state.input = Vec3();
    Bundle::handleEvent(type, data);
}

void RotationalBundle::updateInGroup(float dt, uint32_t updateFlags)
{
    SimpleObject::updateInGroup(dt, updateFlags);
    if (m_parent == nullptr) {
        updateRotationSound();
        return;
    }
    // The first update with a parent places the part even if it never turns, hence before the test
    // for a part without speed.
    if (m_needsMatrix) {
        m_needsMatrix = false;
        buildRelativeMatrix();
    }
    RotationalBundleTemplate& t = *rotationalTemplate();
    if (t.m_maxSpeed == Vec3())
        return;
    if (t.m_hasLesserYawAtSpeed)
        applyLesserYawAtSpeed();
    // The matrix follows only changes made by the steps below; angles put in earlier through
    // setRotation need applyRotation to show. An axis with maximum speed 0 is skipped whole, its
    // continuous rotation included.
    Vec3 before = m_state.rotation;
    m_state.stalled = true;
    for (int axis = 0; axis < 3; ++axis)
        if (axisOf(t.m_maxSpeed, axis) != 0.0f)
            updateRotationAxis(t, axis, dt, m_state);
    if (!(m_state.rotation == before))
        buildRelativeMatrix();
    m_forward = getAbsoluteMatrix().getRow(2);
    updateRotationSound();
}

void RotationalBundle::applyLesserYawAtSpeed()
{
    IPhysicsNode* node = physicsNodeOf(getRootParent(this));
    if (node == nullptr) {
        DebugMessage(DTError, c_rotationalBundleSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    float speed = node->getVelocity().length();
    float limit = rotationalTemplate()->m_lesserYawAtSpeed;
    if (speed > limit)
        m_state.rotation.x *= limit / std::sqrt(speed);
}

void RotationalBundle::buildRelativeMatrix()
{
    Mat4 pivot;
    pivot.setIdentity();
    pivot.setRow(3, rotationalTemplate()->m_pivotPosition);
    Mat4 rotation;
    rotation.setIdentity();
    // Built from the angles each time, not from the last matrix, so rounding errors do not add up.
    rotation.setRotationYawPitchRoll(m_state.rotation * c_degToRad);
    Mat4 turned;
    turned.setProduct(pivot, rotation);
    Mat4 relative;
    relative.setProduct(turned, getChildRelativeMatrix(this));
    setMatrix(relative);
}

void RotationalBundle::applyRotation()
{
    RotationalBundleTemplate& t = *rotationalTemplate();
    if (t.m_automaticReset) {
        for (int axis = 0; axis < 3; ++axis) {
            float& angle = axisOf(m_state.rotation, axis);
            // The upper bound is raised to the lower one if need be, since std::clamp requires
            // them in order: limits of 10 and 0 hold the angle at 10.
            angle = std::clamp(angle, axisOf(t.m_minRotation, axis),
                               std::max(axisOf(t.m_minRotation, axis), axisOf(t.m_maxRotation, axis)));
        }
    }
    m_needsMatrix = false;
    buildRelativeMatrix();
}

void RotationalBundle::updateRotationSound()
{
    SoundObject* sound = getSoundObject();
    if (sound == nullptr || templateClassOf(this) == c_templateClassLandingGear)
        return;
    const Vec3& continuous = rotationalTemplate()->m_continousRotationSpeed;
    float fastest = 0.0f;
    // A part held at its limits counts as still, although its rotationSpeed may not be zero.
    // Magnitudes add up, so -20 with a continuous 5 gives 25.
    if (!m_state.stalled)
        for (int axis = 0; axis < 3; ++axis)
            fastest = std::max(fastest, std::fabs(axisOf(m_state.rotationSpeed, axis)) + std::fabs(axisOf(continuous, axis)));
    if (fastest > 0.0f) {
        sound->start();
        sound->setParameter(0, fastest);
        sound->setAttachToListener(isAttachedToLocalPlayer());
    } else {
        sound->stop();
    }
}

void RotationalBundle::createNetworkable()
{
    if (!world::createNetworkable(this, c_classIdRotationalBundleNetworkable))
        DebugMessage(DTDebug, c_rotationalBundleSource, __LINE__) << "Failed to create RotationalBundle networkable";
}

} // namespace tovi::kov2::world
