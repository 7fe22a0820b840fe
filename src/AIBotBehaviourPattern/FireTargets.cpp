/*
 * Answers the small questions the fire behaviours ask about an enemy record, a weapon's rounds and
 * the radio. The target functions read an information record through its plug-ins and give a
 * neutral value (infantry, 0, false) when one is absent, so scoring code can multiply the results
 * without testing them first. The functions keep no state; setCollisionTarget alone changes
 * something, the bot's collision query.
 */
#include "AIBotBehaviourPattern/FireTargets.h"

#include <algorithm>
#include <climits>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"

namespace tovi::tw {

namespace AI {

int32_t combatStrengthType(const Information& info)
{
    AIObject* object = info.getAIObject();
    const auto* physical = object != nullptr ? static_cast<AIObjectPhysical*>(object->getPlugIn(PKPhysical)) : nullptr;
    return physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->getStrType()
                                                                     : int32_t(ai::CSTInfantry);
}

bool isIgnoredTarget(const Information& info)
{
    constexpr int32_t ignored = (1 << ai::ITLowPriority) | (1 << ai::ITVegetation) | (1 << ai::ITNoTemperature);
    return (info.getTypes() & ignored) != 0;
}

bool isAliveTarget(const Information& info)
{
    // A dynamic_cast of a null plug-in gives null, so one test covers both a record without the
    // plug-in and one of another type.
    const auto* physical = dynamic_cast<const PhysicalInformation*>(info.getPlugIn(IPIIndexPhysical));
    return physical != nullptr && physical->getHealthFraction() > 0.0f;
}

kov2::Vec3 rememberedPosition(const Information& info, const SightEntry& entry)
{
    return info.getPlugIn(IPIIndexMobile) != nullptr ? info.getPosition() : entry.worldPosition;
}

float battleStrengthAgainst(const Information& info, int32_t type)
{
    const auto* unit = dynamic_cast<const UnitInformation*>(info.getPlugIn(IPIIndexUnit));
    if (unit == nullptr || type < 0 || size_t(type) >= unit->getBattleStrengths().size())
        return 0.0f;
    return unit->getBattleStrengths()[size_t(type)];
}

int32_t countedRounds(int32_t rounds)
{
    if (rounds == -1)
        return 65536;
    return rounds < 0 ? 0 : rounds;
}

int32_t roundsForFight(const WeaponFireArm& weapon)
{
    const int32_t rounds = weapon.getRounds();
    if (rounds != 0 || weapon.getMagazineCount() <= 1)
        return rounds;
    // The magazine list begins with the empty one in the weapon.
    int64_t spare = 0;
    // Summed in 64 bits and capped, so many large magazines cannot overflow the int32 result. A
    // negative count adds nothing: magazines 0, 30, -1, 30 give 60.
    for (int32_t magazine : weapon.getMagazines())
        spare += std::max(magazine, 0);
    return int32_t(std::min<int64_t>(spare, INT32_MAX));
}

float fireRadioLevel(int32_t kind, int32_t botIndex)
{
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, botIndex) : 0.0f;
}

float fireRadioFactor(int32_t botIndex)
{
    // Levels multiply: fire 0.5, cover-me 0.2 and hold-fire 0 give 1.5 * 1.2 * 1 = 1.8, while a
    // hold-fire level of 1 makes the product 0 whatever the others are.
    return (1.0f + fireRadioLevel(ai::RMLocalFire, botIndex)) * (1.0f + fireRadioLevel(ai::RMLocalCoverMe, botIndex)) *
           (1.0f - fireRadioLevel(ai::RMLocalHoldFire, botIndex));
}

void setCollisionTarget(BotMain& bot, uint32_t target)
{
    // The query keeps the object's id, not the record: the target may die while the bot holds it.
    int32_t objectId = -1;
    // If any link of this chain is missing, the query is still set, with the handle and the id -1.
    if (target != uint32_t(-1) && informationManager != nullptr)
        if (Information* info = informationManager->getInformation(target))
            if (AIObject* object = info->getAIObject())
                if (kov2::world::IObject* game = object->getObject())
                    objectId = game->getId();
    bot.getCollisionQuery().setTarget(target, objectId, aiTimeNow());
}

} // namespace AI

} // namespace tovi::tw
