#include "AI/AIPathfinding.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <new>
#include <sstream>

#include "AI/AIMeshLoader.h"
#include "AIPathFinding/AStar.h"
#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "AIPathFinding/MapFile.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "AIUtils/AISingleton.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Math/Random.h"
#include "Engine/World/IGame.h"
#include "Platform/PlatformDirectoryCache.h"
#include "Platform/PlatformFile.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Vec2;
using kov2::Vec3;

namespace {

constexpr const char* c_aiPathfindingSource = "AI\\AIPathfinding";
constexpr int32_t c_cell = StrategicMap::c_cellSize;
// Far beyond any frame: the old blocking searches run to the end.
constexpr double c_blockingBudget = 1.0e7;

ai::MapPos cellOf(const Vec2& world)
{
    return ai::MapPos(AI::truncateToInt32(world.x * AI::getMapAxisX().inverseScale), 0,
                      AI::truncateToInt32(world.y * AI::getMapAxisZ().inverseScale));
}

ai::MapPos cellOf(const Vec3& world) { return AI::worldToMapCell(world); }

Vec2 asWorld(const ai::MapPos& pos) { return Vec2(float(pos.x), float(pos.z)); }

// The engine's path as the caller's points, start first.
int16_t copyPath(AStar& engine, int32_t maxPoints, ai::MapPos* points)
{
    if (points == nullptr || maxPoints <= 0)
        return 0;
    return int16_t(std::clamp(engine.getPath(points, std::min(maxPoints, 32767)), 0, 32767));
}

// Runs the search to its end in one call and copies its path; false when it
// fails or would need another. The texts, where given, are logged on either end.
bool searchToEnd(AStar& engine, AStarSearch& search, int32_t maxPoints, ai::MapPos* points, int16_t& count,
                 const char* failed = nullptr, const char* succeeded = nullptr)
{
    bool pending = false;
    if (!engine.search(&search, false, pending, c_blockingBudget) || pending) {
        if (failed != nullptr)
            DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << failed;
        return false;
    }
    if (succeeded != nullptr)
        DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << succeeded;
    count = copyPath(engine, maxPoints, points);
    return true;
}

// Runs the search within the budget; a path it found goes to the receiver.
bool searchWithin(AStar& engine, AStarSearch& search, bool continueSearch, bool& pending, double budget,
                  PathVisitor& receiver)
{
    if (!engine.search(&search, continueSearch, pending, budget))
        return false;
    if (!pending)
        engine.visitPath(receiver);
    return true;
}

} // namespace

IAIPathfindingSetup* IAIPathfindingSetup::s_instance = nullptr;

IAIPathfindingSetup::IAIPathfindingSetup()
{
    AI::becomeInstance(s_instance, this, "AI\\IAIPathfindingSetup", "!instance", "Singleton already created");
}

IAIPathfindingSetup::~IAIPathfindingSetup() { AI::leaveInstance(s_instance, this); }

struct AIPathfinding::SearchMap {
    float brush = 1.0f;
    bool generationFlag = true;
    AStarLocalSearch localSearch;
    AStarStrategicSearch strategicSearch;
    float clipping[2] = {0.0f, 0.0f};
    std::vector<Vec2> spawnPoints;
    std::unique_ptr<LocalMap> map;
};

struct AIPathfinding::MapInfo {
    int32_t searchMapIndex = 0;
    std::unique_ptr<Vehicle> vehicle;
    std::unique_ptr<StrategicMap> strategicMap;
    SearchMap* searchMap = nullptr;
};

AIPathfinding::AIPathfinding() = default;

AIPathfinding::~AIPathfinding()
{
    clearMaps();
    dropResources();
}

std::string AIPathfinding::getMapFolder()
{
    kov2::world::IGameSetup* setup = kov2::world::getGameSetup();
    return (setup != nullptr ? setup->getLevelPath() : std::string()) + "Pathfinding/";
}

// --- vehicles ------------------------------------------------------------------------

bool AIPathfinding::isVehicleUsed(int32_t vehicle)
{
    if (vehicle == -1)
        return true;
    if (vehicle < 0 || size_t(vehicle) >= mVehicles.size()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "vehicleId < mVehicles.size()") << "Invalid vehicleId "
                                                                                         << vehicle;
        return false;
    }
    return mVehicles[size_t(vehicle)]->mMapInfo != nullptr;
}

AIPathfinding::MapInfo* AIPathfinding::typeOf(int32_t vehicle)
{
    if (vehicle < 0 || size_t(vehicle) >= mVehicles.size()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "vehicleId >= 0 && vehicleId < mVehicles.size()")
            << "Invalid vehicleId " << vehicle;
        return nullptr;
    }
    VehicleInfo& info = *mVehicles[size_t(vehicle)];
    if (info.mMapInfo == nullptr)
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "isVehicleUsed(vehicleId)")
            << "Vehicle <" << info.name << "> is not used";
    return info.mMapInfo;
}

std::string AIPathfinding::getVehicleName(int32_t vehicle)
{
    if (vehicle < 0 || size_t(vehicle) >= mVehicles.size()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "vehicleId >= 0 && vehicleId < mVehicles.size()");
        return std::string();
    }
    return mVehicles[size_t(vehicle)]->name;
}

int32_t AIPathfinding::getVehicleId(const std::string& name)
{
    for (size_t i = 0; i < mVehicles.size(); ++i)
        if (mVehicles[i]->name == name)
            return int32_t(i);
    return -1;
}

std::string AIPathfinding::getVehicleLocalMapName(int32_t vehicle)
{
    const MapInfo* type = typeOf(vehicle);
    return type != nullptr ? type->searchMap->map->getName() : std::string();
}

std::string AIPathfinding::getVehicleStrategicMapName(int32_t vehicle)
{
    const MapInfo* type = typeOf(vehicle);
    return type != nullptr ? type->strategicMap->getName() : std::string();
}

