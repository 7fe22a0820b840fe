#include "AIPlanInterpreter/EntryPlane.h"

#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/PlaneControl.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_planeMoveSource = "AIPlanInterpreter\\EntryPlaneMoveTo";
constexpr const char* c_planeObjectSource = "AIPlanInterpreter\\EntryPlaneMoveToObject";
constexpr const char* c_planeLineSource = "AIPlanInterpreter\\EntryPlaneMoveToDirection";
constexpr const char* c_planeResetSource = "AIPlanInterpreter\\EntryPlaneResetControls";

bool planeWrongStatement(const char* source, int line, bool& success, bool& finished)
{
    kov2::DebugMessage(kov2::DTAssert, source, line, "statement type") << "Wrong type of BAPStatement";
    success = false;
    finished = true;
    return true;
}

float planeSpeedOf(const Information& info)
{
    const auto* mobile = static_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile));
    return mobile != nullptr ? mobile->getSpeed() : 0.0f;
}

// The start every aircraft move shares: the end condition finishes the
// statement but the step still flies; the bot's record and input are needed.
template <class Statement>
bool startPlaneFlight(Statement& move, Bot* bot, bool& success, bool& finished, Information*& info,
                 kov2::io::PlayerInput*& input)
{
    BAPCondition* end = move.getEndCondition();
    finished = end != nullptr && end->test(bot);
    if (finished)
        success = true;
    input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr) {
        success = false;
        finished = true;
        return false;
    }
    return true;
}

} // namespace

bool EntryPlaneMoveTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    checkBotMain(bot, c_planeMoveSource, __LINE__);
    auto* move = dynamic_cast<BAPAMoveTo3d*>(statement);
    if (move == nullptr)
        return planeWrongStatement(c_planeMoveSource, __LINE__, success, finished);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = nullptr;
    if (!startPlaneFlight(*move, bot, success, finished, info, input))
        return true;
    success = AI::flyToPoint(*bot, *info, move->getTarget(), move->getFurtherValue(), 1.0f, *input);
    move->recordFlight(info->getTransform(), planeSpeedOf(*info));
    return true;
}

bool EntryPlaneMoveToObject::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    checkBotMain(bot, c_planeObjectSource, __LINE__);
    auto* move = dynamic_cast<BAPAMoveTo3dObject*>(statement);
    if (move == nullptr)
        return planeWrongStatement(c_planeObjectSource, __LINE__, success, finished);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = nullptr;
    if (!startPlaneFlight(*move, bot, success, finished, info, input))
        return true;
    const uint32_t handle = move->getTargetHandle();
    Information* target =
        handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
    if (target == nullptr) {
        success = false;
        finished = true;
        return true;
    }
    const float ownSpeed = planeSpeedOf(*info);
    float throttle = 1.0f;
    if ((target->getTypes() & (1 << ai::ITAir)) != 0) {
        const kov2::Vec3 offset = target->getPosition() - info->getPosition();
        const bool moving = target->getPlugIn(IPIIndexMobile) != nullptr;
        throttle = AI::followingThrottle(input->getInput(kov2::io::PIThrottle), AI::dot3(offset, offset),
                                         move->getFollowingDistance(),
                                         moving ? planeSpeedOf(*target) : move->getDefaultSpeed(), ownSpeed,
                                         move->getSpeed());
    }
    success = AI::flyToPoint(*bot, *info, move->updateTarget(), move->getFurtherValue(), throttle, *input);
    move->recordFlight(info->getTransform(), ownSpeed);
    return true;
}

bool EntryPlaneMoveToDirection::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    checkBotMain(bot, c_planeLineSource, __LINE__);
    auto* move = dynamic_cast<BAPAMoveTo3dDirection*>(statement);
    if (move == nullptr)
        return planeWrongStatement(c_planeLineSource, __LINE__, success, finished);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = nullptr;
    if (!startPlaneFlight(*move, bot, success, finished, info, input))
        return true;
    // No other step runs the statement's own execute, which places the line of its distance form.
    move->resolveDistanceForm(bot);
    const auto* mobile = static_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile));
    AI::LineFlight flight;
    flight.transform = info->getTransform();
    flight.previousForward = move->getAxis(2);
    flight.linePoint = move->getTarget();
    flight.lineDirection = move->getDirection();
    flight.wantedClearance = move->getFurtherValue();
    flight.clearance = info->getMinAltitudeAlong(mobile != nullptr ? mobile->getVelocity() * 10.0f : kov2::Vec3());
    flight.mode = move->getTrackingMode();
    move->setClearance(flight.clearance);
    const AI::LineSteering steering = AI::followLine(flight);
    move->setTrackingMode(steering.mode);

    float yaw = input->getInput(kov2::io::PIYaw);
    float pitch = input->getInput(kov2::io::PIPitch);
    float roll = input->getInput(kov2::io::PIRoll);
    AI::steerToAngle(yaw, steering.yawError, steering.yawRate, 1.0f, 1.0f, 1.5f);
    AI::steerToAngle(pitch, steering.pitchTarget, steering.pitchRate, -1.0f, 1.0f, 1.5f);
    AI::steerToAngle(roll, steering.rollTarget, 0.0f, -0.5f, 1.0f, 1.5f);
    input->setInput(kov2::io::PIYaw, yaw);
    input->setInput(kov2::io::PIPitch, pitch);
    input->setInput(kov2::io::PIRoll, roll);
    input->setInput(kov2::io::PIThrottle, 1.0f);
    success = true;
    move->recordFlight(flight.transform, planeSpeedOf(*info));
    return true;
}

bool EntryPlaneResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    finished = true;
    if (statement == nullptr || statement->getId() != ai::BAPSTResetControls)
        return planeWrongStatement(c_planeResetSource, __LINE__, success, finished);
    const auto* reset = static_cast<const BAPAResetControls*>(statement);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_planeResetSource, __LINE__, "planeInfo != 0") << "No plane info.";
        success = false;
        return true;
    }
    if (reset->hasControl())
        input->setInput(reset->getControl(), 0.0f);
    else
        AI::resetPlaneControls(*bot, *info, *input, reset->getFlag(0), reset->getFlag(1), reset->getFlag(2));
    success = true;
    return true;
}

namespace AI {

float followingThrottle(float channel, float d2, float followingDistance, float leaderSpeed, float ownSpeed,
                        float previousSpeed)
{
    const float f = followingDistance;
    if (d2 <= f * f)
        steerToValue(channel, leaderSpeed, ownSpeed, previousSpeed, -1.0f, 1.0f, 1.0f);
    else if (d2 <= 4.0f * f * f)
        steerToValue(channel, leaderSpeed * d2 / f, ownSpeed, previousSpeed, -1.0f, 1.0f, 1.0f);
    else
        channel = 1.0f;
    return channel;
}

} // namespace AI

} // namespace tovi::tw
