/*
 * The pathfinding facade's configuration side: the level's AI script
 * declares search maps (a local map with its generation parameters), search
 * types (a search map at one level, with its vehicle and strategic map) and
 * vehicles (named entries pointing at a search type), then loads the maps
 * from the level's "Pathfinding/" folder or makes and saves them:
 *
 *     IAIPathfindingSetup* setup = IAIPathfindingSetup::getInstance();
 *     setup->addSearchMap("InfantryMap", false, 1.2f, 45.0f, 1.0f, 0.5f, 1.5f, true, 0, 2);
 *     setup->addSearchType("Infantry", 0, 0);
 *     if (!setup->loadMaps())
 *         log << setup->createAllMaps();
 *
 * The one instance is the AI main object's pathfinding (AIPathfinding),
 * which also answers IAIPathfinding; null before AI.init.
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

class IAIPathfindingSetup {
public:
    IAIPathfindingSetup();
    virtual ~IAIPathfindingSetup();
    IAIPathfindingSetup(const IAIPathfindingSetup&) = delete;
    IAIPathfindingSetup& operator=(const IAIPathfindingSetup&) = delete;

    static IAIPathfindingSetup* getInstance() { return s_instance; }

    virtual int32_t getNVehicles() = 0;
    virtual bool setNSearchMaps(uint32_t count) = 0;
    virtual bool setNSearchTypes(uint32_t count) = 0;
    virtual bool setNAStarResources(uint32_t count) = 0;
    virtual bool addSearchMap(const std::string& name, bool waterVehicle, float waterDepth, float maxSlopeDegrees,
                              float brush, float clip1, float clip2, bool generationFlag, int32_t minLevel,
                              int32_t maxLevel) = 0;
    virtual bool addSearchType(const std::string& name, int32_t searchMapIndex, int32_t level) = 0;
    virtual bool isVehicleUsed(int32_t vehicle) = 0;
    virtual void clearMaps() = 0;
    virtual void setSearchMapMaxSlope(uint32_t mapNumber, float slope) = 0;
    virtual float getSearchMapMaxSlope(uint32_t mapNumber) = 0;
    virtual void setWaterDepth(uint32_t mapNumber, float depth) = 0;
    virtual float getWaterDepth(uint32_t mapNumber) = 0;
    virtual void setWaterCutOffDepth(uint32_t mapNumber, float depth) = 0;
    virtual float getWaterCutOffDepth(uint32_t mapNumber) = 0;
    virtual void setBrush(uint32_t mapNumber, float brush) = 0;
    virtual float getBrush(uint32_t mapNumber) = 0;
    virtual void setSmoothing(int32_t vehicle, int32_t value) = 0;
    virtual int32_t getSmoothing(int32_t vehicle) = 0;
    virtual void setSmoothingLevel(int32_t vehicle, uint32_t level) = 0;
    virtual uint32_t getSmoothingLevel(int32_t vehicle) = 0;
    virtual int32_t setLocalLevelCost(int32_t vehicle, const std::vector<uint32_t>& costs) = 0;
    virtual void setMapSpawnPoints(uint32_t mapNumber, const std::list<kov2::Vec2>& points) = 0;
    virtual bool loadMaps() = 0;
    virtual bool loadSearchMaps() = 0;
    virtual bool loadSearchTypes() = 0;
    virtual std::string createMaps(int32_t vehicle) = 0;
    virtual std::string createSearchMaps(int32_t vehicle) = 0;
    virtual std::string createSearchTypes(int32_t vehicle) = 0;
    virtual std::string createAllMaps() = 0;
    virtual std::string createAllSearchMaps() = 0;
    virtual std::string createAllSearchTypes() = 0;
    virtual std::string validateMaps() = 0;
    virtual void setSmallObstacleRadius(float radius) = 0;
    virtual float getSmallObstacleRadius() = 0;
    virtual void setObstacleTimeout(float seconds) = 0;
    virtual float getObstacleTimeout() = 0;
    virtual bool reset() = 0;
    virtual void setAIMeshRendering(bool on) = 0;
    virtual bool getAIMeshRendering() = 0;
    virtual void renderAIMeshes(int32_t renderArgument) = 0;
    // The map rendering flags' bits: 0 landscape, 1 flooding, 2 objects,
    // 3 triangle removal, 4 object-local.
    virtual void setMapRenderingBit(int32_t bit, bool on) = 0;
    virtual bool getMapRenderingBit(int32_t bit) = 0;
    virtual void compileAIMeshes() = 0;
    virtual void setPathfindingDebugLevel(uint32_t level) = 0;
    virtual uint32_t getPathfindingDebugLevel() = 0;

private:
    static IAIPathfindingSetup* s_instance;
};

} // namespace tovi::tw
