/*
 * Turns a wanted direction, or a line to follow, into yaw and throttle for a boat. steerBoat has
 * steerGround choose the manoeuvre, then reads the map levels and passes everything to driveBoat,
 * which either brakes and turns on the spot or works towards a target speed. The status and
 * BoatMemory stay with the caller, who must hand them back at the next update because the choices
 * made then depend on them. The two line functions compute an error and a speed and write no
 * input.
 */
#include "AIPlanInterpreter/BoatControl.h"

#include <cmath>

#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw::AI {

namespace {

using namespace kov2::io;
using kov2::Vec3;
constexpr const char* c_boatSource = "AIPlanInterpreter\\BoatControl";


// The share of the top speed by how sharp the turn is and how open the water.
float speedFactor(float b, int32_t level, int32_t lowest)
{
    // Columns run from the sharpest turn to the straightest: over 50, 30, 15 and 2 degrees, then
    // the rest. At 40 degrees column 1 applies, so a level one above the lowest allows 0.6 of the
    // top speed. boatLineSpeed has the same shares in its own branches, and a change here alone
    // would part the two.
    static constexpr float c_open[] = {0.6f, 0.8f, 1.0f, 1.0f, 1.0f};
    static constexpr float c_narrow[] = {0.4f, 0.6f, 0.6f, 1.0f, 1.0f};
    static constexpr float c_shallow[] = {0.3f, 0.3f, 0.4f, 0.5f, 0.4f};
    const float degrees = std::fabs(b) / c_oneDegree;
    const int column = degrees > 50.0f ? 0 : degrees > 30.0f ? 1 : degrees > 15.0f ? 2 : degrees > 2.0f ? 3 : 4;
    if (level > lowest + 1)
        return c_open[column];
    if (level == lowest + 1)
        return c_narrow[column];
    return c_shallow[column];
}

} // namespace

bool resetBoatControls(PlayerInput& input, const GroundSteeringState* state, bool movement, bool look, bool actions,
                       bool& stopped)
{
    stopped = true;
    if (movement) {
        if (state == nullptr)
            kov2::DebugMessage(kov2::DTAssert, c_boatSource, __LINE__, "botInfo") << "botInfo";
        else if (!state->hasMobile)
            kov2::DebugMessage(kov2::DTAssert, c_boatSource, __LINE__, "botMobile") << "botMobile";
        // Only motion along the forward axis counts, so a boat drifting sideways still answers
        // stopped. A null state gives 0 and ends in the zero throttle branch.
        const float s = state != nullptr ? dot3(state->velocity, state->transform.getRow(2)) : 0.0f;
        for (int channel : {PIYaw, PIRoll, PIPitch})
            input.setInput(channel, 0.0f);
        // Not clamped: braking hard at speed asks for more than full reverse.
        if (std::fabs(s) > 1.0f) {
            input.setInput(PIThrottle, -softResponse(s));
            stopped = false;
        } else {
            input.setInput(PIThrottle, 0.0f);
        }
    }
    if (look) {
        input.setInput(PIMouseLookX, 0.0f);
        input.setInput(PIMouseLookY, 0.0f);
    }
    if (actions)
        for (int channel : {PIFire, PIAltFire, PIMenuSelect1, PIMenuSelect2, PIMenuSelect3, PIMenuSelect4,
                            PIMenuSelect5, PIMenuSelect6, PICrouch, PILie, PIUse, PIReload})
            input.setInput(channel, 0.0f);
    return true;
}

