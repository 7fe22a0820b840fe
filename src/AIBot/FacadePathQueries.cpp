/*
 * Passes the path caches' questions on to the pathfinding facade and converts between the caches'
 * terms and the facade's. Cells arrive from the bots with y 0, strategic questions first swap that
 * for the area's slot, and local searches get their obstacle circles scaled from world units to
 * cells. The one state kept between calls is the scratch list of scaled circles, which all bots
 * share.
 */
#include "AIBot/FacadePathQueries.h"

#include <algorithm>
#include <cstdlib>

#include "AIPathFinding/AIInterfaces.h"

namespace tovi::tw {

namespace {

IAIPathfinding* facade() { return IAIPathfinding::getInstance(); }

// How far around a cell findValidCell looks, in cells.
constexpr int32_t c_validCellReach = 8;

} // namespace

FacadePathQueries& FacadePathQueries::instance()
{
    static FacadePathQueries queries;
    return queries;
}

bool FacadePathQueries::knowsVehicle(int32_t vehicle)
{
    // The range test comes before isVehicleUsed, so a body without a vehicle (index -1) is turned
    // away without a lookup.
    IAIPathfinding* f = facade();
    return f != nullptr && vehicle >= 0 && vehicle < f->getNVehicles() && f->isVehicleUsed(vehicle);
}

bool FacadePathQueries::requireResource(int32_t& handle)
{
    IAIPathfinding* f = facade();
    return f != nullptr && f->acquireResource(handle);
}

void FacadePathQueries::releaseResource(int32_t& handle)
{
    if (IAIPathfinding* f = facade())
        f->releaseResource(handle);
    // The handle is reset even without a facade, because the planner takes any value other than -1
    // for a running search.
    handle = -1;
}

bool FacadePathQueries::isStrategicallyConnected(int32_t vehicle, const ai::MapPos& a, const ai::MapPos& b)
{
    // Two cells count as connected when both resolve to the same strategic area. A cell without an
    // area makes the answer false.
    IAIPathfinding* f = facade();
    ai::MapPos areaA, areaB;
    return f != nullptr && f->getStrategicArea(vehicle, a, areaA) && f->getStrategicArea(vehicle, b, areaB) &&
           f->isSameStrategicArea(vehicle, areaA, areaB);
}

bool FacadePathQueries::strategicSearch(int32_t handle, int32_t vehicle, const ai::MapPos& start,
                                        const ai::MapPos& goal, float radius, double budget, PathVisitor& receiver,
                                        bool& searching, bool continues)
{
    IAIPathfinding* f = facade();
    // Cleared ahead of the area lookups: if one of them fails, the search is never called and
    // could not clear the flag itself.
    searching = false;
    // The search takes each end with the slot of the area that holds it as
    // its y; the bot's cells carry 0, which names another area (or none) in
    // a strategic cell that a wall splits.
    ai::MapPos from, to;
    return f != nullptr && f->getStrategicArea(vehicle, start, from) && f->getStrategicArea(vehicle, goal, to) &&
           f->strategicSearch(handle, vehicle, from, to, radius, budget, receiver, searching, continues);
}

bool FacadePathQueries::localSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                    float limit, double budget, PathVisitor& receiver, bool& searching,
                                    bool continues, const std::vector<ObstacleCircle>* circles)
{
    IAIPathfinding* f = facade();
    searching = false;
    if (f == nullptr)
        return false;
    // A null list and an empty one mean the same, a search without circles.
    if (circles == nullptr || circles->empty())
        return f->localSearch(handle, vehicle, from, to, limit, budget, receiver, searching, continues);
    // The search takes its circles in map cells: {x, z, radius}.
    const float toCellX = AI::getMapAxisX().inverseScale, toCellZ = AI::getMapAxisZ().inverseScale;
    // The next search with circles, for whichever bot, overwrites this list, so its contents hold
    // for the current call only.
    std::vector<kov2::Vec3>& cells = m_obstacleCells;
    cells.clear();
    // The radius takes the larger of the two factors, so a circle never shrinks on an axis when
    // the scales differ. With factors 0.5 and 0.25, a circle at (100, 40) of radius 6 becomes {50,
    // 10, 3}.
    for (const ObstacleCircle& c : *circles)
        cells.emplace_back(c.x * toCellX, c.z * toCellZ, c.radius * std::max(toCellX, toCellZ));
    return f->localSearch(handle, vehicle, from, to, limit, budget, receiver, searching, continues, &cells);
}

