// 64 demo soldiers of 1,920 vertices (the demo soldier's boxes five times
// over) drawn each frame through the OpenGL renderer on SDL's offscreen
// driver: posed by their skeletons through software skinning, through
// hardware skinning (the demo's skinning program), and, as the peer, the
// same meshes unposed. Goal: hardware skinning at most 1.5 x the unposed
// frame; software is reported beside it.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/Math/Quat.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "TWMainNewRend/EngineStart.h"
#include "support/DiskFiles.h"
#include "support/Generator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace tovi::kov2::rend;

namespace {

// Times the same mesh drawn in three ways, one army per way, held in g_armies and indexed by kind.
// main writes the generated files to a temporary folder, makes it the working folder, opens the
// renderer and the view, and has makeArmy build the armies before the benchmarks run. Each
// benchmark goes through drawFrames, which poses the army's skeletons if it has them and then
// draws its soldiers. The renderer, view, armies and animation clock are globals because the
// benchmark functions receive only their state.
constexpr int c_soldiers = 64;
constexpr int c_frames = 20;
constexpr uint32_t c_cullNone = 1;
constexpr uint32_t c_opSelectFirst = 2;
constexpr uint32_t c_argDiffuse = 0;

// Soldiers are handed plain pointers to their place and skeleton, so both must stay put while the
// soldiers are in use. The unique_ptr keeps a skeleton's address fixed while its vector grows;
// places is filled completely before an address is taken.
struct Army {
    RefPtr<AnimatedMeshTemplate> mesh;
    std::vector<RefPtr<AnimatedMeshInstance>> soldiers;
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<Mat4> places;
};

RefPtr<SDLWindow> g_window;
GLRenderer* g_renderer = nullptr;
RenderView* g_view = nullptr;
Army g_armies[3];
// Shared by both posed armies and never reset: the 20 frames of one iteration advance it by 1.0,
// and the next repetition carries on from there.
float g_time = 0.0f;

bool writeFiles(const std::string& folder)
{
    // The order must match the names list in the script below, since the script's output carries
    // lengths but no names.
    const char* names[] = {"StandardMesh/heavysoldier.sm", "objects/demo/heavysoldier.skn",
                           "objects/demo/demosoldier.ske", "Shaders/SkinningShader2Bones.vert",
                           "Shaders/SkinningShadowGen.vert"};
    // The files come back as one string, each preceded by its length in eight decimal digits. A
    // file of 1,234 bytes arrives as 00001234 and its bytes, so the next length starts 1,242 bytes
    // further on.
    std::string joined = halvo::test::generatorBytes(
        "files = make_demo.skinning_program_files()\n"
        "files.update(make_demo.animation_files())\n"
        "files['StandardMesh/heavysoldier.sm'] = make_demo.soldier_mesh(5)\n"
        "files['objects/demo/heavysoldier.skn'] = make_demo.soldier_skin(5)\n"
        "names = ['StandardMesh/heavysoldier.sm', 'objects/demo/heavysoldier.skn', 'objects/demo/demosoldier.ske',"
        " 'Shaders/SkinningShader2Bones.vert', 'Shaders/SkinningShadowGen.vert']\n"
        "data = b''.join(b'%08d' % len(files[n]) + files[n] for n in names)");
    halvo::test::TempDir writer;
    size_t at = 0;
    for (const char* name : names) {
        // Output that is empty or ends before the next length field stops here.
        if (at + 8 > joined.size())
            return false;
        size_t length = std::stoul(joined.substr(at, 8));
        std::string path = folder + "/" + name;
        std::string data = joined.substr(at + 8, length);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return false;
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
        at += 8 + length;
    }
    return true;
}

// 0 unposed, 1 software, 2 hardware.
bool makeArmy(int kind)
{
    Army& army = g_armies[kind];
    army.mesh.reset(new AnimatedMeshTemplate());
    army.mesh->setName(kind == 0 ? "unposed" : kind == 1 ? "software" : "hardware");
    army.mesh->setFile("heavysoldier");
    army.mesh->setSkin("objects/demo/heavysoldier.skn");
    // Without materials: every side draws the same plain blocks.
    IShaderManager* shaders = shaderManager;
    // Put back before the result is looked at, so that a failed build also leaves the global as it
    // was.
    shaderManager = nullptr;
    bool built = army.mesh->build(false);
    shaderManager = shaders;
    if (!built)
        return false;
    // Set around the creation of the instances and cleared after it, so that only army 1 is made
    // with software skinning forced.
    forceSwSkinning = kind == 1;
    for (int i = 0; i < c_soldiers; ++i) {
        Mat4 place;
        place.setIdentity();
        // A grid of 8 by 8, each row higher and further back than the one before: soldier 0 stands
        // at (-3.5, -2, 6), soldier 63 at (3.5, 1.5, 13).
        place.setRow(3, Vec3(float(i % 8) - 3.5f, float(i / 8) * 0.5f - 2.0f, 6.0f + float(i / 8)));
        army.places.push_back(place);
    }
    for (int i = 0; i < c_soldiers; ++i) {
        army.soldiers.emplace_back(static_cast<AnimatedMeshInstance*>(army.mesh->createGeometry()));
        if (army.soldiers.back().get() == nullptr)
            return false;
        army.soldiers.back()->setTransform(&army.places[size_t(i)]);
        if (kind == 0)
            continue;
        army.skeletons.push_back(std::make_unique<Skeleton>());
        bool ok = false;
        army.skeletons.back()->load("objects/demo/demosoldier.ske", ok);
        if (!ok)
            return false;
        army.soldiers.back()->setSkeleton(army.skeletons.back().get());
    }
    forceSwSkinning = false;
    // Confirms that the army really takes the path it is timed for: unposed must be neither
    // prepared nor in hardware, software prepared only, hardware both. Otherwise a fallback would
    // be timed under the wrong name.
    return army.mesh->isPrepared() == (kind != 0) && army.mesh->usesHardwareSkinning() == (kind == 2);
}

// Every soldier's legs and right arm swing with the time.
void pose(Army& army)
{
    g_time += 0.05f;
    for (size_t s = 0; s < army.skeletons.size(); ++s) {
        Skeleton& skeleton = *army.skeletons[s];
        // Bones 12 and 13 have opposite amplitudes and so swing against each other. The 0.3 a
        // soldier below keeps neighbours out of step.
        for (auto [bone, amplitude] : {std::pair{12, 0.6f}, std::pair{13, -0.6f}, std::pair{9, 0.9f}}) {
            const float angle = amplitude * std::sin(g_time + 0.3f * float(s));
            const Vec3 position = skeleton.getLocalMatrix(bone).getTranslation();
            // A turn about the x axis, built from half the angle; bone 9 reaches at most 0.9
            // radians, about 52 degrees. The bone's own translation is passed back so that only
            // its rotation changes.
            skeleton.setBonePose(bone, Quat(std::sin(angle / 2.0f), 0.0f, 0.0f, std::cos(angle / 2.0f)), position);
        }
        skeleton.updateBones(&Mat4::identity(), -1);
    }
}

void drawFrames(benchmark::State& state, int kind)
{
    Army& army = g_armies[kind];
    for (auto _ : state) {
        for (int frame = 0; frame < c_frames; ++frame) {
            g_renderer->beginFrame();
            g_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
            States::applyViewMatrix(*g_view->getViewMatrix());
            States::applyProjectionMatrix(*g_view->getProjectionMatrix());
            States::applyLightingEnable(false);
            States::applyCullMode(c_cullNone);
            States::applyColorCombine(0, c_opSelectFirst, c_argDiffuse, c_argDiffuse);
            // Posing lies inside the timed loop, so the posed armies' times include the skeleton
            // updates as well as the skinning.
            if (kind != 0)
                pose(army);
            for (auto& soldier : army.soldiers)
                soldier->draw(g_view, nullptr);
            g_renderer->endFrame();
            g_renderer->present();
        }
        // Waits for the queued GL work, so that an iteration's time covers the drawing and not
        // just the issuing of its 1,280 soldier draws.
        glFinish();
    }
}

void unposed(benchmark::State& state) { drawFrames(state, 0); }
void software(benchmark::State& state) { drawFrames(state, 1); }
void hardware(benchmark::State& state) { drawFrames(state, 2); }

// The function names are also the keys by which main asks the reporter for its ratios; rename both
// together.
BENCHMARK(unposed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(software)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(hardware)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    registerEngineModules();
    halvo::test::TempDir folder;
    if (!writeFiles(folder.path())) {
        std::fprintf(stderr, "the demo generator failed\n");
        return 1;
    }
    int status = 1;
    {
        halvo::test::WorkingFolder working(folder.path());
        halvo::test::DiskFileManager files;
        g_renderer = halvo::bench::openGLRenderer("skinning", 800, 600, g_window);
        if (g_renderer == nullptr)
            return 1;
        States::bindDevice();
        g_view = new RenderView();
        g_view->setViewport(0, 0, 800, 600);
        g_view->setAspect(0.75f);
        g_view->setNear(0.5f);
        g_view->setFar(100.0f);
        Mat4 camera;
        camera.setIdentity();
        camera.setRow(3, Vec3(0.0f, 0.0f, -2.0f));
        g_view->setCameraMatrix(camera);
        animatedMeshSkyColor = Vec3(1.0f, 1.0f, 1.0f);
        bool ready = g_renderer->getVertexShaderVersion() != 0;
        // Stops at the first army that fails, and makes none when the renderer reports vertex
        // shader version 0.
        for (int kind = 0; ready && kind < 3; ++kind)
            ready = makeArmy(kind);
        if (!ready) {
            std::fprintf(stderr, "the armies could not be made (vertex programs: %u)\n",
                         g_renderer->getVertexShaderVersion());
        } else {
            halvo::bench::RatioReporter reporter;
            halvo::bench::runAll(argc, argv, reporter);
            reporter.printTimeRatio("64 posed soldiers a frame, hardware skinning / unposed", "hardware", "unposed",
                                    "<= 1.5");
            reporter.printTimeRatio("64 posed soldiers a frame, software skinning / unposed", "software", "unposed",
                                    "reported");
            reporter.printTimeRatio("64 posed soldiers a frame, hardware / software skinning", "hardware", "software",
                                    "reported");
            // Set once the benchmarks have run, whatever the ratios: a missed goal does not change
            // the exit code.
            status = 0;
        }
        // Also runs after a failed set-up, where armies not reached are simply empty. Soldiers go
        // before the skeletons and mesh they were given, and all of them before the renderer.
        for (Army& army : g_armies) {
            army.soldiers.clear();
            army.skeletons.clear();
            army.mesh.reset();
        }
        g_view->release();
        g_renderer->release();
        renderer = nullptr;
        g_window.reset();
    }
    shutdownEngineModules();
    return status;
}
