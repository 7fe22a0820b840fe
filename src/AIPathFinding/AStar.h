/*
 * The pathfinding's A* engine. It knows no maps: a search object
 * (AStarSearch) gives the start, the goal, the successors of a node with
 * their step costs, the estimate and the goal test, over integer map
 * positions; the engine keeps the open queue, the open and closed hashes and
 * the nodes, drawn from one pool that all engines share.
 *
 * A search is budgeted and resumable: a call runs until its time budget (on
 * the AI's clock, IAITimer) is spent, and later calls with the continue flag
 * go on, so that one long search spreads over several frames:
 *
 *     bool timedOut = false;
 *     bool ok = engine.search(&localSearch, false, timedOut, 0.002);
 *     while (ok && timedOut)                                   // frame by frame
 *         ok = engine.search(nullptr, true, timedOut, 0.002);
 *     if (ok) count = engine.getPath(points, 256, levels);     // start first
 *     engine.reset();
 *
 * The engine runs its own copy of the search object, so the caller may set
 * the object up again while a search runs. After success the nodes stay
 * held until reset, visitPath or the next fresh search; a failure resets at
 * once. Limits: 16384 nodes and iterations a search, 256 directions.
 * Main thread only; an engine serves one search at a time.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "AIPathFinding/MapGeometry.h"
#include "AIPathFinding/PriQueue.h"

namespace tovi::tw {

namespace AI {
class MemoryPool;
}

struct SearchNode {
    ai::MapPos mPos;
    // With x and z of mPos the node's identity (a cell level, an area slot).
    int32_t mUniqueValue = 0;
    int32_t mEstimate = 0;
    // Heap slot in the open queue; 0 when not queued.
    int32_t mQueueIndex = 0;
    int32_t mCost = 0;
    int32_t mTotal = 0;
    SearchNode* mClosedPrev = nullptr;
    SearchNode* mClosedNext = nullptr;
    SearchNode* mHashLink = nullptr;
    SearchNode* mParent = nullptr;

    // Smaller total first; equal totals at random, drawn at every comparison.
    static bool isBefore(const SearchNode* a, const SearchNode* b);
};

// The search problem the engine runs.
class AStarSearch {
public:
    AStarSearch() = default;
    virtual ~AStarSearch() = default;

    // A heap copy of the whole object; null (after the allocation check's
    // report) when memory runs out.
    virtual AStarSearch* clone() const = 0;
    virtual int32_t heuristic(const SearchNode* node) = 0;
    // Writes mPos, mUniqueValue and mEstimate of candidates 0..n-1 and their
    // step costs; n never exceeds the direction count.
    virtual int32_t expand(SearchNode* node, SearchNode** candidates, float* stepCosts) = 0;
    // May move the node onto the exact goal.
    virtual bool isGoal(SearchNode* node) = 0;
    // 0 the base, 1 the local search, 2 the strategic search.
    virtual int32_t getType() const { return 0; }
    virtual void initStartNode(SearchNode* node) = 0;
    virtual void initGoalNode(SearchNode* node) = 0;

    int32_t getGoalRadius() const { return m_goalRadius; }
    int32_t getDirectionCount() const { return m_directionCount; }
    int32_t getIterationLimit() const { return m_iterationLimit; }
    void setIterationLimit(int32_t limit) { m_iterationLimit = limit; }

protected:
    AStarSearch(const AStarSearch&) = default;
    AStarSearch& operator=(const AStarSearch&) = default;

    int32_t m_goalRadius = 0;
    // The cost that marks a direction without a successor.
    int32_t m_invalidCost = 0x100000;
    int32_t m_directionCount = 8;
    int32_t m_iterationLimit = 1024;
};

// A ring of path positions the caller owns; appendPath writes into it.
class PathRingBuffer {
public:
    explicit PathRingBuffer(int32_t capacity);

    int32_t getCapacity() const { return m_capacity; }
    // (tail - head) modulo the capacity: at most capacity - 1 positions.
    int32_t getCount() const;
    // Entry index of the filled range (0 the oldest); the spare position for any other index.
    ai::MapPos& at(int32_t index);

private:
    friend class AStar;

    int32_t m_capacity;
    int32_t m_head = 0;
    int32_t m_tail = 0;
    std::vector<ai::MapPos> m_positions;
    ai::MapPos m_spare;
};

class PathVisitor {
public:
    virtual ~PathVisitor() = default;
    virtual void visit(const ai::MapPos& position) = 0;
};

class AStar {
public:
    static constexpr int32_t c_hashSize = 1009;
    static constexpr int32_t c_nodeLimit = 16384;
    static constexpr int32_t c_maxDirections = 256;

    AStar();
    ~AStar();
    AStar(const AStar&) = delete;
    AStar& operator=(const AStar&) = delete;

    // True when the goal was reached or the budget (seconds) ran out, which
    // timedOut tells apart; false when the search failed. With continueSearch
    // set the search object is not used and the timed-out search goes on.
    bool search(AStarSearch* searchObject, bool continueSearch, bool& timedOut, double budget);
    // A fresh search with a budget no search spends.
    bool searchToEnd(AStarSearch* searchObject);
    // The path from the start, at most maxCount positions (the start end kept);
    // levels, when given, receive the nodes' unique values. Returns the count written.
    int32_t getPath(ai::MapPos* positions, int32_t maxCount, int32_t* uniqueValues = nullptr);
    // Appends the path to the ring, start first; returns the path's length.
    int32_t appendPath(PathRingBuffer& ring);
    // Hands {x, unique value, z} of each node from the start to the visitor,
    // then resets; returns the path's length.
    int32_t visitPath(PathVisitor& visitor);
    // The closed nodes, newest first (reported as unfinished at every call).
    int32_t getVisitedPositions(ai::MapPos* positions, int32_t maxCount, int32_t* uniqueValues = nullptr);
    // Gives every node back; the engine is idle.
    void reset();

    bool isIdle() const { return m_nodeCount == 0 && m_activeSearch == nullptr; }
    int32_t getNodeCount() const { return m_nodeCount; }
    // The pool every engine draws its nodes from.
    static AI::MemoryPool& getSearchNodePool();

private:
    enum class Stop { TimedOut, QueueEmpty, IterationsOut, GoalReached, AllocationFailed };

    bool startSearch(AStarSearch* searchObject);
    Stop runRounds(double deadline);
    bool expandNode(SearchNode* current);
    void relax(SearchNode* current, SearchNode*& candidate, float stepCost);
    bool finish(Stop stop);
    SearchNode* newNode();
    // The path's nodes, start first.
    std::vector<SearchNode*> collectPath();

    static int32_t hashOf(const ai::MapPos& pos);
    SearchNode* findIn(SearchNode* const* buckets, const SearchNode* key) const;
    void addTo(SearchNode** buckets, SearchNode* node);
    bool removeFrom(SearchNode** buckets, SearchNode* node);
    void open(SearchNode* node);
    void close(SearchNode* node);
    void unclose(SearchNode* node);

    PriQueue mOpenPriQueue;
    std::vector<SearchNode*> m_nodes;
    SearchNode** m_openHash = nullptr;
    SearchNode** m_closedHash = nullptr;
    SearchNode* m_closedHead = nullptr;
    int32_t m_nodeCount = 0;
    SearchNode* m_resultNode = nullptr;
    SearchNode* mStartNode = nullptr;
    SearchNode* mGoalNode = nullptr;
    int32_t m_iterationsLeft = 0;
    int32_t mNoDirections = 0;
    SearchNode* mNewNodes[c_maxDirections] = {};
    float m_stepCosts[c_maxDirections] = {};
    AStarSearch* m_activeSearch = nullptr;
};

} // namespace tovi::tw
