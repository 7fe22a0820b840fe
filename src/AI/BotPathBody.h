/*
 * What a bot's path caches read of the bot: its vehicle's record and
 * plug-ins, looked up at each call through the bot's current equipment, and
 * the records of its potential obstacles by handle. The bot owns it.
 */
#pragma once

#include "AIBot/BotPathPlanner.h"

namespace tovi::tw {

class BotMain;

class BotPathBody final : public IBotPathBody {
public:
    explicit BotPathBody(BotMain& bot) : m_bot(bot) {}

    bool getState(BotPathBodyState& state) override;
    bool getLastValidPosition(kov2::Vec3& position) override;
    bool describeObstacle(uint32_t handle, ObstacleDescription& description) override;
    bool getObstacleSpeed(uint32_t handle, float& speed) override;
    uint32_t getTargetHandle() override { return 0; }
    uint32_t getStoredTargetHandle() override { return 0; }
    uint32_t getControlLinkHandle() override { return 0; }
    Waypoint* getWaypoint() override;
    std::string getName() override;
    int32_t getBotIndex() override;
    float getObstacleTimeout() override;
    float getObstacleSpeed() override;
    float getTime() override;

private:
    BotMain& m_bot;
};

} // namespace tovi::tw
