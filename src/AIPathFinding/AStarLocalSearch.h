/*
 * AStarLocalSearch: the search object for paths of one vehicle across the
 * level, over the vehicle's stack of cell maps seen as a quadtree. A node is
 * a free square cell of some level between the vehicle's minimum and
 * maximum search level; open ground is crossed on coarse cells, and the
 * search steps down to finer ones near obstacles. A node's position is its
 * cell's centre with the terrain height's float bits in y, its unique value
 * the level; step costs are in sixteenths of a level-0 cell.
 *
 * Four kinds, chosen by the set-up:
 *   0 setUp                  to a point (its cell, or within the goal radius)
 *   1 setUpWithObstacles     the same around circular obstacles
 *   2 setUpBounded           kept inside a rectangle (one strategic cell)
 *   3 setUpFreeRect(AtOrigin) computes the free rectangle; never expands
 *
 *     AStarLocalSearch search;
 *     search.setUp(&vehicle, start, goal, 0.0f, 0.0f);
 *     if (engine.searchToEnd(&search)) count = engine.getPath(points, 256, levels);
 *
 * The path runs from the start cell's centre through cell centres to the
 * exact goal.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AIPathFinding/AStar.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class CellMap;
class Vehicle;

class AStarLocalSearch : public AStarSearch {
public:
    // A square obstacle with cut corners: |dx| < r, |dz| < r and |dx| + |dz| < diagonal.
    struct Octagon {
        int32_t x = 0;
        int32_t z = 0;
        int32_t r = 0;
        int32_t diagonal = 0;
        bool contains(int32_t px, int32_t pz) const;
    };

    AStarLocalSearch() = default;

    void setUp(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal, float goalRadius, float spare);
    // Obstacles are {x, z, radius}; false when the goal lies inside one. A
    // start inside one is moved out (start is then the new start).
    bool setUpWithObstacles(Vehicle* vehicle, ai::MapPos& start, const ai::MapPos& goal,
                            const std::vector<kov2::Vec3>& obstacles, float goalRadius, float spare);
    void setUpBounded(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal, const ai::MapPos& boundsMin,
                      const ai::MapPos& boundsMax);
    void setUpFreeRect(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal);
    // As setUpFreeRect around the origin; nothing when the origin is the last one.
    void setUpFreeRectAtOrigin(Vehicle* vehicle, const ai::MapPos& origin);
    void getFreeRect(ai::MapPos& min, ai::MapPos& max) const
    {
        min = m_freeRectMin;
        max = m_freeRectMax;
    }

    // The coarsest search level whose map is free at the position, the
    // position snapped to that cell's centre (y 0); -1, unchanged, when none.
    static int32_t findLevel(Vehicle* vehicle, ai::MapPos& pos);
    // The largest free rectangle grown around the position's cell, widened
    // by a cell on every side; false in a fully blocked region.
    static bool findFreeRect(Vehicle* vehicle, const ai::MapPos& checkPos, ai::MapPos& min, ai::MapPos& max);

    AStarSearch* clone() const override;
    int32_t heuristic(const SearchNode* node) override;
    int32_t expand(SearchNode* node, SearchNode** candidates, float* stepCosts) override;
    bool isGoal(SearchNode* node) override;
    int32_t getType() const override { return 1; }
    void initStartNode(SearchNode* node) override;
    void initGoalNode(SearchNode* node) override;

    int32_t getKind() const { return m_kind; }
    const ai::MapPos& getStartPos() const { return mStartPos; }
    const ai::MapPos& getGoalPos() const { return mGoalPos; }
    const std::vector<Octagon>& getObstacles() const { return m_obstacles; }
    // Bounded searches: the strategic area slot of the goal, -1 when it lies in none.
    int32_t getCellInfoNo() const { return mCellInfoNo; }

private:
    AStarLocalSearch(const AStarLocalSearch&) = default;

    void setUpCommon(int32_t kind, Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal);
    bool freeAt(int32_t level, int32_t x, int32_t z) const;
    bool inBounds(int32_t x, int32_t z) const;
    bool insideObstacle(int32_t x, int32_t z) const;
    // Valid, free at the level, in the bounds and (kind 1) outside every obstacle.
    bool takes(int32_t level, int32_t x, int32_t z) const;
    bool escapeObstacles();
    float heightAt(int32_t x, int32_t z, kov2::Vec3* normal) const;
    // The terrain height and the y of its normal at (x, z), each cell
    // queried once a search: neighbouring expansions ask for the same cells.
    float heightAndUpAt(int32_t x, int32_t z, float& up);

    // Cells' terrain samples of the search in progress, an open-addressed
    // table cleared by a generation count. A copy (the engine's clone)
    // starts empty.
    class TerrainSamples {
    public:
        TerrainSamples() = default;
        TerrainSamples(const TerrainSamples&) {}
        TerrainSamples& operator=(const TerrainSamples&)
        {
            clear();
            return *this;
        }
        void clear();
        // False when the cell is not held; else its height and up.
        bool find(int32_t x, int32_t z, float& height, float& up) const;
        void add(int32_t x, int32_t z, float height, float up);

    private:
        struct Slot {
            uint32_t generation = 0;
            int32_t x = 0;
            int32_t z = 0;
            float height = 0.0f;
            float up = 0.0f;
        };
        size_t slotOf(int32_t x, int32_t z) const;
        void grow();

        std::vector<Slot> m_slots;
        uint32_t m_generation = 1;
        size_t m_count = 0;
    };

    int32_t m_kind = 0;
    Vehicle* mVehicle = nullptr;
    ai::MapPos mStartPos;
    ai::MapPos mGoalPos;
    ai::MapPos m_exactGoal;
    ai::MapPos m_goalCell;
    int32_t m_startLevel = -1;
    int32_t m_goalLevel = -1;
    int32_t m_octagonLimit = 0;
    int32_t mCellInfoNo = -1;
    ai::MapPos m_boundsMin;
    ai::MapPos m_boundsMax;
    bool m_bounded = false;
    ai::MapPos m_freeRectMin;
    ai::MapPos m_freeRectMax;
    ai::MapPos m_origin{-1, -1, -1};
    std::vector<Octagon> m_obstacles;
    // Set-up values no step reads.
    float m_spare = 0.0f;
    // The vehicle's level maps, taken at the start of each expansion.
    static constexpr int32_t c_levelMapSlots = 25;
    mutable const CellMap* m_levelMaps[c_levelMapSlots] = {};
    TerrainSamples m_terrainSamples;
};

} // namespace tovi::tw
