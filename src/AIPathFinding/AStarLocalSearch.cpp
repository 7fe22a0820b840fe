/*
 * Gives the A* engine its local search: nodes are centres of free square cells, 2^level map units
 * wide, and a step leads to an adjoining free cell of any level in the vehicle's range. A set-up
 * must come first; it picks the kind, stores start and goal and forgets the levels and terrain
 * samples of the search before. The two init calls then snap start and goal to free cells and fix
 * the heights the estimate needs, after which expand, heuristic and isGoal work on nodes alone.
 * Throughout a search the y of a node position holds the bits of a float height, not an integer.
 * Terrain answers are kept in a small hash table, since the same cells come up as successors again
 * and again.
 */
#include "AIPathFinding/AStarLocalSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>

#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec3;

namespace {

constexpr const char* c_aStarLocalSearchSource = "AIPathFinding\\AStarLocalSearch";
constexpr float c_sqrt2 = 1.41421f;
constexpr int32_t c_pointIterationLimit = 16382;
constexpr int32_t c_freeRectIterationLimit = 8192;
constexpr int32_t c_freeRectTries = 32;
constexpr int32_t c_escapeRounds = 100;

// The four directions in expansion order: +z, +x, -z, -x.
constexpr int32_t c_directions[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

// Floors before the conversion, so negative values go down too: -0.5 gives -1, where truncation
// alone would give 0.
int32_t floorToInt(float value) { return AI::truncateToInt32(std::floor(value)); }

// y carries a float's bit pattern, written with bit_cast by the init calls and expand. Comparing
// or subtracting y as an integer gives no height.
float heightOf(const ai::MapPos& pos) { return std::bit_cast<float>(pos.y); }

// Clears the low bits, which gives the lower corner of the level's cell around the value: 13 at
// level 2 gives 12, and -1 gives -4. The level must be a valid shift count, hence the clamps at
// some callers.
int32_t cornerOf(int32_t value, int32_t level) { return value & ~((int32_t(1) << level) - 1); }

// The centre of the level's cell whose corner is given (level 0: the pixel itself).
int32_t centreOf(int32_t corner, int32_t level) { return level == 0 ? corner : corner + (int32_t(1) << (level - 1)); }

// 4 * 2^(max - min) successors at most; far more than the engine takes
// when the levels lie far apart, so the count is kept from overflowing.
int32_t directionCountFor(const Vehicle* vehicle)
{
    // Four faces, each split down to the finest level: levels 0 to 3 give 4 << 3 = 32. A spread of
    // 28 gives 2^30, the largest result that still fits an int32_t.
    const int32_t spread = std::clamp(vehicle->getMaxSearchLevel() - vehicle->getMinSearchLevel(), 0, 28);
    return 4 << spread;
}

// x and z of the position within [min, max) per axis, or anything when min equals max.
bool inRange(const ai::MapPos& min, const ai::MapPos& max, int32_t x, int32_t z)
{
    if (min.x > max.x || min.z > max.z)
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "min <= max");
    // Each axis is judged by itself: bounds that are flat in x alone still limit z. The upper
    // bound is exclusive.
    const bool xIn = min.x == max.x || (min.x <= x && x < max.x);
    const bool zIn = min.z == max.z || (min.z <= z && z < max.z);
    return xIn && zIn;
}

// The slot of the strategic area that holds the goal, -1 in none. A goal
// whose slot map names a slot its cell does not use lies in no area either.
int32_t goalAreaSlot(const Vehicle* vehicle, const ai::MapPos& goal)
{
    const StrategicMap* map = vehicle != nullptr ? vehicle->getStrategicMap() : nullptr;
    if (map == nullptr || !goal.isValid())
        return -1;
    const int32_t slot = map->getStrategicCellInfoNo(goal);
    return slot >= 0 && slot < StrategicMap::c_slots && map->isUsed(goal, slot) ? slot : -1;
}

const char* localMapName(const Vehicle* vehicle)
{
    return vehicle->getLocalMap() != nullptr ? vehicle->getLocalMap()->getName().c_str() : "";
}

// The successors of one expansion; at most 256 (the engine's slots).
struct SuccessorList {
    struct Entry {
        int32_t x;
        int32_t z;
        int32_t level;
        bool fromSplitEdge;
    };
    Entry entries[AStar::c_maxDirections];
    int32_t count = 0;
    void add(int32_t x, int32_t z, int32_t level, bool fromSplitEdge)
    {
        // Entries beyond the 256th are dropped without a report, so the directions expanded last
        // lose theirs first.
        if (count < AStar::c_maxDirections)
            entries[count++] = {x, z, level, fromSplitEdge};
    }
};

} // namespace

