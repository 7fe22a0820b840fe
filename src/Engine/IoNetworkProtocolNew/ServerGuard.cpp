#include "Engine/IoNetworkProtocolNew/ServerGuard.h"

#include <cstring>

namespace tovi::kov2::io {

bool RationWindow::allow(uint32_t key, uint32_t now)
{
    if (!m_open || uint32_t(now - m_start) >= m_window) {
        m_open = true;
        m_start = now;
        m_used = 0;
        m_uses.clear();
    }
    // The key first: a key past its share uses none of the total.
    auto found = m_uses.find(key);
    if ((found != m_uses.end() && found->second >= m_perKey) || m_used >= m_total)
        return false;
    ++m_uses[key];
    ++m_used;
    return true;
}

bool ServerGuard::allowInfoReply(uint32_t ip, uint32_t now) { return m_infoReplies.allow(ip, now); }

bool ServerGuard::allowHandshakeWhileFull(uint32_t ip, uint32_t now) { return m_fullHandshakes.allow(blockOf(ip), now); }

bool ServerGuard::isBlocked(uint32_t ip, uint32_t now)
{
    auto found = m_failures.find(ip);
    if (found == m_failures.end() || !found->second.blocked)
        return false;
    if (uint32_t(now - found->second.blockStart) < c_blockTime)
        return true;
    m_failures.erase(found);
    return false;
}

void ServerGuard::makeRoom(uint32_t now)
{
    for (auto i = m_failures.begin(); i != m_failures.end();) {
        bool stale = i->second.blocked ? uint32_t(now - i->second.blockStart) >= c_blockTime
                                       : uint32_t(now - i->second.lastTime) > c_wrongPasswordWindow;
        i = stale ? m_failures.erase(i) : std::next(i);
    }
    if (m_failures.size() < c_maxTrackedAddresses)
        return;
    auto oldest = m_failures.begin();
    for (auto i = m_failures.begin(); i != m_failures.end(); ++i)
        if (uint32_t(now - i->second.lastTime) > uint32_t(now - oldest->second.lastTime))
            oldest = i;
    m_failures.erase(oldest);
}

bool ServerGuard::recordWrongPassword(uint32_t ip, uint32_t now)
{
    if (m_failures.find(ip) == m_failures.end() && m_failures.size() >= c_maxTrackedAddresses)
        makeRoom(now);
    Failures& failures = m_failures[ip];
    if (failures.blocked)
        return false;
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
    return found != m_failures.end() && !found->second.blocked && isSuspect(found->second, now);
}

bool ServerGuard::recordProvenWrongPassword(uint32_t ip, uint32_t now)
{
    if (m_failures.find(ip) == m_failures.end() && m_failures.size() >= c_maxTrackedAddresses)
        makeRoom(now);
    Failures& failures = m_failures[ip];
    if (failures.blocked)
        return false;
    failures.blocked = true;
    failures.blockStart = now;
    failures.lastTime = now;
    return true;
}

bool makePasswordField(std::string_view text, PasswordField& field)
{
    field.fill(0);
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
        text[i] = uint8_t(field[i] & uint8_t(ended - 1));
    }
    return text;
}

bool sameSecret(const uint8_t* a, const uint8_t* b, size_t size)
{
    volatile uint8_t difference = 0;
    for (size_t i = 0; i < size; ++i)
        difference = uint8_t(difference | (a[i] ^ b[i]));
    return difference == 0;
}

} // namespace tovi::kov2::io
