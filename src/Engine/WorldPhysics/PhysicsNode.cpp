/*
 * Integrates the motion of one body per tick. Between ticks, callers add accelerations and contact
 * friction; update turns the sums into velocity, position and orientation and clears them. Only
 * the root of an object hierarchy integrates, while a node combined with its parent passes added
 * velocity and acceleration upwards. Within update the order matters: rest test, drag, positional
 * step, rotational step, then gravity for the next tick.
 */
#include "Engine/WorldPhysics/PhysicsNode.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_physicsNodeSource = "Engine\\WorldPhysics\\PhysicsNode";

// The rest test: a body below all three is still.
constexpr float c_restAccelerationSquared = 2.5f;
// Limits are kept squared to spare the square root: 0.25 stands for a speed of 0.5.
constexpr float c_restSpeedSquared = 0.25f;
constexpr float c_restRotationSquared = 0.25f;

// Has to stay the square of c_maxAcceleration: this one triggers the clipping, the other is the
// length clipped to.
constexpr float c_maxAccelerationSquared = 1000000.0f;
constexpr float c_maxAcceleration = 1000.0f;
// Friction of length 250, and 200 for the rotational limit below; beyond these it is dropped, not
// clipped.
constexpr float c_maxFrictionSquared = 62500.0f;
constexpr float c_maxRotationalFrictionSquared = 40000.0f;
constexpr float c_minRotationSquared = 0.0000010000001f;
constexpr float c_minDragMass = 0.00001f;
// Face areas of a box are taken as the ellipses inscribed in them.
constexpr float c_ellipseAreaFactor = 0.785f;
// The inverse inertia of a 0.1-radius sphere, used without a box.
constexpr float c_simpleInverseInertia = 31.847132f;
constexpr float c_waterDragFactor = 25.0f;

} // namespace

// One set of counters shared by all nodes; this code only adds to them.
PhysicsNodeStatistics physicsNodeStatistics;

IPhysicsNode* PhysicsNode::getRootNode() { return rootNodeOf(m_object); }

// Only this node's own flag is asked. Once it is combined, the walk goes up to the topmost parent,
// whatever the flags on the way.
IPhysicsNode* PhysicsNode::getCombinedRootNode()
{
    IPhysicsNode* node = this;
    if (!m_combinedWithParent)
        return node;
    while (IPhysicsNode* parent = node->getParentNode())
        node = parent;
    return node;
}

// Null tells the adding methods to apply the change to this node itself.
IPhysicsNode* PhysicsNode::combinedParent() { return m_combinedWithParent ? getParentNode() : nullptr; }

void PhysicsNode::setAbsoluteMatrix(const Mat4& matrix)
{
    // A matrix that is not finite is refused and the old one stays, so one bad step cannot spoil
    // the placement for good.
    if (!isFinite(matrix)) {
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << "Mat4 nan for: " << nameOf(m_object);
        return;
    }
    PhysicsNodeBase::setAbsoluteMatrix(matrix);
}

void PhysicsNode::setAbsolutePosition(const Vec3& position)
{
    if (!isFinite(position)) {
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << " NaN in physicsNode->setAbsolutePosition()";
        return;
    }
    PhysicsNodeBase::setAbsolutePosition(position);
}

// A child object reports zero even if m_velocity holds something added since the last update; use
// getVelocityAtPoint for the motion it gets from its root.
const Vec3& PhysicsNode::getVelocity()
{
    return m_object != nullptr && m_object->getParent() != nullptr ? Vec3::zero() : m_velocity;
}

const Vec3& PhysicsNode::getRotationalVelocity()
{
    return m_object != nullptr && m_object->getParent() != nullptr ? Vec3::zero() : m_rotationalVelocity;
}

void PhysicsNode::addVelocityAtPoint(const Vec3& point, const Vec3& change)
{
    if (IPhysicsNode* parent = combinedParent())
        return parent->addVelocityAtPoint(point, change);
    m_velocity += change;
    // The lever arm runs from the node's position. A change of (0, 3, 0) at a point 2 along x adds
    // (0, 0, 6) to the rotation; neither mass nor inertia enters.
    m_rotationalVelocity += cross(point - getAbsolutePosition(), change);
}

void PhysicsNode::addVelocityAtRelativePoint(const Vec3& point, const Vec3& change)
{
    if (IPhysicsNode* parent = combinedParent())
        return parent->addVelocityAtRelativePoint(point, change);
    m_velocity += change;
    // Here the point is already an offset from the position, along the world's axes: no matrix is
    // applied to it.
    m_rotationalVelocity += cross(point, change);
}

