// A downloaded level's strategic map from arbitrary bytes: the file loads or
// is refused, and a loaded map answers every position's slot, collects the
// areas its links reach and runs strategic searches across it.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "AIPathFinding/AStar.h"
#include "AIPathFinding/AStarStrategicSearch.h"
#include "FuzzSupport.h"
#include "StrategicMapInput.h"
#include "FuzzTarget.h"

// The input becomes the map's ".raw" file in an in-memory folder, beside an "Info.raw" the engine
// generated from the same level. The level and that info text are built once and shared by all
// runs, while the disk, file manager and map are new each time. A scan of the loaded map picks the
// two end points that the area collection and the search then use.
HALVO_FUZZ_TARGET(strategic_map)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    using namespace tovi::tw;
    halvo::fuzz::registerStreamClasses();
    static halvo::fuzz::StrategicLevel level;
    static const std::string info = halvo::fuzz::writeStrategicMapFiles(level).at("info");

    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    const std::string base = std::string(halvo::fuzz::c_strategicFolder) + halvo::fuzz::c_strategicName;
    disk->putBytes(base + ".raw", data, size);
    disk->put(base + "Info.raw", info);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    std::unique_ptr<StrategicMap> map(level.makeMap());
    int64_t sum = 0;
    if (map->loadAIMaps(halvo::fuzz::c_strategicFolder)) {
        // A y of -1 means no position found yet; otherwise y holds a slot number, not a height.
        ai::MapPos first(-1, -1, -1), last(-1, -1, -1);
        // Steps of 3 visit 0, 3, ... 126, so 43 x 43 positions are asked.
        for (int32_t z = 0; z < 128; z += 3)
            for (int32_t x = 0; x < 128; x += 3) {
                const int32_t slot = map->getStrategicCellInfoNo(ai::MapPos(x, 0, z));
                sum += slot;
                // The first used slot stays in first and each later one overwrites last, so a
                // single hit leaves last.y at -1 and no search runs.
                if (slot >= 0 && map->isUsed(ai::MapPos(x, 0, z), slot)) {
                    (first.y < 0 ? first : last) = ai::MapPos(x, slot, z);
                }
            }
        std::list<ai::MapPos> reached;
        if (first.y >= 0)
            map->collectAreaPositions(first, reached, 500.0f);
        sum += int64_t(reached.size());
        if (first.y >= 0 && last.y >= 0) {
            AStarStrategicSearch search;
            search.setUp(&level.vehicle, first, last, 0.0f, ai::MapPos(), ai::MapPos());
            AStar engine;
            if (engine.searchToEnd(&search)) {
                ai::MapPos points[64];
                sum += engine.getPath(points, 64);
            }
            engine.reset();
        }
    }
    map.reset();
    // The global is a plain pointer to this run's manager, so it is cleared before files releases
    // it.
    io::fileManager = nullptr;
    return sum == INT64_MIN ? 1 : 0;
}
