/*
 * The score manager (class 50361, "tovi.kov2.world.ScoreManager"): the one
 * place where the rules of scoring live. The score module registers the class and the commands of
 * the console object "ScoreManager"; start-up creates the program's manager
 * with world::createScoreManager. The game logic reports scoring events to
 * it (addScore), which advance the player's round and game counters and the
 * counters of his team. It also answers the event log's round figures.
 */
#pragma once

#include <cstdint>

#include "Engine/World/IScoreManager.h"
#include "TWGame/EventLogger.h"

namespace tovi::kov2::world {

class ScoreManager final : public IScoreManager {
public:
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ScoreManager";

    ScoreManager();

    int addRef() override { return ++m_refCount; }
    int release() override;
    // 1 and 50360: the manager; anything else null. Adds no reference.
    IBase* queryInterface(uint32_t iid) override;

    void addScore(IPlayer* player, int32_t type) override;
    TeamScore& getTeamScore(uint32_t team) override;
    void setDeath(int32_t points) override { m_death = points; }
    int32_t getDeath() override { return m_death; }
    void setKill(int32_t points) override { m_kill = points; }
    int32_t getKill() override { return m_kill; }
    void setCapture(int32_t points) override { m_capture = points; }
    int32_t getCapture() override { return m_capture; }
    void setTK(int32_t points) override { m_tk = points; }
    int32_t getTK() override { return m_tk; }
    void setAttack(int32_t points) override { m_attack = points; }
    int32_t getAttack() override { return m_attack; }
    void setDefence(int32_t points) override { m_defence = points; }
    int32_t getDefence() override { return m_defence; }
    void setObjective(int32_t points) override { m_objective = points; }
    int32_t getObjective() override { return m_objective; }
    void setObjectiveTK(int32_t points) override { m_objectiveTK = points; }
    int32_t getObjectiveTK() override { return m_objectiveTK; }
    void setWinningTeam(uint8_t team) override;
    uint8_t getWinningTeam() override { return m_winningTeam; }
    void setVictoryType(uint8_t type) override { m_victoryType = type; }
    uint8_t getVictoryType() override { return m_victoryType; }
    void resetRound() override;

    // The points a score type is worth now; 0 for Spawned and unknown types.
    int32_t pointsOf(int32_t type) const;

private:
    // The event log reads the round's outcome through this face.
    class LogSource final : public tw::IRoundScoreSource {
    public:
        explicit LogSource(ScoreManager& owner) : m_owner(owner) {}
        int getWinningTeam() override { return m_owner.m_winningTeam; }
        int getVictoryType() override { return m_owner.m_victoryType; }
        int getTickets(int team) override;

    private:
        ScoreManager& m_owner;
    };

    ~ScoreManager();
    // Round state 2 (over) or 5: scores and winners stay as they are.
    static bool isRoundOver();

    int m_refCount = 1;
    int32_t m_death = -1;
    int32_t m_kill = 3;
    int32_t m_tk = -3;
    int32_t m_capture = 20;
    int32_t m_attack = 5;
    int32_t m_defence = 5;
    int32_t m_objective = 5;
    int32_t m_objectiveTK = -15;
    uint8_t m_winningTeam = 0;
    uint8_t m_victoryType = c_noVictoryType;
    TeamScore m_teams[2];
    // What getTeamScore answers for a team that is neither 1 nor 2.
    TeamScore m_spare;
    LogSource m_logSource{*this};
};

} // namespace tovi::kov2::world