void PhysicsNode::addAccelerationAtPoint(const Vec3& point, const Vec3& acceleration)
{
    if (IPhysicsNode* parent = combinedParent())
        return parent->addAccelerationAtPoint(point, acceleration);
    mPositionalAcceleration += acceleration;
    // The arm starts at the position plus m_centerOfMassOffset, so a push through that point turns
    // nothing.
    mRotationalAcceleration += cross(point - getAbsolutePosition() - m_centerOfMassOffset, acceleration);
}

void PhysicsNode::addAccelerationAtRelativePoint(const Vec3& point, const Vec3& acceleration)
{
    if (IPhysicsNode* parent = combinedParent())
        return parent->addAccelerationAtRelativePoint(point, acceleration);
    mPositionalAcceleration += acceleration;
    mRotationalAcceleration += cross(point - m_centerOfMassOffset, acceleration);
}

void PhysicsNode::addFriction(const Vec3& point, const Vec3& friction)
{
    // Unlike velocity and acceleration, friction is not passed up to the parent: the call is
    // reported and ignored.
    if (combinedParent() != nullptr) {
        DebugMessage(DTError, c_physicsNodeSource, __LINE__) << "addFriction only works on rootParents.";
        return;
    }
    // The tick's friction is the mean over its contacts, not their sum.
    float n = m_frictionCount;
    // Running mean: with 2 contacts averaging 6, a third of 12 gives (6 * 2 + 12) / 3 = 8. Both
    // means need the old count, so it is raised last.
    m_positionalFriction = (m_positionalFriction * n + friction) / (n + 1.0f);
    Vec3 torque = cross(point - getAbsolutePosition(), friction);
    m_rotationalFriction = (m_rotationalFriction * n + torque) / (n + 1.0f);
    m_frictionCount = n + 1.0f;
}

Vec3& PhysicsNode::getVelocityAtPoint(Vec3& out, const Vec3& point)
{
    IPhysicsNode* root = getRootNode();
    if (root == nullptr)
        root = this;
    // Velocity of a rigid body at a point: the turning part about the root's position plus the
    // root's own velocity. A node without a root answers for itself.
    out = cross(root->getRotationalVelocity(), point - root->getAbsolutePosition()) + root->getVelocity();
    return out;
}

// Drops velocities as well as everything gathered for the next step; position and orientation
// stay.
void PhysicsNode::resetMotion()
{
    m_velocity = Vec3();
    m_rotationalVelocity = Vec3();
    mPositionalAcceleration = Vec3();
    mRotationalAcceleration = Vec3();
    m_positionalFriction = Vec3();
    m_rotationalFriction = Vec3();
    m_frictionCount = 0.0f;
}

void PhysicsNode::update(float dt)
{
    IPhysicsNode* root = getRootNode();
    // A null root makes this false too: such a node clears its motion and keeps its own rest
    // counter.
    bool isRoot = root == this;
    // The acceleration tested includes the gravity of the previous step, so a
    // body resting on the ground must have it cancelled by its contacts.
    if (m_restCounter >= 0 && isRoot && !hasTemplateClass(m_object, c_templateClassSoldier)) {
        // All three must be low at once. Each still tick takes one off the counter down to 0; a
        // negative counter switches the test off.
        if (mPositionalAcceleration.lengthSquared() < c_restAccelerationSquared &&
            m_velocity.lengthSquared() < c_restSpeedSquared &&
            m_rotationalVelocity.lengthSquared() < c_restRotationSquared) {
            if (m_restCounter > 0)
                --m_restCounter;
        } else {
            // Only the first cause in this order is counted, so a wake-up adds to a single
            // statistic.
            if (mPositionalAcceleration.lengthSquared() >= c_restAccelerationSquared)
                physicsNodeStatistics.wakeUpsByAcceleration += 1.0f;
            else if (m_velocity.lengthSquared() >= c_restSpeedSquared)
                physicsNodeStatistics.wakeUpsBySpeed += 1.0f;
            else
                physicsNodeStatistics.wakeUpsByRotation += 1.0f;
            wakeUp();
        }
    }
    if (isRoot) {
        physicsNodeStatistics.rootNodesUpdated += 1.0f;
        if (isAtRest())
            physicsNodeStatistics.rootNodesSleeping += 1.0f;
    }
    // A child's node never integrates: the hierarchy moves it.
    if (isAtRest() || !isRoot) {
        if (root != nullptr)
            m_restCounter = root->getRestCounter();
        // A sleeping root returns before gravity is added below, so only what others add between
        // updates can wake it.
        resetMotion();
        return;
    }

    if (m_drag > 0.0f) {
        if (m_mass < c_minDragMass)
            DebugMessage(DTError, c_physicsNodeSource, __LINE__) << "Mass 0 when calculating drag.";
        geom::IGeometryInstance* geometry = findObjectGeometry(m_object);
        if (geometry == nullptr)
            DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << "No Geometry for physicsNode." << nameOf(m_object);
        else
            applyDrag(geometry->getBoundingBox());
    }
    // Drag has to be added before these steps, which integrate the accelerations and clear them.
    // They belong together: the friction count is reset only at the end of the second.
    positionalStep(dt);
    rotationalStep(dt);
    // Seeds the next tick's acceleration.
    mPositionalAcceleration.y += worldGravity() * m_gravityModifier;
}