bool AStarLocalSearch::Octagon::contains(int32_t px, int32_t pz) const
{
    // The differences are taken in 64 bits because two int32_t values far apart would overflow.
    // The octagon is a square cut at its corners, with its border outside: for radius 10 (r 10,
    // diagonal 14) the offset (9, 4) is inside, since 13 < 14, and (9, 5) is not.
    const int64_t dx = std::llabs(int64_t(px) - x);
    const int64_t dz = std::llabs(int64_t(pz) - z);
    return dx < r && dz < r && dx + dz < diagonal;
}

// --- set-ups -----------------------------------------------------------------------

void AStarLocalSearch::setUpCommon(int32_t kind, Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal)
{
    // Every set-up passes through here first, so that nothing of the previous search stays in
    // force. The levels go back to -1, which makes the init calls look them up again, and the
    // terrain samples are dropped because the terrain or the vehicle may differ. A set-up that
    // needs bounds or obstacles has to add them after this call.
    m_kind = kind;
    mVehicle = vehicle;
    m_terrainSamples.clear();
    mStartPos = start;
    mGoalPos = goal;
    m_startLevel = -1;
    m_goalLevel = -1;
    m_bounded = false;
    m_obstacles.clear();
    if (kind == 2 || kind == 3) {
        if (!(start.isValid() && goal.isValid()))
            DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "startPos.isValid() && goalPos.isValid()")
                << start << " " << goal;
    } else {
        if (!start.isValid())
            DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "startPos.isValid()") << start;
        if (!goal.isValid())
            DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "goalPos.isValid()") << goal;
    }
    CellMap* minimum = vehicle != nullptr ? vehicle->getMinLevelMap() : nullptr;
    if (minimum == nullptr)
        return;
    // The validity test comes before getPixel, so an invalid position is not looked up in the map.
    if (start.isValid() && minimum->getPixel(start) != 0)
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "mVehicle->getMinLevelMap()->getPixel(mStartPos) == 0")
            << start << " " << localMapName(vehicle);
    if (goal.isValid() && minimum->getPixel(goal) != 0)
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "mVehicle->getMinLevelMap()->getPixel(mGoalPos) == 0")
            << goal << " " << localMapName(vehicle);
}

// The plain point search, and the base of the one with obstacles. The goal counts as reached
// within an octagon of goalRadius around it, whose diagonal limit is the radius times the square
// root of two.
void AStarLocalSearch::setUp(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal, float goalRadius,
                             float spare)
{
    setUpCommon(0, vehicle, start, goal);
    m_goalRadius = floorToInt(goalRadius);
    m_octagonLimit = floorToInt(goalRadius * c_sqrt2);
    m_directionCount = vehicle != nullptr ? directionCountFor(vehicle) : 4;
    m_iterationLimit = c_pointIterationLimit;
    // Kept apart from mGoalPos, which initGoalNode moves to the centre of its cell. isGoal needs
    // the position the caller asked for.
    m_exactGoal = goal;
    m_spare = spare;
}

// Each obstacle is a circle packed into a vector: x and y are its map x and z, z is its radius.
// Returns false when the goal cannot be served; the list then holds just the obstacles before the
// refusing one. The caller's start is changed when it lay inside an obstacle and a way out was
// found; if none was found, the result is still true and start stays as it was.
bool AStarLocalSearch::setUpWithObstacles(Vehicle* vehicle, ai::MapPos& start, const ai::MapPos& goal,
                                          const std::vector<Vec3>& obstacles, float goalRadius, float spare)
{
    setUp(vehicle, start, goal, goalRadius, spare);
    m_kind = 1;
    for (const Vec3& o : obstacles) {
        const int32_t cx = AI::truncateToInt32(o.x + 0.5f);
        const int32_t cz = AI::truncateToInt32(o.y + 0.5f);
        // The obstacle is shrunk by the goal radius, because a path may end that far from the
        // goal. With radius 10 and goal radius 4, a goal is refused inside the octagon of radius
        // 6; one nearer the rim is accepted. An obstacle no larger than the goal radius refuses no
        // goal.
        const int32_t shrunk = floorToInt(o.z - goalRadius);
        if (shrunk > 0) {
            const Octagon around{cx, cz, shrunk, floorToInt((o.z - goalRadius) * c_sqrt2)};
            if (around.contains(goal.x, goal.z))
                return false; // the goal lies inside the obstacle
        }
        // For the search itself the obstacle keeps its full radius.
        m_obstacles.push_back({cx, cz, floorToInt(o.z), floorToInt(o.z * c_sqrt2)});
    }
    // Has to follow the loop, as both calls test against the complete obstacle list. The start
    // level is still unset here, so initStartNode finds it for the moved start.
    if (insideObstacle(mStartPos.x, mStartPos.z) && escapeObstacles())
        start = mStartPos;
    return true;
}