int32_t AIPathfinding::getSmoothing(int32_t vehicle)
{
    return typeOf(vehicle) != nullptr ? mVehicles[size_t(vehicle)]->smoothing : 0;
}

uint32_t AIPathfinding::getSmoothingLevel(int32_t vehicle)
{
    return typeOf(vehicle) != nullptr ? mVehicles[size_t(vehicle)]->smoothingLevel : 0;
}

void AIPathfinding::setSmoothing(int32_t vehicle, int32_t value)
{
    if (typeOf(vehicle) != nullptr)
        mVehicles[size_t(vehicle)]->smoothing = value;
}

void AIPathfinding::setSmoothingLevel(int32_t vehicle, uint32_t level)
{
    if (typeOf(vehicle) != nullptr)
        mVehicles[size_t(vehicle)]->smoothingLevel =
            std::clamp(level, getVehicleMinLevel(vehicle), std::max(getVehicleMinLevel(vehicle), getVehicleMaxLevel(vehicle)));
}

uint32_t AIPathfinding::getVehicleMinLevel(int32_t vehicle)
{
    const MapInfo* type = typeOf(vehicle);
    return type != nullptr ? uint32_t(type->vehicle->getMinSearchLevel()) : 0;
}

uint32_t AIPathfinding::getVehicleMaxLevel(int32_t vehicle)
{
    const MapInfo* type = typeOf(vehicle);
    return type != nullptr ? uint32_t(type->vehicle->getMaxSearchLevel()) : 0;
}

int32_t AIPathfinding::setLocalLevelCost(int32_t vehicle, const std::vector<uint32_t>& costs)
{
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return 0;
    std::vector<int32_t> values(costs.begin(), costs.end());
    type->vehicle->setLocalLevelCost(values);
    return int32_t(std::min(costs.size(), size_t(type->vehicle->getMaxSearchLevel() + 1)));
}

Vehicle* AIPathfinding::getVehicle(int32_t vehicle)
{
    MapInfo* type = typeOf(vehicle);
    return type != nullptr ? type->vehicle.get() : nullptr;
}

// --- configuration -------------------------------------------------------------------

bool AIPathfinding::setNSearchMaps(uint32_t)
{
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "*** AI DEPRICATED CALL: setNSearchMaps ***";
    return true;
}

bool AIPathfinding::setNSearchTypes(uint32_t)
{
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "*** AI DEPRICATED CALL: setNSearchTypes ***";
    return true;
}

bool AIPathfinding::addSearchMap(const std::string& name, bool waterVehicle, float waterDepth, float maxSlopeDegrees,
                                 float brush, float clip1, float clip2, bool generationFlag, int32_t minLevel,
                                 int32_t maxLevel)
{
    // Cells coarser than a strategic cell, or more than the A* engine's
    // 256 directions between the levels, break the searches.
    const int32_t log2X = AI::getMapAxisX().log2, log2Z = AI::getMapAxisZ().log2;
    const int32_t highest = std::min(log2X, log2Z) - StrategicMap::c_cellLog;
    if (minLevel < 0 || minLevel >= maxLevel || maxLevel > highest || maxLevel - minLevel > 6) {
        DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__)
            << "Refused search map " << name << ": levels " << minLevel << " to " << maxLevel
            << " must rise within 0 to " << highest << " and span at most 6";
        return false;
    }
    if (!kov2::isConsoleSafePath(name)) {
        DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__) << "Refused search map name " << name;
        return false;
    }
    kov2::geom::ITerrain* terrain = kov2::geom::terrainBase;
    if (terrain == nullptr)
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "terrain");
    auto map = std::make_unique<SearchMap>();
    map->brush = brush;
    map->generationFlag = generationFlag;
    map->clipping[0] = clip1;
    map->clipping[1] = clip2;
    map->map = std::make_unique<LocalMap>(name, terrain, waterVehicle, waterDepth, maxSlopeDegrees, uint32_t(minLevel),
                                          uint32_t(maxLevel), uint32_t(log2X), uint32_t(log2Z));
    m_searchMaps.push_back(std::move(map));
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "Added searchmap: " << m_searchMaps.size() - 1;
    return true;
}

bool AIPathfinding::addSearchType(const std::string& name, int32_t searchMapIndex, int32_t level)
{
    auto vehicle = std::make_unique<VehicleInfo>();
    vehicle->name = name;
    if (searchMapIndex == -1) {
        DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "Dummy vehicle <" << name << "> created";
        mVehicles.push_back(std::move(vehicle));
        return false;
    }
    if (searchMapIndex < 0 || size_t(searchMapIndex) >= m_searchMaps.size()) {
        DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__) << "Invalid localmapnumber given" << searchMapIndex;
        return false;
    }
    SearchMap& map = *m_searchMaps[size_t(searchMapIndex)];
    const int32_t minLevel = int32_t(map.map->getMinLevel()), maxLevel = int32_t(map.map->getMaxLevel());
    if (level < minLevel || level > maxLevel) {
        DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__)
            << "Invalid maplevel given" << level << (level < minLevel ? ". Min is:" : ". Max is:")
            << (level < minLevel ? minLevel : maxLevel) << " for " << map.map->getName();
        return false;
    }
    for (const auto& type : m_searchTypes)
        if (type->searchMapIndex == searchMapIndex && type->vehicle->getMinSearchLevel() == level) {
            vehicle->mMapInfo = type.get();
            vehicle->smoothingLevel = uint32_t(level);
            mVehicles.push_back(std::move(vehicle));
            return false;
        }
    if (!kov2::isConsoleSafePath(name)) {
        DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__) << "Refused search type name " << name;
        return false;
    }
    auto type = std::make_unique<MapInfo>();
    type->searchMapIndex = searchMapIndex;
    type->searchMap = &map;
    type->vehicle = std::make_unique<Vehicle>(name, map.map.get(), level);
    type->strategicMap = std::make_unique<StrategicMap>(name, type->vehicle.get(), AI::getMapAxisX().log2,
                                                        AI::getMapAxisZ().log2);
    vehicle->mMapInfo = type.get();
    vehicle->smoothingLevel = uint32_t(level);
    m_searchTypes.push_back(std::move(type));
    mVehicles.push_back(std::move(vehicle));
    return true;
}

