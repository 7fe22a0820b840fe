/*
 * RemoteAdminGuard: how many refused remote commands the game server takes
 * before it stops comparing passwords. An address with five wrong passwords
 * within a minute is silenced for half a minute. A guesser may hold many
 * addresses, so the server as a whole also takes at most ten refused
 * commands a minute once they come from five addresses or more: the last
 * silences for a minute every address that has failures of its own. An
 * address without failures, the admin's, is still heard: a few players
 * cannot shut remote administration for everyone, and a guesser gets one
 * try per fresh address. The game server counts only wrong passwords of
 * joined players, so that a connection without a player costs nothing. An
 * address is forgotten a minute after its last failure and the table holds
 * at most 64 addresses.
 *
 *     if (guard.admit(address, now) != RemoteAdminGuard::AAdmitted) ... refuse
 *     ... on a refusal: if (guard.refuse(address, now, wrongPassword)) log the block once
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace tovi::tw {

class RemoteAdminGuard {
public:
    static constexpr int32_t c_maxAddressFailures = 5;
    static constexpr double c_failureWindow = 60.0;
    static constexpr double c_addressBlockSeconds = 30.0;
    static constexpr int32_t c_maxServerRefusals = 10;
    // Distinct addresses among the refusals that block the server.
    static constexpr size_t c_minServerBlockAddresses = 5;
    static constexpr double c_serverBlockSeconds = 60.0;
    static constexpr size_t c_maxAddresses = 64;

    enum Admission { AAdmitted, AAddressBlocked, AServerBlocked };

    // Whether a command from the address may have its password compared now (times in seconds).
    Admission admit(const std::string& address, double now) const;
    // Counts a refused command against the server and, for a wrong password,
    // against its address. True when it starts a block of the whole server.
    bool refuse(const std::string& address, double now, bool wrongPassword);
    // Addresses with failures remembered.
    size_t getAddressCount() const { return m_addresses.size(); }

private:
    struct Failures {
        std::deque<double> times;
        double blockedUntil = 0.0;
        double last = 0.0; // the latest failure
    };
    struct Refusal {
        double time;
        std::string address;
    };
    void failAddress(const std::string& address, double now);
    void forgetOldAddresses(double now);
    bool hasFailures(const std::string& address, double now) const;
    size_t refusingAddresses() const;

    std::map<std::string, Failures> m_addresses;
    std::deque<Refusal> m_serverRefusals; // of the last minute
    double m_serverBlockedUntil = 0.0;
};

} // namespace tovi::tw
