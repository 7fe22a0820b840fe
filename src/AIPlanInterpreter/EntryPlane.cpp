/*
 * Flies an aircraft by writing its yaw, pitch, roll and throttle inputs, to a point, after an
 * object, along a line or along a weapon's aim. The three move entries share one start, which
 * tests the end condition and fetches the input, and they hand this step's transform and speed to
 * the statement once the controls are set. The aim entry steers the whole aircraft along the
 * firing direction and then stores how far the muzzle is off it. The reset entry clears the
 * controls in a single step.
 */
#include "AIPlanInterpreter/EntryPlane.h"

#include <cmath>

#include "AI/AIDebugRenderer.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/PlaneControl.h"
#include "AIUtils/AIEnums.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

namespace {

constexpr const char* c_planeMoveSource = "AIPlanInterpreter\\EntryPlaneMoveTo";
constexpr const char* c_planeObjectSource = "AIPlanInterpreter\\EntryPlaneMoveToObject";
constexpr const char* c_planeLineSource = "AIPlanInterpreter\\EntryPlaneMoveToDirection";
constexpr const char* c_planeResetSource = "AIPlanInterpreter\\EntryPlaneResetControls";
constexpr const char* c_planeAimSource = "AIPlanInterpreter\\EntryPlaneAimAt";

// The line is a parameter so that the message names the place of the failed check and not this
// helper.
void reportPlaneAim(int line, const char* expression)
{
    kov2::DebugMessage(kov2::DTAssert, c_planeAimSource, line, expression) << expression;
}

// The weapon in hand of the aircraft's armament; each missing part reported.
WeaponFireArm* planeWeapon(const Information& info)
{
    AIObject* object = info.getAIObject();
    auto* armament = object != nullptr ? static_cast<AIObjectArmament*>(object->getPlugIn(PKArmament)) : nullptr;
    if (armament == nullptr) {
        reportPlaneAim(__LINE__, "botArmament");
        return nullptr;
    }
    WeaponFireArm* weapon = armament->getWeapon(armament->getActiveWeaponIndex());
    // A weapon is returned only together with its template, so the caller can use the template
    // without a check of its own.
    if (weapon == nullptr || weapon->getTemplate() == nullptr) {
        reportPlaneAim(__LINE__, "botWeapon");
        return nullptr;
    }
    return weapon;
}

// The muzzle's offset in the aircraft's frame, from where the game says it is.
kov2::Vec3 muzzleOffset(const WeaponFireArm& weapon, const kov2::Mat4& aircraft)
{
    kov2::Vec3 muzzle;
    if (!weapon.getMuzzlePosition(muzzle))
        return kov2::Vec3();
    // The dot products with the three axis rows turn the world offset into the aircraft's frame.
    // With axes along the world's, an aircraft at (100, 50, 0) and a muzzle at (101, 50, 3) give
    // (1, 0, 3).
    const kov2::Vec3 d = muzzle - aircraft.getRow(3);
    return kov2::Vec3(AI::dot3(d, aircraft.getRow(0)), AI::dot3(d, aircraft.getRow(1)), AI::dot3(d, aircraft.getRow(2)));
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
    // A met end condition sets success for now; a missing record or input below overrides it, and
    // so does the result of the flight in the entries that take one.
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
    auto* move = stepOf<BAPAMoveTo3d>(statement, bot, c_planeMoveSource, __LINE__, success, finished);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = nullptr;
    // The null test must stay first, since the shared start dereferences the statement.
    if (move == nullptr || !startPlaneFlight(*move, bot, success, finished, info, input))
        return true;
    success = AI::flyToPoint(*bot, *info, move->getTarget(), move->getFurtherValue(), 1.0f, *input);
    move->recordFlight(info->getTransform(), planeSpeedOf(*info));
    return true;
}

bool EntryPlaneMoveToObject::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = stepOf<BAPAMoveTo3dObject>(statement, bot, c_planeObjectSource, __LINE__, success, finished);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = nullptr;
    if (move == nullptr || !startPlaneFlight(*move, bot, success, finished, info, input))
        return true;
    const uint32_t handle = move->getTargetHandle();
    Information* target =
        handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
    // A handle of 0 and a target no longer known both end here, before any control is touched.
    if (target == nullptr)
        return failStep(success, finished);
    const float ownSpeed = planeSpeedOf(*info);
    float throttle = 1.0f;
    // Only a target in the air is followed at a distance. For others the throttle stays at 1.
    if ((target->getTypes() & (1 << ai::ITAir)) != 0) {
        const kov2::Vec3 offset = target->getPosition() - info->getPosition();
        const bool moving = target->getPlugIn(IPIIndexMobile) != nullptr;
        // The present throttle goes in as the starting value and the distance goes in squared. A
        // target without a movement record is taken to fly at the statement's default speed.
        throttle = AI::followingThrottle(input->getInput(kov2::io::PIThrottle), AI::dot3(offset, offset),
                                         move->getFollowingDistance(),
                                         moving ? planeSpeedOf(*target) : move->getDefaultSpeed(), ownSpeed,
                                         move->getSpeed());
    }
    success = AI::flyToPoint(*bot, *info, move->updateTarget(), move->getFurtherValue(), throttle, *input);
    // Comes after the throttle was worked out, because the statement's stored speed is read there
    // as the previous one.
    move->recordFlight(info->getTransform(), ownSpeed);
    return true;
}

