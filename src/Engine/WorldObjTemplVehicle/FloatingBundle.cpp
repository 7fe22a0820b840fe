/*
 * Keeps a vehicle afloat by accelerating its parent node upward at each float's position,
 * according to how deep that float sits. The object side runs in the group update and in events,
 * and only hands values to the node: the dive lever and, after critical damage, a sinking speed.
 * The node's physics update adds the sinking speed to a growing offset and works out depth, lift
 * and damping from it. Both object methods need the node to exist and give up with an error if it
 * does not.
 */
#include "Engine/WorldObjTemplVehicle/FloatingBundle.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/VehicleParts.h"
#include "Engine/WorldObjTemplVehicle/VehicleUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_floatingBundleSource = "Engine\\WorldObjTemplVehicle\\Floatingbundle";
const char* const c_floatingNodeSource = "Engine\\WorldObjTemplVehicle\\PhysicsFloatingBundle";

constexpr int32_t c_floatingEventLeftCritical = 19;
constexpr int32_t c_floatingEventBecameCritical = 20;
constexpr int32_t c_floatingEventDestroyed = 21;

} // namespace

// ---- Template ----

IObjectTemplate* FloatingBundleTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return RotationalBundleTemplate::queryImplementation(classId);
}

IObject* FloatingBundleTemplate::createObject() { return new FloatingBundle(this); }

void FloatingBundleTemplate::createPhysicsNodeComponent(IObject* object)
{
    if (object != nullptr)
        attachPartNode(object, new PhysicsFloatingBundle(this));
}

void FloatingBundleTemplate::removePhysicsNodeComponent(IObject* object) { detachPartNode(object); }

