// The soldier's tick of input: look angles, stance changes, the walking
// velocity handed to the collision response, jumps and the cleaned copy of
// the input that drives the animation layers.
#include <algorithm>
#include <cmath>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/ObjectHierarchy.h"
#include "WorldObjTemplTW/HandFireArms.h"
#include "WorldObjTemplTW/KitPart.h"
#include "WorldObjTemplTW/SoldierSettings.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

constexpr float c_twistLimit = 30.0f;
constexpr float c_vehicleTwistLimit = 18.0f;
constexpr float c_vehicleTurnScale = 0.6f;
constexpr float c_vehiclePointScale = 0.4f;
constexpr float c_twistReturnPerSecond = 150.0f;
// Air time after which a soldier off the ground counts as airborne.
constexpr float c_airborneAfter = 0.34f;
constexpr int32_t c_soldierStateJumping = 4;
// The lower layer flag the active kit parts get while the soldier jumps.
constexpr uint32_t c_kitJumpFlag = 0x80;

bool pressed(const io::PlayerInput& input, int index) { return input.values[index] > 0.5f; }

// Tiny and absurd axis values count as none.
float cleanAxis(float value)
{
    float magnitude = std::fabs(value);
    return magnitude >= 0.001f && magnitude <= 99999.0f ? value : 0.0f;
}

float fullDeflection(float value)
{
    if (value > 0.1f)
        return 1.0f;
    if (value < -0.1f)
        return -1.0f;
    return value;
}

float sign(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

// The limits of one tick: turn (left, right), point (up, down) and the twist.
struct LookLimits {
    float turn[2];
    float point[2];
    float twist;
};

} // namespace

int8_t smoothInput(int32_t acceleration, int32_t deceleration, float value, int8_t byte)
{
    int32_t b = byte;
    if (value == 0.0f) {
        if (b > 0)
            b = std::max(b - deceleration, 0);
        else if (b < 0)
            b = std::min(b + deceleration, 0);
    } else if (value > 0.0f) {
        b = std::min(std::max(b, 0) + acceleration, 127);
    } else {
        b = std::max(std::min(b, 0) - acceleration, -127);
    }
    return static_cast<int8_t>(b);
}

float animationAxis(int8_t byte)
{
    if (byte > 50)
        return 1.0f;
    if (byte < -50)
        return -1.0f;
    return 0.0f;
}

void rotateAroundUpAxis(IObject* object, float angle)
{
    if (object == nullptr)
        return;
    Mat4 matrix = getWorldMatrix(object);
    matrix.rotateAroundAxis(matrix.getRow(1), angle);
    setWorldMatrix(object, matrix);
}

namespace {

int32_t walkStance(const SoldierWalk& walk) { return std::clamp(walk.stance, 0, c_stanceCount - 1); }

// The stance's forward (or, for a byte not above 0, backward) speed with the
// soldier's and the lower layer's factors.
float walkSpeed(const SoldierWalk& walk)
{
    const SoldierSettings& settings = soldierSettings();
    const int32_t stance = walkStance(walk);
    float stanceSpeed = walk.forwardByte > 0 ? settings.forwardSpeed[stance] : settings.backwardSpeed[stance];
    return stanceSpeed * walk.speedFactor * walk.layerFactor;
}

} // namespace

std::pair<float, float> soldierWalkSpeeds(const SoldierWalk& walk)
{
    const SoldierSettings& settings = soldierSettings();
    const int32_t stance = walkStance(walk);
    float walkFactor = walk.walking && stance == c_stanceStanding ? settings.walkSpeedFactor : 1.0f;
    float f = float(walk.forwardByte) / 127.0f;
    float speed = walkSpeed(walk);
    float forward = sign(f) * speed * f * f * walk.slow * walkFactor;
    float s = float(walk.strafeByte) / 127.0f;
    float strafe = sign(s) * settings.strafeSpeed[stance] * s * s * walk.slow * walkFactor;
    return {forward, strafe};
}

Vec3 soldierWalkVelocity(const SoldierWalk& walk, const Vec3& facing, const Vec3& right)
{
    auto [forward, strafe] = soldierWalkSpeeds(walk);
    float speed = walkSpeed(walk);
    Vec3 velocity = facing * forward + right * strafe;
    float length = velocity.length();
    if (length > std::fabs(speed) && length > 0.0f)
        velocity *= std::fabs(speed) / length;
    return velocity;
}

