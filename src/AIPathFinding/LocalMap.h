/*
 * LocalMap: where one vehicle kind can go, as a stack of one-bit cell maps,
 * one per level from a minimum to a maximum level (a cell of level L covers
 * 2^L by 2^L map units; 1 blocked, 0 free). A free coarse cell guarantees
 * that every map unit under it is free, so the searches cross open ground on
 * coarse levels and refine near obstacles.
 *
 * The maps are generated from the live terrain and the world's objects, or
 * loaded from the level's files ("<name>Level<L>.raw" and
 * "<name>Level<L>8Bit.raw" in the directory given); the pathfinding facade
 * does, per search map:
 *
 *     LocalMap map("InfantryMap", terrain, false, 1.2f, 45.0f, 0, 2, 9, 9);
 *     map.loadAIMaps(directory);                    // when maps are created, the result is not used
 *     map.generate(makeDiscFootprint(1.0f), spawnPoints, slices, 2, 15, true);
 *     map.saveAIMaps(directory);
 *     map.saveAIMap(directory);
 *
 * and on a plain level load only loadAIMaps. Main thread only; generation is
 * slow and blocks the frame.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {
class ITerrain;
}

namespace tovi::tw {

class BitImage;
class CellMap;

// Generation flags: the stages a generation runs.
enum LocalMapGenerationFlags : uint32_t {
    LMFLandscape = 1,     // terrain test
    LMFFlooding = 2,      // flood from the spawn points
    LMFObjects = 4,       // object cuts drawn as obstacles
    LMFTriRemoval = 8,    // clearing under object surfaces
    LMFObjectImages = 16, // per-object debug pictures in "ObjectImages/"
};
constexpr uint32_t c_defaultGenerationFlags = 15;

class LocalMap {
public:
    // Level maps from minLevel to maxLevel over a map of 2^log2X by 2^log2Z
    // units; the slope in degrees (stored in radians).
    LocalMap(const std::string& name, kov2::geom::ITerrain* terrain, bool waterVehicle, float waterDepth,
             float maxSlopeDegrees, uint32_t minLevel, uint32_t maxLevel, uint32_t log2X, uint32_t log2Z);
    ~LocalMap();
    LocalMap(const LocalMap&) = delete;
    LocalMap& operator=(const LocalMap&) = delete;

    // The level's map; outside the levels (while not generating) reported,
    // and null where no map exists.
    CellMap* getLevelMap(int32_t level) const;
    // 2^level, a cell's side in map units.
    static int32_t getLevelSize(int32_t level);
    int32_t getMinLevelSize() const { return getLevelSize(int32_t(m_minLevel)); }

    // Each over the levels from the minimum up, stopping at the first failure.
    bool loadAIMaps(const std::string& directory);
    bool saveAIMaps(const std::string& directory);
    bool saveAIMap(const std::string& directory);
    bool load8BitRawFile(const std::string& directory);

    // Rebuilds every level from the live world: footprint of the vehicle,
    // spawn points (x, z in map units) it must reach from, slice heights above
    // each object's lowest point, generation flags, and whether obstacles
    // (template class 38063) count.
    void generate(const BitImage& footprint, const std::vector<kov2::Vec2>& spawnPoints, const float* sliceHeights,
                  int32_t sliceCount, uint32_t flags, bool obstacleFlag);

    const std::string& getName() const { return m_name; }
    uint32_t getMinLevel() const { return m_minLevel; }
    uint32_t getMaxLevel() const { return m_maxLevel; }
    uint32_t getGenerationFlags() const { return m_generationFlags; }
    bool isRendering() const { return m_isRendering; }
    kov2::geom::ITerrain* getTerrain() const { return m_terrain; }
    bool isWaterVehicle() const { return m_waterVehicle; }
    float getWaterDepth() const { return m_waterDepth; }
    void setWaterDepth(float depth) { m_waterDepth = depth; }
    float getWaterCutOffDepth() const { return m_waterCutOffDepth; }
    void setWaterCutOffDepth(float depth) { m_waterCutOffDepth = depth; }
    // Radians, compared with the terrain's slope.
    float getMaxSlope() const { return m_maxSlope; }
    void setMaxSlope(float radians) { m_maxSlope = radians; }

private:
    friend class LocalMapGenerator;

    template <class Operation>
    bool forEachLevel(Operation operation);

    bool m_isRendering = false;
    uint32_t m_generationFlags = 7;
    std::string m_name;
    uint32_t m_log2X;
    uint32_t m_log2Z;
    bool m_waterVehicle;
    float m_waterCutOffDepth = 1e9f;
    float m_waterDepth;
    float m_maxSlope;
    uint32_t m_minLevel;
    uint32_t m_maxLevel;
    kov2::geom::ITerrain* m_terrain;
    // Levels 0 to m_maxLevel; below m_minLevel null except while generating.
    std::vector<CellMap*> mLevelMap;
};

} // namespace tovi::tw
