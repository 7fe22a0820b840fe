/*
 * Implements the movement, pose and view actions of a bot's plan. Path actions pick a goal and
 * request a path from the bot's planner when they are built; update then moves the planner along
 * and caches the next waypoint, which the getters hand out together with a validity flag. Targets
 * are held as handles and looked up again at each use, so a vanished target shows up as a null
 * record. Conditions are owned in the constructors and released in the destructors. Flat positions
 * are Vec2 values whose y is the world's z.
 */
#include "AIBotActionPlan/BAPMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/FacadePathQueries.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;

HALVO_BAP_POOL(BAPAMoveToDirect, 32)
HALVO_BAP_POOL(BAPAMoveToFinding, 32)
HALVO_BAP_POOL(BAPAMoveToObjectFinding, 32)
HALVO_BAP_POOL(BAPAMoveTo3d, 16)
HALVO_BAP_POOL(BAPAMoveTo3dObject, 16)
HALVO_BAP_POOL(BAPAMoveTo3dDirection, 16)
HALVO_BAP_POOL(BAPAMoveToDirection, 16)
HALVO_BAP_POOL(BAPARoll3d, 16)
HALVO_BAP_POOL(BAPASoldierPose, 32)
HALVO_BAP_POOL(BAPALookAhead, 32)
HALVO_BAP_POOL(BAPALookAtObject, 32)
HALVO_BAP_POOL(BAPALookAtPosition, 32)
HALVO_BAP_POOL(BAPATurn, 32)
HALVO_BAP_POOL(BAPATurnTowardsObject, 32)

namespace {

const char* const c_bapMovementSource = "AIBot\\BAPMovement";

// Yields null for a zero handle or while no information manager exists, so callers test this one
// result instead of both causes.
Information* infoOf(uint32_t handle)
{
    return informationManager != nullptr && handle != 0 ? informationManager->getInformation(handle) : nullptr;
}

Information* botInfo(Bot* bot) { return bot != nullptr ? infoOf(bot->getCurrentEquipment()) : nullptr; }

// Goes from the information record to the AI object and on to its mobile plug-in; a gap at any
// step gives null, which vehicleOf accepts.
const AIObjectMobile* mobileOf(const Information* info)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    return object != nullptr ? static_cast<const AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
}

// Without a mobile plug-in or a template the number is -1, and that value is passed on to the path
// queries as it is.
int32_t vehicleOf(const AIObjectMobile* mobile)
{
    return mobile != nullptr && mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_vehicleNumber : -1;
}

// An aircraft's lowest altitude along its velocity.
float minAltitudeOf(const Information& info)
{
    Vec3 velocity;
    if (const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile)))
        velocity = mobile->getVelocity();
    return info.getMinAltitudeAlong(velocity);
}

