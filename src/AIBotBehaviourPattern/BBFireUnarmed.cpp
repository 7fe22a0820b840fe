/*
 * Rates the enemies a bot remembers without ever competing for control: the urgency is 0 on every
 * path and no pattern is attached. The result is kept per bot in m_value and m_targets instead,
 * and is passed on through addDamageB. A full pass rescores the enemies and stores the outcome; a
 * light pass reports the stored value again while the target still has a record. computeUrgency
 * grows both arrays before fullUpdate takes references into them.
 */
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIBotBehaviourPattern/BBFireUnarmed.h"

#include <algorithm>
#include <new>

#include "AI/AIObject.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

constexpr const char* c_unarmedSource = "AIBotBehaviourPattern\\BBFireUnarmed";
using pattern::c_noTarget;

// What a unit and its secondary objects pose against the bot's type: their
// summed strengths and their weighted value as a target.
void unitValue(const Information& enemy, int32_t side, int32_t ownType, float factor, float& strength, float& value)
{
    // The weight comes from the unit itself and is applied to its secondary objects as well,
    // whatever their own type.
    const float weight = pattern::combatStrengthWeight(AI::combatStrengthType(enemy));
    auto add = [&](const Information& part) {
        // Both sums are added to and not reset, so the caller must start them at 0. With weight
        // and factor 1, a unit of strength 2 and temperature 3 carrying one of strength 1 and
        // temperature 3 gives strength 3 and value 9.
        const float against = AI::battleStrengthAgainst(part, ownType);
        strength += against;
        value += (against + part.getBasicTemp()) * weight * factor;
    };
    add(enemy);
    int32_t iterator = 0;
    // A handle of -1 ends the walk; a secondary object without a record is skipped and does not
    // stop it.
    for (int32_t handle = AI::getFirstSecondaryInfo(enemy, iterator, side); handle != -1;
         handle = AI::getNextSecondaryInfo(enemy, iterator, side))
        if (Information* part = pattern::targetRecordOf(uint32_t(handle)))
            add(*part);
}

} // namespace

// Passes no pattern, bit positions, curve or modifiers to the base, so code that uses this
// behaviour must cope with a null pattern.
BBFireUnarmed::BBFireUnarmed(int32_t id, int32_t level)
    : BotBehaviour("BBFireUnarmed", BIIdOnly, id, level, nullptr, {}, nullptr, nullptr)
{
}

float BBFireUnarmed::getValue(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_value.size() ? m_value[size_t(bot)] : 0.0f;
}

uint32_t BBFireUnarmed::getTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_targets.size() ? m_targets[size_t(bot)] : c_noTarget;
}

BotMain* BBFireUnarmed::botAt(int32_t index) const
{
    IBotManager* manager = IBotManager::getInstance();
    return dynamic_cast<BotMain*>(manager != nullptr ? manager->getBotOrNull(uint32_t(index)) : nullptr);
}

uint32_t BBFireUnarmed::equipmentOf(const BotMain& bot) const { return bot.getCurrentEquipment(); }

float BBFireUnarmed::computeUrgency(int32_t index, bool full, float weight)
{
    if (index < 0)
        return 0.0f;
    if (m_value.size() <= size_t(index)) {
        m_value.resize(size_t(index) + 1, 0.0f);
        m_targets.resize(size_t(index) + 1, c_noTarget);
    }
    // Set before the first exit that follows, so no later path can leave an old urgency behind.
    setUrgency(index, 0.0f);
    BotMain* bot = botAt(index);
    if (bot == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_unarmedSource, __LINE__, "pRawBot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
        m_value[size_t(index)] = 0.0f;
        return 0.0f;
    }
    if (full) {
        fullUpdate(*bot, index, weight);
        return 0.0f;
    }
    // While the target's record exists, the value of the last full pass is added again. Once it is
    // gone, value and collision target are cleared and the behaviour becomes reselectable.
    if (pattern::targetRecordOf(m_targets[size_t(index)]) != nullptr) {
        setReselectable(index, false);
        bot->addDamageB(m_value[size_t(index)]);
    } else {
        setReselectable(index, true);
        AI::setCollisionTarget(*bot, c_noTarget);
        m_value[size_t(index)] = 0.0f;
    }
    return 0.0f;
}

