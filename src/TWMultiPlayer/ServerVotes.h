/*
 * ServerVotes: the game server's votes (map, kick, team kick) and its queue
 * of kicks. Every request is a yes for its subject; a vote passes at the
 * first update after its needed yes votes are in, or fails when its time
 * runs out. It reaches the players, the connections and the messages
 * through its host.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/World/IGameAdministration.h"
#include "TWMultiPlayer/PeriodTimer.h"
#include "TWMultiPlayer/Vote.h"

namespace tovi::tw {

class GEVote;
class ServerHost;

class ServerVotes {
public:
    static constexpr double c_minSecondsBetweenVotes = 180.0;
    // The reason a kicked player's connection closes with.
    static constexpr int32_t c_closeKicked = 21;
    static constexpr float c_voteDisplayPeriod = 0.2f;

    // A ban puts the address on the administration's ban list; the game
    // server sets the hook once, at its construction.
    struct Hooks {
        std::function<void(const std::string& address, const std::string& duration)> banAddress;
    };

    explicit ServerVotes(ServerHost& host) : m_host(host) {}
    ServerVotes(const ServerVotes&) = delete;
    ServerVotes& operator=(const ServerVotes&) = delete;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // A vote request (every request is a yes, option 0): a client's GEVote
    // for its own player (team 0: the caster's team) or the local player's.
    // Refusals go to the caster as server messages. True when the vote took the option.
    bool castVote(int32_t type, int32_t casterId, int32_t subject, int32_t option, int32_t team);
    // Once a server frame: the map vote, the kick vote, the kick votes of teams 1 and 2.
    void updateVotes();
    void voteUpdate(Vote& vote);
    // A destroyed player's kick votes end.
    void cancelVotesOf(int32_t playerId);
    // The map vote, the kick vote, the kick vote of team 1 or 2; null for anything else.
    Vote* findVote(int32_t type, int32_t team);
    float getVotingTime() const { return m_votingTime; }
    void setVotingTime(float seconds) { m_votingTime = seconds; }
    const std::array<uint8_t, 256>& getMapVoteTally() const { return m_mapVoteTally; }
    int32_t getVotesShown() const { return m_votesShown; }
    const ShownVote& getLastShownVote() const { return m_lastShownVote; }
    // Queues the player's connection to close at the next game-logic tick.
    void kickPlayer(int32_t playerId);
    // Bans the connection's address for the duration ("Round", seconds, ...), then kicks.
    void banPlayer(int32_t playerId, const std::string& duration);
    // Closes the queued connections with reason 21 and the player's kick reason.
    void processKicks();
    // The map list's entry becomes the next level and runs; an index outside the list changes nothing.
    void changeMap(int32_t mapIndex);
    // The vote display shows its next queued entry on each firing once it exists.
    void advanceVoteDisplay(float seconds)
    {
        if (m_voteDisplayTimer.advance(seconds))
            ++m_voteDisplayCount;
    }
    uint32_t getVoteDisplayCount() const { return m_voteDisplayCount; }

private:
    void refuseVote(int32_t casterId, const std::string& text);
    int32_t eligibleVoters(int32_t type, int32_t team) const;
    void endVoteTargetGone(Vote& vote);
    void showVote(const GEVote& event);

    ServerHost& m_host;
    Hooks m_hooks;
    Vote m_mapVote{kov2::world::VTMap};
    Vote m_kickVote{kov2::world::VTKick};
    // Teams 1 and 2.
    Vote m_teamKickVotes[2] = {Vote{kov2::world::VTKickTeam}, Vote{kov2::world::VTKickTeam}};
    float m_votingTime = 60.0f;
    std::array<uint8_t, 256> m_mapVoteTally{};
    std::vector<int32_t> m_kickList;
    int32_t m_votesShown = 0;
    ShownVote m_lastShownVote;
    PeriodTimer m_voteDisplayTimer{c_voteDisplayPeriod};
    uint32_t m_voteDisplayCount = 0;
};

} // namespace tovi::tw
