/*
 * Runs one wheel's suspension in two halves that meet in the spring object and its physics node.
 * The node's update() measures the wheel's displacement, pushes the root body and resets the
 * wheel, reading occupancy from the object to choose the grip. On the object side,
 * handleCollision() merely notes a contact and its material, and the next updateInGroup() uses
 * that note to switch the child effects. Events change the occupancy, and a confirmed destruction
 * weakens the node's own strength and damping.
 */
#include "Engine/WorldObjTemplVehicle/Spring.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IEffectMaterials.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/VehicleParts.h"
#include "Engine/WorldObjTemplVehicle/VehicleUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_springSource = "Engine\\WorldObjTemplVehicle\\Spring";
const char* const c_nodeSource = "Engine\\WorldObjTemplVehicle\\PhysicsSpring";

constexpr int32_t c_eventPlayerEntered = 2;
constexpr int32_t c_eventPlayerLeft = 3;
constexpr int32_t c_springEventDestroyed = 21;
constexpr float c_destroyedWeakening = 0.25f;

// The material list belongs to the effect's template, not to the object. The result is null when
// the template does not offer one.
IEffectMaterialList* materialsOf(IObject* effect)
{
    return queryInterfaceAs<IEffectMaterialList>(effect->getTemplate());
}

} // namespace

// ---- Template ----

IObjectTemplate* SpringTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* SpringTemplate::createObject() { return new Spring(this); }

void SpringTemplate::createPhysicsNodeComponent(IObject* object)
{
    // The check comes before the node is created, since attachPartNode() returns on a null object
    // without taking the node. The node copies strength and damping from the template here, so
    // later template changes do not reach it.
    if (object != nullptr)
        attachPartNode(object, new PhysicsSpring(this));
}

void SpringTemplate::removePhysicsNodeComponent(IObject* object) { detachPartNode(object); }

// Values equal to the header's initializers are left out, so the literals here have to match them.
bool SpringTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (!(m_positionalFixation == Vec3()))
        line.vector("ObjectTemplate.setPositionalFixation", m_positionalFixation);
    if (!(m_axisFixation == Vec3(0.0f, 1.0f, 0.0f)))
        line.vector("ObjectTemplate.setAxisFixation", m_axisFixation);
    if (m_strength != 1.0f)
        line.number("ObjectTemplate.setStrength", m_strength);
    if (m_damping != 0.5f)
        line.number("ObjectTemplate.setDamping", m_damping);
    return writeBlock(stream, text);
}

// ---- Object ----

Spring::Spring(SpringTemplate* objectTemplate) : Bundle(objectTemplate) { setFlags(OFInUpdateList, 0); }

void Spring::init()
{
    SimpleObject::init();
    // The rest offset is the position relative to the parent. It has to be taken before the node's
    // first update, which already measures against it and moves the wheel back to it.
    if (auto* node = dynamic_cast<PhysicsSpring*>(physicsNodeOf(this)))
        node->m_restOffset = getPosition();
    tellEffects(c_effectEventStop);
}

void Spring::tellEffects(int32_t event)
{
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (hasTemplateClass(child, c_templateClassEffectBundle))
            child->handleEvent(event, nullptr);
}

bool Spring::handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                             int32_t ownMaterial, int32_t otherMaterial)
{
    // Several contacts may arrive between two updates; the last one decides the material.
    m_touched = true;
    m_contactMaterial = otherMaterial;
    return SimpleObject::handleCollision(other, velocity, normal, relativePosition, ownMaterial, otherMaterial);
}

void Spring::updateInGroup(float, uint32_t)
{
    if (getFirstChild() == nullptr)
        return;
    if (!m_touched) {
        // A last material of -1 means the effects have already been stopped, so a wheel in the air
        // sends the stop event once and not on every update.
        if (m_lastMaterial != -1) {
            tellEffects(c_effectEventStop);
            m_lastMaterial = -1;
        }
        return;
    }
    if (m_contactMaterial != -1 && m_contactMaterial != m_lastMaterial)
        switchEffects();
    // Clearing the flag makes each update depend on a new contact; without it the effects would go
    // on after the wheel has left the ground.
    m_touched = false;
}