float flatDistance(const Vec2& a, const Vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

namespace AI {

// Finds where a ray from p inside the box leaves it, trying the z side it heads for first and the
// x side second. In a box from (0, 0) to (10, 10) with p at (4, 5), direction (1, 2) meets z = 10
// at x = 6.5 and leaves there. Direction (2, 1) would meet z = 10 at x = 14, outside the box, so
// the x side gives (10, 8).
bool rayExitPoint(const Vec2& min, const Vec2& max, const Vec2& d, const Vec2& p, Vec2& out)
{
    if (p.x < min.x || p.x > max.x || p.y < min.y || p.y > max.y)
        return false;
    // A box without width or height has no inside to cross, so the point itself is the exit,
    // whatever the direction.
    if (max.x == min.x || max.y == min.y) {
        out = p;
        return true;
    }
    // The ray's y is the world's z.
    if (d.y != 0.0f) {
        const float z = d.y > 0.0f ? max.y : min.y;
        const float x = p.x + d.x * (z - p.y) / d.y;
        if (x >= min.x && x <= max.x) {
            out = Vec2(x, z);
            return true;
        }
    }
    if (d.x != 0.0f) {
        const float x = d.x < 0.0f ? min.x : max.x;
        const float z = p.y + d.y * (x - p.x) / d.x;
        if (z >= min.y && z <= max.y) {
            out = Vec2(x, z);
            return true;
        }
    }
    // A zero direction skips both side tests and ends here, leaving out untouched.
    return false;
}

} // namespace AI

// ---- pose chooser ----

BAPPoseChooser::BAPPoseChooser(int32_t defaultPose, int32_t farPose, float thresholdBase, int32_t nearPose,
                               float limit, float period)
    : m_defaultPose(defaultPose), m_farPose(farPose),
      m_threshold(thresholdBase * (1.0f + 5.0f * std::min(kov2::sharedRandom.nextFloat(), 0.99999f))),
      m_nearPose(nearPose), m_currentPose(defaultPose), m_period(period)
{
    // The threshold is the base times a random factor capped just below 6, so choosers with the
    // same base change to the far pose at different values; a base of 2 stays under 12.
    setLimit(limit);
}

void BAPPoseChooser::setLimit(float limit) { m_limit = std::clamp(limit, -1.0f, 1.0f); }

// Depth is the water level minus the terrain height, so it is negative on dry land. Without an
// environment it stays 0, which switches off the water rules in choosePoseAtDepth.
int32_t BAPPoseChooser::choosePose(float a, float b, float now, const Vec3& position)
{
    float depth = 0.0f;
    if (IAIEnvironment* environment = IAIEnvironment::getInstance())
        depth = environment->getWaterLevel(position.x, position.z) -
                environment->getTerrainHeight(position.x, position.z);
    return choosePoseAtDepth(a, b, now, depth);
}

int32_t BAPPoseChooser::choosePoseAtDepth(float a, float b, float now, float depth)
{
    // Holds the last pose until the period has passed, which keeps a bot from flickering between
    // poses. With a period of 10 and a choice at time 100, calls before 110 return the same pose
    // even if the depth has changed meanwhile.
    if (now - m_lastChoice < m_period)
        return m_currentPose;
    m_lastChoice = now;
    // The far test comes first: when a is above the threshold, b is not looked at.
    m_currentPose = a > m_threshold ? m_farPose : b < m_limit ? m_nearPose : m_defaultPose;
    // Water overrides the choice afterwards. At depth 0.5 every pose becomes 1; at 0.2 only pose 3
    // is changed, to 2, while poses 1 and 2 stay.
    if (depth > 0.4f)
        m_currentPose = 1;
    else if (depth > 0.0f && m_currentPose == 3)
        m_currentPose = 2;
    return m_currentPose;
}

// ---- move to a position ----

BAPAMoveTo::BAPAMoveTo(const Vec3& target, float firstMode, float secondMode, BAPCondition* endCondition,
                       uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), BAPPoseChooser(1, 3, 1.0f + 14.0f * kov2::sharedRandom.nextFloat(), 2, 0.0f, 10.0f),
      m_target(target), m_firstMode(firstMode), m_secondMode(secondMode), m_endCondition(endCondition)
{
    own(m_endCondition);
}

BAPAMoveTo::~BAPAMoveTo() { release(m_endCondition); }

void BAPAMoveTo::setStatus(int32_t status)
{
    if (status < MTForward || status > MTSecondCircle)
        DebugMessage(kov2::DTAssert, c_bapMovementSource, __LINE__,
                     "newStatus >= MTForward && newStatus <= MTSecondCircle");
    m_status = status;
}

BAPAMoveToDirect::BAPAMoveToDirect(const Vec3& target, float firstMode, float secondMode, BAPCondition* endCondition,
                                   uint64_t inputMask, Bot* bot, bool special)
    : BAPAMoveTo(target, firstMode, secondMode, endCondition, inputMask, bot), m_special(special)
{
}

// Start and end come back as one point, the centre of the goal's cell when that cell is valid for
// the bot's vehicle and the goal itself otherwise. The return value is the exact goal in both
// cases, so it can differ from the segment by the offset within the cell.
Vec2 BAPAMoveToDirect::getSegment(Vec2& start, Vec2& end)
{
    const Vec2 goal = getGoal();
    start = goal;
    end = goal;
    // On the bot's map the segment is the goal's cell, steered at its centre.
    FacadePathQueries& queries = FacadePathQueries::instance();
    const ai::MapPos cell = queries.toCell(Vec3(goal.x, 0.0f, goal.y));
    if (queries.isValidCell(vehicleOf(mobileOf(botInfo(m_bot))), cell)) {
        const Vec3 centre = queries.toWorld(cell);
        start = end = Vec2(centre.x, centre.z);
    }
    return goal;
}

Vec2 BAPAMoveToDirect::getNextWaypoint(bool& valid)
{
    valid = m_valid;
    return getGoal();
}

// The path is requested here through the owner's planner, while the getters and the base class use
// the bot passed separately. The waypoint starts as the target, so it holds a usable position even
// if the request fails.
BAPAMoveToFinding::BAPAMoveToFinding(Bot* owner, const Vec3& target, float firstMode, float secondMode,
                                     BAPCondition* endCondition, uint64_t inputMask, Bot* bot, bool cache,
                                     float radius)
    : BAPAMoveTo(target, firstMode, secondMode, endCondition, inputMask, bot), m_radius(std::fabs(radius)),
      m_waypoint(target.x, target.z)
{
    BotPathPlanner* planner = owner != nullptr ? owner->getPathPlanner() : nullptr;
    if (botInfo(owner) == nullptr)
        DebugMessage(kov2::DTAssert, c_bapMovementSource, __LINE__, "pInfo");
    m_valid = planner != nullptr &&
              planner->requestPath(target, cache ? BotPathPlanner::PCStrategic : BotPathPlanner::PCLocal, m_radius);
    if (m_valid) {
        bool last = false;
        Vec3 point;
        // Fetching the first point at once gives getNextWaypoint a point of the path before the
        // first update; if the planner has none yet, the target stays in place.
        if (planner->getNextPathPoint(last, point))
            m_waypoint = Vec2(point.x, point.z);
    }
}

// The segment has no length: both ends are the waypoint cached by the constructor or the last
// update.
Vec2 BAPAMoveToFinding::getSegment(Vec2& start, Vec2& end)
{
    start = m_waypoint;
    end = m_waypoint;
    return m_waypoint;
}

Vec2 BAPAMoveToFinding::getNextWaypoint(bool& valid)
{
    valid = m_valid;
    return m_waypoint;
}

float BAPAMoveToFinding::getArrivalRadius()
{
    BotPathPlanner* planner = m_bot != nullptr ? m_bot->getPathPlanner() : nullptr;
    return planner != nullptr ? planner->getArrivalRadius() : 0.0f;
}

// Reads the next point before advancing the planner, so the cached waypoint belongs to the state
// before this step's progress. If the planner has no point, the old waypoint stays but is flagged
// invalid. The result is the planner's own progress answer, not the validity.
bool BAPAMoveToFinding::update(Bot* bot)
{
    BotPathPlanner* planner = bot != nullptr ? bot->getPathPlanner() : nullptr;
    if (planner == nullptr) {
        m_valid = false;
        return false;
    }
    bool last = false;
    Vec3 point;
    m_valid = planner->getNextPathPoint(last, point);
    if (m_valid) {
        m_waypoint = Vec2(point.x, point.z);
        // With a radius of 0 the last leg has to end on the goal itself, so the two are compared;
        // a larger radius allows the path to end elsewhere. The casts cut off fractions, so 12.3
        // and 12.9 count as equal while 12.9 and 13.0 do not. A mismatch is logged and nothing
        // else changes.
        if (m_radius == 0.0f && planner->isOnLastLeg()) {
            const Vec2 goal = planner->getActivePathGoal();
            if (int32_t(goal.x) != int32_t(point.x) || int32_t(goal.y) != int32_t(point.z))
                DebugMessage(kov2::DTWarning, c_bapMovementSource, __LINE__)
                    << "Internal desired goal pos error! " << goal.x << "/" << goal.y << " " << point.x << "/"
                    << point.z;
        }
    }
    return planner->updatePathProgress();
}

// ---- move to an object ----

BAPAMoveToObject::BAPAMoveToObject(uint32_t target, float approach, float firstMode, float secondMode,
                                   BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), BAPPoseChooser(1, 3, 1.0f + 14.0f * kov2::sharedRandom.nextFloat(), 2, 0.0f, 10.0f),
      m_targetHandle(target), m_approach(approach), m_firstMode(firstMode), m_secondMode(secondMode),
      m_endCondition(endCondition)
{
    own(m_endCondition);
}

BAPAMoveToObject::~BAPAMoveToObject() { release(m_endCondition); }

void BAPAMoveToObject::setStatus(int32_t status)
{
    if (status < MTForward || status > MTSecondCircle)
        DebugMessage(kov2::DTAssert, c_bapMovementSource, __LINE__,
                     "newStatus >= MTForward && newStatus <= MTSecondCircle");
    m_status = status;
}

// The goal distance is capped at the approach distance: an approach of 10 with a goal distance of
// 15 gives 10. chooseGoal depends on this, as it looks for places at least the goal distance from
// the target but within reach of the approach distance.
BAPAMoveToObjectFinding::BAPAMoveToObjectFinding(Bot* owner, uint32_t target, float approach, float firstMode,
                                                 float secondMode, BAPCondition* endCondition, uint64_t inputMask,
                                                 Bot* bot, bool direct, BAPCondition* replan, float goalDistance)
    : BAPAMoveToObject(target, approach, firstMode, secondMode, endCondition, inputMask, bot), m_direct(direct),
      m_replan(replan), m_goalDistance(std::min(goalDistance, approach))
{
    own(m_replan);
    // Both records are needed to choose a goal; if one is missing, no path is requested here and a
    // later update may still choose one through the replan condition.
    if (botInfo(owner) != nullptr && infoOf(target) != nullptr)
        chooseGoal(owner);
}

BAPAMoveToObjectFinding::~BAPAMoveToObjectFinding() { release(m_replan); }

// Picks a place to go and requests the path to it. A bot farther from the target than the goal
// distance g gets a valid place at or near the target, within the approach distance d; a bot
// already within g gets a place to back off to. On failure the action is invalid and the earlier
// coordinate and waypoint are kept. Returns whether the planner accepted the request.
bool BAPAMoveToObjectFinding::chooseGoal(Bot* bot)
{
    m_valid = false;
    Information* self = botInfo(bot);
    Information* target = infoOf(m_targetHandle);
    if (self == nullptr || target == nullptr)
        return false;
    const AIObjectMobile* targetMobile = mobileOf(target);
    // A part of a larger object may have no mobile plug-in of its own; its primary object's
    // plug-in then supplies the last valid position used below.
    if (targetMobile == nullptr && target->getAIObject() != nullptr && !target->getAIObject()->isPrimary()) {
        AIObject* primary = target->getAIObject()->getPrimary();
        if (primary != nullptr)
            targetMobile = static_cast<const AIObjectMobile*>(primary->getPlugIn(PKMobile));
    }
    // Limits the radius of the path request by the target's size. A bounding radius of 3 gives
    // 3.3, so an approach of 10 is requested with 3.3; without a physical record the approach
    // distance is used unchanged.
    float radiusLimit = std::numeric_limits<float>::max();
    if (const auto* physical = static_cast<const PhysicalInformation*>(target->getPlugIn(IPIIndexPhysical)))
        radiusLimit = 1.1f * physical->getBoundingRadius();
    const AIObjectMobile* mobile = mobileOf(self);
    if (mobile == nullptr) {
        DebugMessage(kov2::DTAssert, c_bapMovementSource, __LINE__, "botMobile");
        return false;
    }
    const int32_t vehicle = vehicleOf(mobile);
    FacadePathQueries& queries = FacadePathQueries::instance();
    // The searches need a start on valid ground. If the bot stands on an invalid spot, its last
    // valid position takes its place, and without one no goal can be chosen.
    Vec2 s(self->getPosition().x, self->getPosition().z);
    if (!queries.isValidPosition(vehicle, s)) {
        Vec3 last;
        if (!mobile->getLastValidPosition(last))
            return false;
        s = Vec2(last.x, last.z);
    }
    const Vec2 t(target->getPosition().x, target->getPosition().z);
    const float d = m_approach, g = m_goalDistance;
    const float D = flatDistance(t, s);
    Vec2 goal;
    bool found = false;
    // The candidates are tried from best to worst: the target's own position, its last valid
    // position, then a valid point on the line from the target to the bot. The last two must lie
    // within d of the target, or arriving there would not count as an approach.
    if (D > g) {
        Vec3 last;
        Vec2 onLine;
        if (queries.isValidPosition(vehicle, t)) {
            goal = t;
            found = true;
        }
        else if (targetMobile != nullptr && targetMobile->getLastValidPosition(last) &&
                 queries.isValidPosition(vehicle, Vec2(last.x, last.z)) &&
                 flatDistance(Vec2(last.x, last.z), t) <= d) {
            goal = Vec2(last.x, last.z);
            found = true;
        }
        else if (queries.findValidOnLine(vehicle, t, s, onLine) && flatDistance(onLine, t) <= d) {
            goal = onLine;
            found = true;
        }
        else {
            // When the line towards the bot gives nothing close enough, the nearest valid
            // strategic cell supplies another direction to search from the target. The cell itself
            // is not the goal; the point found on that line must again lie within d.
            ai::MapPos nearest;
            queries.findNearestValidStrategic(vehicle, queries.toCell(Vec3(t.x, 0.0f, t.y)), nearest);
            const Vec3 n = queries.toWorld(nearest);
            if (queries.findValidOnLine(vehicle, t, Vec2(n.x, n.z), onLine) && flatDistance(onLine, t) <= d) {
                goal = onLine;
                found = true;
            }
        }
    }
    else {
        Vec3 forward = self->getForward();
        const float length = std::hypot(forward.x, forward.z);
        const Vec2 f = length > 0.0f ? Vec2(forward.x / length, forward.z / length) : Vec2(0.0f, 0.0f);
        // Tries to back straight away first: q lies d behind the bot along its flat heading. From
        // (100, 50) facing (0, 1) with d = 10, q is (100, 40). The end of the trace counts only if
        // it is at least g from the target.
        const Vec2 q(s.x - d * f.x, s.y - d * f.y);
        Vec2 end;
        IAIPathfinding* facade = IAIPathfinding::getInstance();
        if (facade != nullptr && facade->traceValidLine(vehicle, s, q, &end) && flatDistance(end, t) >= g) {
            goal = end;
            found = true;
        }
        else if (D >= 0.001f) {
            // The valid cell within d of the bot that lies farthest off the line to the target.
            const ai::MapPos centre = queries.toCell(Vec3(s.x, 0.0f, s.y));
            // The scan covers a square of cells around the bot, for d = 7.5 from -8 to 8 on both
            // axes, and the distance test inside the loop trims it to a circle.
            const int32_t reach = int32_t(std::ceil(d));
            float best = 0.0f;
            // D is at least 0.001 on this branch, so the division is defined; with the bot
            // practically on top of the target there is no direction to score against.
            const Vec2 toTarget((t.x - s.x) / D, (t.y - s.y) / D);
            for (int32_t dz = -reach; dz <= reach; ++dz)
                for (int32_t dx = -reach; dx <= reach; ++dx) {
                    const ai::MapPos cell(centre.x + dx, 0, centre.z + dz);
                    const Vec3 w = queries.toWorld(cell);
                    const Vec2 c(w.x, w.z);
                    const float fromBot = flatDistance(c, s);
                    // The bot's own position is left out because the cosine below divides by
                    // fromBot.
                    if (fromBot > d || fromBot <= 0.0f || !queries.isValidCell(vehicle, cell))
                        continue;
                    const float e = (c.x - t.x) * (c.x - t.x) + (c.y - t.y) * (c.y - t.y);
                    // e is a squared distance, so it is compared with g squared; cells still too
                    // close to the target drop out.
                    if (e <= g * g)
                        continue;
                    const float cosine = ((c.x - s.x) * toTarget.x + (c.y - s.y) * toTarget.y) / fromBot;
                    // The first factor grows with distance from the target and reaches 1 at 5 g
                    // squared: for g = 4 that is 80, so e = 40 gives 0.5. The second is 0 towards
                    // the target, 1 sideways and 2 directly away. A cell directly away with e = 40
                    // thus scores 1. g cannot be 0 here, since it is at least D.
                    const float score =
                        std::clamp(e / (5.0f * g * g), 0.0f, 1.0f) * std::fabs(1.0f - cosine);
                    // The strict comparison keeps the first of several equal cells and never takes
                    // a cell scoring 0.
                    if (score > best) {
                        best = score;
                        goal = c;
                        found = true;
                    }
                }
        }
    }
    if (!found)
        return false;
    if (!queries.isValidPosition(vehicle, goal))
        DebugMessage(kov2::DTAssert, c_bapMovementSource, __LINE__,
                     "IAIPathfinding::getInstance()->isValidPosition(botMobile->getVehicleNumber(), "
                     "Pos2(mCoordinate[X], mCoordinate[Z]))");
    m_coordinate = Vec3(goal.x, 0.0f, goal.y);
    // The goal serves as the waypoint until update fetches a point of the new path.
    m_waypoint = goal;
    m_status = MTForward;
    BotPathPlanner* planner = bot->getPathPlanner();
    m_valid = planner != nullptr &&
              planner->requestPath(m_coordinate, m_direct ? BotPathPlanner::PCShared : BotPathPlanner::PCSharedDirect,
                                   std::min(d, radiusLimit));
    return m_valid;
}

Vec2 BAPAMoveToObjectFinding::getNextWaypoint(bool& valid)
{
    valid = m_valid;
    return m_waypoint;
}

float BAPAMoveToObjectFinding::getArrivalRadius()
{
    BotPathPlanner* planner = m_bot != nullptr ? m_bot->getPathPlanner() : nullptr;
    return planner != nullptr ? planner->getArrivalRadius() : 0.0f;
}

// The replan condition works on its rising edge: the first step on which it holds chooses a new
// goal and sets the latch. While it keeps holding, a new goal is chosen only on the path's last
// leg, which saves a path request on every step. Once it fails, the latch is cleared for the next
// rise.
bool BAPAMoveToObjectFinding::update(Bot* bot)
{
    BotPathPlanner* planner = bot != nullptr ? bot->getPathPlanner() : nullptr;
    if (m_replan == nullptr || !m_replan->test(bot))
        m_replanLatch = false;
    else if (!m_replanLatch) {
        m_replanLatch = true;
        chooseGoal(bot);
    }
    else if (planner != nullptr && planner->isOnLastLeg())
        chooseGoal(bot);
    // Also catches a goal choice that has just failed, so the planner is not advanced for an
    // action without a path of its own.
    if (!m_valid || planner == nullptr)
        return false;
    // Progress comes first here, so the waypoint read afterwards already belongs to the leg the
    // bot has moved on to.
    const bool progress = planner->updatePathProgress();
    bool last = false;
    Vec3 point;
    m_valid = planner->getNextPathPoint(last, point);
    if (m_valid)
        m_waypoint = Vec2(point.x, point.z);
    return progress;
}

// ---- aircraft ----

BAPAMoveTo3d::BAPAMoveTo3d(Bot* owner, const Vec3& target, float firstMode, float secondMode,
                           BAPCondition* endCondition, uint64_t inputMask, float further, Bot* bot)
    : BAPAction(bot, inputMask), m_target(target), m_firstMode(firstMode), m_secondMode(secondMode),
      m_endCondition(endCondition), m_further(further)
{
    own(m_endCondition);
    // The axes and the lowest altitude are a snapshot of the owner's state when the action is
    // built; without a record they keep their initial values.
    if (Information* info = botInfo(owner)) {
        const kov2::Mat4 transform = info->getTransform();
        for (int32_t row = 0; row < 3; ++row)
            m_axes[row] = transform.getRow(row);
        m_minAltitude = minAltitudeOf(*info);
    }
}

BAPAMoveTo3d::~BAPAMoveTo3d() { release(m_endCondition); }

BAPAMoveTo3dObject::BAPAMoveTo3dObject(Bot*, uint32_t target, float firstMode, float secondMode,
                                       BAPCondition* endCondition, uint64_t inputMask, float further, Bot* bot)
    : BAPAction(bot, inputMask), m_targetHandle(target), m_firstMode(firstMode), m_secondMode(secondMode),
      m_endCondition(endCondition), m_further(further)
{
    own(m_endCondition);
    // Fills in the target position at once, so it is set before the first step if the target is
    // known.
    updateTarget();
}

BAPAMoveTo3dObject::BAPAMoveTo3dObject(Bot* owner, uint32_t target, float followingDistance, float firstMode,
                                       float secondMode, BAPCondition* endCondition, uint64_t inputMask, float further,
                                       Bot* bot)
    : BAPAMoveTo3dObject(owner, target, firstMode, secondMode, endCondition, inputMask, further, bot)
{
    // Set in the body because a constructor that delegates to another cannot initialise members in
    // its own list.
    m_followingDistance = followingDistance;
}

BAPAMoveTo3dObject::~BAPAMoveTo3dObject() { release(m_endCondition); }

const Vec3& BAPAMoveTo3dObject::updateTarget()
{
    if (Information* info = infoOf(m_targetHandle)) {
        m_target = info->getPosition();
        // Flag value 4: the target moves; its mobile record predicts it to now.
        const auto* mobile = static_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile));
        if ((info->getFlags() & 4u) != 0 && mobile != nullptr && info->getInformationSort() == Information::Known) {
            Vec3 velocity = mobile->getVelocity();
            IAITimer* timer = IAITimer::getInstance();
            const float age = timer != nullptr ? timer->getTime() - info->getLastUpdateTime() : 0.0f;
            // A negative age would move the target backwards, so it counts as 0; without a timer
            // the age is 0 as well and the recorded position is used.
            velocity *= std::max(0.0f, age);
            m_target += velocity;
        }
    }
    return m_target;
}

