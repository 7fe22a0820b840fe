/*
 * Turns a bot's vehicle damage into an urgency and readies the pattern that plans the way out. On
 * a full update computeUrgency calls measure, which goes from the bot number to the bot, its
 * equipment record and the physical plug-in; a gap in that chain leaves the stored urgency alone.
 * A cheap update only reads back the stored value.
 */
#include "AI/BotBehaviours.h"

#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIUtils/Curves.h"

namespace tovi::tw {

BBBailOut::BBBailOut(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                     const UrgencyCurve* curve, const float* inhibitors)
    : BotBehaviour("BBBailOut", BINoBits, id, level, std::move(pattern), {}, curve, inhibitors)
{
}

bool BBBailOut::measure(int32_t bot, float& health, float& orderFactor) const
{
    IBotManager* manager = IBotManager::getInstance();
    // The sign is tested before the cast, since -1 would wrap to 4294967295.
    Bot* any = manager != nullptr && bot >= 0 ? manager->getBotOrNull(uint32_t(bot)) : nullptr;
    if (any == nullptr || any->getBotType() != Bot::BotMain)
        return false;
    auto* botMain = static_cast<BotMain*>(any);
    Information* info =
        informationManager != nullptr ? informationManager->getInformation(botMain->getCurrentEquipment()) : nullptr;
    const auto* physical =
        info != nullptr ? static_cast<const PhysicalInformation*>(info->getPlugIn(IPIIndexPhysical)) : nullptr;
    if (physical == nullptr)
        return false;
    health = physical->getHealthFraction();
    orderFactor = botMain->isOrderedBehaviour(getId()) && botMain->acceptsOrders()
                      ? botMain->getCurrentBehaviourFactor()
                      : 1.0f;
    return true;
}

float BBBailOut::computeUrgency(int32_t bot, bool full, float weight)
{
    if (full) {
        float health = 1.0f;
        float orderFactor = 1.0f;
        if (measure(bot, health, orderFactor))
            setUrgency(bot, AI::curvePow6(AI::curveSmoothStep(1.0f - health) * orderFactor * 100.0f) * weight);
        // Runs even when measure failed, because BotMain::planOf refuses a pattern that is not
        // initiated.
        if (BotBehaviourPattern* pattern = getPattern())
            pattern->initiate(bot);
    }
    return getUrgency(bot);
}

} // namespace tovi::tw
