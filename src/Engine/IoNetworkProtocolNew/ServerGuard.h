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
 * connection out, so then handshakes are rationed too: per address block
 * (/24) and in all, lest a churn of them push honest joiners out before they
 * ask for a player.
 *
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

class ServerGuard {
public:
    static constexpr uint32_t c_infoWindow = 1000;
    static constexpr uint32_t c_infoRepliesPerAddress = 4;
    static constexpr uint32_t c_infoRepliesTotal = 100;
    static constexpr uint32_t c_wrongPasswordsAllowed = 5;
    static constexpr uint32_t c_wrongPasswordWindow = 60000;
    static constexpr uint32_t c_blockTime = 30000;
    static constexpr uint32_t c_fullWindow = 1000;
    static constexpr uint32_t c_fullHandshakesPerBlock = 2;
    static constexpr uint32_t c_fullHandshakesTotal = 8;
    // Addresses with wrong passwords kept track of at most.
    static constexpr size_t c_maxTrackedAddresses = 1024;

    // The address block (/24) of an address, in host order.
    static uint32_t blockOf(uint32_t ip) { return ip >> 8; }

    bool allowInfoReply(uint32_t ip, uint32_t now);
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

    RationWindow m_infoReplies{c_infoWindow, c_infoRepliesPerAddress, c_infoRepliesTotal};
    RationWindow m_fullHandshakes{c_fullWindow, c_fullHandshakesPerBlock, c_fullHandshakesTotal}; // per /24 block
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