// Confines the search to cells whose centre lies in [boundsMin, boundsMax). With radius and
// diagonal limit both 2 the goal area is a diamond: the offset (1, 1) reaches the goal, (2, 1)
// does not.
void AStarLocalSearch::setUpBounded(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal,
                                    const ai::MapPos& boundsMin, const ai::MapPos& boundsMax)
{
    setUpCommon(2, vehicle, start, goal);
    m_goalRadius = 2;
    m_octagonLimit = 2;
    m_directionCount = vehicle != nullptr ? directionCountFor(vehicle) : 4;
    m_iterationLimit = c_pointIterationLimit;
    m_exactGoal = goal;
    m_boundsMin = boundsMin;
    m_boundsMax = boundsMax;
    m_bounded = true;
    mCellInfoNo = goalAreaSlot(vehicle, goal);
    if (mCellInfoNo < 0)
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "mCellInfoNo >= 0") << goal;
}

void AStarLocalSearch::setUpFreeRect(Vehicle* vehicle, const ai::MapPos& start, const ai::MapPos& goal)
{
    setUpCommon(3, vehicle, start, goal);
    m_goalRadius = 0;
    m_octagonLimit = 0;
    m_directionCount = 8;
    m_iterationLimit = c_freeRectIterationLimit;
    m_exactGoal = goal;
    // Remembered so that setUpFreeRectAtOrigin can tell a repeated origin.
    m_origin = start;
    findFreeRect(vehicle, goal, m_freeRectMin, m_freeRectMax);
    m_boundsMin = m_freeRectMin;
    m_boundsMax = m_freeRectMax;
    m_bounded = true;
}

void AStarLocalSearch::setUpFreeRectAtOrigin(Vehicle* vehicle, const ai::MapPos& origin)
{
    // The rectangle is worked out once per origin: asking again with the same one leaves the whole
    // object as it is, the last set-up included.
    if (origin == m_origin)
        return;
    if (!origin.isValid())
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "originPos.isValid()") << origin;
    setUpFreeRect(vehicle, origin, origin);
}

AStarSearch* AStarLocalSearch::clone() const { return AI::checkPointer(new (std::nothrow) AStarLocalSearch(*this)); }

// --- positions -----------------------------------------------------------------------

int32_t AStarLocalSearch::findLevel(Vehicle* vehicle, ai::MapPos& pos)
{
    if (!pos.isValid()) {
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "pos.isValid()") << pos;
        return -1;
    }
    // Goes from coarse to fine, so the position ends in the largest free cell around it. On
    // success it moves to that cell's centre: x = 13 at level 3 has corner 8 and becomes 12. The y
    // becomes 0, so a caller that needs the height must write it afterwards. When no level is free
    // the position stays unchanged and -1 is returned.
    for (int32_t level = vehicle->getMaxSearchLevel(); level >= vehicle->getMinSearchLevel(); --level) {
        CellMap* map = vehicle->getLevelMap(level);
        if (map == nullptr || map->getPixel(pos) != 0)
            continue;
        pos = ai::MapPos(centreOf(cornerOf(pos.x, level), level), 0, centreOf(cornerOf(pos.z, level), level));
        return level;
    }
    return -1;
}

// Grows a rectangle of free cells around the position, in steps of the largest free cell there.
// The growth is greedy and its outcome depends on which side goes first, so it runs four times,
// once with each side in front, and the largest area wins. On false neither min nor max is
// written.
bool AStarLocalSearch::findFreeRect(Vehicle* vehicle, const ai::MapPos& checkPos, ai::MapPos& min, ai::MapPos& max)
{
    if (!checkPos.isValid())
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "checkPos.isValid()") << checkPos;
    ai::MapPos snapped = checkPos;
    const int32_t level = findLevel(vehicle, snapped);
    if (level < 0)
        return false;
    CellMap* map = vehicle->getLevelMap(level);
    const int32_t step = int32_t(1) << level;
    const int32_t ox = cornerOf(checkPos.x, level);
    const int32_t oz = cornerOf(checkPos.z, level);
    // Validity is tested first, so that cells off the map count as blocked and are not looked up.
    auto freeCell = [map](int32_t x, int32_t z) { return ai::MapPos(x, 0, z).isValid() && map->getPixel(x, z) == 0; };

    struct Rect {
        int32_t minX, minZ, maxX, maxZ;
        int64_t area() const { return int64_t(maxX - minX) * (maxZ - minZ); }
    };
    Rect best{};
    for (int32_t candidate = 0; candidate < 4; ++candidate) {
        Rect r{ox, oz, ox + step, oz + step};
        bool open[4] = {true, true, true, true};
        int32_t tries = 0;
        // The sides take turns from the candidate's own side on. A side that fails once stays
        // closed, since the rectangle would have to pass the same blocked cell later. Failed
        // attempts count as tries as well, so one candidate grows by at most 32 steps in all.
        for (int32_t turn = 0; tries < c_freeRectTries && (open[0] || open[1] || open[2] || open[3]); ++turn) {
            const int32_t side = (candidate + turn) % 4;
            if (!open[side])
                continue;
            ++tries;
            bool grows = true;
            switch (side) {
            case 0: // +z
                // The maxima are exclusive, so the row at maxZ is the next one outside. It has to
                // be free over the full width, one probe per cell; this keeps the whole rectangle
                // free after every step.
                for (int32_t x = r.minX; grows && x < r.maxX; x += step)
                    grows = freeCell(x, r.maxZ);
                if (grows)
                    r.maxZ += step;
                break;
            case 1: // +x
                for (int32_t z = r.minZ; grows && z < r.maxZ; z += step)
                    grows = freeCell(r.maxX, z);
                if (grows)
                    r.maxX += step;
                break;
            case 2: // -z
                // The minima are inclusive, so the next row outside starts one step below minZ.
                for (int32_t x = r.minX; grows && x < r.maxX; x += step)
                    grows = freeCell(x, r.minZ - step);
                if (grows)
                    r.minZ -= step;
                break;
            default: // -x
                for (int32_t z = r.minZ; grows && z < r.maxZ; z += step)
                    grows = freeCell(r.minX - step, z);
                if (grows)
                    r.minX -= step;
                break;
            }
            open[side] = grows;
        }
        // The first candidate is taken without a comparison; after that an equal area keeps the
        // earlier one.
        if (candidate == 0 || r.area() > best.area())
            best = r;
    }
    // The rectangle handed out is one cell larger on every side than the cells found free. At step
    // 4, a lone cell from 8 to 12 gives 4 to 16.
    min = ai::MapPos(best.minX - step, 0, best.minZ - step);
    max = ai::MapPos(best.maxX + step, 0, best.maxZ + step);
    return true;
}

