/*
 * The strategic AI of one side: it keeps a record of each of its bots (the
 * area the bot is in, whether it is booked as attacker or defender, the
 * area it is ordered to), scores its strategies against the side's
 * situation and distributes its bots over the defence of the areas it owns
 * and the attack of the others; the areas gather the booked bots along
 * their routes and order them there. Its cycle is cut into stages that
 * resume where the last call's share of time ran out. AI.createSAI makes
 * one per side through the factory this library installs:
 *
 *     AIMain::getInstance()->createSAIs();
 *     sai->addStrategy(StrategyManager::getInstance()->getStrategy("Attack"));
 *     sai->update(share);       // the AI main object, one side a frame
 *
 * Bots are named by their bot manager index, areas by their strategic
 * object manager index; both are looked up at each use.
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AI/SAI.h"
#include "AIStrategic/SAIStrategies.h"
#include "AIStrategicMap/BotSpawner.h"
#include "AIStrategicMap/SAIMap.h"
#include "AIStrategicMap/SAIMapRenderUtil.h"

namespace tovi::tw {

class AIStrategicArea;

// One bot's place in its side's plan (areas by index, -1 for none).
struct SAIBot {
    int32_t currentlyOrderedSquare = -1;
    int32_t lastOrderedSquare = -1;
    int32_t currentlyOccupiedSquare = -1;
    float idleTime = 0.0f;
    float lastOrderTime = 0.0f;
};

class SideSAI final : public SAI, public ISAIMapOwner {
public:
    SideSAI(int32_t side, float sizeX, float sizeZ);
    ~SideSAI() override;

    // The stage where the next update resumes (18 starts a cycle).
    enum Stage : int32_t {
        StageNothing = 0, StageMap = 1, StageStrengths = 2, StageBots = 3, StageAreas = 5, StageStrategy = 6,
        StageTemperatures = 7, StageBotPositions = 8, StageBooked = 9, StageResources = 10, StageDefence = 11,
        StageAttack = 12, StageArtillery = 13, StageWithoutAreas = 14, StageStart = 18,
    };

    // SAI.
    void update(float share) override;
    // After a finished map update repaints the pictures and finds the hot
    // cells; draws the pictures while the game has graphics.
    void debugRender() override;
    bool reset() override;
    void addBot(int32_t botId) override;
    void removeBot(int32_t botId) override;
    void onBotChangedEquipment(int32_t botId) override { registerChanged(botId); }
    void onBotDied(int32_t botId) override { takeOutDeadBot(botId); }
    void onBotSpawned(int32_t botId) override { placeBot(botId); }
    void setThresholdSpeed(float speed) override { m_map.setThresholdSpeed(speed); }
    float getThresholdSpeed() const override { return m_map.getThresholdSpeed(); }
    void setMapDimensions(int32_t xCells, int32_t yCells) override;
    void addStrategy(Strategy* strategy) override;
    Strategy* getActiveStrategy() const override { return m_strategies.getCurrentStrategy(); }
    std::string listStrategies() const override { return m_strategies.list(); }
    bool getCurrentStrategyInfo(std::string& name, float& previous, float& heat, float& startTime) const override;
    bool getStrategyHeat(uint32_t index, float& previous, float& heat) const override
    {
        return m_strategies.getHeat(index, previous, heat);
    }
    int32_t getOccupiedArea(int32_t botId) const override;
    int32_t getOrderedArea(int32_t botId) const override;
    int32_t getLastOrderedArea(int32_t botId) const override;
    void countRequest(int32_t group) override { ++m_requestCounts[group]; }
    int32_t getRequestCount(int32_t group) const override;
    const float* getEnemyUnitCounts() const override { return m_enemyUnitCounts.data(); }

    // ISAIMapOwner.
    bool isOwnSide(int32_t side) const override { return side == m_side; }
    bool isEnemySide(int32_t side) const override { return side != 0 && side != m_side; }
    void computeStrategicValues(SituationTable& friendly, SituationTable& enemy) override;

    int32_t getSide() const { return m_side; }
    int32_t getStage() const { return m_stage; }
    const SAIStrategies& getStrategies() const { return m_strategies; }
    const SAIMap& getStrategicMap() const { return m_map; }
    const SAIBot* getRecord(int32_t botId) const;
    bool isFreeBot(int32_t botId) const override { return m_freeBots.count(botId) != 0; }
    bool isAssignedBot(int32_t botId) const override { return m_assignedBots.count(botId) != 0; }
    const std::vector<std::unique_ptr<SAIMapRenderUtil>>& getMapRenderers() const { return m_mapRenderers; }
    // The 10 largest cells of the front temperature map at the last repaint.
    const std::array<int32_t, 10>& getHotCells() const { return m_hotCells; }
    size_t getRespawnQueueLength() const { return m_respawnQueue.size(); }
    int32_t getAttackResources() const { return m_attackResources; }
    int32_t getDefenceResources() const { return m_defenceResources; }

    // The bookkeeping the areas reach through their world.
    // Booked → ordered: the bot leaves the source's available set for the target's assigned units.
    int32_t orderBot(int32_t sourceArea, int32_t targetArea, int32_t botId, bool attack);
    // Every bot assigned to the area is released and free; their number.
    int32_t releaseAreaBots(int32_t areaIndex);
    void dropAssignedBot(int32_t areaIndex, int32_t botId);
    void registerChanged(int32_t botId);
    void takeOutDeadBot(int32_t botId);
    void placeBot(int32_t botId);

    // The stages, each one call (updateStrategicObjects one area a call:
    // true when a pass is complete).
    void updateStrengths();
    void updateBots();
    bool updateStrategicObjects();
    void chooseStrategy();
    // Makes the entry current; another entry releases every bot of the side.
    void setStrategy(int32_t index);
    void modifyStrategicObjectsTemperatures();
    void updateBotPos();
    void updateDistr();
    void distributeResources();
    void distributeDefence();
    void distributeAttack();
    void distributeWNA();

private:
    struct RespawnEntry {
        int32_t botId = -1;
        int32_t area = -1;
    };

    // The five pictures of the map, placed over the game view.
    void makeMapRenderers();
    SAIBot* record(int32_t botId);
    AIStrategicArea* area(int32_t index) const;
    // The manager's areas by category (or all of them as one).
    std::vector<std::vector<AIStrategicArea*>> categories() const;
    std::vector<AIStrategicArea*> allAreas() const;
    float now() const;
    // Strategic strengths of the bot's current unit (attack, defence); false without a unit.
    bool strengths(int32_t botId, float& attack, float& defence) const;
    AIStrategicArea* mostAttractiveArea(int32_t botId) const;

    // Record transitions.
    void occupy(int32_t botId, SAIBot& bot, AIStrategicArea& target);
    void moveOccupation(int32_t botId, SAIBot& bot, AIStrategicArea& from, AIStrategicArea& to);
    void book(int32_t botId, SAIBot& bot, bool attack);
    void releaseOrder(int32_t botId, SAIBot& bot, AIStrategicArea& owner, bool drop);
    void free(int32_t botId, SAIBot& bot, bool wasBooked);
    void unbook(int32_t botId, AIStrategicArea& where, bool attack);
    void removeFromStrategy(int32_t botId, SAIBot& bot);
    void resetRecord(SAIBot& bot);

    void assertion(const char* expression, const std::string& text) const;

    int32_t m_side;
    float m_sizeX;
    float m_sizeZ;
    SAIMap m_map;
    std::set<int32_t> m_freeBots;
    std::set<int32_t> m_assignedBots;
    std::vector<std::unique_ptr<SAIBot>> m_bots;
    std::deque<RespawnEntry> m_respawnQueue;
    std::vector<int32_t> m_newBots;
    std::map<int32_t, int32_t> m_requestCounts;
    SAIStrategies m_strategies;
    std::array<float, 6> m_enemyStrengths{};
    std::array<float, 6> m_enemyUnitCounts{};
    int32_t m_attackResources = 0;
    int32_t m_defenceResources = 0;
    int32_t m_freeResources = 0;
    int32_t m_stage = StageStart;
    float m_lastStrategicUpdate = -1000.0f;
    bool m_mapUpdated = false;
    bool m_tooManyDefenders = false;
    bool m_tooManyAttackers = false;
    bool m_redistribute = true;
    bool m_areasChanged = false;
    bool m_passStart = true;
    size_t m_areaCursor = 0;
    // A side without strategy warns once, not each cycle.
    bool m_warnedNoStrategy = false;
    std::array<int32_t, 10> m_hotCells{};
    // Last: they show m_map and go before it.
    std::vector<std::unique_ptr<SAIMapRenderUtil>> m_mapRenderers;
};

namespace AI {
// Makes the side's strategic AI (AIMain::createSAIs through the installed factory).
std::unique_ptr<SAI> makeSideSAI(int32_t side, int32_t xCells, int32_t yCells, float sizeX, float sizeZ);
// The bot spawner's view of the running game (BotSpawnerWorld.cpp).
IBotSpawnerWorld& gameBotSpawnerWorld();
} // namespace AI

} // namespace tovi::tw
