/*
 * Steers a boat one update at a time for a plan step. The moves fetch the bot's record and input,
 * build a steering state and set the channels through steerBoat or the two channel controllers;
 * the reset clears one control or brakes. The entries keep nothing between updates: status,
 * tracking mode, last heading and last speed are read from the statement and written back, since
 * the next update measures its changes against them.
 */
#include "AIPlanInterpreter/EntryBoat.h"

#include <cmath>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIPlanInterpreter/BoatControl.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_boatResetSource = "AIPlanInterpreter\\EntryBoatResetControls";
constexpr const char* c_boatDirectionSource = "AIPlanInterpreter\\EntryBoatMoveToDirection";

// The boat brakes itself on arrival: the shared leg step only measures.
bool boatKeepsControls(kov2::io::PlayerInput&, bool, bool, bool) { return true; }

// The moves test this before makeGroundSteeringState, whose result they ignore: that call is
// content with a mobile or a physical plug-in alone, while a boat move needs both and the control
// information.
bool hasBoatPlugIns(const Information& info)
{
    return info.getPlugIn(IPIIndexPhysical) != nullptr && info.getPlugIn(IPIIndexMobile) != nullptr &&
           info.getPlugIn(IPIIndexControlInfo) != nullptr;
}

} // namespace

bool EntryBoatMoveTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = startMove(statement, bot, m_source, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr)
        return failStep(success, finished);
    if (m_followObject && followedObjectGone(*move))
        return succeedStep(success, finished);
    if (!hasBoatPlugIns(*info))
        return failStep(success, finished);
    checkPhysical(*info, m_source, __LINE__);
    wakePhysics(*info);
    AI::GroundSteeringState state;
    AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);

    kov2::Vec3 u;
    // boatKeepsControls leaves the input untouched, so on arrival the channels still hold the last
    // steering and the Arrived case has to do the braking.
    switch (nextMoveLeg(*move, bot, *input, info->getPosition(), m_followObject, &boatKeepsControls, u, success,
                        finished)) {
    case MoveLeg::NoPoint:
        kov2::DebugMessage(kov2::DTDebug, m_source, __LINE__) << "Step out!";
        return true;
    case MoveLeg::Arrived: {
        bool stopped = false;
        success = AI::resetBoatControls(*input, &state, true, false, false, stopped);
        // The brake is applied on each update that finds the boat arrived, until stopped turns
        // true; a chase or an intermediate leg keeps the step open even then.
        finished = !m_followObject && stopped && bot->isOnLastLeg();
        return true;
    }
    case MoveLeg::Go:
        break;
    }
    // steerBoat works on local copies of the statement's last motion and status; they have to be
    // stored back below, or the next update would start from stale values.
    AI::BoatMemory memory;
    memory.speed = move->getLastSpeed();
    memory.forward = move->getLastForward();
    int32_t status = move->getStatus();
    success = AI::steerBoat(state, AI::getControlInfoTemplate(info->getAIObject()), AI::mobileMaxSpeed(*info), u,
                            status, memory, *input, 1.0e9f);
    move->setStatus(status);
    move->recordMotion(memory.forward, memory.speed);
    return true;
}

bool EntryBoatMoveToDirection::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = stepOf<BAPAMoveToDirection>(statement, bot, c_boatDirectionSource, __LINE__, success, finished);
    if (move == nullptr || endConditionMet(move->getStopCondition(), bot, success, finished))
        return true;
    finished = false;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr || !hasBoatPlugIns(*info))
        return failStep(success, finished);
    checkPhysical(*info, c_boatDirectionSource, __LINE__);
    wakePhysics(*info);
    AI::GroundSteeringState state;
    AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);

    const kov2::Vec3 p = state.transform.getRow(3);
    const kov2::Vec3 f = AI::unitXZ(state.transform.getRow(2));
    // f turned a quarter in the ground plane: (0, 0, 1) gives (1, 0, 0). Flattening f first keeps
    // pitch and roll out of the angles.
    const kov2::Vec3 pf = AI::unitXZ(kov2::Vec3(f.z, 0.0f, -f.x));
    // Where the turning circles meet no error is measured: the last one holds.
    const AI::BoatLineSteering steering = AI::boatLineSteering(p, f, move->getLinePoint(), move->getDirection(),
                                                               state.turnRadius, move->getTrackingMode(),
                                                               move->getSteeringError());
    move->setTrackingMode(steering.mode);
    move->setSteeringError(steering.steeringError);
    int32_t level = 0;
    int32_t lowest = 0;
    AI::mapLevels(state.vehicleNumber, p, level, lowest);
    const float speed = state.velocity.length();
    const float target = AI::boatLineSpeed(AI::mobileMaxSpeed(*info), steering.steeringError, level, lowest);
    // The signed heading change since the last update, in radians: with f = (0, 0, 1) and a last
    // heading of (0.1, 0, 0.995) the dot product is 0.1, acos gives 1.471 and the result is -0.1.
    // The division by the frame time happens in steerToAngle.
    const float rate = std::acos(AI::clampUnit(AI::dotXZ(pf, move->getLastForward()))) - AI::c_halfPi;
    float yaw = input->getInput(kov2::io::PIYaw);
    float throttle = input->getInput(kov2::io::PIThrottle);
    // Both controllers step from the channel's present value, so the input is read first and
    // written back after. The throttle's gain is -1 because it must rise when the boat is slower
    // than the target.
    AI::steerToAngle(yaw, steering.steeringError, rate, 1.0f, 1.0f, 1.5f);
    AI::steerToValue(throttle, target, speed, move->getLastSpeed(), -1.0f, 1.0f, 1.0f);
    input->setInput(kov2::io::PIYaw, yaw);
    input->setInput(kov2::io::PIThrottle, throttle);
    // Recorded last: storing f and speed before the controllers ran would make both measured
    // changes zero.
    move->recordMotion(f, speed);
    success = true;
    return true;
}

bool EntryBoatResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTResetControls)
        return wrongStatement(c_boatResetSource, __LINE__, success, finished);
    const auto* reset = static_cast<const BAPAResetControls*>(statement);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    finished = true;
    if (input == nullptr) {
        success = false;
        return true;
    }
    // A single named control is zeroed in one update, with finished still true from above;
    // otherwise the brake decides finished.
    if (reset->hasControl()) {
        input->setInput(reset->getControl(), 0.0f);
        success = true;
        return true;
    }
    // Without the boat's record the reset is reported and lets go of the rest.
    Information* info = getBotInformation(bot);
    AI::GroundSteeringState state;
    if (info != nullptr)
        AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);
    success = AI::resetBoatControls(*input, info != nullptr ? &state : nullptr, reset->getFlag(0), reset->getFlag(1),
                                    reset->getFlag(2), finished);
    return true;
}

} // namespace tovi::tw