// Moves mStartPos to a usable cell outside all obstacles. Square rings of cells around the start
// are tested one after another, and the first ring with a usable cell reachable in a straight line
// decides. Needs mVehicle to be set. On false mStartPos is unchanged.
bool AStarLocalSearch::escapeObstacles()
{
    struct Circle {
        float kx, kz, radius;
    };
    const int32_t step = int32_t(1) << std::clamp(mVehicle->getMinSearchLevel(), 0, 24);
    const int32_t sizeX = AI::getMapAxisX().size;
    const int32_t sizeZ = AI::getMapAxisZ().size;
    std::vector<Circle> circles;
    // Each circle is stored as the start's offset from the centre, which is the form the line test
    // below needs. The full circle is used there, while insideObstacle works with the octagon.
    for (const Octagon& o : m_obstacles)
        circles.push_back({float(mStartPos.x - o.x), float(mStartPos.z - o.z), float(o.r)});
    CellMap* minimum = mVehicle->getMinLevelMap();
    // The ring starts as the start's corner and widens by a step a round.
    int32_t minX = mStartPos.x & ~(step - 1);
    int32_t minZ = mStartPos.z & ~(step - 1);
    int32_t maxX = minX;
    int32_t maxZ = minZ;
    bool open[4] = {true, true, true, true}; // min-x column, max-x column, min-z row, max-z row

    auto usable = [&](int32_t x, int32_t z) {
        return ai::MapPos(x, 0, z).isValid() && minimum != nullptr && minimum->getPixel(x, z) == 0 &&
               !insideObstacle(x, z);
    };
    // Tells whether the straight line from the start to the cell is barred by a circle. With the
    // unit direction u and the offset k, the line meets the rim where t*t + 2(u.k)t + k.k -
    // radius*radius = 0; m and disc are the linear term and the discriminant of that equation.
    auto blockedByCircle = [&](int32_t x, int32_t z) {
        const float ux = float(x - mStartPos.x);
        const float uz = float(z - mStartPos.z);
        const float d = std::sqrt(ux * ux + uz * uz);
        if (d == 0.0f)
            return false;
        for (const Circle& c : circles) {
            const float m = 2.0f * (ux / d * c.kx + uz / d * c.kz);
            const float disc = m * m - 4.0f * (c.kx * c.kx + c.kz * c.kz - c.radius * c.radius);
            // Without two distinct roots the line misses the circle or just touches it.
            if (!(disc > 0.0f))
                continue;
            const float far = (std::sqrt(disc) - m) / 2.0f;
            if (!(far > 0.0f))
                continue;
            const float nearRoot = (-m - std::sqrt(disc)) / 2.0f;
            const bool meets = (nearRoot >= 0.0f && nearRoot <= d) || (far >= 0.0f && far <= d);
            // A circle entered from outside bars the way. If the start lies inside, the roots have
            // opposite signs, and the way is barred when the exit ahead is farther than the one
            // behind. Take radius 5 and a start 2 to the right of the centre: going right the
            // roots are 3 and -7, so it may leave; going left they are 7 and -3, so a line at
            // least 7 long is barred.
            if (meets && (nearRoot >= 0.0f || -nearRoot < far))
                return true;
        }
        return false;
    };

    std::vector<std::pair<int32_t, int32_t>> found;
    for (int32_t round = 0; round < c_escapeRounds && (open[0] || open[1] || open[2] || open[3]); ++round) {
        // A side that would leave the map stays and is closed for good.
        auto widen = [](bool& isOpen, int32_t& edge, int32_t moved, bool fits) {
            if (isOpen && fits)
                edge = moved;
            else
                isOpen = false;
        };
        // All four edges move before any cell is collected, so that the columns and rows below
        // span the new ring. With step 4 and a start at 13 the edges begin at 12 and the first
        // ring runs from 8 to 16.
        widen(open[0], minX, minX - step, minX - step >= 0);
        widen(open[1], maxX, maxX + step, maxX + step < sizeX);
        widen(open[2], minZ, minZ - step, minZ - step >= 0);
        widen(open[3], maxZ, maxZ + step, maxZ + step < sizeZ);
        found.clear();
        auto collect = [&](int32_t x, int32_t z) {
            if (usable(x, z))
                found.emplace_back(x, z);
        };
        // Corner cells can be collected twice, by a column and by a row. That does no harm, as
        // just one nearest cell is picked in the end.
        if (open[0])
            for (int32_t z = minZ; z <= maxZ; z += step)
                collect(minX, z);
        if (open[1])
            for (int32_t z = minZ; z <= maxZ; z += step)
                collect(maxX, z);
        if (open[2])
            for (int32_t x = minX; x <= maxX; x += step)
                collect(x, minZ);
        if (open[3])
            for (int32_t x = minX; x <= maxX; x += step)
                collect(x, maxZ);
        std::erase_if(found, [&](const auto& cell) { return blockedByCircle(cell.first, cell.second); });
        if (!found.empty())
            break;
    }
    if (found.empty())
        return false;
    auto distance = [this](const std::pair<int32_t, int32_t>& cell) {
        return std::llabs(int64_t(cell.first) - mStartPos.x) + std::llabs(int64_t(cell.second) - mStartPos.z);
    };
    // Nearest by the sum of the axis distances. Among equals the first collected wins, so columns
    // come before rows.
    const auto best = std::min_element(found.begin(), found.end(),
                                       [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    mStartPos.x = best->first;
    mStartPos.z = best->second;
    return true;
}

// --- the search --------------------------------------------------------------------

float AStarLocalSearch::heightAt(int32_t x, int32_t z, Vec3* normal) const
{
    // The terrain of the vehicle's own local map has priority over the global one, which serves
    // when there is no vehicle, no local map or no terrain in it.
    kov2::geom::ITerrain* terrain =
        mVehicle != nullptr && mVehicle->getLocalMap() != nullptr ? mVehicle->getLocalMap()->getTerrain() : nullptr;
    if (terrain == nullptr)
        terrain = kov2::geom::terrainBase;
    if (terrain == nullptr) { // as the null terrain answers
        if (normal != nullptr)
            *normal = Vec3(0.0f, 1.0f, 0.0f);
        return 10.0f;
    }
    if (normal != nullptr)
        return terrain->getHeightAndNormal(float(x), float(z), *normal);
    return terrain->getHeight(float(x), float(z));
}

void AStarLocalSearch::TerrainSamples::clear()
{
    // Raising the generation empties the table without touching its slots: a slot counts as filled
    // just while its stamp equals the current generation.
    m_count = 0;
    if (++m_generation == 0) {
        // Wrapped: slots of old generations could read as current.
        std::fill(m_slots.begin(), m_slots.end(), Slot());
        m_generation = 1;
    }
}

size_t AStarLocalSearch::TerrainSamples::slotOf(int32_t x, int32_t z) const
{
    // The mask needs a power of two as the table size, which grow keeps by starting at 4096 and
    // doubling. The shift folds the high bits into the low ones that the mask leaves. Must not be
    // called on an empty table.
    const uint32_t hash = uint32_t(x) * 0x9E3779B1u ^ uint32_t(z) * 0x85EBCA77u;
    return size_t(hash ^ hash >> 15) & (m_slots.size() - 1);
}

bool AStarLocalSearch::TerrainSamples::find(int32_t x, int32_t z, float& height, float& up) const
{
    if (m_slots.empty())
        return false;
    // Probes from the home slot onward; the first slot of another generation proves the sample
    // absent, which holds because samples are not removed one by one. The outputs are written on
    // success alone.
    for (size_t i = slotOf(x, z);; i = (i + 1) & (m_slots.size() - 1)) {
        const Slot& slot = m_slots[i];
        if (slot.generation != m_generation)
            return false;
        if (slot.x == x && slot.z == z) {
            height = slot.height;
            up = slot.up;
            return true;
        }
    }
}

// Expects a position that is not in the table yet, as no duplicate is looked for; heightAndUpAt
// asks find first. With 4096 slots the 2049th sample makes the table grow. An empty table grows at
// the first sample, before slotOf needs a size.
void AStarLocalSearch::TerrainSamples::add(int32_t x, int32_t z, float height, float up)
{
    // At most half full, so that every probe ends soon at a free slot.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    size_t i = slotOf(x, z);
    while (m_slots[i].generation == m_generation)
        i = (i + 1) & (m_slots.size() - 1);
    m_slots[i] = Slot{m_generation, x, z, height, up};
    ++m_count;
}

// Doubles the table and enters the current samples anew, since their slots depend on the size. The
// old generation must be saved before the restart at 1, or the filter below would test against the
// wrong stamp. The add calls recount m_count and cannot grow the table again, as half of the old
// size is a quarter of the new one.
void AStarLocalSearch::TerrainSamples::grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 4096 : 2 * old.size(), Slot());
    const uint32_t generation = m_generation;
    m_generation = 1;
    m_count = 0;
    for (const Slot& slot : old)
        if (slot.generation == generation)
            add(slot.x, slot.z, slot.height, slot.up);
}

