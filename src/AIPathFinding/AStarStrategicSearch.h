/*
 * AStarStrategicSearch: the search object for coarse paths of one vehicle
 * over its strategic map. A node is one area of one strategic cell: its
 * position the area's representative position with the slot in y. A node
 * has up to sixteen successors, one per slot of each of the four
 * neighbouring cells, joined when the map's links say so.
 *
 *     AStarStrategicSearch search;
 *     search.setUp(&vehicle, start, goal, 0.0f, MapPos(), MapPos());  // y: the areas' slots
 *     if (engine.searchToEnd(&search)) count = engine.getPath(points, 64);
 *
 * Bounds of zero size do not restrict the search.
 */
#pragma once

#include <cstdint>

#include "AIPathFinding/AStar.h"

namespace tovi::tw {

class Vehicle;

class AStarStrategicSearch : public AStarSearch {
public:
    AStarStrategicSearch() = default;

    // Start and goal carry the slot of the area that holds them in y; they
    // are moved to their areas' representative positions.
    void setUp(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal, float radius,
               const ai::MapPos& boundsMin, const ai::MapPos& boundsMax);

    AStarSearch* clone() const override;
    int32_t heuristic(const SearchNode* node) override;
    int32_t expand(SearchNode* node, SearchNode** candidates, float* stepCosts) override;
    bool isGoal(SearchNode* node) override;
    int32_t getType() const override { return 2; }
    void initStartNode(SearchNode* node) override;
    void initGoalNode(SearchNode* node) override;

    // Direction 0..15 (slot i mod 4 of the cell toward +z, +x, -z, -x):
    // the step cost, or the invalid cost when there is no successor.
    int32_t newPositionAndCost(const ai::MapPos& oldPos, int32_t direction, SearchNode* candidate,
                               int32_t& estimate);

    const ai::MapPos& getStartPos() const { return mStartPos; }
    const ai::MapPos& getGoalPos() const { return mGoalPos; }

private:
    AStarStrategicSearch(const AStarStrategicSearch&) = default;
    bool inBounds(const ai::MapPos& pos) const;

    Vehicle* mVehicle = nullptr;
    ai::MapPos m_boundsMin;
    ai::MapPos m_boundsMax;
    ai::MapPos mStartPos;
    ai::MapPos mGoalPos;
};

} // namespace tovi::tw
