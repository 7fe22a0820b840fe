/*
 * Turns wishes such as walk there, turn here or drive along this into values on a player's input
 * channels. Soldiers are steered by the throttle and by mouseTurn for the view, ground vehicles by
 * the turn and throttle channels named in their control template. Both driving forms share one
 * routine, which steers smoothly for small turns and otherwise locks the turn channel and slows
 * down. Nothing is remembered between calls, so what the caller passes in, such as the last speed
 * factor, has to be current.
 */
#include "AIPlanInterpreter/InfanteryControl.h"

#include <cmath>

#include "AI/AIDebugRenderer.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw::AI {

namespace {

using namespace kov2::io;
constexpr const char* c_infantrySource = "AIPlanInterpreter\\InfanteryControl";



void setAll(PlayerInput& input, std::initializer_list<int> channels)
{
    for (int channel : channels)
        input.setInput(channel, 0.0f);
}

// Templates may name a channel outside the input record; such a channel is skipped without a
// report.
void setInfantryChannel(PlayerInput& input, int32_t channel, float value)
{
    if (channel >= 0 && channel < int32_t(PlayerInput::c_channelCount))
        input.setInput(channel, value);
}

void debugLineFrom(const kov2::Vec3& from, const kov2::Vec3& along, uint32_t colour)
{
    if (IAIDebugRenderer* renderer = IAIDebugRenderer::getInstance())
        renderer->addLine(from, from + along, colour, 0.025f);
}

} // namespace

// The groups overlap: movement also clears the look axes, so releasing movement stops a soldier's
// view turn as well. Channels of groups not asked for keep their values.
bool resetInfantryControls(PlayerInput& input, bool movement, bool look, bool actions)
{
    if (movement)
        setAll(input, {PIYaw, PIRoll, PIPitch, PIThrottle, PIMouseLookX, PIMouseLookY});
    if (look)
        setAll(input, {PIMouseLookX, PIMouseLookY});
    if (actions)
        setAll(input, {PIFire, PIAltFire, PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PIUse, PIReload});
    return true;
}

bool resetVehicleControls(PlayerInput& input, bool movement, bool look, bool actions)
{
    if (movement)
        setAll(input, {PIYaw, PIRoll, PIPitch, PIThrottle});
    if (look)
        setAll(input, {PIMouseLookX, PIMouseLookY});
    if (actions)
        setAll(input, {PIFire, PIAltFire, PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PICrouch, PILie, PIUse,
                       PIReload});
    return true;
}

bool setStance(PlayerInput& input, int32_t current, int32_t wanted)
{
    // The soldier's entries hand the pose to the bot; a caller here is reported.
    kov2::DebugMessage(kov2::DTAssert, c_infantrySource, __LINE__, "false") << "Shouldn't call this function.... ";
    if (current < 1 || current > 3 || wanted < 1 || wanted > 3) {
        kov2::DebugMessage(kov2::DTError, c_infantrySource, __LINE__) << "Internal error, unknown pose.";
        return false;
    }
    // Rows: current stance; columns: wanted; (crouch, lie).
    static constexpr int8_t c_keys[3][3][2] = {
        {{0, 0}, {1, 0}, {0, 1}},
        {{1, 0}, {0, 0}, {0, 1}},
        {{0, 1}, {1, 0}, {0, 0}},
    };
    // Stances count from 1 and the table from 0. Going from lying (3) to standing (1) reads row 2,
    // column 0, which is {0, 1}: press lie again. Both channels are written each time, so a key
    // held from an earlier call is let go.
    const int8_t* keys = c_keys[current - 1][wanted - 1];
    input.setInput(PICrouch, float(keys[0]));
    return input.setInput(PILie, float(keys[1]));
}

