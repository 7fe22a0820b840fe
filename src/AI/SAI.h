/*
 * The strategic AI of one side, as the AI main object drives it: one side's
 * strategic AI runs per AI frame, in turn, with its share of the budget, and
 * it hears of the bots that join, leave, die, spawn and change vehicles on
 * its side. AI.createSAI makes one per side through the factory that the
 * strategic AI's library installs (tests install recording ones):
 *
 *     main->createSAIs();             // or main->setSAI(1, std::make_unique<MySAI>());
 *     main->getSAI(1)->addStrategy(strategy);
 *     main->setSAIEnabled(true);      // sides 1, 2, 1, 2 ... one a frame
 *
 * Bots are named by their index in the bot manager; areas by their index
 * in the strategic object manager.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tovi::tw {

// A strategic AI's map of its side's (or the enemy's) strength over the
// areas.
struct SAIStrategicMap;
class Strategy;

class SAI {
public:
    virtual ~SAI() = default;
    // One frame of strategic work within share seconds.
    virtual void update(float share) = 0;
    // The side's debug pictures, drawn over the game view (the AI
    // statistics display of the render side).
    virtual void debugRender() {}
    // The map restarts; false when the side's areas could not be reset.
    virtual bool reset() { return true; }
    virtual void addBot(int32_t /*botIndex*/) {}
    virtual void removeBot(int32_t /*botIndex*/) {}
    virtual void onBotChangedEquipment(int32_t /*botIndex*/) {}
    virtual void onBotDied(int32_t /*botIndex*/) {}
    virtual void onBotSpawned(int32_t /*botIndex*/) {}
    // The speed from which the side's force map counts a ground unit as fast
    // attack; -1 when the side has no map.
    virtual void setThresholdSpeed(float /*speed*/) {}
    virtual float getThresholdSpeed() const { return -1.0f; }
    // The side's force map takes these cells (both checked by the caller).
    virtual void setMapDimensions(int32_t /*xCells*/, int32_t /*yCells*/) {}
    // The index of the area the bot occupies; -22 for none.
    virtual int32_t getBotArea(int32_t botIndex) const { return getOccupiedArea(botIndex); }
    // The side's own strategic map and the enemy's; null while there are none.
    virtual const SAIStrategicMap* getFriendlyMap() const { return nullptr; }
    virtual const SAIStrategicMap* getEnemyMap() const { return nullptr; }

    // The strategies the side chooses from; the first added is current.
    virtual void addStrategy(Strategy* /*strategy*/) {}
    // Null without a strategy.
    virtual Strategy* getActiveStrategy() const { return nullptr; }
    // The current entry's name, heats and start time; false (all 0) without one.
    virtual bool getCurrentStrategyInfo(std::string& name, float& previous, float& heat, float& startTime) const
    {
        name.clear();
        previous = heat = startTime = 0.0f;
        return false;
    }
    // "index name" a line.
    virtual std::string listStrategies() const { return std::string(); }
    // False (heats 0) for an index past the end.
    virtual bool getStrategyHeat(uint32_t /*index*/, float& previous, float& heat) const
    {
        previous = heat = 0.0f;
        return false;
    }
    // Of the bot's record: -22, -44 and -1 without one.
    virtual int32_t getOccupiedArea(int32_t /*botIndex*/) const { return -22; }
    virtual int32_t getOrderedArea(int32_t /*botIndex*/) const { return -44; }
    virtual int32_t getLastOrderedArea(int32_t /*botIndex*/) const { return -1; }
    // Whether the bot waits free, or is assigned to an area.
    virtual bool isFreeBot(int32_t /*botIndex*/) const { return false; }
    virtual bool isAssignedBot(int32_t /*botIndex*/) const { return false; }
    // Spawn groups chosen for the side since its last bookkeeping.
    virtual void countRequest(int32_t /*group*/) {}
    virtual int32_t getRequestCount(int32_t /*group*/) const { return 0; }
    // Smoothed weights of the enemy units the side knows, by strength type (6).
    virtual const float* getEnemyUnitCounts() const { return nullptr; }
};

namespace AI {
// Makes a side's strategic AI (side, map X and Y cells, world X and Z
// extent); the strategic AI's library installs it. Null when none is.
using SAIFactory = std::unique_ptr<SAI> (*)(int32_t side, int32_t xCells, int32_t yCells, float sizeX, float sizeZ);
void setSAIFactory(SAIFactory factory);
SAIFactory getSAIFactory();
} // namespace AI

} // namespace tovi::tw
