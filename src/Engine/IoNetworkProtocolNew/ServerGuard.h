/*
 * What the transport server allows outside peers to make it do, beyond the
 * design's own checks: info replies are rationed (a 7-byte request costs a
 * 136-byte reply, so unrationed the server would amplify a spoofed flood),
 * and wrong passwords are limited per address. Anybody can put any source
 * address on a datagram, so wrong passwords alone never silence an address:
 * after five within a minute, requests from it must first prove they read
 * the server's answers (the handshake's proof value) before their password is
 * judged, and one wrong password from a peer that proved its address then
 * silences the address for a while. Passwords are compared in constant time
 * over their whole field.
 *
 *     if (guard.allowInfoReply(sender.ip, now)) send the reply;
 *     if (guard.isBlocked(sender.ip, now)) drop the request;
 *     if (guard.needsProof(sender.ip, now)) judge the password after the proof;
 *     else if (wrong password && guard.recordWrongPassword(sender.ip, now)) warn once;
 *     after the proof: if (wrong password && guard.recordProvenWrongPassword(sender.ip, now)) warn once;
 *
 * While the server is full every handshake it takes pushes an idle
 * connection out, so then handshakes are rationed too: each address block
 * (/24) earns room at a steady pace of its own (two at once, then one every
 * two seconds), and the server as a whole at a pace no few dozen blocks
 * reach. A churn thus spends its own blocks' room, never that of a block it
 * does not use. How busy a block has been also tells which idle connection
 * makes room: one of the busiest block's.
 *
 *     guard.noteConnectRequest(sender.ip, now);   // every request of a new address
 *     if (full && guard.allowHandshakeWhileFull(sender.ip, now)) make room;
 *
 * Times are the server's 32-bit transport milliseconds. No lock: the server
 * calls it under its receive mutex. Its tables are bounded, whatever the
 * number of addresses a flood claims to come from.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "Engine/IoNetworkProtocolNew/TransportPackets.h"

namespace tovi::kov2::io {

// Uses counted per key and in all over a fixed window: a key past its share
// or a window past its total says no. Its table holds at most the total.
class RationWindow {
public:
    RationWindow(uint32_t window, uint32_t perKey, uint32_t total)
        : m_window(window), m_perKey(perKey), m_total(total)
    {
    }
    // Whether the key may have one more use now; counts it when it may.
    bool allow(uint32_t key, uint32_t now);

private:
    uint32_t m_window, m_perKey, m_total;
    uint32_t m_start = 0;
    bool m_open = false;
    uint32_t m_used = 0;
    std::map<uint32_t, uint32_t> m_uses;
};

// Count uses a period, refilled steadily, up to burst uses at once (count
// when not given); full at the start.
class TokenBucket {
public:
    TokenBucket(uint32_t period, uint32_t count, uint32_t now, uint32_t burst = 0)
        : m_period(period), m_count(count), m_full(uint64_t(burst != 0 ? burst : count) * period), m_level(m_full),
          m_last(now)
    {
    }
    // Refills for the time since the last look; whether a use is there.
    bool ready(uint32_t now);
    // Takes a use that ready() found.
    void take() { m_level -= m_period; }
    // Whether it would be full now: it then tells nothing a new one would not.
    bool full(uint32_t now) const;

private:
    uint64_t levelAt(uint32_t now) const;

    uint32_t m_period, m_count;
    uint64_t m_full;
    uint64_t m_level; // periodths of a use
    uint32_t m_last;
};

// Events per key over the last one to two half-windows (a count for the
// current half and one for the one before). At most c_maxKeys keys: a full
// table lets go of the quarter with the fewest events, so a spray of keys
// that ask once each cannot wipe out the counts of the keys that ask often.
class ActivityCounter {
public:
    static constexpr size_t c_maxKeys = 1024;

    explicit ActivityCounter(uint32_t halfWindow) : m_halfWindow(halfWindow) {}
    void note(uint32_t key, uint32_t now);
    uint32_t recent(uint32_t key, uint32_t now) const;
    size_t size() const { return m_counts.size(); }

private:
    struct Counts {
        uint32_t start = 0; // when the current half began
        uint32_t current = 0;
        uint32_t previous = 0;
    };
    uint32_t recentOf(const Counts& counts, uint32_t now) const;
    void makeRoom(uint32_t now);

    uint32_t m_halfWindow;
    std::map<uint32_t, Counts> m_counts;
};

class ServerGuard {
public:
    static constexpr uint32_t c_infoWindow = 1000;
    static constexpr uint32_t c_infoRepliesPerAddress = 4;
    static constexpr uint32_t c_infoRepliesTotal = 100;
    static constexpr uint32_t c_wrongPasswordsAllowed = 5;
    static constexpr uint32_t c_wrongPasswordWindow = 60000;
    static constexpr uint32_t c_blockTime = 30000;
    // While full: a block makes room for this many newcomers at once, and
    // as many again in each period; the server for so many a second, and
    // up to a few seconds' worth at once (the first burst of a churn's blocks).
    static constexpr uint32_t c_fullHandshakesPerBlock = 2;
    static constexpr uint32_t c_fullBlockPeriod = 4000;
    static constexpr uint32_t c_fullHandshakesPerSecond = 64;
    static constexpr uint32_t c_fullHandshakesBurst = 256;
    static constexpr size_t c_maxTrackedBlocks = 1024;
    // A block's connect requests count for 15 to 30 s.
    static constexpr uint32_t c_activityHalfWindow = 15000;
    // Addresses with wrong passwords kept track of at most.
    static constexpr size_t c_maxTrackedAddresses = 1024;

    // The address block (/24) of an address, in host order.
    static uint32_t blockOf(uint32_t ip) { return ip >> 8; }

    bool allowInfoReply(uint32_t ip, uint32_t now);
    // Counts a connect request from an address that holds no connection yet.
    void noteConnectRequest(uint32_t ip, uint32_t now) { m_blockActivity.note(blockOf(ip), now); }
    // The connect requests noted lately from the address's block.
    uint32_t recentRequestsOfBlock(uint32_t ip, uint32_t now) const
    {
        return m_blockActivity.recent(blockOf(ip), now);
    }
    // Whether a handshake from the address may make room in a full server now;
    // counts it when it may.
    bool allowHandshakeWhileFull(uint32_t ip, uint32_t now);
    // Whether connect requests from the address go unanswered now.
    bool isBlocked(uint32_t ip, uint32_t now);
    // Counts a wrong password of an unproven request; true when the address starts needing proof.
    bool recordWrongPassword(uint32_t ip, uint32_t now);
    // Whether the address's requests must prove it before their password is judged.
    bool needsProof(uint32_t ip, uint32_t now);
    // A wrong password from a peer that proved its address: silence; true when it starts it.
    bool recordProvenWrongPassword(uint32_t ip, uint32_t now);
    size_t getTrackedAddresses() const { return m_failures.size(); }
    size_t getTrackedBlocks() const { return m_blockRoom.size(); }

private:
    struct Failures {
        std::array<uint32_t, c_wrongPasswordsAllowed> times{};
        uint32_t count = 0; // wrong passwords recorded, at most the array's size
        uint32_t next = 0;  // where the next time goes
        uint32_t lastTime = 0;
        bool blocked = false;
        uint32_t blockStart = 0;
    };
    void makeRoom(uint32_t now);
    static bool isSuspect(const Failures& failures, uint32_t now);
    // The block's room; null when the table is full of blocks that spent some.
    TokenBucket* blockRoom(uint32_t block, uint32_t now);

    RationWindow m_infoReplies{c_infoWindow, c_infoRepliesPerAddress, c_infoRepliesTotal};
    std::map<uint32_t, TokenBucket> m_blockRoom; // by /24 block
    TokenBucket m_serverRoom{1000, c_fullHandshakesPerSecond, 0, c_fullHandshakesBurst};
    ActivityCounter m_blockActivity{c_activityHalfWindow};
    std::map<uint32_t, Failures> m_failures;
};

// A password as the request's 64-byte field holds it: the text, then zeros.
// A text longer than the field does not fit and never matches.
using PasswordField = std::array<uint8_t, c_passwordFieldSize>;
bool makePasswordField(std::string_view text, PasswordField& field);
// The request's field read as its text up to the first zero, zero-filled after it.
PasswordField readPasswordField(const uint8_t* field);
// Compares every byte whatever the first difference, so the time taken tells nothing.
bool sameSecret(const uint8_t* a, const uint8_t* b, size_t size);

} // namespace tovi::kov2::io
