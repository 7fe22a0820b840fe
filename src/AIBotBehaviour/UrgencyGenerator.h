/*
 * What a bot's selector asks of anything that yields a per-bot urgency: one
 * behaviour, or a merger over several. Bots are named by their index in the
 * bot manager's roster, so that one behaviour serves every bot.
 *
 *     if (selector.wantsReselection(bot, 0.87f, 1.15f))
 *         selector.commitUrgency(bot);
 *     UrgencyGenerator* winner = selector.getSelected();
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

class UrgencyGenerator {
public:
    virtual ~UrgencyGenerator() = default;

    // The urgency last computed for the bot.
    virtual float getUrgency(int32_t bot) const = 0;
    // The urgency committed at the bot's last choice.
    virtual float getCommittedUrgency(int32_t bot) const = 0;
    // Commits the current urgency and returns it.
    virtual float commitUrgency(int32_t bot) = 0;
    virtual bool isReselectable(int32_t bot) const = 0;
    // True when the urgency left the band [lo, hi] around the committed one.
    virtual bool hasUrgencyChanged(int32_t bot, float lo, float hi) const = 0;
    virtual bool wantsReselection(int32_t bot, float lo, float hi) const = 0;
    // The generator that won the last commit; a behaviour answers itself.
    virtual UrgencyGenerator* getSelected() = 0;
    virtual void resetBot(int32_t bot) = 0;
};

} // namespace tovi::tw