bool EntryPlaneMoveToDirection::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = stepOf<BAPAMoveTo3dDirection>(statement, bot, c_planeLineSource, __LINE__, success, finished);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = nullptr;
    if (move == nullptr || !startPlaneFlight(*move, bot, success, finished, info, input))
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
    // The ground is checked along ten times the velocity, so the look-ahead grows with speed: (40,
    // 0, 0) looks 400 ahead. Without a movement record the vector is the default one.
    flight.clearance = info->getMinAltitudeAlong(mobile != nullptr ? mobile->getVelocity() * 10.0f : kov2::Vec3());
    flight.mode = move->getTrackingMode();
    move->setClearance(flight.clearance);
    const AI::LineSteering steering = AI::followLine(flight);
    // The tracking mode lives in the statement between steps: it is read into the flight above,
    // and the mode chosen now is the starting point of the next step.
    move->setTrackingMode(steering.mode);

    // The steering changes each value in place from where the control stands now, so the three are
    // read first and written back after.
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
    // The transform recorded is the one the steering was computed from.
    move->recordFlight(flight.transform, planeSpeedOf(*info));
    return true;
}

bool EntryPlaneResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    // Set before the checks, so that a missing record or input also ends the statement, with
    // success false.
    finished = true;
    if (statement == nullptr || statement->getId() != ai::BAPSTResetControls)
        return wrongStatement(c_planeResetSource, __LINE__, success, finished);
    const auto* reset = static_cast<const BAPAResetControls*>(statement);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_planeResetSource, __LINE__, "planeInfo != 0") << "No plane info.";
        success = false;
        return true;
    }
    // A statement that names one control clears just that one; otherwise its three flags are
    // passed on for the full reset.
    if (reset->hasControl())
        input->setInput(reset->getControl(), 0.0f);
    else
        AI::resetPlaneControls(*bot, *info, *input, reset->getFlag(0), reset->getFlag(1), reset->getFlag(2));
    success = true;
    return true;
}

