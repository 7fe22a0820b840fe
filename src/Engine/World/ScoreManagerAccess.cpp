/*
 * Names the score types, keeps the arithmetic of a team's score and holds the global score
 * manager. counterOf leads from a score type to the team field that counts it, and
 * createScoreManager replaces the manager behind the global pointer.
 */
#include "Engine/Core/ClassManager.h"
#include "Engine/World/IScoreManager.h"

namespace tovi::kov2::world {

const char* scoreTypeName(int32_t type)
{
    static const char* const names[c_scoreTypeCount] = {"FlagCapture", "Attack", "Defence", "Kill", "Death",
                                                        "DeathNoMsg",  "TK",     "Spawned", "Objective",
                                                        "ObjectiveTK"};
    return type >= 0 && type < c_scoreTypeCount ? names[type] : "(unknown)";
}

void TeamScore::subtractTickets(int32_t tickets)
{
    // In 64 bits: a large count neither wraps nor leaves a negative rest.
    int64_t left = int64_t(m_tickets) - int64_t(tickets);
    // With 5 tickets, taking 8 leaves -3, stored as 0; a negative count adds tickets, up to
    // INT32_MAX.
    m_tickets = left < 0 ? 0 : left > INT32_MAX ? INT32_MAX : int32_t(left);
}

void TeamScore::resetRound()
{
    int32_t rounds = m_roundsWon;
    *this = TeamScore();
    m_roundsWon = rounds;
}

int32_t* TeamScore::counterOf(int32_t type)
{
    switch (type) {
    case STFlagCapture: return &m_captures;
    case STAttack: return &m_attacks;
    case STDefence: return &m_defences;
    case STKill: return &m_kills;
    case STDeath:
    // Both kinds of death count in one field.
    case STDeathNoMsg: return &m_deaths;
    case STTK: return &m_tks;
    case STObjective: return &m_objectives;
    case STObjectiveTK: return &m_objectiveTKs;
    // A type without a case gives null, so test the result before use.
    default: return nullptr;
    }
}

IScoreManager* scoreManager = nullptr;

IScoreManager* createScoreManager(uint32_t classId)
{
    if (IScoreManager* old = scoreManager) {
        // Cleared before the release, so code running during it finds no manager.
        scoreManager = nullptr;
        old->release();
    }
    if (classManager != nullptr)
        scoreManager = static_cast<IScoreManager*>(classManager->createInstance(classId, IScoreManager::c_iid, nullptr));
    return scoreManager;
}

} // namespace tovi::kov2::world
