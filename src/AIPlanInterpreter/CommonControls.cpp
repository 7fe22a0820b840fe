/*
 * Steers a ground vehicle or boat towards a wished direction as a state machine whose status the
 * caller keeps between updates. makeGroundSteeringState copies what is known of the vehicle and
 * its obstacles into a plain record; steerGround derives a SteerView from that and runs the one
 * step that fits the status. The steps judge their room through probe, which finds the free
 * rectangle, follows a ray to its edge and shortens it at obstacles. A step may write a new
 * status, which takes effect at the next call, so a change of manoeuvre costs one update.
 */
#include "AIPlanInterpreter/CommonControls.h"

#include <algorithm>
#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

namespace {

constexpr const char* c_commonSource = "AIPlanInterpreter\\CommonControls";
constexpr float c_thirtyDegrees = 30.0f * c_oneDegree;

using kov2::Vec3;

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
float lengthSquaredXZ(const Vec3& v) { return v.x * v.x + v.z * v.z; }
bool isZero2(const Vec3& v) { return v.x == 0.0f && v.z == 0.0f; }
// Positive to the right, within a quarter turn either way: a unit n 30 degrees right of forward
// has a dot product of 0.5 and gives 30 degrees. A direction 150 degrees round gives 30 as well,
// so callers must test front or back themselves.
float angleFromRight(const Vec3& n, const Vec3& r) { return c_halfPi - std::acos(clampUnit(dotXZ(n, r))); }

// One look along a direction: the free rectangle, where the ray leaves it
// and how far of that is clear of obstacles.
struct Probe {
    // The other fields count only when this is true: a failed probe can already hold a rectangle,
    // and its length may be 0.
    bool ok = false;
    Vec3 min, max, centre;
    Vec3 end;
    float length = 0.0f;
};

Probe probe(const GroundSteeringState& state, const Vec3& from, const Vec3& direction)
{
    Probe result;
    // A copy, because findFreeRect moves a position that is not valid to the last valid one; the
    // ray then starts from there.
    Vec3 p = from;
    if (!findFreeRect(state, p, result.min, result.max, result.centre))
        return result;
    Vec3 exit;
    if (!rectExitPoint(result.min, result.max, direction, p, exit))
        return result;
    Vec3 clipped;
    // Fails when the edge is nearer than the bounding radius, so a vehicle close to the side it
    // faces gets no probe at all rather than a short one.
    if (!clipMoveByObstacles(state, flat(exit - p), clipped, result.length))
        return result;
    result.end = p + clipped;
    result.ok = true;
    return result;
}

} // namespace

float mobileMaxSpeed(const Information& info)
{
    AIObject* object = info.getAIObject();
    auto* mobile = object != nullptr ? static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    // A missing object, plug-in or template yields 0, which a caller scaling by it turns into a
    // wish to stand still.
    return mobile != nullptr && mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
}

void mapLevels(int32_t vehicleNumber, const Vec3& position, int32_t& level, int32_t& lowest)
{
    level = lowest = 0;
    IAIPathfinding* facade = IAIPathfinding::getInstance();
    if (facade == nullptr)
        return;
    lowest = int32_t(facade->getVehicleMinLevel(vehicleNumber));
    // An invalid position counts as the lowest level, which puts boats in the slowest row of their
    // speed table. Without a pathfinding instance both levels stay 0, with the same effect.
    level = facade->isValidPosition(vehicleNumber, kov2::Vec2(position.x, position.z))
                ? facade->getFreeLevel(vehicleNumber, position)
                : lowest;
}