bool walkToward(const kov2::Vec3& d, PlayerInput& input, const kov2::Vec3& position, const kov2::Mat4& transform,
                const AITemplateControlInfo* controls, bool& turning, float speed)
{
    const kov2::Vec3 f = unitXZ(transform.getRow(2));
    const kov2::Vec3 u = unitXZ(d);
    // The forward direction turned a quarter in the ground plane: forward (0, 0, 1) gives (1, 0,
    // 0).
    const kov2::Vec3 r = unitXZ(kov2::Vec3(f.z, 0.0f, -f.x));
    // With no ground direction to follow, the angle is set to 0 and the cosine to 1, which counts
    // as facing the right way, so the soldier keeps walking at the given speed.
    const bool none = u.x == 0.0f && u.z == 0.0f;
    const float a = none ? 0.0f : std::acos(clampUnit(dotXZ(u, r))) - c_halfPi;
    const float c = none ? 1.0f : dotXZ(u, f);
    debugLineFrom(position, u, 0xFFFF0000u);
    debugLineFrom(position, r, 0xFF00FF00u);
    debugLineFrom(position, f, 0xFF0000FFu);

    // The cosine is needed beside the angle: a target straight behind is at right angles to r, so
    // a is 0 and only c = -1 shows that a turn is due.
    turning = c < 0.0f || std::fabs(a) > 0.5497787f;
    if (turning)
        speed = 0.0f;
    if (controls != nullptr) {
        float pv = 0.0f;
        float ph = 0.0f;
        // The view gets the whole of d, height included, while the walk uses just its flat part.
        // Without a direction it gets its own forward row, so there is nothing to turn toward.
        mouseTurn(none ? transform.getRow(2) : d, transform, pv, ph, 0.0f, *controls, input, nullptr);
    }
    const float sensitivity = controls != nullptr ? controls->m_throttleSensitivity : 0.0f;
    // Below the sensitivity the throttle is proportional: with 4, a speed of 3 gives 0.75 and a
    // speed of 5 gives 1. Without controls the sensitivity is 0, so the first case is taken and
    // nothing is divided by 0.
    input.setInput(PIThrottle, std::fabs(speed) >= sensitivity ? signOf(speed) : speed / sensitivity);
    return true;
}

bool turnOnSpot(bool forward, float b, const GroundVehicleMotion& motion, const AITemplateControlInfo& controls,
                PlayerInput& input)
{
    const float s = forward ? 1.0f : -1.0f;
    const kov2::Vec3 position = motion.transform.getRow(3);
    debugLineFrom(position, motion.transform.getRow(0) * 3.0f, 0xFF00FF00u);
    debugLineFrom(position, motion.transform.getRow(2) * 3.0f, 0xFF0000FFu);
    const float speed = std::sqrt(motion.velocity.x * motion.velocity.x + motion.velocity.z * motion.velocity.z);
    // The speed allowed while turning shrinks with the square of the turn: b = 1 allows 0.3, b = 2
    // reaches the cap of 1. Above it the throttle drops to 0.4 but stays on, in the direction
    // given by s.
    const float limit = std::fmin(1.0f, 0.3f * b * b);
    setInfantryChannel(input, controls.m_driveTurnControl, -(signOf(b) * s));
    const int32_t throttle = controls.m_driveThrottleControl;
    // The turn channel has already been written when this returns false.
    if (throttle < 0 || throttle >= int32_t(PlayerInput::c_channelCount))
        return false;
    return input.setInput(throttle, speed > limit ? s * 0.4f : s * 1.0f);
}

// Compares each normal with the one before it, 1 m back, so a long even slope counts as smooth and
// a sharp edge does not. The cosine is held to 0..1, which caps a bend at 90 degrees. A zero w
// samples one spot over and over, and without an environment the ground counts as flat.
float trackBumpiness(const kov2::Vec3& point, const kov2::Vec3& w)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    if (environment == nullptr)
        return 0.0f;
    kov2::Vec3 previous;
    environment->getTerrainNormal(point.x, point.z, previous);
    float worst = 0.0f;
    for (int step = 1; step <= 20; ++step) {
        const float t = float(step) * 0.05f;
        kov2::Vec3 normal;
        environment->getTerrainNormal(point.x + w.x * 20.0f * t, point.z + w.z * 20.0f * t, normal);
        const float cosine = std::fmax(0.0f, std::fmin(1.0f, dot3(previous, normal)));
        worst = std::fmax(worst, std::acos(cosine) * c_degreesPerRadian);
        previous = normal;
    }
    return worst;
}

