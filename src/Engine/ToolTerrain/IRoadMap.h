/*
 * The terrain editor's road map: a one-bit cell map of the pathfinding
 * code, which sits above the engine, so the editor makes it through the
 * class registry (c_classIdRoadMap) and speaks to it through this interface.
 * The same object sets the pathfinding maps' shared geometry, which every
 * cell map made afterwards is cut to:
 *
 *     RefPtr<IRoadMap> map(static_cast<IRoadMap*>(
 *         classManager->createInstance(c_classIdRoadMap, IRoadMap::c_iid, nullptr)));
 *     map->setMapLevels(9, 0, 9);            // 512 by 512 map units
 *     map->create("roadMap", 0, 0, 6);       // one bit a cell, blocks of 64 x 64
 *     map->setPixel(10, 20, 1);
 *     map->save8Bit("Levels/Demo/");         // "roadMap8Bit.raw"
 *
 * Positions are map units (cells of level 0); the map refuses none of them:
 * the pixel operations ignore a position outside it.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::tool {

class IRoadMap : public IBase {
public:
    static constexpr uint32_t c_iid = 0x7e1a52c3;

    // The shared geometry: a power of two per axis (the logarithms).
    virtual void setMapLevels(int32_t log2X, int32_t log2Y, int32_t log2Z) = 0;
    // (Re)makes the map, empty, over the x and z levels last set: level,
    // cells of 2^cellWidthLog bits and blocks of 2^blockLog map units a side.
    virtual bool create(const std::string& name, int32_t level, int32_t cellWidthLog, int32_t blockLog) = 0;
    // Whether create made a map.
    virtual bool exists() = 0;
    // Map units along x and z; 0 before create.
    virtual int32_t getSizeX() = 0;
    virtual int32_t getSizeZ() = 0;
    // Every block of the map gets memory of its own, ready for writing.
    virtual void unshareAll() = 0;
    virtual void setPixel(int32_t x, int32_t z, uint32_t value) = 0;
    // 0 outside the map.
    virtual uint32_t getPixel(int32_t x, int32_t z) = 0;
    // The byte picture "<name>8Bit.raw" in the folder (ending with a separator).
    virtual bool save8Bit(const std::string& folder) = 0;

protected:
    ~IRoadMap() = default;
};

} // namespace tovi::kov2::tool
