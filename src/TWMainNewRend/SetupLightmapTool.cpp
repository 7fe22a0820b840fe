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
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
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
    // The script's output is collected and dropped, so true means that the script was found and
    // run, not that its commands succeeded.
    io::mainConsole->run(path, {}, result);
    return true;
}

// The template of the live terrain, when it is a terrain template.
geom::ITerrainTemplate* liveTerrainTemplate()
{
    // Two steps lead to the template: the live terrain as a geometry instance, then that
    // instance's template as a terrain template. Null comes back when either interface is missing,
    // so callers test the result.
    auto* instance = queryInterfaceAs<geom::IGeometryInstance>(geom::terrainBase);
    return instance != nullptr ? queryInterfaceAs<geom::ITerrainTemplate>(instance->getTemplate()) : nullptr;
}

} // namespace

// Mode 0 traces the terrain, mode 1 the objects and mode 2 merges. The first value of the result
// is true on every path; the second is 0 only when the chosen step succeeded, otherwise 1.
Setup::OptionResult Setup::traceLightmaps(const std::string& text, int mode)
{
    std::string level = text;
    float brightness = 0.0f, shadowThreshold = 0.0f;
    // Only the merge splits its text: "Foo 0.5 0.2" gives level "Foo", brightness 0.5 and
    // threshold 0.2. Both tracing modes take the whole text as the level name.
    if (mode == 2) {
        std::istringstream in(text);
        if (!(in >> level >> brightness >> shadowThreshold)) {
            DebugMessage(DTError, c_lightmapToolSource, __LINE__)
                << "mergeTerrainShadows takes '<level> <brightness> <shadow threshold>'";
            return {true, 1};
        }
    }
    // The level name becomes a path the scripts are run from.
    static const char* const optionNames[] = {"traceTerrainShadows", "traceObjectShadows", "mergeTerrainShadows"};
    // The index is held inside the table: modes 0 and 1 pick their own name, anything else picks
    // entry 2. The check comes before levelPath is built from the name.
    if (!isSafeNameOption(optionNames[mode == 0 || mode == 1 ? mode : 2], level))
        return {true, 1};
    const std::string levelPath = "Levels/" + level + "/";
    bool done = false;
    if (init()) {
        m_mods.m_levelPath = levelPath;
        prepareLevel("");
        m_session.m_gameKind = 2;
        IGame* game = createGame(GameServer::c_classId);
        auto* server = dynamic_cast<GameServer*>(game);
        // The tests run in order, so init() is only called on a game that was created, and the
        // level is only loaded into a GameServer that initialised.
        if (game != nullptr && game->init() && server != nullptr) {
            server->setMapName(levelPath);
            done = loadLevelForLightmaps(levelPath, mode);
            // From here done carries the result of the level load, and the chosen step can only
            // keep it or turn it false. Each tracer runs only after its own script was found; a
            // negative return from it means failure, while 0 still counts as success.
            if (done && mode == 0) {
                done = runExistingScript(levelPath + "terrainLightmap.con");
                if (done)
                    done = RayTracer().traceTerrain("track") >= 0;
                else
                    DebugMessage(DTError, c_lightmapToolSource, __LINE__)
                        << "Couldn't run " << levelPath << "terrainLightmap.con";
            } else if (done && mode == 1) {
                done = runExistingScript(levelPath + "objectsLightmap.con");
                if (done)
                    done = RayTracer().traceObjects() >= 0;
                else
                    DebugMessage(DTError, c_lightmapToolSource, __LINE__)
                        << "Couldn't run " << levelPath << "objectsLightmap.con";
            } else if (done && mode == 2) {
                geom::ITerrainTemplate* terrain = liveTerrainTemplate();
                if (terrain != nullptr)
                    terrain->mergeLightmaps(brightness, shadowThreshold);
                // For a merge, success means that a terrain template was there to be asked.
                done = terrain != nullptr;
            }
        }
        // Reached after every successful init(), even when the game or the level failed, so
        // registered objects are deleted before shutdown().
        deleteAllRegisteredObjects();
        closeEventLog();
    }
    shutdown(true);
    return {true, done ? 0 : 1};
}

// Init.con is the only script whose absence fails the load. The search path is added before any
// script runs, so that it is in place for the files they open. Merging skips the object files and
// the update that follows them.
bool Setup::loadLevelForLightmaps(const std::string& levelPath, int mode)
{
    if (io::fileManager != nullptr)
        io::fileManager->addSearchPath(levelPath);
    if (!runExistingScript(levelPath + "Init.con")) {
        DebugMessage(DTError, c_lightmapToolSource, __LINE__) << "Couldn't run " << levelPath << "Init.con";
        return false;
    }
    if (mode != 2) {
        if (auto* game = dynamic_cast<Game*>(m_game))
            game->loadAllConFiles("objects/");
        // The result is ignored on purpose of the flow: a level without StaticObjects.con still
        // loads and can be traced.
        runExistingScript(levelPath + "StaticObjects.con");
        if (world::objectManager != nullptr)
            world::objectManager->update(0.0f);
    }
    if (world::objectManager != nullptr)
        world::objectManager->refreshTerrainSampling();
    return true;
}

} // namespace tovi::tw
