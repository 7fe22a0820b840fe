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
float angleFromRight(const Vec3& n, const Vec3& r) { return c_halfPi - std::acos(clampUnit(dotXZ(n, r))); }

// One look along a direction: the free rectangle, where the ray leaves it
// and how far of that is clear of obstacles.
struct Probe {
    bool ok = false;
    Vec3 min, max, centre;
    Vec3 end;
    float length = 0.0f;
};

Probe probe(const GroundSteeringState& state, const Vec3& from, const Vec3& direction)
{
    Probe result;
    Vec3 p = from;
    if (!findFreeRect(state, p, result.min, result.max, result.centre))
        return result;
    Vec3 exit;
    if (!rectExitPoint(result.min, result.max, direction, p, exit))
        return result;
    Vec3 clipped;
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
    return mobile != nullptr && mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
}

bool makeGroundSteeringState(const Information& info, const std::vector<uint32_t>& obstacles,
                             GroundSteeringState& out)
{
    out = GroundSteeringState();
    out.transform = info.getTransform();
    if (auto* mobile = static_cast<MobileInformation*>(info.getPlugIn(IPIIndexMobile))) {
        out.hasMobile = true;
        out.velocity = mobile->getVelocity();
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
        if (physical != nullptr)
            out.obstacles.push_back({obstacle->getPosition(), physical->getBoundingRadius()});
    }
    return out.hasMobile || out.hasPhysical;
}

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
    if (min.x == max.x || min.z == max.z) {
        out = p;
        return true;
    }
    if (d.z != 0.0f) {
        const float z = d.z > 0.0f ? max.z : min.z;
        const float x = p.x + (z - p.z) / d.z * d.x;
        if (x >= min.x && x <= max.x) {
            out = Vec3(x, p.y, z);
            return true;
        }
    }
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
        position = state.lastValidPosition;
    }
    // The coarsest free cell around the position is the free rectangle.
    ai::MapPos cell = worldToMapCell(position);
    const int32_t level = facade->getFreeLevel(state.vehicleNumber, cell);
    if (level < 0 || level > 30)
        return false;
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
    if (length < own || length <= 0.0f)
        return false;
    const Vec3 u(v.x / length, 0.0f, v.z / length);
    const Vec3 position = state.transform.getRow(3);
    for (const SteeringObstacle& obstacle : state.obstacles) {
        const Vec3 q = flat(position - obstacle.position);
        float t1 = 0.0f;
        float t2 = 0.0f;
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

bool steerGround(const GroundSteeringState& state, const Vec3& d, int32_t& status, float& throttle, float& steering,
                 float& travelSign)
{
    if (!state.hasMobile || !state.hasPhysical)
        return false;
    const Vec3 p = flat(state.transform.getRow(3));
    const Vec3 f = unitXZ(state.transform.getRow(2));
    const Vec3 r = unitXZ(Vec3(f.z, 0.0f, -f.x));
    const bool noWish = isZero2(d);
    const float k = noWish ? 1.0f : dotXZ(d, f);
    const float theta = noWish ? 1.0f : c_halfPi - std::acos(clampUnit(dotXZ(d, r)));
    float m = theta;
    const float s = signOf(dotXZ(state.velocity, f));
    travelSign = s;
    const float vs = lengthXZ(state.velocity) * s;
    const Vec3 t = s != 0.0f ? f * s : f;
    const float turn = state.turnRadius;
    float u = 0.0f;
    const auto reverse = [&](float value) { return k >= 0.0f ? value : signOf(theta) * c_pi - value; };
    const bool nearlyAhead = k > 0.0f && std::fabs(theta) < c_thirtyDegrees;
    const Vec3 along = noWish ? f : d;
    const auto fallBack = [&]() {
        status = MTForward;
        steering = reverse(m);
        throttle = 0.0f;
        return true;
    };

    switch (status) {
    case MTForward: {
        if (k >= 0.0f) {
            throttle = 1.0f;
            steering = theta;
            return true;
        }
        const Probe ahead = probe(state, p, f);
        if (!ahead.ok) {
            status = MTReverseOut;
        } else if (ahead.length > turn) {
            status = MTTurningCircle;
        } else if (std::fabs(theta) <= 1.2566371f ||
                   std::fmin(ahead.max.x - ahead.min.x, ahead.max.z - ahead.min.z) < turn / 2.0f) {
            status = MTReverseOut;
        } else {
            const Vec3& c = ahead.centre;
            const Vec3& e = ahead.end;
            if (dotXZ(e - c, p - c) > 0.0f) {
                const Vec3 a(2.0f * c.x - e.x, 0.0f, e.z);
                const Vec3 b(e.x, 0.0f, 2.0f * c.z - e.z);
                status = std::fabs(dotXZ(b - p, r)) < std::fabs(dotXZ(a - p, r)) ? MTForwardArcB : MTForwardArcA;
            } else {
                status = dotXZ(d, f) > 0.0f ? MTReverseArcRight : MTReverseArcLeft;
            }
        }
        steering = reverse(m);
        throttle = 0.0f;
        return true;
    }
    case MTForwardArcB:
    case MTForwardArcA: {
        const Probe look = probe(state, p, along);
        if (!look.ok)
            return fallBack();
        const Vec3& c = look.centre;
        const Vec3& e = look.end;
        const Vec3 target = status == MTForwardArcB ? Vec3(e.x, 0.0f, 2.0f * c.z - e.z)
                                                   : Vec3(2.0f * c.x - e.x, 0.0f, e.z);
        const Vec3 n = unitXZ(target - p);
        const float reach = std::fmin(lengthSquaredXZ(target - p), (turn / 2.0f) * (turn / 2.0f));
        const float h2 = lengthSquaredXZ(look.max - c);
        const float l2 = look.length * look.length;
        if (dotXZ(n, f) < 0.0f || reach + l2 < h2 || reach + l2 < (vs + 1.0f) * (vs + 1.0f)) {
            status = status == MTForwardArcB ? MTReverseB : MTReverseA;
            steering = reverse(m);
            throttle = u;
            return true;
        }
        if (nearlyAhead)
            return fallBack();
        throttle = 1.0f;
        steering = angleFromRight(n, r);
        return true;
    }
    case MTReverseB:
    case MTReverseA: {
        const Probe look = probe(state, p, along);
        if (!look.ok)
            return fallBack();
        const Vec3 middle = (look.min + look.max) * 0.5f;
        const Vec3 n = unitXZ(look.end - middle);
        const Vec3 q = middle - n;
        const float reach =
            std::fmin(lengthSquaredXZ(q - p), (turn / 2.0f) * (turn / 2.0f)) + look.length * look.length;
        if (lengthSquaredXZ(look.max - look.min) > reach || (vs + 1.0f) * (vs + 1.0f) > reach || nearlyAhead)
            return fallBack();
        throttle = -1.0f;
        steering = -angleFromRight(n, r);
        return true;
    }
    case MTReverseArcRight:
    case MTReverseArcLeft: {
        const Probe look = probe(state, p, along);
        if (!look.ok)
            return fallBack();
        const Vec3& c = look.centre;
        const Vec3 e = look.end - c;
        const Vec3 offset = status == MTReverseArcRight ? Vec3(e.x + e.z, 0.0f, e.x - e.z)
                                                        : Vec3(e.z - e.x, 0.0f, -e.x - e.z);
        const Vec3 target = c + offset * 0.7071f;
        const Vec3 n = unitXZ(target - p);
        const float reach = std::fmin(lengthSquaredXZ(target - p), (turn / 2.0f) * (turn / 2.0f));
        if (dotXZ(target - p, f) <= 0.0f && reach + look.length * look.length >= (vs + 1.0f) * (vs + 1.0f) &&
            !nearlyAhead) {
            throttle = -1.0f;
            steering = angleFromRight(n, r);
            return true;
        }
        return fallBack();
    }
    case MTReverseOut: {
        Vec3 at = p;
        Vec3 min, max, centre;
        const bool free = findFreeRect(state, at, min, max, centre);
        const Probe ahead = free ? probe(state, p, f) : Probe();
        const Probe behind = free ? probe(state, p, negate2d(f)) : Probe();
        const float forwardRoom = ahead.ok ? ahead.length : 0.0f;
        const float backRoom = behind.ok ? behind.length : 0.0f;
        if (nearlyAhead || !free || turn <= forwardRoom)
            return fallBack();
        if (backRoom > 1.1f * state.boundingRadius) {
            throttle = -1.0f;
            steering = -m;
            return true;
        }
        return fallBack();
    }
    case MTTurningCircle: {
        const Probe look = probe(state, p, t);
        steering = reverse(m);
        if (!look.ok || turn > look.length) {
            status = MTForward;
            throttle = 0.0f;
        } else {
            throttle = 1.0f;
        }
        return true;
    }
    default:
        kov2::DebugMessage(kov2::DTAssert, c_commonSource, __LINE__, "false") << "Unknown status " << status;
        throttle = 0.0f;
        steering = theta;
        return true;
    }
}

} // namespace tovi::tw::AI
