/*
 * Builds the plan statements, carries out the ones that run themselves, and rates armament slots
 * to pick a weapon. The trigger and sense actions only keep their conditions and control here, for
 * the interpreter entries to read through getters. A self-running statement answers through two
 * flags: finished stays false while it still has work, and success turns false when it cannot be
 * done. Only the weapon change spans several steps or can fail; the others finish in one call,
 * even when there was nothing to act on. Weapons are reached from handle to record to armament
 * plug-in to slot, and a null on the way ends as a null weapon.
 */
#include "AIBotActionPlan/BAPActions.h"

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/WeaponTemplate.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {
constexpr const char* c_actionSource = "AIBotActionPlan\\BAPActions";
} // namespace

// Every class that the header marks HALVO_BAP_POOLED has its matching line here.
HALVO_BAP_POOL(BAPATrigger, 64)
HALVO_BAP_POOL(BAPATriggerContinously, 64)
HALVO_BAP_POOL(BAPAResetControls, 64)
HALVO_BAP_POOL(BAPASense, 32)
HALVO_BAP_POOL(BAPAChangeWeapon, 32)
HALVO_BAP_POOL(BAPAUpdateVehicle, 32)
HALVO_BAP_POOL(BAPANotifyBot, 32)
HALVO_BAP_POOL(BAPAEvaluate, 32)
HALVO_BAP_POOL(BAPICTurnLock, 32)
HALVO_BAP_POOL(BAPICChangeVehicle, 32)
HALVO_BAP_POOL(BAPICScout, 32)

// ---- triggers ----

BAPATrigger::BAPATrigger(int32_t control, BAPCondition* first, BAPCondition* second, uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), m_control(control), m_first(first), m_second(second)
{
    // Each own is matched by one release of the same pointer in the destructor, so a condition
    // added to this class needs both calls.
    own(m_first);
    own(m_second);
}

BAPATrigger::~BAPATrigger()
{
    release(m_first);
    release(m_second);
}

void BAPATrigger::getDebugText(int32_t level, std::string& text) const
{
    if (level != 0)
        text = "Pushed button with id '" + std::to_string(m_control) + "'";
}

BAPATriggerContinously::BAPATriggerContinously(int32_t control, BAPCondition* first, BAPCondition* second,
                                               BAPCondition* third, uint64_t inputMask, Bot* bot)
    : BAPAction(bot, inputMask), m_control(control), m_first(first), m_second(second), m_third(third)
{
    own(m_first);
    own(m_second);
    own(m_third);
}

// Delegates with a null second condition, so own runs once per condition and stays balanced with
// the destructor. Whoever reads getSecondCondition must expect null.
BAPATriggerContinously::BAPATriggerContinously(int32_t control, BAPCondition* first, BAPCondition* third,
                                               uint64_t inputMask, Bot* bot)
    : BAPATriggerContinously(control, first, nullptr, third, inputMask, bot)
{
}

BAPATriggerContinously::~BAPATriggerContinously()
{
    release(m_first);
    release(m_second);
    release(m_third);
}

// ---- reset controls and sense ----

BAPAResetControls::BAPAResetControls(bool first, bool second, bool third, Bot* bot)
    : BAPAction(bot), m_flags{first, second, third}
{
}

// hasControl looks at the input mask, not at m_control, so the bit set here is what marks the
// one-control form. The three group flags stay false.
BAPAResetControls::BAPAResetControls(int32_t control, Bot* bot)
    : BAPAction(bot, AI::inputBit(control)), m_control(control)
{
}

// Touches no control itself; it only reports success, and both parameters that name a bot or its
// state are left unread.
bool BAPAResetControls::execute(Bot*, bool& success, bool& finished)
{
    success = true;
    finished = true;
    return true;
}

BAPASense::BAPASense(BAPCondition* first, BAPCondition* second, Bot* bot)
    : BAPAction(bot), m_first(first), m_second(second)
{
    own(m_first);
    own(m_second);
}

BAPASense::~BAPASense()
{
    release(m_first);
    release(m_second);
}

// ---- weapons ----

