/*
 * Turns a flight wish into one step of throttle, pitch, roll and turn input. The calls that take
 * an Information record gather a FlightState from it, measure the terrain ahead, let the map's
 * edge override the wish and end in fly, which computes and writes the channels. The take-off
 * state lives in the Bot: it is read through getKeepThrottle and ended by endTakeOff, so it
 * carries over from step to step. followLine stands apart: it writes no input, keeps no state and
 * returns targets for attitude controllers.
 */
#include "AIPlanInterpreter/PlaneControl.h"

#include <algorithm>
#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPlanInterpreter/CommonControls.h"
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
    // A zero vector comes back unchanged instead of being divided by zero, so callers may get a
    // length of 0 as well as 1.
    return l > 0.0f ? v * (1.0f / l) : v;
}

float clampRange(float v, float low, float high) { return std::fmax(low, std::fmin(high, v)); }

void setPlaneChannel(PlayerInput& input, PlayerInputMap channel, float value)
{
    if (channel != PINone)
        input.setInput(channel, value);
}

// Null both without a template and when the template is of another control layout, since the
// dynamic_cast rejects it.
const AITemplateControlInfo3d* planeControls(const Information& info)
{
    return dynamic_cast<const AITemplateControlInfo3d*>(getControlInfoTemplate(info.getAIObject()));
}

const MobileInformation* flyingMobile(const Information& info)
{
    const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    if (mobile == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_planeControlSource, __LINE__, "false") << "Flying bot with no mobile plugin.";
    return mobile;
}

// What every flying step needs: the aircraft's mobile plug-in and its control layout.
bool flyingParts(const Information& info, const MobileInformation*& mobile, const AITemplateControlInfo3d*& controls)
{
    mobile = flyingMobile(info);
    if (mobile == nullptr)
        return false;
    controls = planeControls(info);
    if (controls == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_planeControlSource, __LINE__, "control") << "control";
        return false;
    }
    return true;
}

// The take-off ends once the aircraft is up and fast enough to stay there.
void endTakeOff(Bot& bot, const Information& info, float speed)
{
    // An unknown or zero top speed keeps the take-off going, and the test before the division
    // keeps it from dividing by zero.
    const float maxSpeed = mobileMaxSpeed(info);
    if (info.getAltitude() > 50.0f && maxSpeed > 0.0f && speed / maxSpeed > 0.5f)
        bot.updateThrottleFlag();
}

// Below this height over the ground a taking-off aircraft does not turn,
// even at the map's edge: its wing tips would touch.
constexpr float c_edgeTurnHeight = 4.0f;

// The map's edge ahead: the look-ahead is twice the aircraft's turn radius
// (its template's, at top speed, growing with the square of the speed
// beyond), so that a turn begun there stays inside. Taking off it turns
// only when clear of the ground; the take-off's straight climb from a
// runway that points at a near edge would leave the map.
bool edgeTurn(const Information& info, const FlightState& state, const Vec3& velocity, Vec3& direction)
{
    const IAISettings* settings = IAISettings::getInstance();
    if (settings == nullptr || info.getAltitude() <= c_edgeTurnHeight)
        return false;
    const AIObject* object = info.getAIObject();
    const auto* mobile = object != nullptr ? static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    const AITemplateMobile* t = mobile != nullptr ? mobile->getTemplate() : nullptr;
    if (t == nullptr)
        return false;
    // At 1.5 times the top speed the radius grows by 2.25, so the look-ahead becomes 4.5 template
    // radii. Below top speed the factor stays 1.
    const float overSpeed = t->m_maxSpeed > 0.0f ? state.speed / t->m_maxSpeed : 1.0f;
    const float turnRadius = t->m_turnRadius * std::fmax(1.0f, overSpeed * overSpeed);
    // Nearly without level motion the velocity gives no usable heading, so the nose direction
    // stands in.
    const Vec3 heading = lengthXZ(velocity) > 0.1f ? velocity : state.transform.getRow(2);
    return turnFromMapEdge(state.transform.getRow(3), heading, 2.0f * turnRadius, settings->getWorldMapSizeX(),
                           settings->getWorldMapSizeZ(), direction);
}

