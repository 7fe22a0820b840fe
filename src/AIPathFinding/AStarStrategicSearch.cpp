/*
 * Finds coarse routes for one vehicle by stepping between linked areas of neighbouring strategic
 * cells. setUp stores the request and moves start and goal to their areas' representative
 * positions; the search engine then seeds its nodes from them and calls expand, which tries
 * sixteen directions through newPositionAndCost. The y of a position is a slot number throughout,
 * so it takes part in area lookups and the goal test but not in distances. Costs and estimates
 * share one Manhattan measure.
 */
#include "AIPathFinding/AStarStrategicSearch.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_aStarStrategicSearchSource = "AIPathFinding\\AStarStrategicSearch";
constexpr int32_t c_strategicDirections = 32;
constexpr int32_t c_iterations = 16892;
constexpr int32_t c_step = StrategicMap::c_cellSize;

// Leaves y out because it holds a slot, not a height; (32, 1, 32) to (96, 3, 40) is 64 + 8 = 72.
int32_t manhattan(const ai::MapPos& a, const ai::MapPos& b) { return std::abs(a.z - b.z) + std::abs(a.x - b.x); }

StrategicMap* mapOf(Vehicle* vehicle) { return vehicle != nullptr ? vehicle->getStrategicMap() : nullptr; }

// A same cell: both positions in one 64 by 64 strategic cell.
bool sameCell(const ai::MapPos& a, const ai::MapPos& b)
{
    return (a.x >> StrategicMap::c_cellLog) == (b.x >> StrategicMap::c_cellLog) &&
           (a.z >> StrategicMap::c_cellLog) == (b.z >> StrategicMap::c_cellLog);
}

} // namespace

void AStarStrategicSearch::setUp(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal, float radius,
                                 const ai::MapPos& boundsMin, const ai::MapPos& boundsMax)
{
    m_directionCount = c_strategicDirections;
    m_iterationLimit = c_iterations;
    m_boundsMin = boundsMin;
    m_boundsMax = boundsMax;
    mVehicle = vehicle;
    mStartPos = start;
    mGoalPos = goal;
    // Truncates after scaling: a radius of 0.5 becomes 2, and 0 demands the exact goal position.
    m_goalRadius = int32_t(radius * 5.0f);
    if (start.y == -1 || goal.y == -1)
        DebugMessage(kov2::DTAssert, c_aStarStrategicSearchSource, __LINE__, "startPos.getY() != -1 && goalPos.getY() != -1");
    StrategicMap* map = mapOf(vehicle);
    // Without a map or with an invalid position the search keeps the raw start and goal stored
    // above.
    if (map == nullptr || !start.isValid() || !goal.isValid())
        return;
    if (map->getStrategicCellInfoNo(start) != start.y)
        DebugMessage(kov2::DTAssert, c_aStarStrategicSearchSource, __LINE__,
                     "mVehicle->getStrategicMap()->getStrategicCellInfoNo(startPos) == startPos.getY()");
    if (map->getStrategicCellInfoNo(goal) != goal.y)
        DebugMessage(kov2::DTAssert, c_aStarStrategicSearchSource, __LINE__,
                     "mVehicle->getStrategicMap()->getStrategicCellInfoNo(goalPos) == goalPos.getY()");
    if (start.y >= 0 && start.y < StrategicMap::c_slots)
        mStartPos = map->getAreaPosition(start, start.y);
    if (goal.y >= 0 && goal.y < StrategicMap::c_slots)
        mGoalPos = map->getAreaPosition(goal, goal.y);
}

AStarSearch* AStarStrategicSearch::clone() const
{
    return AI::checkPointer(new (std::nothrow) AStarStrategicSearch(*this));
}

int32_t AStarStrategicSearch::heuristic(const SearchNode* node) { return manhattan(node->mPos, mGoalPos); }

int32_t AStarStrategicSearch::expand(SearchNode* node, SearchNode** candidates, float* stepCosts)
{
    int32_t count = 0;
    for (int32_t i = 0; i < 16; ++i) {
        // A refused direction does not advance count, so the next one reuses this candidate and
        // cost entry and the successors end up packed at the front. Both arrays need room for
        // sixteen.
        SearchNode* candidate = candidates[count];
        const int32_t cost = newPositionAndCost(node->mPos, i, candidate, candidate->mEstimate);
        stepCosts[count] = float(cost);
        if (cost != m_invalidCost) {
            candidate->mUniqueValue = candidate->mPos.y;
            ++count;
        }
    }
    return count;
}