BAPAMoveTo3dDirection::BAPAMoveTo3dDirection(const Vec3& target, float firstMode, float secondMode,
                                             const Vec3& direction, BAPCondition* endCondition, uint64_t inputMask,
                                             float further, Bot* bot)
    : BAPAction(bot, inputMask), m_target(target), m_direction(direction), m_firstMode(firstMode),
      m_secondMode(secondMode), m_endCondition(endCondition), m_further(further), m_distanceForm(false)
{
    own(m_endCondition);
}

// This form knows only a distance and an altitude. The altitude is kept in m_further until
// resolveDistanceForm can work out the target from the bot's position and heading.
BAPAMoveTo3dDirection::BAPAMoveTo3dDirection(float distance, float firstMode, float secondMode,
                                             BAPCondition* endCondition, uint64_t inputMask, float altitude, Bot* bot)
    : BAPAction(bot, inputMask), m_distance(distance), m_firstMode(firstMode), m_secondMode(secondMode),
      m_endCondition(endCondition), m_further(altitude), m_distanceForm(true)
{
    own(m_endCondition);
}

BAPAMoveTo3dDirection::~BAPAMoveTo3dDirection() { release(m_endCondition); }

// Turns the distance form into a fixed target and direction, once. From (100, 30, 200) facing (0,
// 0, 1) with distance 500 and altitude 80 the target is (100, 80, 700). Without a record for the
// bot the form stays pending and false is returned, so a later call tries again.
bool BAPAMoveTo3dDirection::resolveDistanceForm(Bot* bot)
{
    if (!m_distanceForm)
        return true;
    Information* info = botInfo(bot);
    if (info == nullptr)
        return false;
    const Vec3 forward = info->getForward();
    const Vec3 position = info->getPosition();
    m_target = Vec3(position.x + m_distance * forward.x, m_further, position.z + m_distance * forward.z);
    const float length = std::hypot(forward.x, forward.z);
    m_direction = length > 0.0f ? Vec3(forward.x / length, 0.0f, forward.z / length) : Vec3();
    // Clearing the flag freezes the target; otherwise each step would push it ahead of the bot
    // again and it would never be reached.
    m_distanceForm = false;
    return true;
}

