/*
 * Gates reports by an active flag per owner and cause, while the count outlives clear: raise,
 * raise, clear, raise answers true, false, true with times 1, 1, 2.
 */
#include "AIUtils/ReportLimiter.h"

namespace tovi::tw {

bool ReportLimiter::raise(int32_t owner, int32_t cause, uint32_t& times)
{
    Entry& entry = m_entries[{owner, cause}];
    if (entry.active) {
        times = entry.times;
        return false;
    }
    entry.active = true;
    times = ++entry.times;
    return true;
}

void ReportLimiter::clear(int32_t owner, int32_t cause)
{
    // Looked up with find, so clearing a cause that was never raised adds no entry.
    auto it = m_entries.find({owner, cause});
    if (it != m_entries.end())
        it->second.active = false;
}

ReportLimiter& AI::reportLimiter()
{
    static ReportLimiter limiter;
    return limiter;
}

} // namespace tovi::tw
