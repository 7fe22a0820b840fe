/*
 * The bot manager: every bot of the AI, and each AI frame the split of the
 * bot manager's time share between the bots' kinds of work. AIMain::update
 * hands it its share in seconds once a frame:
 *
 *     botManager->update(share);   // revival, rebuild, damage, then the passes
 *
 * The plan-execution pass gets 0.4 of the share, the rest (0.6) goes to
 * decisions (x decision quotient), path searches (x pathfinding quotient),
 * hearing (x the remainder x 0.1) and sensing (x the remainder x 0.9). Each
 * pass measures real time against its own deadline (IAITimer's elapsed
 * time), so what one pass leaves is not carried over. Bots with a higher
 * level of detail gain priority faster and get larger decision shares.
 * A bot's index stays its own while the manager lives. Main thread only.
 */
#pragma once

#include <array>
#include <deque>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AI/IBotManager.h"
#include "AI/IBotManagerModifier.h"

namespace tovi::tw {

class Information;

class BotManager final : public IBotManager, public IBotManagerModifier {
public:
    // The level of detail tuning, indexed by level (0 Full, 1 Medium, 2 Light).
    struct Tuning {
        std::array<uint32_t, 3> lodTicks{3, 2, 1};
        std::array<int32_t, 3> lodPriority{3, 2, 1};
        std::array<double, 3> plannedThreshold{0.5, 1.0, 3.0};
        std::array<double, 3> unplannedThreshold{0.3, 0.8, 2.0};
        uint32_t plannedInterleave = 2;
        uint32_t unplannedInterleave = 2;
        double decisionQuotient = 0.2;
        double pathfindingQuotient = 0.4;
        double sensingQuotient = 0.5;
        double memoryQuotient = 0.5;
    };

    // One bot's record.
    struct Record {
        Bot* bot = nullptr;
        int32_t index = 0;
        // 0 alive, 2 dead.
        int32_t state = 0;
        int32_t priority = 0;
        int32_t pathfindingPriority = 0;
        int32_t sensingPriority = 0;
        bool pathfindingActive = false;
        double timeSinceDecision = 0.0;
        int32_t decisionResultTotal = 0;
        int32_t planExecutionCount = 0;
        int32_t decisionCount = 0;
        int32_t sensingCount = 0;
        double planExecutionTime = 0.0;
        double decisionTime = 0.0;
        double sensingTime = 0.0;
        bool lastSearchSucceeded = true;
        bool waitingForPathfinding = false;
        double pathfindingTime = 0.0;
        float pendingDamage = 0.0f;
        int32_t damageSource = 0;
        // The game reported the bot's death since the last pass: it may
        // spawn again before the pass would see it dead.
        bool killed = false;
        // Where the bot's vehicle stood when the game last spawned it.
        kov2::Vec3 spawnPosition{0.0f, 0.0f, 0.0f};
        bool hasSpawnPosition = false;
    };

    BotManager();
    ~BotManager() override;

    static BotManager* getManager() { return s_manager; }

    // One frame of bot work within the share (seconds).
    void update(double share);
    // What the last update's passes took and were given (real seconds),
    // for the statistics and the benchmarks.
    struct PassTimes {
        double planning = 0.0;
        double planningShare = 0.0;
        double pathfinding = 0.0;
        double pathfindingShare = 0.0;
        double sensing = 0.0;
        double sensingShare = 0.0;
    };
    const PassTimes& getLastPassTimes() const { return m_passTimes; }

    // Takes the bot into the roster (owned) under the next index, for the
    // player it plays; it waits among the dead until its soldier lives.
    // The new bot's index, -1 for none.
    int32_t createBot(std::unique_ptr<Bot> bot);
    // The first deactivated bot plays the player on the side; false when none waits.
    bool reactivateBot(int32_t playerId, int32_t side);
    // The first dead bot of the side stops playing; its index or -1, and
    // the player id it played in playerId when given.
    int32_t deactivateDeadBotOfSide(int32_t side, int32_t* playerId = nullptr);
    // The player's bot stops playing unless it lives; its index or -1.
    int32_t deactivateBotOfPlayer(int32_t playerId);
    // The console's way in: the bot plays the player in the vehicle it
    // controls now and lives at once. -1 when a bot plays the player already
    // or the bot has no vehicle with an AI object.
    int32_t addBotForPlayer(std::unique_ptr<Bot> bot);
    // A bot made in advance for the console's add-bot (one per allowed bot
    // at construction), or null once all are taken.
    std::unique_ptr<Bot> takeSpareBot();
    size_t getSpareBotCount() const { return m_spareBots.size(); }
    // Each bot's script debugger on or off.
    void enableBotScriptDebugger(bool on) override;
    // The bot index by player id; -1 entries where no bot plays.
    const std::vector<int32_t>& getPlayerToBot() const { return m_playerToBot; }