bool BAPAMoveTo3dDirection::execute(Bot* bot, bool& success, bool& finished)
{
    // Has to run before the base class executes the action, so that the target and direction are
    // in place for that step.
    resolveDistanceForm(bot);
    return BAPAction::execute(bot, success, finished);
}

BAPAMoveToDirection::BAPAMoveToDirection(const Vec3& direction, const Vec3& linePoint, std::vector<Vec3> waypoints,
                                         float speedLimit, BAPCondition* stopCondition,
                                         BAPCondition* directionCondition, uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), BAPPoseChooser(1, 3, 1.0f + 14.0f * kov2::sharedRandom.nextFloat(), 2, 0.0f, 10.0f),
      m_direction(direction), m_linePoint(linePoint), m_waypoints(std::move(waypoints)), m_speedLimit(speedLimit),
      m_stopCondition(stopCondition), m_directionCondition(directionCondition)
{
    own(m_stopCondition);
    own(m_directionCondition);
}

BAPAMoveToDirection::~BAPAMoveToDirection()
{
    release(m_stopCondition);
    release(m_directionCondition);
}

bool BAPAMoveToDirection::isDirectionMode(Bot* bot) const
{
    // Without a direction condition the action is never in direction mode.
    return m_directionCondition != nullptr && m_directionCondition->test(bot);
}

