/*
 * Turns a bot's view towards a direction through its look inputs, one step at a time. Both entries
 * test the statement's end condition first, then work out a unit direction and hand it to the
 * shared mouse turn, which reports the angles still missing. The aim entry takes its direction
 * from the weapon in hand, the look entry from the statement. The angles go back into the
 * statement, and where an entry stops for want of a bot record, input, view or direction it stores
 * the no-aim angle instead.
 */
#include "AIPlanInterpreter/EntryMouseTurret.h"

#include <cmath>

#include "AI/AIDebugRenderer.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPAimInterfaces.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "AIPlanInterpreter/EntryTurret.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_aimSource = "AIPlanInterpreter\\EntryMouseTurretAimAt";
constexpr const char* c_lookSource = "AIPlanInterpreter\\EntryMouseTurretLookAt";
// Half a turn, the largest error possible, so a condition waiting for a small angle does not take
// a missing aim for a good one.
constexpr float c_noAim = 3.14159265f;

const MobileInformation* mobileOf(const Information* info)
{
    return info != nullptr ? dynamic_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile)) : nullptr;
}

// The shooter's own velocity, or its primary's when it is a part of one.
kov2::Vec3 shooterVelocity(const Information& info)
{
    // A part without a movement record of its own, such as a mounted gun, moves with its primary,
    // so that object's velocity is used. A primary object without one counts as standing still.
    if (const MobileInformation* mobile = mobileOf(&info))
        return mobile->getVelocity();
    AIObject* object = info.getAIObject();
    if (object == nullptr || object->isPrimary())
        return kov2::Vec3(0.0f, 0.0f, 0.0f);
    AIObject* primary = object->getPrimary();
    // The primary is looked up as the shooter's own side knows it, since information is kept per
    // side.
    const Information* carrier = primary != nullptr && informationManager != nullptr
                                     ? informationManager->getInformation(primary->getInformation(info.getOwnerSide()))
                                     : nullptr;
    const MobileInformation* mobile = mobileOf(carrier);
    return mobile != nullptr ? mobile->getVelocity() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

void aimDebugLine(const kov2::Vec3& from, const kov2::Vec3& along, uint32_t colour)
{
    if (IAIDebugRenderer* renderer = IAIDebugRenderer::getInstance())
        renderer->addLine(from, from + along, colour, 0.025f);
}

// The weapon's ballistic solution from the muzzle, else the straight line to
// the target; false when neither gives a direction.
bool aimDirection(BAPAAimAt& aim, Bot* bot, const Information& info, WeaponFireArm& weapon, const kov2::Mat4& view,
                  kov2::Vec3& muzzle, kov2::Vec3& direction)
{
    if (!weapon.getMuzzlePosition(muzzle))
        muzzle = view.getTranslation();
    // The shooter's frame keeps the view's axes but starts at the muzzle, so that the solution and
    // the fallback offset begin at the same point.
    kov2::Mat4 shooter = view;
    shooter.setRow(3, muzzle);
    const WeaponTemplate* data = weapon.getTemplate();
    const float drag = data != nullptr ? data->m_drag : 0.0f;
    const bool highArc = data != nullptr && data->m_indirect;
    // The straight offset is asked for only if the ballistic solution fails, and it overwrites the
    // direction.
    if (!aim.aim(shooter, kov2::Vec3(0.0f, 0.0f, 0.0f), shooterVelocity(info), false, 1.0f, direction, 0.5f, drag,
                 weapon.getMuzzleSpeed(), weapon.getGravityFactor(), highArc, bot) &&
        !aim.getTargetOffset(muzzle, direction))
        return false;
    const float length = direction.length();
    // The negated test also rejects a length that is not a number. Past this check the division is
    // defined: an offset of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    direction = direction * (1.0f / length);
    return true;
}

} // namespace

