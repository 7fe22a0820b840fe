/*
 * Turns a mounted weapon toward a statement's target through two input channels, one for pitch and
 * one for yaw. Each step takes the active weapon's muzzle, gets a unit direction to aim along,
 * splits it into two angle errors and feeds each to an angle controller. The errors are stored in
 * the statement, slot 0 for yaw and slot 1 for pitch, and the next step reads them back to see how
 * fast they change. The step repeats until the end condition holds or something needed for aiming
 * is missing.
 */
#include "AIPlanInterpreter/EntryTurret.h"

#include <algorithm>
#include <cmath>

#include "AI/AIDebugRenderer.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPlanInterpreter/ControlFunctions.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IObject.h"

namespace tovi::tw {

using kov2::Mat4;
using kov2::Vec3;

namespace {

constexpr const char* c_keyAimSource = "AIPlanInterpreter\\EntryKeyTurretAimAt";
constexpr float c_nothingToAim = kov2::c_pi;

// The object's own mobile record comes first. Without one, the primary object's record is looked
// up as the side owning this information knows it; if any link is missing, the velocity is zero
// and the aim treats the weapon as standing still.
Vec3 turretVelocity(const Information& info)
{
    if (const auto* mobile = dynamic_cast<const MobileInformation*>(info.getPlugIn(IPIIndexMobile)))
        return mobile->getVelocity();
    AIObject* object = info.getAIObject();
    if (object == nullptr || object->isPrimary())
        return Vec3(0.0f, 0.0f, 0.0f);
    // A turret rides on its vehicle: the primary object's speed is the shot's.
    AIObject* primary = object->getPrimary();
    Information* record = primary != nullptr && informationManager != nullptr
                              ? informationManager->getInformation(primary->getInformation(info.getOwnerSide()))
                              : nullptr;
    const auto* mobile =
        record != nullptr ? dynamic_cast<const MobileInformation*>(record->getPlugIn(IPIIndexMobile)) : nullptr;
    return mobile != nullptr ? mobile->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// Null when the object has no armament, which the caller must check before aiming.
WeaponFireArm* currentWeapon(const Information& info)
{
    AIObjectArmament* armament = AI::armamentOf(&info);
    return armament != nullptr ? armament->getWeapon(armament->getActiveWeaponIndex()) : nullptr;
}

// The aim direction for the weapon's muzzle; false when neither the aimer
// nor the fallback from the muzzle position gives one.
bool turretAimDirection(BAPAAimAt& aim, const Information& info, WeaponFireArm& weapon, Bot* bot, Mat4& muzzle,
                        Vec3& direction)
{
    // Without a fire arm object the bot's own transform stands in for the muzzle, so the caller
    // still gets axes to measure errors against.
    kov2::world::IObject* fireArm = weapon.getFireArm();
    muzzle = fireArm != nullptr ? fireArm->getAbsoluteMatrix() : info.getTransform();
    const WeaponTemplate* data = weapon.getTemplate();
    const bool solved =
        data != nullptr && aim.aim(muzzle, Vec3(0.0f, 0.0f, 0.0f), turretVelocity(info), false, 1.0f, direction, 0.5f,
                                   data->m_drag, weapon.getMuzzleSpeed(), weapon.getGravityFactor(), data->m_indirect,
                                   bot);
    if (!solved) {
        // The fallback takes the straight line from the muzzle to the target, without the drag,
        // muzzle speed and gravity handed to the aimer above.
        Vec3 position = muzzle.getTranslation();
        weapon.getMuzzlePosition(position);
        if (!aim.getTargetOffset(position, direction))
            return false;
    }
    const float length = direction.length();
    // Written as a negated comparison so that NaN is turned away as well as zero, before the
    // division below. The result must have unit length because keyTurretErrors takes its dot
    // products as cosines.
    if (!(length > 0.0f))
        return false;
    direction = direction * (1.0f / length);
    return true;
}

// Only statements of the solved aim kind carry an end condition; for others this is null and
// aiming goes on until a step fails.
BAPCondition* aimEndCondition(BAPStatement* statement)
{
    auto* solved = dynamic_cast<BAPAimSolved<BAPAAimAt>*>(statement);
    return solved != nullptr ? solved->getEndCondition() : nullptr;
}

bool endAim(BAPAAimAt* aim, bool ok, bool& success, bool& finished)
{
    // Slot 0 is set to pi on success too, so the last small error does not outlive the statement.
    // The aim may be null when the statement was of another type.
    if (aim != nullptr)
        aim->setAngleError(0, c_nothingToAim);
    success = ok;
    finished = true;
    return true;
}

} // namespace

namespace AI {

void keyTurretErrors(const Vec3& direction, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, float& pitch,
                     float& yaw)
{
    const float half = 0.5f * kov2::c_pi;
    // The clamp keeps rounding just beyond 1 from making acos return NaN. A direction 45 degrees
    // toward the positive axis has cosine 0.707, and acos gives 0.785, so the error is 0.785 -
    // 1.571 = -0.785: negative toward the positive axis.
    pitch = std::acos(std::clamp(dot(direction, yAxis), -1.0f, 1.0f)) - half;
    yaw = std::acos(std::clamp(dot(direction, xAxis), -1.0f, 1.0f)) - half;
    // The x axis alone cannot tell front from back. With x = 0.5 and z = -0.866 the yaw is first
    // -0.524, then becomes -3.142 + 0.524 = -2.618, the true 150 degrees. Exactly behind, yaw 0
    // becomes pi, so the turret still turns.
    if (dot(direction, zAxis) < 0.0f) {
        const float side = yaw < 0.0f ? -1.0f : 1.0f;
        yaw = side * kov2::c_pi - yaw;
    }
}

void recordTurretAim(BotCollisionQuery& record, const BAPAAimAt& aim, const Vec3& direction)
{
    // The offset from the origin is the target point itself.
    Vec3 point;
    if (aim.getTargetOffset(Vec3(0.0f, 0.0f, 0.0f), point))
        record.recordAim(direction, point);
}

} // namespace AI

bool EntryKeyTurretAimAt::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    kov2::DebugMessage(kov2::DTDebug, c_keyAimSource, __LINE__) << "Aim at object.";
    checkBotMain(bot, c_keyAimSource, __LINE__);
    auto* aim = dynamic_cast<BAPAAimAt*>(statement);
    if (aim == nullptr)
        return endAim(nullptr, false, success, finished);
    // Tested before the weapon and channels are looked up, so a met condition ends in success even
    // if the bot has lost its weapon. The condition sees the errors of the step before.
    if (BAPCondition* end = aimEndCondition(statement); end != nullptr && end->test(bot)) {
        kov2::DebugMessage(kov2::DTDebug, c_keyAimSource, __LINE__) << "Condition true.";
        return endAim(aim, true, success, finished);
    }
    finished = false;
    Information* info = getBotInformation(bot);
    WeaponFireArm* weapon = info != nullptr ? currentWeapon(*info) : nullptr;
    const AITemplateControlInfo* controls = info != nullptr ? AI::getControlInfoTemplate(info->getAIObject()) : nullptr;
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || weapon == nullptr || controls == nullptr || input == nullptr)
        return endAim(aim, false, success, finished);
    Mat4 muzzle;
    Vec3 direction;
    if (!turretAimDirection(*aim, *info, *weapon, bot, muzzle, direction)) {
        kov2::DebugMessage(kov2::DTDebug, c_keyAimSource, __LINE__) << "Cannot aim!";
        return endAim(aim, false, success, finished);
    }
    if (auto* botMain = dynamic_cast<BotMain*>(bot))
        AI::recordTurretAim(botMain->getCollisionQuery(), *aim, direction);
    float pitch = 0.0f;
    float yaw = 0.0f;
    AI::keyTurretErrors(direction, muzzle.getRow(0), muzzle.getRow(1), muzzle.getRow(2), pitch, yaw);
    // The controller starts from the channel's present value and gets the error's change since the
    // last step along with the error itself. A channel that is negative or PINone is left out, so
    // a turret with one axis still works.
    auto steer = [&](int32_t channel, float error, float previous, float sensitivity, float lookAhead, float scale) {
        if (channel < 0 || channel == int32_t(kov2::io::PINone))
            return;
        float value = input->getInput(channel);
        AI::steerToAngle(value, error, error - previous, sensitivity, lookAhead, scale);
        input->setInput(channel, value);
    };
    // The template's roll settings serve the yaw axis.
    steer(int32_t(controls->m_aimVerticalControl), pitch, aim->getAngleError(1), controls->m_pitchSensitivity,
          controls->m_pitchLookAhead, controls->m_pitchScale);
    steer(int32_t(controls->m_aimHorizontalControl), yaw, aim->getAngleError(0), controls->m_rollSensitivity,
          controls->m_rollLookAhead, controls->m_rollScale);
    // Stored only after both steer calls, which need the old values; storing earlier would make
    // every change look like zero.
    aim->setAngleError(1, pitch);
    aim->setAngleError(0, yaw);
    success = true;
    return true;
}

} // namespace tovi::tw
