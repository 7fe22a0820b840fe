/*
 * The score manager (class 50361, "tovi.kov2.world.ScoreManager"): the one
 * place where the rules of scoring live. The score module registers the class and the commands of
 * the console object "ScoreManager"; start-up creates the program's manager
 * with world::createScoreManager. The game logic reports scoring events to
 * it (addScore), which advance the player's round and game counters and the
 * counters of his team. It also answers the event log's round figures.
 *
 * Its networkable face carries both teams' figures, the winning team and
 * the victory type to every client: the server's host registers it, a
 * client registers it under the id GEDatabaseComplete names. The 24 values
 * travel as a 24-bit change mask and each masked value signed, 18 bits for
 * the team figures and 3 for the winner and victory type. Values beyond a
 * width are clamped; the victory type 4 (no result) travels as -1.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/IoNetwork/SnapshotRing.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/Networkable.h"
#include "TWGame/EventLogger.h"

namespace tovi::kov2::world {

class ScoreManager final : public IScoreManager, public Networkable {
public:
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ScoreManager";
    // The replicated values: both teams' nine round counters, tickets and
    // rounds won (mask bits 0-10 and 11-21), the winning team, the victory type.
    static constexpr int c_stateValues = 24;
    static constexpr int c_snapshots = 16;
    static constexpr uint32_t c_maskBits = 24;
    static constexpr uint32_t c_teamValueBits = 18;
    static constexpr uint32_t c_outcomeValueBits = 3;
    static constexpr int32_t c_minimumBitSize = 40;
    static constexpr int c_winningTeamValue = 22;
    static constexpr int c_victoryTypeValue = 23;
    using Snapshot = int32_t[c_stateValues];

    ScoreManager();

    int addRef() override { return ++m_refCount; }
    int release() override;
    // 1 and 50360: the manager; the networkable id: its networkable face;
    // anything else null. Adds no reference.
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

    // The state stream. initHistory makes the 16 zeroed snapshots; false without memory.
    bool initHistory(int32_t frame = 0);
    // Samples the live values into the next snapshot and ORs in the bits of those that changed.
    void computeChangeMask(uint32_t& mask);
    // The masked values of the newest snapshot; false, writing nothing, when they do not fit.
    bool writeState(BitStream* stream, uint32_t mask);
    // Reads a state into a new snapshot and applies its masked values; reset starts the history anew.
    void readState(BitStream* stream, bool reset);
    // Null before initHistory.
    const Snapshot* currentSnapshot() const { return m_stateHistory.current(); }
    int historyCount() const { return m_stateHistory.count(); }

    bool setObject(IObject*) override { return initHistory(0); }
    void sampleState(uint32_t* mask) override
    {
        if (mask != nullptr)
            computeChangeMask(*mask);
    }
    bool writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool) override
    {
        return writeState(stream, stateMask);
    }
    // applyNow asks for a reset read.
    void readState(BitStream* stream, float, bool applyNow, BaselineRecord*, bool) override
    {
        readState(stream, applyNow);
    }
    int32_t getMinimumBitSize() override { return c_minimumBitSize; }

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

    ~ScoreManager() override;
    // Round state 2 (over) or 5: scores and winners stay as they are.
    static bool isRoundOver();
    // The live value of a replicated value, and its setting from a read.
    int32_t liveValue(int index);
    void applyValue(int index, int32_t value);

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
    io::SnapshotRing<Snapshot, c_snapshots> m_stateHistory;
};

} // namespace tovi::kov2::world
