/*
 * A bot's selector: the composite urgency generator over the behaviours
 * that serve the bot (entries may be null). Its urgency is the greatest of
 * theirs and it remembers which generator gave it.
 *
 *     UrgencyMerger merger(count, generators);   // the array stays the bot's
 *     merger.commitUrgency(bot);
 *     auto* winner = static_cast<BotBehaviour*>(merger.getSelected());
 */
#pragma once

#include <cstdint>

#include "AIBotBehaviour/UrgencyGenerator.h"

namespace tovi::tw {

class UrgencyMerger final : public UrgencyGenerator {
public:
    UrgencyMerger(int32_t count, UrgencyGenerator* const* generators) : m_count(count), m_generators(generators) {}

    float getUrgency(int32_t bot) const override;
    float getCommittedUrgency(int32_t bot) const override;
    // Commits every generator; the first that reached the greatest urgency
    // above 0 is selected. None above 0 is reported and selects nothing.
    float commitUrgency(int32_t bot) override;
    bool isReselectable(int32_t bot) const override;
    bool hasUrgencyChanged(int32_t bot, float lo, float hi) const override;
    bool wantsReselection(int32_t bot, float lo, float hi) const override;
    UrgencyGenerator* getSelected() override { return m_selected; }
    void resetBot(int32_t bot) override;

    int32_t getGeneratorCount() const { return m_count; }

private:
    int32_t m_count;
    UrgencyGenerator* const* m_generators;
    UrgencyGenerator* m_selected = nullptr;
};

} // namespace tovi::tw