// Compares each effect's materials before and after the change. Going from material 3 to 5, an
// effect listing both keeps running undisturbed, one listing 5 starts and one listing 3 stops.
// Effects without a material list are left alone.
void Spring::switchEffects()
{
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (!hasTemplateClass(child, c_templateClassEffectBundle))
            continue;
        IEffectMaterialList* list = materialsOf(child);
        if (list == nullptr || list->getMaterialCount() == 0)
            continue;
        bool has = list->hasMaterial(m_contactMaterial);
        bool had = m_lastMaterial != m_contactMaterial && list->hasMaterial(m_lastMaterial);
        if (has && !had)
            child->handleEvent(c_effectEventStart, nullptr);
        else if (!has && had)
            child->handleEvent(c_effectEventStop, nullptr);
    }
    m_lastMaterial = m_contactMaterial;
}

void Spring::handleEvent(int32_t type, const void* data)
{
    switch (type) {
    case c_eventPlayerEntered:
        m_occupied = true;
        break;
    case c_eventPlayerLeft:
        m_occupied = false;
        break;
    case c_springEventDestroyed:
        // The wheel stays on: the event goes no further.
        if (armorConfirms(static_cast<IObject*>(this))) {
            m_destroyed = true;
            if (auto* node = dynamic_cast<PhysicsSpring*>(physicsNodeOf(this))) {
                // Changes this node's copies, so other springs of the same template keep their
                // force. A strength of 1 becomes 0.25 and a damping of 0.5 becomes 0.125.
                node->m_strength *= c_destroyedWeakening;
                node->m_damping *= c_destroyedWeakening;
            }
        }
        return;
    default:
        break;
    }
    Bundle::handleEvent(type, data);
}

void Spring::createNetworkable()
{
    if (m_template == nullptr || m_template->getNetworkableInfo().empty())
        return;
    // The qualifier is needed because the member function of the same name hides the free one.
    if (!world::createNetworkable(this, c_classIdSpringNetworkable))
        DebugMessage(DTDebug, c_springSource, __LINE__) << "Failed to create SpringNetworkable";
}

// ---- Physics node ----

void PhysicsSpring::update(float dt)
{
    // Without an owner there is nothing to measure.
    if (m_object == nullptr) {
        DebugMessage(DTError, c_nodeSource, __LINE__) << "Child in suspension not composite object.";
        return;
    }
    if (IResponsePhysics* response = responseOf(m_object)) {
        if ((response->getGrip() & PGFRollGripWhenOccupied) != 0) {
            auto* spring = dynamic_cast<Spring*>(m_object);
            bool occupied = spring != nullptr && spring->isOccupied();
            // PGFRollGripWhenOccupied is kept in both cases. Without it the test above would fail
            // on the next step and the grip would stop following the occupancy.
            response->setGrip(occupied ? PGFRollGrip | PGFRollGripWhenOccupied
                                       : PGFContactGrip | PGFRollGripWhenOccupied);
        }
    }
    IObject* parent = m_object->getParent();
    IPhysicsNode* root = rootNodeOf(m_object);
    if (parent == nullptr || root == nullptr)
        return;
    if (!root->isMobile())
        DebugMessage(DTError, c_nodeSource, __LINE__)
            << "Root parent not mobile in spring. This warning can be removed and a return instead.";
    Mat4 frame = parent->getAbsoluteMatrix();
    // Dropping the translation leaves the parent's rotation to turn the rest offset. The parent's
    // position is then added relative to the root, because the same offset later serves as the
    // point where the force acts.
    frame.setRow(3, Vec3());
    Vec3 rootPosition = root->getAbsolutePosition();
    Vec3 anchorOffset = frame.transformVector(m_restOffset) + (parent->getAbsolutePosition() - rootPosition);
    Vec3 previous = m_lastDisplacement;
    Vec3 d = anchorOffset + rootPosition - getAbsolutePosition();
    // Stored before the rest check, so that after waking the damper compares with the latest step
    // and not with an old displacement.
    m_lastDisplacement = d;
    // The wheel takes over the root's rest counter and so sleeps and wakes with the body.
    setRestCounter(root->getRestCounter());
    if (isAtRest())
        return;
    Mat4 rest = Mat4::identity();
    rest.setRow(3, m_restOffset);
    // Resets position and rotation relative to the parent. The displacement must be measured
    // before this, since the reset removes it.
    m_object->setMatrix(rest);
    Vec3 s = d * (worldGravity() * -0.101833f);
    // A step without time has no measurable speed.
    Vec3 v = dt != 0.0f ? (d - previous) / dt : Vec3();
    Vec3 a = s * m_strength + v * m_damping;
    root->addAccelerationAtRelativePoint(anchorOffset, -a);
}

} // namespace tovi::kov2::world