bool makeGroundSteeringState(const Information& info, const std::vector<uint32_t>& obstacles,
                             GroundSteeringState& out)
{
    // Clears a record that is used again; otherwise the obstacles of the last update would pile
    // up, as they are appended below.
    out = GroundSteeringState();
    out.transform = info.getTransform();
    if (auto* mobile = static_cast<MobileInformation*>(info.getPlugIn(IPIIndexMobile))) {
        out.hasMobile = true;
        out.velocity = mobile->getVelocity();
        out.angularVelocity = mobile->getAngularVelocity();
    }
    if (auto* physical = static_cast<PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical))) {
        out.hasPhysical = true;
        out.boundingRadius = physical->getBoundingRadius();
    }
    if (AIObject* object = info.getAIObject()) {
        if (auto* mobile = static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile))) {
            if (mobile->getTemplate() != nullptr) {
                out.turnRadius = mobile->getTemplate()->m_turnRadius;
                out.vehicleNumber = mobile->getTemplate()->m_vehicleNumber;
            }
            out.hasLastValid = mobile->getLastValidPosition(out.lastValidPosition);
        }
    }
    for (uint32_t handle : obstacles) {
        Information* obstacle = informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
        auto* physical =
            obstacle != nullptr ? static_cast<PhysicalInformation*>(obstacle->getPlugIn(IPIIndexPhysical)) : nullptr;
        // Handles that no longer resolve, or whose object has no physical plug-in, are passed
        // over, so the list can be shorter than the one given.
        if (physical != nullptr)
            out.obstacles.push_back({obstacle->getPosition(), physical->getBoundingRadius()});
    }
    // One of the two plug-ins is enough here, but steerGround refuses a record without both, so
    // true doesn't promise that steering will work.
    return out.hasMobile || out.hasPhysical;
}

