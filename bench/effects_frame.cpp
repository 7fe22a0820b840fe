// The cost of the visual effects in a frame of the demo level: the level
// hosted in this process with the GL renderer on SDL's offscreen driver, a
// camera on the plateau facing the sun, and each frame drawn in the client's
// order (sky and clouds, objects, decals, terrain, tracks, rain, the sorted
// translucent sprites, the sun's flare). The frame with every effect off is
// the base; each effect alone and all together are set beside it. Goal: all
// together at most 1.6 times the base. Shadows are not drawn yet and are
// left out.
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObject/IObjectDrawer.h"
#include "Engine/WorldObjTemplFx/DecalManager.h"
#include "Engine/WorldObjTemplFx/LensFlareRenderer.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"

using namespace tovi::kov2;

namespace {

constexpr int c_width = 800;
constexpr int c_height = 600;
constexpr float c_tick = 1.0f / 30.0f;
constexpr int c_frames = 10; // frames per iteration
constexpr int c_tracks = 20;
constexpr int c_decals = 128;
// Where the camera stands: the plateau.
constexpr float c_eyeX = 145.0f, c_eyeZ = 160.0f;

enum Feature : unsigned { FSky = 1, FFlare = 2, FTracks = 4, FDecals = 8, FRain = 16, FAll = 31 };

RefPtr<rend::SDLWindow> g_window;
halvo::test::DemoLevel* g_demo = nullptr;
rend::GLRenderer* g_renderer = nullptr;
double g_now = 1.0;
double clock() { return g_now; }

float groundAt(float x, float z) { return geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f; }

class Scene {
public:
    bool ready = false;

    Scene()
    {
        // The texture readers and the shader handler, as the program adds them.
        for (uint32_t id : {rend::c_classIdTextureHandlerBink, rend::c_classIdTextureHandlerCube,
                            rend::c_classIdTextureHandlerTarga, rend::c_classIdTextureHandlerDDS}) {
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
        // The patch terrain's shaders come from this builder.
        if (rend::shaderManager != nullptr)
            if (auto* patch = static_cast<rend::ISubShaderBuilder*>(classManager->createInstanceByName(
                    "tovi.kov2.rend.SubShaderBuilder.Patch", rend::ISubShaderBuilder::c_iid, nullptr))) {
                rend::shaderManager->addBuilder(patch);
                patch->release();
            }

        if (!g_demo->ok() || !g_demo->host()) {
            std::fprintf(stderr, "the demo level could not be hosted\n");
            return;
        }
        if (geom::terrainBase == nullptr || fx::sky() == nullptr || fx::weather() == nullptr) {
            std::fprintf(stderr, "the demo level has no terrain or sky\n");
            return;
        }
        // As the client does once the level is there: the mesh renderer takes
        // its shader builder, the terrain the sun.
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->init();
        geom::terrainBase->setLightDirection(fx::sky()->getSunLightDirection() * -1.0f);
        // The rain is Ridge's: its script run here on the demo level.
        std::ifstream rain(g_demo->root() + "/Levels/Ridge/Weather.con");
        std::string line;
        int rainLines = 0;
        while (std::getline(rain, line))
            if (!line.empty() && line.rfind("rem", 0) != 0) {
                halvo::bench::runLine(line);
                ++rainLines;
            }
        if (rainLines == 0)
            std::fprintf(stderr, "no rain script found; the rain rows draw nothing\n");

        m_drawer.reset(static_cast<world::IObjectDrawer*>(
            classManager->createInstance(world::c_classIdObjectDrawer, world::IObjectDrawer::c_iid, nullptr)));

        m_view.reset(new rend::RenderView());
        m_view->setViewport(0, 0, c_width, c_height);
        m_view->setAspect(float(c_height) / float(c_width));
        m_view->setNear(0.5f);
        m_view->setFar(600.0f);
        placeCamera();

        m_decals.reset(new world::DecalManager());
        m_decals->setClock(&clock);
        placeTracksAndDecals();
        ready = true;
    }

    ~Scene()
    {
        world::SkidMarkStore::instance().clearTracks();
        fx::weather()->removeAllWeather();
    }

    void frame(unsigned features)
    {
        using rend::States;
        g_renderer->beginFrame();
        g_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff8090a0u, 1.0f, 0);
        States::setViewMatrix(*m_view->getViewMatrix());
        States::setProjectionMatrix(*m_view->getProjectionMatrix());
        fx::NewSky* sky = fx::sky();
        if (features & FSky) {
            sky->moveClouds(c_tick);
            sky->render(m_view.get());
            States::setViewMatrix(*m_view->getViewMatrix());
            States::setProjectionMatrix(*m_view->getProjectionMatrix());
        }
        const Vec3 sun = sky->getSunLightDirection();
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->setLightDirection(sun);
        if (m_drawer) {
            m_drawer->setRenderView(m_view.get());
            m_drawer->draw(c_tick);
        }
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->drawOpaquePass(true);
        if (features & FDecals)
            m_decals->draw();
        geom::terrainBase->drawLand(m_view.get());
        if (features & FTracks)
            world::SkidMarkStore::instance().draw(m_view.get(), sun * -1.0f);
        if (geom::standardMeshRenderer != nullptr)
            geom::standardMeshRenderer->drawTranslucentPass(true);
        if (geom::ITreeRenderer* trees = geom::theTreeRenderer())
            trees->render(true);
        States::restoreStates();
        if (features & FRain)
            fx::weather()->render(m_view.get(), c_tick);
        rend::renderer->drawTranslucent(m_view.get());
        if (features & FFlare)
            m_flares.render(m_view.get());
        g_renderer->endFrame();
        glFinish();
    }

