/*
 * Moves, turns, poses and releases a soldier for plan steps. The point and chase moves take a
 * direction from nextMoveLeg and leave turning and throttle to walkToward; the direction move
 * finds its own aim, turns it into an angle against the soldier's facing and sets mouse look and
 * throttle itself. Facing comes from the bot's view where there is one, otherwise from the body.
 * Way points and the pose choice belong to the statement, so each update picks the step up from
 * there.
 */
#include "AIPlanInterpreter/EntryInfantery.h"

#include <cmath>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "AI/InformationAccessors.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_moveToSource = "AIPlanInterpreter\\EntryInfanteryMoveTo";
constexpr const char* c_moveToObjectSource = "AIPlanInterpreter\\EntryInfanteryMoveToObject";
constexpr const char* c_moveToDirectionSource = "AIPlanInterpreter\\EntryInfanteryMoveToDirection";
constexpr const char* c_poseSource = "AIPlanInterpreter\\EntrySoldierPose";
constexpr const char* c_resetSource = "AIPlanInterpreter\\EntryInfanteryResetControls";

// A statement that is not what the entry serves ends its plan step with a failure.
} // namespace

bool EntryInfanteryMoveTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    const char* source = m_followObject ? c_moveToObjectSource : c_moveToSource;
    auto* move = startMove(statement, bot, source, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || info->getPlugIn(IPIIndexMobile) == nullptr || input == nullptr)
        return failStep(success, finished);
    // A lost target fails the chase; the boat's chase counts the same event as success.
    if (m_followObject && followedObjectGone(*move))
        return failStep(success, finished);
    checkPhysical(*info, source, __LINE__);
    wakePhysics(*info);

    const kov2::Vec3 position = info->getPosition();
    kov2::Vec3 direction;
    switch (nextMoveLeg(*move, bot, *input, position, m_followObject, &AI::resetInfantryControls, direction, success,
                        finished)) {
    case MoveLeg::NoPoint:
        if (!m_followObject)
            kov2::DebugMessage(kov2::DTDebug, source, __LINE__) << "Step out!";
        return true;
    case MoveLeg::Arrived:
        return true;
    case MoveLeg::Go:
        break;
    }
    bool turning = false;
    kov2::Mat4 view;
    const kov2::Mat4 facing = AI::soldierFacing(info->getTransform(), bot->getViewTransform(view) ? &view : nullptr);
    success = AI::walkToward(direction, *input, position, facing,
                             AI::getControlInfoTemplate(info->getAIObject()), turning, AI::mobileMaxSpeed(*info));
    // When walkToward fails, the wanted pose and the status stay as the previous update left them.
    if (!success)
        return true;
    // The area measure comes with the strategic areas; until then no area asks for the near pose.
    bot->setWantedPose(move->choosePose(bot->getAttackerDanger(), 0.0f, aiTime(), position));
    move->setStatus(turning ? 1 : 0);
    return true;
}

bool EntryInfanteryMoveToDirection::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = stepOf<BAPAMoveToDirection>(statement, bot, c_moveToDirectionSource, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    if (endConditionMet(move->getStopCondition(), bot, success, finished)) {
        kov2::DebugMessage(kov2::DTDebug, c_moveToDirectionSource, __LINE__) << "Condition true.";
        return true;
    }
    finished = false;
    Information* info = nullptr;
    const MobileInformation* mobile = nullptr;
    kov2::io::PlayerInput* input = nullptr;
    if (!movingStepParts(bot, c_moveToDirectionSource, __LINE__, info, mobile, input, success, finished))
        return true;

    const kov2::Vec3 position = info->getPosition();
    kov2::Mat4 view;
    const kov2::Mat4 facing = AI::soldierFacing(info->getTransform(), bot->getViewTransform(view) ? &view : nullptr);
    const kov2::Vec3 f = AI::unitXZ(facing.getRow(2));
    const kov2::Vec3 s = AI::unitXZ(kov2::Vec3(f.z, 0.0f, -f.x));
    kov2::Vec3 t;
    float throttle = 0.0f;
    // In direction mode throttle stays 0 and the soldier turns on the spot; otherwise the aim
    // comes from the way points and the wish is the top speed.
    if (move->isDirectionMode(bot)) {
        t = AI::unitXZ(move->getDirection());
    } else {
        const kov2::Vec3 velocity = mobile->getVelocity();
        // The speed turns negative when the velocity points against the body's forward. Backing at
        // 3 gives v = -3, for which directionPathAim neither passes a way point on open ground nor
        // blends toward the next one.
        const float v = mobile->getSpeed() * (AI::dot3(velocity, info->getForward()) < 0.0f ? -1.0f : 1.0f);
        int32_t level = 0;
        int32_t lowest = 0;
        AI::mapLevels(AI::getMobileVehicleNumber(*info), position, level, lowest);
        float r0 = 0.0f;
        if (!AI::directionPathAim(*move, position, v, level, lowest, t, r0)) {
            success = false;
            finished = true;
            return true;
        }
        throttle = AI::mobileMaxSpeed(*info);
    }
    // Behind, a right angle toward the side it lies on: facing a direction
    // too, where a sign of the other side turned the soldier away from one
    // behind him, back and forth about it and never round.
    float a = -(std::acos(AI::clampUnit(AI::dotXZ(s, t))) - AI::c_halfPi);
    // The angle against the side axis is small again for a goal nearly behind: 170 degrees to the
    // right gives 10, as if almost faced. Raising it to 90 keeps the look at its full rate.
    if (AI::dotXZ(f, t) < 0.0f)
        a = AI::signOf(a) * AI::c_halfPi;
    float look = 0.0f;
    float throttleValue = 0.0f;
    AI::soldierTurnAndThrottle(a, throttle, look, throttleValue);
    input->setInput(kov2::io::PIMouseLookX, look);
    input->setInput(kov2::io::PIThrottle, throttleValue);
    // The stance goes straight to the input here, while EntryInfanteryMoveTo leaves its pose with
    // the bot as a wish.
    const int32_t pose = move->choosePose(bot->getAttackerDanger(), 0.0f, aiTime(), position);
    success = AI::setStance(*input, soldierStance(*info), pose);
    return true;
}

