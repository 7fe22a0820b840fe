// The light-map tracer on the test level of tests/e2e/lit_level.py with 400
// crates more scattered over it, hosted in this process with the GL
// renderer on Mesa's software rasterizer (SDL's offscreen driver, as under
// Xvfb): the terrain's light map (32 x 32 texels) traced with the quadtree
// finding each visibility view's occluders, against the same trace with
// every gathered object drawn for every sample; and the visibility-tile
// tracer against the processor's tracer (one ray a sample against the
// height map) on the same level.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/ToolRayTracer/CpuRayTracer.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/GameServer.h"
#include "support/DemoLevel.h"

using namespace tovi::kov2;

namespace {

constexpr int c_crates = 400;

RefPtr<rend::SDLWindow> g_window;
world::IObject* g_terrain = nullptr;

void addShaderBuilder(const char* name, const char* classIdentifier)
{
    if (rend::shaderManager == nullptr || rend::shaderManager->getBuilder(name) != nullptr)
        return;
    auto* builder = static_cast<rend::ISubShaderBuilder*>(
        classManager->createInstanceByName(classIdentifier, rend::ISubShaderBuilder::c_iid, nullptr));
    if (builder != nullptr) {
        rend::shaderManager->addBuilder(builder);
        builder->release();
    }
}

// The crates, from a fixed sequence: unit boxes resting on the ground.
void addCrates(const std::string& root)
{
    std::ofstream out(root + "/Levels/Lit/StaticObjects.con", std::ios::app);
    out << "ObjectTemplate.create SimpleObject LitCrate\nObjectTemplate.geometry crate\n";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0xffff) / 65536.0f;
    };
    for (int i = 0; i < c_crates; ++i)
        out << "Object.create LitCrate\nObject.absolutePosition " << 2.0f + 60.0f * next() << "/1.5/"
            << 2.0f + 60.0f * next() << "\n";
}

// The texture readers and the shader handler, as the program adds them:
// the level's textures load and its light maps save.
void addTextureHandlers()
{
    for (uint32_t id : {rend::c_classIdTextureHandlerTarga, rend::c_classIdTextureHandlerDDS}) {
        auto* handler = static_cast<rend::ITextureHandler*>(
            classManager->createInstance(id, rend::ITextureHandler::c_iid, nullptr));
        if (handler != nullptr && rend::textureManager != nullptr)
            rend::textureManager->addHandler(handler);
        if (handler != nullptr)
            handler->release();
    }
    auto* shaders = static_cast<rend::IShaderHandler*>(
        classManager->createInstance(rend::c_classIdShaderHandler, rend::IShaderHandler::c_iid, nullptr));
    if (shaders != nullptr && rend::shaderManager != nullptr)
        rend::shaderManager->addHandler(shaders);
    if (shaders != nullptr)
        shaders->release();
}

bool host(tovi::tw::GameServer*& server)
{
    addTextureHandlers();
    addShaderBuilder("PatchTerrain", "tovi.kov2.rend.SubShaderBuilder.Patch");
    addShaderBuilder("StandardMesh", "tovi.kov2.rend.SubShaderBuilder.StandardMesh");
    IBase* made = classManager->createInstance(tovi::tw::GameServer::c_classId, world::IGame::c_iid, nullptr);
    server = dynamic_cast<tovi::tw::GameServer*>(static_cast<world::IGame*>(made));
    if (server == nullptr || !server->init())
        return false;
    server->setMapName("Levels/Lit/");
    server->setModeScript("conquest.con");
    return server->host() && geom::terrainBase != nullptr;
}

world::IObject* terrainObject()
{
    for (const auto& [id, object] : world::objectManager->getAllObjects()) {
        IBase* geometry = object->getComponent(world::c_iidGeometry, world::c_iidGeometry);
        if (geometry != nullptr && queryInterfaceAs<geom::ITerrain>(geometry) == geom::terrainBase)
            return object;
    }
    return nullptr;
}

// Arg 1: the quadtree; 0: every object for every sample.
void Tiles(benchmark::State& state)
{
    rayTracer->setUseQuadtree(state.range(0) != 0);
    for (auto _ : state)
        if (!rayTracer->traceObject(g_terrain))
            state.SkipWithError("the trace failed");
    const RayTracer::TraceStats& stats = rayTracer->getLastStats();
    state.counters["samples"] = double(stats.samples);
    state.counters["objects/sample"] = stats.samples > 0 ? double(stats.occludersDrawn) / double(stats.samples) : 0.0;
}

void ProcessorRays(benchmark::State& state)
{
    for (auto _ : state)
        if (CpuRayTracer().traceTerrain("track") < 0)
            state.SkipWithError("the trace failed");
}

} // namespace

BENCHMARK(Tiles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProcessorRays)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    registerEngineModules();
    if (halvo::bench::openGLRenderer("light maps", 800, 600, g_window) == nullptr)
        return 1;
    rend::States::bindDevice();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    const std::string level = "python3 '" HALVO_SOURCE_DIR "/tests/e2e/lit_level.py' '" + demo.root() +
                              "' '" HALVO_SOURCE_DIR "/scripts'";
    if (!demo.ok() || std::system(level.c_str()) != 0) {
        std::fprintf(stderr, "the test level could not be written\n");
        return 1;
    }
    addCrates(demo.root());
    tovi::tw::GameServer* server = nullptr;
    if (!host(server) || (g_terrain = terrainObject()) == nullptr || rayTracer == nullptr) {
        std::fprintf(stderr, "the test level could not be hosted\n");
        return 1;
    }
    if (geom::standardMeshRenderer != nullptr)
        geom::standardMeshRenderer->init();
    halvo::bench::runLine("GeometryTemplate.active LitTerrain");
    halvo::bench::runLine("GeometryTemplate.shadowPrecision 0.5");
    rayTracer->init();
    for (const char* line : {"RayTracer.ambientIntensity 0.1", "RayTracer.light.create", "RayTracer.light.direction 1/1/0",
                             "RayTracer.light.intensity 0.4"})
        halvo::bench::runLine(line);
    // The scene is gathered once, by the first trace, and kept for all.
    rayTracer->traceObject(g_terrain);
    std::printf("scene: %zu objects\n", rayTracer->getScene().entries().size());

    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    reporter.printTimeRatio("quadtree over every object for every sample", "Tiles/1", "Tiles/0", "<= 0.3");
    reporter.printTimeRatio("visibility tiles over the processor's rays", "Tiles/1", "ProcessorRays", "-");
    std::fflush(stdout);
    // Tearing the level down under the open renderer is no part of what is
    // measured: the folder goes and the process ends here.
    std::error_code ignored;
    std::filesystem::remove_all(demo.root(), ignored);
    std::_Exit(0);
}
