/*
 * Combines several urgency generators into one by committing them all and remembering the winner.
 * commitUrgency makes the selection that getUrgency, getCommittedUrgency and getSelected then rely
 * on, so until it has run they give 0 or null. The reselection queries ask the generators directly
 * and do not depend on the selection.
 */
#include "AI/UrgencyMerger.h"

#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

float UrgencyMerger::getUrgency(int32_t bot) const
{
    return m_selected != nullptr ? m_selected->getUrgency(bot) : 0.0f;
}

float UrgencyMerger::getCommittedUrgency(int32_t bot) const
{
    return m_selected != nullptr ? m_selected->getCommittedUrgency(bot) : 0.0f;
}

float UrgencyMerger::commitUrgency(int32_t bot)
{
    m_selected = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < m_count; ++i) {
        UrgencyGenerator* g = m_generators[i];
        const float u = g != nullptr ? g->commitUrgency(bot) : 0.0f;
        // Strictly greater, so a tie keeps the earlier generator: 0.5, 0.8, 0.8 selects the
        // second. A null entry counts as 0 and cannot pass this test, which is why g needs no
        // further check below.
        if (u > best) {
            best = u;
            // Takes the generator's own selection rather than g, so a nested merger yields the
            // winner inside it.
            m_selected = g->getSelected();
        }
    }
    // Reported once a coming per bot: a bot without urgency is asked every pass.
    uint32_t times = 0;
    if (m_selected != nullptr)
        AI::reportLimiter().clear(bot, RCNoValidGenerator);
    else if (AI::reportLimiter().raise(bot, RCNoValidGenerator, times))
        kov2::DebugMessage(kov2::DTAssert, "AIBot\\UrgencyMerger", __LINE__, "mpMaxGenerator != 0")
            << "No valid generator, all NULL.";
    return best;
}

bool UrgencyMerger::isReselectable(int32_t bot) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_generators[i] != nullptr && !m_generators[i]->isReselectable(bot))
            return false;
    return true;
}

// True only if every non-null generator reports a change; with no generators it is true as well.
// wantsReselection is the counterpart for which a single generator is enough.
bool UrgencyMerger::hasUrgencyChanged(int32_t bot, float lo, float hi) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_generators[i] != nullptr && !m_generators[i]->hasUrgencyChanged(bot, lo, hi))
            return false;
    return true;
}

bool UrgencyMerger::wantsReselection(int32_t bot, float lo, float hi) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        const UrgencyGenerator* g = m_generators[i];
        if (g != nullptr && (g->hasUrgencyChanged(bot, lo, hi) || g->isReselectable(bot)))
            return true;
    }
    return false;
}

// Passes the reset on to the generators; m_selected stays as the last commitUrgency left it.
void UrgencyMerger::resetBot(int32_t bot)
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_generators[i] != nullptr)
            m_generators[i]->resetBot(bot);
}

} // namespace tovi::tw