    // IBotManagerModifier: the tuning of the split.
    void setLodLevelTicks(uint32_t full, uint32_t medium, uint32_t light) override
    {
        m_tuning.lodTicks = {full, medium, light};
    }
    void setLodLevelPriority(uint32_t full, uint32_t medium, uint32_t light) override
    {
        m_tuning.lodPriority = {int32_t(full), int32_t(medium), int32_t(light)};
    }
    void setPlannedDecisionMakingThreshold(double full, double medium, double light) override
    {
        m_tuning.plannedThreshold = {full, medium, light};
    }
    void setUnplannedDecisionMakingThreshold(double full, double medium, double light) override
    {
        m_tuning.unplannedThreshold = {full, medium, light};
    }
    void setDecisionMakingInterleave(uint32_t planned, uint32_t unplanned) override
    {
        m_tuning.plannedInterleave = planned;
        m_tuning.unplannedInterleave = unplanned;
    }
    void setSensingQuotient(uint32_t sensing, uint32_t memory) override;
    void setSystemQuotient(uint32_t decisions, uint32_t pathfinding, uint32_t sensing) override;
    uint32_t getLodLevelFullTicks() override { return m_tuning.lodTicks[0]; }
    uint32_t getLodLevelMediumTicks() override { return m_tuning.lodTicks[1]; }
    uint32_t getLodLevelLightTicks() override { return m_tuning.lodTicks[2]; }
    uint32_t getLodLevelFullPriority() override { return uint32_t(m_tuning.lodPriority[0]); }
    uint32_t getLodLevelMediumPriority() override { return uint32_t(m_tuning.lodPriority[1]); }
    uint32_t getLodLevelLightPriority() override { return uint32_t(m_tuning.lodPriority[2]); }
    double getPlannedDecisionMakingThresholdFull() override { return m_tuning.plannedThreshold[0]; }
    double getPlannedDecisionMakingThresholdMedium() override { return m_tuning.plannedThreshold[1]; }
    double getPlannedDecisionMakingThresholdLight() override { return m_tuning.plannedThreshold[2]; }
    double getUnplannedDecisionMakingThresholdFull() override { return m_tuning.unplannedThreshold[0]; }
    double getUnplannedDecisionMakingThresholdMedium() override { return m_tuning.unplannedThreshold[1]; }
    double getUnplannedDecisionMakingThresholdLight() override { return m_tuning.unplannedThreshold[2]; }
    uint32_t getPlannedDecisionMakingInterleave() override { return m_tuning.plannedInterleave; }
    uint32_t getUnplannedDecisionMakingInterleave() override { return m_tuning.unplannedInterleave; }
    double getSensingQuotient() override { return m_tuning.sensingQuotient; }
    double getMemoryUpdateQuotient() override { return m_tuning.memoryQuotient; }
    double getSystemDecisionMakingQuotient() override { return m_tuning.decisionQuotient; }
    double getSystemPathfindingQuotient() override { return m_tuning.pathfindingQuotient; }
    double getSystemSensingQuotient() override { return 1.0 - m_tuning.pathfindingQuotient - m_tuning.decisionQuotient; }
    int32_t getPlanExecutionCount(uint32_t index) override { return statistic(index, &Record::planExecutionCount); }
    int32_t getDecisionCount(uint32_t index) override { return statistic(index, &Record::decisionCount); }
    int32_t getSensingCount(uint32_t index) override { return statistic(index, &Record::sensingCount); }
    double getPlanExecutionTime(uint32_t index) override { return statistic(index, &Record::planExecutionTime); }
    double getDecisionTime(uint32_t index) override { return statistic(index, &Record::decisionTime); }
    double getSensingTime(uint32_t index) override { return statistic(index, &Record::sensingTime); }
    bool getPathfindingActive(uint32_t index) override { return statistic(index, &Record::pathfindingActive); }
    bool getLastSearchSucceeded(uint32_t index) override { return statistic(index, &Record::lastSearchSucceeded); }
    bool getWaitingForPathfinding(uint32_t index) override { return statistic(index, &Record::waitingForPathfinding); }
    double getPathfindingTime(uint32_t index) override { return statistic(index, &Record::pathfindingTime); }
    Tuning& tuning() { return m_tuning; }
    // The record of a bot index; null (reported) outside the roster.
    const Record* getRecord(uint32_t index) const;
    // Starts every bot's counts and times of a statistics period again.
    void resetAllBotStatistics() override;
    void resetBotStatistics(uint32_t index) override;
    const std::array<uint32_t, 3>& getLodCount() const { return m_lodCount; }
    size_t getAliveCount() const { return m_aliveBots.size(); }
    size_t getPlannedQueueSize() const { return m_planned.size(); }
    size_t getUnplannedQueueSize() const { return m_unplanned.size(); }

