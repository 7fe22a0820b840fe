// What the editor reads and writes: brushes, the height map's saves and
// exports, the ROAM rebuild and the road map.
//
// Names from console lines are plain file names in the level folder: a
// separator, "..", a drive or a control byte would let a line write or read
// outside it, so such names are refused. Brushes are read where their name
// says, below the working folder, by the console's path rule.
#include <cstdio>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/ToolTerrain/TerrainEditorState.h"
#include "Engine/World/IGame.h"

namespace tovi::kov2::tool {

namespace {

// The running game's level; a client's set-up names the level of its own
// map list, not the one it joined.
std::string levelFolder()
{
    if (world::getCurrentGame() != nullptr)
        return world::getCurrentLevelFolder();
    world::IGameSetup* setup = world::getGameSetup();
    return setup != nullptr ? setup->getLevelPath() : std::string();
}

bool isPlainName(const std::string& name)
{
    return isConsoleSafePathText(name) && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != ".";
}

bool refuseUnlessPlain(const char* command, const std::string& name)
{
    if (isPlainName(name))
        return true;
    return refuseConsolePath(std::string("TerrainEditor.") + command, name, c_terrainEditorSource, __LINE__);
}

RefPtr<geom::IHeightMap> newHeightMap()
{
    if (classManager == nullptr)
        return RefPtr<geom::IHeightMap>();
    return RefPtr<geom::IHeightMap>(static_cast<geom::IHeightMap*>(
        classManager->createInstance(geom::c_classIdHeightMap, geom::IHeightMap::c_iid, nullptr)));
}

// A height map read from base + ".raw"; null when it does not load.
RefPtr<geom::IHeightMap> readHeightMap(const std::string& base)
{
    RefPtr<geom::IHeightMap> map = newHeightMap();
    auto* file = queryInterfaceAs<geom::IHeightMapFile>(map.get());
    if (file == nullptr || !file->load(base))
        return RefPtr<geom::IHeightMap>();
    return map;
}

// Why a loaded brush cannot serve, or null when it can.
const char* brushFault(geom::IHeightMap& brush)
{
    const int32_t side = brush.getWidth();
    if (side <= 0 || brush.getHeight() != side)
        return "it is not square";
    // A brush wider than the map would wrap onto itself.
    const int32_t mapSide = geom::heightMap != nullptr ? geom::heightMap->getWidth() : 0;
    if (mapSide > 0 && side > mapSide)
        return "it is larger than the terrain";
    return nullptr;
}

// The live height map's file interface, when it holds samples to write.
geom::IHeightMapFile* filledHeightMap(const std::string& path)
{
    geom::IHeightMapFile* file = geom::heightMapFile();
    if (file != nullptr && geom::heightMap != nullptr && geom::heightMap->getSamples() != nullptr)
        return file;
    DebugMessage(DTWarning, c_terrainEditorSource, __LINE__) << "No height map to write to " << path;
    return nullptr;
}

// The ROAM template that rebuilds the terrain: the live terrain's own, or
// one made with the settings of a terrain of another kind.
geom::RoamTerrainTemplate* roamTemplateOf(geom::ITerrainTemplate& from)
{
    if (from.getClassId() == geom::RoamTerrainTemplate::c_classId)
        return static_cast<geom::RoamTerrainTemplate*>(&from);
    RefPtr<geom::RoamTerrainTemplate> made(new geom::RoamTerrainTemplate());
    made->setName(from.getName());
    made->setMaterialMap(from.getMaterialMap());
    made->setMaterialSize(from.getMaterialSize());
    made->setTexBaseName(from.getTexBaseName());
    made->setDetailTexName(from.getDetailTexName());
    made->setDetailTexScale(from.getDetailTexScale());
    made->setTexOffsetX(from.getTexOffsetX());
    made->setTexOffsetY(from.getTexOffsetY());
    made->setTargetTriCount(from.getTargetTriCount());
    made->setWorldSize(from.getWorldSize());
    made->setYScale(from.getYScale());
    made->setWaterLevel(from.getWaterLevel());
    made->setWaterTexName(from.getWaterTexName());
    made->setWaterTexScale(from.getWaterTexScale());
    made->setSeaFloorLevel(from.getSeaFloorLevel());
    terrainEditorState().madeTemplate = RefPtr<geom::ITerrainTemplate>::share(made.get());
    return made.get();
}

} // namespace

// ---- brushes ----

bool TerrainEditor::loadNewBrush(const std::string& name)
{
    if (!isConsoleSafePath(name))
        return refuseConsolePath("TerrainEditor.loadNewBrush", name, c_terrainEditorSource, __LINE__);
    RefPtr<geom::IHeightMap> loaded = readHeightMap(name);
    if (loaded.get() == nullptr)
        return false;
    if (const char* fault = brushFault(*loaded)) {
        DebugMessage(DTWarning, c_terrainEditorSource, __LINE__) << "Brush " << name << " refused: " << fault;
        return false;
    }
    if (world::objectTemplateManager == nullptr ||
        world::objectTemplateManager->getTemplateByName(c_markerTemplate) == nullptr) {
        DebugMessage(DTError, c_terrainEditorSource, __LINE__) << "terrainMarker.con Template not found";
        return false;
    }
    TerrainEditorState& s = terrainEditorState();
    destroyMarkers();
    s.brush = loaded;
    createMarkers(loaded->getWidth());
    s.brushName = name;
    s.cursorResetPending = true;
    return true;
}

float TerrainEditor::getNoBrushes()
{
    int32_t count = 0;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof(name), "brush%d", count + 1);
        // The end of the row is no error: asked first, so the load does not report it.
        if (io::fileManager == nullptr || !io::fileManager->exists(std::string(name) + ".raw") || !loadNewBrush(name))
            return float(count);
        ++count;
    }
}