bool driveBoat(const GroundSteeringState& state, const AITemplateControlInfo* controls, float maxSpeed, const Vec3& p,
               float a, float b, int32_t status, BoatMemory& memory, float c, PlayerInput& input, float d,
               int32_t level, int32_t lowestLevel)
{
    if (!state.hasMobile)
        kov2::DebugMessage(kov2::DTAssert, c_boatSource, __LINE__, "botMobile") << "botMobile";
    const kov2::Mat4& m = state.transform;
    const float s = state.velocity.length();
    const Vec3 forward3 = m.getRow(2);
    const float fl = std::sqrt(forward3.x * forward3.x + forward3.z * forward3.z);
    const Vec3 f = fl > 0.0f ? Vec3(forward3.x / fl, 0.0f, forward3.z / fl) : Vec3();
    const Vec3 r(f.z, 0.0f, -f.x);

    if (a == 0.0f || (status == MTForward && std::fabs(b) > 30.0f * c_oneDegree)) {
        // Turn mode: brake, then turn on the spot.
        const float i = dotXZ(f, p);
        float j = dotXZ(r, p);
        if (i <= 0.0f)
            j = signOf(j);
        const float along = dot3(state.velocity, forward3);
        input.setInput(PIYaw, 0.0f);
        const float old = input.getInput(PIThrottle);
        // For a unit p this is the cosine of the angle to it: above 0.996, about 5 degrees, the
        // turn is done and only the remaining speed is braked away.
        if (i > 0.996f) {
            const float brake = std::fabs(along) > 1.0f    ? -signOf(along)
                                : std::fabs(along) > 0.03f ? -softResponse(along)
                                                           : 0.0f;
            input.setInput(PIThrottle, brake);
        } else {
            // A boat at rest has no direction of travel: it sets off forward, or it would never turn.
            const float travel = along != 0.0f ? signOf(along) : 1.0f;
            // Above 3 the boat brakes first. Below that a throttle already at full, either way, is
            // kept from the last update, so it must be read before anything overwrites it.
            input.setInput(PIThrottle, std::fabs(along) > 3.0f ? -signOf(along)
                                       : std::fabs(old) == 1.0f ? old
                                                                : travel);
            input.setInput(PIYaw, travel * signOf(j));
        }
        return true;
    }
    // A throttle wish against the present travel mirrors the steering: with a = 1 and d = -1 an
    // angle of 0.3 becomes -0.3.
    if (a != d)
        b = -b;
    // With maxSpeed 20, 40 degrees of steering and a level one above the lowest, the limit is 12;
    // a huge c, as in the header's example, leaves that limit in force.
    const float limit = maxSpeed * speedFactor(b, level, lowestLevel);
    const float target = a * std::fmin(c, limit);
    float throttle = 0.0f;
    // Takes the gap to the target and the change since the last update, so memory.speed has to be
    // read here before it is replaced below.
    setFromDifference(throttle, target - s, memory.speed - s);
    if (controls == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_boatSource, __LINE__, "controls") << "controls";
    const float yawRate = dot3(state.angularVelocity, m.getRow(1));
    // Beyond a quarter turn the sine falls again: 150 degrees would steer only half as hard as 90.
    // The clamp keeps such angles at full strength.
    const float clampedB = std::fmax(-c_halfPi, std::fmin(c_halfPi, b));
    const float w = clampUnit(std::sin(clampedB) - 0.1f * clampUnit(yawRate));
    memory.forward = f;
    memory.speed = s;
    input.setInput(PIYaw, softResponse(w));
    input.setInput(PIThrottle, throttle);
    return true;
}

bool steerBoat(const GroundSteeringState& state, const AITemplateControlInfo* controls, float maxSpeed,
               const Vec3& direction, int32_t& status, BoatMemory& memory, PlayerInput& input, float topSpeed)
{
    float throttle = 0.0f;
    float steering = 0.0f;
    float travelSign = 0.0f;
    if (!steerGround(state, direction, status, throttle, steering, travelSign))
        return false;
    int32_t lowest = 0;
    int32_t level = 0;
    mapLevels(state.vehicleNumber, state.transform.getRow(3), level, lowest);
    // steerGround may have just changed the status; the new value goes in here, and a manoeuvre
    // chosen with throttle 0 starts in turn mode.
    return driveBoat(state, controls, maxSpeed, direction, throttle, steering, status, memory, topSpeed, input,
                     travelSign, level, lowest);
}

BoatLineSteering boatLineSteering(const Vec3& p, const Vec3& f, const Vec3& l, const Vec3& d, float turnRadius,
                                  int32_t mode, float lastError)
{
    const Vec3 pf = unitXZ(Vec3(f.z, 0.0f, -f.x));
    const Vec3 pd = unitXZ(Vec3(d.z, 0.0f, -d.x));
    // Points from the centre of the boat's right-hand turning circle to that of the circle
    // touching the line at l, each turnRadius to the right of its heading.
    const Vec3 aim((l.x + turnRadius * pd.x) - (p.x + turnRadius * pf.x), 0.0f,
                   (l.z + turnRadius * pd.z) - (p.z + turnRadius * pf.z));
    BoatLineSteering out;
    if (lengthXZ(aim) < 0.2f * turnRadius) {
        out.mode = 2;
        out.steeringError = lastError;
        return out;
    }
    const Vec3 t = unitXZ(aim);
    // Zero when the aim lies straight ahead and -pi/2 when it is directly to the right, the
    // opposite sign to steerGround's angles. The arc cosine can't tell front from back, so an aim
    // behind is unfolded next: 0.5 becomes pi - 0.5.
    float a = std::acos(clampUnit(dotXZ(pf, t))) - c_halfPi;
    if (dotXZ(f, t) < 0.0f)
        a = signOf(a) * c_pi - a;
    // At 12 degrees off, mode 0 gives the hard turn and stays 0, while mode 1 steers by the 12
    // degrees.
    if (mode != 1 && std::fabs(a) >= 10.5f * c_oneDegree) {
        out.steeringError = -c_halfPi;
        out.mode = mode;
    } else {
        out.steeringError = a;
        out.mode = 1;
    }
    return out;
}

float boatLineSpeed(float maxSpeed, float headingError, int32_t level, int32_t lowestLevel)
{
    const float e = std::fabs(headingError) / c_oneDegree;
    float share;
    if (level > lowestLevel + 1)
        share = e > 50.0f ? 0.6f : e > 30.0f ? 0.8f : 1.0f;
    else if (level == lowestLevel + 1)
        share = e > 50.0f ? 0.4f : e > 15.0f ? 0.6f : 1.0f;
    else
        share = e > 30.0f ? 0.3f : e > 15.0f ? 0.4f : e > 2.0f ? 0.5f : 0.4f;
    return share * maxSpeed;
}

} // namespace tovi::tw::AI