bool EntryPlaneAimAt::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (bot == nullptr)
        reportPlaneAim(__LINE__, "botMain");
    auto* aim = dynamic_cast<BAPAAimAt3d*>(statement);
    if (aim == nullptr) {
        reportPlaneAim(__LINE__, "aimAt");
        success = false;
        finished = true;
        return true;
    }
    // Null for an aim that is not at an object. Such an aim has no end condition here and passes 0
    // as its value to the flight below.
    auto* objectAim = dynamic_cast<BAPAAimAtObject3d*>(aim);
    success = true;
    BAPCondition* end = objectAim != nullptr ? objectAim->getEndCondition() : nullptr;
    finished = end != nullptr && end->test(bot);
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr) {
        success = false;
        finished = true;
        // The pitch error keeps its last value while the yaw error goes to half a turn, the
        // largest there is.
        aim->setAimErrors(aim->getPitchError(), AI::c_pi);
        return true;
    }
    const auto* mobile = static_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile));
    WeaponFireArm* weapon = planeWeapon(*info);
    if (mobile == nullptr)
        reportPlaneAim(__LINE__, "botMobile");
    if (weapon == nullptr || mobile == nullptr)
        return failStep(success, finished);
    Information* target = nullptr;
    if (aim->isObjectAim() == 1 && objectAim != nullptr && informationManager != nullptr)
        target = informationManager->getInformation(objectAim->getTargetHandle());
    // An aim without a known target is flown like one at an aircraft, at full throttle and with
    // the straight offset as fallback.
    const bool air = target == nullptr || (target->getTypes() & (1 << ai::ITAir)) != 0;

    const kov2::Mat4 m = info->getTransform();
    const WeaponTemplate& weaponTemplate = *weapon->getTemplate();
    kov2::Vec3 g;
    const bool solved = aim->aim(m, muzzleOffset(*weapon, m), mobile->getVelocity(), g, air ? 0.5f : 0.75f,
                                 weaponTemplate.m_drag, weapon->getMuzzleSpeed(), weapon->getGravityFactor(),
                                 weaponTemplate.m_indirect, bot);
    float throttle = 1.0f;
    if (air) {
        if (!solved && !aim->getTargetOffset(m.getRow(3), g))
            return failStep(success, finished);
        // Only longer vectors are cut to length 1; shorter ones stay as they are.
        if (AI::dot3(g, g) > 1.0f)
            g = g * (1.0f / std::sqrt(AI::dot3(g, g)));
    } else {
        throttle = 0.5f;
        // Bombs fall from level flight.
        if (solved && weaponTemplate.m_indirect) {
            g.y = 0.0f;
            const float length = std::sqrt(AI::dot3(g, g));
            // A solution pointing almost straight down has next to no level part. It is left
            // unscaled, and since 0.001 squared is 1e-6, the check below replaces it with the
            // present heading.
            if (length >= 0.001f)
                g = g * (1.0f / length);
        }
    }
    // Without a solution against a ground target the direction is cleared, which leads into the
    // next check: the aircraft flies on level along its own heading.
    if (!solved && !air)
        g = kov2::Vec3();
    if (AI::dot3(g, g) < 1e-6f)
        g = AI::unitXZ(m.getRow(2));
    success = AI::flyAlong(*bot, *info, g, *input, objectAim != nullptr ? objectAim->getFirstValue() : 0.0f, throttle);

    kov2::Mat4 muzzle = m;
    // The errors are measured from the gun's own matrix where it has an object in the world, as it
    // may point elsewhere than the nose; otherwise the aircraft's matrix serves.
    if (kov2::world::IObject* fireArm = weapon->getFireArm())
        muzzle = fireArm->getAbsoluteMatrix();
    if (IAIDebugRenderer* debug = IAIDebugRenderer::getInstance())
        debug->addLine(muzzle.getRow(3), muzzle.getRow(3) + g * 10.0f, 65280u, 0.05f);
    float pitchError = AI::c_pi;
    float yawError = AI::c_pi;
    // Without a solution both errors stay at half a turn, so no condition on a small error can
    // hold by chance.
    if (aim->hasSolution())
        AI::aimErrors(g, muzzle, pitchError, yawError);
    aim->setAimErrors(pitchError, yawError);
    aim->recordFlight(m, mobile->getSpeed());
    return true;
}

namespace AI {

void aimErrors(const kov2::Vec3& g, const kov2::Mat4& muzzle, float& pitch, float& yaw)
{
    // The error is 0 when g is at right angles to the muzzle's up axis. Pointing 30 degrees above
    // gives a dot product of 0.5, an arc cosine of 60 degrees and an error of -30. The clamp
    // matters because rounding can push the product past 1, where the arc cosine is undefined.
    pitch = std::acos(clampUnit(dot3(g, muzzle.getRow(1)))) - c_halfPi;
    yaw = std::acos(clampUnit(dot3(g, muzzle.getRow(0)))) - c_halfPi;
    // The arc cosine alone cannot tell ahead from behind. A direction 150 degrees off towards row
    // 0 first gives -30; being behind, it becomes -180 + 30 = -150. Straight behind gives 180.
    if (dot3(g, muzzle.getRow(2)) < 0.0f)
        yaw = (yaw < 0.0f ? -1.0f : 1.0f) * c_pi - yaw;
}

// Works on its own copy of the channel and returns it; the caller passes the result on with the
// flight.
float followingThrottle(float channel, float d2, float followingDistance, float leaderSpeed, float ownSpeed,
                        float previousSpeed)
{
    const float f = followingDistance;
    // Squared distances are compared, which saves the root. For a following distance of 100, the
    // leader's speed is held up to a d2 of 10000, and beyond 40000, that is 200 away, the throttle
    // is fully open.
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
