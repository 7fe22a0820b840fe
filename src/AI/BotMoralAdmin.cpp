/*
 * Maps a bot's morale to a level and, when that level differs from the one the bot holds, draws a
 * personality there and hands its weights and order flag to the bot. The update checks the tables
 * first, because the level lookup indexes the thresholds without a check of its own.
 */
#include "AI/BotMoralAdmin.h"

#include "AI/BotMain.h"

namespace tovi::tw {

int32_t MoraleLevel::choosePersonality(float r)
{
    float sum = 0.0f;
    // Start from the last entry, so that a sum which rounding leaves short of r still yields one.
    // With probabilities 0.3 and 0.7, r = 0.5 passes the first sum and takes index 1.
    m_chosen = int32_t(m_personalities.size()) - 1;
    for (size_t i = 0; i < m_personalities.size(); ++i) {
        sum += m_personalities[i].probability;
        if (r < sum) {
            m_chosen = int32_t(i);
            break;
        }
    }
    return m_chosen;
}

BotMoralAdmin BotMoralAdmin::makeDefault(int32_t behaviourCount)
{
    MoraleLevel::Personality all;
    all.weights.assign(size_t(behaviourCount > 0 ? behaviourCount : 0), 1.0f);
    std::vector<MoraleLevel> levels;
    levels.emplace_back(std::vector<MoraleLevel::Personality>{all});
    return BotMoralAdmin(std::move(levels), {0.0f, 1.0f});
}

bool BotMoralAdmin::isValid() const
{
    if (m_levels.empty() || m_thresholds.size() != m_levels.size() + 1)
        return false;
    return true;
}

int32_t BotMoralAdmin::levelOf(float& morale) const
{
    const size_t n = m_levels.size();
    if (morale < m_thresholds[0])
        return 0;
    for (size_t k = 1; k <= n; ++k)
        if (morale < m_thresholds[k])
            return int32_t(k) - 1;
    morale = m_thresholds[n];
    return int32_t(n) - 1;
}

bool BotMoralAdmin::update(BotMain& bot, float r)
{
    if (!isValid())
        return false;
    float morale = bot.getMorale();
    const int32_t level = levelOf(morale);
    // The lookup may have cut the morale to the top threshold, so it is written back even when the
    // level stays the same.
    bot.setMorale(morale);
    if (level == bot.getMoraleLevel())
        return false;
    MoraleLevel& chosen = m_levels[size_t(level)];
    chosen.choosePersonality(r);
    const std::vector<float>& weights = chosen.getChosenWeights();
    bot.setAcceptsOrders(chosen.getChosenAcceptsOrders());
    bot.setPersonalityWeights(weights.data(), int32_t(weights.size()));
    bot.setMoraleLevel(level);
    return true;
}

} // namespace tovi::tw
