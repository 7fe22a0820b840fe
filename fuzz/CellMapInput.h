// The layout of one cell map fuzz input: a settings byte, then the bytes of
// the file a downloaded level brings, read into a map of a small geometry
// (128 x 128 map units).
//
//   byte 0   bit 0: 0 "<name>.raw", 1 "<name>8Bit.raw"; bits 1-2: level (0 to 3);
//            bits 3-5: cell width log (0 to 5, 6 and 7 read as 5); bit 6: blocks
//            of 64 map units instead of 64 cells
//   the rest the file
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/MapGeometry.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

namespace halvo::fuzz {

constexpr int32_t c_cellMapLog2 = 7;
constexpr const char* c_cellMapName = "FuzzMap";
constexpr const char* c_cellMapFolder = "Levels/Fuzz/Pathfinding/";

struct CellMapShape {
    bool picture = false;
    int32_t level = 0;
    int32_t widthLog = 0;
    int32_t blockLog = 6;
};

inline CellMapShape cellMapShape(uint8_t settings)
{
    CellMapShape shape;
    shape.picture = (settings & 1) != 0;
    shape.level = (settings >> 1) & 3;
    shape.widthLog = std::min((settings >> 3) & 7, 5);
    shape.blockLog = (settings & 0x40) != 0 ? std::max(shape.level, 6) : shape.level + 6;
    return shape;
}

inline tovi::tw::CellMap* makeFuzzCellMap(const CellMapShape& shape)
{
    tovi::tw::AI::setMapLevels(c_cellMapLog2, 32, c_cellMapLog2);
    return new tovi::tw::CellMap(c_cellMapName, shape.level, shape.widthLog, shape.blockLog, c_cellMapLog2,
                                 c_cellMapLog2);
}

// The map's files as the engine writes them, after a pattern of values
// (seed 0: a fresh map) drawn over it.
inline std::map<std::string, std::string> writeCellMapFiles(const CellMapShape& shape, uint32_t seed)
{
    tovi::kov2::RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    tovi::kov2::RefPtr<tovi::kov2::FileManager> files(new tovi::kov2::FileManager());
    files->setBaseSystem(disk.get());
    tovi::kov2::IFileManager* previous = tovi::kov2::io::fileManager;
    tovi::kov2::io::fileManager = files.get();
    tovi::tw::CellMap* map = makeFuzzCellMap(shape);
    if (seed != 0) {
        map->unshareBlocks(tovi::tw::ai::MapPos(0, 0, 0), tovi::tw::ai::MapPos(0, 0, 0));
        const uint64_t top = shape.widthLog == 5 ? 0xFFFFFFFFull : (1ull << (1 << shape.widthLog)) - 1;
        for (int32_t z = 0; z < 128; z += 1 << shape.level)
            for (int32_t x = 0; x < 128; x += 1 << shape.level)
                if ((x * 7 + z * 13 + int32_t(seed)) % 11 < 3 || (x < 40 && z < 40))
                    map->setPixel(x, z, uint32_t((uint64_t(x) + uint64_t(z) * seed) % (top + 1)));
    }
    map->saveAIMaps(c_cellMapFolder);
    map->saveAIMap(c_cellMapFolder);
    delete map;
    tovi::kov2::io::fileManager = previous;
    const std::string base = std::string(c_cellMapFolder) + c_cellMapName;
    return {{"raw", disk->get(base + ".raw")}, {"picture", disk->get(base + "8Bit.raw")}};
}

} // namespace halvo::fuzz