namespace {

// The smooth branch for turns up to allowed (radians); a car's turn channel
// takes the damped angle unclamped.
bool driveGroundWithin(const GroundVehicleMotion& motion, const AITemplateControlInfo& controls, PlayerInput& input,
                       const kov2::Vec3& direction, float c, float d, float e, float f, float allowed, bool clampTurn)
{
    const kov2::Mat4& m = motion.transform;
    const kov2::Vec3 position = m.getRow(3);
    debugLineFrom(position, direction * 3.0f, 0xFFFF0000u);
    debugLineFrom(position, m.getRow(0) * 3.0f, 0xFF00FF00u);
    debugLineFrom(position, m.getRow(2) * 3.0f, 0xFF0000FFu);
    const kov2::Vec3 v(motion.velocity.x, 0.0f, motion.velocity.z);
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    // A standing vehicle has no direction of travel; the zero vector avoids dividing by 0 and
    // makes the ground ahead count as even.
    const kov2::Vec3 w = s > 0.0f ? kov2::Vec3(v.x / s, 0.0f, v.z / s) : kov2::Vec3();

    // The turn flips while the asked direction of travel changes.
    if (d != 0.0f && f != d)
        e = -e;
    // A speed factor of 0 never takes the smooth branch, whatever the angle.
    if (d != 0.0f && std::fabs(e) <= allowed) {
        const kov2::Vec3 right = m.getRow(0);
        const kov2::Vec3 left(position.x + motion.boxMinX * right.x, 0.0f, position.z + motion.boxMinX * right.z);
        const kov2::Vec3 rightTrack(position.x + motion.boxMaxX * right.x, 0.0f,
                                    position.z + motion.boxMaxX * right.z);
        // The two tracks' bends are added, so rough ground under both slows the vehicle more than
        // under one.
        const float bump = trackBumpiness(left, w) + trackBumpiness(rightTrack, w);
        const float yawRate = dot3(motion.angularVelocity, m.getRow(1));
        // Holds back a turn already under way, most strongly near the wanted heading: for a yaw
        // rate of 1 it is 1 at e = 0 but 0.25 at e = 0.1, where the divisor is 4. This keeps the
        // vehicle from swinging past.
        const float damping = std::fmax(-10.0f, std::fmin(10.0f, yawRate / (std::fabs(e) * 30.0f + 1.0f)));
        const float steer = clampTurn ? clampUnit(e - damping) : e - damping;
        // Bumpy ground lowers the limit from 20 toward a floor of 2. The rolling motion is applied
        // after the floor and can go below it: a rate of 0.1 about the forward axis halves the
        // limit.
        float limit = std::fmax(2.0f, (1.0f - curveSmoothStep(controls.m_maxSpeedBumpinessFallOff * bump)) * 20.0f);
        limit /= std::fabs(dot3(m.getRow(2), motion.angularVelocity)) * 10.0f + 1.0f;
        const float q = d * std::fmin(c, limit) - s;
        // Eases off before the wanted speed is reached. With d = 1 and a target of 10, a speed of
        // 5 gives q = 5 and full throttle; at 9.8, q is 0.2, the held back part is 9.8 / 7 = 1.4,
        // and the throttle goes to -1.
        const float throttle =
            clampUnit((q - std::fmax(-10.0f, std::fmin(10.0f, s / (std::fabs(q) * 30.0f + 1.0f)))) * 2.0f);
        setInfantryChannel(input, controls.m_driveTurnControl, steer);
        setInfantryChannel(input, controls.m_driveThrottleControl, throttle);
        return true;
    }
    setInfantryChannel(input, controls.m_driveTurnControl, signOf(e));
    // Full lock while the vehicle coasts down to a speed of 2; below that it gets throttle again,
    // forward if d is 0, because the turn needs some motion.
    setInfantryChannel(input, controls.m_driveThrottleControl, s > 2.0f ? 0.0f : (d != 0.0f ? d : 1.0f));
    return true;
}

} // namespace

bool driveGround(const GroundVehicleMotion& motion, const AITemplateControlInfo& controls, PlayerInput& input,
                 const kov2::Vec3& direction, float c, float d, float e, float f, float g)
{
    // The sign of g does not matter and more than 90 counts as 90; 60 becomes 1.047 radians, the
    // unit in which e is compared.
    const float allowed = std::fmax(0.0f, std::fmin(90.0f, std::fabs(g))) * c_oneDegree;
    return driveGroundWithin(motion, controls, input, direction, c, d, e, f, allowed, true);
}

bool taxi(const GroundVehicleMotion& motion, const AITemplateControlInfo& controls, PlayerInput& input,
          const kov2::Vec3& direction, float c, float d, float e, float f)
{
    return driveGroundWithin(motion, controls, input, direction, c, d, e, f, 30.0f * c_oneDegree, false);
}

} // namespace tovi::tw::AI
