/*
 * Stand-ins of the pathfinding tests: files in memory behind the file
 * manager, the AI's clock and search-log switch, and small local maps drawn
 * from text ('#' blocked, '.' free, one row per z).
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {

// io::fileManager over an in-memory disk for the scope.
class MemoryFiles {
public:
    // Remembers the global manager before the body replaces it. The disk and the new manager
    // already exist by then, through their member initialisers.
    MemoryFiles() : m_previous(tovi::kov2::io::fileManager)
    {
        m_manager->setBaseSystem(disk);
        tovi::kov2::io::fileManager = m_manager;
    }
    ~MemoryFiles()
    {
        // The global pointer goes back first, so nothing reaches the manager through it after its
        // release. The disk goes last because the manager was set up on it.
        tovi::kov2::io::fileManager = m_previous;
        m_manager->release();
        disk->release();
    }
    // A copy would release the same manager and disk a second time.
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // Both helpers go straight to the disk, past the file manager, so a test can look at the bytes
    // a save left there or plant an altered file before a load.
    std::string get(const std::string& name) const { return disk->get(name); }
    void put(const std::string& name, const std::string& bytes) { disk->put(name, bytes); }

    // Held until the destructor releases it; tests may use it directly but must not release it.
    MemoryFileSystem* disk = new MemoryFileSystem;

private:
    tovi::kov2::IFileManager* m_previous;
    tovi::kov2::FileManager* m_manager = new tovi::kov2::FileManager;
};

// The map geometry for the scope (unit scale); the previous logarithms come back after.
class GeometryScope {
public:
    // The old logarithms are read in the initialiser list, before the body overwrites them. The
    // scale is set too, so a test starts at unit scale whatever an earlier one left.
    GeometryScope(int32_t log2X, int32_t log2Z)
        : m_x(tovi::tw::AI::getMapAxisX().log2), m_y(tovi::tw::AI::getMapAxisY().log2),
          m_z(tovi::tw::AI::getMapAxisZ().log2)
    {
        tovi::tw::AI::setMapLevels(log2X, 32, log2Z);
        tovi::tw::AI::setMapScale(1.0f, 1.0f, 1.0f);
    }
    // Puts back what this scope found, so nested scopes have to end in the reverse order of their
    // start.
    ~GeometryScope() { tovi::tw::AI::setMapLevels(m_x, m_y, m_z); }

private:
    int32_t m_x, m_y, m_z;
};

// The AI's clock; its real time moves by step at every reading, which lets
// a budget run out after so many readings.
class FakeAITimer : public tovi::tw::IAITimer {
public:
    // Reads the clock without moving it, unlike getElapsedTime.
    float getTime() override { return float(time); }
    float getFrameTime() override { return 0.0f; }
    // Steps first and then answers: from time 0 with step 0.5 the readings are 0.5, 1.0, 1.5. A
    // budget therefore runs out after a fixed number of readings, independent of the machine's
    // speed.
    double getElapsedTime() override
    {
        time += step;
        return time;
    }
    // Reports success but leaves the time where it is.
    bool restart() override { return true; }
    double time = 0.0;
    // At 0 the clock stands still, so a time budget does not run out unless the test sets a step
    // or moves the time itself.
    double step = 0.0;
};

// A pathfinding facade that knows no vehicle: every query answers its
// neutral value. Tests override what they need.
class NullPathfinding : public tovi::tw::IAIPathfinding {
public:
    using MapPos = tovi::tw::ai::MapPos;
    using Vec2 = tovi::kov2::Vec2;
    using Vec3 = tovi::kov2::Vec3;

    // Zero counts keep loops over maps, types or vehicles from entering their body.
    int32_t getNSearchMaps() override { return 0; }
    int32_t getNSearchTypes() override { return 0; }
    int32_t getNVehicles() override { return 0; }
    bool isVehicleUsed(int32_t) override { return false; }
    int32_t getNAStarResources() override { return 0; }
    std::string getVehicleName(int32_t) override { return {}; }
    // -1 stands for no vehicle, since 0 can be the index of a real one.
    int32_t getVehicleId(const std::string&) override { return -1; }
    std::string getVehicleLocalMapName(int32_t) override { return {}; }
    std::string getVehicleStrategicMapName(int32_t) override { return {}; }
    int32_t getSmoothing(int32_t) override { return 0; }
    uint32_t getSmoothingLevel(int32_t) override { return 0; }
    bool isInLocalSearchRange(int32_t, const MapPos&, const MapPos&) override { return false; }
    bool isInLocalSearchRange(int32_t, const Vec3&, const Vec3&) override { return false; }
    // A false answer leaves the output references as the caller passed them, so they hold no
    // result. The same goes for the line, position and search queries below.
    bool getLocalSearchArea(int32_t, const Vec2&, const Vec2&, Vec2&, Vec2&, Vec2&) override { return false; }
    bool getLocalSearchArea(int32_t, const Vec2&, Vec2&, Vec2&, Vec2&) override { return false; }
    uint32_t getVehicleMinLevel(int32_t) override { return 0; }
    uint32_t getVehicleMaxLevel(int32_t) override { return 0; }
    bool traceValidLine(int32_t, const Vec2&, const Vec2&, uint32_t, Vec2*) override { return false; }
    bool traceValidLine(int32_t, const Vec2&, const Vec2&, Vec2*) override { return false; }
    bool findValidOnLine(int32_t, const Vec2&, const Vec2&, uint32_t, Vec2&) override { return false; }
    bool findValidOnLine(int32_t, const Vec2&, const Vec2&, Vec2&) override { return false; }
    // No resource is ever handed out, and the handle keeps its old value.
    bool acquireResource(int32_t&) override { return false; }
    // Resets the caller's handle to -1, so the released number is not used again.
    void releaseResource(int32_t& handle) override { handle = -1; }
    // Searches fail at once: no point is written, and neither the path length nor the flag is set.
    bool localSearchBlockingByPoints(int32_t, int32_t, const MapPos&, const MapPos&, float, int32_t, MapPos*,
                                     int16_t&, bool&) override
    {
        return false;
    }
    bool localSearchBlocking(int32_t, int32_t, const MapPos&, const MapPos&, float, int32_t, MapPos*,
                             int16_t&) override
    {
        return false;
    }
    bool localSearchBlocking(int32_t, int32_t, const Vec3&, const Vec3&, float, int32_t, MapPos*, int16_t&) override
    {
        return false;
    }
    bool localSearch(int32_t, int32_t, const MapPos&, const MapPos&, float, double, tovi::tw::PathVisitor&, bool&,
                     bool, const std::vector<Vec3>*) override
    {
        return false;
    }
    bool strategicSearchBlocking(int32_t, int32_t, const MapPos&, const MapPos&, int32_t, MapPos*, int16_t&,
                                 float) override
    {
        return false;
    }
    bool strategicSearchBlocking(int32_t, int32_t, const Vec3&, const Vec3&, int32_t, MapPos*, int16_t&,
                                 float) override
    {
        return false;
    }
    bool strategicSearch(int32_t, int32_t, const MapPos&, const MapPos&, float, double, tovi::tw::PathVisitor&, bool&,
                         bool) override
    {
        return false;
    }
    bool isSameStrategicArea(int32_t, const MapPos&, const MapPos&) override { return false; }
    bool isValidPosition(int32_t, const Vec2&, uint32_t) override { return false; }
    bool isValidPosition(int32_t, const Vec2&) override { return false; }
    bool isValidPosition(int32_t, const MapPos&, uint32_t) override { return false; }
    bool isValidPosition(int32_t, const MapPos&) override { return false; }
    int32_t getStrategicAreaCount(int32_t, const MapPos&, bool&) override { return 0; }
    // -1 is no slot, as 0 is the first real one.
    int32_t getStrategicAreaSlot(int32_t, int32_t, const MapPos&) override { return -1; }
    bool getStrategicPosition(int32_t, const MapPos&, MapPos&) override { return false; }
    // The return type has no way to say none, so the position asked about comes back unchanged.
    MapPos getStrategicAreaPosition(int32_t, const MapPos& pos, int32_t) override { return pos; }
    bool getStrategicArea(int32_t, const MapPos&, MapPos&) override { return false; }
    bool checkStrategicPositionForAll(const MapPos&) override { return false; }
    void getAreaPositionOfSlot(int32_t, const MapPos&, MapPos&) override {}
    bool getClosestStrategicPosition(int32_t, const MapPos&, MapPos&) override { return false; }
    bool collectStrategicPositions(int32_t, const MapPos&, float, std::list<MapPos>&) override { return false; }
    // Unlike the searches above, this one writes its count, so the output and the return value
    // agree on 0.
    int32_t getPartialPath(int32_t, int32_t, MapPos*, int32_t& count) override { return count = 0; }
    void getLocalSearchBounds(int32_t, const MapPos&, MapPos&, MapPos&) override {}
    // Null for every id; code under test that needs a vehicle has to get one from an override.
    tovi::tw::Vehicle* getVehicle(int32_t) override { return nullptr; }
    // -1 means no free level, because 0 is the finest real level.
    int32_t getFreeLevel(int32_t, MapPos&) override { return -1; }
    int32_t getFreeLevel(int32_t, const Vec3&) override { return -1; }
    bool reset() override { return true; }
    uint32_t getPathfindingDebugLevel() override { return 0; }
};

// The same neutral facade with the search log switched on, for tests that look at what a search
// reports.
class SearchLogOn : public NullPathfinding {
public:
    uint32_t getPathfindingDebugLevel() override { return 1; }
};

// Little-endian words as file bytes.
inline std::string words(std::initializer_list<int64_t> values)
{
    // Each value gives four bytes, lowest first, and its higher bits are dropped: 0x102 becomes 02
    // 01 00 00 and -1 becomes four FF bytes. The unsigned cast keeps the shift well defined for
    // negative values.
    std::string out;
    for (int64_t v : values)
        for (int i = 0; i < 4; ++i)
            out += char((uint64_t(v) >> (8 * i)) & 0xFF);
    return out;
}

// Marks cells of every level of the map from a picture of level 0 rows
// (row z, column x) and derives the coarser levels as generation does.
void drawLevels(tovi::tw::LocalMap& map, const std::vector<std::string>& rows);

} // namespace halvo::test
