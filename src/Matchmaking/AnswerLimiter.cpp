/*
 * Meters answers with token buckets counted in thousandths, where one answer costs 1000. allow()
 * brings the source's bucket and the total up to the current tick, refuses unless both hold a
 * whole token, and only then takes from both, so a refusal costs no tokens. reset() puts the one
 * shared limiter back to its starting state.
 */
#include "Matchmaking/AnswerLimiter.h"

#include <algorithm>

#include "Matchmaking/ListingKit.h"

namespace tovi::matchmaking {

void AnswerLimiter::refill(Bucket& bucket, uint32_t now, uint32_t rate, uint32_t burst)
{
    // Ticks wrap at 32 bits; the difference is right across the wrap.
    const uint64_t elapsed = uint32_t(now - bucket.lastTick);
    // With ticks in milliseconds, 4 tokens a second are 4 thousandths a tick, so 250 ticks earn
    // one answer.
    bucket.milliTokens = std::min<uint64_t>(uint64_t(burst) * 1000, bucket.milliTokens + elapsed * rate);
    bucket.lastTick = now;
}

void AnswerLimiter::forgetFullBuckets(uint32_t now)
{
    // A full bucket equals the one a new source would get, so dropping it loses nothing.
    for (auto i = m_sources.begin(); i != m_sources.end();) {
        refill(i->second, now, c_perSourceRate, c_perSourceBurst);
        if (i->second.milliTokens >= uint64_t(c_perSourceBurst) * 1000)
            i = m_sources.erase(i);
        else
            ++i;
    }
}

bool AnswerLimiter::allow(uint32_t sourceIp)
{
    const uint32_t now = kitTicks();
    if (!m_started) {
        m_total.lastTick = now;
        m_started = true;
    }
    refill(m_total, now, c_totalRate, c_totalBurst);
    auto found = m_sources.find(sourceIp);
    if (found == m_sources.end()) {
        if (m_sources.size() >= c_maxSources)
            forgetFullBuckets(now);
        if (m_sources.size() >= c_maxSources)
            return false;
        found = m_sources.emplace(sourceIp, Bucket{uint64_t(c_perSourceBurst) * 1000, now}).first;
    }
    refill(found->second, now, c_perSourceRate, c_perSourceBurst);
    if (found->second.milliTokens < 1000 || m_total.milliTokens < 1000)
        return false;
    found->second.milliTokens -= 1000;
    m_total.milliTokens -= 1000;
    return true;
}

void AnswerLimiter::reset()
{
    m_sources.clear();
    m_total = Bucket{uint64_t(c_totalBurst) * 1000, 0};
    m_started = false;
}

AnswerLimiter& answerLimiter()
{
    static AnswerLimiter s_limiter;
    return s_limiter;
}

} // namespace tovi::matchmaking