Vec2 BAPAMoveToDirection::getCurrentWaypoint(bool& valid) const
{
    valid = m_current < m_waypoints.size();
    return valid ? Vec2(m_waypoints[m_current].x, m_waypoints[m_current].z) : Vec2();
}

Vec2 BAPAMoveToDirection::getNextWaypoint(bool& valid) const
{
    valid = m_current < m_waypoints.size();
    // Besides reporting the end of the list, this return keeps size() - 1 below from wrapping
    // around on an empty list.
    if (!valid)
        return Vec2();
    // On the last waypoint the next one is that waypoint again: with three entries and index 2,
    // the minimum of 3 and 2 is 2.
    const Vec3& next = m_waypoints[std::min(m_current + 1, m_waypoints.size() - 1)];
    return Vec2(next.x, next.z);
}

// Reports whether the waypoint being left is the last one, then moves on. With three waypoints,
// the call at index 1 gives false and the call at index 2 gives true and moves the index to 3,
// where both getters report invalid. The index stops there, and an empty list gives true at once.
void BAPAMoveToDirection::nextWaypoint(bool& last)
{
    last = m_current + 1 >= m_waypoints.size();
    if (m_current < m_waypoints.size())
        ++m_current;
}

BAPARoll3d::BAPARoll3d(Bot* owner, float first, float second, float third, BAPCondition* endCondition,
                       uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), m_parameters{first, second, third}, m_endCondition(endCondition)
{
    own(m_endCondition);
    if (Information* info = botInfo(owner)) {
        const Vec3 forward = info->getForward();
        // The arguments are x and z in this order, so the heading is 0 along +z and grows towards
        // +x.
        m_heading = std::atan2(forward.x, forward.z);
        // Both up vectors start from the same row of the transform, which records the attitude at
        // the start of the roll.
        m_firstUp = m_up = info->getTransform().getRow(1);
        m_minAltitude = minAltitudeOf(*info);
    }
}