bool FloatingBundleTemplate::save(IStream* stream)
{
    if (!RotationalBundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    // Values equal to the header's initialisers are left out, so these literals and the
    // initialisers have to change together.
    if (m_waterHeight != 0.0f)
        line.number("ObjectTemplate.setWaterHeight", m_waterHeight);
    if (m_hullHeight != 1.0f)
        line.number("ObjectTemplate.setHullHeight", m_hullHeight);
    if (m_floatMaxLift != 10.0f)
        line.number("ObjectTemplate.setFloatMaxLift", m_floatMaxLift);
    if (m_floatMinLift != 10.0f)
        line.number("ObjectTemplate.setFloatMinLift", m_floatMinLift);
    if (m_dragModifier != 400.0f)
        line.number("ObjectTemplate.setDragModifier", m_dragModifier);
    return writeBlock(stream, text);
}

// ---- Object ----

void FloatingBundle::updateInGroup(float dt, uint32_t)
{
    auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(this));
    if (node == nullptr) {
        DebugMessage(DTError, c_floatingBundleSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    FloatingBundleTemplate& t = *floatTemplate();
    if (m_parent != nullptr && t.m_maxRotation.y > 0.0f) {
        updateRotationAxis(t, 1, dt, m_state);
        // The sign is flipped: a lever at -0.5 becomes a dive of 0.5.
        m_dive = -m_state.rotation.y;
    }
    // Outside the condition on purpose of order: the node gets the stored dive even when the lever
    // was not turned.
    node->m_dive = m_dive;
}

void FloatingBundle::resetDive()
{
    // The lever itself has to be cleared too, or the next updateInGroup would compute the old dive
    // from it again.
    m_state.rotation.y = 0.0f;
    m_dive = 0.0f;
    if (auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(this)))
        node->m_dive = 0.0f;
}

void FloatingBundle::handleEvent(int32_t type, const void*)
{
    auto* node = dynamic_cast<PhysicsFloatingBundle*>(physicsNodeOf(this));
    if (node == nullptr) {
        DebugMessage(DTError, c_floatingBundleSource, __LINE__) << "No pshyicsNodeComp!";
        return;
    }
    if (type != c_floatingEventLeftCritical && type != c_floatingEventBecameCritical && type != c_floatingEventDestroyed)
        return;
    // Without the armor's confirmation neither the destroyed flag nor the sinking changes.
    if (!armorConfirms(static_cast<IObject*>(this)))
        return;
    if (type == c_floatingEventLeftCritical) {
        m_destroyed = false;
        return;
    }
    m_destroyed = true;
    if (type != c_floatingEventBecameCritical)
        return;
    IObject* root = getRootParent(this);
    float r = root->getBoundingRadius();
    Vec3 offset = getAbsolutePosition() - root->getAbsolutePosition();
    // A root without size would divide by zero: the float sinks as one at the centre.
    float e = r > 0.0f ? std::clamp((2.0f * r + offset.z + offset.x) / (4.0f * r), 0.0f, 1.0f) : 0.5f;
    // The added 0.1 keeps a float with share 0 sinking. A share of 0.75 and a modifier of 1 give
    // 0.85 * 0.05 = 0.0425 per physics step.
    node->m_sinkSpeed = (e + 0.1f) * floatTemplate()->m_sinkingSpeedMod * 0.05f;
}

// ---- Physics node ----

void PhysicsFloatingBundle::update(float)
{
    IPhysicsNode* parent = getParentNode();
    // A float without a parent node (one used as a root object) has nothing to lift or wake.
    if (m_dive != 0.0f && parent != nullptr)
        parent->wakeUp();
    // The offset grows on every step while the speed is not zero, even when the float gives no
    // lift.
    if (m_sinkSpeed != 0.0f) {
        m_sinkOffset += m_sinkSpeed;
        if (parent != nullptr)
            parent->wakeUp();
    }
    // Copied after the wake calls, so the rest test below sees any change they made to the root's
    // counter.
    if (IPhysicsNode* root = rootNodeOf(m_object))
        setRestCounter(root->getRestCounter());
    if (isAtRest() || parent == nullptr)
        return;
    // Read from the template each step, whereas the two lifts were copied when the node was built.
    float hull = m_template->m_hullHeight;
    // A float without height has no depth scale.
    if (hull == 0.0f)
        return;
    Vec3 p = getAbsolutePosition();
    float water = waterHeightAt(p.x, p.z);
    // Depth as a share of the hull height: 0 at the floating line, negative below it. With hull 1,
    // water at 10 and the float at 10.4 it is -0.6. Sinking raises the value, so the float lifts
    // less and the vehicle settles deeper.
    float d = (p.y - hull - water + m_sinkOffset) / hull;
    // Blends from minimum to maximum lift with depth and dive; -0.6 with hull 1 and no dive gives
    // 0.6. It must use d before the limit below, or a hull under 1 could not reach full blend by
    // depth alone.
    float f = std::clamp(m_dive - d * hull, 0.0f, 1.0f);
    // Written as a negation so that a NaN depth also leaves here.
    if (!(d < 0.0f))
        return;
    d = std::max(d, -1.0f);
    // Since d is negative, the lift is opposed to the sign of worldGravity for positive lift
    // settings.
    float lift = worldGravity() * ((1.0f - f) * m_minLift + f * m_maxLift) * d * 0.101833f;
    p = getAbsolutePosition();
    IObject* owner = parent->getObject();
    geom::IGeometryInstance* geometry = findObjectGeometry(owner);
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    // Returns before anything is applied, so a parent without a bounding box gets no lift either.
    if (box == nullptr) {
        DebugMessage(DTError, c_floatingNodeSource, __LINE__) << "No geometry for parent in floatingBundle.";
        return;
    }
    float area = (box->max.x - box->min.x) * (box->max.z - box->min.z);
    Vec3 v;
    parent->getVelocityAtPoint(v, p);
    // At d = -0.6 the depth factor is 1 - 14.4 = -13.4, which turns the damping against the
    // vertical speed; at -1 it is -23, so deep floats damp harder.
    float k = parent->getDrag() * area * (1.0f + 24.0f * d) * 100.0f;
    float mass = parent->getMass();
    // A parent with zero mass gets lift only. The lift is already an acceleration and is not
    // divided by mass.
    float damping = mass != 0.0f ? k / mass * v.y : 0.0f;
    parent->addAccelerationAtPoint(p, Vec3(0.0f, lift + damping, 0.0f));
}

} // namespace tovi::kov2::world
