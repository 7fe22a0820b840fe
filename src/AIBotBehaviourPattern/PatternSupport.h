/*
 * What the patterns read of a bot's vehicle when they build a plan: its
 * information record and the plug-ins behind it. Each answer is null or 0
 * where the record or plug-in is missing, so a pattern builds with what
 * there is.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"

namespace tovi::tw::pattern {

// The handle a behaviour keeps for a bot without a target.
inline constexpr uint32_t c_noTarget = 0xffffffffu;

// The record of a target; null for none (c_noTarget) or a handle without one.
inline Information* targetRecordOf(uint32_t handle)
{
    return informationManager != nullptr && handle != c_noTarget ? informationManager->getInformation(handle) : nullptr;
}

// Whether the record is of the type (its bit in the record's types).
inline bool hasType(const Information& info, int32_t type) { return (info.getTypes() & (1 << type)) != 0; }

// The settings' weight of a combat strength type; 1 without settings.
inline float combatStrengthWeight(int32_t type)
{
    IAISettings* settings = IAISettings::getInstance();
    return settings != nullptr ? settings->getCombatStrengthWeight(type) : 1.0f;
}

// The armament as the weapon choice sees it: each slot's weapon and rounds.
inline std::vector<WeaponSlot> slotsOf(const AIObjectArmament& armament)
{
    std::vector<WeaponSlot> slots(armament.getWeaponCount());
    for (size_t j = 0; j < slots.size(); ++j)
        if (const WeaponFireArm* weapon = armament.getWeapon(int32_t(j))) {
            slots[j].weapon = weapon->getTemplate();
            slots[j].rounds = weapon->getRounds();
        }
    return slots;
}

inline Information* equipmentOf(const Bot* bot)
{
    return bot != nullptr && informationManager != nullptr ? informationManager->getInformation(bot->getCurrentEquipment())
                                                           : nullptr;
}

template <class PlugIn>
const PlugIn* plugInOf(const Information* info, int32_t kind)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    return object != nullptr ? static_cast<const PlugIn*>(object->getPlugIn(kind)) : nullptr;
}

// The vehicle's top speed: both speeds of every move.
inline float maxSpeedOf(const Information* info)
{
    const auto* mobile = plugInOf<AIObjectMobile>(info, PKMobile);
    return mobile != nullptr && mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
}

// How fast the vehicle moves now.
inline float currentSpeedOf(const Information* info)
{
    const auto* mobile =
        info != nullptr ? static_cast<const MobileInformation*>(info->getPlugIn(IPIIndexMobile)) : nullptr;
    return mobile != nullptr ? mobile->getSpeed() : 0.0f;
}

inline const AITemplateControlInfo* controlsOf(const Information* info)
{
    const auto* control = plugInOf<AIObjectControlInfo>(info, PKControlInfo);
    return control != nullptr ? control->getTemplate() : nullptr;
}

inline uint64_t driveMaskOf(const Information* info)
{
    const AITemplateControlInfo* controls = controlsOf(info);
    return controls != nullptr ? uint64_t(uint32_t(controls->getDriveControls())) : 0;
}

// Destroys the plan the owner made for the bot, leaving the bot without one,
// and forgets what a main bot owned for it.
inline void dropOwnedPlan(Bot* bot, const void* owner)
{
    if (auto* main = dynamic_cast<BotMain*>(bot))
        main->getOwnedList().clear();
    if (BAPStatement* plan = bot->getPlan()) {
        plan->destroy(owner);
        bot->setPlan(nullptr);
    }
}

// A holder the plan reads, kept alive by the bot's owned list while the plan lives.
template <class T>
BAPValueHolder<T>* keep(BotMain& bot, T value)
{
    auto holder = std::make_shared<BAPValueHolder<T>>();
    holder->value = value;
    bot.getOwnedList().push_back(holder);
    return holder.get();
}

} // namespace tovi::tw::pattern