FlightState flightStateOf(const Information& info, const MobileInformation& mobile)
{
    FlightState state;
    state.transform = info.getTransform();
    state.angularVelocity = mobile.getAngularVelocity();
    state.speed = mobile.getSpeed();
    return state;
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
        // The weight d2 * 0.0001 runs from 1 at 100 away to 0 over the target. At height 150, with
        // ground plus clearance at 60 and the target at 20, 50 away gives 150 - 130 * 0.25 =
        // 117.5.
        float level = std::fmax(position.y, groundHeight + clearance);
        level += (target.y - level) * d2 * 0.0001f;
        target.y = std::fmax(target.y, level);
    }
    // Comes after the approach rule, so the take-off height replaces whatever that chose. It is a
    // world height, not one over the ground.
    if (takingOff)
        target.y = c_takeOffHeight;
    FlightGoal goal;
    goal.target = target;
    const Vec3 along = target - position;
    goal.distance = std::sqrt(dot3(along, along));
    // On the target itself there is no direction to normalise, so the aircraft holds its nose
    // direction.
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
    // Rl, Ul and F form the aircraft's frame with the roll taken out; Fl is the level forward.
    // With the nose straight up or down the cross product is zero, so Rl, Fl and Ul are zero too
    // and their terms drop out.
    const Vec3 Rl = planeUnit(kov2::cross(up, F));
    const Vec3 Fl = kov2::cross(Rl, up);
    const Vec3 Ul = kov2::cross(F, Rl);

    const float cosT = dot3(F, d);
    // The second test catches a steep nose: the target can be within 90 degrees of it and still
    // lie behind in the level plane.
    const bool behind = cosT < 0.0f || dot3(Fl, d) < 0.0f;
    const Vec3& w = state.angularVelocity;
    const float pitchRate = dot3(Rl, w);
    const float yawRate = dot3(Ul, w);
    const float rollRate = dot3(F, w);
    const float cosRoll = dot3(Ul, U);
    const float sinRoll = dot3(Ul, R);

    // The share of the clearance that is missing, 0 to 1: a deficit of 40 at a clearance of 100
    // gives 0.4. With no clearance asked, any deficit counts in full.
    const float missing = clearance > 0.0f ? clampRange(deficit / clearance, 0.0f, 1.0f) : (deficit > 0.0f ? 1.0f : 0.0f);
    // Slow aircraft may climb less steeply.
    const float k = std::exp((1.0f - clampRange(state.speed * 0.023255814f, 0.0f, 1.0f)) * 2.3025851f);
    // k falls from 10 at standstill to 1 at speed 43, so the limit rises from -0.5 to 0.333, with
    // about 0.133 at half that speed. A negative limit makes a slow aircraft lower its nose to
    // gain speed.
    const float climb = clampRange(0.333f - (k - 1.0f) * 0.11111111f * 0.833f, -1.0f, controls.m_maxClimbAngle);
    float p = 1.0f;
    if (Ul.y > 0.0f)
        p = F.y <= 0.0f ? climb / Ul.y : climb * (climb >= 0.0f ? Ul.y : 1.0f - Ul.y);

    const float throttle = std::fmax(missing, throttleFloor);
    // Missing clearance blends from the wish toward a full pull-up: 0.4 missing and a wish of 0.2
    // give 0.4 + 0.2 * 0.6 = 0.52. The same share raises the throttle above its floor.
    float pitchWish = missing + std::fmin(p, dot3(Ul, d)) * (1.0f - missing);
    float turn = 0.0f;
    if (!takingOff) {
        turn = dot3(Rl, d);
        // The sine shrinks again past 90 degrees: a target 170 degrees off would give only 0.17.
        // Its sign alone keeps the turn at full strength.
        if (behind)
            turn = signOf(turn);
    }
    // Magnifies small downward wishes when the target is nearly ahead: -0.1 becomes -log10(2.8),
    // about -0.45, and from -0.5 on it is -1. The least push is -0.3.
    if (dive && pitchWish < 0.0f && cosT > 0.9f && turn < 0.1f)
        pitchWish = -clampRange(std::fmax(0.3f, std::log10(1.0f - 18.0f * pitchWish)), 0.0f, 1.0f);
    // Applied last, so the steepness limit also holds against a terrain pull-up. A nose 0.2 above
    // the limit forces the wish to -0.45 or lower.
    if (F.y > climb)
        pitchWish = std::fmin(-std::log10((F.y - climb) * 9.0f + 1.0f), pitchWish);

    // The turn rates feed back into the commands to damp them; the yaw rate counts only a tenth.
    const float pitchCmd = clampUnit(clampUnit(pitchRate) + pitchWish);
    const float turnCmd = clampUnit(turn - 0.1f * clampUnit(yawRate));
    // The commands are meant in the level frame, and these lines rotate them into the rolled
    // aircraft's axes. Wings level, the elevator takes only pitch and the rudder only turn; banked
    // 90 degrees they swap roles.
    const float elevator = -(turnCmd * dot3(Rl, U) + cosRoll * pitchCmd);
    const float rudder = turnCmd * dot3(Rl, R) + pitchCmd * sinRoll;

    // Past 90 degrees of bank the sine would shrink, so it is mirrored to keep growing: a bank of
    // 150 degrees counts 1.5, not 0.5, and the aircraft is rolled upright.
    const float roll = cosRoll >= 0.0f ? sinRoll : 2.0f * signOf(sinRoll) - sinRoll;
    // A strong pull-up needs level wings, so the bank fades out from 0.866: the factor is 1 there,
    // 0.5 at 0.933 and 0 at 1, without a jump.
    float wantedRoll = pitchCmd >= 0.866f ? turnCmd * (1.0f - pitchCmd) * 7.4626865f : turnCmd;
    wantedRoll = clampRange(wantedRoll, -controls.m_maxRollAngle, controls.m_maxRollAngle);
    const float aileron = clampUnit(clampUnit(rollRate) * 0.5f + wantedRoll + roll);

    setPlaneChannel(input, controls.m_driveThrottleControl, throttle);
    setPlaneChannel(input, controls.m_drivePitchControl, softResponse(clampUnit(elevator)));
    setPlaneChannel(input, controls.m_driveRollControl, softResponse(aileron));
    setPlaneChannel(input, controls.m_driveTurnControl, softResponse(clampUnit(rudder)));
    return true;
}

