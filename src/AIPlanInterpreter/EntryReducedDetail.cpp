/*
 * Moves an object by computing its next pose and writing it as a transform, one step per call.
 * Both execute methods take the same course: startMove checks the statement, the physics is held,
 * a target point is picked, the step length is worked out, and the ground under the new point
 * gives height and tilt before place() writes the result. The position is read once near the
 * start, and distances, direction and height all refer to it. Early exits report through success
 * and finished and leave the object where it stands.
 */
#include "AIPlanInterpreter/EntryReducedDetail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPlanInterpreter/BoatControl.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "AIPlanInterpreter/ReducedDetailStep.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"

namespace tovi::tw {

using kov2::Vec2;
using kov2::Vec3;

namespace {

constexpr const char* c_lightSource = "AIPlanInterpreter\\EntryMoveToLight";
constexpr const char* c_lightSoldierSource = "AIPlanInterpreter\\EntryMoveToLightSoldier";
// Must equal the number soldierStance gives for a lying soldier, since the Medium step compares
// the two to choose height and tilt.
constexpr int32_t c_lying = 3;

// The line is the caller's, so the message points at the failed check. Neither result flag is
// touched here: each caller decides whether the step goes on.
void report(const char* source, int line, const char* expression, const char* text)
{
    kov2::DebugMessage(kov2::DTAssert, source, line, expression) << text;
}

// A missing object and a missing mobile plug-in both come out as null, so callers need one test
// before they read speed or turn radius. The key PKMobile and the type of the cast belong
// together; change one only with the other.
const AITemplateMobile* mobileTemplateOf(const Information& info)
{
    AIObject* object = info.getAIObject();
    auto* mobile = object != nullptr ? static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    return mobile != nullptr ? mobile->getTemplate() : nullptr;
}

// The box may be read only after a true result: without an object or a physical plug-in it is left
// as the caller passed it.
bool boxOf(const Information& info, kov2::BoundingBox& box)
{
    AIObject* object = info.getAIObject();
    auto* physical = object != nullptr ? static_cast<AIObjectPhysical*>(object->getPlugIn(PKPhysical)) : nullptr;
    return physical != nullptr && physical->getBox(box);
}

// Half the box's diagonal; 0 without a box.
float boxSizeOf(const Information& info)
{
    kov2::BoundingBox box;
    if (!boxOf(info, box))
        return 0.0f;
    // A box of 2 by 1 by 2 has the diagonal sqrt(4 + 1 + 4) = 3 and gives 1.5.
    const Vec3 extent(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
    return 0.5f * std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
}

// The ground under (x, z): the terrain's height and normal. Static objects
// are not probed: the bots do not collect them yet.
float surfaceAt(float x, float z, Vec3& normal)
{
    // Preset to straight up, so that without an environment callers get level ground at height 0
    // instead of an unset normal.
    normal = Vec3(0.0f, 1.0f, 0.0f);
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    return environment != nullptr ? environment->getTerrainHeightAndNormal(x, z, normal) : 0.0f;
}

float areaFigureOf(Bot* bot)
{
    IAIEnvironment* environment = IAIEnvironment::getInstance();
    return environment != nullptr ? environment->getAreaFigure3OfBot(bot) : 0.0f;
}

// Rows right, up, forward, position; the forward is made square to the up.
kov2::Mat4 placedTransform(const Vec3& up, const Vec3& forward, const Vec3& position)
{
    // Works on a copy because it is normalised in place. A zero vector has no direction to
    // normalise, so the world's up stands in for it.
    Vec3 u = up;
    if (u.length() <= 0.0f)
        u = Vec3(0.0f, 1.0f, 0.0f);
    u.normalize();
    // The product vanishes when forward is zero or parallel to up; the world's x axis then serves
    // as right, which keeps the rows usable.
    Vec3 right = kov2::cross(u, forward);
    if (right.length() <= 0.0f)
        right = Vec3(1.0f, 0.0f, 0.0f);
    right.normalize();
    // This tilts a level heading onto the slope. With up (0, 0.8, -0.6) and forward (0, 0, 1),
    // right becomes (1, 0, 0) and forward (0, 0.6, 0.8), so the nose points uphill.
    Vec3 f = kov2::cross(right, u);
    f.normalize();
    kov2::Mat4 transform = kov2::Mat4::identity();
    transform.setRow(0, right);
    transform.setRow(1, u);
    transform.setRow(2, f);
    transform.setRow(3, position);
    return transform;
}

void place(const Information& info, Bot* bot, const Vec3& up, const Vec3& forward, const Vec3& position)
{
    if (AIObject* object = info.getAIObject())
        object->setTransformIfSide(placedTransform(up, forward, position), bot->getTeam());
}

// Whether the statement follows the pathfinding's paths (a direct move does not).
bool usesPath(BAPStatement* statement)
{
    // Moves to a position and moves to an object are separate classes, so both casts are tried; a
    // statement of neither class counts as not using a path.
    if (const auto* move = dynamic_cast<const BAPAMoveTo*>(statement))
        return move->usesPath();
    const auto* chase = dynamic_cast<const BAPAMoveToObject*>(statement);
    return chase != nullptr && chase->usesPath();
}

// Without pathfinding there is no map to be off, so each position passes and the boat check in the
// Medium step never holds a boat back.
bool isValidFor(int32_t vehicle, const Vec2& position)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    return pathfinding == nullptr || pathfinding->isValidPosition(vehicle, position);
}

void releaseMovement(Bot* bot, const Information& info, ReducedBody body)
{
    kov2::io::PlayerInput* input = bot->getPlayerInput();
    if (input == nullptr)
        return;
    switch (body) {
    case ReducedBody::Vehicle:
        AI::resetVehicleControls(*input, true, false, false);
        break;
    case ReducedBody::Boat: {
        // The boat's own motion decides its throttle; held physics has none.
        AI::GroundSteeringState state;
        // The reset needs a steering state for boats, built here with an empty list. What it
        // writes to stopped is not used.
        AI::makeGroundSteeringState(info, std::vector<uint32_t>(), state);
        bool stopped = false;
        AI::resetBoatControls(*input, &state, true, false, false, stopped);
        break;
    }
    case ReducedBody::Soldier:
        AI::resetInfantryControls(*input, true, false, false);
        break;
    }
}

} // namespace

// The second index is the number of the ReducedBody value, so the columns must keep the order
// Vehicle, Boat, Soldier, and a new body needs a new column. A boat following an object reads
// [1][1].
const char* EntryMoveToMedium::source() const
{
    static constexpr const char* c_sources[2][3] = {
        {"AIPlanInterpreter\\EntryMoveToMedium", "AIPlanInterpreter\\EntryMoveToMediumBoat",
            "AIPlanInterpreter\\EntryMoveToMediumSoldier"},
        {"AIPlanInterpreter\\EntryMoveToObjectMedium", "AIPlanInterpreter\\EntryMoveToObjectMediumBoat",
            "AIPlanInterpreter\\EntryMoveToObjectMediumSoldier"},
    };
    return c_sources[m_followObject ? 1 : 0][size_t(m_body)];
}

// One body serves six entries: m_body selects speed, height and tilt, m_followObject the rules for
// the end of the move.
bool EntryMoveToMedium::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    const char* src = source();
    // Without a bot the step fails as for a statement of another kind.
    auto* move = startMove(bot != nullptr ? statement : nullptr, bot, src, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    Information* info = getBotInformation(bot);
    if (info == nullptr)
        return failStep(success, finished);
    AIObject* object = info->getAIObject();
    if (m_followObject) {
        // The object is gone: the chase is over.
        if (followedObjectGone(*move))
            return succeedStep(success, finished);
        // These reports do not end the step. A null object is caught later by the template lookup,
        // unless the way point is already reached.
        if (object == nullptr || !object->isMobile())
            report(src, __LINE__, "botObject->isMobile()", "No mobile bot");
        if (object == nullptr || !object->isPhysical())
            report(src, __LINE__, "botObject->isPhysical()", "Object is not physical.");
    } else if (object == nullptr || !object->isPhysical()) {
        report(src, __LINE__, "object->isPhysical()", "Object is not physical.");
    }
    if (holdPhysics(*info))
        report(src, __LINE__, "!physical->hasPhysicsEnabled()", "Vehicle with medium LOD has physics enabled");
    releaseMovement(bot, *info, m_body);

    const Vec3 position = info->getPosition();
    const Vec2 p(position.x, position.z);
    move->update(bot);
    const Vec2 w = move->getNextWaypoint(success);
    // The statement ends here as failed: success stays false as getNextWaypoint set it.
    if (!success) {
        finished = true;
        return true;
    }
    const float r = std::hypot(w.x - p.x, w.y - p.y);
    // On the way point itself there is no direction to go: arrived.
    if (move->getArrivalRadius() > r || r <= 0.0f) {
        // Arrival needs a radius strictly larger than the distance: with radius 5, a distance of
        // 4.9 arrives and 5.0 still moves. The object is not placed in such a step, even when
        // further legs follow.
        finished = m_followObject ? false : bot->isOnLastLeg();
        return true;
    }
    const AITemplateMobile* mobile = mobileTemplateOf(*info);
    if (mobile == nullptr) {
        report(src, __LINE__, "object->isMobile()", "Object is not mobile.");
        return failStep(success, finished);
    }

    const kov2::Mat4 transform = info->getTransform();
    const Vec3 forward = transform.getRow(2);
    // The stance is read before a new pose is wished for below, so this step's speed, height and
    // tilt all follow the same stance.
    const int32_t stance = m_body == ReducedBody::Soldier ? soldierStance(*info) : 0;
    ReducedStepInput input;
    input.maxSpeed = mobile->m_maxSpeed;
    input.turnRadius = mobile->m_turnRadius;
    input.dt = AI::controlFrameTime();
    input.limitTurn = m_body != ReducedBody::Soldier;
    // The y of the unit up axis is 1 on the level and falls with the tilt. A hull leaning 60
    // degrees has 0.5, so a vehicle gets the scale 0.3 and a boat 0.45.
    const float upHeight = transform.getRow(1).y;
    input.speedScale = m_body == ReducedBody::Soldier ? poseSpeedFactor(stance)
        : m_body == ReducedBody::Boat                 ? 0.9f * upHeight
                                                      : 0.6f * upHeight;
    // The Vec2 values hold world x and z, so the y of step.position and step.forward is a z
    // coordinate from here on.
    const ReducedStep step = reducedDetailStep(p, Vec2(forward.x, forward.z), w, input);
    // A boat off its map stays put unless the step brings it back on.
    if (m_body == ReducedBody::Boat && usesPath(statement) && !isValidFor(mobile->m_vehicleNumber, p)
        && !isValidFor(mobile->m_vehicleNumber, step.position))
        return true;

    // Straight up remains in force for a floating boat; the other cases replace it or set it
    // again.
    Vec3 up(0.0f, 1.0f, 0.0f);
    float y = position.y;
    if (m_body == ReducedBody::Boat) {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        const float water
            = environment != nullptr ? environment->getWaterLevel(step.position.x, step.position.y) : 0.0f;
        Vec3 normal(0.0f, 1.0f, 0.0f);
        const float ground = surfaceAt(step.position.x, step.position.y, normal);
        // With water at 10 and m_lodHeight 2, ground at 7 lets the boat float (8 > 7) at height
        // 12. Ground at 9 does not: a boat 3 high then rests with its centre at 10.5 and leans
        // with the slope.
        if (water - mobile->m_lodHeight > ground) {
            y = water + mobile->m_lodHeight;
        } else {
            kov2::BoundingBox box;
            y = ground + (boxOf(*info, box) ? 0.5f * (box.max.y - box.min.y) : 0.0f);
            up = normal;
        }
    } else {
        Vec3 normal;
        const float ground = surfaceAt(step.position.x, step.position.y, normal);
        y = reducedDetailHeight(position.y, ground, boxSizeOf(*info), mobile->m_lodHeight);
        up = normal;
        if (m_body == ReducedBody::Soldier) {
            // Only a wish for the bot: the height and tilt below still go by the stance read at
            // the start of the step.
            bot->setWantedPose(move->choosePose(bot->getAttackerDanger(), areaFigureOf(bot), aiTime(), position));
            // A lying soldier is put 0.5 lower and keeps the ground's normal as up, so the body
            // follows the slope; in other stances it stays upright.
            if (stance == c_lying)
                y -= 0.5f;
            else
                up = Vec3(0.0f, 1.0f, 0.0f);
        }
    }
    // The heading is passed level, with y = 0; placedTransform squares it to the chosen up.
    place(*info, bot, up, Vec3(step.forward.x, 0.0f, step.forward.y), Vec3(step.position.x, y, step.position.y));
    move->setStatus(0);
    return true;
}

bool EntryMoveToLight::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    const char* src = m_soldier ? c_lightSoldierSource : c_lightSource;
    auto* move = startMove(bot != nullptr ? statement : nullptr, bot, src, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    Information* info = getBotInformation(bot);
    if (info == nullptr)
        return failStep(success, finished);
    if (info->getAIObject() == nullptr || !info->getAIObject()->isPhysical())
        report(src, __LINE__, "object->isPhysical()", "Object is not physical.");
    // The result is dropped here, whereas the Medium step reports a true one.
    holdPhysics(*info);

    const Vec3 position = info->getPosition();
    const Vec2 p(position.x, position.z);
    Vec2 target;
    BotPathPlanner* planner = bot->getPathPlanner();
    // This branch only reads the path position and does not advance it, and it has no arrival
    // test: finished is set from the last leg only when the statement's own way points lead.
    const bool onStrategicPath = planner != nullptr && planner->getStrategicPathLength() > 0;
    if (onStrategicPath) {
        const Vec3 q = planner->getStrategicPathPoint(planner->getStrategicPathPosition());
        target = Vec2(q.x, q.z);
    } else {
        // Without strategic points (a short way, or the last of them used)
        // the statement's own way points lead on; waiting would never arrive.
        move->update(bot);
        bool valid = false;
        target = move->getNextWaypoint(valid);
        if (!valid)
            return failStep(success, finished);
        const float r = std::hypot(target.x - p.x, target.y - p.y);
        if (move->getArrivalRadius() > r || r <= 0.0f) {
            finished = bot->isOnLastLeg();
            return true;
        }
    }
    const AITemplateMobile* mobile = mobileTemplateOf(*info);
    if (mobile == nullptr) {
        report(src, __LINE__, "object->isMobile()", "Object is not mobile.");
        return failStep(success, finished);
    }
    const float r = std::hypot(target.x - p.x, target.y - p.y);
    // Guards the division below, since a strategic point can coincide with the bot's position. The
    // step counts as done without moving.
    if (r <= 0.0f) {
        move->setStatus(0);
        return true;
    }
    const Vec2 u((target.x - p.x) / r, (target.y - p.y) / r);
    const int32_t stance = m_soldier ? soldierStance(*info) : 0;
    // With a top speed of 10, a frame time of 0.1 and the share 0.65, a step covers 0.65; with
    // only 0.4 left to the target it covers 0.4.
    const float share = m_soldier ? poseSpeedFactor(stance) : 0.65f;
    // Never past the point it heads for.
    const float s = std::min(mobile->m_maxSpeed * AI::controlFrameTime() * share, r);
    const Vec2 next(p.x + u.x * s, p.y + u.y * s);

    uint32_t times = 0;
    if (AI::reportLimiter().raise(bot->getBotNumber(), RCLightDetailMove, times))
        kov2::DebugMessage(kov2::DTAssert, src, __LINE__, "false")
            << "NOT IMPLEMENTED CORRECTLY (bot " << bot->getBotNumber() << " '" << bot->getPlayerName() << "')";

    Vec3 oldNormal;
    Vec3 normal;
    const float oldGround = surfaceAt(p.x, p.y, oldNormal);
    const float ground = surfaceAt(next.x, next.y, normal);
    // An object at 12 over ground at 10 goes to 13 where the new ground is 11. The old ground must
    // be sampled at p, not at the new point, or that offset is lost.
    const float y = position.y - oldGround + ground;
    Vec3 up = normal;
    // Soldiers stand upright here in each stance, lying included, while vehicles lean with the
    // ground at the new point.
    if (m_soldier) {
        up = Vec3(0.0f, 1.0f, 0.0f);
        // The bot presses crouch and lie for its wanted pose, as at the
        // other levels; the stance keys here would be reported every step.
        bot->setWantedPose(move->choosePose(bot->getAttackerDanger(), areaFigureOf(bot), aiTime(), position));
    }
    place(*info, bot, up, Vec3(u.x, 0.0f, u.y), Vec3(next.x, y, next.y));
    move->setStatus(0);
    return true;
}

} // namespace tovi::tw
