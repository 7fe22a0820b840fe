#include "TWScoreSystem/ScoreManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "TWGame/TWPlayer.h"

namespace tovi::kov2::world {

namespace {

constexpr const char* c_sourcePath = "TWScoreSystem\\ScoreManager";
constexpr int32_t c_roundStateOver = 2;
constexpr int32_t c_roundStateOverRestart = 5;

} // namespace

ScoreManager::ScoreManager()
{
    // One manager lives for the run; the newest answers the event log.
    tw::EventLogger::setScoreSource(&m_logSource);
}

ScoreManager::~ScoreManager()
{
    if (tw::EventLogger::getScoreSource() == &m_logSource)
        tw::EventLogger::setScoreSource(nullptr);
}

int ScoreManager::release()
{
    int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

IBase* ScoreManager::queryInterface(uint32_t iid)
{
    if (iid == 1 || iid == c_iid)
        return this;
    return nullptr;
}

bool ScoreManager::isRoundOver()
{
    IGame* game = getCurrentGame();
    if (game == nullptr)
        return false;
    int32_t state = game->getGameState();
    return state == c_roundStateOver || state == c_roundStateOverRestart;
}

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
    DebugMessage(DTError, c_sourcePath, __LINE__) << "QXV: Incorrect team number " << team;
    // Callers pass 1 or 2; anything else reads and writes a record nobody else sees.
    m_spare = TeamScore();
    return m_spare;
}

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
    m_victoryType = c_noVictoryType;
    m_winningTeam = 0;
}

int ScoreManager::LogSource::getTickets(int team)
{
    return team == 1 || team == 2 ? m_owner.m_teams[team - 1].getTickets() : 0;
}

} // namespace tovi::kov2::world