// Asks the terrain once per position and set-up; later calls are answered from the table. up is
// the y of the surface normal, 1 on level ground.
float AStarLocalSearch::heightAndUpAt(int32_t x, int32_t z, float& up)
{
    float height = 0.0f;
    if (m_terrainSamples.find(x, z, height, up))
        return height;
    Vec3 normal;
    height = heightAt(x, z, &normal);
    up = normal.y;
    m_terrainSamples.add(x, z, height, up);
    return height;
}

// A level found earlier is kept, so the start is snapped once per set-up. If no level is free the
// node gets -1, and expand then returns no successors.
void AStarLocalSearch::initStartNode(SearchNode* node)
{
    if (m_startLevel == -1 && mVehicle != nullptr)
        m_startLevel = findLevel(mVehicle, mStartPos);
    mStartPos.y = std::bit_cast<int32_t>(heightAt(mStartPos.x, mStartPos.z, nullptr));
    node->mUniqueValue = m_startLevel;
    node->mPos = mStartPos;
}

// A goal without a free cell falls back to the finest search level, so the search still runs and
// may end within the goal radius. The height is read after findLevel, which moves the position and
// zeroes its y.
void AStarLocalSearch::initGoalNode(SearchNode* node)
{
    if (m_goalLevel == -1 && mVehicle != nullptr) {
        m_goalLevel = findLevel(mVehicle, mGoalPos);
        if (m_goalLevel == -1)
            m_goalLevel = mVehicle->getMinSearchLevel();
    }
    const int32_t level = std::clamp(m_goalLevel, 0, 24);
    m_goalCell = ai::MapPos(cornerOf(mGoalPos.x, level), 0, cornerOf(mGoalPos.z, level));
    mGoalPos.y = std::bit_cast<int32_t>(heightAt(mGoalPos.x, mGoalPos.z, nullptr));
    node->mUniqueValue = m_goalLevel;
    node->mPos = mGoalPos;
}