BAPARoll3d::~BAPARoll3d() { release(m_endCondition); }

// ---- pose ----

BAPASoldierPose::BAPASoldierPose(int32_t pose, BAPCondition* condition, Bot* bot)
    : BAPASoldierPose(pose, condition, nullptr, bot)
{
}

// With the same pose in all three places the threshold and limit make no difference; only the
// water rules of the chooser can still change it.
BAPASoldierPose::BAPASoldierPose(int32_t pose, BAPCondition* condition, BAPCondition* second, Bot* bot)
    : BAPASoldierPose(pose, pose, 2.0f, pose, 0.0f, condition, second, bot)
{
}

// The input mask holds just the lie and crouch inputs. The pose is reconsidered every 5 time
// units, twice as often as in the move actions.
BAPASoldierPose::BAPASoldierPose(int32_t defaultPose, int32_t farPose, float thresholdBase, int32_t nearPose,
                                 float limit, BAPCondition* condition, BAPCondition* second, Bot* bot)
    : BAPAction(bot, AI::inputBit(kov2::io::PILie) | AI::inputBit(kov2::io::PICrouch)),
      BAPPoseChooser(defaultPose, farPose, thresholdBase, nearPose, limit, 5.0f), m_first(condition), m_second(second)
{
    own(m_first);
    own(m_second);
}