void PhysicsNode::applyDrag(const BoundingBox* box)
{
    if (box == nullptr)
        return;
    Vec3 extents = box->getSize();
    // A flat box has no height to be submerged in: it counts as dry.
    float submerged = extents.y != 0.0f ? std::min(m_depthInWater / extents.y, 1.0f) : 0.0f;
    // Each component is the face seen along that axis: a box of 2 x 1 x 4 gives 3.14, 6.28 and
    // 1.57.
    Vec3 areas(extents.y * extents.z * c_ellipseAreaFactor, extents.x * extents.z * c_ellipseAreaFactor,
               extents.x * extents.y * c_ellipseAreaFactor);
    // Blends from 1 when dry to 25 when fully submerged. A box 2 high and 0.5 deep in water is a
    // quarter submerged: 0.75 + 6.25 = 7.
    float waterFactor = 1.0f - submerged + c_waterDragFactor * submerged;
    const Mat4& matrix = getAbsoluteMatrix();
    applyBoxDrag(matrix, areas, waterFactor);
    applyBoxRotationalDrag(matrix, areas, waterFactor);
}

void PhysicsNode::applyBoxDrag(const Mat4& matrix, const Vec3& areas, float waterFactor)
{
    // The water factor scales the velocity but not the wind. As the speed enters twice, a factor
    // of 7 without wind makes the drag 49 times as strong.
    Vec3 relative = m_velocity * waterFactor - worldWind();
    // Quadratic in the relative speed, anisotropic by face area.
    float c = -(m_drag / m_mass) * relative.length();
    Vec3 drag = projectOn(relative, matrix.getRow(0)) * areas.x + projectOn(relative, matrix.getRow(1)) * areas.y +
                projectOn(relative, matrix.getRow(2)) * areas.z;
    mPositionalAcceleration += drag * c;
}

void PhysicsNode::applyBoxRotationalDrag(const Mat4& matrix, const Vec3& areas, float waterFactor)
{
    // Rotation about an axis is damped by the two faces that sweep around it.
    const Vec3& omega = m_rotationalVelocity;
    // Here the water factor enters once, so a factor of 7 gives 7 times the damping. The minus
    // sign turns it against the rotation.
    float c = -(m_drag / m_mass) * omega.length() * waterFactor;
    Vec3 drag = projectOn(omega, matrix.getRow(0)) * (areas.z + areas.y) +
                projectOn(omega, matrix.getRow(1)) * (areas.z + areas.x) +
                projectOn(omega, matrix.getRow(2)) * (areas.y + areas.x);
    mRotationalAcceleration += drag * c;
}

void PhysicsNode::positionalStep(float dt)
{
    // Has to come before the size tests: a comparison with NaN is false, so a NaN would slip past
    // them.
    if (zeroIfNotFinite(mPositionalAcceleration))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << "mPositionalAcceleration nan corrected";
    if (zeroIfNotFinite(m_positionalFriction))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << "m_positionalFriction nan corrected";
    if (mPositionalAcceleration.lengthSquared() > c_maxAccelerationSquared) {
        // Clipping keeps the direction, whereas friction that is too big is discarded whole below.
        mPositionalAcceleration = scaledToLength(mPositionalAcceleration, c_maxAcceleration);
        DebugMessage(DTWarning, c_physicsNodeSource, __LINE__)
            << "Acceleration too big for (clipped): " << nameOf(m_object) << ": " << mPositionalAcceleration;
    }
    if (m_positionalFriction.lengthSquared() > c_maxFrictionSquared) {
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << "Friction too big for: " << nameOf(m_object) << ": " << m_positionalFriction;
        m_positionalFriction = Vec3();
    }
    // Tested again after the clipping, since a large finite vector can overflow to infinity when
    // its length is squared.
    if (zeroIfNotFinite(mPositionalAcceleration))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << "Nan was for mPositionalAcceleration:" << nameOf(m_object) << "  deltaTime:" << dt;
    if (zeroIfNotFinite(m_positionalFriction))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << "Nan was for m_positionalFriction:" << nameOf(m_object) << "  deltaTime:" << dt;
    // Friction counts as an acceleration too, without a division by mass. At velocity 10,
    // acceleration -10 and dt 0.1 the new velocity is 9 and the body moves 0.9.
    m_velocity += mPositionalAcceleration * dt;
    m_velocity += m_positionalFriction * dt;
    // Semi-implicit: the new velocity moves the body.
    setAbsolutePosition(getAbsolutePosition() + m_velocity * dt);
    // The sums are good for one tick only; left standing, they would be applied again in the next.
    mPositionalAcceleration = Vec3();
    m_positionalFriction = Vec3();
}