// Axis distances plus three times the rounded height difference, in map units: 3 across, 4 along
// and 2.4 up give 3 + 4 + 3 * 2 = 13. mGoalPos.y must already hold the height bits, so
// initGoalNode has to run first.
int32_t AStarLocalSearch::heuristic(const SearchNode* node)
{
    const float climb = std::nearbyint(std::fabs(heightOf(mGoalPos) - heightOf(node->mPos)));
    const float sum = std::fabs(float(node->mPos.z) - float(mGoalPos.z)) +
                      std::fabs(float(node->mPos.x) - float(mGoalPos.x)) + 3.0f * climb;
    return AI::truncateToInt32(sum);
}

bool AStarLocalSearch::isGoal(SearchNode* node)
{
    if (m_kind == 3)
        return inRange(m_boundsMin, m_boundsMax, node->mPos.x, node->mPos.z);
    if (m_kind < 0 || m_kind > 3) {
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "false") << "Dont go here!!!";
        return true;
    }
    const int32_t level = node->mUniqueValue;
    // A node in a larger cell ends the search when its corner is the goal cell's, even if its
    // centre is outside the goal radius. With the goal (13, 21) at level 3 the goal cell's corner
    // is (8, 16), which a node at (12, 20) of level 3 shares. The node is then moved onto the
    // exact goal, so that the path does not stop at the cell's centre.
    if (level > 0 && level < 31 && cornerOf(node->mPos.x, level) == m_goalCell.x &&
        cornerOf(node->mPos.z, level) == m_goalCell.z) {
        node->mPos = m_exactGoal;
        return true;
    }
    // The same octagon as for obstacles, but with its border included: goal radius 3 gives a
    // diagonal limit of 4, so the offset (3, 1) is a hit and (3, 2) is not.
    const int64_t dx = std::llabs(int64_t(node->mPos.x) - m_exactGoal.x);
    const int64_t dz = std::llabs(int64_t(node->mPos.z) - m_exactGoal.z);
    return dx <= m_goalRadius && dz <= m_goalRadius && dx + dz <= m_octagonLimit;
}

