/*
 * Keeps what each bot makes of a shared behaviour: an initiated flag in the pattern and an urgency
 * record in the behaviour, both in vectors indexed by bot number. Reads and withdraw never grow a
 * vector, and reads answer defaults for an unknown index; storing a value extends it, and negative
 * indices are ignored. Control runs from computeUrgency, which stores the current value, through
 * wantsReselection, which compares it with the committed one, to commitUrgency, which makes it the
 * new reference.
 */
#include "AIBotBehaviour/BotBehaviour.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

bool BotBehaviourPattern::isInitiated(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_initiated.size() && m_initiated[size_t(bot)] != 0;
}

void BotBehaviourPattern::initiate(int32_t bot)
{
    if (bot < 0)
        return;
    if (size_t(bot) >= m_initiated.size())
        m_initiated.resize(size_t(bot) + 1, 0);
    m_initiated[size_t(bot)] = 1;
}

void BotBehaviourPattern::withdraw(int32_t bot)
{
    if (bot >= 0 && size_t(bot) < m_initiated.size())
        m_initiated[size_t(bot)] = 0;
}

BotBehaviour::PerBot* BotBehaviour::entry(int32_t bot)
{
    if (bot < 0)
        return nullptr;
    // Growing may move the entries, so a returned pointer holds only until the next call that
    // extends the vector; the callers here use it at once.
    if (size_t(bot) >= m_perBot.size())
        m_perBot.resize(size_t(bot) + 1, fresh());
    return &m_perBot[size_t(bot)];
}

void BotBehaviour::setFreshState(float urgency, bool reselectable)
{
    m_freshUrgency = urgency;
    m_freshReselectable = reselectable ? 1 : 0;
    // Bots that already have an entry are overwritten too, but their committed urgency stays as it
    // was.
    for (PerBot& e : m_perBot) {
        e.urgency = urgency;
        e.reselectable = m_freshReselectable;
    }
}

float BotBehaviour::getUrgency(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].urgency : fresh().urgency;
}

float BotBehaviour::getCommittedUrgency(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].committed : fresh().committed;
}

bool BotBehaviour::isReselectable(int32_t bot) const
{
    return (bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].reselectable
                                                       : fresh().reselectable) != 0;
}

float BotBehaviour::commitUrgency(int32_t bot)
{
    PerBot* e = entry(bot);
    if (e == nullptr)
        return 0.0f;
    e->committed = e->urgency;
    return e->committed;
}

bool BotBehaviour::hasUrgencyChanged(int32_t bot, float lo, float hi) const
{
    const float u = getUrgency(bot);
    const float c = getCommittedUrgency(bot);
    if (c == 0.0f)
        return u > 0.0f;
    if (u == 0.0f)
        return true;
    // With lo 0.87 and hi 1.15, a committed 2.0 and a current 1.8 give 0.9, no change, while 1.7
    // gives 0.85 and counts as one. Zeros are settled above, so the divisor is never 0.
    const float ratio = u / c;
    return ratio < lo || ratio > hi;
}

bool BotBehaviour::wantsReselection(int32_t bot, float lo, float hi) const
{
    return isReselectable(bot) && hasUrgencyChanged(bot, lo, hi);
}

void BotBehaviour::resetBot(int32_t bot)
{
    if (m_pattern != nullptr)
        m_pattern->withdraw(bot);
    PerBot* e = entry(bot);
    if (e == nullptr)
        return;
    e->urgency = 0.0f;
    // Tiny but not zero, so that the next ordinary urgency lands far above the band: 0.5 / 0.0001
    // is 5000.
    e->committed = 0.0001f;
    e->reselectable = 1;
}

float BotBehaviour::computeUrgency(int32_t bot, bool, float)
{
    setUrgency(bot, 0.0f);
    return 0.0f;
}

void BotBehaviour::setUrgency(int32_t bot, float urgency)
{
    if (PerBot* e = entry(bot))
        e->urgency = urgency;
}

void BotBehaviour::setReselectable(int32_t bot, bool on)
{
    if (PerBot* e = entry(bot))
        e->reselectable = on ? 1 : 0;
}

void BotBehaviour::setCommittedUrgency(int32_t bot, float urgency)
{
    if (PerBot* e = entry(bot))
        e->committed = urgency;
}

BBIdle::BBIdle(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, const UrgencyCurve* curve,
               const float* inhibitors)
    : BotBehaviour("BBIdle", BINoBits, id, level, std::move(pattern), {}, curve, inhibitors)
{
    setFreshState(1.0f, false);
}

float BBIdle::computeUrgency(int32_t bot, bool, float weight)
{
    BotBehaviourPattern* pattern = getPattern();
    // A plain pattern is one whose plan code is not linked: it is initiated all the same.
    auto* idle = dynamic_cast<BBPIdle*>(pattern);
    // A pattern that is no BBPIdle counts as infantry and takes the plain initiate path.
    const int32_t kind = idle != nullptr ? idle->getIdleKind() : BBPIdle::Infantry;
    if (idle != nullptr && kind == BBPIdle::Air)
        idle->initiateWithAltitude(50.0f, bot);
    else if (pattern != nullptr && (kind == BBPIdle::Ground || kind == BBPIdle::Infantry))
        pattern->initiate(bot);
    else if (pattern != nullptr)
        kov2::DebugMessage(kov2::DTAssert, "AIBotBehaviour\\BBIdle", __LINE__, "false") << "Unsupported BBPIdle!";
    setUrgency(bot, weight);
    return weight;
}

void BBIdle::resetBot(int32_t bot) { setUrgency(bot, 1.0f); }

} // namespace tovi::tw
