/*
 * The transport server's list of banned addresses. A ban is permanent, lasts
 * for the round, or ends at a time (seconds since the epoch, on the platform's
 * wall clock); it is keyed by the address text as given, which may carry a
 * port and may be a host name, but it matches the address on every port. The
 * short text form (listBans without verbose) is what the game writes into its
 * ban list file; each line's words after the address read back as a duration.
 *
 *     bans.add("1.2.3.4", "600");          // ten minutes; "perm", "round", ":<end time>"
 *     bans.isBanned(sender);               // in the connect check
 *     bans.expire();                       // once a frame: at most 10 entries looked at
 *
 * No lock of its own: the server holds its receive mutex around every call.
 */
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "Engine/IoNetwork/UDPSocket.h"

namespace tovi::kov2::io {

class AddressBanList {
public:
    static constexpr int32_t c_kindTimed = 0;
    static constexpr int32_t c_kindPermanent = 1;
    static constexpr int32_t c_kindRound = 2;
    // Entries one expiry pass looks at.
    static constexpr int c_expiryBatch = 10;

    struct Entry {
        int64_t value = 0; // end time of a timed ban; 0 for the others
        int32_t kind = c_kindTimed;
    };

    AddressBanList() = default;
    AddressBanList(const AddressBanList&) = delete;
    AddressBanList& operator=(const AddressBanList&) = delete;

    // False when the address does not resolve or the duration is refused.
    bool add(const std::string& address, const std::string& duration);
    bool remove(const std::string& address);
    void clear();
    // One line per ban in address order; round bans only in the verbose form.
    void list(std::vector<std::string>& lines, bool verbose) const;
    // Removes timed bans that have run out, among the next c_expiryBatch entries.
    void expire();
    // Whether a ban's address (resolved again now) has the sender's address bytes.
    bool isBanned(const SocketAddress& sender) const;

    const std::map<std::string, Entry>& entries() const { return m_entries; }

    // Reads a duration text at the time now; false for a text with a minus sign.
    static bool parseDuration(const std::string& text, std::time_t now, Entry& entry);

private:
    std::map<std::string, Entry> m_entries;
    std::map<std::string, Entry>::iterator m_expiryPosition = m_entries.end();
};

} // namespace tovi::kov2::io
