/*
 * Counts scoring events for players and teams, keeps the round's outcome, and copies the team
 * figures and outcome from server to clients. addScore takes an event and raises the scorer's
 * round and game counters and his team's record. For replication, computeChangeMask samples the
 * live values into a ring of snapshots and marks the changed ones, writeState sends the marked
 * values of the newest snapshot, and readState stores and applies them at the other end. All three
 * number the values the same way, through c_teamFields and two outcome indexes. Sampling must come
 * before writing, since writeState doesn't look at live values.
 */
#include "TWScoreSystem/ScoreManager.h"

#include <algorithm>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/World/IGame.h"
#include "TWGame/TWPlayer.h"

namespace tovi::kov2::world {

namespace {

constexpr const char* c_scoreManagerSource = "TWScoreSystem\\ScoreManager";
constexpr int32_t c_roundStateOver = 2;
constexpr int32_t c_roundStateOverRestart = 5;
constexpr int c_teamValues = 11;
// The 3-bit signed field holds -3..3: no result travels as -1.
constexpr int32_t c_noVictoryTypeOnWire = -1;

// A team's replicated values in mask-bit order.
struct TeamField {
    int32_t (TeamScore::*get)() const;
    void (TeamScore::*set)(int32_t);
};
// The position in this table is the wire format: sender and receiver turn a mask bit into a field
// through it, so reordering the rows changes what a bit means.
constexpr TeamField c_teamFields[c_teamValues] = {
    {&TeamScore::getDeaths, &TeamScore::setDeaths},
    {&TeamScore::getKills, &TeamScore::setKills},
    {&TeamScore::getCaptures, &TeamScore::setCaptures},
    {&TeamScore::getDefences, &TeamScore::setDefences},
    {&TeamScore::getObjectives, &TeamScore::setObjectives},
    {&TeamScore::getObjectiveTKs, &TeamScore::setObjectiveTKs},
    {&TeamScore::getAttacks, &TeamScore::setAttacks},
    {&TeamScore::getTKs, &TeamScore::setTKs},
    {&TeamScore::getScore, &TeamScore::setScore},
    {&TeamScore::getTickets, &TeamScore::setTickets},
    {&TeamScore::getRoundsWon, &TeamScore::setRoundsWon},
};

uint32_t widthOf(int index)
{
    return index < 2 * c_teamValues ? ScoreManager::c_teamValueBits : ScoreManager::c_outcomeValueBits;
}

// A value beyond the field's reach goes as the nearest it can carry, not as its low bits.
void writeValue(BitStream& stream, int index, int32_t value)
{
    // Done before the clamp: the limit for 3 bits is 3, so 4 (no result) would otherwise arrive as
    // victory type 3.
    if (index == ScoreManager::c_victoryTypeValue && value == IScoreManager::c_noVictoryType)
        value = c_noVictoryTypeOnWire;
    // 18 bits give 131071 and 3 bits give 3, so a score of 200000 is sent as 131071.
    const int32_t limit = int32_t((1u << (widthOf(index) - 1)) - 1);
    stream.writeSignedInt(std::clamp(value, -limit, limit), widthOf(index));
}

int32_t readValue(BitStream& stream, int index)
{
    int32_t value = stream.readSignedInt(widthOf(index));
    // Negative team figures are real values, such as a score after team kills, so only the victory
    // type is translated back.
    if (index == ScoreManager::c_victoryTypeValue && value < 0)
        return IScoreManager::c_noVictoryType;
    return value;
}

} // namespace

ScoreManager::ScoreManager()
{
    // One manager lives for the run; the newest answers the event log.
    tw::EventLogger::setScoreSource(&m_logSource);
}

ScoreManager::~ScoreManager()
{
    // A newer manager may have taken over as the source; its registration must survive the end of
    // this one.
    if (tw::EventLogger::getScoreSource() == &m_logSource)
        tw::EventLogger::setScoreSource(nullptr);
}

int ScoreManager::release()
{
    // The count starts at 1 for the creator. It is copied to a local because the member is gone
    // after the delete.
    int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

IBase* ScoreManager::queryInterface(uint32_t iid)
{
    if (iid == 1 || iid == IScoreManager::c_iid)
        return static_cast<IScoreManager*>(this);
    if (iid == Networkable::c_iid)
        return static_cast<Networkable*>(this);
    return nullptr;
}

bool ScoreManager::isRoundOver()
{
    // Without a game the round counts as running, so scores and winners are accepted.
    IGame* game = getCurrentGame();
    if (game == nullptr)
        return false;
    int32_t state = game->getGameState();
    return state == c_roundStateOver || state == c_roundStateOverRestart;
}

// Read at the moment of the event: a changed setting affects later events, while points already
// added stay as they are.
int32_t ScoreManager::pointsOf(int32_t type) const
{
    switch (type) {
    case STFlagCapture: return m_capture;
    case STAttack: return m_attack;
    case STDefence: return m_defence;
    case STKill: return m_kill;
    case STDeath:
    case STDeathNoMsg: return m_death;
    case STTK: return m_tk;
    case STObjective: return m_objective;
    case STObjectiveTK: return m_objectiveTK;
    default: return 0;
    }
}

// The player's counter of a type in a record laid out as the team's.
static int32_t* playerCounterOf(tw::PlayerRoundCounters& counters, int32_t type)
{
    switch (type) {
    case STFlagCapture: return &counters.captures;
    case STAttack: return &counters.attacks;
    case STDefence: return &counters.defences;
    case STKill: return &counters.kills;
    case STDeath:
    case STDeathNoMsg: return &counters.deaths;
    case STTK: return &counters.teamKills;
    case STObjective: return &counters.objectives;
    case STObjectiveTK: return &counters.objectiveTeamKills;
    default: return nullptr;
    }
}

// Every check comes before the first increment, so a refused event leaves all records untouched.
// With the default settings a kill adds 1 to the kills and 3 to the score in three places: the
// player's round counters, his game counters and his team.
void ScoreManager::addScore(IPlayer* player, int32_t type)
{
    tw::TWPlayer* scorer = tw::TWPlayer::from(player);
    if (scorer == nullptr)
        return;
    int32_t team = scorer->getTeam();
    if (team != 1 && team != 2)
        return;
    if (isRoundOver())
        return;
    TeamScore& teamScore = m_teams[team - 1];
    int32_t* teamCounter = teamScore.counterOf(type);
    if (teamCounter == nullptr)
        return;
    int32_t points = pointsOf(type);
    for (tw::PlayerRoundCounters* counters : {&scorer->counters(), &scorer->game().gameCounters}) {
        // The result is used without a null test, so playerCounterOf must know each type that
        // TeamScore::counterOf accepts.
        ++*playerCounterOf(*counters, type);
        counters->score += points;
    }
    ++*teamCounter;
    teamScore.addToScore(points);
}

TeamScore& ScoreManager::getTeamScore(uint32_t team)
{
    if (team == 1 || team == 2)
        return m_teams[team - 1];
    DebugMessage(DTError, c_scoreManagerSource, __LINE__) << "QXV: Incorrect team number " << team;
    // Callers pass 1 or 2; anything else reads and writes a record nobody else sees.
    m_spare = TeamScore();
    return m_spare;
}

// Must be called before the game enters a round-over state, or the winner is ignored. A team other
// than 1 or 2 is stored, but no round is credited.
void ScoreManager::setWinningTeam(uint8_t team)
{
    if (isRoundOver())
        return;
    m_winningTeam = team;
    if (team == 1 || team == 2)
        m_teams[team - 1].addRoundWon();
}

void ScoreManager::resetRound()
{
    for (TeamScore& team : m_teams)
        team.resetRound();
    // The outcome is written directly because setWinningTeam would refuse it while the round is
    // still over.
    m_victoryType = c_noVictoryType;
    m_winningTeam = 0;
}

bool ScoreManager::initHistory(int32_t)
{
    return m_stateHistory.allocate();
}

// Index 15, for example, is 15 / 11 = 1, the second team, and 15 % 11 = 4, its objectives; 22 and
// 23 are the outcome.
int32_t ScoreManager::liveValue(int index)
{
    if (index < 2 * c_teamValues)
        return (m_teams[index / c_teamValues].*c_teamFields[index % c_teamValues].get)();
    return index == c_winningTeamValue ? m_winningTeam : m_victoryType;
}

// Sets the values without the rules of setWinningTeam: rounds won arrive as figures of their own,
// so crediting a round here would count it twice.
void ScoreManager::applyValue(int index, int32_t value)
{
    if (index < 2 * c_teamValues)
        (m_teams[index / c_teamValues].*c_teamFields[index % c_teamValues].set)(value);
    else if (index == c_winningTeamValue)
        m_winningTeam = uint8_t(value);
    else
        m_victoryType = uint8_t(value);
}

void ScoreManager::computeChangeMask(uint32_t& mask)
{
    if (!m_stateHistory.isAllocated() && !initHistory(0))
        return;
    // Advance first: previous() is taken relative to the snapshot being filled. The history starts
    // zeroed, so the first sample marks just the nonzero values, among them the victory type 4.
    Snapshot& now = m_stateHistory.advance();
    const Snapshot& before = m_stateHistory.previous();
    for (int i = 0; i < c_stateValues; ++i) {
        now[i] = liveValue(i);
        if (now[i] != before[i])
            mask |= 1u << i;
    }
}

bool ScoreManager::writeState(BitStream* stream, uint32_t mask)
{
    if (stream == nullptr || (!m_stateHistory.isAllocated() && !initHistory(0)))
        return false;
    mask &= (1u << c_maskBits) - 1;
    const uint32_t start = stream->getBitPosition();
    // The exact size, so that a state never goes out half written.
    uint32_t needed = c_maskBits;
    for (int i = 0; i < c_stateValues; ++i)
        if ((mask & (1u << i)) != 0)
            needed += widthOf(i);
    // Team 1's kills plus the winning team need 24 + 18 + 3 = 45 bits; a full state needs 24 + 22
    // * 18 + 2 * 3 = 426.
    if (mask != 0 && stream->getRemainingBits() < needed)
        return false;
    stream->writeUInt(mask, c_maskBits);
    const Snapshot& now = *m_stateHistory.current();
    for (int i = 0; i < c_stateValues; ++i)
        if ((mask & (1u << i)) != 0)
            writeValue(*stream, i, now[i]);
    if (stream->isError()) {
        stream->clearError();
        return false;
    }
    io::NetworkStats::addWritten(io::NSScoreManager, stream->getBitPosition() - start);
    return true;
}

void ScoreManager::readState(BitStream* stream, bool reset)
{
    if (stream == nullptr || (!m_stateHistory.isAllocated() && !initHistory(0)))
        return;
    const uint32_t start = stream->getBitPosition();
    // The first read starts the history anew even if the caller did not ask for it.
    Snapshot& now = m_stateHistory.advanceForRead(reset || m_awaitingFirstRead);
    m_awaitingFirstRead = false;
    if (stream->getRemainingBits() < c_maskBits || stream->isError()) {
        stream->clearError();
        DebugMessage(DTError, c_scoreManagerSource, __LINE__) << "Failed to read mask";
        return;
    }
    const uint32_t mask = stream->readUInt(c_maskBits);
    // A value cut short is not taken; those before it are.
    bool cut = false;
    for (int i = 0; i < c_stateValues && !cut; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        // Tested before reading, so a value whose bits are incomplete never reaches the snapshot.
        cut = stream->getRemainingBits() < widthOf(i);
        if (!cut)
            now[i] = readValue(*stream, i);
    }
    if (cut || stream->isError()) {
        DebugMessage(DTError, c_scoreManagerSource, __LINE__) << "read error";
        stream->clearError();
    }
    io::NetworkStats::addRead(io::NSScoreManager, stream->getBitPosition() - start);
    for (int i = 0; i < c_stateValues; ++i)
        if ((mask & (1u << i)) != 0)
            applyValue(i, now[i]);
}

int ScoreManager::LogSource::getTickets(int team)
{
    // Reads the record directly, as getTeamScore would report an error and clear the spare record
    // for another team number.
    return team == 1 || team == 2 ? m_owner.m_teams[team - 1].getTickets() : 0;
}

} // namespace tovi::kov2::world
