/*
 * A behaviour that never wins a bot: it scores the enemies the bot
 * remembers (within 250 m) as if it could fight them, keeps the best as its
 * target with the same hysteresis as the fire behaviours, and feeds how much
 * the bot wants to fight into its second damage accumulator, which the
 * change-vehicle behaviours read as its combat need. Its urgency stays 0.
 *
 *     aiSettings.setVehicleBehaviour Infantry FireUnarmed BBFireUnarmed
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class BotMain;

class BBFireUnarmed : public BotBehaviour {
public:
    BBFireUnarmed(int32_t id, int32_t level);
    // Always 0; a full update rescores the bot's enemies, a cheap one re-feeds the value.
    float computeUrgency(int32_t bot, bool full, float weight) override;
    float getValue(int32_t bot) const;
    // The best target's information handle; -1 for none.
    uint32_t getTarget(int32_t bot) const;

protected:
    // The bot of the index and the record of its equipment (the player's vehicle).
    virtual BotMain* botAt(int32_t index) const;
    virtual uint32_t equipmentOf(const BotMain& bot) const;

private:
    void fullUpdate(BotMain& bot, int32_t index, float weight);

    std::vector<float> m_value;
    std::vector<uint32_t> m_targets;
};

} // namespace tovi::tw