void BBFireUnarmed::fullUpdate(BotMain& bot, int32_t index, float weight)
{
    // These references stay valid because nothing in this method resizes the arrays.
    float& value = m_value[size_t(index)];
    uint32_t& target = m_targets[size_t(index)];
    Information* own = pattern::targetRecordOf(equipmentOf(bot));
    if (own == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_unarmedSource, __LINE__, "botEquipment") << "Bot equipment missing";
        value = 0.0f;
        return;
    }
    if (own->getPlugIn(IPIIndexUnit) == nullptr || own->getPlugIn(IPIIndexPhysical) == nullptr) {
        AIObject* object = own->getAIObject();
        kov2::DebugMessage(kov2::DTAssert, c_unarmedSource, __LINE__, "botUnit && botPhysical")
            << "Bot equipment missing necessary plugins: " << (object != nullptr ? object->getObjectTemplateName() : "")
            << " UnitType: " << AI::getUnitVehicleType(*own);
        value = 0.0f;
        return;
    }
    const int32_t ownType = AI::combatStrengthType(*own);
    const int32_t side = own->getOwnerSide();
    const kov2::Vec3 position = own->getPosition();
    // target refers to the stored entry, which the loop overwrites, so the old handle has to be
    // copied first.
    const uint32_t previous = target;
    const float now = AI::aiTimeNow();
    // No strategic area is assigned to bots yet: the area factor stays 1.
    const float areaFactor = 1.0f;
    float best = 0.0f;
    float previousValue = 0.0f;
    bool previousSeen = false;
    SightMemory& memory = bot.getSightMemory();
    for (uint32_t handle : memory.getEnemies()) {
        Information* enemy = pattern::targetRecordOf(handle);
        const SightEntry* entry = memory.find(handle);
        if (enemy == nullptr || entry == nullptr || enemy->getOwnerSide() == side ||
            enemy->getPlugIn(IPIIndexPhysical) == nullptr || AI::isIgnoredTarget(*enemy) || !AI::isAliveTarget(*enemy))
            continue;
        // The floor of 0.5 keeps an enemy at the bot's own position from getting an unbounded
        // score through the division by nearness.
        const float distance = std::max((AI::rememberedPosition(*enemy, *entry) - position).length(), 0.5f);
        if (distance > 250.0f)
            continue;
        // Visible enemies count in full. Hidden ones lose worth with time: half is left after 20
        // seconds and a quarter after 60.
        const float freshness =
            entry->record.outOfSight ? 1.0f / ((now - entry->outOfSightTime) * 0.05f + 1.0f) : 1.0f;
        // The score is divided by this, so worth drops with distance: an enemy at 10 is divided by
        // 3, one at 100 by 30.
        const float nearness = std::max(0.1f, distance * 0.3f);
        float score = 0.0f;
        if ((enemy->getTypes() & (1 << ai::ITTargetTemperature)) != 0) {
            score = enemy->getBasicTemp() * pattern::combatStrengthWeight(AI::combatStrengthType(*enemy)) * areaFactor /
                    nearness * freshness;
        } else {
            // Anything without the target temperature type is treated as a vehicle and must have
            // the unit plug-in and be found for the bot's side, otherwise it is passed over.
            if (enemy->getPlugIn(IPIIndexUnit) == nullptr || !AI::findVehicle(handle, side))
                continue;
            float strength = 0.0f;
            float sum = 0.0f;
            unitValue(*enemy, side, ownType, areaFactor, strength, sum);
            score = sum / nearness * freshness;
            // Bots are made at level 0: a vehicle whose occupants pose no threat counts a third.
            if (0.0f >= strength)
                score *= 0.33f;
        }
        // Noted before the comparison with best, so the old target's score is known even when
        // another enemy leads.
        if (handle == previous) {
            previousValue = score;
            previousSeen = true;
        }
        if (score > best) {
            best = score;
            target = handle;
        }
    }
    const float radio = AI::fireRadioFactor(index);
    if (best > 0.0f) {
        // An old score of 10 holds against a best of 11 but gives way to 13. Clearing previousSeen
        // records the switch, which makes the behaviour reselectable below.
        if (previousSeen && best < 1.2f * previousValue)
            target = previous;
        else
            previousSeen = false;
        if (bot.isOrderedBehaviour(getId()) && bot.acceptsOrders())
            best *= bot.getCurrentBehaviourFactor();
        setReselectable(index, !previousSeen);
        // Uses the best score even when the previous target was kept. The result goes to m_value
        // through the reference and not to the urgency, which stays 0.
        value = AI::curveLookup(best * 2.0f) * radio * weight;
        bot.addDamageB(value);
        return;
    }
    setReselectable(index, !previousSeen);
    AI::setCollisionTarget(bot, c_noTarget);
    value = 0.0f;
}

namespace {

const AI::InstallAtStart s_installFireUnarmed([] {
    AI::installBehaviourClass<BBFireUnarmed>("BBFireUnarmed");
});

} // namespace

} // namespace tovi::tw