bool EntrySoldierPose::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTSoldierPose)
        kov2::DebugMessage(kov2::DTAssert, c_poseSource, __LINE__,
                           "static_cast<BAPStatement*>(script)->getId() == BAPSTSoldierPose")
            << "Wrong type of BAPStatement";
    // The report above does not stop a wrong id; this cast decides. A null statement, or one
    // without the pose access, gives null and fails the step.
    auto* pose = dynamic_cast<BAPSoldierPoseAccess*>(statement);
    if (pose == nullptr)
        return failStep(success, finished);
    Information* info = getBotInformation(bot);
    if (info == nullptr) {
        success = false;
        finished = false;
        return false;
    }
    const int32_t wanted = pose->choosePose(bot->getAttackerDanger(), 0.0f, aiTime(), info->getPosition());
    // Success can finish the step only once the stance matches the chosen pose. A missing end
    // condition then counts as met, while below a missing start condition means the pose is not
    // asked for.
    if (wanted == soldierStance(*info)) {
        success = true;
        BAPCondition* end = pose->getEndCondition();
        finished = end != nullptr ? end->test(bot) : true;
        return true;
    }
    if (BAPCondition* start = pose->getStartCondition(); start != nullptr && start->test(bot))
        bot->setWantedPose(wanted);
    success = true;
    finished = false;
    return true;
}

bool EntryInfanteryResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTResetControls)
        return wrongStatement(c_resetSource, __LINE__, success, finished);
    const auto* reset = static_cast<const BAPAResetControls*>(statement);
    // Without an input there is nothing to release and the step still succeeds, whereas
    // resetVehicleStep reports a failure.
    if (kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr) {
        if (reset->hasControl())
            input->setInput(reset->getControl(), 0.0f);
        else
            AI::resetInfantryControls(*input, reset->getFlag(0), reset->getFlag(1), reset->getFlag(2));
    }
    return succeedStep(success, finished);
}

namespace AI {

kov2::Mat4 soldierFacing(const kov2::Mat4& body, const kov2::Mat4* view)
{
    kov2::Mat4 facing = body;
    if (view != nullptr) {
        // The turn error is measured against the right-hand axis: it must be
        // the look's too, or a look off a body that faces the goal never turns.
        facing.setRow(0, view->getRow(0));
        facing.setRow(2, view->getRow(2));
    }
    return facing;
}

bool directionPathAim(BAPAMoveToDirection& move, const kov2::Vec3& p, float v, int32_t level, int32_t lowest,
                      kov2::Vec3& aim, float& r0)
{
    bool valid = false;
    const kov2::Vec2 w0 = move.getCurrentWaypoint(valid);
    kov2::Vec2 w1 = move.getNextWaypoint(valid);
    if (!valid)
        return false;
    kov2::Vec3 d0(w0.x - p.x, 0.0f, w0.y - p.z);
    kov2::Vec3 d1(w1.x - p.x, 0.0f, w1.y - p.z);
    r0 = lengthXZ(d0);
    // How open the ground is sets when the current point counts as passed: within 4 in the
    // tightest cells, within 5 one level up, and elsewhere once v * 2.5 exceeds the distance, so
    // at v = 4 within 10.
    const bool confined = level <= lowest;
    const bool narrow = level == lowest + 1;
    const bool passed = confined ? r0 < 4.0f : narrow ? r0 < 5.0f : v * 2.5f > r0;
    // d0 takes over d1 before the statement advances, and w1 is then fetched anew for the point
    // after it. r0 must follow d0, since the blend below uses it.
    if (passed) {
        d0 = d1;
        r0 = lengthXZ(d0);
        bool last = false;
        move.nextWaypoint(last);
        w1 = move.getNextWaypoint(valid);
        if (!valid)
            return false;
        d1 = kov2::Vec3(w1.x - p.x, 0.0f, w1.y - p.z);
    }
    const float r1 = lengthXZ(d1);
    const kov2::Vec3 n = r1 > 0.0f ? d1 * (1.0f / r1) : kov2::Vec3();
    // Near the current point the aim leans toward the next one to round the corner. On open ground
    // with v = 4 and r0 = 12, k = 18 - 12 = 6 units along n are added; from r0 = 18 outward none.
    // In the tightest cells k is 0, so the soldier heads for the point itself.
    const float k = confined ? 0.0f : std::fmax(0.0f, (narrow ? v * 2.5f : v * 4.5f) - r0);
    aim = unitXZ(d0 + n * k);
    return true;
}

void soldierTurnAndThrottle(float a, float throttle, float& mouseLookX, float& throttleValue)
{
    constexpr float c_limit = 10.0f * c_oneDegree;
    // Within 10 degrees the look is proportional, 5 degrees giving 0.5; beyond that it jumps to a
    // fixed 5, so large errors close fast.
    mouseLookX = std::fabs(a) > c_limit ? signOf(a) * 5.0f : a / c_limit;
    // The factor is 1 / 6.829, so the throttle reaches 1 just where the cut-off takes over: 3.4145
    // gives 0.5, and a wish above 6.829 gives full throttle.
    throttleValue = std::fabs(throttle) >= 6.829f ? signOf(throttle) : throttle * 0.14643432f;
}

} // namespace AI

} // namespace tovi::tw