void AIPathfinding::clearMaps()
{
    mVehicles.clear();
    m_searchTypes.clear();
    m_searchMaps.clear();
}

AIPathfinding::SearchMap* AIPathfinding::mapOf(uint32_t mapNumber)
{
    if (mapNumber < m_searchMaps.size())
        return m_searchMaps[mapNumber].get();
    DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__) << "Invalid mapNumber";
    return nullptr;
}

void AIPathfinding::setSearchMapMaxSlope(uint32_t mapNumber, float slope)
{
    if (SearchMap* map = mapOf(mapNumber)) {
        if (slope < 0.0f)
            DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__) << "Invalid slope";
        map->map->setMaxSlope(slope);
    }
}

float AIPathfinding::mapSetting(uint32_t mapNumber, float (LocalMap::*get)() const)
{
    const SearchMap* map = mapOf(mapNumber);
    return map != nullptr ? (map->map.get()->*get)() : 0.0f;
}

void AIPathfinding::setMapSetting(uint32_t mapNumber, void (LocalMap::*set)(float), float value)
{
    if (SearchMap* map = mapOf(mapNumber))
        (map->map.get()->*set)(value);
}

float AIPathfinding::getSearchMapMaxSlope(uint32_t mapNumber) { return mapSetting(mapNumber, &LocalMap::getMaxSlope); }

void AIPathfinding::setWaterDepth(uint32_t mapNumber, float depth) { setMapSetting(mapNumber, &LocalMap::setWaterDepth, depth); }

float AIPathfinding::getWaterDepth(uint32_t mapNumber) { return mapSetting(mapNumber, &LocalMap::getWaterDepth); }

void AIPathfinding::setWaterCutOffDepth(uint32_t mapNumber, float depth)
{
    setMapSetting(mapNumber, &LocalMap::setWaterCutOffDepth, depth);
}

float AIPathfinding::getWaterCutOffDepth(uint32_t mapNumber) { return mapSetting(mapNumber, &LocalMap::getWaterCutOffDepth); }

void AIPathfinding::setBrush(uint32_t mapNumber, float brush)
{
    if (SearchMap* map = mapOf(mapNumber))
        map->brush = brush;
}

float AIPathfinding::getBrush(uint32_t mapNumber)
{
    const SearchMap* map = mapOf(mapNumber);
    return map != nullptr ? map->brush : 0.0f;
}

void AIPathfinding::setMapSpawnPoints(uint32_t mapNumber, const std::list<Vec2>& points)
{
    if (mapNumber < m_searchMaps.size())
        m_searchMaps[mapNumber]->spawnPoints.assign(points.begin(), points.end());
}

void AIPathfinding::setMapRenderingBit(int32_t bit, bool on)
{
    if (bit < 0 || bit > 4)
        return;
    m_mapRenderingFlags = on ? m_mapRenderingFlags | (1u << bit) : m_mapRenderingFlags & ~(1u << bit);
}

bool AIPathfinding::getMapRenderingBit(int32_t bit) { return bit >= 0 && bit <= 4 && (m_mapRenderingFlags >> bit & 1) != 0; }

