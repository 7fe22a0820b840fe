/*
 * AIPathfinding: the pathfinding facade, the one object behind
 * IAIPathfinding (queries and searches) and IAIPathfindingSetup
 * (configuration). It owns the level's search maps (a LocalMap each, with
 * its generation parameters and its two search descriptions), search types
 * (a search map at one level with its Vehicle and StrategicMap) and
 * vehicles (named entries pointing at a search type; -1 is no vehicle),
 * and a pool of A* engines handed out by handle:
 *
 *     int32_t handle = -1;
 *     if (facade.acquireResource(handle)) {
 *         facade.localSearch(handle, vehicle, from, to, 0.0f, 0.002, receiver, pending, false);
 *         facade.releaseResource(handle);
 *     }
 *
 * Maps are read from and written to the level's "Pathfinding/" folder. The
 * AI main object makes it; main thread only.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AI/IAIPathfindingSetup.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/AStarLocalSearch.h"
#include "AIPathFinding/AStarStrategicSearch.h"

namespace tovi::tw {

// These types are only named here, which is enough for the pointers and member function pointers
// below. A source file that calls into one of them, or destroys one, has to include its full
// definition.
class AIMeshLoader;
class AStar;
class LocalMap;
class StrategicMap;

// The object holds two interface parts at different addresses, so a pointer to one base must be
// converted to the other through this class or with dynamic_cast, never reinterpreted. The
// unique_ptr members also mean the object cannot be copied.
class AIPathfinding final : public IAIPathfinding, public IAIPathfindingSetup {
public:
    AIPathfinding();
    // The definition belongs in a source file where SearchMap, MapInfo and AIMeshLoader are
    // complete, because the unique_ptr members delete those types. Defining it inline here would
    // not compile for a file that knows them only by name.
    ~AIPathfinding() override;

    // Both interfaces.
    int32_t getNVehicles() override { return int32_t(mVehicles.size()); }
    bool isVehicleUsed(int32_t vehicle) override;
    int32_t getSmoothing(int32_t vehicle) override;
    uint32_t getSmoothingLevel(int32_t vehicle) override;
    bool reset() override;
    uint32_t getPathfindingDebugLevel() override { return m_debugLevel; }

    // IAIPathfindingSetup.
    bool setNSearchMaps(uint32_t count) override;
    bool setNSearchTypes(uint32_t count) override;
    bool setNAStarResources(uint32_t count) override;
    bool addSearchMap(const std::string& name, bool waterVehicle, float waterDepth, float maxSlopeDegrees, float brush,
                      float clip1, float clip2, bool generationFlag, int32_t minLevel, int32_t maxLevel) override;
    bool addSearchType(const std::string& name, int32_t searchMapIndex, int32_t level) override;
    void clearMaps() override;
    void setSearchMapMaxSlope(uint32_t mapNumber, float slope) override;
    float getSearchMapMaxSlope(uint32_t mapNumber) override;
    void setWaterDepth(uint32_t mapNumber, float depth) override;
    float getWaterDepth(uint32_t mapNumber) override;
    void setWaterCutOffDepth(uint32_t mapNumber, float depth) override;
    float getWaterCutOffDepth(uint32_t mapNumber) override;
    void setBrush(uint32_t mapNumber, float brush) override;
    float getBrush(uint32_t mapNumber) override;
    void setSmoothing(int32_t vehicle, int32_t value) override;
    void setSmoothingLevel(int32_t vehicle, uint32_t level) override;
    int32_t setLocalLevelCost(int32_t vehicle, const std::vector<uint32_t>& costs) override;
    void setMapSpawnPoints(uint32_t mapNumber, const std::list<kov2::Vec2>& points) override;
    bool loadMaps() override;
    bool loadSearchMaps() override;
    bool loadSearchTypes() override;
    std::string createMaps(int32_t vehicle) override;
    std::string createSearchMaps(int32_t vehicle) override;
    std::string createSearchTypes(int32_t vehicle) override;
    std::string createAllMaps() override;
    std::string createAllSearchMaps() override;
    std::string createAllSearchTypes() override;
    std::string validateMaps() override;
    void setSmallObstacleRadius(float radius) override { m_smallObstacleRadius = radius; }
    float getSmallObstacleRadius() override { return m_smallObstacleRadius; }
    void setObstacleTimeout(float seconds) override { m_obstacleTimeout = seconds; }
    float getObstacleTimeout() override { return m_obstacleTimeout; }
    void setAIMeshRendering(bool on) override { m_aiMeshRendering = on; }
    bool getAIMeshRendering() override { return m_aiMeshRendering; }
    void renderAIMeshes(int32_t) override {}
    void setMapRenderingBit(int32_t bit, bool on) override;
    bool getMapRenderingBit(int32_t bit) override;
    void compileAIMeshes() override;
    void setPathfindingDebugLevel(uint32_t level) override { m_debugLevel = level; }

    // IAIPathfinding.
    int32_t getNSearchMaps() override { return int32_t(m_searchMaps.size()); }
    // The size is cast to the signed type of the interface, so callers can compare it with signed
    // indices. Against an unsigned size, an index of -1 would convert to a huge number and compare
    // as larger than the count.
    int32_t getNSearchTypes() override { return int32_t(m_searchTypes.size()); }
    // This answers the stored count, not the size of m_resources. Code that changes the pool has
    // to keep both in mind.
    int32_t getNAStarResources() override { return m_resourceCount; }
    std::string getVehicleName(int32_t vehicle) override;
    int32_t getVehicleId(const std::string& name) override;
    std::string getVehicleLocalMapName(int32_t vehicle) override;
    std::string getVehicleStrategicMapName(int32_t vehicle) override;
    bool isInLocalSearchRange(int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to) override;
    bool isInLocalSearchRange(int32_t vehicle, const kov2::Vec3& worldFrom, const kov2::Vec3& worldTo) override;
    bool getLocalSearchArea(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo, kov2::Vec2& min,
                            kov2::Vec2& max, kov2::Vec2& centre) override;
    bool getLocalSearchArea(int32_t vehicle, const kov2::Vec2& worldPos, kov2::Vec2& min, kov2::Vec2& max,
                            kov2::Vec2& centre) override;
    uint32_t getVehicleMinLevel(int32_t vehicle) override;
    uint32_t getVehicleMaxLevel(int32_t vehicle) override;
    bool traceValidLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo, uint32_t level,
                        kov2::Vec2* lastValid) override;
    bool traceValidLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                        kov2::Vec2* lastValid) override;
    bool findValidOnLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo, uint32_t level,
                         kov2::Vec2& found) override;
    bool findValidOnLine(int32_t vehicle, const kov2::Vec2& worldFrom, const kov2::Vec2& worldTo,
                         kov2::Vec2& found) override;
    // The pool holds a limited number of engines, so this can answer false, and then there is no
    // handle to search with. Each handle obtained has to go back through releaseResource or the
    // pool runs dry. Both calls take the caller's own variable by reference; copies of the handle
    // made elsewhere are not changed by them.
    bool acquireResource(int32_t& handle) override;
    void releaseResource(int32_t& handle) override;
    // The count comes back as a 16-bit number although maxPoints has 32 bits, so keep maxPoints at
    // 32767 or less. The points array belongs to the caller and needs room for maxPoints entries.
    bool localSearchBlockingByPoints(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                     float goalRadius, int32_t maxPoints, ai::MapPos* points, int16_t& count,
                                     bool& done) override;
    bool localSearchBlocking(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                             float goalRadius, int32_t maxPoints, ai::MapPos* points, int16_t& count) override;
    bool localSearchBlocking(int32_t handle, int32_t vehicle, const kov2::Vec3& worldFrom, const kov2::Vec3& worldTo,
                             float goalRadius, int32_t maxPoints, ai::MapPos* points, int16_t& count) override;
    // Unlike the blocking searches this one can stretch over several calls: pending reports back
    // by reference, and continueSearch is false on the call that starts a search. Keep the handle
    // for as long as the search goes on. The default for obstacles is picked from the static type
    // of the call, so a call through the interface uses the default declared there, not this one.
    bool localSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to, float goalRadius,
                     double budget, PathVisitor& receiver, bool& pending, bool continueSearch,
                     const std::vector<kov2::Vec3>* obstacles = nullptr) override;
    // The goal radius is the last parameter here, while the local blocking searches take it before
    // maxPoints. Check the order when turning a local call into a strategic one.
    bool strategicSearchBlocking(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                 int32_t maxPoints, ai::MapPos* points, int16_t& count, float goalRadius) override;
    bool strategicSearchBlocking(int32_t handle, int32_t vehicle, const kov2::Vec3& from, const kov2::Vec3& to,
                                 int32_t maxPoints, ai::MapPos* points, int16_t& count, float goalRadius) override;
    bool strategicSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                         float goalRadius, double budget, PathVisitor& receiver, bool& pending,
                         bool continueSearch) override;
    bool isSameStrategicArea(int32_t vehicle, const ai::MapPos& a, const ai::MapPos& b) override;
    bool isValidPosition(int32_t vehicle, const kov2::Vec2& worldPos, uint32_t level) override;
    bool isValidPosition(int32_t vehicle, const kov2::Vec2& worldPos) override;
    bool isValidPosition(int32_t vehicle, const ai::MapPos& pos, uint32_t level) override;
    bool isValidPosition(int32_t vehicle, const ai::MapPos& pos) override;
    int32_t getStrategicAreaCount(int32_t vehicle, const ai::MapPos& pos, bool& cellFlag) override;
    int32_t getStrategicAreaSlot(int32_t vehicle, int32_t areaIndex, const ai::MapPos& pos) override;
    bool getStrategicPosition(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) override;
    ai::MapPos getStrategicAreaPosition(int32_t vehicle, const ai::MapPos& pos, int32_t slot) override;
    bool getStrategicArea(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) override;
    bool checkStrategicPositionForAll(const ai::MapPos& pos) override;
    void getAreaPositionOfSlot(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) override;
    bool getClosestStrategicPosition(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out) override;
    bool collectStrategicPositions(int32_t vehicle, const ai::MapPos& pos, float radius,
                                   std::list<ai::MapPos>& out) override;
    // The count is an int32_t here but an int16_t in the blocking searches. A reference needs the
    // exact type, so one variable cannot serve both kinds of call.
    int32_t getPartialPath(int32_t handle, int32_t maxPoints, ai::MapPos* points, int32_t& count) override;
    // The upper corner comes before the lower one, the reverse of getLocalSearchArea. Both have
    // the same type, so the compiler does not notice swapped arguments.
    void getLocalSearchBounds(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& max, ai::MapPos& min) override;
    // The Vehicle stays with the search type that owns it, so callers must not delete it. Vehicles
    // that point at the same search type share one.
    Vehicle* getVehicle(int32_t vehicle) override;
    // The position is a non-const reference and may come back changed, so pass a copy if the
    // original is still needed. The overload for world positions takes its position const.
    int32_t getFreeLevel(int32_t vehicle, ai::MapPos& pos) override;
    int32_t getFreeLevel(int32_t vehicle, const kov2::Vec3& worldPos) override;

    // The folder the maps are read from and written to: the level's folder and "Pathfinding/".
    static std::string getMapFolder();
    // Calls visit(x, z) for every cell the segment touches, in order, until it answers false.
    template <class Visit>
    static void supercover(int32_t x0, int32_t z0, int32_t x1, int32_t z1, Visit visit);

private:
    struct SearchMap;
    struct MapInfo;
    struct VehicleInfo {
        std::string name;
        int32_t smoothing = 5;
        uint32_t smoothingLevel = 0;
        // A borrowed pointer to an entry of m_searchTypes. It stays good while that vector grows,
        // since growing moves the unique_ptrs and not the MapInfo objects, but it dangles once the
        // entry itself is destroyed. Drop or repoint the vehicles whenever search types are
        // removed.
        MapInfo* mMapInfo = nullptr;
    };

    // The search type of a used vehicle; null (reported) otherwise.
    MapInfo* typeOf(int32_t vehicle);
    // The strategic map of a used vehicle's type at a valid position; null otherwise.
    StrategicMap* strategicMapAt(int32_t vehicle, const ai::MapPos& pos);
    // Map numbers are unsigned: a caller's -1 arrives as 4294967295, so one check against the
    // number of maps rejects negative values too.
    SearchMap* mapOf(uint32_t mapNumber);
    // A setting of a map's LocalMap; 0 (reported) for an invalid map number.
    float mapSetting(uint32_t mapNumber, float (LocalMap::*get)() const);
    // The setting is chosen by a pointer to a LocalMap member, so the map lookup is written once
    // for all float settings. A new setting needs only a LocalMap setter that takes one float and
    // returns nothing.
    void setMapSetting(uint32_t mapNumber, void (LocalMap::*set)(float), float value);
    std::string generateSearchMap(SearchMap& map);
    std::string generateStrategicMap(MapInfo& type);
    bool validate(MapInfo& type);
    // Writes "AIMeshes/<mesh>.aim" for "<mesh>.sm".
    void exportAIMesh(const std::string& fileName);
    // The engine of a required handle; null (reported) otherwise.
    AStar* engineOf(int32_t handle);
    // The engine of the handle and the vehicle's search type for a search
    // between two valid cells done in one call; null otherwise.
    AStar* blockingEngine(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to, MapInfo*& type);
    // The same for a search over updates, whose cells must also be valid
    // positions of the vehicle's map.
    AStar* searchEngine(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to, MapInfo*& type);
    void dropResources();

    // Vehicles point at search types, and search types are built on search maps. Members are
    // destroyed in reverse order of declaration, so the vehicles go first and the maps last; keep
    // these three in this order.
    std::vector<std::unique_ptr<SearchMap>> m_searchMaps;
    std::vector<std::unique_ptr<MapInfo>> m_searchTypes;
    std::vector<std::unique_ptr<VehicleInfo>> mVehicles;
    float m_smallObstacleRadius = 1.0f;
    float m_obstacleTimeout = 10.0f;
    int32_t m_resourceCount = 0;
    // A handle must be in here at most once. A duplicate would hand the same engine to two
    // callers, whose searches would then overwrite each other.
    std::deque<int32_t> m_freeHandles;
    // The engines are held by raw pointer, so clearing or shrinking this vector frees none of
    // them; they have to be deleted explicitly first.
    std::vector<std::pair<AStar*, bool>> m_resources;
    bool m_aiMeshRendering = false;
    // 15 is binary 1111: bits 0 to 3 start on and all higher bits start off.
    uint32_t m_mapRenderingFlags = 15;
    uint32_t m_debugLevel = 0;
    // The loader compileAIMeshes made, kept from then on.
    std::unique_ptr<AIMeshLoader> m_meshLoader;
};

// An integer line walk that also visits the cells a plain Bresenham line would cut across at a
// step on both axes. From (0,0) to (3,2) it visits (0,0), (1,0), (1,1), (2,1), (2,2), (3,2). The
// visitor is taken by value, so state kept inside it is lost to the caller; capture results by
// reference instead.
template <class Visit>
void AIPathfinding::supercover(int32_t x0, int32_t z0, int32_t x1, int32_t z1, Visit visit)
{
    // The start cell is visited before the loop. When both ends are the same cell, major is 0, the
    // loop does not run, and this is the only visit.
    if (!visit(x0, z0))
        return;
    // The differences are widened to 64 bits before subtracting, because two int32_t coordinates
    // can lie up to 4294967295 apart, and doubling that needs still more room.
    const int64_t dx = int64_t(x1) - x0, dz = int64_t(z1) - z0;
    const int32_t sx = dx < 0 ? -1 : 1, sz = dz < 0 ? -1 : 1;
    // The comparison is strict, so an exact diagonal counts as z-major. This decides which of its
    // two corner cells is visited first.
    const bool xMajor = (dz < 0 ? -dz : dz) < (dx < 0 ? -dx : dx);
    const int64_t major = xMajor ? (dx < 0 ? -dx : dx) : (dz < 0 ? -dz : dz);
    const int64_t minor = xMajor ? (dz < 0 ? -dz : dz) : (dx < 0 ? -dx : dx);
    const int64_t bigD = 2 * major, d = 2 * minor;
    // Half a cell is major in units where a whole cell is bigD, so the walk starts at the centre
    // of the first cell. After each step the error lies between 1 and bigD, and after the last one
    // it is major again, which puts the walk exactly on the end cell.
    int64_t error = major, previous = major;
    int32_t x = x0, z = z0;
    const auto at = [&](int32_t mj, int32_t mn) { return xMajor ? visit(mj, mn) : visit(mn, mj); };
    // These are references to x and z, so the loop steps along the longer axis without knowing
    // which one it is. The lambda above puts the pair back into x, z order for the visitor.
    int32_t& mj = xMajor ? x : z;
    int32_t& mn = xMajor ? z : x;
    const int32_t smj = xMajor ? sx : sz, smn = xMajor ? sz : sx;
    for (int64_t i = 0; i < major; ++i) {
        const int32_t oldMj = mj, oldMn = mn;
        mj += smj;
        error += d;
        // The test is strict: a line exactly on the border between two cells stays in the old one
        // until the next step. From (0,0) to (2,1) bigD is 4; the first step brings the error to 4
        // and visits (1,0), the second brings it to 6 and moves on to the next row.
        if (error > bigD) {
            mn += smn;
            error -= bigD;
            // Both axes changed, so the line passed through a cell beside the diagonal, and the
            // errors before and after tell which. Towards (3,2), with bigD 6, the first step has 1
            // + 3 = 4, so the major border was crossed first and (1,0) is visited. The last step
            // has 3 + 5 = 8, so (2,2) is visited.
            if (error + previous < bigD) {
                if (!at(mj, oldMn))
                    return;
            } else if (error + previous > bigD) {
                if (!at(oldMj, mn))
                    return;
            } else if (!at(mj, oldMn) || !at(oldMj, mn)) {
                // An equal sum means the line runs exactly through the corner, and both neighbours
                // count as touched. From (0,0) to (1,1) that gives (0,1), then (1,0), then the end
                // cell; a false for the first neighbour skips the second.
                return;
            }
        }
        if (!at(mj, mn))
            return;
        // The next diagonal step compares against the error of this one, so it must be saved after
        // the error has been reduced.
        previous = error;
    }
}

} // namespace tovi::tw
