// 2,000 demo trees scattered over a 1 km square, drawn each frame through the
// OpenGL renderer on SDL's offscreen driver from a camera that moves along a
// circle around the square's centre, looking at it: through the tree renderer
// as the game draws them (meshes near, billboards far, fading between), and,
// as the peer, the same trees through the same renderer with every one a full
// mesh (a billboard distance beyond the square). Goal: the tree renderer's
// frame at most 0.25 x the full-mesh frame. The billboards' batch count per
// frame is reported beside it.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Rend/ITextureManager.h"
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

// The square runs from -500 to 500 on x and z, so the circle of radius 400 lies inside it and
// trees stand on both sides of the camera's path. c_frames is the number of frames in one timed
// iteration.
constexpr int c_trees = 2000;
constexpr float c_half = 500.0f;
constexpr float c_circle = 400.0f;
constexpr int c_frames = 20;

// The benchmark functions receive nothing but their State, so main fills these globals before the
// benchmarks run and empties them afterwards.
RefPtr<SDLWindow> g_window;
GLRenderer* g_renderer = nullptr;
RenderView* g_view = nullptr;
TreeRenderer* g_trees = nullptr;
RefPtr<TreeMeshTemplate> g_template;
// setTransform is handed addresses of these elements, so the vector must not be resized once the
// first instance is placed.
std::vector<Mat4> g_places;
std::vector<RefPtr<TreeMesh>> g_instances;
// In radians, and not reset between benchmarks: the 300 frames of treeRenderer cover 3 radians,
// and fullMeshes goes on from there.
float g_angle = 0.0f;
// Sums over the counted frames; drawFrames divides them by g_counted.
double g_batches = 0.0, g_billboards = 0.0, g_meshes = 0.0;
long g_counted = 0;

bool writeFiles(const std::string& folder)
{
    // Names and contents alternate in one byte string, each behind its length as eight decimal
    // digits. The names must be ASCII, since len(n) counts characters and the reader below counts
    // bytes.
    const std::string joined = halvo::test::generatorBytes(
        "files = make_demo.tree_files()\nfiles.update(make_demo.tree_texture_files())\n"
        "files.update(make_demo.tree_billboard_files())\nfiles.update(make_demo.tree_program_files())\n"
        "data = b''.join(b'%08d' % len(n) + n.encode() + b'%08d' % len(b) + b for n, b in files.items())");
    size_t at = 0;
    // Takes the piece at the read position and moves past it: "00000003abc" at 0 gives "abc" and
    // leaves at = 11. With fewer than eight bytes left it returns false, which ends the loop
    // below.
    auto piece = [&joined, &at](std::string& out) {
        if (at + 8 > joined.size())
            return false;
        const size_t length = std::stoul(joined.substr(at, 8));
        out = joined.substr(at + 8, length);
        at += 8 + length;
        return true;
    };
    std::string name, data;
    int files = 0;
    while (piece(name) && piece(data)) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        // A name may contain folders, which must exist before fopen can create the file.
        std::filesystem::create_directories(path.parent_path());
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return false;
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
        ++files;
    }
    // Empty output from the generator leaves the count at 0 and so counts as a failure.
    return files >= 4;
}

bool plantTrees()
{
    g_template.reset(new TreeMeshTemplate());
    g_template->setName("DemoTree");
    g_template->setFile("demotree");
    g_template->setBillboard(true);
    g_template->setBillboardDistance(120.0f);
    g_template->setBillboardResolution({32, 64, 8});
    // The fixed seed plants the same trees on each run of a build, so timings can be compared
    // between runs.
    std::mt19937 random(81);
    std::uniform_real_distribution<float> place(-c_half, c_half);
    // Full size first: the loop that creates the instances takes addresses into this vector.
    g_places.resize(c_trees);
    for (Mat4& m : g_places) {
        m.setIdentity();
        m.setRow(3, Vec3(place(random), 0.0f, place(random)));
    }
    for (const Mat4& m : g_places) {
        g_instances.emplace_back(static_cast<TreeMesh*>(g_template->createGeometry()));
        if (!g_instances.back())
            return false;
        g_instances.back()->setTransform(&m);
    }
    // A missing billboard texture stops the run before anything is measured; main then reports the
    // failure and returns 1.
    return g_template->isLoaded() && g_template->getBillboardTexture() != nullptr;
}

