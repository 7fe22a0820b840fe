// A downloaded level's pathfinding files from arbitrary bytes: a cell map's
// block image or byte picture loads or is refused, and a loaded map reads
// every cell and writes and reads its block image back unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CellMapInput.h"
#include "FuzzSupport.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(cell_map)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    using namespace tovi::tw;
    if (size < 1)
        return 0;
    halvo::fuzz::registerStreamClasses();
    const halvo::fuzz::CellMapShape shape = halvo::fuzz::cellMapShape(data[0]);

    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    const std::string base = std::string(halvo::fuzz::c_cellMapFolder) + halvo::fuzz::c_cellMapName;
    disk->putBytes(base + (shape.picture ? "8Bit.raw" : ".raw"), data + 1, size - 1);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    std::unique_ptr<CellMap> map(halvo::fuzz::makeFuzzCellMap(shape));
    const bool loaded = shape.picture ? map->load8BitRawFile(halvo::fuzz::c_cellMapFolder)
                                      : map->loadAIMaps(halvo::fuzz::c_cellMapFolder);
    uint64_t sum = 0;
    for (int32_t z = 0; z < 128; ++z)
        for (int32_t x = 0; x < 128; ++x)
            sum += map->getPixel(x, z);
    if (loaded && map->saveAIMaps("again/")) {
        std::unique_ptr<CellMap> copy(halvo::fuzz::makeFuzzCellMap(shape));
        if (!copy->loadAIMaps("again/"))
            __builtin_trap();
        for (int32_t z = 0; z < 128; ++z)
            for (int32_t x = 0; x < 128; ++x)
                if (copy->getPixel(x, z) != map->getPixel(x, z))
                    __builtin_trap();
    }
    map.reset();
    io::fileManager = nullptr;
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