namespace AI {

// Looks up the equipment the bot uses at this moment, so the record returned changes when the bot
// changes vehicle.
Information* botInformation(Bot* bot)
{
    return bot != nullptr && informationManager != nullptr ? informationManager->getInformation(bot->getCurrentEquipment())
                                                           : nullptr;
}

// The cast gives null for a missing plug-in and for one of another type alike, so callers need
// only one null test.
AIObjectArmament* armamentOf(const Information* info)
{
    const auto* plugIn =
        info != nullptr ? dynamic_cast<const ArmamentInformation*>(info->getPlugIn(IPIIndexArmament)) : nullptr;
    return plugIn != nullptr ? plugIn->getArmament() : nullptr;
}

WeaponFireArm* weaponOf(const BAPWeaponRef& weapon)
{
    if (informationManager == nullptr)
        return nullptr;
    AIObjectArmament* armament = armamentOf(informationManager->getInformation(weapon.information));
    return armament != nullptr ? armament->getWeapon(weapon.slot) : nullptr;
}

WeaponFireArm* weaponOf(const BAPValueHolder<BAPWeaponRef>* holder)
{
    return holder != nullptr ? weaponOf(holder->value) : nullptr;
}

} // namespace AI

// The armament is read from bot, while the statement belongs to owner when one is given. Each
// early return leaves m_activation at -1, which makes execute fail on its first call rather than
// press a control.
BAPAChangeWeapon::BAPAChangeWeapon(Bot* bot, int32_t weaponIndex, Bot* owner)
    : BAPStatement(owner != nullptr ? owner : bot), m_weaponIndex(weaponIndex)
{
    Information* info = AI::botInformation(bot);
    if (info == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_actionSource, __LINE__, "botInfo") << "No information";
        return;
    }
    AIObjectArmament* armament = AI::armamentOf(info);
    if (armament == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_actionSource, __LINE__, "botArmament") << "No armament plugin";
        return;
    }
    WeaponFireArm* weapon = armament->getWeapon(weaponIndex);
    const WeaponTemplate* data = weapon != nullptr ? weapon->getTemplate() : nullptr;
    if (data == nullptr || data->m_weaponActivate == kov2::io::PINone) {
        kov2::DebugMessage(kov2::DTAssert, c_actionSource, __LINE__,
                           "m_weapon->getWeaponActivate() != kov2::io::PINone")
            << "Weapon has no activation button";
        return;
    }
    m_activation = int32_t(data->m_weaponActivate);
    m_inputMask = AI::inputBit(m_activation);
}

bool BAPAChangeWeapon::execute(Bot* bot, bool& success, bool& finished)
{
    if (bot != m_bot)
        kov2::DebugMessage(kov2::DTAssert, c_actionSource, __LINE__, "bot == m_bot")
            << "BAPAChangeWeapon can't change owner bot";
    Information* info = AI::botInformation(bot);
    AIObjectArmament* armament = AI::armamentOf(info);
    WeaponFireArm* weapon = armament != nullptr ? armament->getWeapon(m_weaponIndex) : nullptr;
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    // Without the bot's record, its armament, the weapon or an input record
    // there is nothing to press: the change fails.
    if (weapon == nullptr || input == nullptr || m_activation < 0) {
        success = false;
        finished = true;
        return true;
    }
    // All three are let go on every step, also the last one, so the bot neither fires during the
    // change nor keeps a reload pressed from the step before. The reload is pressed again below if
    // it is still needed.
    input->setInput(kov2::io::PIFire, 0.0f);
    input->setInput(kov2::io::PIAltFire, 0.0f);
    input->setInput(kov2::io::PIReload, 0.0f);
    success = true;
    // The armament needs no null test of its own, because a weapon was found through it. Until the
    // slot is the active one the activation control is held down and the statement stays
    // unfinished.
    if (armament->getActiveWeaponIndex() != m_weaponIndex) {
        input->setInput(m_activation, 1.0f);
        finished = false;
        return true;
    }
    // The slot is now in hand, so its control is released; holding it would leave the button
    // pressed after the statement ends.
    input->setInput(m_activation, 0.0f);
    finished = weapon->getStateByte() != 0;
    if (!finished) {
        const std::vector<int32_t> magazines = weapon->getMagazines();
        // The empty test must come first, since front on an empty vector is undefined. Only the
        // first magazine counts: with 0 and 30 rounds the bot reloads, with 5 and 0 it just waits
        // for the weapon to be ready.
        if (!magazines.empty() && magazines.front() == 0)
            input->setInput(kov2::io::PIReload, 1.0f);
    }
    return true;
}

// ---- bookkeeping ----

bool BAPAUpdateVehicle::findVehicle(uint32_t information, int32_t side) { return AI::findVehicle(information, side); }

// A bot that does not pass the kind check is skipped, but the statement still succeeds, so the
// plan goes on.
bool BAPAUpdateVehicle::execute(Bot* bot, bool& success, bool& finished)
{
    if (checkBotKind(bot, c_actionSource, __LINE__))
        bot->requestEquipmentCheck();
    success = true;
    finished = true;
    return true;
}

