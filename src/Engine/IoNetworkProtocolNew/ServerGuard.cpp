/*
 * Keeps the server's per-address and per-block limits as small tables keyed by integers, each
 * bounded before a new entry goes in. Nothing runs on a timer: every call brings the current time,
 * and windows, refills and blocks are brought up to date when they are looked at. Ages are
 * unsigned 32-bit differences, so they hold across the clock's wrap. The wrong-password methods
 * share one table, in which an address goes from counted, to needing proof, to blocked, and is
 * dropped once its block has run out.
 */
#include "Engine/IoNetworkProtocolNew/ServerGuard.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

namespace tovi::kov2::io {

bool RationWindow::allow(uint32_t key, uint32_t now)
{
    // m_open makes the first call start a window whatever the clock reads; later windows start at
    // the first call after the old one ends, not on a fixed grid.
    if (!m_open || uint32_t(now - m_start) >= m_window) {
        m_open = true;
        m_start = now;
        m_used = 0;
        m_uses.clear();
    }
    // The key first: a key past its share uses none of the total.
    auto found = m_uses.find(key);
    // Refusals return before anything is inserted or counted, which keeps the table within m_total
    // entries. With 4 per key and 100 in all, a key's fifth use in a window is refused and 96
    // remain for others.
    if ((found != m_uses.end() && found->second >= m_perKey) || m_used >= m_total)
        return false;
    ++m_uses[key];
    ++m_used;
    return true;
}

uint32_t ActivityCounter::recentOf(const Counts& counts, uint32_t now) const
{
    const uint32_t elapsed = now - counts.start;
    if (elapsed >= 2 * m_halfWindow)
        return 0;
    // With a half of 15000 and a start of 0, both counts are summed up to 14999, only the current
    // one counts from 15000 to 29999, and from 30000 the result is 0.
    return elapsed >= m_halfWindow ? counts.current : counts.current + counts.previous;
}

uint32_t ActivityCounter::recent(uint32_t key, uint32_t now) const
{
    auto found = m_counts.find(key);
    return found != m_counts.end() ? recentOf(found->second, now) : 0;
}

void ActivityCounter::makeRoom(uint32_t now)
{
    // A quarter of the table at a time, those with the fewest events: a
    // spray of new keys then costs a pass over the table per quarter of it.
    std::vector<uint32_t> counts;
    counts.reserve(m_counts.size());
    for (const auto& [key, entry] : m_counts)
        counts.push_back(recentOf(entry, now));
    // Needs a non-empty table, which note() ensures by calling only when it is full. For 1024 keys
    // this is index 256, so at most 256 counts lie below the threshold.
    const auto quarter = counts.begin() + std::ptrdiff_t(counts.size() / 4);
    std::nth_element(counts.begin(), quarter, counts.end());
    const uint32_t threshold = *quarter;
    std::erase_if(m_counts, [&](const auto& entry) { return recentOf(entry.second, now) < threshold; });
    // Keys equal to the threshold go only until 768 remain. If all 1024 keys have one event, the
    // pass above removes none and this loop removes the 256 lowest keys.
    for (auto i = m_counts.begin(); i != m_counts.end() && m_counts.size() > c_maxKeys - c_maxKeys / 4;)
        i = recentOf(i->second, now) == threshold ? m_counts.erase(i) : std::next(i);
}

void ActivityCounter::note(uint32_t key, uint32_t now)
{
    // A key already in the table must not push others out, hence the lookup before the size test.
    if (m_counts.find(key) == m_counts.end() && m_counts.size() >= c_maxKeys)
        makeRoom(now);
    auto [found, added] = m_counts.try_emplace(key);
    Counts& counts = found->second;
    if (added) {
        counts.start = now;
    } else if (const uint32_t elapsed = now - counts.start; elapsed >= 2 * m_halfWindow) {
        counts = Counts{now, 0, 0};
    } else if (elapsed >= m_halfWindow) {
        // The start moves by exactly one half, not to now, so the halves keep their grid. Three
        // events from start 0 and a fourth at 20000 give start 15000, previous 3, current 1.
        counts = Counts{counts.start + m_halfWindow, 0, counts.current};
    }
    ++counts.current;
}

bool ServerGuard::allowInfoReply(uint32_t ip, uint32_t now) { return m_infoReplies.allow(ip, now); }

// In periodths of a use, so that refills add up exactly however often one looks.
uint64_t TokenBucket::levelAt(uint32_t now) const
{
    // Each millisecond adds m_count units and a use costs m_period. A block's bucket (period 4000,
    // count 2) holds 8000 units and regains one use in 2000 ms.
    return std::min(m_full, m_level + uint64_t(now - m_last) * m_count);
}

bool TokenBucket::ready(uint32_t now)
{
    // Level and time are stored together, otherwise the same milliseconds would be credited twice.
    // take() subtracts unchecked from an unsigned level, so it may only follow a true result from
    // here.
    m_level = levelAt(now);
    m_last = now;
    return m_level >= m_period;
}

bool TokenBucket::full(uint32_t now) const { return levelAt(now) >= m_full; }

TokenBucket* ServerGuard::blockRoom(uint32_t block, uint32_t now)
{
    auto found = m_blockRoom.find(block);
    if (found != m_blockRoom.end())
        return &found->second;
    // A full bucket behaves just like a newly made one, so dropping it loses no limit. Only blocks
    // that still owe refill time keep their place.
    if (m_blockRoom.size() >= c_maxTrackedBlocks)
        std::erase_if(m_blockRoom, [now](const auto& entry) { return entry.second.full(now); });
    if (m_blockRoom.size() >= c_maxTrackedBlocks)
        return nullptr;
    // The pointer stays valid while other entries of the map come and go, but not past the erasure
    // of its own.
    return &m_blockRoom.try_emplace(block, c_fullBlockPeriod, c_fullHandshakesPerBlock, now).first->second;
}

bool ServerGuard::allowHandshakeWhileFull(uint32_t ip, uint32_t now)
{
    // A block's own pace first: a churn spends its blocks' room and none of
    // another's. Past the table's bound a block has its full room, and the
    // server's pace still holds.
    TokenBucket* block = blockRoom(blockOf(ip), now);
    // Both buckets are asked before either is charged, so a refusal by the server's pace costs the
    // block nothing. A block's third handshake in the same instant stops at its own bucket.
    if ((block != nullptr && !block->ready(now)) || !m_serverRoom.ready(now))
        return false;
    if (block != nullptr)
        block->take();
    m_serverRoom.take();
    return true;
}

bool ServerGuard::isBlocked(uint32_t ip, uint32_t now)
{
    auto found = m_failures.find(ip);
    if (found == m_failures.end() || !found->second.blocked)
        return false;
    if (uint32_t(now - found->second.blockStart) < c_blockTime)
        return true;
    // Erasing the whole entry also forgets the earlier wrong passwords, so the address starts
    // again from zero.
    m_failures.erase(found);
    return false;
}

void ServerGuard::makeRoom(uint32_t now)
{
    for (auto i = m_failures.begin(); i != m_failures.end();) {
        // The strict comparison for unblocked entries matches isSuspect(), which still counts a
        // time exactly c_wrongPasswordWindow old.
        bool stale = i->second.blocked ? uint32_t(now - i->second.blockStart) >= c_blockTime
                                       : uint32_t(now - i->second.lastTime) > c_wrongPasswordWindow;
        i = stale ? m_failures.erase(i) : std::next(i);
    }
    if (m_failures.size() < c_maxTrackedAddresses)
        return;
    // Reached only with a full table, so begin() is a real entry. Ages are compared rather than
    // raw times, which would misorder entries across a clock wrap.
    auto oldest = m_failures.begin();
    for (auto i = m_failures.begin(); i != m_failures.end(); ++i)
        if (uint32_t(now - i->second.lastTime) > uint32_t(now - oldest->second.lastTime))
            oldest = i;
    m_failures.erase(oldest);
}

bool ServerGuard::recordWrongPassword(uint32_t ip, uint32_t now)
{
    // Room is made before the reference below is taken, since makeRoom() erases entries.
    if (m_failures.find(ip) == m_failures.end() && m_failures.size() >= c_maxTrackedAddresses)
        makeRoom(now);
    Failures& failures = m_failures[ip];
    // The block's age is not looked at here; isBlocked() is what lifts an expired block, so it has
    // to be called first.
    if (failures.blocked)
        return false;
    // Comparing the state before and after yields true only on the change. Wrong passwords at 0,
    // 10, 20, 30 and 40 s return true at the fifth; a sixth at 50 s returns false.
    const bool suspectBefore = isSuspect(failures, now);
    failures.times[failures.next] = now;
    failures.next = (failures.next + 1) % c_wrongPasswordsAllowed;
    if (failures.count < c_wrongPasswordsAllowed)
        ++failures.count;
    failures.lastTime = now;
    return !suspectBefore && isSuspect(failures, now);
}

bool ServerGuard::isSuspect(const Failures& failures, uint32_t now)
{
    // With the array full, the next slot holds the oldest of the last five.
    return failures.count >= c_wrongPasswordsAllowed &&
           uint32_t(now - failures.times[failures.next]) <= c_wrongPasswordWindow;
}

bool ServerGuard::needsProof(uint32_t ip, uint32_t now)
{
    auto found = m_failures.find(ip);
    // Nothing has to clear this state: it lapses once the oldest of the last five times is more
    // than 60000 ms back.
    return found != m_failures.end() && !found->second.blocked && isSuspect(found->second, now);
}

bool ServerGuard::recordProvenWrongPassword(uint32_t ip, uint32_t now)
{
    if (m_failures.find(ip) == m_failures.end() && m_failures.size() >= c_maxTrackedAddresses)
        makeRoom(now);
    Failures& failures = m_failures[ip];
    // A further wrong password during a block neither extends it nor reports it again.
    if (failures.blocked)
        return false;
    // One is enough, whatever number of unproven failures came before.
    failures.blocked = true;
    failures.blockStart = now;
    failures.lastTime = now;
    return true;
}

bool makePasswordField(std::string_view text, PasswordField& field)
{
    field.fill(0);
    // A text of exactly the field's size fits, with no zero after it. On false the field is all
    // zeros, so callers must go by the result.
    if (text.size() > field.size())
        return false;
    std::memcpy(field.data(), text.data(), text.size());
    return true;
}

PasswordField readPasswordField(const uint8_t* field)
{
    PasswordField text{};
    uint8_t ended = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ended |= uint8_t(field[i] == 0);
        // ended - 1 is 0xff until the first zero byte and 0 from then on, so the mask keeps or
        // clears bytes without a branch on the password's content.
        text[i] = uint8_t(field[i] & uint8_t(ended - 1));
    }
    return text;
}

bool sameSecret(const uint8_t* a, const uint8_t* b, size_t size)
{
    // volatile obliges the compiler to perform every read and write, so the loop cannot be cut
    // short once a difference is found. A size of 0 compares as equal.
    volatile uint8_t difference = 0;
    for (size_t i = 0; i < size; ++i)
        difference = uint8_t(difference | (a[i] ^ b[i]));
    return difference == 0;
}

} // namespace tovi::kov2::io
