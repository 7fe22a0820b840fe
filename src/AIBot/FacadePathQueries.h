/*
 * The path caches' questions answered by the pathfinding facade
 * (IAIPathfinding), looked up at each call: without a facade every answer
 * is "no". One process-wide instance serves all bots.
 */
#pragma once

#include "AIBot/BotPathPlanner.h"

namespace tovi::tw {

class FacadePathQueries final : public IBotPathQueries {
public:
    static FacadePathQueries& instance();

    bool knowsVehicle(int32_t vehicle) override;
    bool requireResource(int32_t& handle) override;
    void releaseResource(int32_t& handle) override;
    bool isStrategicallyConnected(int32_t vehicle, const ai::MapPos& a, const ai::MapPos& b) override;
    bool strategicSearch(int32_t handle, int32_t vehicle, const ai::MapPos& start, const ai::MapPos& goal,
                         float radius, double budget, PathVisitor& receiver, bool& searching,
                         bool continues) override;
    bool localSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to, float limit,
                     double budget, PathVisitor& receiver, bool& searching, bool continues,
                     const std::vector<ObstacleCircle>* circles) override;
    bool isValidPosition(int32_t vehicle, const kov2::Vec2& world) override;
    bool isValidCell(int32_t vehicle, const ai::MapPos& cell) override;
    bool findValidCell(int32_t vehicle, const ai::MapPos& cell, ai::MapPos& found) override;
    bool findNearestValidStrategic(int32_t vehicle, const ai::MapPos& cell, ai::MapPos& found) override;
    bool findValidOnLine(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& towards,
                         kov2::Vec2& found) override;
    ai::MapPos toLocalCell(int32_t vehicle, const ai::MapPos& waypoint) override;
    int32_t getLookAheadLength(int32_t vehicle) override;
    uint32_t getSearchLevel(int32_t vehicle) override;
    bool isLineWalkable(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to, uint32_t level) override;
    bool isPathStartWalkable(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to) override;
    ai::MapPos toCell(const kov2::Vec3& world) override;
    kov2::Vec3 toWorld(const ai::MapPos& cell) override;

private:
    // The circles of the last search, in cells; kept to spare an allocation a search.
    std::vector<kov2::Vec3> m_obstacleCells;
};

} // namespace tovi::tw
