/*
 * A bot's way through the pathfinding: four path caches (kinds 0 and 1 one
 * each, kinds 2 and 3 share one, kind 4 avoids), the potential obstacles
 * that the maps do not hold, and two obstruction counters that notice a bot
 * standing still near its goal or held off the map's valid cells. Behaviours and move actions ask for a path,
 * the bot manager's pathfinding pass advances the search within its budget,
 * and every frame the movement takes the next point to steer to:
 *
 *     planner.requestPath(goal, BotPathPlanner::PCLocal, radius);
 *     planner.updatePath(budget, searching, noFreeSearch);     // pathfinding pass
 *     planner.updatePathProgress();                             // plan step
 *     planner.getNextPathPoint(onLastLeg, point);
 *
 * The planner reaches the bot's body and the pathfinding through the two
 * interfaces below, so that it sits below the AI's records. A search is a
 * resource of the pathfinding; the planner holds at most one and gives it
 * back whenever the active cache changes, the caches are cleared, a search
 * step ends or the planner goes (a bot killed, re-equipped or deactivated
 * mid-search loses no resource).
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "AIPathFinding/AStar.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Waypoint;

// A circle that path smoothing and local searches avoid (world x, z).
struct ObstacleCircle {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// What the path caches ask of the pathfinding. Cells are map positions.
class IBotPathQueries {
public:
    virtual ~IBotPathQueries() = default;
    // Whether the pathfinding has a search type for the vehicle.
    virtual bool knowsVehicle(int32_t vehicle) = 0;
    virtual bool requireResource(int32_t& handle) = 0;
    // The handle becomes -1.
    virtual void releaseResource(int32_t& handle) = 0;
    // Whether a local search alone joins the two cells.
    virtual bool isStrategicallyConnected(int32_t vehicle, const ai::MapPos& a, const ai::MapPos& b) = 0;
    virtual bool strategicSearch(int32_t handle, int32_t vehicle, const ai::MapPos& start, const ai::MapPos& goal,
                                 float radius, double budget, PathVisitor& receiver, bool& searching,
                                 bool continues) = 0;
    virtual bool localSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                             float limit, double budget, PathVisitor& receiver, bool& searching, bool continues,
                             const std::vector<ObstacleCircle>* circles) = 0;
    virtual bool isValidPosition(int32_t vehicle, const kov2::Vec2& world) = 0;
    virtual bool isValidCell(int32_t vehicle, const ai::MapPos& cell) = 0;
    // The nearest valid cell around the cell.
    virtual bool findValidCell(int32_t vehicle, const ai::MapPos& cell, ai::MapPos& found) = 0;
    virtual bool findNearestValidStrategic(int32_t vehicle, const ai::MapPos& cell, ai::MapPos& found) = 0;
    // A valid start itself, else the first valid position on the line.
    virtual bool findValidOnLine(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& towards,
                                 kov2::Vec2& found) = 0;
    // The cell a local search aims at for a strategic waypoint.
    virtual ai::MapPos toLocalCell(int32_t vehicle, const ai::MapPos& waypoint) = 0;
    virtual int32_t getLookAheadLength(int32_t vehicle) = 0;
    virtual uint32_t getSearchLevel(int32_t vehicle) = 0;
    virtual bool isLineWalkable(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to, uint32_t level) = 0;
    virtual bool isPathStartWalkable(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to) = 0;
    // World (x, z) to a cell and back (the cell's corner).
    virtual ai::MapPos toCell(const kov2::Vec3& world) = 0;
    virtual kov2::Vec3 toWorld(const ai::MapPos& cell) = 0;
};

// The bot's body as the path caches see it, read at each use.
struct BotPathBodyState {
    kov2::Vec3 position;
    // The physical front point and the front offset's length.
    kov2::Vec3 front;
    float frontOffset = 0.0f;
    float radius = 0.0f;
    bool hasPhysical = false;
    bool hasMobile = false;
    int32_t vehicle = -1;
    float speed = 0.0f;
    float angularY = 0.0f;
    float maxSpeed = 0.0f;
    bool soldier = false;
    bool air = false;
    int32_t lodLevel = 0;
};

// A potential obstacle as the bot's knowledge describes it.
struct ObstacleDescription {
    float radius = 0.0f;
    kov2::Vec3 centre;
    // The horizontal forward axis and the first row of the transform.
    kov2::Vec3 forward;
    kov2::Vec3 side;
    bool soldier = false;
    bool naval = false;
    float outlineRadius = 0.0f;
    // Outline points in world (x, z).
    std::vector<kov2::Vec2> outline;
};

class IBotPathBody {
public:
    virtual ~IBotPathBody() = default;
    // False without the bot's information record.
    virtual bool getState(BotPathBodyState& state) = 0;
    virtual bool getLastValidPosition(kov2::Vec3& position) = 0;
    // False where the handle is no obstacle for the bot (no record, no
    // Physical plug-in, its own vehicle or target, part of itself).
    virtual bool describeObstacle(uint32_t handle, ObstacleDescription& description) = 0;
    // False when the obstacle's record is gone; its speed otherwise.
    virtual bool getObstacleSpeed(uint32_t handle, float& speed) = 0;
    // The bot's target made primary (0 none), and the target as stored.
    virtual uint32_t getTargetHandle() = 0;
    virtual uint32_t getStoredTargetHandle() = 0;
    // The handle of the object the bot's control links to; 0 for none.
    virtual uint32_t getControlLinkHandle() = 0;
    virtual Waypoint* getWaypoint() = 0;
    virtual std::string getName() = 0;
    virtual int32_t getBotIndex() = 0;
    // The pathfinding's obstacle forget time and obstacle speed.
    virtual float getObstacleTimeout() = 0;
    virtual float getObstacleSpeed() = 0;
    virtual float getTime() = 0;
};

class PathCache final : public PathVisitor {
public:
    enum State : int32_t { SStrategic = 0, SLocal = 1, SComplete = 2, SNone = 3 };
    enum Flags : uint32_t { FBlocked = 1, FAimValid = 2, FReplan = 4 };

    void visit(const ai::MapPos& position) override { appendPoint(position); }
    // To the strategic list while the strategic search runs, else to the local one.
    void appendPoint(const ai::MapPos& position);
    void clear();
    void setup(const std::vector<ai::MapPos>& starts, const ai::MapPos& goal, const ai::MapPos& validStart,
               const ai::MapPos& validGoal, float goalX, float goalZ, float radius);
    void restartStrategic();
    void setLocalPath(const std::vector<ai::MapPos>& starts);

    int32_t progress = 0;
    int32_t mAimingPos = 0;
    int32_t state = SNone;
    ai::MapPos goalCell;
    ai::MapPos validStart;
    ai::MapPos validGoal;
    ai::MapPos previous;
    float goalX = 0.0f;
    float goalZ = 0.0f;
    double budget = 0.0;
    ai::MapPos aimPoint;
    float goalRadius = 0.0f;
    float localLimit = 0.0f;
    ai::MapPos localTarget;
    std::deque<ai::MapPos> mStrategic;
    std::deque<ai::MapPos> mLocal;
    uint32_t flags = 0;
};

class BotPathPlanner {
public:
    enum CacheKind : int32_t { PCStrategic = 0, PCLocal = 1, PCShared = 2, PCSharedDirect = 3, PCAvoid = 4 };

    BotPathPlanner(IBotPathBody& body, IBotPathQueries& queries);
    ~BotPathPlanner();
    BotPathPlanner(const BotPathPlanner&) = delete;
    BotPathPlanner& operator=(const BotPathPlanner&) = delete;

    bool requestPath(const kov2::Vec3& goal, int32_t kind, float radius);
    // One budgeted search step; false when the path failed.
    bool updatePath(double budget, bool& searching, bool& noFreeSearch);
    bool updatePathProgress();
    bool getNextPathPoint(bool& onLastLeg, kov2::Vec3& point);
    float getArrivalRadius();
    // Recompute the arrival radius at the next ask (the body changed).
    void forgetArrivalRadius() { m_arrivalRadius = 0.0f; }

    int32_t getStrategicPathLength() const { return int32_t(active().mStrategic.size()); }
    int32_t getStrategicPathPosition() const { return active().mStrategic.empty() ? -1 : 0; }
    kov2::Vec3 getStrategicPathPoint(int32_t index);
    int32_t getLocalPathLength() const { return int32_t(active().mLocal.size()); }
    int32_t getLocalPathPosition() const { return active().mLocal.empty() ? -1 : active().mAimingPos; }
    kov2::Vec3 getLocalPathPoint(int32_t index);
    kov2::Vec2 getActivePathGoal() const { return {active().goalX, active().goalZ}; }
    bool isOnLastLeg() const;
    int32_t getActiveCacheType() const { return m_activeCache; }
    bool isSearching() const { return m_searchHandle != -1; }
    bool hasPathChanged() const { return m_pathChanged; }

    void selectCache(int32_t kind);
    void resetPathCaches();
    // Gives a running search back (a bot killed, re-equipped or deactivated).
    void releaseSearch();

    // ---- potential obstacles and obstruction ----
    bool addPotentialObstacle(uint32_t handle);
    void getPotentialObstacles(std::vector<uint32_t>& handles) const;
    void updatePotentialObstacles();
    const std::vector<ObstacleCircle>& getObstacleCircles() const { return m_circles; }
    bool isObstructed(uint32_t& count) const
    {
        count = m_obstructionB;
        return m_obstructionB > 3000;
    }
    void updateObstruction(float distanceSquared);
    // The same with the body's state the caller read this step.
    void updateObstruction(float distanceSquared, const BotPathBodyState& state);
    uint32_t getObstructionA() const { return m_obstructionA; }
    // The cache of a kind (kinds 2 and 3 share one; 4 and others the avoid cache).
    PathCache& cache(int32_t kind) { return m_caches[cacheIndex(kind)]; }
    static size_t cacheIndex(int32_t kind) { return kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 || kind == 3 ? 2 : 3; }

    bool resolveStart(std::vector<kov2::Vec3>& starts);

private:
    struct Obstacle {
        float time = 0.0f;
        float radius = 0.0f;
        kov2::Vec3 centre;
        float outlineRadius = 0.0f;
        std::vector<kov2::Vec2> outline;
    };

    PathCache& active() { return *m_active; }
    const PathCache& active() const { return *m_active; }
    bool startPath(PathCache& cache, const std::vector<kov2::Vec3>& starts, const kov2::Vec3& goal, int32_t kind,
                   float radius);
    bool isPathCompatible(PathCache& cache, const ai::MapPos& validGoal, const kov2::Vec3& goal);
    // Takes a free search; false, with noFreeSearch set, when none is free.
    bool claimSearch(bool& noFreeSearch);
    bool strategicStep(PathCache& cache, int32_t vehicle, bool& searching, bool& noFreeSearch);
    bool localStep(PathCache& cache, int32_t vehicle, bool& searching, bool& noFreeSearch);
    void switchBackFromAvoid();
    // The local point to steer at among the first k + 1; -1 for none.
    int32_t smoothedPoint(const PathCache& cache, const BotPathBodyState& state, int32_t k);
    // Whether the lines beside the segment, radius to either side, are walkable too.
    bool isLineClearOfSides(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to, float radius,
                            uint32_t level);
    // A failed search or path: the cache empties and the search resource goes back; always false.
    bool dropPath(PathCache& cache);
    void markReplan();
    // The body with Mobile plug-in and a known vehicle; reported otherwise.
    bool bodyForPath(BotPathBodyState& state);
    std::vector<ai::MapPos> cellsOf(const std::vector<kov2::Vec3>& starts);

    IBotPathBody& m_body;
    IBotPathQueries& m_queries;
    PathCache m_caches[4];
    PathCache* m_active = &m_caches[0];
    int32_t m_activeCache = PCStrategic;
    int32_t m_avoidOverriddenCache = PCStrategic;
    PathCache* m_avoidOverridden = &m_caches[0];
    int32_t m_searchHandle = -1;
    bool m_pathChanged = false;
    float m_arrivalRadius = -1.0f;
    std::vector<kov2::Vec3> m_starts;

    std::map<uint32_t, Obstacle> m_obstacles;
    std::vector<ObstacleCircle> m_circles;
    bool m_obstacleChanged = false;
    // The last smoothing: the cache, the bot's cell, the points ahead it saw
    // and the point it chose.
    struct Smoothed {
        const PathCache* cache = nullptr;
        ai::MapPos cell;
        size_t count = 0;
        std::array<ai::MapPos, 8> ahead{};
        int32_t chosen = -1;
    };
    Smoothed m_smoothed;
    uint32_t m_obstructionA = 0;
    uint32_t m_obstructionB = 0;
};

} // namespace tovi::tw
