#include "AIPlanInterpreter/PlaneControl.h"

#include <algorithm>
#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw::AI {

using kov2::Vec3;
using namespace kov2::io;

namespace {

constexpr const char* c_planeControlSource = "AIPlanInterpreter\\PlaneControl";

Vec3 planeUnit(const Vec3& v)
{
    const float l = std::sqrt(dot3(v, v));
    return l > 0.0f ? v * (1.0f / l) : v;
}

float clampRange(float v, float low, float high) { return std::fmax(low, std::fmin(high, v)); }

void setPlaneChannel(PlayerInput& input, PlayerInputMap channel, float value)
{
    if (channel != PINone)
        input.setInput(channel, value);
}

} // namespace

bool resetPlaneControlsAll(PlayerInput& input, bool movement, bool look, bool actions)
{
    return resetVehicleControls(input, movement, look, actions);
}

FlightGoal flightGoal(const Vec3& position, const Vec3& forward, Vec3 target, float groundHeight, float clearance,
                      bool takingOff)
{
    const float dx = target.x - position.x;
    const float dz = target.z - position.z;
    const float d2 = dx * dx + dz * dz;
    // Near the target the aircraft comes down gradually, never below the clearance.
    if (d2 < 10000.0f) {
        float level = std::fmax(position.y, groundHeight + clearance);
        level += (target.y - level) * d2 * 0.0001f;
        target.y = std::fmax(target.y, level);
    }
    if (takingOff)
        target.y = c_takeOffHeight;
    FlightGoal goal;
    goal.target = target;
    const Vec3 along = target - position;
    goal.distance = std::sqrt(dot3(along, along));
    goal.direction = goal.distance > 0.0f ? along * (1.0f / goal.distance) : forward;
    return goal;
}

bool fly(const Vec3& direction, PlayerInput& input, const FlightState& state, const AITemplateControlInfo3d& controls,
         float deficit, float clearance, bool takingOff, float throttleFloor, bool dive)
{
    const Vec3 d = planeUnit(direction);
    const kov2::Mat4& m = state.transform;
    const Vec3 R = m.getRow(0);
    const Vec3 U = m.getRow(1);
    const Vec3 F = m.getRow(2);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const Vec3 Rl = planeUnit(kov2::cross(up, F));
    const Vec3 Fl = kov2::cross(Rl, up);
    const Vec3 Ul = kov2::cross(F, Rl);

    const float cosT = dot3(F, d);
    const bool behind = cosT < 0.0f || dot3(Fl, d) < 0.0f;
    const Vec3& w = state.angularVelocity;
    const float pitchRate = dot3(Rl, w);
    const float yawRate = dot3(Ul, w);
    const float rollRate = dot3(F, w);
    const float cosRoll = dot3(Ul, U);
    const float sinRoll = dot3(Ul, R);

    const float missing = clearance > 0.0f ? clampRange(deficit / clearance, 0.0f, 1.0f) : (deficit > 0.0f ? 1.0f : 0.0f);
    // Slow aircraft may climb less steeply.
    const float k = std::exp((1.0f - clampRange(state.speed * 0.023255814f, 0.0f, 1.0f)) * 2.3025851f);
    const float climb = clampRange(0.333f - (k - 1.0f) * 0.11111111f * 0.833f, -1.0f, controls.m_maxClimbAngle);
    float p = 1.0f;
    if (Ul.y > 0.0f)
        p = F.y <= 0.0f ? climb / Ul.y : climb * (climb >= 0.0f ? Ul.y : 1.0f - Ul.y);

    const float throttle = std::fmax(missing, throttleFloor);
    float pitchWish = missing + std::fmin(p, dot3(Ul, d)) * (1.0f - missing);
    float turn = 0.0f;
    if (!takingOff) {
        turn = dot3(Rl, d);
        if (behind)
            turn = signOf(turn);
    }
    if (dive && pitchWish < 0.0f && cosT > 0.9f && turn < 0.1f)
        pitchWish = -clampRange(std::fmax(0.3f, std::log10(1.0f - 18.0f * pitchWish)), 0.0f, 1.0f);
    if (F.y > climb)
        pitchWish = std::fmin(-std::log10((F.y - climb) * 9.0f + 1.0f), pitchWish);

    const float pitchCmd = clampUnit(clampUnit(pitchRate) + pitchWish);
    const float turnCmd = clampUnit(turn - 0.1f * clampUnit(yawRate));
    const float elevator = -(turnCmd * dot3(Rl, U) + cosRoll * pitchCmd);
    const float rudder = turnCmd * dot3(Rl, R) + pitchCmd * sinRoll;

    const float roll = cosRoll >= 0.0f ? sinRoll : 2.0f * signOf(sinRoll) - sinRoll;
    float wantedRoll = pitchCmd >= 0.866f ? turnCmd * (1.0f - pitchCmd) * 7.4626865f : turnCmd;
    wantedRoll = clampRange(wantedRoll, -controls.m_maxRollAngle, controls.m_maxRollAngle);
    const float aileron = clampUnit(clampUnit(rollRate) * 0.5f + wantedRoll + roll);

    setPlaneChannel(input, controls.m_driveThrottleControl, throttle);
    setPlaneChannel(input, controls.m_drivePitchControl, softResponse(clampUnit(elevator)));
    setPlaneChannel(input, controls.m_driveRollControl, softResponse(aileron));
    setPlaneChannel(input, controls.m_driveTurnControl, softResponse(clampUnit(rudder)));
    return true;
}

float alongDeficit(float clearance, float altitudeAhead, float altitudeLevel)
{
    return std::fmax((clearance - altitudeAhead) * 2.0f, (clearance - altitudeLevel) * 2.0f);
}

bool flyAlong(Vec3 direction, PlayerInput& input, const FlightState& state, const AITemplateControlInfo3d& controls,
              float altitudeAhead, float altitudeLevel, float clearance, bool takingOff, float throttleFloor)
{
    if (takingOff)
        direction.y = 0.3333f;
    return fly(direction, input, state, controls, alongDeficit(clearance, altitudeAhead, altitudeLevel), clearance,
               takingOff, throttleFloor, true);
}

bool flyAlong(const Information& info, const Vec3& direction, PlayerInput& input, float clearance, bool takingOff,
              float throttleFloor)
{
    const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    if (mobile == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_planeControlSource, __LINE__, "false") << "Flying bot with no mobile plugin.";
        return false;
    }
    const auto* controls = dynamic_cast<const AITemplateControlInfo3d*>(getControlInfoTemplate(info.getAIObject()));
    if (controls == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_planeControlSource, __LINE__, "control") << "control";
        return false;
    }
    FlightState state;
    state.transform = info.getTransform();
    state.speed = mobile->getSpeed();
    const Vec3 velocity = mobile->getVelocity();
    const Vec3 ahead = state.speed > 0.0f ? velocity * (50.0f / state.speed) : Vec3();
    const Vec3 level(ahead.x, 0.0f, ahead.z);
    return flyAlong(direction, input, state, *controls, info.getMinAltitudeAlong(ahead), info.getMinAltitudeAlong(level),
                    clearance, takingOff, throttleFloor);
}

} // namespace tovi::tw::AI