bool turnFromMapEdge(const Vec3& position, const Vec3& heading, float lookAhead, float sizeX, float sizeZ,
                     Vec3& direction)
{
    const auto leaves = [&](const Vec3& way) {
        // Only the level part of the way counts; a purely vertical one never leaves the map.
        const Vec3 level = unitXZ(Vec3(way.x, 0.0f, way.z));
        const float x = position.x + level.x * lookAhead;
        const float z = position.z + level.z * lookAhead;
        return lengthXZ(level) > 0.0f && (x < 0.0f || x > sizeX || z < 0.0f || z > sizeZ);
    };
    // The wish counts too: turned back from the edge, an aircraft would turn
    // out again toward a goal near it, nearer the edge each time.
    if (!leaves(heading) && !leaves(direction))
        return false;
    // Level: a dive would widen the turn, and a climb take the elevator from
    // it (the clearance below still climbs).
    direction = unitXZ(Vec3(sizeX * 0.5f - position.x, 0.0f, sizeZ * 0.5f - position.z));
    return true;
}

float alongDeficit(float clearance, float altitudeAhead, float altitudeLevel)
{
    // Negative with room to spare, which fly clamps to 0. With clearance 100, 70 ahead and 80
    // level the result is 60, so fly sees 0.6 missing.
    return std::fmax((clearance - altitudeAhead) * 2.0f, (clearance - altitudeLevel) * 2.0f);
}

bool flyAlong(Vec3 direction, PlayerInput& input, const FlightState& state, const AITemplateControlInfo3d& controls,
              float altitudeAhead, float altitudeLevel, float clearance, bool takingOff, float throttleFloor)
{
    // Only the height is replaced, so the vector is no longer of unit length; fly normalises it.
    if (takingOff)
        direction.y = 0.3333f;
    return fly(direction, input, state, controls, alongDeficit(clearance, altitudeAhead, altitudeLevel), clearance,
               takingOff, throttleFloor, true);
}

