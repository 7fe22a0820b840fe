/*
 * Turns the statements of a tracked vehicle into yaw and throttle on the player's input. Angles
 * are measured against the hull's right axis in the horizontal plane, so their sign tells the side
 * and a target behind needs a test of its own. A step first checks the statement and its end
 * condition, then gathers the vehicle's parts, and only then touches the controls. What one
 * direction step must know of the previous one, heading and speed, is kept in the statement and
 * recorded last.
 */
#include "AIPlanInterpreter/EntryTank.h"

#include <cmath>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/EntryInfantery.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_tankTurnSource = "AIPlanInterpreter\\EntryTankTurnTo";
constexpr const char* c_tankResetSource = "AIPlanInterpreter\\EntryTankResetControls";
constexpr const char* c_tankDirectionSource = "AIPlanInterpreter\\EntryTankMoveToDirection";

// Only a BAPAMoveTo can be special; a null statement or another class gives false.
bool isSpecialMove(BAPStatement* statement)
{
    const auto* move = dynamic_cast<const BAPAMoveTo*>(statement);
    return move != nullptr && move->isSpecial();
}

} // namespace

// Hands out the function without calling it, so the caller picks the moment of release.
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
    // A chase gets the limit 30 whatever its statement says, because m_followObject is tested
    // before the statement is looked at.
    return AI::driveGround(motion, controls, input, direction, maxSpeed, throttle, steering, travelSign, limit);
}

bool EntryTankTurnTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* turn = stepOf<BAPATurn>(statement, bot, c_tankTurnSource, __LINE__, success, finished);
    if (turn == nullptr)
        return true;
    // Tested before the controls are touched, so a step whose condition is met adds no further
    // turn.
    if (endConditionMet(turn->getEndCondition(), bot, success, finished))
        return true;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr)
        return failStep(success, finished);
    checkPhysical(*info, c_tankTurnSource, __LINE__);
    AIObject* object = info->getAIObject();
    const AITemplateControlInfo* controls = AI::getControlInfoTemplate(object);
    // Whatever is missing, the step fails before a steering state is built or an input changed.
    if (controls == nullptr || info->getPlugIn(IPIIndexMobile) == nullptr ||
        info->getPlugIn(IPIIndexPhysical) == nullptr)
        return failStep(success, finished);
    kov2::Vec3 wanted;
    turn->getTargetDirection(wanted, success);
    const kov2::Vec3 t = AI::unitXZ(wanted);
    // A wanted direction pointing straight up or down has no horizontal part to turn toward. The
    // statement then ends with the success that getTargetDirection reported.
    if (!success || AI::lengthXZ(t) == 0.0f) {
        finished = true;
        return true;
    }
    AI::GroundSteeringState state;
    AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);
    const kov2::Vec3 forward = AI::unitXZ(state.transform.getRow(2));
    const kov2::Vec3 right = AI::unitXZ(state.transform.getRow(0));
    const float a = AI::tankTurnAngle(forward, right, t);
    // An error equal to the allowed angle already counts as aligned. Neither branch sets finished:
    // an aligned vehicle releases its controls and the statement runs on until its end condition
    // is met.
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

