#include "Engine/WorldPhysics/PointPhysicsNode.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPhysics/PhysicsUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_pointPhysicsNodeSource = "Engine\\WorldPhysics\\PointPhysicsNode";

constexpr float c_pi = 3.1415927f;
constexpr float c_pointMinDragMass = 0.00001f;
constexpr float c_pointWaterDragFactor = 25.0f;
constexpr int c_substeps = 4;

// Replaces a non-finite vector by zero and says so.
void keepFinite(Vec3& v, IObject* object, const char* what)
{
    if (zeroIfNotFinite(v))
        DebugMessage(DTDebug, c_pointPhysicsNodeSource, __LINE__) << what << " nan corrected for: " << nameOf(object);
}

} // namespace

Vec3& PointPhysicsNode::getRotationalAcceleration()
{
    m_noRotation = Vec3();
    return m_noRotation;
}

Vec3& PointPhysicsNode::getRotationalFriction()
{
    m_noRotation = Vec3();
    return m_noRotation;
}

void PointPhysicsNode::resetMotion()
{
    m_velocity = Vec3();
    mPositionalAcceleration = Vec3();
}

void PointPhysicsNode::applyDrag()
{
    if (m_mass < c_pointMinDragMass)
        DebugMessage(DTError, c_pointPhysicsNodeSource, __LINE__) << "Mass 0 when calculating drag.";
    float radius = getBoundingRadius();
    // Without a radius nothing is submerged (and there is no area to drag).
    float submerged = radius > 0.0f ? std::min(m_depthInWater / radius, 1.0f) : 0.0f;
    float factor = 1.0f - submerged + c_pointWaterDragFactor * submerged;
    Vec3 relative = m_velocity * factor - worldWind();
    Vec3 drag = relative * (m_drag * c_pi * radius * radius / m_mass);
    // A massless or absurd mass gives no drag rather than an endless speed.
    if (isFinite(drag))
        mPositionalAcceleration -= drag;
}

void PointPhysicsNode::update(float dt)
{
    if (m_drag > 0.0f)
        applyDrag();
    // Nothing corrects a point mass later: what is not finite stops here.
    keepFinite(mPositionalAcceleration, m_object, "positional acceleration");
    keepFinite(m_velocity, m_object, "velocity");
    Vec3 position = getAbsolutePosition();
    float h = dt / c_substeps;
    for (int i = 0; i < c_substeps; ++i) {
        m_velocity += mPositionalAcceleration * h;
        position += m_velocity * h;
    }
    setAbsolutePosition(position);
    mPositionalAcceleration = Vec3();
    mPositionalAcceleration.y += worldGravity() * m_gravityModifier;
}

} // namespace tovi::kov2::world