    size_t trackCount() const { return world::SkidMarkStore::instance().getTrackCount(); }
    size_t decalCount() { return m_decals->getWorldDecalSet() ? m_decalsAdded : 0; }

private:
    // On the plateau, facing the sun's bearing, tilted up so that the sun
    // and the ground ahead are both in view.
    void placeCamera()
    {
        Vec3 toSun = fx::sky()->getSunLightDirection();
        Vec3 flat(toSun.x, 0.0f, toSun.z);
        if (flat.length() < 1e-3f)
            flat = Vec3(0.0f, 0.0f, 1.0f);
        flat = flat * (1.0f / flat.length());
        m_forwardFlat = flat;
        const float pitch = 0.35f;
        Vec3 forward = flat * std::cos(pitch) + Vec3(0.0f, std::sin(pitch), 0.0f);
        Vec3 right = cross(Vec3(0.0f, 1.0f, 0.0f), forward);
        right = right * (1.0f / right.length());
        m_eye = Vec3(c_eyeX, groundAt(c_eyeX, c_eyeZ) + 2.0f, c_eyeZ);
        Mat4 camera = Mat4::identity();
        camera.setRow(0, right);
        camera.setRow(1, cross(forward, right));
        camera.setRow(2, forward);
        camera.setRow(3, m_eye);
        m_view->setCameraMatrix(camera);
        std::printf("camera at %.1f/%.1f/%.1f facing %.2f/%.2f/%.2f; sun towards %.2f/%.2f/%.2f\n", m_eye.x, m_eye.y,
                    m_eye.z, forward.x, forward.y, forward.z, toSun.x, toSun.y, toSun.z);
    }

    // Twenty tracks, each a wheel driven 20 units across the ground in view,
    // and 128 decals on the ground between them.
    void placeTracksAndDecals()
    {
        world::SkidMarkStore& store = world::SkidMarkStore::instance();
        store.setEnable(true);
        store.clearTracks();
        if (!store.ensureGeometry())
            std::fprintf(stderr, "the tracks have no geometry\n");
        const Vec3 side = cross(Vec3(0.0f, 1.0f, 0.0f), m_forwardFlat);
        // The wheels face 60 degrees off their way: they slide and mark.
        // Fed here directly, not through the store's look at the world's wheels.
        store.update(g_now);
        const Vec3 facing = m_forwardFlat * 0.5f + side * 0.8660f;
        const Vec3 facingSide = cross(Vec3(0.0f, 1.0f, 0.0f), facing);
        for (int t = 0; t < c_tracks; ++t) {
            const float across = -9.5f + float(t);
            for (int step = 0; step <= 40; ++step) {
                world::WheelSample wheel;
                const float along = 22.0f + 0.5f * float(step);
                const Vec3 at = m_eye + side * across + m_forwardFlat * along;
                wheel.groundHeight = groundAt(at.x, at.z);
                wheel.position = Vec3(at.x, wheel.groundHeight + 0.3f, at.z);
                wheel.forward = facing;
                wheel.side = facingSide;
                wheel.onGround = true;
                wheel.halfWidth = 0.15f;
                // A wheel that slides sideways marks.
                store.feedWheel(uint32_t(t + 1), wheel, float(world::SkidMarkStore::c_sampleInterval));
            }
            // Lifting the wheel ends its track.
            world::WheelSample lifted;
            lifted.onGround = false;
            store.feedWheel(uint32_t(t + 1), lifted, float(world::SkidMarkStore::c_sampleInterval));
        }
        for (int d = 0; d < c_decals; ++d) {
            const float across = -8.0f + float(d % 16);
            const float along = 22.0f + 2.5f * float(d / 16);
            const Vec3 at = m_eye + side * across + m_forwardFlat * along;
            m_decals->getWorldDecalSet()->addDecal(Vec3(at.x, groundAt(at.x, at.z), at.z), Vec3(0.0f, 1.0f, 0.0f), 0);
            ++m_decalsAdded;
        }
    }