bool flyAlong(const Information& info, const Vec3& direction, PlayerInput& input, float clearance, bool takingOff,
              float throttleFloor)
{
    const MobileInformation* mobile = nullptr;
    const AITemplateControlInfo3d* controls = nullptr;
    if (!flyingParts(info, mobile, controls))
        return false;
    const FlightState state = flightStateOf(info, *mobile);
    const Vec3 velocity = mobile->getVelocity();
    const Vec3 ahead = state.speed > 0.0f ? velocity * (50.0f / state.speed) : Vec3();
    const Vec3 level(ahead.x, 0.0f, ahead.z);
    Vec3 wanted = direction;
    // Clearing the flag matters: during take-off fly ignores turns, and the climb would overwrite
    // the level way back.
    if (edgeTurn(info, state, velocity, wanted))
        takingOff = false;
    return flyAlong(wanted, input, state, *controls, info.getMinAltitudeAlong(ahead), info.getMinAltitudeAlong(level),
                    clearance, takingOff, throttleFloor);
}

bool flyAlong(Bot& bot, const Information& info, const Vec3& direction, PlayerInput& input, float clearance,
              float throttleFloor)
{
    // Read before endTakeOff, so the step that ends the take-off is still flown as one.
    const bool takingOff = !bot.getKeepThrottle();
    const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    if (takingOff && mobile != nullptr)
        endTakeOff(bot, info, mobile->getSpeed());
    return flyAlong(info, direction, input, clearance, takingOff, throttleFloor);
}

bool resetPlaneControls(const Bot& bot, const Information& info, PlayerInput& input, bool movement, bool look,
                        bool actions)
{
    if (movement && !bot.getKeepThrottle()) {
        const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
        if (mobile == nullptr || mobile->getSpeed() < 0.1f)
            for (int channel : {PIYaw, PIRoll, PIPitch, PIThrottle})
                input.setInput(channel, 0.0f);
    }
    // Movement is passed as false so that the shared reset cannot release the channels of an
    // aircraft that is moving or past its take-off.
    return resetVehicleControls(input, false, look, actions);
}

bool flyToPoint(Bot& bot, const Information& info, const Vec3& target, float clearance, float throttleFloor,
                PlayerInput& input)
{
    const MobileInformation* mobile = nullptr;
    const AITemplateControlInfo3d* controls = nullptr;
    if (!flyingParts(info, mobile, controls))
        return false;
    const FlightState state = flightStateOf(info, *mobile);
    const Vec3 position = state.transform.getRow(3);
    const bool takingOff = !bot.getKeepThrottle();
    if (takingOff)
        endTakeOff(bot, info, state.speed);
    const Vec3 velocity = mobile->getVelocity();
    const Vec3 ahead = state.speed != 0.0f ? velocity * (100.0f / state.speed) : Vec3();
    // Measured over 100 along the velocity. Unlike alongDeficit, the shortfall passed to fly below
    // is not doubled.
    float clearAhead = info.getMinAltitudeAlong(ahead);
    // Diving, the ground level ahead counts too.
    if (ahead.y < -50.0f) {
        const float level = lengthXZ(ahead);
        const Vec3 flat = level > 0.0f ? Vec3(ahead.x, 0.0f, ahead.z) * (100.0f / level) : Vec3();
        clearAhead = std::fmin(clearAhead, info.getMinAltitudeAlong(flat));
    }
    // The higher of ground and water under the target.
    const float groundHeight = target.y - Information::altitudeAt(target);
    const FlightGoal goal = flightGoal(position, state.transform.getRow(2), target, groundHeight, clearance, takingOff);
    Vec3 direction = goal.direction;
    const bool turnBack = edgeTurn(info, state, velocity, direction);
    return fly(direction, input, state, *controls, clearance - clearAhead, clearance, takingOff && !turnBack,
               throttleFloor, false);
}