void AIPathfinding::compileAIMeshes()
{
    if (IAIMeshLoader::getInstance() == nullptr)
        m_meshLoader = std::make_unique<AIMeshLoader>();
    std::string folder;
    std::vector<platform::DirectoryEntry> entries;
    std::vector<std::string> names;
    if (platform::findNameNoCase("", "AIMeshes", folder) && platform::listDirectoryEntries(folder, entries))
        for (const platform::DirectoryEntry& entry : entries)
            if (!entry.stat.isDirectory && entry.name.size() > 3 &&
                kov2::equalsNoCase(entry.name.substr(entry.name.size() - 3), ".sm"))
                names.push_back(entry.name);
    if (names.empty()) {
        std::fputs("No *.sm files in AIMeshes directory!\n", stdout);
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        exportAIMesh(name);
}

void AIPathfinding::exportAIMesh(const std::string& fileName)
{
    const std::string meshName = fileName.substr(0, fileName.size() - 3);
    IAIMeshLoader* loader = IAIMeshLoader::getInstance();
    kov2::geom::ICollisionLods* mesh = loader != nullptr ? loader->loadMesh(meshName) : nullptr;
    if (mesh == nullptr) {
        DebugMessage(kov2::DTWarning, c_aiPathfindingSource, __LINE__) << "Couldn't load ai mesh: " << fileName << "\n";
        return;
    }
    const std::string path = std::string(AIMeshLoader::c_folder) + meshName + ".aim";
    kov2::File file;
    if (!openMapForWriting(file, path, c_aiPathfindingSource, __LINE__))
        return;
    const uint32_t count = mesh->getFaceCount();
    const kov2::geom::CollisionFace* faces = mesh->getFaces();
    const kov2::geom::BspVertex* vertices = mesh->getVertices();
    file.writeInt16(int16_t(uint16_t(count & 0xFFFF)));
    for (uint32_t t = 0; t < (count & 0xFFFF) && faces != nullptr; ++t)
        for (const uint16_t corner : faces[t].vertices) {
            const Vec3 position = vertices != nullptr && corner < mesh->getVertexCount() ? vertices[corner].position : Vec3();
            for (const float value : {position.x, position.y, position.z})
                file.writeFloat(value);
        }
    file.close();
}

// --- maps ----------------------------------------------------------------------------

bool AIPathfinding::loadMaps() { return loadSearchMaps() && loadSearchTypes(); }

bool AIPathfinding::loadSearchMaps()
{
    const std::string folder = getMapFolder();
    for (const auto& map : m_searchMaps)
        if (!map->map->loadAIMaps(folder))
            return false;
    return true;
}

bool AIPathfinding::loadSearchTypes()
{
    const std::string folder = getMapFolder();
    for (const auto& type : m_searchTypes)
        if (!type->strategicMap->loadAIMaps(folder))
            return false;
    return true;
}

std::string AIPathfinding::generateSearchMap(SearchMap& map)
{
    // Generation cuts objects with their AI meshes: a loader for the while.
    std::unique_ptr<AIMeshLoader> loader;
    if (IAIMeshLoader::getInstance() == nullptr)
        loader = std::make_unique<AIMeshLoader>();
    const std::string folder = getMapFolder();
    map.map->loadAIMaps(folder);
    map.map->generate(makeDiscFootprint(map.brush), map.spawnPoints, map.clipping, 2, m_mapRenderingFlags,
                      map.generationFlag);
    map.map->saveAIMaps(folder);
    map.map->saveAIMap(folder);
    return map.map->getName();
}

std::string AIPathfinding::generateStrategicMap(MapInfo& type)
{
    const std::string folder = getMapFolder();
    type.strategicMap->loadAIMaps(folder);
    type.strategicMap->generate();
    type.strategicMap->saveAIMaps(folder);
    return type.strategicMap->getName();
}

std::string AIPathfinding::createSearchMaps(int32_t vehicle)
{
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return std::string();
    const std::string name = generateSearchMap(*type->searchMap);
    return "Local search map for " + mVehicles[size_t(vehicle)]->name + ":" + name + " created";
}

std::string AIPathfinding::createSearchTypes(int32_t vehicle)
{
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return std::string();
    const std::string& name = mVehicles[size_t(vehicle)]->name;
    if (!type->searchMap->map->loadAIMaps(getMapFolder()))
        return "Unable to load local map " + name + ":" + type->searchMap->map->getName();
    return "Strategic search map created for " + name + ":" + generateStrategicMap(*type) + "\n";
}

std::string AIPathfinding::createMaps(int32_t vehicle)
{
    const std::string name = getVehicleName(vehicle);
    // The strategic maps read the local maps from disk: make those first (the
    // operands of + are evaluated in no set order).
    const std::string searchMaps = createSearchMaps(vehicle);
    return "Loading maps for " + name + "\n" + searchMaps + "\n" + createSearchTypes(vehicle);
}

std::string AIPathfinding::createAllSearchMaps()
{
    std::string text;
    for (const auto& map : m_searchMaps)
        text += "Local search map " + generateSearchMap(*map) + " created \n";
    return text;
}

std::string AIPathfinding::createAllSearchTypes()
{
    const std::string folder = getMapFolder();
    for (const auto& type : m_searchTypes)
        if (!type->searchMap->map->loadAIMaps(folder))
            return "Unable to load local map " + type->searchMap->map->getName() +
                   " that is necessary for the generation of the strategic map.";
    std::string text;
    for (const auto& type : m_searchTypes)
        text += "Strategic search map created for " + generateStrategicMap(*type) + ".\n";
    return text;
}

std::string AIPathfinding::createAllMaps()
{
    const std::string searchMaps = createAllSearchMaps(); // before the strategic maps, which read them
    return searchMaps + "\n" + createAllSearchTypes();
}

bool AIPathfinding::validate(MapInfo& type)
{
    const StrategicMap& strategic = *type.strategicMap;
    const int32_t level = type.vehicle->getMinSearchLevel();
    const CellMap* levelMap = type.vehicle->getLevelMap(level);
    if (levelMap == nullptr)
        return false;
    const int32_t sizeX = AI::getMapAxisX().size, sizeZ = AI::getMapAxisZ().size;
    for (int32_t z = 0; z < sizeZ; z += c_cell)
        for (int32_t x = 0; x < sizeX; x += c_cell) {
            const StrategicCell& cell = strategic.constCellInMap(ai::MapPos(x, 0, z));
            for (int32_t slot = 0; slot < cell.getAreaCount(); ++slot) {
                const ai::MapPos area = strategic.getAreaPosition(ai::MapPos(x, 0, z), slot);
                if (!area.isValid() || levelMap->getPixel(area) != 0) {
                    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "Strategic position is invalid" << area;
                    return false;
                }
            }
        }
    const int32_t step = 1 << level;
    for (int32_t z = 0; z < sizeZ; z += step)
        for (int32_t x = 0; x < sizeX; x += step)
            if (strategic.getStrategicCellInfoNo(ai::MapPos(x, 0, z)) >= 0 && levelMap->getPixel(x, z) != 0) {
                DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "Info map is invalid";
                return false;
            }
    return true;
}

std::string AIPathfinding::validateMaps()
{
    std::string text;
    for (const auto& type : m_searchTypes)
        if (!validate(*type))
            text += type->searchMap->map->getName() + ":" + type->strategicMap->getName() + " is incompatible\n";
    return text;
}

bool AIPathfinding::reset()
{
    clearMaps();
    dropResources();
    m_smallObstacleRadius = 1.0f;
    m_obstacleTimeout = 10.0f;
    return true;
}

// --- resources -----------------------------------------------------------------------

void AIPathfinding::dropResources()
{
    for (auto& [engine, required] : m_resources)
        delete engine;
    m_resources.clear();
    m_freeHandles.clear();
    m_resourceCount = 0;
}

bool AIPathfinding::setNAStarResources(uint32_t count)
{
    const int32_t wanted = int32_t(std::min<uint32_t>(count, 4096));
    const int32_t old = m_resourceCount;
    const auto forget = [&](int32_t h) { m_freeHandles.erase(std::remove(m_freeHandles.begin(), m_freeHandles.end(), h), m_freeHandles.end()); };
    for (int32_t h = wanted; h < old; ++h) {
        auto& slot = m_resources[size_t(h)];
        if (!slot.second) {
            delete slot.first;
            slot.first = nullptr;
        }
        forget(h);
    }
    for (int32_t h = old; h < wanted; ++h) {
        if (size_t(h) < m_resources.size() && m_resources[size_t(h)].first != nullptr)
            continue;
        AStar* engine = AI::checkPointer(new (std::nothrow) AStar);
        if (size_t(h) < m_resources.size())
            m_resources[size_t(h)].first = engine;
        else
            m_resources.emplace_back(engine, false);
        if (engine != nullptr)
            m_freeHandles.push_back(h);
    }
    m_resourceCount = wanted;
    return true;
}

bool AIPathfinding::acquireResource(int32_t& handle)
{
    while (!m_freeHandles.empty() && m_freeHandles.front() >= m_resourceCount)
        m_freeHandles.pop_front();
    if (m_freeHandles.empty())
        return false;
    handle = m_freeHandles.front();
    m_freeHandles.pop_front();
    auto& slot = m_resources[size_t(handle)];
    if (slot.second)
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "!m_resources[handle].second") << "Resource already required";
    slot.second = true;
    return true;
}

