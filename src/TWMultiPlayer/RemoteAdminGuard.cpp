/*
 * Keeps two sliding records of refused remote commands, one per address and one for the whole
 * server, and derives time-limited blocks from them. The caller asks admit first and reports a
 * refusal through refuse, which feeds the address record only for a wrong password. Time comes
 * solely from the caller's now, which must not run backwards, because old entries are dropped from
 * the front of the queues.
 */
#include "TWMultiPlayer/RemoteAdminGuard.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace tovi::tw {

namespace {

void dropOlderThan(std::deque<double>& times, double oldest)
{
    while (!times.empty() && times.front() < oldest)
        times.pop_front();
}

} // namespace

RemoteAdminGuard::Admission RemoteAdminGuard::admit(const std::string& address, double now) const
{
    const auto found = m_addresses.find(address);
    if (found != m_addresses.end() && now < found->second.blockedUntil)
        return AAddressBlocked;
    // A server block applies only to addresses with a remembered wrong password; one refused for
    // other reasons has no entry in m_addresses and passes.
    if (now < m_serverBlockedUntil && hasFailures(address, now))
        return AServerBlocked;
    return AAdmitted;
}

// Tests the last failure and not the list of times, because failAddress empties that list when it
// blocks the address.
bool RemoteAdminGuard::hasFailures(const std::string& address, double now) const
{
    const auto found = m_addresses.find(address);
    return found != m_addresses.end() &&
           (now < found->second.blockedUntil || now - found->second.last <= c_failureWindow);
}

size_t RemoteAdminGuard::refusingAddresses() const
{
    // The views point into the strings of m_serverRefusals, which must not change while the set
    // lives.
    std::set<std::string_view> addresses;
    for (const Refusal& refusal : m_serverRefusals)
        addresses.insert(refusal.address);
    return addresses.size();
}

bool RemoteAdminGuard::refuse(const std::string& address, double now, bool wrongPassword)
{
    if (wrongPassword)
        failAddress(address, now);
    while (!m_serverRefusals.empty() && m_serverRefusals.front().time < now - c_failureWindow)
        m_serverRefusals.pop_front();
    m_serverRefusals.push_back({now, address});
    // Each address is silenced after five, so the window holds few; the cap is for refusals without a password.
    if (m_serverRefusals.size() > c_maxAddresses * size_t(c_maxAddressFailures))
        m_serverRefusals.pop_front();
    // Both conditions must hold: ten refusals from four addresses block nothing. Clearing the list
    // afterwards means that another server block needs ten new refusals.
    if (int32_t(m_serverRefusals.size()) < c_maxServerRefusals || refusingAddresses() < c_minServerBlockAddresses)
        return false;
    m_serverRefusals.clear();
    m_serverBlockedUntil = now + c_serverBlockSeconds;
    return true;
}

void RemoteAdminGuard::failAddress(const std::string& address, double now)
{
    forgetOldAddresses(now);
    auto found = m_addresses.find(address);
    if (found == m_addresses.end()) {
        // Full of recent failures: the address failing longest ago makes room.
        if (m_addresses.size() >= c_maxAddresses)
            m_addresses.erase(std::min_element(m_addresses.begin(), m_addresses.end(), [](const auto& a, const auto& b) {
                return a.second.last < b.second.last;
            }));
        found = m_addresses.emplace(address, Failures()).first;
    }
    Failures& failures = found->second;
    failures.last = now;
    dropOlderThan(failures.times, now - c_failureWindow);
    failures.times.push_back(now);
    // Failures at 0, 10, 20, 30 and 40 seconds block the address until 70. With the fifth at 61
    // instead, the one at 0 has already been dropped and four remain. The list is cleared so that
    // the address starts with a fresh count after its block.
    if (int32_t(failures.times.size()) >= c_maxAddressFailures) {
        failures.times.clear();
        failures.blockedUntil = now + c_addressBlockSeconds;
    }
}

// An address whose block is over and whose last failure left the window counts for nothing.
void RemoteAdminGuard::forgetOldAddresses(double now)
{
    // Runs only when a new wrong password is counted; until then expired entries stay in the
    // table, and admit disregards them by their times.
    std::erase_if(m_addresses, [now](const auto& entry) {
        return now >= entry.second.blockedUntil && now - entry.second.last > c_failureWindow;
    });
}

} // namespace tovi::tw