LineSteering followLine(const LineFlight& flight)
{
    constexpr float c_radius = 80.0f;
    constexpr float c_twoPi = 2.0f * c_pi;
    const kov2::Mat4& m = flight.transform;
    const Vec3 R = m.getRow(0);
    const Vec3 U = m.getRow(1);
    const Vec3 F = m.getRow(2);
    const Vec3 P = m.getRow(3);
    const Vec3& l = flight.linePoint;
    // Positive when too low; the height aimed at is then raised by it where the line itself is
    // lower.
    const float shortfall = flight.wantedClearance - flight.clearance;
    const float Y = std::fmax(l.y, P.y + shortfall);
    const Vec3 pF = unitXZ(Vec3(F.z, 0.0f, -F.x));
    const Vec3 pD = unitXZ(Vec3(flight.lineDirection.z, 0.0f, -flight.lineDirection.x));
    // From the centre of the aircraft's right-hand turning circle to that of the circle touching
    // the line point. It vanishes when position and level heading both match the line.
    const Vec3 A((l.x + c_radius * pD.x) - (P.x + c_radius * pF.x), 0.0f,
                 (l.z + c_radius * pD.z) - (P.z + c_radius * pF.z));
    const float N = lengthXZ(A);

    LineSteering out;
    out.mode = flight.mode;
    const float distance = std::sqrt(dot3(P, P));
    const Vec3 offLine(pF.x, distance > 0.0f ? (Y - P.y) / distance : 0.0f, pF.z);
    Vec3 g = offLine;
    float h = 0.0f;
    if (N < 6.0f) {
        // At the line's end no yaw error: the level rule holds the attitude.
        out.mode = 2;
    } else {
        float U0 = std::acos(clampUnit(std::fabs(A.z) / N));
        if (A.x < 0.0f)
            U0 = c_twoPi - U0;
        float W = std::acos(clampUnit(pF.z));
        if (pF.x < 0.0f)
            W = c_twoPi - W;
        float E = std::fabs(U0 - W);
        // Takes the shorter way round: 350 and 10 degrees differ by 20, not 340.
        if (E > c_pi)
            E = c_twoPi - E;
        // Tracking persists only if the caller hands the returned mode back in the next
        // LineFlight.
        if (flight.mode == 1 || E < 10.5f * c_oneDegree) {
            const Vec3 G(l.x + c_radius * pD.x - c_radius * std::sin(U0), Y,
                         l.z + c_radius * pD.z - c_radius * std::cos(U0));
            g = G - P;
            // pF points to the right, so a goal straight ahead is 90 degrees from it and gives an
            // error of 0.
            h = std::acos(clampUnit(dotXZ(pF, unitXZ(g)))) - c_halfPi;
            out.mode = 1;
        } else {
            h = c_halfPi;
        }
    }
    g = planeUnit(g);

    const float bank = -(std::acos(clampUnit(R.y)) - c_halfPi);
    // The angles turned since previousForward was taken, not divided by any time.
    out.yawRate = std::acos(clampUnit(dot3(R, flight.previousForward))) - c_halfPi;
    out.pitchRate = std::acos(clampUnit(dot3(U, flight.previousForward))) - c_halfPi;
    const float pitch = std::asin(clampUnit(F.y));
    // Nose-up angle left before 25 degrees, as a negative number. The 1.0001 keeps the divisor
    // above zero at a bank of 90 degrees.
    const float climb = -(25.0f * c_oneDegree - pitch) / (1.0001f - std::sin(bank));
    // Tested first, so terrain outranks the line: wanting 50 and measuring 44, the shortfall of 6
    // exceeds 5 and the yaw error is dropped.
    if (shortfall > 0.1f * flight.wantedClearance) {
        out.pitchTarget = climb;
        out.rollTarget = bank;
        h = 0.0f;
    } else if (std::fabs(h) < 5.0f * c_oneDegree) {
        out.pitchTarget = -std::fmin(std::atan2(g.y, std::fabs(g.z)) - std::atan2(F.y, std::fabs(F.z)),
                                     (1.0f - std::cos(std::fabs(bank))) * 1.2f * c_halfPi + 25.0f * c_oneDegree - pitch);
        out.rollTarget = bank * std::fabs(bank);
        // Squaring with the sign kept softens corrections close to the line.
        h *= std::fabs(h);
    } else if (std::fabs(h) < 12.5f * c_oneDegree) {
        // Nose up is negative, so the larger value caps the climb.
        out.pitchTarget = std::fmax(std::acos(clampUnit(dot3(g, U))) - c_halfPi, climb);
        out.rollTarget = 0.9f * bank - 0.1f * (std::acos(clampUnit(dot3(g, R))) - c_halfPi);
    } else {
        // The hard turn is flown by pulling with full pitch and rolling toward the goal, hence no
        // yaw error.
        out.pitchTarget = -c_halfPi;
        // A goal in the wings' plane would divide by zero: the roll saturates instead.
        out.rollTarget = 0.9f * std::atan(dot3(g, R)) / std::fmax(std::fabs(dot3(g, U)), 1e-6f) + 0.1f * bank;
        h = 0.0f;
    }
    out.yawError = h;
    return out;
}

} // namespace tovi::tw::AI
