/*
 * The one limit on what the listing reporters answer to unauthenticated
 * datagrams: a query of a few bytes can ask for kilobytes, and its sender
 * address can be forged. Each answered request takes a token from its
 * source address's bucket (4 a second, at most 8 saved) and from the
 * bucket of all sources (100 a second); without both, the request gets no
 * answer at all.
 *
 *     if (answerLimiter().allow(from.ip)) send(reply);
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace tovi::matchmaking {

class AnswerLimiter {
public:
    static constexpr uint32_t c_perSourceRate = 4;     // answers a second
    static constexpr uint32_t c_perSourceBurst = 8;
    static constexpr uint32_t c_totalRate = 100;
    static constexpr uint32_t c_totalBurst = 100;
    // Sources remembered at most; a full table refuses new ones until old ones refill.
    static constexpr size_t c_maxSources = 4096;

    // Whether an answer to the source may go now (a token is taken when it may).
    bool allow(uint32_t sourceIp);
    // Forgets every source and fills the total bucket.
    void reset();

private:
    struct Bucket {
        uint64_t milliTokens = 0; // thousandths of a token
        uint32_t lastTick = 0;
    };
    static void refill(Bucket& bucket, uint32_t now, uint32_t rate, uint32_t burst);
    void forgetFullBuckets(uint32_t now);

    std::unordered_map<uint32_t, Bucket> m_sources;
    Bucket m_total{uint64_t(c_totalBurst) * 1000, 0};
    bool m_started = false;
};

// The process's limiter, shared by both reporters.
AnswerLimiter& answerLimiter();

} // namespace tovi::matchmaking