void TWSoldier::handlePlayerInput(IPlayer*, const io::PlayerInput* input, float dt)
{
    IPhysicsNode* node = ownPhysicsNode();
    if (m_dead || node == nullptr || input == nullptr)
        return;
    using namespace io;
    TWSoldierTemplate* t = soldierTemplate();
    const SoldierStateIds& ids = t->getStateIds();
    const SoldierSettings& settings = soldierSettings();

    // 1-2: the kept copy; the animation input that this tick edits, which the
    // ladder and the swim switch see first, unedited.
    m_lastInput = *input;
    PlayerInput anim = *input;
    float* v = anim.values;
    Vec3 moveDirection = getAbsoluteMatrix().getRow(2);
    updateLadderClimb(this, &anim, &moveDirection);
    clearActionWhileSwimming(this, &anim);

    // 3-5
    const bool parachuteOpen = (m_movementFlags & SMFParachuteOpen) != 0;
    if (isInVehicle() && (getAnimationStateFlags(SLLower) & AFLockFreeLook) != 0) {
        v[PIMouseLookX] = 0.0f;
        v[PIYaw] = 0.0f;
    }
    if (parachuteOpen) {
        v[PIThrottle] = 0.0f;
        v[PIYaw] = 0.0f;
    }
    v[PIThrottle] = fullDeflection(v[PIThrottle]);
    v[PIYaw] = fullDeflection(v[PIYaw]);
    for (int axis : {PIThrottle, PIYaw, PIWalk, PIMouseLookX, PIMouseLookY})
        v[axis] = cleanAxis(v[axis]);
    float throttle = v[PIThrottle];
    float strafe = v[PIYaw];
    v[PIThrottle] = animationAxis(m_forwardByte);
    v[PIYaw] = animationAxis(m_strafeByte);
    anim.setInputBit(PIThrottle, true);
    anim.setInputBit(PIYaw, true);

    // 6
    const uint32_t lowerFlags = getAnimationStateFlags(SLLower);
    const bool crouching = (lowerFlags & AFIsCrouching) != 0;
    const bool lying = (lowerFlags & AFIsLying) != 0;
    const bool onGround = (m_movementFlags & SMFOnGround) != 0;
    if (crouching || lying || !onGround || m_layers[SLLower].getSoundTrigger() == c_soldierStateJumping)
        v[PIAction] = 0.0f;
    // A jump the active kit parts see (a pack may want it).
    const std::vector<ActiveKitPart*> kitParts = getActiveKitParts();
    const uint32_t kitFlags = lowerFlags | (v[PIAction] != 0.0f && !kitParts.empty() ? c_kitJumpFlag : 0u);

    // 7: a long fall opens the way to the parachute.
    if (!parachuteOpen && !kitOverridesAirMovement() && node->getVelocity().y < -8.0f &&
        !lowerStateIs(ids.parachuteFallLower) &&
        geom::terrainBase != nullptr && geom::terrainBase->getHeightAbove(getAbsolutePosition()) > 10.0f)
        playOnBothLayers(ids.parachuteFallLower, ids.parachuteFallUpper, false);

    // 8-9
    if (lying && !m_firstPerson && throttle != 0.0f) {
        v[PIFire] = 0.0f;
        v[PIReload] = 0.0f;
    }
    applyActiveWeaponInput(anim);

    // 10: seats scale by their own factors once seats exist.
    LookLimits limits{{t->m_turnLeftRightAngle[0], t->m_turnLeftRightAngle[1]},
                      {t->m_pointUpDownAngle[0], t->m_pointUpDownAngle[1]},
                      c_twistLimit};
    if (isInVehicle()) {
        limits.twist = c_vehicleTwistLimit;
        for (float& angle : limits.turn)
            angle *= c_vehicleTurnScale;
        for (float& angle : limits.point)
            angle *= c_vehiclePointScale;
    }

    // 11: stance changes.
    if (!isInVehicle() && !parachuteOpen && !lowerStateIs(ids.parachuteFallLower)) {
        const bool swimming = (lowerFlags & AFIsSwimming) != 0;
        const bool climbing = (lowerFlags & AFIsClimbing) != 0;
        const char* lower = nullptr;
        const char* upper = nullptr;
        if (pressed(anim, PICrouch)) {
            if (!swimming && !climbing && !crouching && !lying)
                lower = "Lb_StandToCrouch", upper = "Ub_StandToCrouch";
            else if (lying)
                lower = "Lb_LieToCrouch", upper = "Ub_LieToCrouch";
        } else if (pressed(anim, PILie)) {
            float speed1 = 0.0f, speed2 = 0.0f, speed3 = 0.0f;
            m_layers[SLLower].getStateFactors(speed1, speed2, speed3);
            if (crouching)
                lower = "Lb_CrouchToLie", upper = "Ub_CrouchToLie";
            else if (lying)
                lower = "Lb_LieToStand", upper = "Ub_LieToStand";
            else if (!swimming && !climbing && speed1 * throttle > 0.0f)
                lower = "Lb_RunStandToLie", upper = "Ub_RunStandToLie";
            else if (!swimming && !climbing)
                lower = "Lb_StandToLie", upper = "Ub_StandToLie";
        }
        if (lower != nullptr) {
            setAnimationState(SLLower, lower, false);
            // In first person the upper body changes only for a weapon that can fire.
            if (!m_firstPerson)
                setAnimationState(SLUpper, upper, false);
        }
        if (!onGround)
            v[PIAction] = 0.0f;
    }

    // 12-14: turning; within the limits only the head turns.
    const float heldOffset = m_yawOffset;
    float delta = v[PIMouseLookX] * c_tickRate * dt;
    m_yawOffset -= delta;
    const bool fire = pressed(anim, PIFire);
    const bool still = throttle == 0.0f && strafe == 0.0f;
    if (!fire) {
        if (still || delta != 0.0f)
            m_horizontalTwist -= 2.0f * delta;
        else if (m_horizontalTwist > 0.0f)
            m_horizontalTwist = std::max(0.0f, m_horizontalTwist - c_twistReturnPerSecond * dt);
        else
            m_horizontalTwist = std::min(0.0f, m_horizontalTwist + c_twistReturnPerSecond * dt);
    } else if (m_horizontalTwist != 0.0f) {
        m_horizontalTwist = 0.0f;
        m_verticalTwist = 0.0f;
    }
    m_horizontalTwist = std::clamp(m_horizontalTwist, -limits.twist, limits.twist);
    float clamped = std::clamp(m_yawOffset, -limits.turn[1], limits.turn[0]);
    if (clamped == m_yawOffset) {
        v[PIMouseLookX] = 0.0f;
        if (still)
            delta = 0.0f;
    }
    m_yawOffset = clamped;

    // 15
    if (!m_replay) {
        float speed1 = 1.0f, speed2 = 1.0f, speed3 = 1.0f;
        m_layers[SLLower].updateFromInput(anim, speed1, speed2, speed3);
        float upper1 = 1.0f, upper2 = 1.0f, upper3 = 1.0f;
        m_layers[SLUpper].updateFromInput(anim, upper1, upper2, upper3);
        throttle *= speed1;
        delta *= speed2;
        strafe *= speed3;
    }

    // 16-17: aiming and the body's turn.
    float pitchDelta = v[PIMouseLookY] * c_tickRate * dt;
    m_pitch = std::clamp(m_pitch - pitchDelta, -limits.point[1], limits.point[0]);
    if (delta != 0.0f)
        rotateAroundUpAxis(this, delta * 3.0f);
    // A moving soldier's body has taken this tick's turn above: only the
    // offset his head held before it folds back, or the view would turn by
    // twice the look value while he moves (and a bot's turns would swing).
    if ((throttle != 0.0f || strafe != 0.0f) && m_yawOffset != 0.0f) {
        rotateAroundUpAxis(this, -heldOffset * 3.0f);
        m_yawOffset = 0.0f;
    }
    if (!fire)
        m_verticalTwist -= 2.0f * pitchDelta;
    m_verticalTwist = std::clamp(m_verticalTwist, -limits.twist, limits.twist);

    // 18-19: the smoothed inputs and the walking velocity.
    m_forwardByte = smoothInput(settings.moveAcceleration, settings.moveDeceleration, throttle, m_forwardByte);
    m_strafeByte = smoothInput(settings.moveAcceleration, settings.moveDeceleration, strafe, m_strafeByte);
    SoldierWalk walk;
    walk.stance = getStance();
    walk.forwardByte = m_forwardByte;
    walk.strafeByte = m_strafeByte;
    walk.walking = cleanAxis(v[PIWalk]) != 0.0f;
    walk.speedFactor = m_speedFactor;
    float layer1 = 1.0f, layer2 = 1.0f, layer3 = 1.0f;
    if (m_layers[SLLower].getStateFactors(layer1, layer2, layer3) >= 0)
        walk.layerFactor = layer1;
    walk.slow = m_touchedObstacle ? t->m_slowDownMod : 1.0f;
    m_touchedObstacle = false;
    const Mat4& matrix = getAbsoluteMatrix();
    Vec3 velocity = soldierWalkVelocity(walk, matrix.getRow(2), matrix.getRow(0));

    // 20: active kit parts see the unedited input, on the server and for the local player.
    if (!isInVehicle() && (getGameServer() != nullptr || playerIsLocalHuman()))
        for (ActiveKitPart* part : kitParts)
            part->updateActive(*input, kitFlags, this);

    // 21: gravity, jumps, air control, kit thrust, swimming.
    const bool onLadder = m_motion.ladder.get() != nullptr;
    node->setGravityModifier(onLadder ? 0.0f : 1.0f);
    Vec3 position = getAbsolutePosition();
    if (v[PIAction] != 0.0f && !onLadder) {
        Vec3 horizontal(velocity.x, 0.0f, velocity.z);
        if (horizontal.lengthSquared() > 0.0f)
            horizontal.normalize();
        float d = std::min(dot(horizontal, m_groundNormal) + 1.0f, 1.0f);
        const Vec3& v0 = node->getVelocity();
        Vec3 force(-v0.x / 4.0f, 6.0f * d * m_groundNormal.y - v0.y / 4.0f, -v0.z / 4.0f);
        node->addAccelerationAtPoint(position, force * c_tickRate);
        velocity = Vec3();
    } else if (!onGround) {
        node->addAccelerationAtPoint(position, velocity * 0.75f);
    }
    for (ActiveKitPart* part : getActiveKitParts()) {
        const Vec3 thrust = part->getAcceleration();
        if (thrust.lengthSquared() > 1.0f)
            node->addAccelerationAtPoint(position, matrix.transformVector(thrust));
    }
    if ((lowerFlags & AFIsSwimming) != 0)
        node->addAccelerationAtPoint(position, velocity * 5.0f);

    // 22
    uint16_t moving = 0;
    if (m_forwardByte > 0)
        moving |= SMFForward;
    else if (m_forwardByte < 0)
        moving |= SMFBackward;
    if (m_strafeByte > 0)
        moving |= SMFStrafeRight;
    else if (m_strafeByte < 0)
        moving |= SMFStrafeLeft;
    if (lying && m_strafeByte == 0)
        moving = 0;
    m_movementFlags = uint16_t((m_movementFlags & ~(SMFForward | SMFBackward | SMFStrafeLeft | SMFStrafeRight)) | moving);

    // 23: the response moves the soldier along the ground at this velocity.
    m_desiredVelocity = velocity;
    if (onLadder)
        node->setVelocity(velocity);
    else if (IResponsePhysics* response = responseOf(this))
        response->setFrictionVelocityOffset(velocity);

    // 24
    if (onGround) {
        m_movementFlags &= uint16_t(~SMFAirborne);
        m_airTime = dt;
    } else if ((m_airTime += dt) > c_airborneAfter) {
        m_movementFlags |= SMFAirborne;
    }
    m_movementFlags &= uint16_t(~SMFOnGround);

    // 25: the hand-held weapon's spread follows this tick's movement; a jump adds to it.
    if (!m_replay)
        if (auto* weapon = dynamic_cast<HandFireArms*>(getItem(m_activeItem)))
            weapon->updateDeviation(v[PIAction] != 0.0f && !onLadder);
}

int32_t copyBoneRun(const geom::Skeleton& from, int32_t first, int32_t count, geom::Skeleton& to)
{
    if (first < 0 || count <= 0)
        return 0;
    // A count past either skeleton's last bone stops there.
    int32_t copied = std::min({count, from.getBoneCount() - first, to.getBoneCount()});
    for (int32_t k = 0; k < copied; ++k)
        to.setWorldMatrix(k, from.getWorldMatrix(first + k));
    return std::max(copied, 0);
}

} // namespace tovi::kov2::world