    RefPtr<rend::RenderView> m_view;
    RefPtr<world::DecalManager> m_decals;
    std::unique_ptr<world::IObjectDrawer, void (*)(world::IObjectDrawer*)> m_drawer{
        nullptr, [](world::IObjectDrawer* d) { d->release(); }};
    world::LensFlareRenderer m_flares;
    Vec3 m_eye;
    Vec3 m_forwardFlat{0.0f, 0.0f, 1.0f};
    size_t m_decalsAdded = 0;
};

Scene* g_scene = nullptr;

void Frame(benchmark::State& state)
{
    const unsigned features = unsigned(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < c_frames; ++i)
            g_scene->frame(features);
    state.counters["tracks"] = double(g_scene->trackCount());
    state.counters["decals"] = double(g_scene->decalCount());
}

} // namespace

BENCHMARK(Frame)->Arg(0)->Arg(FSky)->Arg(FFlare)->Arg(FTracks)->Arg(FDecals)->Arg(FRain)->Arg(FAll)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    registerEngineModules();
    g_renderer = halvo::bench::openGLRenderer("effects", c_width, c_height, g_window);
    if (g_renderer == nullptr)
        return 1;
    // The render states follow this renderer's device, not the one the
    // modules started with.
    rend::States::bindDevice();
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    g_demo = &demo;
    Scene scene;
    if (!scene.ready)
        return 1;
    g_scene = &scene;
    // What the effects add to the picture: a pixel high in the window (sky)
    // and one low in the middle (the ground with its tracks and decals).
    for (unsigned features : {0u, unsigned(FAll)}) {
        uint32_t high = 0, low = 0;
        scene.frame(features);
        scene.frame(features);
        g_renderer->getDevice()->readPixel(c_width / 2, 40, high);
        g_renderer->getDevice()->readPixel(c_width / 2, c_height - 60, low);
        std::printf("features %2u: pixel high %06x, low %06x\n", features, high & 0xffffffu, low & 0xffffffu);
        // HALVO_EFFECTS_SHOT=<prefix>: each picture to <prefix><features>.ppm, to look at.
        if (const char* prefix = std::getenv("HALVO_EFFECTS_SHOT")) {
            std::vector<unsigned char> rgb(size_t(c_width) * c_height * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, c_width, c_height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            std::ofstream shot(std::string(prefix) + std::to_string(features) + ".ppm", std::ios::binary);
            shot << "P6\n" << c_width << ' ' << c_height << "\n255\n";
            for (int y = c_height - 1; y >= 0; --y)
                shot.write(reinterpret_cast<const char*>(rgb.data()) + size_t(y) * c_width * 3, c_width * 3);
        }
    }
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    std::printf("\nframe time over the frame with every effect off (goal: all together <= 1.6):\n");
    const struct {
        const char* what;
        unsigned features;
    } rows[] = {{"sky and clouds", FSky}, {"sun flare", FFlare}, {"20 tracks", FTracks},
                {"128 decals", FDecals},  {"rain", FRain},       {"all together", FAll}};
    for (const auto& row : rows)
        reporter.printTimeRatio(row.what, "Frame/" + std::to_string(row.features), "Frame/0",
                                row.features == FAll ? "<= 1.6" : "-");
    g_scene = nullptr;
    std::fflush(stdout);
    // Tearing the hosted level down under the open renderer is no part of
    // what is measured: the demo's folder goes and the process ends here.
    std::error_code ignored;
    std::filesystem::remove_all(demo.root(), ignored);
    std::_Exit(0);
}