void AIPathfinding::releaseResource(int32_t& handle)
{
    if (handle < 0 || size_t(handle) >= m_resources.size()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "handle >= 0 && handle < m_resources.size()")
            << "Invalid resource handle" << handle;
        return;
    }
    auto& slot = m_resources[size_t(handle)];
    if (slot.first == nullptr)
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "val.first") << "Invalid handle to non-resource";
    if (!slot.second)
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "val.second") << "Releasing non-required resource";
    if (slot.first != nullptr && slot.second) {
        if (handle < m_resourceCount) {
            slot.first->reset();
            m_freeHandles.push_back(handle);
        } else {
            delete slot.first;
            slot.first = nullptr;
        }
    }
    slot.second = false;
    handle = -1;
}

AStar* AIPathfinding::engineOf(int32_t handle)
{
    if (handle < 0 || size_t(handle) >= m_resources.size()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "handle >= 0 && handle < m_resources.size()")
            << "Invalid resource handle";
        return nullptr;
    }
    if (!m_resources[size_t(handle)].second) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "val.second") << "Invalid handle";
        return nullptr;
    }
    return m_resources[size_t(handle)].first;
}

int32_t AIPathfinding::getPartialPath(int32_t handle, int32_t maxPoints, ai::MapPos* points, int32_t& count)
{
    AStar* engine = engineOf(handle);
    count = engine != nullptr && points != nullptr && maxPoints > 0 ? engine->getVisitedPositions(points, maxPoints) : 0;
    return count;
}

// --- positions -----------------------------------------------------------------------

bool AIPathfinding::isValidPosition(int32_t vehicle, const ai::MapPos& pos, uint32_t level)
{
    if (vehicle == -1)
        return true;
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return false;
    if (level < getVehicleMinLevel(vehicle) || level > getVehicleMaxLevel(vehicle)) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__,
                     "level >= getVehicleMinLevel(vehicleId) && level <= getVehicleMaxLevel(vehicleId)");
        return false;
    }
    const CellMap* map = type->vehicle->getLevelMap(int32_t(level));
    return pos.isValid() && map != nullptr && map->getPixel(pos) == 0;
}

bool AIPathfinding::isValidPosition(int32_t vehicle, const ai::MapPos& pos)
{
    if (vehicle == -1)
        return true;
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return false;
    const CellMap* map = type->vehicle->getMinLevelMap();
    return pos.isValid() && map != nullptr && map->getPixel(pos) == 0;
}

bool AIPathfinding::isValidPosition(int32_t vehicle, const Vec2& worldPos, uint32_t level)
{
    return isValidPosition(vehicle, cellOf(worldPos), level);
}

bool AIPathfinding::isValidPosition(int32_t vehicle, const Vec2& worldPos)
{
    return isValidPosition(vehicle, cellOf(worldPos));
}

int32_t AIPathfinding::getFreeLevel(int32_t vehicle, ai::MapPos& pos)
{
    MapInfo* type = typeOf(vehicle);
    return type != nullptr && pos.isValid() ? AStarLocalSearch::findLevel(type->vehicle.get(), pos) : -1;
}

int32_t AIPathfinding::getFreeLevel(int32_t vehicle, const Vec3& worldPos)
{
    ai::MapPos pos = cellOf(worldPos);
    pos.y = 0;
    return getFreeLevel(vehicle, pos);
}

// The local search covers the whole map: its window is the map.
void AIPathfinding::getLocalSearchBounds(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& max, ai::MapPos& min)
{
    if (!pos.isValid())
        return;
    if (typeOf(vehicle) == nullptr) {
        max = min = pos;
        return;
    }
    min = ai::MapPos(0, 0, 0);
    max = ai::MapPos(AI::getMapAxisX().size - 1, 0, AI::getMapAxisZ().size - 1);
}

bool AIPathfinding::isInLocalSearchRange(int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to)
{
    if (!from.isValid() || !to.isValid() || !isValidPosition(vehicle, from) || !isValidPosition(vehicle, to))
        return false;
    ai::MapPos min, max;
    getLocalSearchBounds(vehicle, from, max, min);
    return min.x <= to.x && to.x <= max.x && min.z <= to.z && to.z <= max.z;
}

