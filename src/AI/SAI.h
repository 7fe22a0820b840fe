/*
 * The strategic AI of one side, as the AI main object drives it: one side's
 * strategic AI runs per AI frame, in turn, with its share of the budget, and
 * it hears of the bots that join, leave, die, spawn and change vehicles on
 * its side. The strategic planning itself is still to come; until then the
 * AI main object holds whatever strategic AI is installed (tests install
 * recording ones):
 *
 *     main->setSAI(1, std::make_unique<MySAI>());
 *     main->setSAIEnabled(true);      // sides 1, 2, 1, 2 ... one a frame
 */
#pragma once

#include <cstdint>

namespace tovi::tw {

// A strategic AI's map of its side's (or the enemy's) strength over the
// areas; what it holds comes with the strategic planning.
struct SAIStrategicMap;

class SAI {
public:
    virtual ~SAI() = default;
    // One frame of strategic work within share seconds.
    virtual void update(float share) = 0;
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
    // The index of the area the bot is assigned to; -22 for none.
    virtual int32_t getBotArea(int32_t /*botIndex*/) const { return -22; }
    // The side's own strategic map and the enemy's; null while there are none.
    virtual const SAIStrategicMap* getFriendlyMap() const { return nullptr; }
    virtual const SAIStrategicMap* getEnemyMap() const { return nullptr; }
};

} // namespace tovi::tw