void PhysicsNode::rotationalStep(float dt)
{
    if (zeroIfNotFinite(m_rotationalFriction))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << " corrected nan for rotational friction for:" << nameOf(m_object);
    if (zeroIfNotFinite(mRotationalAcceleration))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << " corrected nan for rotational acceleration for:" << nameOf(m_object);
    if (mRotationalAcceleration.lengthSquared() > c_maxAccelerationSquared) {
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << "Rotational Acceleration too big for (clipped): " << nameOf(m_object) << ": " << mRotationalAcceleration;
        mRotationalAcceleration = scaledToLength(mRotationalAcceleration, c_maxAcceleration);
    }
    geom::IGeometryInstance* geometry = findObjectGeometry(m_object);
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (zeroIfNotFinite(m_rotationalFriction))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << "Nan was for m_rotationalFriction:" << nameOf(m_object) << "  deltaTime:" << dt;
    if (zeroIfNotFinite(mRotationalAcceleration))
        DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
            << "Nan was for mRotationalAcceleration:" << nameOf(m_object) << "  deltaTime:" << dt;

    Vec3 change;
    if (box == nullptr) {
        // Without a box one inverse inertia serves all axes, and m_inertiaModifier is not applied.
        change = (mRotationalAcceleration + m_rotationalFriction) * (dt * c_simpleInverseInertia);
        // A change that is too big is dropped, not clipped. NaN fails this comparison and is
        // caught by the test after it.
        if (change.lengthSquared() > c_maxAccelerationSquared) {
            DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
                << "Rotational Acc too big for: " << nameOf(m_object) << ": " << change;
            change = Vec3();
        }
        if (zeroIfNotFinite(change))
            DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << "Nan was for acc2:" << nameOf(m_object) << "  deltaTime:" << dt;
    } else {
        Vec3 e = box->getSize();
        // Inertia about each box axis, with no mass in it. A size of (2, 1, 4) gives about 5.67,
        // 6.67 and 1.67, so this box turns most easily about its long z axis.
        float ix = (e.y * e.y + e.z * e.z) / 3.0f;
        float iy = (e.x * e.x + e.z * e.z) / 3.0f;
        float iz = (e.x * e.x + e.y * e.y) / 3.0f;
        if (m_rotationalFriction.lengthSquared() > c_maxRotationalFrictionSquared) {
            DebugMessage(DTDebug, c_physicsNodeSource, __LINE__)
                << "Rotational Friction too big for: " << nameOf(m_object) << ": " << m_rotationalFriction;
            m_rotationalFriction = Vec3();
        }
        Vec3 torque = mRotationalAcceleration + m_rotationalFriction;
        const Mat4& matrix = getAbsoluteMatrix();
        // The torque is split along the box's axes, each part divided by its own inertia; a
        // modifier of 2 halves the change about that axis.
        change = projectOn(torque, matrix.getRow(2)) * (dt / (iz * m_inertiaModifier.z)) +
                 projectOn(torque, matrix.getRow(1)) * (dt / (iy * m_inertiaModifier.y)) +
                 projectOn(torque, matrix.getRow(0)) * (dt / (ix * m_inertiaModifier.x));
        // A box with two sides of zero has no inertia about the third axis, and the division by it
        // ends here: the whole change becomes zero.
        if (zeroIfNotFinite(change))
            DebugMessage(DTDebug, c_physicsNodeSource, __LINE__) << "Nan was for acc:" << nameOf(m_object);
    }
    m_rotationalVelocity += change;

    float speedSquared = m_rotationalVelocity.lengthSquared();
    // Below a speed of about 0.001 the orientation is left alone, which also keeps the division by
    // speed away from zero.
    if (speedSquared > c_minRotationSquared) {
        float speed = std::sqrt(speedSquared);
        // Only the orientation rows turn; the position row stays.
        Mat4 matrix = getAbsoluteMatrix();
        // The axis must have unit length; the angle is speed times time, so a speed of 2 over 0.05
        // turns by 0.1.
        matrix.rotateAroundAxis(m_rotationalVelocity / speed, speed * dt);
        setAbsoluteMatrix(matrix);
    }
    mRotationalAcceleration = Vec3();
    m_rotationalFriction = Vec3();
    // With the count at 0 the next addFriction starts a new mean from its own value.
    m_frictionCount = 0.0f;
}

} // namespace tovi::kov2::world
