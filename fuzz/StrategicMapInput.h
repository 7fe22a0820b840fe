// The strategic map fuzz input: the bytes of a "<name>.raw" that a
// downloaded level brings, read into the strategic map of a small level
// (128 x 128 map units, levels 0 to 2, a wall across part of it) whose
// slot map file is the engine's own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/MapGeometry.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

namespace halvo::fuzz {

constexpr int32_t c_strategicLog2 = 7;
constexpr const char* c_strategicName = "Fuzz";
constexpr const char* c_strategicFolder = "Levels/Fuzz/Pathfinding/";

// Time stands still: the searches never run out of budget.
class StillAITimer final : public tovi::tw::IAITimer {
public:
    float getTime() override { return 0.0f; }
    float getFrameTime() override { return 0.0f; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
};

// The level's local map and vehicle; the strategic map is made on them.
struct StrategicLevel {
    StrategicLevel()
    {
        tovi::tw::AI::setMapLevels(c_strategicLog2, 32, c_strategicLog2);
        tovi::tw::AI::setMapScale(1.0f, 1.0f, 1.0f);
        for (uint32_t level = 0; level <= 2; ++level) {
            tovi::tw::CellMap* cells = map.getLevelMap(int32_t(level));
            cells->unshareBlocks(tovi::tw::ai::MapPos(0, 0, 0), tovi::tw::ai::MapPos(0, 0, 0));
            for (int32_t z = 0; z < 100; ++z)
                for (int32_t x = 40; x < 44; ++x)
                    cells->setPixel(x & ~((1 << level) - 1), z & ~((1 << level) - 1), 1);
        }
    }
    tovi::tw::StrategicMap* makeMap() { return new tovi::tw::StrategicMap(c_strategicName, &vehicle, c_strategicLog2, c_strategicLog2); }

    StillAITimer timer;
    tovi::tw::LocalMap map{"FuzzMap", nullptr, false, 1.0f, 45.0f, 0, 2, c_strategicLog2, c_strategicLog2};
    tovi::tw::Vehicle vehicle{"Fuzz", &map, 0};
};

// The generated map's two files: "raw" and "info".
inline std::map<std::string, std::string> writeStrategicMapFiles(StrategicLevel& level)
{
    tovi::kov2::RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    tovi::kov2::RefPtr<tovi::kov2::FileManager> files(new tovi::kov2::FileManager());
    files->setBaseSystem(disk.get());
    tovi::kov2::IFileManager* previous = tovi::kov2::io::fileManager;
    tovi::kov2::io::fileManager = files.get();
    std::unique_ptr<tovi::tw::StrategicMap> map(level.makeMap());
    map->generate();
    map->saveAIMaps(c_strategicFolder);
    map.reset();
    tovi::kov2::io::fileManager = previous;
    const std::string base = std::string(c_strategicFolder) + c_strategicName;
    return {{"raw", disk->get(base + ".raw")}, {"info", disk->get(base + "Info.raw")}};
}

} // namespace halvo::fuzz
