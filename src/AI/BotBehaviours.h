/*
 * Behaviours whose urgency reads the bot's world: BBBailOut wants a bot out
 * of a damaged vehicle, more the worse the damage.
 *
 *     urgency = curvePow6(curveSmoothStep(1 - health) x order factor x 100) x weight
 *
 * A full update measures and initiates the pattern; a cheap one keeps the
 * last urgency.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class BBBailOut : public BotBehaviour {
public:
    BBBailOut(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, const UrgencyCurve* curve,
              const float* inhibitors);

    float computeUrgency(int32_t bot, bool full, float weight) override;

protected:
    // The health fraction of the bot's current equipment and the factor of
    // an order for this behaviour; false when the bot or its equipment's
    // record is missing (the urgency then stays as it was).
    virtual bool measure(int32_t bot, float& health, float& orderFactor) const;
};

} // namespace tovi::tw
