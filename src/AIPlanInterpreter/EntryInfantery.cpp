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
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_moveToSource = "AIPlanInterpreter\\EntryInfanteryMoveTo";
constexpr const char* c_moveToObjectSource = "AIPlanInterpreter\\EntryInfanteryMoveToObject";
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
    if (!success)
        return true;
    // The area measure comes with the strategic areas; until then no area asks for the near pose.
    bot->setWantedPose(move->choosePose(bot->getAttackerDanger(), 0.0f, aiTime(), position));
    move->setStatus(turning ? 1 : 0);
    return true;
}

bool EntrySoldierPose::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTSoldierPose)
        kov2::DebugMessage(kov2::DTAssert, c_poseSource, __LINE__,
                           "static_cast<BAPStatement*>(script)->getId() == BAPSTSoldierPose")
            << "Wrong type of BAPStatement";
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

void soldierTurnAndThrottle(float a, float throttle, float& mouseLookX, float& throttleValue)
{
    constexpr float c_limit = 10.0f * c_oneDegree;
    mouseLookX = std::fabs(a) > c_limit ? signOf(a) * 5.0f : a / c_limit;
    throttleValue = std::fabs(throttle) >= 6.829f ? signOf(throttle) : throttle * 0.14643432f;
}

} // namespace AI

} // namespace tovi::tw
