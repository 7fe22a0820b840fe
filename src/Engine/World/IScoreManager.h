/*
 * The score manager (interface 50360): the points each kind of scoring
 * event is worth, the round counters, tickets and rounds won of both teams,
 * and the winner and victory type of the last round. The game's score
 * system makes it at start-up (createScoreManager); the server's game logic
 * reports every scoring event to it:
 *
 *     if (IScoreManager* scores = world::scoreManager)
 *         scores->addScore(player, STKill);           // player and team counters
 *     scores->getTeamScore(2).subtractTickets(1);      // stops at 0
 *
 * Nothing changes while the round is over (game state 2 or 5).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::world {

class IPlayer;

// The kinds of scoring event; the same numbers travel in the score message.
enum ScoreType : int32_t {
    STFlagCapture = 0,
    STAttack = 1,
    STDefence = 2,
    STKill = 3,
    STDeath = 4,
    STDeathNoMsg = 5,
    STTK = 6,
    STSpawned = 7,
    STObjective = 8,
    STObjectiveTK = 9,
};
constexpr int32_t c_scoreTypeCount = 10;

// The event log's name of a score type; "(unknown)" outside 0 to 9.
const char* scoreTypeName(int32_t type);

// One team's figures of the round, its tickets and its rounds won in this game.
class TeamScore {
public:
    int32_t getDeaths() const { return m_deaths; }
    int32_t getKills() const { return m_kills; }
    int32_t getCaptures() const { return m_captures; }
    int32_t getDefences() const { return m_defences; }
    int32_t getObjectives() const { return m_objectives; }
    int32_t getObjectiveTKs() const { return m_objectiveTKs; }
    int32_t getAttacks() const { return m_attacks; }
    int32_t getTKs() const { return m_tks; }
    int32_t getScore() const { return m_score; }
    void setDeaths(int32_t v) { m_deaths = v; }
    void setKills(int32_t v) { m_kills = v; }
    void setCaptures(int32_t v) { m_captures = v; }
    void setDefences(int32_t v) { m_defences = v; }
    void setObjectives(int32_t v) { m_objectives = v; }
    void setObjectiveTKs(int32_t v) { m_objectiveTKs = v; }
    void setAttacks(int32_t v) { m_attacks = v; }
    void setTKs(int32_t v) { m_tks = v; }
    void setScore(int32_t v) { m_score = v; }
    void addDeath() { ++m_deaths; }
    void addKill() { ++m_kills; }
    void addCapture() { ++m_captures; }
    void addDefence() { ++m_defences; }
    void addObjective() { ++m_objectives; }
    void addObjectiveTK() { ++m_objectiveTKs; }
    void addAttack() { ++m_attacks; }
    void addTK() { ++m_tks; }
    void addToScore(int32_t points) { m_score += points; }

    int32_t getTickets() const { return m_tickets; }
    // A negative count stores 0.
    void setTickets(int32_t tickets) { m_tickets = tickets < 0 ? 0 : tickets; }
    // Stops at 0.
    void subtractTickets(int32_t tickets);
    int32_t getRoundsWon() const { return m_roundsWon; }
    void setRoundsWon(int32_t rounds) { m_roundsWon = rounds; }
    void addRoundWon() { ++m_roundsWon; }

    // The nine round counters and the tickets to 0; rounds won stay.
    void resetRound();
    // The counter a score type advances; null for Spawned and unknown types.
    int32_t* counterOf(int32_t type);

private:
    int32_t m_deaths = 0;
    int32_t m_kills = 0;
    int32_t m_captures = 0;
    int32_t m_defences = 0;
    int32_t m_objectives = 0;
    int32_t m_objectiveTKs = 0;
    int32_t m_attacks = 0;
    int32_t m_tks = 0;
    int32_t m_score = 0;
    int32_t m_tickets = 0;
    int32_t m_roundsWon = 0;
};

class IScoreManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50360;
    static constexpr uint32_t c_classId = 50361;
    // Victory types: 0 draw, 1 minor, 2 major, 3 total; 4 no result.
    static constexpr uint8_t c_noVictoryType = 4;

    // Adds the type's points and counter to the player (round and game) and
    // to its team; nothing for a player outside teams 1 and 2, for Spawned
    // or an unknown type, or while the round is over.
    virtual void addScore(IPlayer* player, int32_t type) = 0;
    // Team 1 or 2; any other number logs an Error and answers a spare record.
    virtual TeamScore& getTeamScore(uint32_t team) = 0;
    virtual void setDeath(int32_t points) = 0;
    virtual int32_t getDeath() = 0;
    virtual void setKill(int32_t points) = 0;
    virtual int32_t getKill() = 0;
    virtual void setCapture(int32_t points) = 0;
    virtual int32_t getCapture() = 0;
    virtual void setTK(int32_t points) = 0;
    virtual int32_t getTK() = 0;
    virtual void setAttack(int32_t points) = 0;
    virtual int32_t getAttack() = 0;
    virtual void setDefence(int32_t points) = 0;
    virtual int32_t getDefence() = 0;
    virtual void setObjective(int32_t points) = 0;
    virtual int32_t getObjective() = 0;
    virtual void setObjectiveTK(int32_t points) = 0;
    virtual int32_t getObjectiveTK() = 0;
    // Stores the team (nothing while the round is over); 1 or 2 also counts a round won.
    virtual void setWinningTeam(uint8_t team) = 0;
    virtual uint8_t getWinningTeam() = 0;
    virtual void setVictoryType(uint8_t type) = 0;
    virtual uint8_t getVictoryType() = 0;
    // Both teams' counters and tickets to 0, no winner, no victory type; rounds won stay.
    virtual void resetRound() = 0;

protected:
    ~IScoreManager() = default;
};

// The program's score manager; null until createScoreManager made one.
extern IScoreManager* scoreManager;

// Releases the current score manager and makes one of the class (null when
// the class is not registered); returns it.
IScoreManager* createScoreManager(uint32_t classId);

} // namespace tovi::kov2::world
