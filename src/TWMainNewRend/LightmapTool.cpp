// The light-map tool of the command line: loads a level without a game
// running, then traces the terrain's or the objects' light maps, or merges
// traced terrain light maps into the terrain's colour textures, and ends the
// process.
#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/ITerrainTemplate.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/ToolRayTracer/CpuRayTracer.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/CommandLineActions.h"
#include "TWMainNewRend/CommandLineTools.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_lightmapToolSource = "TWMainNewRend\\SetupLightmapTool";

// Runs a script that exists; false when it does not.
bool runExistingScript(const std::string& path)
{
    if (io::fileManager == nullptr || !io::fileManager->exists(path))
        return false;
    std::string result;
    io::mainConsole->run(path, {}, result);
    return true;
}

// The template of the live terrain, when it is a terrain template.
geom::ITerrainTemplate* liveTerrainTemplate()
{
    auto* instance = queryInterfaceAs<geom::IGeometryInstance>(geom::terrainBase);
    return instance != nullptr ? queryInterfaceAs<geom::ITerrainTemplate>(instance->getTemplate()) : nullptr;
}

// Whether the light maps are traced on the renderer's visibility tiles: a
// process with a window and the device renderer; else on the processor.
bool tracesOnRenderer()
{
    return !rend::isHeadless() && rend::renderer != nullptr && rayTracer != nullptr &&
           rend::renderer->queryInterface(rend::IRenderer::c_iidHardware) != nullptr;
}

// The object the terrain is traced as: the one named "track", else the one
// whose geometry is the live terrain.
world::IObject* terrainObject()
{
    if (world::objectManager == nullptr)
        return nullptr;
    if (world::IObject* track = world::objectManager->getObjectByName("track"))
        return track;
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        IBase* geometry = object != nullptr ? object->getComponent(world::c_iidGeometry, world::c_iidGeometry) : nullptr;
        if (geometry != nullptr && geom::terrainBase != nullptr && queryInterfaceAs<geom::ITerrain>(geometry) == geom::terrainBase)
            return object;
    }
    return nullptr;
}

// The merge's value: the level, then its brightness and shadow threshold,
// either of which may be left out from the end; false for anything else.
bool readMergeValues(const std::string& text, std::string& level, float& brightness, float& shadowThreshold)
{
    brightness = 2.0f;
    shadowThreshold = 0.5f;
    std::istringstream in(text);
    if (!(in >> level))
        return false;
    for (float* value : {&brightness, &shadowThreshold}) {
        if ((in >> std::ws).eof())
            return true;
        if (!(in >> *value))
            return false;
    }
    return (in >> std::ws).eof();
}

} // namespace

bool CommandLineTools::traceLevelLightmaps(int mode)
{
    if (!tracesOnRenderer()) {
        DebugMessage(DTInfo, c_lightmapToolSource, __LINE__) << "Light maps traced on the processor: no renderer";
        return mode == 0 ? CpuRayTracer().traceTerrain("track") >= 0 : CpuRayTracer().traceObjects() >= 0;
    }
    DebugMessage(DTInfo, c_lightmapToolSource, __LINE__) << "Light maps traced on the renderer";
    if (mode == 0) {
        world::IObject* terrain = terrainObject();
        if (terrain == nullptr) {
            DebugMessage(DTError, c_lightmapToolSource, __LINE__) << "RayTracer: the level has no terrain to trace";
            return false;
        }
        return rayTracer->traceObject(terrain);
    }
    return rayTracer->traceAllObjects();
}

CommandLineTools::OptionResult CommandLineTools::traceLightmaps(const std::string& text, int mode)
{
    std::string level = text;
    float brightness = 0.0f, shadowThreshold = 0.0f;
    if (mode == 2 && !readMergeValues(text, level, brightness, shadowThreshold)) {
        DebugMessage(DTError, c_lightmapToolSource, __LINE__)
            << "mergeTerrainShadows takes '<level> [<brightness> [<shadow threshold>]]'";
        return {true, 1};
    }
    // The level name becomes a path the scripts are run from.
    static const char* const optionNames[] = {"traceTerrainShadows", "traceObjectShadows", "mergeTerrainShadows"};
    if (!CommandLineActions::isSafeNameOption(optionNames[mode == 0 || mode == 1 ? mode : 2], level))
        return {true, 1};
    const std::string levelPath = "Levels/" + level + "/";
    bool done = false;
    if (m_app.init()) {
        // Traced on the processor nothing is drawn, and a renderer without a
        // device holds no texture: the level's are not loaded (the merge
        // reads and writes its pictures itself).
        if (!tracesOnRenderer() && rend::textureManager != nullptr)
            rend::textureManager->setDisabled(true);
        m_app.mods().m_levelPath = levelPath;
        m_app.session().prepareLevel("");
        m_app.session().m_gameKind = 2;
        IGame* game = m_app.session().createGame(GameServer::c_classId);
        auto* server = dynamic_cast<GameServer*>(game);
        if (game != nullptr && game->init() && server != nullptr) {
            server->setMapName(levelPath);
            done = loadLevelForLightmaps(levelPath, mode);
            if (done && (mode == 0 || mode == 1)) {
                // The level's script sets the lights and ignore lists up on a
                // tracer made ready, its progress screen with the text font.
                if (tracesOnRenderer()) {
                    rayTracer->init();
                    m_app.getRenderSetup()->fonts().load();
                }
                const char* script = mode == 0 ? "terrainLightmap.con" : "objectsLightmap.con";
                done = runExistingScript(levelPath + script);
                if (done)
                    done = traceLevelLightmaps(mode);
                else
                    DebugMessage(DTError, c_lightmapToolSource, __LINE__) << "Couldn't run " << levelPath << script;
            } else if (done && mode == 2) {
                geom::ITerrainTemplate* terrain = liveTerrainTemplate();
                if (terrain != nullptr)
                    terrain->mergeLightmaps(brightness, shadowThreshold);
                done = terrain != nullptr;
            }
        }
        m_app.session().deleteAllRegisteredObjects();
        m_app.serverShell().closeEventLog();
    }
    m_app.shutdown(true);
    return {true, done ? 0 : 1};
}

bool CommandLineTools::loadLevelForLightmaps(const std::string& levelPath, int mode)
{
    if (io::fileManager != nullptr)
        io::fileManager->addSearchPath(levelPath);
    if (!runExistingScript(levelPath + "Init.con")) {
        DebugMessage(DTError, c_lightmapToolSource, __LINE__) << "Couldn't run " << levelPath << "Init.con";
        return false;
    }
    if (mode != 2) {
        if (auto* game = dynamic_cast<Game*>(m_app.getGame()))
            game->loadAllConFiles("objects/");
        runExistingScript(levelPath + "StaticObjects.con");
        if (world::objectManager != nullptr)
            world::objectManager->update(0.0f);
    }
    if (world::objectManager != nullptr)
        world::objectManager->refreshTerrainSampling();
    return true;
}

} // namespace tovi::tw