bool EntryMouseTurretAimAt::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    // The aircraft's aims are not turned through the look channels.
    auto* aim = stepOf<BAPAAimAt>(statement, bot, c_aimSource, __LINE__, success, finished);
    if (aim == nullptr)
        return true;
    // Tested before anything else is looked up, so the aim can end even when the bot has no record
    // or input left.
    if (BAPCondition* end = aim->getEndCondition(); end != nullptr && end->test(bot)) {
        success = true;
        finished = true;
        aim->setAngleError(0, c_noAim);
        return true;
    }
    finished = false;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    kov2::Mat4 view;
    // The order of the tests matters: input is null when bot is, so the view is not asked of a
    // null bot.
    if (info == nullptr || input == nullptr || !bot->getViewTransform(view)) {
        success = false;
        finished = true;
        aim->setAngleError(0, c_noAim);
        return true;
    }
    AIObject* object = info->getAIObject();
    auto* arms = object != nullptr ? static_cast<AIObjectArmament*>(object->getPlugIn(PKArmament)) : nullptr;
    if (arms == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "pArms") << "Bot has no arms plugin";
    const AITemplateControlInfo* controls = AI::getControlInfoTemplate(object);
    if (controls == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aimSource, __LINE__, "pControls") << "Bot has no controlinfo";
    // Without either nothing can be turned: the step ends untouched.
    if (arms == nullptr || controls == nullptr)
        return true;
    WeaponFireArm* weapon = arms->getWeapon(arms->getActiveWeaponIndex());
    kov2::Vec3 muzzle;
    kov2::Vec3 direction;
    // No weapon in hand, or no direction for it, ends the statement as failed. The muzzle and
    // direction filled in here are used below.
    if (weapon == nullptr || !aimDirection(*aim, bot, *info, *weapon, view, muzzle, direction)) {
        success = false;
        finished = true;
        aim->setAngleError(0, c_noAim);
        return true;
    }
    if (auto* botMain = dynamic_cast<BotMain*>(bot))
        AI::recordTurretAim(botMain->getCollisionQuery(), *aim, direction);
    success = true;
    float vertical = 0.0f;
    float horizontal = 0.0f;
    // Mind the order: the vertical angle comes before the horizontal one here, while the statement
    // keeps the horizontal in slot 0 and the vertical in slot 1.
    AI::mouseTurn(direction, view, vertical, horizontal, 0.0f, *controls, *input, nullptr);
    // The two lines start at the muzzle, one along the wanted direction and one along the view's
    // forward axis; the gap between them is the error left.
    aimDebugLine(muzzle, direction, 255u);
    aimDebugLine(muzzle, view.getRow(2), 8947967u);
    aim->setAngleError(0, horizontal);
    aim->setAngleError(1, vertical);
    return true;
}

bool EntryMouseTurretLookAt::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* look = stepOf<BAPAView>(statement, bot, c_lookSource, __LINE__, success, finished);
    if (look == nullptr)
        return true;
    if (BAPCondition* end = look->getEndCondition(); end != nullptr && end->test(bot)) {
        success = true;
        finished = true;
        look->setAngleError(c_noAim);
        return true;
    }
    finished = false;
    Information* info = getBotInformation(bot);
    if (info == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_lookSource, __LINE__) << "No Eqipment.";
        success = false;
        finished = true;
        look->setAngleError(c_noAim);
        return true;
    }
    kov2::Vec3 direction;
    bool valid = false;
    look->getTargetDirection(direction, valid);
    const float length = direction.length();
    // A direction of length 0 or one that is not finite counts as none, which keeps the division
    // by length below defined.
    success = valid && length > 0.0f && std::isfinite(length);
    // Unlike the failures around it, this one leaves finished false, so the statement can go on
    // and find its direction in a later step.
    if (!success) {
        look->setAngleError(c_noAim);
        return true;
    }
    // Nothing to turn with: the step ends as without equipment.
    kov2::io::PlayerInput* input = bot->getPlayerInput();
    kov2::Mat4 view;
    if (input == nullptr || !bot->getViewTransform(view)) {
        success = false;
        finished = true;
        look->setAngleError(c_noAim);
        return true;
    }
    const AITemplateControlInfo* controls = AI::getControlInfoTemplate(info->getAIObject());
    if (controls == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_lookSource, __LINE__, "pControls") << "Bot has no controlinfo";
        return true;
    }
    float vertical = 0.0f;
    float horizontal = 0.0f;
    // The statement's own angle is passed on here, where the aim entry passes 0.
    AI::mouseTurn(direction * (1.0f / length), view, vertical, horizontal, look->getAngle(), *controls, *input,
                  nullptr);
    look->setAngleError(horizontal);
    // Keeps the place from which the bot looked, next to the angle measured there.
    look->setLookPosition(info->getPosition());
    return true;
}

} // namespace tovi::tw
