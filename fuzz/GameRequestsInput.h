// The input of the game requests fuzz target, shared with the seed writer:
//
//   u8 setup: bits 0-1, 2-3, 4-5 the teams of the three players (-1, 0, 1,
//             2); bit 6 the team-kill punish mode; bit 7 remote admin on
//   then records, each:
//     u8 head: bits 0-1 the sending connection (3: the first); bit 2 the
//              record is a pause (the next byte, seconds) instead of an
//              event; bit 3 the remote command carries the right password;
//              bits 4-5 the sender's last team killer (a player, 3: none)
//     u8 size, then the event as a client writes it (type id, fields).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Io/BitStream.h"
#include "TWMultiPlayer/GameEvents.h"

namespace halvo::fuzz {

constexpr const char* c_requestsPassword = "abcdefgh";
constexpr uint8_t c_requestPause = 0x04;
constexpr uint8_t c_requestRightPassword = 0x08;

class GameRequestsInput {
public:
    explicit GameRequestsInput(uint8_t setup) { m_bytes.push_back(char(setup)); }

    GameRequestsInput& event(uint8_t head, tovi::tw::GameEvent& event)
    {
        tovi::kov2::BitStream stream(256);
        event.serialize(stream);
        const std::string bytes(reinterpret_cast<const char*>(stream.getData()), stream.getSizeInBytes());
        m_bytes.push_back(char(head));
        m_bytes.push_back(char(bytes.size()));
        m_bytes += bytes;
        return *this;
    }
    GameRequestsInput& pause(uint8_t connection, uint8_t seconds)
    {
        m_bytes.push_back(char(connection | c_requestPause));
        m_bytes.push_back(char(1));
        m_bytes.push_back(char(seconds));
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Votes of each kind, team-kill responses and remote commands with and without the password.
inline std::vector<std::pair<std::string, std::string>> gameRequestsSeeds()
{
    using namespace tovi::tw;
    auto vote = [](uint32_t type, uint8_t item) {
        GEVote v;
        v.m_voteType = type;
        v.m_voteItem = item;
        return v;
    };
    auto command = [](const std::string& line) {
        GERemoteCommand c;
        copyEventText(c.password, sizeof c.password, "wrong", sizeof c.password - 1);
        copyEventText(c.command, sizeof c.command, line, sizeof c.command - 1);
        return c;
    };
    GEVote kick = vote(1, 2), team = vote(2, 1), map = vote(0, 0), server = vote(3, 0);
    GEPlayerStateCode forgive(2), punish(3), other(1);
    GERemoteCommand kickCommand = command("admin.kickPlayer 1");
    const uint8_t killerIsFirst = 0x00, noKiller = 0x30;
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("kick_votes", GameRequestsInput(0x2a)
                                         .event(0 | noKiller, kick)
                                         .event(1 | noKiller, kick)
                                         .pause(0, 61)
                                         .event(2 | noKiller, kick)
                                         .bytes());
    seeds.emplace_back("team_votes", GameRequestsInput(0x1b)
                                         .event(0 | noKiller, team)
                                         .event(1 | noKiller, team)
                                         .event(2 | noKiller, team)
                                         .event(2 | noKiller, map)
                                         .event(1 | noKiller, server)
                                         .bytes());
    seeds.emplace_back("team_kills", GameRequestsInput(0x2a)
                                         .event(1 | killerIsFirst, forgive)
                                         .event(2 | killerIsFirst, other)
                                         .bytes());
    seeds.emplace_back("punish", GameRequestsInput(0x6a)
                                     .event(1 | killerIsFirst, punish)
                                     .event(2 | killerIsFirst, punish)
                                     .bytes());
    seeds.emplace_back("remote", GameRequestsInput(0xaa)
                                     .event(1 | noKiller, kickCommand)
                                     .event(1 | noKiller | c_requestRightPassword, kickCommand)
                                     .bytes());
    return seeds;
}

} // namespace halvo::fuzz
