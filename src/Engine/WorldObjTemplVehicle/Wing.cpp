/*
 * Turns the flow past a wing into an acceleration of the vehicle body. The group update poses the
 * wing at its lift angle and leaves that orientation in the physics node; the node's step reads it
 * with the object's two lift values and pushes at the lift point. With regulation on, the step
 * also leaves a lever value in the object, which the next group update takes as its input. Armor
 * events change the two lift values in between.
 */
#include "Engine/WorldObjTemplVehicle/Wing.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplVehicle/Engine.h"
#include "Engine/WorldObjTemplVehicle/VehicleParts.h"
#include "Engine/WorldObjTemplVehicle/VehicleUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_wingSource = "Engine\\WorldObjTemplVehicle\\Wing";

constexpr int32_t c_wingEventLeftCritical = 19;
constexpr int32_t c_wingEventBecameCritical = 20;
constexpr int32_t c_wingEventDestroyed = 21;
constexpr float c_maxLift = 200.0f;
constexpr float c_waterLiftFactor = 10.0f;
constexpr float c_minDamagedShare = 0.1f;

// A pitch rotation of the degrees followed by the matrix.
Mat4 pitched(float degrees, const Mat4& then)
{
    Mat4 pitch = Mat4::identity();
    pitch.setRotationX(degrees);
    Mat4 result;
    result.setProduct(pitch, then);
    return result;
}

} // namespace

float computeLift(const Vec3& v, const Vec3& n, float factor)
{
    float s = v.length();
    if (s == 0.0f)
        return 0.0f;
    float k = dot(v / s, n);
    float g = 0.0f;
    if (k != 0.0f) {
        // Rounding can push k just past 1, where asin would give NaN.
        float alpha = std::asin(std::clamp(k, -1.0f, 1.0f)) * c_radToDeg;
        if (alpha >= 0.0f && alpha < 45.0f)
            g = alpha * (45.0f - alpha) / 506.25f;
        else if (alpha < 0.0f && alpha > -45.0f)
            g = alpha * (alpha + 45.0f) / 506.25f;
    }
    return (0.25f * k + 0.75f * g) * s * s * factor * 0.0025f;
}

// ---- Template ----

IObjectTemplate* WingTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return RotationalBundleTemplate::queryImplementation(classId);
}

IObject* WingTemplate::createObject() { return new Wing(this); }

void WingTemplate::createPhysicsNodeComponent(IObject* object)
{
    if (object != nullptr)
        attachPartNode(object, new WingPhysicsNode(this));
}

void WingTemplate::removePhysicsNodeComponent(IObject* object) { detachPartNode(object); }