bool AStarLocalSearch::freeAt(int32_t level, int32_t x, int32_t z) const
{
    // Reads the maps that expand has put into m_levelMaps for the current vehicle. A level without
    // a slot or a map counts as blocked.
    const CellMap* map = level >= 0 && level < c_levelMapSlots ? m_levelMaps[level] : nullptr;
    return map != nullptr && map->getPixel(x, z) == 0;
}

bool AStarLocalSearch::inBounds(int32_t x, int32_t z) const
{
    return !m_bounded || inRange(m_boundsMin, m_boundsMax, x, z);
}

bool AStarLocalSearch::insideObstacle(int32_t x, int32_t z) const
{
    for (const Octagon& o : m_obstacles)
        if (o.contains(x, z))
            return true;
    return false;
}

bool AStarLocalSearch::takes(int32_t level, int32_t x, int32_t z) const
{
    // The order matters: validity comes first, so that the level map is not read off the map.
    return ai::MapPos(x, 0, z).isValid() && freeAt(level, x, z) && inBounds(x, z) &&
           (m_kind != 1 || !insideObstacle(x, z));
}

// Finds the neighbours in each of the four directions, trying a larger cell, then one of equal
// size, then the facing edge in smaller pieces; the first way that works settles the direction.
// Afterwards it writes height, level, step cost and estimate into the candidates. Returns 0 for a
// node it cannot work on, which makes that node a dead end.
int32_t AStarLocalSearch::expand(SearchNode* node, SearchNode** candidates, float* stepCosts)
{
    CellMap* minimum = mVehicle != nullptr ? mVehicle->getMinLevelMap() : nullptr;
    if (!node->mPos.isValid()) {
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "oldNode.mPos.isValid()");
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "oldNode.mPos.isValid()")
            << node->mPos.x << " " << node->mPos.y << " " << node->mPos.z;
        return 0;
    }
    if (minimum == nullptr)
        return 0;
    if (minimum->getPixel(node->mPos) != 0)
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "mVehicle->getMinLevelMap()->getPixel(oldNode.mPos) == 0");
    if (m_startLevel < 0 || (m_goalLevel < 0 && m_kind != 2))
        return 0;
    if (m_kind < 0 || m_kind > 2) {
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "false") << "Real error";
        return 0;
    }
    const int32_t minLevel = mVehicle->getMinSearchLevel();
    const int32_t maxLevel = mVehicle->getMaxSearchLevel();
    const int32_t level = node->mUniqueValue;
    if (!(level >= minLevel && level <= maxLevel)) {
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__,
                     "mInitNode->mUniqueValue >= mVehicle->getMinSearchLevel() && mInitNode->mUniqueValue <= "
                     "mVehicle->getMaxSearchLevel()");
        return 0;
    }

    // The level maps once per expansion: the inner loops test many cells.
    for (int32_t l = minLevel; l <= maxLevel && l < c_levelMapSlots; ++l)
        m_levelMaps[l] = mVehicle->getLevelMap(l);

    SuccessorList successors;
    const int32_t ox = cornerOf(node->mPos.x, level);
    const int32_t oz = cornerOf(node->mPos.z, level);
    const int32_t side = int32_t(1) << level;
    for (const auto& [dx, dz] : c_directions) {
        const int32_t before = successors.count;
        bool done = false;
        // A coarser neighbour: the adjacent block of a level above, when this
        // cell lies on that block's face toward the direction.
        for (int32_t m = maxLevel; m > level && !done; --m) {
            const int32_t size = int32_t(1) << m;
            const int32_t bx = cornerOf(ox, m);
            const int32_t bz = cornerOf(oz, m);
            // A larger block can be entered just where this cell lies on the face toward the
            // direction. A level 1 cell with corner 6 (side 2) in the level 3 block from 0 to 8
            // touches its +x face, as 6 == 0 + 8 - 2; the neighbour's centre is then 0 + 8 + 4 =
            // 12.
            const bool touches = dz > 0 ? oz == bz + size - side
                                 : dx > 0 ? ox == bx + size - side
                                 : dz < 0 ? oz == bz
                                          : ox == bx;
            if (!touches)
                continue;
            const int32_t cx = bx + dx * size + size / 2;
            const int32_t cz = bz + dz * size + size / 2;
            // An obstacle over the larger cell's centre ends the search for larger cells in this
            // direction; the cell of equal size is tried next.
            if (m_kind == 1 && insideObstacle(cx, cz))
                break;
            if (ai::MapPos(cx, 0, cz).isValid() && freeAt(m, cx, cz) && inBounds(cx, cz)) {
                successors.add(cx, cz, m, false);
                done = true;
            }
        }
        if (!done) {
            const int32_t cx = level == 0 ? node->mPos.x + dx : ox + dx * side + side / 2;
            const int32_t cz = level == 0 ? node->mPos.z + dz : oz + dz * side + side / 2;
            if (takes(level, cx, cz)) {
                successors.add(cx, cz, level, false);
                done = true;
            }
        }
        // Reached when neither a larger nor an equal cell could be entered. A cell of level 3 with
        // minimum level 0 yields up to 8 successors here, which is where the count in
        // directionCountFor comes from.
        if (!done && level > minLevel) {
            // The facing edge split into halves of the next finer level,
            // the smaller coordinate first, depth first.
            struct Half {
                int32_t start;
                int32_t level;
            };
            Half stack[64];
            int32_t top = 0;
            const int32_t edge = dx != 0 ? oz : ox;
            const int32_t finer = level - 1;
            // The upper half goes in first because the stack returns the last entry first. Each
            // split replaces one entry by two of the next level, so the stack grows by at most one
            // entry per level.
            stack[top++] = {edge + (int32_t(1) << finer), finer};
            stack[top++] = {edge, finer};
            while (top > 0) {
                const Half half = stack[--top];
                const int32_t span = int32_t(1) << half.level;
                // A cell is named by its lower corner, so the positive side starts at the node's
                // far edge, and the negative side one span below its near edge. For a node from 8
                // to 16 and pieces of 4 these are 16 and 4.
                const int32_t across = dx > 0 ? ox + side : dx < 0 ? ox - span : dz > 0 ? oz + side : oz - span;
                const int32_t cornerX = dx != 0 ? across : half.start;
                const int32_t cornerZ = dx != 0 ? half.start : across;
                const int32_t cx = centreOf(cornerX, half.level);
                const int32_t cz = centreOf(cornerZ, half.level);
                if (takes(half.level, cx, cz)) {
                    successors.add(cx, cz, half.level, true);
                } else if (half.level > minLevel && top + 2 <= 64) {
                    // A blocked piece is split again down to the minimum level; blocked pieces of
                    // that level are dropped.
                    const int32_t next = half.level - 1;
                    stack[top++] = {half.start + (int32_t(1) << next), next};
                    stack[top++] = {half.start, next};
                }
            }
        }
        if (successors.count > before) {
            const auto& last = successors.entries[successors.count - 1];
            if (!(last.level >= minLevel && last.level <= maxLevel))
                DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__,
                             "mNewNodes[mDir-1]->mUniqueValue >= mVehicle->getMinSearchLevel() && "
                             "mNewNodes[mDir-1]->mUniqueValue <= mVehicle->getMaxSearchLevel()");
            if (!ai::MapPos(last.x, 0, last.z).isValid())
                DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "mNewNodes[mDir-1]->mPos.isValid()");
            else if (minimum->getPixel(last.x, last.z) != 0)
                DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__,
                             "mVehicle->getMinLevelMap()->getPixel(mNewNodes[mDir-1]->mPos) == 0");
        }
    }

    // Keeps the promise that the result does not exceed the direction count, whatever the list
    // holds.
    const int32_t count = std::min(successors.count, m_directionCount);
    if (successors.count >= m_directionCount + 1)
        DebugMessage(kov2::DTAssert, c_aStarLocalSearchSource, __LINE__, "mDir < mNoDirections + 1");
    const float currentHeight = heightOf(node->mPos);
    for (int32_t i = 0; i < count; ++i) {
        const auto& s = successors.entries[i];
        SearchNode* candidate = candidates[i];
        float up = 0.0f;
        const float height = heightAndUpAt(s.x, s.z, up);
        candidate->mPos = ai::MapPos(s.x, std::bit_cast<int32_t>(height), s.z);
        candidate->mUniqueValue = s.level;
        const float reference = s.fromSplitEdge ? 0.0f : currentHeight;
        const float tilt = 1.0f - std::fabs(up);
        const float terrain = std::nearbyint(16.0f * (3.0f * std::fabs(reference - height) + 7.0f * tilt * tilt));
        // Larger cells cost more by their side, and the sum is scaled by 16, so that the rounded
        // terrain part keeps sixteenths. For level 2 with a level cost of 1, a height difference
        // of 0.5 and an up of 0.9: (1 + 4) * 16 = 80, plus 16 * (1.5 + 0.07) rounded to 25, makes
        // 105.
        stepCosts[i] = float((mVehicle->getLocalLevelCost(size_t(s.level)) + (int32_t(1) << s.level)) * 16) + terrain;
        // Must follow the assignment of mPos, which the estimate reads. The factor 16 brings it to
        // the scale of the step costs.
        candidate->mEstimate = 16 * heuristic(candidate);
    }
    return count;
}

} // namespace tovi::tw
