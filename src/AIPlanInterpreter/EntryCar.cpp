/*
 * Drives ground vehicles toward way points and holds the tank's turning and speed rules. The
 * shared move fetches the record and input, lets nextMoveLeg choose a horizontal direction, turns
 * it into throttle, steering angle and travel sign with steerGround, and hands those to the
 * vehicle's drive, which for the car is taxi. The status word stays in the statement between
 * updates; a subclass supplies drive and the release used on arrival.
 */
#include "AIPlanInterpreter/EntryCar.h"

#include <cmath>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "AIPlanInterpreter/PlaneControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_carResetSource = "AIPlanInterpreter\\EntryCarResetControls";
constexpr const char* c_carDirectionSource = "AIPlanInterpreter\\EntryCarMoveToDirection";

void reportCar(const char* source, int line, const char* expression, const char* text)
{
    kov2::DebugMessage(kov2::DTAssert, source, line, expression) << text;
}

} // namespace

bool EntryGroundMoveTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    const char* source = m_source;
    auto* move = startMove(statement, bot, source, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr)
        return failStep(success, finished);
    checkPhysical(*info, source, __LINE__);
    wakePhysics(*info);
    AIObject* object = info->getAIObject();
    const AITemplateControlInfo* controls = AI::getControlInfoTemplate(object);
    auto* mobile = object != nullptr ? static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
    const bool hasMobile = info->getPlugIn(IPIIndexMobile) != nullptr;
    const bool hasPhysical = info->getPlugIn(IPIIndexPhysical) != nullptr;
    // The chase reports which part is missing, but the reports stop nothing: the test below fails
    // a plain move and a chase alike.
    if (m_followObject) {
        if (controls == nullptr)
            reportCar(source, __LINE__, "botControlInfo", "Has no control information plugin");
        if (!hasMobile)
            reportCar(source, __LINE__, "botMobile", "Has no mobile information");
        if (!hasPhysical)
            reportCar(source, __LINE__, "botPhysical", "Has no physical information");
    }
    if (controls == nullptr || !hasMobile || !hasPhysical)
        return failStep(success, finished);
    if (m_followObject) {
        const uint32_t target = move->getTargetHandle();
        Information* targetInfo = target != 0 && informationManager != nullptr
                                      ? informationManager->getInformation(target)
                                      : nullptr;
        // A target without a record ends the chase as a failure, whereas the boat's chase ends
        // with success when its target is gone. A target that merely lacks a physical plug-in is
        // reported and still followed.
        if (targetInfo == nullptr)
            return failStep(success, finished);
        if (targetInfo->getPlugIn(IPIIndexPhysical) == nullptr)
            reportCar(source, __LINE__, "objectPhysical", "Object has no physical");
    }

    kov2::Vec3 u;
    // With no point left or on arrival, success and finished stay as nextMoveLeg set them and no
    // steering is computed.
    if (nextMoveLeg(*move, bot, *input, info->getPosition(), m_followObject, movementRelease(), u, success,
                    finished) != MoveLeg::Go)
        return true;
    AI::GroundSteeringState state;
    AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);
    int32_t status = move->getStatus();
    float throttle = 0.0f;
    float steering = 0.0f;
    float travelSign = 0.0f;
    success = AI::steerGround(state, u, status, throttle, steering, travelSign);
    // Stored before success is tested: the status is the machine's only memory between updates,
    // and a failed steerGround leaves it as it was read.
    move->setStatus(status);
    if (!success)
        return true;
    AI::GroundVehicleMotion motion;
    motion.transform = state.transform;
    motion.velocity = state.velocity;
    motion.angularVelocity = state.angularVelocity;
    const float maxSpeed = mobile != nullptr && mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
    success = drive(statement, motion, *controls, *input, u, maxSpeed, throttle, steering, travelSign);
    return true;
}

BAPEntryBase::ReleaseControls EntryCarMoveTo::movementRelease() const
{
    return &AI::resetPlaneControlsAll;
}

bool EntryCarMoveTo::drive(BAPStatement*, const AI::GroundVehicleMotion& motion, const AITemplateControlInfo& controls,
                           kov2::io::PlayerInput& input, const kov2::Vec3& direction, float maxSpeed, float throttle,
                           float steering, float travelSign)
{
    return AI::taxi(motion, controls, input, direction, maxSpeed, throttle, steering, travelSign);
}