bool WingTemplate::save(IStream* stream)
{
    if (!RotationalBundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    // The values compared here repeat the header's defaults; changing one without the other would
    // make a saved template load differently.
    if (m_pitchOffset != 0.0f)
        line.number("ObjectTemplate.setPitchOffset", m_pitchOffset);
    line.vector("ObjectTemplate.setPositionOffset", m_positionOffset);
    if (m_wingLift != 1.0f)
        line.number("ObjectTemplate.setWingLift", m_wingLift);
    if (m_flapLift != 0.1f)
        line.number("ObjectTemplate.setFlapLift", m_flapLift);
    if (m_regulate) {
        line.number("ObjectTemplate.setRegulateToLift", m_regulateToLift);
        line.number("ObjectTemplate.setWingToRegulatorRatio", m_wingToRegulatorRatio);
    }
    return writeBlock(stream, text);
}

// ---- Object ----

// The node is made in the SimpleObject constructor, before this object is a
// Wing: it learns its wing here.
Wing::Wing(WingTemplate* objectTemplate)
    : RotationalBundle(objectTemplate), m_wingLift(objectTemplate->m_wingLift),
      m_flapLift(objectTemplate->m_flapLift)
{
    if (auto* node = dynamic_cast<WingPhysicsNode*>(physicsNodeOf(this)))
        node->setWing(this);
}

void Wing::updateInGroup(float dt, uint32_t)
{
    auto* node = dynamic_cast<WingPhysicsNode*>(physicsNodeOf(this));
    if (node == nullptr) {
        DebugMessage(DTError, c_wingSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    WingTemplate& t = *wingTemplate();
    if (t.m_regulate)
        m_state.input.y = m_regulatorOutput;
    updateRotationAxis(t, 1, dt, m_state);
    float lifts = m_wingLift + m_flapLift;
    // With lifts 1 and 0.1 the share is 0.091, so a lever of 20 degrees tilts the lift axis by
    // 1.8. Both lifts can be zero after damage, hence the guard.
    float flapShare = lifts != 0.0f ? m_flapLift / lifts : 0.0f;
    float liftPitch = m_state.rotation.y * flapShare - t.m_pitchOffset;
    const Mat4& rest = getChildRelativeMatrix(this);
    // A temporary pose: getAbsoluteMatrix has to be read before the visible pose replaces it
    // below.
    setMatrix(pitched(liftPitch, rest));
    node->m_liftMatrix = getAbsoluteMatrix();
    node->m_liftMatrix.setRow(3, Vec3());
    // The visible flap shows the whole lever.
    setMatrix(pitched(m_state.rotation.y, rest));
}

void Wing::handleEvent(int32_t type, const void*)
{
    if (physicsNodeOf(this) == nullptr) {
        DebugMessage(DTError, c_wingSource, __LINE__) << "no physicsNodeComp!";
        return;
    }
    if (type != c_wingEventLeftCritical && type != c_wingEventBecameCritical && type != c_wingEventDestroyed)
        return;
    if (!armorConfirms(static_cast<IObject*>(this)))
        return;
    WingTemplate& t = *wingTemplate();
    if (type == c_wingEventLeftCritical) {
        m_destroyed = false;
        m_wingLift = t.m_wingLift;
        m_flapLift = t.m_flapLift;
        return;
    }
    m_destroyed = true;
    if (type == c_wingEventDestroyed)
        return;
    IObject* root = getRootParent(this);
    float r = root->getBoundingRadius();
    float dx = getAbsolutePosition().x - root->getAbsolutePosition().x;
    // With r = 10 and dx = 5 the share is 15 / 20 = 0.75; the flip below makes it 0.25. A share of
    // 1 flips to 0, which leaves no lift.
    float q = r > 0.0f ? std::clamp((r + dx) / (2.0f * r), c_minDamagedShare, 1.0f) : 1.0f;
    auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(this)));
    if (armor != nullptr && armor->getHitOffset().x < 0.0f)
        q = 1.0f - q;
    // Scaled from the template's values, so repeated events do not compound.
    m_wingLift = q * t.m_wingLift;
    m_flapLift = q * t.m_flapLift;
}

// ---- Physics node ----

void WingPhysicsNode::update(float)
{
    IPhysicsNode* parent = getParentNode();
    IPhysicsNode* body = getCombinedRootNode();
    // The node exists before its wing is set; a step in between does nothing.
    if (m_wing == nullptr || parent == nullptr || body == nullptr)
        return;
    // For a gravity of -9.82 the two factors multiply to about 1 and w is the plain sum of the
    // lifts.
    float w = (m_wing->m_wingLift + m_wing->m_flapLift) * worldGravity() * -0.101833f;
    Mat4 m = body->getAbsoluteMatrix();
    Vec3 p = getRelativeMatrix().getTranslation() + m_template->m_positionOffset;
    Vec3 q = m.transformVector(p) + parent->getAbsolutePosition();
    bool underWater = waterHeightAt(q.x, q.z) > q.y;
    Vec3 flow;
    body->getVelocityAtPoint(flow, q);
    if (!underWater)
        flow -= worldWind();
    Vec3 n = m_liftMatrix.getRow(1);
    float lift = computeLift(flow, n, w);
    if (underWater)
        lift *= c_waterLiftFactor;
    else
        lift *= 1.0f - thinAirShare(q.y);
    // Clamped after the medium's factor, so the tenfold lift under water stays within the same
    // bound.
    lift = std::clamp(lift, -c_maxLift, c_maxLift);
    // A sinking wing moves against n, gets a negative lift and is pushed along n.
    body->addAccelerationAtPoint(q, n * -lift);
    if (m_template->m_regulate)
        regulate(m, flow, n, w);
}

// Compares two lifts at the current speed, one at the present flap angle and one at flap zero.
// Both lay the flow straight along the body's row 2, so the actual drift angle has no influence.
void WingPhysicsNode::regulate(const Mat4& body, const Vec3& flow, const Vec3& liftAxis, float factor)
{
    Vec3 straight = body.getRow(2) * flow.length();
    float lift = computeLift(straight, liftAxis, factor);
    IObject* parentObject = m_wing->getParent();
    Mat4 rest = pitched(-m_template->m_pitchOffset, getChildRelativeMatrix(m_wing));
    Mat4 atRest;
    atRest.setProduct(rest, parentObject->getAbsoluteMatrix());
    float restLift = computeLift(straight, atRest.getRow(1), factor);
    // With gravity -9.82 the last factors give about -1: lifts of -2 and -2, ratio 1 and target
    // 4.91 sum to 0.91, and the output is -0.91.
    float output = (lift + restLift * m_template->m_wingToRegulatorRatio + m_template->m_regulateToLift) *
                   worldGravity() * 0.101833f;
    m_wing->m_regulatorOutput = std::clamp(output, -1.0f, 1.0f);
}

} // namespace tovi::kov2::world