    // IBotManager.
    uint32_t getBotCount() override { return uint32_t(m_bots.size()); }
    uint32_t getNumberOfActiveBots() override { return uint32_t(m_bots.size() - m_deactivatedBots.size()); }
    uint32_t getNumberOfDeactivatedBots() override { return uint32_t(m_deactivatedBots.size()); }
    Bot* getBotOfObject(IAIObject* object) override;
    Bot* getBot(uint32_t index) override;
    Bot* getBotOrNull(uint32_t index) override;
    Bot* getBotOfPlayerId(int32_t playerId) override;
    Bot* findBotByName(const std::string& name) override;
    Bot* getLastAddedBot() override { return m_lastAddedBot; }
    void onEquipmentChanged(int32_t playerId, IAIObject* vehicle) override;
    void onBotKilled(int32_t playerId) override;
    void onBotSpawned(int32_t playerId) override;
    int32_t getDecisionResultTotal(uint32_t index) override;
    // Damage one bot dealt another this frame; applied at the next update.
    void addDamage(float amount, uint32_t targetIndex, uint32_t sourceIndex) override;
    kov2::world::IObject* getVehicleWantedBy(kov2::world::IPlayer* player) override;
    void onPlayerUsedBotVehicle(kov2::world::IPlayer* player, kov2::world::IPlayer* botPlayer) override;
    bool reset() override;
    void setShowBotSense(bool on) override { m_showBotSense = on; }
    bool getShowBotSense() override { return m_showBotSense; }

private:
    // A record's statistic; the value type's zero (reported) outside the roster.
    template <class T>
    T statistic(uint32_t index, T Record::*field) const
    {
        const Record* record = getRecord(index);
        return record != nullptr ? record->*field : T();
    }

    // A max-heap of records by one of their priorities.
    class Queue {
    public:
        explicit Queue(int32_t Record::*priority) : m_priority(priority) {}
        void push(Record* record);
        Record* pop();
        Record* top() const { return m_heap.empty() ? nullptr : m_heap.front(); }
        bool empty() const { return m_heap.empty(); }
        size_t size() const { return m_heap.size(); }
        void clear() { m_heap.clear(); }

    private:
        bool less(const Record* a, const Record* b) const { return a->*m_priority < b->*m_priority; }
        int32_t Record::*m_priority;
        std::vector<Record*> m_heap;
    };

    static double elapsed();
    void mapPlayer(int32_t playerId, int32_t index);
    // A bot still mapped to a player id that a new bot is made for stops playing.
    void releaseStaleBot(int32_t playerId);
    // The living bot of a bot player, or null.
    Bot* livingBotOf(kov2::world::IPlayer* player);
    void deactivate(Record& record);
    static Information* equipmentOf(const Bot& bot);
    // Living bots the game reported killed go to the dead: their plans,
    // paths and memories end with the life they served.
    void buryKilled();
    void bury(Record& record);
    void revive();
    void rebuild();
    void applyDamage();
    void executePlans(double share);
    void makeDecisions(double share);
    void updatePathfinding(double share);
    void updateHearing(double share);
    void sense(double share);
    // A bot whose player is gone stops playing; false when it still has one.
    bool dropIfPlayerless(Record& record);
    // Pops the top of a queue into selected, counting its level; false when empty.
    bool select(Queue& queue, std::array<uint32_t, 3>& counts, const char* expression);

    static BotManager* s_manager;
    Tuning m_tuning;
    std::vector<std::unique_ptr<Bot>> m_ownedBots;
    std::deque<std::unique_ptr<Bot>> m_spareBots;
    // A deque: records keep their place as bots are added.
    std::deque<Record> m_bots;
    std::list<int32_t> m_aliveBots;
    std::list<int32_t> m_deadBots;
    std::list<int32_t> m_deactivatedBots;
    Queue m_planned{&Record::priority};
    Queue m_unplanned{&Record::priority};
    Queue m_sensingQueue{&Record::sensingPriority};
    Queue m_pathfindingInactiveQueue{&Record::pathfindingPriority};
    std::list<int32_t> m_pathfindingActive;
    // Keys are compared only, never followed: the map is rebuilt each frame.
    std::map<const IAIObject*, int32_t> m_objectToBot;
    uint32_t m_hearingCursor = 0;
    // The living bots with their teams and their equipment's positions, gathered by each hearing pass.
    struct Listener {
        Bot* bot;
        int32_t team;
        kov2::Vec3 position;
    };
    std::vector<Listener> m_listeners;
    std::vector<int32_t> m_selected;
    std::array<uint32_t, 3> m_lodCount{0, 0, 0};
    std::vector<int32_t> m_playerToBot = std::vector<int32_t>(256, -1);
    Bot* m_lastAddedBot = nullptr;
    PassTimes m_passTimes;
    bool m_showBotSense = false;
};

} // namespace tovi::tw
