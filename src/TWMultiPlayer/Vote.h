/*
 * Vote: one open-or-closed vote of the game server (the map vote, the
 * server-wide kick vote, one kick vote per team). The server issues it with
 * a duration, a subject and the yes votes it needs, casts each voter's
 * option and ends it when the time is up or the needed yes votes are in:
 *
 *     Vote kick(VTKick);
 *     kick.issue(60.0f, targetId, 0, 1, 6);    // options 0 (yes) and 1 (no)
 *     kick.castVote(voterId, 0);
 *     if (!kick.isRunning() || kick.getCounts()[0] >= kick.getVotesNeeded()) ...
 *
 * Times are on the program clock (io::getTime).
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace tovi::tw {

class Vote {
public:
    explicit Vote(int32_t type = 0) : m_type(type) {}

    void issue(float duration, int32_t subject, int32_t minOption, int32_t maxOption, int32_t votesNeeded);
    // False when not active or the option is out of range; a voter's first
    // vote stands (a later one is ignored but still answers true).
    bool castVote(int32_t voter, int32_t option);
    // The voter's option, -1 when not active or not voted.
    int32_t getVote(int32_t voter) const;
    bool isRunning() const;
    // Votes per option, recounted when stale.
    const std::vector<int32_t>& getCounts();
    // The count of one option, 0 outside the range.
    int32_t getCount(int32_t option);
    void setMajority(float share);
    float getMajority() const { return m_majority; }
    // Ends the vote: neither active nor running.
    void end();
    void cancel();

    bool isActive() const { return m_active; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int32_t getSubject() const { return m_subject; }
    int32_t getType() const { return m_type; }
    int32_t getVotesNeeded() const { return m_votesNeeded; }
    double getEndTime() const { return m_endTime; }
    int32_t getTargetTeam() const { return m_targetTeam; }
    void setTargetTeam(int32_t team) { m_targetTeam = team; }
    // "VTMap", "VTKick", "VTKickTeam" or "(unknown)".
    const char* typeName() const;

private:
    bool m_active = false;
    bool m_enabled = true;
    double m_endTime = -1.0;
    int32_t m_minOption = 0;
    int32_t m_maxOption = 1;
    float m_majority = 0.6f;
    std::map<int32_t, int32_t> m_votes;
    std::vector<int32_t> m_counts;
    bool m_countsValid = false;
    int32_t m_subject = 0;
    int32_t m_type = 0;
    int32_t m_targetTeam = 0;
    int32_t m_votesNeeded = 0;
};

// What the listen server's vote display was given (it only records).
struct ShownVote {
    int32_t status = -1;
    int32_t yes = 0;
    int32_t needed = 0;
};

} // namespace tovi::tw