bool AIPathfinding::isInLocalSearchRange(int32_t vehicle, const Vec3& worldFrom, const Vec3& worldTo)
{
    return isInLocalSearchRange(vehicle, cellOf(worldFrom), cellOf(worldTo));
}

bool AIPathfinding::getLocalSearchArea(int32_t vehicle, const Vec2& worldFrom, const Vec2& worldTo, Vec2& min,
                                       Vec2& max, Vec2& centre)
{
    const ai::MapPos from = cellOf(worldFrom), to = cellOf(worldTo);
    if (!from.isValid() || !to.isValid() || !isValidPosition(vehicle, from) || !isValidPosition(vehicle, to)) {
        min = max = centre = worldFrom;
        return false;
    }
    ai::MapPos low, high;
    getLocalSearchBounds(vehicle, from, high, low);
    min = asWorld(low);
    max = asWorld(high);
    centre = Vec2(min.x + (max.x - min.x) * 0.5f, min.y + (max.y - min.y) * 0.5f);
    return true;
}

bool AIPathfinding::getLocalSearchArea(int32_t vehicle, const Vec2& worldPos, Vec2& min, Vec2& max, Vec2& centre)
{
    return getLocalSearchArea(vehicle, worldPos, worldPos, min, max, centre);
}

bool AIPathfinding::traceValidLine(int32_t vehicle, const Vec2& worldFrom, const Vec2& worldTo, uint32_t level,
                                   Vec2* lastValid)
{
    if (typeOf(vehicle) == nullptr)
        return false;
    if (level < getVehicleMinLevel(vehicle) || level > getVehicleMaxLevel(vehicle))
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__,
                     "level >= getVehicleMinLevel(vehicle) && level <= getVehicleMaxLevel(vehicle)");
    if (!isValidPosition(vehicle, worldFrom, level)) {
        if (lastValid != nullptr)
            *lastValid = worldFrom;
        return false;
    }
    // The start passed the vehicle and level checks, so each cell of the line
    // asks the level's map alone.
    const CellMap* map = typeOf(vehicle)->vehicle->getLevelMap(int32_t(level));
    bool clear = true;
    Vec2 last = worldFrom;
    supercover(AI::truncateToInt32(worldFrom.x), AI::truncateToInt32(worldFrom.y), AI::truncateToInt32(worldTo.x),
               AI::truncateToInt32(worldTo.y), [&](int32_t x, int32_t z) {
                   const Vec2 point = Vec2(float(x), float(z));
                   const ai::MapPos cell = cellOf(point);
                   if (!cell.isValid() || map->getPixel(cell) != 0) {
                       clear = false;
                       return false;
                   }
                   last = point;
                   return true;
               });
    if (lastValid != nullptr)
        *lastValid = last;
    return clear;
}

bool AIPathfinding::traceValidLine(int32_t vehicle, const Vec2& worldFrom, const Vec2& worldTo, Vec2* lastValid)
{
    return traceValidLine(vehicle, worldFrom, worldTo, getVehicleMinLevel(vehicle), lastValid);
}

bool AIPathfinding::findValidOnLine(int32_t vehicle, const Vec2& worldFrom, const Vec2& worldTo, uint32_t level,
                                    Vec2& found)
{
    if (typeOf(vehicle) == nullptr)
        return false;
    if (level < getVehicleMinLevel(vehicle) || level > getVehicleMaxLevel(vehicle))
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__,
                     "level >= getVehicleMinLevel(vehicle) && level <= getVehicleMaxLevel(vehicle)");
    if (isValidPosition(vehicle, worldFrom, level)) {
        found = worldFrom;
        return true;
    }
    bool any = false;
    supercover(AI::truncateToInt32(worldFrom.x), AI::truncateToInt32(worldFrom.y), AI::truncateToInt32(worldTo.x),
               AI::truncateToInt32(worldTo.y), [&](int32_t x, int32_t z) {
                   const Vec2 point = Vec2(float(x), float(z));
                   if (!isValidPosition(vehicle, point, level))
                       return true;
                   found = point;
                   any = true;
                   return false;
               });
    if (any && !isValidPosition(vehicle, found))
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "mapTracing.isValid() ? isValidPosition(vehicle,valid) : true");
    return any;
}

bool AIPathfinding::findValidOnLine(int32_t vehicle, const Vec2& worldFrom, const Vec2& worldTo, Vec2& found)
{
    return findValidOnLine(vehicle, worldFrom, worldTo, getVehicleMinLevel(vehicle), found);
}

// --- strategic positions -------------------------------------------------------------

StrategicMap* AIPathfinding::strategicMapAt(int32_t vehicle, const ai::MapPos& pos)
{
    MapInfo* type = typeOf(vehicle);
    return type != nullptr && pos.isValid() ? type->strategicMap.get() : nullptr;
}

int32_t AIPathfinding::getStrategicAreaCount(int32_t vehicle, const ai::MapPos& pos, bool& cellFlag)
{
    StrategicMap* map = strategicMapAt(vehicle, pos);
    if (map == nullptr)
        return 0;
    const StrategicCell& cell = map->constCellInMap(pos);
    cellFlag = cell.hasOverflow();
    return cell.getAreaCount();
}

int32_t AIPathfinding::getStrategicAreaSlot(int32_t vehicle, int32_t areaIndex, const ai::MapPos& pos)
{
    StrategicMap* map = strategicMapAt(vehicle, pos);
    if (map == nullptr)
        return -1;
    const StrategicCell& cell = map->constCellInMap(pos);
    if (areaIndex < 0 || areaIndex >= cell.getAreaCount()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "index < getAreaCount()");
        return -1;
    }
    for (int32_t slot = areaIndex; slot < StrategicMap::c_slots; ++slot)
        if (cell.isUsed(slot))
            return slot;
    return -1;
}

