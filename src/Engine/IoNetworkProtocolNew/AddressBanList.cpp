/*
 * Turns duration texts into ban entries, keeps them in a map sorted by address text, and tests
 * senders against them. add resolves the address only to refuse a bad one and stores the text
 * itself, so isBanned resolves the stored texts again when asked. expire walks the map a few
 * entries per call through m_expiryPosition, which has to point into the map or at its end; add,
 * remove and clear therefore set it anew after changing the map.
 */
#include "Engine/IoNetworkProtocolNew/AddressBanList.h"

#include <algorithm>
#include <limits>

#include "Platform/PlatformTime.h"

namespace tovi::kov2::io {

namespace {

// The C library's reading of a leading integer: blanks, a plus sign, digits;
// 0 without digits. Large values stop at the top of the range.
int64_t leadingNumber(const std::string& text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    int64_t value = 0;
    constexpr int64_t c_limit = std::numeric_limits<int32_t>::max();
    // The cap is applied after each digit, so value * 10 stays far inside 64 bits however long the
    // text is: "99999999999" gives 2147483647.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(c_limit, value * 10 + (text[at] - '0'));
    return value;
}

} // namespace

bool AddressBanList::parseDuration(const std::string& text, std::time_t now, Entry& entry)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (lower.empty() || lower == "perm") {
        entry = Entry{0, c_kindPermanent};
        return true;
    }
    if (lower == "round") {
        entry = Entry{0, c_kindRound};
        return true;
    }
    if (lower.find('-') != std::string::npos)
        return false;
    // With now at 1000, "600" ends at 1600 and ":600" at 600. A word without digits, such as
    // "abc", reads as 0 seconds and ends at now.
    if (lower[0] == ':')
        entry = Entry{leadingNumber(lower, 1), c_kindTimed};
    else
        entry = Entry{leadingNumber(lower, 0) + int64_t(now), c_kindTimed};
    return true;
}

bool AddressBanList::add(const std::string& address, const std::string& duration)
{
    SocketAddress resolved;
    if (UDPSocket::resolve(address, resolved) != UDPSocket::c_resolveOk)
        return false;
    Entry entry;
    if (!parseDuration(duration, platform::wallClock(), entry))
        return false;
    m_entries[address] = entry;
    m_expiryPosition = m_entries.begin();
    return true;
}

bool AddressBanList::remove(const std::string& address)
{
    auto found = m_entries.find(address);
    if (found == m_entries.end())
        return false;
    m_entries.erase(found);
    // The erased entry may be the one the cursor stood on, so the expiry walk starts again from
    // the front.
    m_expiryPosition = m_entries.begin();
    return true;
}

void AddressBanList::clear()
{
    m_entries.clear();
    m_expiryPosition = m_entries.end();
}

void AddressBanList::list(std::vector<std::string>& lines, bool verbose) const
{
    lines.clear();
    const int64_t now = int64_t(platform::wallClock());
    for (const auto& [address, entry] : m_entries) {
        switch (entry.kind) {
        case c_kindTimed:
            lines.push_back(verbose ? "IP: " + address + " Time Left: " + std::to_string(entry.value - now)
                                    : address + " :" + std::to_string(entry.value));
            break;
        case c_kindPermanent:
            lines.push_back(verbose ? "IP: " + address + " Perm" : address + " Perm");
            break;
        default:
            if (verbose)
                lines.push_back("IP: " + address + " Round");
            break;
        }
    }
}

void AddressBanList::expire()
{
    if (m_entries.empty())
        return;
    const int64_t now = int64_t(platform::wallClock());
    // No more steps than entries, so one pass looks at none twice and never dereferences the end
    // of an emptied map: with 3 timed bans run out, 3 steps erase all three and the loop ends.
    size_t examine = std::min<size_t>(c_expiryBatch, m_entries.size());
    for (size_t i = 0; i < examine; ++i) {
        if (m_expiryPosition == m_entries.end())
            m_expiryPosition = m_entries.begin();
        const Entry& entry = m_expiryPosition->second;
        // A timed entry whose end time is 0, as ":0" gives, does not run out here.
        if (entry.kind == c_kindTimed && entry.value != 0 && entry.value <= now)
            m_expiryPosition = m_entries.erase(m_expiryPosition);
        else
            ++m_expiryPosition;
    }
}

bool AddressBanList::isBanned(const SocketAddress& sender) const
{
    for (const auto& entry : m_entries) {
        SocketAddress banned;
        if (UDPSocket::resolve(entry.first, banned) == UDPSocket::c_resolveOk && UDPSocket::sameIp(banned, sender))
            return true;
    }
    return false;
}

} // namespace tovi::kov2::io