// The caller has to set finished itself, and when this returns false success has not been written
// either.
bool resetVehicleStep(BAPStatement* statement, Bot* bot,
                      bool (*release)(kov2::io::PlayerInput&, bool, bool, bool), bool& success)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTResetControls)
        return false;
    const auto* reset = static_cast<const BAPAResetControls*>(statement);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (input == nullptr) {
        success = false;
    } else if (reset->hasControl()) {
        input->setInput(reset->getControl(), 0.0f);
        success = true;
    } else {
        success = release(*input, reset->getFlag(0), reset->getFlag(1), reset->getFlag(2));
    }
    return true;
}

bool EntryCarMoveToDirection::execute(BAPStatement*, Bot*, bool&, bool&)
{
    kov2::DebugMessage(kov2::DTAssert, c_carDirectionSource, __LINE__, "false") << "No implementation";
    return true;
}

bool EntryCarResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    finished = true;
    if (!resetVehicleStep(statement, bot, &AI::resetPlaneControlsAll, success))
        return wrongStatement(c_carResetSource, __LINE__, success, finished);
    return true;
}

namespace AI {

float tankTurnAngle(const kov2::Vec3& forward, const kov2::Vec3& right, const kov2::Vec3& t)
{
    // acos measures from the right-hand axis, so taking off a right angle makes dead ahead 0 and
    // the right negative: 30 degrees to the right gives a dot product of 0.5, acos 60 degrees and
    // a = -30.
    float a = std::acos(clampUnit(dotXZ(right, t))) - c_halfPi;
    a = std::fmax(-c_halfPi, std::fmin(c_halfPi, a));
    // Straight behind also comes out as 0, just like dead ahead, and signOf(0) would leave it
    // there; the pi keeps the tank from taking it for being on course.
    if (dotXZ(forward, t) < 0.0f)
        a = a == 0.0f ? c_pi : a + signOf(a) * c_halfPi;
    return a;
}

bool tankTurningMode(bool turning, float headingError, bool ahead)
{
    // The gap between the two limits is hysteresis: at 35 degrees with the point ahead, a turning
    // tank goes on turning and a driving one goes on driving, so an error hovering near one limit
    // does not flip the mode back and forth.
    const float e = std::fabs(headingError);
    if (turning)
        return !(ahead && e < 20.0f * c_oneDegree);
    return e > 50.0f * c_oneDegree || !ahead;
}

float tankDirectionSpeed(float maxSpeed, float headingError, float r0, int32_t level, int32_t lowest, float limit)
{
    // With S = 10, e = 55 degrees and r0 = 10, open ground gives min(6, 5) = 5, one level above
    // the lowest min(4, 3) = 3, and the lowest level min(3, 2) = 2. The fixed caps bind for fast
    // tanks, the fractions for slow ones.
    const float S = maxSpeed;
    const float e = std::fabs(headingError) / c_oneDegree;
    float target = S;
    if (level > lowest + 1) {
        if (r0 < 20.0f && e > 50.0f)
            target = std::fmin(0.6f * S, 5.0f);
        else if (r0 < 20.0f && e > 30.0f)
            target = 0.7f * S;
    } else if (level == lowest + 1) {
        if (r0 <= 40.0f)
            target = e > 50.0f ? std::fmin(0.4f * S, 3.0f) : e > 15.0f ? std::fmin(0.6f * S, 4.0f) : S;
    } else {
        // Equal levels land here, which includes the 0 and 0 that mapLevels gives without
        // pathfinding. Even a far way point keeps the target at 0.4 S.
        target = 0.4f * S;
        if (r0 <= 60.0f)
            target = e > 30.0f   ? std::fmin(0.3f * S, 2.0f)
                     : e > 15.0f ? std::fmin(0.4f * S, 3.0f)
                     : e > 2.0f  ? std::fmin(0.5f * S, 3.5f)
                                 : 0.4f * S;
    }
    return std::fmin(target, limit);
}

} // namespace AI

} // namespace tovi::tw