bool AIPathfinding::getStrategicPosition(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out)
{
    StrategicMap* map = strategicMapAt(vehicle, pos);
    const int32_t slot = map != nullptr ? map->getStrategicCellInfoNo(pos) : -1;
    if (slot < 0)
        return false;
    if (!map->isUsed(pos, slot)) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "sMap.isUsed(pos,cellInfo)")
            << "AIPathfinding::getStrategicPosition";
        return false;
    }
    out = map->getAreaPosition(pos, slot);
    return true;
}

ai::MapPos AIPathfinding::getStrategicAreaPosition(int32_t vehicle, const ai::MapPos& pos, int32_t slot)
{
    StrategicMap* map = strategicMapAt(vehicle, pos);
    if (map == nullptr)
        return pos;
    return map->getAreaPosition(pos, slot);
}

bool AIPathfinding::getStrategicArea(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out)
{
    StrategicMap* map = strategicMapAt(vehicle, pos);
    const int32_t slot = map != nullptr ? map->getStrategicCellInfoNo(pos) : -1;
    if (slot < 0)
        return false;
    out = pos;
    out.y = slot;
    return true;
}

bool AIPathfinding::isSameStrategicArea(int32_t vehicle, const ai::MapPos& a, const ai::MapPos& b)
{
    MapInfo* type = typeOf(vehicle);
    return type != nullptr && a.isValid() && b.isValid() && (a.x >> 6) == (b.x >> 6) && (a.z >> 6) == (b.z >> 6) &&
           a.y == b.y && a.y >= 0 && a.y < StrategicMap::c_slots && type->strategicMap->isUsed(a, a.y);
}

bool AIPathfinding::checkStrategicPositionForAll(const ai::MapPos& pos)
{
    if (!pos.isValid())
        return false;
    for (const auto& vehicle : mVehicles)
        if (vehicle->mMapInfo != nullptr && vehicle->mMapInfo->strategicMap->getStrategicCellInfoNo(pos) < 0)
            return false;
    return true;
}

void AIPathfinding::getAreaPositionOfSlot(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out)
{
    if (StrategicMap* map = strategicMapAt(vehicle, pos))
        out = map->getAreaPosition(pos, pos.y);
}

bool AIPathfinding::getClosestStrategicPosition(int32_t vehicle, const ai::MapPos& pos, ai::MapPos& out)
{
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return false;
    if (isValidPosition(vehicle, pos)) {
        out = pos;
        return true;
    }
    const int32_t width = AI::getMapAxisX().size, depth = AI::getMapAxisZ().size;
    const ai::MapPos clamped(std::clamp(pos.x, 0, width - 1), pos.y, std::clamp(pos.z, 0, depth - 1));
    const StrategicMap& strategic = *type->strategicMap;
    const auto closestIn = [&](const ai::MapPos& cellPos) {
        const StrategicCell& cell = strategic.constCellInMap(cellPos);
        ai::MapPos best;
        int64_t bestDistance = -1;
        for (int32_t slot = 0; slot < cell.getAreaCount(); ++slot) {
            const ai::MapPos area = strategic.getAreaPosition(cellPos, slot);
            const int64_t distance = std::llabs(int64_t(area.x) - clamped.x) + std::llabs(int64_t(area.z) - clamped.z);
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = area;
            }
        }
        return best;
    };
    if (strategic.constCellInMap(clamped).getAreaCount() > 0) {
        const int32_t slot = strategic.getStrategicCellInfoNo(clamped);
        out = slot >= 0 && strategic.isUsed(clamped, slot) ? strategic.getAreaPosition(clamped, slot) : closestIn(clamped);
        return true;
    }
    // Square rings of cells outward until one collects a cell with areas.
    int32_t left = clamped.x & ~(c_cell - 1), right = left, bottom = clamped.z & ~(c_cell - 1), top = bottom;
    std::vector<ai::MapPos> found;
    while (found.empty()) {
        bool fixed[4] = {left - c_cell < 0, bottom - c_cell < 0, right + c_cell >= width, top + c_cell >= depth};
        if (fixed[0] && fixed[1] && fixed[2] && fixed[3])
            break;
        left -= fixed[0] ? 0 : c_cell;
        bottom -= fixed[1] ? 0 : c_cell;
        right += fixed[2] ? 0 : c_cell;
        top += fixed[3] ? 0 : c_cell;
        const auto take = [&](int32_t x, int32_t z) {
            if (strategic.constCellInMap(ai::MapPos(x, 0, z)).getAreaCount() > 0)
                found.emplace_back(x, 0, z);
        };
        for (int32_t z = bottom; z <= top; z += c_cell) {
            take(left, z);
            take(right, z);
        }
        for (int32_t x = left + c_cell; x < right; x += c_cell) {
            take(x, bottom);
            take(x, top);
        }
    }
    if (found.empty()) {
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "false") << "StrategicMap doesn't have any valid cells";
        return false;
    }
    size_t index = size_t(kov2::sharedRandom.nextFloat() * float(found.size()));
    index = std::min(index, found.size() - 1);
    out = closestIn(found[index]);
    return true;
}

bool AIPathfinding::collectStrategicPositions(int32_t vehicle, const ai::MapPos& pos, float radius,
                                              std::list<ai::MapPos>& out)
{
    MapInfo* type = typeOf(vehicle);
    if (type == nullptr)
        return false;
    if (!isValidPosition(vehicle, pos))
        DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "isValidPosition(vehicleId, pos)");
    if (!pos.isValid())
        return false;
    if (radius > 0.0f)
        type->strategicMap->collectAreaPositions(pos, out, radius);
    return true;
}

// --- searches ------------------------------------------------------------------------