// The next point of the circle, 2 units above the ground, looking at the centre.
void moveCamera()
{
    // 0.01 radian on a radius of 400 is 4 units a frame, about 628 frames for a full turn.
    g_angle += 0.01f;
    const Vec3 eye(std::sin(g_angle) * c_circle, 2.0f, std::cos(g_angle) * c_circle);
    Mat4 camera;
    camera.setLookAt(eye, Vec3(0.0f, 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    g_view->setCameraMatrix(camera);
}

// Billboard batches of the queue as it stands: runs of one texture.
void countQueue()
{
    const auto& queue = g_trees->getBillboardQueue();
    int batches = 0;
    // Neighbours are compared, not distinct textures counted: a queue with textures A A B A makes
    // three batches. An empty queue makes none, and i == 0 keeps queue[i - 1] in range.
    for (size_t i = 0; i < queue.size(); ++i)
        if (i == 0 || queue[i].tree->getTreeTemplate()->getBillboardTexture() !=
                          queue[i - 1].tree->getTreeTemplate()->getBillboardTexture())
            ++batches;
    g_batches += batches;
    g_billboards += double(queue.size());
    g_meshes += double(g_trees->getMeshQueue().size());
    ++g_counted;
}

// Both benchmarks run this same loop and differ in distanceScale alone, so their ratio shows what
// the billboards save.
void drawFrames(benchmark::State& state, float distanceScale)
{
    g_trees->setBillboardDistanceScale(distanceScale);
    // Each repetition calls this function anew, so the averages start from zero each time.
    g_batches = g_billboards = g_meshes = 0.0;
    g_counted = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < c_frames; ++frame) {
            moveCamera();
            g_renderer->beginFrame();
            g_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
            States::setViewMatrix(*g_view->getViewMatrix());
            States::setProjectionMatrix(*g_view->getProjectionMatrix());
            // A fixed step instead of the clock, so a slow frame advances the trees' time no
            // further than a fast one.
            g_trees->addTime(1.0f / 60.0f);
            for (auto& tree : g_instances)
                tree->render(g_view, nullptr);
            // The count belongs between the trees' own render calls, which fill the queues, and
            // the tree renderer's render, which draws them.
            countQueue();
            g_trees->render(true);
            g_renderer->endFrame();
            g_renderer->present();
        }
        // Waits inside the timed loop until GL has finished the 20 frames; otherwise the time
        // could cover little more than handing over the commands.
        glFinish();
    }
    if (g_counted > 0) {
        state.counters["batches"] = g_batches / double(g_counted);
        state.counters["billboards"] = g_billboards / double(g_counted);
        state.counters["meshes"] = g_meshes / double(g_counted);
    }
}

void treeRenderer(benchmark::State& state) { drawFrames(state, 1.0f); }
// The template's 120 times 1000 is 120,000, far beyond the farthest possible tree at about 1,107
// (400 plus the 707 to a corner).
void fullMeshes(benchmark::State& state) { drawFrames(state, 1000.0f); }

// Three iterations of 20 frames make 60 frames a repetition, and the time shown is for 20 frames,
// not one. Wall time is used because waiting for GL may take little CPU time.
BENCHMARK(treeRenderer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
BENCHMARK(fullMeshes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);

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
        // These two locals last to the end of the inner block, so they are gone before the engine
        // modules shut down and before the temporary folder is destroyed.
        halvo::test::WorkingFolder working(folder.path());
        halvo::test::DiskFileManager files;
        g_renderer = halvo::bench::openGLRenderer("trees", 800, 600, g_window);
        if (g_renderer == nullptr)
            return 1;
        States::bindDevice();
        auto* targa = static_cast<ITextureHandler*>(
            classManager->createInstance(c_classIdTextureHandlerTarga, ITextureHandler::c_iid, nullptr));
        // The handler is added before plantTrees, so that it is in place when the template's
        // textures are needed.
        if (targa != nullptr && textureManager != nullptr)
            textureManager->addHandler(targa);
        g_trees = static_cast<TreeRenderer*>(theTreeRenderer());
        g_view = new RenderView();
        g_view->setViewport(0, 0, 800, 600);
        // Height over width: 600 / 800.
        g_view->setAspect(0.75f);
        g_view->setNear(0.5f);
        // Beyond the farthest corner, about 1,107 away, so the far plane cuts off no tree.
        g_view->setFar(1500.0f);
        if (g_trees != nullptr) {
            g_trees->setBillboardPath("Billboards");
            g_trees->setSwayEnable(true);
        }
        if (g_trees == nullptr || !plantTrees()) {
            std::fprintf(stderr, "the trees could not be planted\n");
        } else {
            halvo::bench::RatioReporter reporter;
            halvo::bench::runAll(argc, argv, reporter);
            reporter.printTimeRatio("2,000 trees a frame, tree renderer / every tree a full mesh", "treeRenderer",
                                    "fullMeshes", "<= 0.25");
            // Success means that the benchmarks ran; a ratio above the goal does not change the
            // exit code.
            status = 0;
        }
        // Teardown goes from users to what they use: instances, template, textures, handler, view,
        // renderer and last the window. The global renderer pointer is cleared so that it does not
        // outlive the object.
        g_instances.clear();
        g_template.reset();
        if (textureManager != nullptr) {
            textureManager->unloadAll();
            if (targa != nullptr)
                textureManager->removeHandler(targa);
        }
        if (targa != nullptr)
            targa->release();
        g_view->release();
        g_renderer->release();
        renderer = nullptr;
        g_window.reset();
    }
    shutdownEngineModules();
    return status;
}
