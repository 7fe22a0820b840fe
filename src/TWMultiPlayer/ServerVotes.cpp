// The game server's votes (map, kick, team kick) and its queue of kicks.
// Every request is a yes for its subject; a vote passes at the first update
// after its needed yes votes are in, or fails when its time runs out.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "TWMultiPlayer/Vote.h"

namespace tovi::tw {

using namespace kov2;
using world::IPlayer;

namespace {

constexpr const char* c_serverVotesSource = "TWMultiPlayer\\GameServer";

// Vote counts travel as one byte. 300 is sent as 255, where a plain cast would wrap it to 44, and
// a negative count is sent as 0.
uint8_t countByte(int32_t count) { return uint8_t(std::clamp(count, 0, 255)); }

} // namespace

// ---- Vote ----

void Vote::issue(float duration, int32_t subject, int32_t minOption, int32_t maxOption, int32_t votesNeeded)
{
    DebugMessage(DTDebug, c_serverVotesSource, __LINE__) << "Issue vote ";
    m_minOption = minOption;
    m_maxOption = maxOption;
    m_subject = subject;
    m_votesNeeded = votesNeeded;
    // castVote keeps a voter's first entry, so ballots left over from the last vote would shut
    // their voters out of this one.
    m_votes.clear();
    m_countsValid = false;
    m_active = true;
    // A point on the program clock, not a countdown: 60 seconds issued at 100 end at 160.
    m_endTime = io::getTime() + double(duration);
}

// True means that the vote was acceptable, not that it changed anything: a repeated vote also
// returns true. False means that no vote is open or the option is out of range.
bool Vote::castVote(int32_t voter, int32_t option)
{
    if (!m_active || option < m_minOption || option > m_maxOption)
        return false;
    // An existing entry is not overwritten, so the first choice stands. The cached counts are
    // dropped only when a ballot was really added.
    if (m_votes.emplace(voter, option).second)
        m_countsValid = false;
    return true;
}

// -1 stands for no ballot and for no open vote. It cannot be mistaken for a choice, since the
// server issues its votes with options 0 and 1.
int32_t Vote::getVote(int32_t voter) const
{
    if (!m_active)
        return -1;
    auto found = m_votes.find(voter);
    return found != m_votes.end() ? found->second : -1;
}

// Looks at the clock alone. Between running out of time and the next voteUpdate a vote is still
// active but no longer running; end() sets the time to 0, so that an ended vote is neither.
bool Vote::isRunning() const { return io::getTime() < m_endTime; }

const std::vector<int32_t>& Vote::getCounts()
{
    if (!m_countsValid) {
        // One slot for each option, counted from the lowest: options 0 to 1 give two slots.
        // castVote has checked the range of every stored option, so the index below stays inside.
        m_counts.assign(size_t(std::max(m_maxOption - m_minOption + 1, 0)), 0);
        for (const auto& [voter, option] : m_votes)
            ++m_counts[size_t(option - m_minOption)];
        m_countsValid = true;
    }
    return m_counts;
}

int32_t Vote::getCount(int32_t option)
{
    const std::vector<int32_t>& counts = getCounts();
    const int32_t index = option - m_minOption;
    // An option outside the range of the vote counts as 0 instead of reading past the slots.
    return index >= 0 && index < int32_t(counts.size()) ? counts[size_t(index)] : 0;
}

void Vote::setMajority(float share)
{
    DebugMessage(DTLog, c_serverVotesSource, __LINE__) << "vote majority for " << typeName() << " set to " << share;
    m_majority = share;
}

// Ballots, subject and needed votes stay in place, because voteUpdate still reads them for the
// closing event after this call.
void Vote::end()
{
    m_active = false;
    m_endTime = 0.0;
}

void Vote::cancel()
{
    end();
    m_counts.clear();
    m_countsValid = false;
}

const char* Vote::typeName() const
{
    switch (m_type) {
    case world::VTMap:
        return "VTMap";
    case world::VTKick:
        return "VTKick";
    case world::VTKickTeam:
        return "VTKickTeam";
    default:
        return "(unknown)";
    }
}

// ---- the server's votes ----

Vote* ServerVotes::findVote(int32_t type, int32_t team)
{
    switch (type) {
    case world::VTMap:
        return &m_mapVote;
    case world::VTKick:
        return &m_kickVote;
    case world::VTKickTeam:
        // Only teams 1 and 2 vote within their team.
        return team == 1 || team == 2 ? &m_teamKickVotes[team - 1] : nullptr;
    default:
        return nullptr;
    }
}

int32_t ServerVotes::eligibleVoters(int32_t type, int32_t team) const
{
    if (world::playerManager == nullptr)
        return 0;
    int32_t count = 0;
    // A team kick counts only the players of the given team; for the other types the team is
    // ignored and everybody counts.
    for (IPlayer* player : world::playerManager->getPlayers())
        if (type != world::VTKickTeam || teamOfPlayer(player) == team)
            ++count;
    return count;
}

void ServerVotes::refuseVote(int32_t casterId, const std::string& text)
{
    DebugMessage(DTDebug, c_serverVotesSource, __LINE__) << "vote of player " << casterId << " refused: " << text;
    m_host.chat().sendMessageToPlayer(casterId, text);
}

// Checks come first and change nothing, so a refused caster neither starts a vote nor begins his
// waiting time. After them a vote is started if none is running, the ballot is cast, and a counted
// one is announced.
bool ServerVotes::castVote(int32_t type, int32_t casterId, int32_t subject, int32_t option, int32_t team)
{
    IPlayer* caster = m_host.game().getPlayer(casterId);
    TWPlayer* casterGame = TWPlayer::from(caster);
    if (casterGame == nullptr) {
        DebugMessage(DTWarning, c_serverVotesSource, __LINE__) << "caster not found";
        return false;
    }
    // Team 0 stands for the caster's own team.
    if (team == 0)
        team = casterGame->getTeam();
    static const char* const names[] = {"Map Vote", "Kick Vote", "Kick Vote (Team)"};
    // Has to come before the type is used as an index into the names here and into the caster's
    // vote times below.
    if (type < world::VTMap || type > world::VTKickTeam) {
        DebugMessage(DTWarning, c_serverVotesSource, __LINE__) << "Vote error";
        DebugMessage(DTDebug, c_serverVotesSource, __LINE__) << "Unidentified vote type";
        return false;
    }
    const char* name = names[type];
    Vote* vote = findVote(type, team);
    if (vote == nullptr) {
        // A team without a kick vote of its own (spectators, no team): no one there can vote.
        refuseVote(casterId, formatString("%s Failed: Target player not on the same team.", name));
        return false;
    }
    if (!vote->isEnabled()) {
        refuseVote(casterId, formatString("Vote Failed: %s is disabled on server.", name));
        return false;
    }
    // Read once, before a new vote is issued, because the event further down must still tell
    // joining a vote from starting one.
    const bool running = vote->isRunning();
    if (running && vote->getSubject() != subject) {
        refuseVote(casterId, formatString("Vote Failed: %s already in progress.", name));
        return false;
    }
    int32_t targetTeam = 0;
    if (type == world::VTMap) {
        IGameApplication* app = getGameApplication();
        // Without an application the list counts as empty, so every map is refused.
        const int32_t maps = app != nullptr ? int32_t(app->getMapList().size()) : 0;
        if (subject < 0 || subject >= maps) {
            refuseVote(casterId, "Vote Failed: Map id outside Map Cycle");
            return false;
        }
    } else {
        IPlayer* target = m_host.game().getPlayer(subject);
        if (target == nullptr) {
            DebugMessage(DTWarning, c_serverVotesSource, __LINE__) << "player not found";
            refuseVote(casterId, "Vote Failed: Target player not found.");
            return false;
        }
        targetTeam = teamOfPlayer(target);
        const int32_t casterTeam = casterGame->getTeam();
        // The target may change teams while the vote runs. If he was on team 1 at the start and is
        // on team 2 now, casters of both teams pass; a new vote accepts only his present team.
        if (type == world::VTKickTeam &&
            (running ? casterTeam != targetTeam && casterTeam != vote->getTargetTeam() : casterTeam != targetTeam)) {
            refuseVote(casterId, formatString("%s Failed: Target player not on the same team.", name));
            return false;
        }
    }
    const double now = io::getTime();
    if (!running) {
        // -1 (never) or the program clock's time of the caster's last start.
        double& started = casterGame->game().lastVoteTime[type];
        // Only starting a vote is limited; joining a running one is possible at any time. A
        // negative value means that the caster has not started one of this type yet.
        if (started >= 0.0 && now - started < c_minSecondsBetweenVotes) {
            refuseVote(casterId, formatString("Vote Failed: Minimum %d seconds between issuing votes.",
                                              int(c_minSecondsBetweenVotes)));
            return false;
        }
        if (type == world::VTMap)
            m_mapVoteTally.fill(0);
        else
            vote->setTargetTeam(targetTeam);
        // The electorate is counted once, at the start, so players who join or leave later do not
        // move the goal. A majority of 0.6 with 11 players gives 6.6 and needs 7 votes.
        const int32_t eligible = eligibleVoters(type, type == world::VTKickTeam ? targetTeam : 0);
        // The share is a float: 0.6 times 10 lies just above 6, which must stay 6.
        const int32_t needed = int32_t(std::ceil(double(vote->getMajority()) * eligible - 1e-4));
        // Option 0 is yes and option 1 is no, matching the counts read for the events.
        vote->issue(m_votingTime, subject, 0, 1, needed);
        started = now;
    }
    // Must be asked before the ballot is cast; afterwards the caster's own entry would always be
    // found and nothing would be announced.
    const bool counted = vote->getVote(casterId) == -1;
    const bool taken = vote->castVote(casterId, option);
    if (type == world::VTMap)
        ++m_mapVoteTally[size_t(subject) & 0xff];
    // A repeated vote changes nothing: only a counted one is announced.
    if (taken && counted) {
        GEVote event;
        event.m_voteItem = uint8_t(subject);
        event.m_votesYes = countByte(vote->getCount(0));
        event.m_votesNo = countByte(vote->getCount(1));
        event.m_votesNeeded = countByte(vote->getVotesNeeded());
        event.m_voteCaster = uint8_t(casterId);
        event.m_voteType = uint32_t(type);
        // 3 reports a further ballot and 0 a new vote; voteUpdate closes with 2 for passed or 1
        // for failed. The voting time goes out only with the start.
        event.m_voteStatus = running ? 3 : 0;
        event.m_voteTime = running ? 0.0f : m_votingTime;
        IPlayer* local = firstLocalPlayer();
        if (local != nullptr && (type == world::VTMap || teamOfPlayer(local) == team))
            showVote(event);
        m_host.connections().sendEventToAll(event, true);
    }
    return taken;
}

void ServerVotes::voteUpdate(Vote& vote)
{
    if (!vote.isActive())
        return;
    // For kicks the subject is a player id that can vanish while the vote is open; for a map vote
    // it is an index into the map list.
    if (vote.getType() != world::VTMap && m_host.game().getPlayer(vote.getSubject()) == nullptr) {
        endVoteTargetGone(vote);
        return;
    }
    const int32_t yes = vote.getCount(0);
    // Enough yes votes end the vote early; otherwise it stays open until its time is up. No votes
    // are only reported and do not block it.
    if (vote.isRunning() && yes < vote.getVotesNeeded())
        return;
    // Closed before the result goes out, so the next update returns at its first test and the
    // result is announced and carried out once.
    vote.end();
    GEVote event;
    event.m_voteItem = uint8_t(vote.getSubject());
    event.m_votesYes = countByte(yes);
    event.m_votesNo = countByte(vote.getCount(1));
    event.m_voteType = uint32_t(vote.getType());
    const bool passed = yes >= vote.getVotesNeeded();
    event.m_voteStatus = passed ? 2 : 1;
    // After a failure this is the number of votes that were missing: 4 yes votes out of 6 needed
    // send 2.
    event.m_votesNeeded = passed ? 0 : countByte(vote.getVotesNeeded() - yes);
    if (firstLocalPlayer() != nullptr)
        showVote(event);
    m_host.connections().sendEventToAll(event, true);
    // A passed map vote only shows its tally in the map list.
    if (passed && vote.getType() != world::VTMap)
        banPlayer(vote.getSubject(), "Round");
}

void ServerVotes::endVoteTargetGone(Vote& vote)
{
    vote.end();
    m_host.chat().serverMessage("Vote failed: Target not found");
    DebugMessage(DTWarning, c_serverVotesSource, __LINE__) << "player not found";
}

void ServerVotes::updateVotes()
{
    voteUpdate(m_mapVote);
    voteUpdate(m_kickVote);
    voteUpdate(m_teamKickVotes[0]);
    voteUpdate(m_teamKickVotes[1]);
}

// The map vote is left out because its subject is an index: player 3 leaving must not end a vote
// on map 3.
void ServerVotes::cancelVotesOf(int32_t playerId)
{
    // The target left while his vote was open: the voters learn why it ended.
    for (Vote* vote : {&m_kickVote, &m_teamKickVotes[0], &m_teamKickVotes[1]})
        if (vote->isActive() && vote->getSubject() == playerId) {
            endVoteTargetGone(*vote);
            vote->cancel();
        }
}

void ServerVotes::showVote(const GEVote& event)
{
    // The listen server's vote display records what it would show.
    ++m_votesShown;
    m_lastShownVote = {int32_t(event.m_voteStatus), event.m_votesYes, event.m_votesNeeded};
}

// ---- kicks and bans ----

void ServerVotes::kickPlayer(int32_t playerId)
{
    // Only puts the id in the queue. The player stays valid for the rest of the caller's work, and
    // processKicks does the closing.
    if (m_host.connections().getConnection(playerId) != nullptr && m_host.game().getPlayer(playerId) != nullptr)
        m_kickList.push_back(playerId);
}

void ServerVotes::banPlayer(int32_t playerId, const std::string& duration)
{
    if (m_host.connections().getConnection(playerId) == nullptr)
        return;
    std::string address;
    // The text before the last colon is banned, or the whole text if it has no colon. If the
    // address cannot be had, the player is still kicked, only without a ban.
    if (m_host.getNetServer() != nullptr && m_host.getNetServer()->getAddressText(playerId, address)) {
        // The ban holds on every port of the address.
        m_hooks.banAddress(address.substr(0, address.rfind(':')), duration);
    }
    kickPlayer(playerId);
}

void ServerVotes::processKicks()
{
    std::vector<int32_t> list;
    // The queue is emptied before the work starts, so a kick queued meanwhile waits for the next
    // call and cannot disturb the loop.
    list.swap(m_kickList);
    for (int32_t id : list) {
        // The connection may have closed since the kick was queued; such an id is skipped.
        if (m_host.connections().getConnection(id) == nullptr)
            continue;
        std::string reason;
        if (IPlayer* player = m_host.connections().playerOf(id)) {
            m_host.chat().serverMessage(
                formatString("Player %s was kicked from the server.\n", player->getName().c_str()));
            // Copied out before the player is torn down, because the message is still needed for
            // closing the connection afterwards. Without a player it stays empty.
            if (TWPlayer* game = TWPlayer::from(player))
                reason = game->game().kickReason;
            m_host.connections().tearDownPlayer(player);
        }
        DebugMessage(DTWarning, c_serverVotesSource, __LINE__) << "about to kick player with message: \"" << reason << "\"";
        m_host.connections().closeConnection(id, c_closeKicked, reason);
    }
}

void ServerVotes::changeMap(int32_t mapIndex)
{
    IGameApplication* app = getGameApplication();
    // The index is checked again because the map list can have changed since the vote was cast; a
    // stale one is logged and the current level stays.
    if (app == nullptr || mapIndex < 0 || mapIndex >= int32_t(app->getMapList().size())) {
        DebugMessage(DTWarning, c_serverVotesSource, __LINE__) << "Voted map not in maplist anymore!";
        return;
    }
    app->changeLevel(app->getMapList()[size_t(mapIndex)]);
}

} // namespace tovi::tw
