#include "AIPlanInterpreter/EntryTank.h"

#include <cmath>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_tankTurnSource = "AIPlanInterpreter\\EntryTankTurnTo";
constexpr const char* c_tankResetSource = "AIPlanInterpreter\\EntryTankResetControls";

bool isSpecialMove(BAPStatement* statement)
{
    const auto* move = dynamic_cast<const BAPAMoveTo*>(statement);
    return move != nullptr && move->isSpecial();
}

} // namespace

BAPEntryBase::ReleaseControls EntryTankMoveTo::movementRelease() const
{
    return &AI::resetVehicleControls;
}

bool EntryTankMoveTo::drive(BAPStatement* statement, const AI::GroundVehicleMotion& motion,
                            const AITemplateControlInfo& controls, kov2::io::PlayerInput& input,
                            const kov2::Vec3& direction, float maxSpeed, float throttle, float steering,
                            float travelSign)
{
    // A special move may take sharper bends before slowing down.
    const float limit = !m_followObject && isSpecialMove(statement) ? 60.0f : 30.0f;
    return AI::driveGround(motion, controls, input, direction, maxSpeed, throttle, steering, travelSign, limit);
}

bool EntryTankTurnTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* turn = stepOf<BAPATurn>(statement, bot, c_tankTurnSource, __LINE__, success, finished);
    if (turn == nullptr)
        return true;
    if (endConditionMet(turn->getEndCondition(), bot, success, finished))
        return true;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr)
        return failStep(success, finished);
    checkPhysical(*info, c_tankTurnSource, __LINE__);
    AIObject* object = info->getAIObject();
    const AITemplateControlInfo* controls = AI::getControlInfoTemplate(object);
    if (controls == nullptr || info->getPlugIn(IPIIndexMobile) == nullptr ||
        info->getPlugIn(IPIIndexPhysical) == nullptr)
        return failStep(success, finished);
    kov2::Vec3 wanted;
    turn->getTargetDirection(wanted, success);
    const kov2::Vec3 t = AI::unitXZ(wanted);
    if (!success || AI::lengthXZ(t) == 0.0f) {
        finished = true;
        return true;
    }
    AI::GroundSteeringState state;
    AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);
    const kov2::Vec3 forward = AI::unitXZ(state.transform.getRow(2));
    const kov2::Vec3 right = AI::unitXZ(state.transform.getRow(0));
    const float a = AI::tankTurnAngle(forward, right, t);
    if (std::fabs(a) > turn->getAngle()) {
        AI::GroundVehicleMotion motion;
        motion.transform = state.transform;
        motion.velocity = state.velocity;
        motion.angularVelocity = state.angularVelocity;
        success = AI::turnOnSpot(true, a, motion, *controls, *input);
    } else {
        success = AI::resetVehicleControls(*input, true, false, false);
    }
    return true;
}

bool EntryTankResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    finished = true;
    if (!resetVehicleStep(statement, bot, &AI::resetVehicleControls, success))
        return wrongStatement(c_tankResetSource, __LINE__, success, finished);
    return true;
}

} // namespace tovi::tw