bool EntryTankMoveToDirection::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = stepOf<BAPAMoveToDirection>(statement, bot, c_tankDirectionSource, __LINE__, success, finished);
    // The null test must stay first, since the stop condition is read through the same pointer.
    if (move == nullptr || endConditionMet(move->getStopCondition(), bot, success, finished))
        return true;
    finished = false;
    Information* info = nullptr;
    const MobileInformation* mobile = nullptr;
    kov2::io::PlayerInput* input = nullptr;
    if (!movingStepParts(bot, c_tankDirectionSource, __LINE__, info, mobile, input, success, finished))
        return true;

    const kov2::Vec3 position = info->getPosition();
    const kov2::Vec3 f = AI::unitXZ(info->getForward());
    // The right axis of the level heading: f = (0, 0, 1) gives s = (1, 0, 0).
    const kov2::Vec3 s = AI::unitXZ(kov2::Vec3(f.z, 0.0f, -f.x));
    const float speed = mobile->getSpeed();
    float a = 0.0f;
    // Stays 0 in direction mode and for special moves, so those steps turn with no speed asked
    // for.
    float target = 0.0f;
    if (move->isDirectionMode(bot)) {
        // Behind, a right angle toward the side it lies on, as on the way
        // points: the other side's sign turned it away from a direction
        // behind, back and forth about it and never round.
        const kov2::Vec3 t = AI::unitXZ(move->getDirection());
        // Straight ahead gives 0, a target square to the right minus a right angle, one to the
        // left plus a right angle. The arc cosine folds what lies behind: a target 170 degrees to
        // the right would read as -10, so the test below makes it -90.
        a = std::acos(AI::clampUnit(AI::dotXZ(s, t))) - AI::c_halfPi;
        if (AI::dotXZ(f, t) < 0.0f)
            a = AI::signOf(a) * AI::c_halfPi;
    } else {
        // The speed takes a minus sign when the velocity points against the hull's forward, so the
        // path aim can tell rolling back from driving on.
        const float v = speed * (AI::dot3(mobile->getVelocity(), info->getForward()) < 0.0f ? -1.0f : 1.0f);
        int32_t level = 0;
        int32_t lowest = 0;
        AI::mapLevels(AI::getMobileVehicleNumber(*info), position, level, lowest);
        kov2::Vec3 t;
        float r0 = 0.0f;
        if (!AI::directionPathAim(*move, position, v, level, lowest, t, r0)) {
            kov2::DebugMessage(kov2::DTDebug, c_tankDirectionSource, __LINE__) << "Step out!";
            success = false;
            finished = true;
            return true;
        }
        a = std::acos(AI::clampUnit(AI::dotXZ(s, t))) - AI::c_halfPi;
        const float turn = AI::signOf(a) * 90.0f * AI::c_oneDegree;
        const bool ahead = AI::dotXZ(f, t) > 0.0f;
        // Size and side of the error are saved before a may be replaced by a full right angle; the
        // target speed below goes by the real error.
        const float e = std::fabs(a);
        if (move->isSpecial()) {
            if (!AI::tankTurningMode(true, e, ahead))
                move->notify(0);
            a = turn;
        } else {
            // While the turning mode holds, the full right angle replaces the measured error, so
            // the yaw does not ease off as the hull comes round.
            if (AI::tankTurningMode(false, e, ahead)) {
                move->notify(1);
                a = turn;
            }
            target = ahead ? AI::tankDirectionSpeed(AI::mobileMaxSpeed(*info), e, r0, level, lowest,
                                                    move->getSpeedLimit())
                           : 0.0f;
        }
    }
    // The rate is signed, as the boat's is: the bare angle between the two
    // headings cannot tell a turn to the left from one to the right, and
    // damped one while it drove the other.
    const float rate = std::acos(AI::clampUnit(AI::dotXZ(s, move->getLastForward()))) - AI::c_halfPi;
    // Both steering calls change these values in place, so the present channels are read first and
    // written back afterwards.
    float yaw = input->getInput(kov2::io::PIYaw);
    float throttle = input->getInput(kov2::io::PIThrottle);
    // A hull that turned 5 degrees to the right since the last step has its old heading on the
    // left, which makes the rate +5 degrees, while a target on the right makes a negative.
    AI::steerToAngle(yaw, a, rate, 1.0f, 1.0f, 0.8f);
    AI::steerToValue(throttle, target, speed, move->getLastSpeed(), -0.9f, 1.0f, 1.0f);
    input->setInput(kov2::io::PIYaw, yaw);
    input->setInput(kov2::io::PIThrottle, throttle);
    // Must follow the steering: recorded earlier, the last heading and speed would equal the
    // present ones, and both rates of change would read as none.
    move->recordMotion(f, speed);
    success = true;
    return true;
}

bool EntryTankResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    // A reset takes a single step. For a statement of the wrong kind both flags are handed on to
    // wrongStatement.
    finished = true;
    if (!resetVehicleStep(statement, bot, &AI::resetVehicleControls, success))
        return wrongStatement(c_tankResetSource, __LINE__, success, finished);
    return true;
}

} // namespace tovi::tw
