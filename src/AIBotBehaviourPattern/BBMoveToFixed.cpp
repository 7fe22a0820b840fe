/*
 * Works out how strongly a bot is drawn to its waypoint and adds that to the bot's first damage
 * accumulator, while the urgency it stores and returns stays zero. A full update takes the
 * waypoint's urgency afresh, scales it by radio, order and weight, and keeps the result per bot; a
 * cheap update feeds the kept result again.
 */
#include "AIBotBehaviourPattern/BBMoveToFixed.h"

#include <new>

#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/InstallAtStart.h"

namespace tovi::tw {

namespace {

float fixedRadioLevel(int32_t kind, int32_t bot)
{
    // Without a radio the level reads 0, which leaves all three radio factors of computeUrgency at
    // 1.
    const AIRadio* radio = AIRadio::getInstance();
    return radio != nullptr ? radio->getMessageLevel(kind, bot) : 0.0f;
}

} // namespace

BBMoveToFixed::BBMoveToFixed(int32_t id, int32_t level)
    : BotBehaviour("BBMoveToFixed", BIIdOnly, id, level, nullptr, {}, nullptr, nullptr)
{
}

float BBMoveToFixed::getValue(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_value.size() ? m_value[size_t(bot)] : 0.0f;
}

float BBMoveToFixed::computeUrgency(int32_t botIndex, bool full, float weight)
{
    if (botIndex < 0)
        return 0.0f;
    if (m_value.size() <= size_t(botIndex))
        m_value.resize(size_t(botIndex) + 1, 0.0f);
    // The reference is taken after the resize, which may move the storage. New entries start at 0,
    // so a cheap update before the first full one feeds 0.
    float& value = m_value[size_t(botIndex)];
    IBotManager* manager = IBotManager::getInstance();
    auto* bot = dynamic_cast<BotMain*>(manager != nullptr ? manager->getBotOrNull(uint32_t(botIndex)) : nullptr);
    setUrgency(botIndex, 0.0f);
    if (!full) {
        setReselectable(botIndex, false);
        if (bot != nullptr)
            bot->addDamageA(value);
        return 0.0f;
    }
    // With go at 0.5 and the others at 0 the product is 1.5; hold position or wait at 1 makes it
    // 0, so the value is not fed at all.
    const float radio = (1.0f + fixedRadioLevel(ai::RMLocalGo, botIndex)) *
                        (1.0f - fixedRadioLevel(ai::RMLocalHoldPosition, botIndex)) *
                        (1.0f - fixedRadioLevel(ai::RMLocalWait, botIndex));
    // No strategic assignment names the bot's area yet, so its areas always
    // differ and the waypoint's urgency is taken afresh.
    Waypoint* waypoint = bot != nullptr ? bot->getWaypoint() : nullptr;
    Information* info =
        bot != nullptr && informationManager != nullptr ? informationManager->getInformation(bot->getCurrentEquipment())
                                                        : nullptr;
    if (waypoint != nullptr && info != nullptr) {
        float arrival = 0.0f;
        if (BotPathPlanner* planner = bot->getPathPlanner())
            arrival = planner->getArrivalRadius();
        value = waypoint->getUrgency(info->getPosition(), arrival);
    }
    if (bot != nullptr && bot->isOrderedBehaviour(getId()) && bot->acceptsOrders())
        value *= bot->getCurrentBehaviourFactor();
    value = radio * weight * value;
    // Written as a negation so that a value that is not a number is turned away as well.
    if (!(value > 0.0f) || bot == nullptr) {
        setReselectable(botIndex, false);
        return 0.0f;
    }
    setReselectable(botIndex, waypoint != nullptr && waypoint->isChanged() != 0);
    bot->addDamageA(value);
    return 0.0f;
}

namespace {

const AI::InstallAtStart s_installMoveToFixed([] {
    AI::installBehaviourClass<BBMoveToFixed>("BBMoveToFixed");
});

} // namespace

} // namespace tovi::tw