// p is the ray's start relative to the circle's centre, and u must have unit length because the
// quadratic's leading factor is taken as 1. From p = (-10, 0) along (1, 0) with r = 3 the root is
// 6, giving t1 = 7 and t2 = 13. A ray that only touches the circle, or has it wholly behind,
// answers false; a start inside gives a negative t1.
bool intersectRayCircle(const Vec3& p, const Vec3& u, float r, float& t1, float& t2)
{
    const float c = 2.0f * dotXZ(p, u);
    const float discriminant = c * c - 4.0f * (lengthSquaredXZ(p) - r * r);
    if (discriminant <= 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    t2 = (root - c) / 2.0f;
    if (t2 <= 0.0f)
        return false;
    t1 = (-root - c) / 2.0f;
    return true;
}

Vec3 negate2d(const Vec3& v)
{
    return Vec3(-v.x, 0.0f, -v.z);
}

bool rectExitPoint(const Vec3& min, const Vec3& max, const Vec3& d, const Vec3& p, Vec3& out)
{
    if (!isPointInRect(p, min, max))
        return false;
    // A rectangle without area has no edge to travel to, so the point itself is the exit.
    if (min.x == max.x || min.z == max.z) {
        out = p;
        return true;
    }
    // The z edge is tried first and the x edge only if that hit lies outside. In a square from 0
    // to 10, from (2, 2) along (2, 1), z = 10 is met at x = 18, so the exit is x = 10 at z = 6.
    if (d.z != 0.0f) {
        const float z = d.z > 0.0f ? max.z : min.z;
        const float x = p.x + (z - p.z) / d.z * d.x;
        if (x >= min.x && x <= max.x) {
            out = Vec3(x, p.y, z);
            return true;
        }
    }
    // Only a zero direction gets this far with d.x at 0: with a nonzero d.z the hit keeps the x of
    // p and has already been accepted.
    if (d.x == 0.0f)
        return false;
    const float x = d.x < 0.0f ? min.x : max.x;
    const float z = p.z + (x - p.x) / d.x * d.z;
    if (z < min.z || z > max.z)
        return false;
    out = Vec3(x, p.y, z);
    return true;
}

bool findFreeRect(const GroundSteeringState& state, Vec3& position, Vec3& min, Vec3& max, Vec3& centre)
{
    if (!state.hasPhysical)
        kov2::DebugMessage(kov2::DTAssert, c_commonSource, __LINE__, "botPhysical") << "botPhysical";
    if (!state.hasMobile)
        kov2::DebugMessage(kov2::DTAssert, c_commonSource, __LINE__, "botMobile") << "botMobile";
    IAIPathfinding* facade = IAIPathfinding::getInstance();
    if (facade == nullptr || !state.hasMobile)
        return false;
    if (!facade->isValidPosition(state.vehicleNumber, kov2::Vec2(position.x, position.z))) {
        if (!state.hasLastValid)
            return false;
        // Changes the caller's variable, so whoever passes a position must go on from the returned
        // one or pass a copy.
        position = state.lastValidPosition;
    }
    // The coarsest free cell around the position is the free rectangle.
    ai::MapPos cell = worldToMapCell(position);
    const int32_t level = facade->getFreeLevel(state.vehicleNumber, cell);
    // Bounds the shift below: 1 << 31 would not fit a signed 32-bit int, and a negative count is
    // undefined.
    if (level < 0 || level > 30)
        return false;
    // A level spans 2 to its power in cells: level 3 gives a half width of 4 cells, so a square of
    // 8 by 8, scaled separately on each axis.
    const float half = float(1 << level) * 0.5f;
    const float sx = getMapAxisX().scale;
    const float sz = getMapAxisZ().scale;
    centre = Vec3((float(cell.x) + 0.5f) * sx, position.y, (float(cell.z) + 0.5f) * sz);
    min = Vec3(centre.x - half * sx, position.y, centre.z - half * sz);
    max = Vec3(centre.x + half * sx, position.y, centre.z + half * sz);
    return true;
}

bool clipMoveByObstacles(const GroundSteeringState& state, const Vec3& v, Vec3& clipped, float& length)
{
    length = lengthXZ(v);
    const float own = state.boundingRadius;
    // Also guards the division below against a zero move when the bounding radius is 0.
    if (length < own || length <= 0.0f)
        return false;
    const Vec3 u(v.x / length, 0.0f, v.z / length);
    const Vec3 position = state.transform.getRow(3);
    for (const SteeringObstacle& obstacle : state.obstacles) {
        const Vec3 q = flat(position - obstacle.position);
        float t1 = 0.0f;
        float t2 = 0.0f;
        // The length shrinks as the loop runs, so later obstacles are measured against the
        // shortened move and the nearest entry wins in whatever order they come. A move of 20 with
        // an entry at 7 is cut to 7, and fails if the bounding radius is 8.
        if (!intersectRayCircle(q, u, obstacle.radius, t1, t2))
            continue;
        if (t1 > t2)
            kov2::DebugMessage(kov2::DTAssert, c_commonSource, __LINE__, "t1 <= t2") << "t1 <= t2";
        if (!(t1 < length && t2 > 0.0f))
            continue;
        if (t1 < 0.0f) {
            // Inside the obstacle: only a way out of it counts.
            if (std::fabs(t1) <= t2)
                return false;
            continue;
        }
        t2 = std::fmin(t2, length);
        if (t1 != t2) {
            length = t1;
            if (length < own)
                return false;
        }
    }
    clipped = u * length;
    return true;
}

namespace {

// A wish behind the vehicle and within this angle (72 degrees) of straight
// back is met by reversing out; one further round to the side by an arc.
constexpr float c_reverseOutAngle = 1.2566371f;

// What every step of the ground steering reads: the vehicle's place and
// axes on the ground, and where the wish lies from them.
struct SteerView {
    // A reference, so a view must not outlive the state it was made from; steerGround builds one
    // for each call.
    const GroundSteeringState& state;
    Vec3 position;
    Vec3 forward;
    Vec3 right;
    Vec3 wish;
    // The wish along the forward axis, and its angle from the forward-back
    // axis towards the right (1 for both without a wish).
    float wishAhead;
    // Folded to a quarter turn either side, with wishAhead telling front from back. A wish 150
    // degrees round to the right is stored as 30 degrees, and towardsWish unfolds it to 150.
    float wishAngle;
    // The sign of the travel along the forward axis, and the speed with it.
    float travelSign;
    // speedRoomSquared adds 1 before squaring and keeps the sign: 5 forwards asks for 36, 5
    // backwards for 16.
    float signedSpeed;
    float turnRadius;
    // The wish lies ahead, within 30 degrees of straight on.
    bool nearlyAhead;
    // The wish, or straight on without one.
    Vec3 along;

    // The steering towards the wish, mirrored when it lies behind.
    float towardsWish() const { return wishAhead >= 0.0f ? wishAngle : signOf(wishAngle) * c_pi - wishAngle; }
    float halfTurnSquared() const { return (turnRadius / 2.0f) * (turnRadius / 2.0f); }
    // The squared way the vehicle needs at its speed.
    float speedRoomSquared() const { return (signedSpeed + 1.0f) * (signedSpeed + 1.0f); }
};

SteerView viewFor(const GroundSteeringState& state, const Vec3& wish)
{
    const Vec3 forward = unitXZ(state.transform.getRow(2));
    const Vec3 right = unitXZ(Vec3(forward.z, 0.0f, -forward.x));
    // Without a wish the angle is 1 radian, about 57 degrees, so nearlyAhead is false and driving
    // forward steers to the right.
    const bool noWish = isZero2(wish);
    const float wishAhead = noWish ? 1.0f : dotXZ(wish, forward);
    // Expects a wish of unit length: one of length 2 at 30 degrees would be clamped and read as
    // 90.
    const float wishAngle = noWish ? 1.0f : c_halfPi - std::acos(clampUnit(dotXZ(wish, right)));
    const float travelSign = signOf(dotXZ(state.velocity, forward));
    // Filled by position: several neighbours are floats, so a changed field order would still
    // build and mix up their meanings.
    return SteerView{state,
                     flat(state.transform.getRow(3)),
                     forward,
                     right,
                     wish,
                     wishAhead,
                     wishAngle,
                     travelSign,
                     lengthXZ(state.velocity) * travelSign,
                     state.turnRadius,
                     wishAhead > 0.0f && std::fabs(wishAngle) < c_thirtyDegrees,
                     noWish ? forward : wish};
}

// What a step answers: the next status, the throttle and the steering.
struct SteerOut {
    // These refer to the caller's own variables, so a step's writes are its result. set answers
    // true so that a step can return it directly.
    int32_t& status;
    float& throttle;
    float& steering;

    bool set(float throttleValue, float steeringValue)
    {
        throttle = throttleValue;
        steering = steeringValue;
        return true;
    }
    // Back to driving forward, standing while the wish is looked at anew.
    bool rethink(const SteerView& view)
    {
        // The zero throttle also tells driveBoat to brake and turn on the spot.
        status = MTForward;
        return set(0.0f, view.towardsWish());
    }
};

// Driving forward: on towards a wish ahead; for one behind, the way to turn
// round is chosen while the vehicle stands.
bool driveForward(const SteerView& view, SteerOut& out)
{
    if (view.wishAhead >= 0.0f)
        return out.set(1.0f, view.wishAngle);
    // With a turn radius of 10, a clear 12 ahead allows the circle. With only 8, a wish within 72
    // degrees of straight back or a rectangle narrower than 5 means reversing out; otherwise an
    // arc is chosen.
    const Probe ahead = probe(view.state, view.position, view.forward);
    if (!ahead.ok) {
        out.status = MTReverseOut;
    } else if (ahead.length > view.turnRadius) {
        out.status = MTTurningCircle;
    } else if (std::fabs(view.wishAngle) <= c_reverseOutAngle ||
               std::fmin(ahead.max.x - ahead.min.x, ahead.max.z - ahead.min.z) < view.turnRadius / 2.0f) {
        out.status = MTReverseOut;
    } else {
        const Vec3& centre = ahead.centre;
        const Vec3& end = ahead.end;
        if (dotXZ(end - centre, view.position - centre) > 0.0f) {
            // The corners mirror the ray's end through the centre, one in x and one in z: centre
            // (0, 0) and end (3, 5) give (-3, 5) and (3, -5). The one less far to the side of the
            // vehicle is taken.
            const Vec3 cornerA(2.0f * centre.x - end.x, 0.0f, end.z);
            const Vec3 cornerB(end.x, 0.0f, 2.0f * centre.z - end.z);
            out.status = std::fabs(dotXZ(cornerB - view.position, view.right)) <
                                 std::fabs(dotXZ(cornerA - view.position, view.right))
                             ? MTForwardArcB
                             : MTForwardArcA;
        } else {
            out.status = dotXZ(view.wish, view.forward) > 0.0f ? MTReverseArcRight : MTReverseArcLeft;
        }
    }
    return out.set(0.0f, view.towardsWish());
}

// An arc forward to a corner of the free rectangle; reversing once the
// corner falls behind or the room runs out.
bool arcForward(const SteerView& view, SteerOut& out)
{
    const Probe look = probe(view.state, view.position, view.along);
    if (!look.ok)
        return out.rethink(view);
    const Vec3& centre = look.centre;
    const Vec3& end = look.end;
    // The status remembers just which corner was picked; its place is worked out anew from the
    // present rectangle at each update.
    const Vec3 corner = out.status == MTForwardArcB ? Vec3(end.x, 0.0f, 2.0f * centre.z - end.z)
                                                    : Vec3(2.0f * centre.x - end.x, 0.0f, end.z);
    const Vec3 towards = unitXZ(corner - view.position);
    const float reach = std::fmin(lengthSquaredXZ(corner - view.position), view.halfTurnSquared());
    const float clear = look.length * look.length;
    // With a turn radius of 10 the corner adds at most 25. A clear length of 4 brings the sum to
    // 41, enough for an 8 by 8 rectangle, whose half diagonal squared is 32, but not for a speed
    // of 6, which needs 49.
    if (dotXZ(towards, view.forward) < 0.0f || reach + clear < lengthSquaredXZ(look.max - centre) ||
        reach + clear < view.speedRoomSquared()) {
        out.status = out.status == MTForwardArcB ? MTReverseB : MTReverseA;
        return out.set(0.0f, view.towardsWish());
    }
    if (view.nearlyAhead)
        return out.rethink(view);
    return out.set(1.0f, angleFromRight(towards, view.right));
}

// Reversing away from the free rectangle's middle after a forward arc.
bool reverseFromArc(const SteerView& view, SteerOut& out)
{
    const Probe look = probe(view.state, view.position, view.along);
    if (!look.ok)
        return out.rethink(view);
    const Vec3 middle = (look.min + look.max) * 0.5f;
    const Vec3 away = unitXZ(look.end - middle);
    const Vec3 point = middle - away;
    const float reach =
        std::fmin(lengthSquaredXZ(point - view.position), view.halfTurnSquared()) + look.length * look.length;
    // Measures the full diagonal, not half of it as arcForward does, so an 8 by 8 rectangle asks
    // for 128 here instead of 32. Too little reach ends the reversing.
    if (lengthSquaredXZ(look.max - look.min) > reach || view.speedRoomSquared() > reach || view.nearlyAhead)
        return out.rethink(view);
    return out.set(-1.0f, -angleFromRight(away, view.right));
}

// An arc backwards to a point turned 45 degrees off the way out.
bool arcBackward(const SteerView& view, SteerOut& out)
{
    const Probe look = probe(view.state, view.position, view.along);
    if (!look.ok)
        return out.rethink(view);
    const Vec3& centre = look.centre;
    const Vec3 end = look.end - centre;
    const Vec3 offset = out.status == MTReverseArcRight ? Vec3(end.x + end.z, 0.0f, end.x - end.z)
                                                        : Vec3(end.z - end.x, 0.0f, -end.x - end.z);
    // The sums and differences make a vector longer than end by the square root of 2, and 0.7071
    // restores its length: (3, 4) becomes (7, -1), then about (4.95, -0.71), again 5 long.
    const Vec3 point = centre + offset * 0.7071f;
    const Vec3 towards = unitXZ(point - view.position);
    const float reach = std::fmin(lengthSquaredXZ(point - view.position), view.halfTurnSquared());
    // Reversing goes on only while the point is not ahead of the vehicle; once passed, the choice
    // starts over.
    if (dotXZ(point - view.position, view.forward) <= 0.0f &&
        reach + look.length * look.length >= view.speedRoomSquared() && !view.nearlyAhead)
        return out.set(-1.0f, angleFromRight(towards, view.right));
    return out.rethink(view);
}

// Straight back out of a tight spot while there is room behind and too
// little ahead to turn.
bool reverseOut(const SteerView& view, SteerOut& out)
{
    // A copy that findFreeRect may move; the probes below start from the vehicle's own position
    // again.
    Vec3 at = view.position;
    Vec3 min, max, centre;
    const bool free = findFreeRect(view.state, at, min, max, centre);
    const Probe ahead = free ? probe(view.state, view.position, view.forward) : Probe();
    const Probe behind = free ? probe(view.state, view.position, negate2d(view.forward)) : Probe();
    // A failed probe counts as no room, whatever length it holds.
    const float forwardRoom = ahead.ok ? ahead.length : 0.0f;
    const float backRoom = behind.ok ? behind.length : 0.0f;
    if (view.nearlyAhead || !free || view.turnRadius <= forwardRoom)
        return out.rethink(view);
    // The margin keeps the vehicle from backing right up to the edge: a bounding radius of 5 needs
    // more than 5.5 behind.
    if (backRoom > 1.1f * view.state.boundingRadius)
        return out.set(-1.0f, -view.wishAngle);
    return out.rethink(view);
}

// A full circle in the direction of travel while it has the room.
bool turnInCircle(const SteerView& view, SteerOut& out)
{
    // At rest there is no travel to follow, so the room is looked for ahead.
    const Vec3 travel = view.travelSign != 0.0f ? view.forward * view.travelSign : view.forward;
    const Probe look = probe(view.state, view.position, travel);
    if (!look.ok || view.turnRadius > look.length) {
        out.status = MTForward;
        return out.set(0.0f, view.towardsWish());
    }
    // Nothing but lack of room ends this status. Once the wish lies ahead, the values equal those
    // of driveForward, so the vehicle simply drives on.
    return out.set(1.0f, view.towardsWish());
}

} // namespace

bool steerGround(const GroundSteeringState& state, const Vec3& d, int32_t& status, float& throttle, float& steering,
                 float& travelSign)
{
    // Leaves the status and all outputs untouched, so a caller must not use them after false.
    if (!state.hasMobile || !state.hasPhysical)
        return false;
    const SteerView view = viewFor(state, d);
    travelSign = view.travelSign;
    SteerOut out{status, throttle, steering};
    switch (status) {
    case MTForward:
        return driveForward(view, out);
    case MTForwardArcB:
    case MTForwardArcA:
        return arcForward(view, out);
    case MTReverseB:
    case MTReverseA:
        return reverseFromArc(view, out);
    case MTReverseArcRight:
    case MTReverseArcLeft:
        return arcBackward(view, out);
    case MTReverseOut:
        return reverseOut(view, out);
    case MTTurningCircle:
        return turnInCircle(view, out);
    default:
        kov2::DebugMessage(kov2::DTAssert, c_commonSource, __LINE__, "false") << "Unknown status " << status;
        // The unknown status is kept, so the vehicle is told to stand at every update until the
        // caller sets a known one.
        return out.set(0.0f, view.wishAngle);
    }
}

} // namespace tovi::tw::AI
