/*
 * Morale levels and the personalities a bot draws in them. The thresholds
 * split the morale scale (level k from threshold k up to threshold k + 1);
 * when a bot's morale moves into another level, that level draws one of its
 * personalities by probability and the bot takes its weights and its
 * accepts-orders flag.
 *
 *     BotMoralAdmin admin = BotMoralAdmin::makeDefault(behaviourCount);
 *     admin.update(bot, random.nextFloat());
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tovi::tw {

class BotMain;

class MoraleLevel {
public:
    struct Personality {
        float probability = 1.0f;
        std::vector<float> weights;
        bool acceptsOrders = true;
    };

    explicit MoraleLevel(std::vector<Personality> personalities) : m_personalities(std::move(personalities)) {}

    // The first personality whose summed probability exceeds r; the last without one.
    int32_t choosePersonality(float r);
    const std::vector<float>& getChosenWeights() const { return m_personalities[std::size_t(m_chosen)].weights; }
    bool getChosenAcceptsOrders() const { return m_personalities[std::size_t(m_chosen)].acceptsOrders; }

private:
    std::vector<Personality> m_personalities;
    int32_t m_chosen = 0;
};

class BotMoralAdmin {
public:
    // thresholds holds one more entry than levels, ascending; levels without
    // a personality are refused by isValid.
    BotMoralAdmin(std::vector<MoraleLevel> levels, std::vector<float> thresholds)
        : m_levels(std::move(levels)), m_thresholds(std::move(thresholds))
    {
    }
    // Thresholds 0 and 1, one level with one personality: every weight 1, orders accepted.
    static BotMoralAdmin makeDefault(int32_t behaviourCount);

    bool isValid() const;
    // The level of a morale; a morale not below the top threshold is cut to it.
    int32_t levelOf(float& morale) const;
    // Re-evaluates the bot's level; a new level draws with r in (0, 1] and
    // hands the personality to the bot. True when the level changed.
    bool update(BotMain& bot, float r);

private:
    std::vector<MoraleLevel> m_levels;
    std::vector<float> m_thresholds;
};

} // namespace tovi::tw