// ---- the height map ----

void saveHeightMapAs(const std::string& name)
{
    const std::string path = levelFolder() + name;
    if (geom::IHeightMapFile* file = filledHeightMap(path + ".raw"))
        file->save(path, false, false);
}

void TerrainEditor::saveHeightMap(const std::string& name)
{
    if (refuseUnlessPlain("saveHeightMap", name))
        saveHeightMapAs(name);
}

void TerrainEditor::exportHeightMap(const std::string& name)
{
    if (!refuseUnlessPlain("exportHeightMap", name))
        return;
    const std::string path = levelFolder() + name;
    if (geom::IHeightMapFile* file = filledHeightMap(path + ".raw"))
        file->save(path, true, true);
}

void rebuildRoamTerrain(const std::string& name)
{
    TerrainEditorState& s = terrainEditorState();
    auto* geometry = queryInterfaceAs<geom::IGeometryInstance>(geom::terrainBase);
    geom::IGeometryTemplate* source = geometry != nullptr ? geometry->getTemplate() : nullptr;
    auto* terrainTemplate = queryInterfaceAs<geom::ITerrainTemplate>(source);
    if (terrainTemplate == nullptr) {
        DebugMessage(DTDebug, c_terrainEditorSource, __LINE__) << "initRoamTerrain: the live terrain has no template";
        return;
    }
    // A map the terrain cannot be built from would leave the level with no ground at all.
    const std::string path = levelFolder() + name;
    RefPtr<geom::IHeightMap> map;
    if (io::fileManager != nullptr && io::fileManager->exists(path + ".raw"))
        map = readHeightMap(path);
    if (map.get() == nullptr || map->getWidth() < geom::RoamTerrain::c_patchStep) {
        DebugMessage(DTWarning, c_terrainEditorSource, __LINE__)
            << "initRoamTerrain: " << path << ".raw is no height map of 64 samples a side or more; the terrain stays as it was";
        return;
    }
    geom::RoamTerrainTemplate* roam = roamTemplateOf(*terrainTemplate);
    geom::setTerrain(nullptr);
    roam->setFile(path);
    RefPtr<geom::IGeometryInstance> built(roam->createGeometry());
    // The terrain built before goes only now: it was the live one.
    s.builtTerrain = built;
}

void TerrainEditor::initRoamTerrain(const std::string& name)
{
    if (refuseUnlessPlain("initRoamTerrain", name))
        rebuildRoamTerrain(name);
}

// ---- the road map ----

void makeRoadMap()
{
    if (classManager == nullptr)
        return;
    terrainEditorState().roadMap.reset(
        static_cast<IRoadMap*>(classManager->createInstance(c_classIdRoadMap, IRoadMap::c_iid, nullptr)));
    if (terrainEditorState().roadMap.get() == nullptr)
        DebugMessage(DTDebug, c_terrainEditorSource, __LINE__) << "No road map class: Road2 marks no cell";
}

bool TerrainEditor::saveRoadMap()
{
    IRoadMap* map = terrainEditorState().roadMap.get();
    return map != nullptr && map->exists() && map->save8Bit(levelFolder());
}

void TerrainEditor::clearRoadMap()
{
    TerrainEditorState& s = terrainEditorState();
    if (s.roadMap.get() == nullptr)
        makeRoadMap();
    if (s.roadMap.get() != nullptr)
        s.roadMap->create("roadMap", 0, 0, 6);
    clearRoad2Markers();
}

} // namespace tovi::kov2::tool
