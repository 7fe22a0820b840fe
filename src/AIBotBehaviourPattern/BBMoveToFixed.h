/*
 * A behaviour that never wins a bot: it feeds how much the bot wants to
 * travel to its waypoint into the bot's first damage accumulator, which the
 * change-vehicle behaviours read as its transport need. Its urgency stays 0.
 *
 *     aiSettings.setVehicleBehaviour Infantry MoveToFixed BBMoveToFixed
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class BBMoveToFixed final : public BotBehaviour {
public:
    BBMoveToFixed(int32_t id, int32_t level);
    // Always 0; a full update recomputes the bot's value, a cheap one re-feeds it.
    float computeUrgency(int32_t bot, bool full, float weight) override;
    float getValue(int32_t bot) const;

private:
    std::vector<float> m_value;
};

} // namespace tovi::tw