bool FacadePathQueries::isValidPosition(int32_t vehicle, const kov2::Vec2& world)
{
    IAIPathfinding* f = facade();
    return f != nullptr && f->isValidPosition(vehicle, world);
}

bool FacadePathQueries::isValidCell(int32_t vehicle, const ai::MapPos& cell)
{
    IAIPathfinding* f = facade();
    // The y is set to 0 for the query, so a cell that carries an area slot is judged by x and z
    // alone.
    return f != nullptr && cell.isValid() && f->isValidPosition(vehicle, ai::MapPos(cell.x, 0, cell.z));
}

bool FacadePathQueries::findValidCell(int32_t vehicle, const ai::MapPos& cell, ai::MapPos& found)
{
    // Rings of growing size; the nearest valid cell of the first ring that has one.
    for (int32_t reach = 0; reach <= c_validCellReach; ++reach) {
        bool any = false;
        int64_t best = 0;
        for (int32_t dz = -reach; dz <= reach; ++dz)
            for (int32_t dx = -reach; dx <= reach; ++dx) {
                // Skips the inside of the square, which smaller reaches have already tested: at
                // reach 2, 16 of the 25 cells remain. A full miss costs 17 x 17 = 289 validity
                // queries.
                if (std::abs(dx) != reach && std::abs(dz) != reach)
                    continue;
                const ai::MapPos c(cell.x + dx, 0, cell.z + dz);
                const int64_t d = int64_t(dx) * dx + int64_t(dz) * dz;
                // The distance is compared first to spare validity queries. On a tie the cell
                // scanned first stays, the one with the lower dz, then the lower dx.
                if ((!any || d < best) && isValidCell(vehicle, c)) {
                    any = true;
                    best = d;
                    found = c;
                }
            }
        // Rings are square, so the result can be slightly farther than the true nearest: a corner
        // at (3, 3), squared distance 18, wins over (4, 0) with 16.
        if (any)
            return true;
    }
    // Here found still holds whatever the caller put in it.
    return false;
}

bool FacadePathQueries::findNearestValidStrategic(int32_t vehicle, const ai::MapPos& cell, ai::MapPos& found)
{
    IAIPathfinding* f = facade();
    // Preset to the asked cell, so that without a facade the caller gets its own cell back along
    // with false.
    found = cell;
    return f != nullptr && f->getClosestStrategicPosition(vehicle, cell, found);
}

bool FacadePathQueries::findValidOnLine(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& towards,
                                        kov2::Vec2& found)
{
    IAIPathfinding* f = facade();
    return f != nullptr && f->findValidOnLine(vehicle, from, towards, found);
}

ai::MapPos FacadePathQueries::toLocalCell(int32_t, const ai::MapPos& waypoint)
{
    // Back to y 0, so an area slot in a strategic waypoint does not reach the local search.
    return ai::MapPos(waypoint.x, 0, waypoint.z);
}

int32_t FacadePathQueries::getLookAheadLength(int32_t vehicle)
{
    IAIPathfinding* f = facade();
    return f != nullptr ? f->getSmoothing(vehicle) : 0;
}

uint32_t FacadePathQueries::getSearchLevel(int32_t vehicle)
{
    IAIPathfinding* f = facade();
    return f != nullptr ? f->getSmoothingLevel(vehicle) : 0;
}

bool FacadePathQueries::isLineWalkable(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to, uint32_t level)
{
    IAIPathfinding* f = facade();
    return f != nullptr && f->traceValidLine(vehicle, from, to, level, nullptr);
}

bool FacadePathQueries::isPathStartWalkable(int32_t vehicle, const kov2::Vec2& from, const kov2::Vec2& to)
{
    IAIPathfinding* f = facade();
    return f != nullptr && f->traceValidLine(vehicle, from, to, nullptr);
}

ai::MapPos FacadePathQueries::toCell(const kov2::Vec3& world)
{
    // Height is removed before the conversion and y cleared after it, so positions above one
    // another give equal cells.
    ai::MapPos cell = AI::worldToMapCell(kov2::Vec3(world.x, 0.0f, world.z));
    cell.y = 0;
    return cell;
}

kov2::Vec3 FacadePathQueries::toWorld(const ai::MapPos& cell)
{
    // The cell's centre: a bot steering at a corner would graze the neighbours.
    return kov2::Vec3((float(cell.x) + 0.5f) * AI::getMapAxisX().scale, 0.0f,
                      (float(cell.z) + 0.5f) * AI::getMapAxisZ().scale);
}

} // namespace tovi::tw