// Only the pointers are kept and their values are read in execute, so the pattern may fill them in
// later but must outlive this statement.
BAPANotifyBot::BAPANotifyBot(const BAPValueHolder<int32_t>* kind, const BAPValueHolder<int32_t>* amount,
                             const BAPValueHolder<uint32_t>* target, Bot* bot)
    : BAPStatement(bot), m_kind(kind), m_amount(amount), m_target(target)
{
}

// A null kind counts as kind 0, the one kind that is handled. Any other kind is reported and adds
// no shots, yet the statement still succeeds.
bool BAPANotifyBot::execute(Bot* bot, bool& success, bool& finished)
{
    if (m_kind != nullptr && m_kind->value != 0)
        kov2::DebugMessage(kov2::DTError, c_actionSource, __LINE__) << "Unkown type";
    else if (bot != nullptr && m_amount != nullptr && m_target != nullptr)
        bot->addShotsToSighting(m_target->value, m_amount->value);
    success = true;
    finished = true;
    return true;
}

BAPAEvaluate::BAPAEvaluate(std::unique_ptr<BAPExpression> expression, Bot* bot)
    : BAPStatement(bot), m_expression(std::move(expression))
{
    if (m_expression == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_actionSource, __LINE__, "m_expression") << "m_expression";
}

// A null expression was already reported by the constructor; here it simply does nothing and
// succeeds.
bool BAPAEvaluate::execute(Bot*, bool& success, bool& finished)
{
    if (m_expression != nullptr)
        m_expression->evaluate();
    success = true;
    finished = true;
    return true;
}

bool BAPICTurnLock::execute(Bot* bot, bool& success, bool& finished)
{
    if (bot == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_actionSource, __LINE__, "bot") << "Not a valid bot";
    else
        bot->setPlanKept(m_planKept != 0);
    success = true;
    finished = true;
    return true;
}

bool BAPICChangeVehicle::execute(Bot* bot, bool& success, bool& finished)
{
    if (bot != nullptr)
        bot->setTarget(m_target);
    success = true;
    finished = true;
    return true;
}

bool BAPICScout::execute(Bot* bot, bool& success, bool& finished)
{
    if (bot != nullptr)
        bot->markUsed();
    success = true;
    finished = true;
    return true;
}

// ---- weapon choice ----

namespace AI {

// Goes through the slots once, keeping the best so far. Until a weapon in range turns up, slots
// out of range compete on rating; the first one in range then wins whatever its rating, and from
// there only slots in range can replace it. For example, an out-of-range slot rated 20 loses to a
// later in-range slot rated 2. It returns -1 when no slot qualifies.
int32_t chooseWeapon(const std::vector<WeaponSlot>& armament, int32_t current, float distance,
                     ai::CombatStrengthType targetKind, bool excludeIndirect, bool healing)
{
    int32_t chosen = -1;
    float best = 0.0f;
    bool inRangeTaken = false;
    for (size_t i = 0; i < armament.size(); ++i) {
        const WeaponTemplate* weapon = armament[i].weapon;
        // Only exactly 0 rounds rules a slot out, because a negative count means unlimited. The
        // healing flag must match both ways, so a healing search never returns a gun and a normal
        // search never returns a healing tool.
        if (weapon == nullptr || weapon->m_healing != healing || (excludeIndirect && weapon->m_indirect) ||
            armament[i].rounds == 0)
            continue;
        const float rating = float(weapon->getStrength(targetKind));
        if (rating <= 0.0f)
            continue;
        // Both ends are exclusive: with a range of 10 to 50, distances of 10 and 50 count as out
        // of range.
        const bool inRange = weapon->m_minRange < distance && distance < weapon->m_maxRange;
        // On equal ratings the later slot wins in range, but the earlier one out of range.
        const bool take = inRange ? !inRangeTaken || rating >= best : !inRangeTaken && rating > best;
        if (!take)
            continue;
        chosen = int32_t(i);
        // The tripled value is the bar for the slots after this one. If the current weapon is
        // rated 4 and taken, a later slot in range needs at least 12 to replace it, which keeps
        // the bot from swapping weapons for a small gain.
        best = int32_t(i) == current ? 3.0f * rating : rating;
        inRangeTaken = inRangeTaken || inRange;
    }
    return chosen;
}

} // namespace AI

} // namespace tovi::tw