bool AStarStrategicSearch::isGoal(SearchNode* node)
{
    StrategicMap* map = mapOf(mVehicle);
    // The slot range is tested before isUsed receives it. Matching cell and slot are required even
    // within the radius, so a near position in another area does not end the search.
    return map != nullptr && sameCell(node->mPos, mGoalPos) && node->mPos.y >= 0 &&
           node->mPos.y < StrategicMap::c_slots && map->isUsed(node->mPos, node->mPos.y) &&
           node->mPos.y == mGoalPos.y && manhattan(node->mPos, mGoalPos) <= m_goalRadius;
}

void AStarStrategicSearch::initStartNode(SearchNode* node) { node->mPos = mStartPos; }

void AStarStrategicSearch::initGoalNode(SearchNode* node) { node->mPos = mGoalPos; }

bool AStarStrategicSearch::inBounds(const ai::MapPos& pos) const
{
    // Each axis is tested alone: bounds from (0, 0) to (0, 640) leave x free and hold z to 0..640,
    // both ends included.
    const bool xFree = m_boundsMin.x == m_boundsMax.x;
    const bool zFree = m_boundsMin.z == m_boundsMax.z;
    return (xFree || (pos.x >= m_boundsMin.x && pos.x <= m_boundsMax.x)) &&
           (zFree || (pos.z >= m_boundsMin.z && pos.z <= m_boundsMax.z));
}

int32_t AStarStrategicSearch::newPositionAndCost(const ai::MapPos& oldPos, int32_t direction, SearchNode* candidate,
                                                 int32_t& estimate)
{
    StrategicMap* map = mapOf(mVehicle);
    if (map == nullptr || !oldPos.isValid() || oldPos.y < 0 || oldPos.y >= StrategicMap::c_slots)
        return m_invalidCost;
    const int32_t oldSlot = oldPos.y;
    if (!map->isUsed(oldPos, oldSlot))
        DebugMessage(kov2::DTAssert, c_aStarStrategicSearchSource, __LINE__, "mVehicle->getStrategicMap()->isUsed(oldPos, oldPos.getY())")
            << "AStarStrategicSearch::newPositionAndCost for vehicle " << mVehicle->getName() << " oldPos " << oldPos
            << " newPos " << candidate->mPos;
    // Direction 13 gives 13 / 4 = 3 and 13 % 4 = 1, the area in slot 1 of the cell toward -x.
    const int32_t b = direction % 4;
    const StrategicCell& cell = map->constCellInMap(oldPos);
    ai::MapPos next = oldPos;
    bool connected = false;
    switch (direction / 4) {
    case 0:
        next.z += c_step;
        connected = cell.hasLinkZ(oldSlot, b) && next.isValid();
        break;
    case 1:
        next.x += c_step;
        connected = cell.hasLinkX(oldSlot, b) && next.isValid();
        break;
    case 2:
        // Links are read from the cell on the lower side, so a step toward -z or -x asks the
        // neighbour, with the slots swapped. The neighbour must be valid before its cell is read.
        next.z -= c_step;
        connected = next.isValid() && map->constCellInMap(next).isUsed(b) &&
                    map->constCellInMap(next).hasLinkZ(b, oldSlot);
        break;
    case 3:
        next.x -= c_step;
        connected = next.isValid() && map->constCellInMap(next).isUsed(b) &&
                    map->constCellInMap(next).hasLinkX(b, oldSlot);
        break;
    default:
        DebugMessage(kov2::DTError, c_aStarStrategicSearchSource, __LINE__) << "AStarStrategicSearch::newPositionAndCost switch default";
        break;
    }
    if (!connected)
        return m_invalidCost;
    // next is only oldPos shifted by one cell; the node has to stand on the area's own position,
    // or isGoal and the cost would not match mGoalPos.
    const ai::MapPos newPos = map->getAreaPosition(next, b);
    if (!newPos.isValid())
        DebugMessage(kov2::DTAssert, c_aStarStrategicSearchSource, __LINE__, "newPos.isValid()") << newPos;
    else if (const CellMap* minMap = mVehicle->getMinLevelMap(); minMap != nullptr && minMap->getPixel(newPos) != 0)
        DebugMessage(kov2::DTAssert, c_aStarStrategicSearchSource, __LINE__, "mVehicle->getMinLevelMap()->getPixel(newPos) == 0")
            << newPos;
    // Written before the last refusals, so mPos is meaningful only when a cost is returned;
    // estimate is untouched on refusal.
    candidate->mPos = newPos;
    if (!newPos.isValid() || !inBounds(newPos))
        return m_invalidCost;
    estimate = manhattan(newPos, mGoalPos);
    return manhattan(newPos, oldPos);
}

} // namespace tovi::tw