BAPASoldierPose::~BAPASoldierPose()
{
    release(m_first);
    release(m_second);
}

// ---- view ----

BAPAView::BAPAView(float angle, BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), m_endCondition(endCondition), m_angle(angle)
{
    own(m_endCondition);
}

BAPAView::~BAPAView() { release(m_endCondition); }

// The handle is taken once, so the action follows the equipment the owner had when it was built,
// even if the bot changes it later.
BAPALookAhead::BAPALookAhead(Bot* owner, float angle, BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
    : BAPALook(angle, endCondition, inputMask, bot), m_handle(owner != nullptr ? owner->getCurrentEquipment() : 0)
{
}

void BAPALookAhead::getTargetDirection(Vec3& direction, bool& valid)
{
    Information* info = infoOf(m_handle);
    valid = info != nullptr;
    direction = valid ? info->getForward() : Vec3();
}

namespace {

// From the bot to the target; invalid, with (1, 0, 0), when either is gone.
void directionTo(Bot* bot, uint32_t target, Vec3& direction, bool& valid)
{
    Information* self = botInfo(bot);
    Information* other = infoOf(target);
    valid = self != nullptr && other != nullptr;
    direction = valid ? self->getPosition().vectorTo(other->getPosition()) : Vec3(1.0f, 0.0f, 0.0f);
}

} // namespace

BAPALookAtObject::BAPALookAtObject(Bot*, uint32_t target, float angle, BAPCondition* endCondition,
                                   uint64_t inputMask, Bot* bot)
    : BAPALook(angle, endCondition, inputMask, bot), m_target(target)
{
}

// Both positions are read on each call, so the direction follows a moving target and a moving bot.
void BAPALookAtObject::getTargetDirection(Vec3& direction, bool& valid) { directionTo(m_bot, m_target, direction, valid); }

BAPALookAtPosition::BAPALookAtPosition(const Vec3& direction, float angle, BAPCondition* endCondition,
                                       uint64_t inputMask, Bot* bot)
    : BAPALook(angle, endCondition, inputMask, bot), m_direction(direction)
{
}

void BAPALookAtPosition::getTargetDirection(Vec3& direction, bool& valid)
{
    // The stored vector is handed out as a direction as it is; no bot position is subtracted from
    // it.
    direction = m_direction;
    valid = true;
}

BAPATurn::BAPATurn(const Vec3& direction, float angle, BAPCondition* endCondition, uint64_t inputMask, Bot* bot)
    : BAPAView(angle, endCondition, inputMask, bot), m_direction(direction)
{
}

void BAPATurn::getTargetDirection(Vec3& direction, bool& valid)
{
    direction = m_direction;
    valid = true;
}

// The vector given to the base class only fills its field, because getTargetDirection is
// overridden below and works from the two positions.
BAPATurnTowardsObject::BAPATurnTowardsObject(Bot* owner, uint32_t target, float angle, BAPCondition* endCondition,
                                             uint64_t inputMask, Bot* bot)
    : BAPATurn(Vec3(1.0f, 0.0f, 0.0f), angle, endCondition, inputMask, bot), m_target(target)
{
    Information* self = botInfo(owner);
    Information* other = infoOf(target);
    // Turning towards itself would give no direction, so a target that shares the bot's underlying
    // object is reported.
    if (self != nullptr && other != nullptr && self->getAIObject() != nullptr &&
        self->getAIObject()->getObject() == (other->getAIObject() != nullptr ? other->getAIObject()->getObject() : nullptr))
        DebugMessage(kov2::DTAssert, c_bapMovementSource, __LINE__,
                     "botInfo->getObject() != targetInfo->getObject()");
}

void BAPATurnTowardsObject::getTargetDirection(Vec3& direction, bool& valid)
{
    directionTo(m_bot, m_target, direction, valid);
}

} // namespace tovi::tw