bool AIPathfinding::localSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                float goalRadius, double budget, PathVisitor& receiver, bool& pending,
                                bool continueSearch, const std::vector<Vec3>* obstacles)
{
    MapInfo* type = nullptr;
    AStar* engine = searchEngine(handle, vehicle, from, to, type);
    if (engine == nullptr)
        return false;
    AStarLocalSearch& search = type->searchMap->localSearch;
    if (!continueSearch) {
        ai::MapPos start = from;
        if (obstacles == nullptr || obstacles->empty())
            search.setUp(type->vehicle.get(), start, to, goalRadius, -1.0f);
        else if (!search.setUpWithObstacles(type->vehicle.get(), start, to, *obstacles, goalRadius, -1.0f))
            return false;
    }
    return searchWithin(*engine, search, continueSearch, pending, budget, receiver);
}

bool AIPathfinding::strategicSearch(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                    float goalRadius, double budget, PathVisitor& receiver, bool& pending,
                                    bool continueSearch)
{
    MapInfo* type = nullptr;
    AStar* engine = searchEngine(handle, vehicle, from, to, type);
    if (engine == nullptr)
        return false;
    AStarStrategicSearch& search = type->searchMap->strategicSearch;
    search.setUp(type->vehicle.get(), from, to, goalRadius, ai::MapPos(), ai::MapPos());
    return searchWithin(*engine, search, continueSearch, pending, budget, receiver);
}

AStar* AIPathfinding::searchEngine(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                   MapInfo*& type)
{
    if (!from.isValid() || !to.isValid())
        return nullptr;
    type = typeOf(vehicle);
    if (type == nullptr || !isValidPosition(vehicle, from) || !isValidPosition(vehicle, to))
        return nullptr;
    return engineOf(handle);
}

AStar* AIPathfinding::blockingEngine(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                     MapInfo*& type)
{
    type = typeOf(vehicle);
    AStar* engine = type != nullptr ? engineOf(handle) : nullptr;
    return from.isValid() && to.isValid() ? engine : nullptr;
}

bool AIPathfinding::localSearchBlocking(int32_t handle, int32_t vehicle, const ai::MapPos& from, const ai::MapPos& to,
                                        float goalRadius, int32_t maxPoints, ai::MapPos* points, int16_t& count)
{
    DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "false") << "Dont use this function";
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "LocalSearch begin2";
    count = 0;
    MapInfo* type = nullptr;
    AStar* engine = blockingEngine(handle, vehicle, from, to, type);
    if (engine == nullptr)
        return false;
    AStarLocalSearch& search = type->searchMap->localSearch;
    search.setUp(type->vehicle.get(), from, to, goalRadius, -1.0f);
    return searchToEnd(*engine, search, maxPoints, points, count, "LocalSearch end2: failed",
                       "LocalSearch end2: succeded");
}

bool AIPathfinding::localSearchBlocking(int32_t handle, int32_t vehicle, const Vec3& worldFrom, const Vec3& worldTo,
                                        float goalRadius, int32_t maxPoints, ai::MapPos* points, int16_t& count)
{
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "LocalSearch begin1";
    const bool result =
        localSearchBlocking(handle, vehicle, cellOf(worldFrom), cellOf(worldTo), goalRadius, maxPoints, points, count);
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "LocalSearch end1: res " << result;
    return result;
}

bool AIPathfinding::localSearchBlockingByPoints(int32_t handle, int32_t vehicle, const ai::MapPos& from,
                                                const ai::MapPos& to, float goalRadius, int32_t maxPoints,
                                                ai::MapPos* points, int16_t& count, bool& done)
{
    DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "false") << "Dont use this function";
    count = 0;
    done = true;
    MapInfo* type = nullptr;
    AStar* engine = blockingEngine(handle, vehicle, from, to, type);
    if (engine == nullptr)
        return false;
    AStarLocalSearch& search = type->searchMap->localSearch;
    search.setUp(type->vehicle.get(), from, to, goalRadius, -1.0f);
    return searchToEnd(*engine, search, maxPoints, points, count);
}

bool AIPathfinding::strategicSearchBlocking(int32_t handle, int32_t vehicle, const ai::MapPos& from,
                                            const ai::MapPos& to, int32_t maxPoints, ai::MapPos* points,
                                            int16_t& count, float goalRadius)
{
    DebugMessage(kov2::DTAssert, c_aiPathfindingSource, __LINE__, "false") << "Dont use this function";
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "StrategicSearch begin2";
    count = 0;
    MapInfo* type = nullptr;
    AStar* engine = blockingEngine(handle, vehicle, from, to, type);
    if (engine == nullptr)
        return false;
    AStarStrategicSearch& search = type->searchMap->strategicSearch;
    search.setUp(type->vehicle.get(), from, to, goalRadius, ai::MapPos(), ai::MapPos());
    return searchToEnd(*engine, search, maxPoints, points, count, "StrategicSearch end2: failed",
                       "StrategicSearch end2: success");
}

bool AIPathfinding::strategicSearchBlocking(int32_t handle, int32_t vehicle, const Vec3& from, const Vec3& to,
                                            int32_t maxPoints, ai::MapPos* points, int16_t& count, float goalRadius)
{
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "StrategicSearch begin1";
    ai::MapPos start = cellOf(from), goal = cellOf(to);
    if (MapInfo* type = typeOf(vehicle)) {
        for (ai::MapPos* pos : {&start, &goal}) {
            const int32_t slot = pos->isValid() ? type->strategicMap->getStrategicCellInfoNo(*pos) : -1;
            if (slot >= 0)
                pos->y = slot;
        }
    }
    const bool result = strategicSearchBlocking(handle, vehicle, start, goal, maxPoints, points, count, goalRadius);
    DebugMessage(kov2::DTDebug, c_aiPathfindingSource, __LINE__) << "StrategicSearch end1: " << result;
    return result;
}

} // namespace tovi::tw
