// One frame of a terrain from 20 cameras on a circle, drawn by the GL
// renderer on SDL's offscreen driver (Mesa's software rasterizer): the
// patch terrain's land pass (visibility, levels of detail, stitching, the
// cached cell blocks) and the ROAM terrain's (patch selection, splits to a
// budget of 20,000 triangles, one dynamic block a frame) beside a
// brute-force draw of the same map's full resolution grid from blocks built
// once, all finished with glFinish. Each reports time and triangles per
// frame, beside the frames alone. Goal: each terrain at most 0.5 times the
// brute force's time (ratio >= 2.0).
#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "BenchGL.h"
#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendMisc/RenderView.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

using namespace tovi::kov2;

namespace {

constexpr int c_side = 256;
constexpr float c_worldSize = 1024.0f;
constexpr float c_yScale = 0.6f;
constexpr int c_cameras = 20;
constexpr uint32_t c_format = 9217; // the cells' own: position and two coordinate sets
// A quarter has 129 x 129 = 16,641 vertexes, which 16-bit indexes can reach; the whole grid of 257
// x 257 = 66,049 would not fit below 65,536.
constexpr int c_quarter = c_side / 2;
constexpr int32_t c_roamBudget = 20000;

// The waves add at most 13,000 either way, so a sample stays between 7,000 and 33,000 and the cast
// cannot wrap. Scaled by 0.6 / 256 that is about 16 to 77 world units: above the water level of 0
// and below the cameras at 110.
uint16_t generatedSample(int x, int z)
{
    double h = 20000.0 + 9000.0 * std::sin(x * 0.049) * std::cos(z * 0.037) + 4000.0 * std::sin((x + 2 * z) * 0.11);
    return static_cast<uint16_t>(h);
}

RefPtr<rend::SDLWindow> g_window;
rend::GLRenderer* g_renderer = nullptr;

// Holds everything the draws share. Its constructor needs g_renderer, since it creates blocks, and
// main must release those blocks before deleting it, as there is no destructor to do so.
struct Scene {
    RefPtr<halvo::test::MemoryFileSystem> disk;
    RefPtr<FileManager> files;
    RefPtr<geom::HeightMap> map;
    RefPtr<geom::PatchTerrainTemplate> settings;
    RefPtr<geom::IGeometryInstance> geometry;
    // A typed view of the object geometry holds, not a reference of its own; the same goes for
    // roam and roamGeometry.
    geom::PatchTerrain* terrain = nullptr;
    RefPtr<geom::RoamTerrainTemplate> roamSettings;
    RefPtr<geom::IGeometryInstance> roamGeometry;
    geom::RoamTerrain* roam = nullptr;
    RefPtr<rend::IRenderView> view;
    // The brute force's grid: four quarters of 129 x 129 vertexes.
    std::vector<rend::VertexBlock*> vertexes;
    // Runs parallel to vertexes: entry q of both belongs to the same quarter.
    std::vector<rend::IndexBlock*> indexes;
    Mat4 sampleToWorld = Mat4::identity();

    Scene()
    {
        std::vector<uint8_t> bytes(c_side * c_side * 2);
        for (int z = 0; z < c_side; ++z)
            for (int x = 0; x < c_side; ++x) {
                uint16_t v = generatedSample(x, z);
                // Low byte first: the sample at (0, 0) is 20,000 = 0x4E20 and is stored as 0x20,
                // 0x4E.
                bytes[2 * (z * c_side + x)] = uint8_t(v & 0xFF);
                bytes[2 * (z * c_side + x) + 1] = uint8_t(v >> 8);
            }
        disk.reset(new halvo::test::MemoryFileSystem());
        // The stored name has to stay in step with the "hm" that both templates are given below.
        disk->putBytes("hm.raw", bytes.data(), bytes.size());
        files.reset(new FileManager());
        files->setBaseSystem(disk.get());
        // The globals get bare pointers; files and map keep the objects alive as long as the
        // Scene.
        io::fileManager = files.get();
        map.reset(new geom::HeightMap());
        geom::heightMap = map.get();
        settings.reset(new geom::PatchTerrainTemplate());
        settings->setFile("hm");
        settings->setMaterialMap("none");
        settings->setWorldSize(c_worldSize);
        settings->setYScale(c_yScale);
        settings->setWaterLevel(0.0f);
        geometry.reset(settings->createGeometry());
        terrain = static_cast<geom::PatchTerrain*>(geometry.get());
        roamSettings.reset(new geom::RoamTerrainTemplate());
        roamSettings->setFile("hm");
        roamSettings->setWorldSize(c_worldSize);
        roamSettings->setYScale(c_yScale);
        roamSettings->setWaterLevel(0.0f);
        roamSettings->setTargetTriCount(c_roamBudget);
        roamGeometry.reset(roamSettings->createGeometry());
        roam = static_cast<geom::RoamTerrain*>(roamGeometry.get());
        view.reset(new rend::RenderView());
        view->setViewport(0, 0, 800, 600);
        view->setFar(800.0f);
        // 1024 / 256 = 4 world units between samples. The matrix takes the grid vertex (128,
        // 20000, 128) to (512, 46.875, 512), so the blocks can hold raw sample values.
        const float spacing = c_worldSize / c_side;
        sampleToWorld.m[0][0] = spacing;
        sampleToWorld.m[1][1] = c_yScale / 256.0f;
        sampleToWorld.m[2][2] = spacing;
        // Reads its heights through map, so it comes after the file system, the map and the
        // terrains are set up.
        buildGrid();
    }

    void buildGrid()
    {
        // One more vertex than cells each way: neighbouring quarters both hold the row at sample
        // 128, so no gap opens between them. In the far quarters the coordinate reaches 256, which
        // getSample has to accept.
        const int n = c_quarter + 1;
        for (int qz = 0; qz < 2; ++qz)
            for (int qx = 0; qx < 2; ++qx) {
                std::vector<float> v;
                for (int z = 0; z < n; ++z)
                    for (int x = 0; x < n; ++x) {
                        int sx = qx * c_quarter + x, sz = qz * c_quarter + z;
                        // Seven floats, 28 bytes a vertex, in the order c_format describes. A
                        // change to one needs a change to the other, because write copies plain
                        // bytes.
                        v.insert(v.end(), {float(sx), float(map->getSample(sx, sz)), float(sz), float(sx % 64) / 64.0f,
                                           float(sz % 64) / 64.0f, 0.5f * float(sx), 0.5f * float(sz)});
                    }
                std::vector<uint16_t> i;
                for (int z = 0; z < c_quarter; ++z)
                    for (int x = 0; x < c_quarter; ++x) {
                        // Index of a vertex within its quarter: g(1, 1) = 130, and the last,
                        // g(128, 128), is 16,640.
                        auto g = [&](int a, int b) { return uint16_t(a + n * b); };
                        // Two triangles a cell, sharing the diagonal from (x, z) to (x + 1, z + 1)
                        // and wound the same way. A quarter comes to 128 x 128 x 6 = 98,304
                        // indexes.
                        i.insert(i.end(), {g(x, z), g(x, z + 1), g(x + 1, z + 1), g(x + 1, z + 1), g(x + 1, z), g(x, z)});
                    }
                // Each quarter gets a cluster name of its own, "brute0" to "brute3".
                g_renderer->beginBlockCluster("brute" + std::to_string(qx + 2 * qz), 0, 0, "");
                rend::VertexBlock* vb = g_renderer->createVertexBlock(rend::BLStatic, c_format, uint32_t(n * n));
                rend::IndexBlock* ib = g_renderer->CreateIndexBlock(rend::BLStatic, false, uint32_t(i.size()));
                g_renderer->endBlockCluster();
                vb->write(v.data(), 0, uint32_t(v.size() * sizeof(float)));
                ib->write(i.data(), 0, uint32_t(i.size() * 2));
                vertexes.push_back(vb);
                indexes.push_back(ib);
            }
    }

    // Camera k of the circle around the map's middle, looking at it.
    void place(int k)
    {
        // Steps of 18 degrees: camera 0 stands at (812, 110, 512), camera 5 at (512, 110, 812).
        const float angle = 6.2831853f * float(k) / float(c_cameras);
        const Vec3 eye(512.0f + 300.0f * std::cos(angle), 110.0f, 512.0f + 300.0f * std::sin(angle));
        Vec3 forward = Vec3(512.0f, 20.0f, 512.0f) - eye;
        forward = forward * (1.0f / forward.length());
        // The eye is always 300 units to the side of its target, so forward is never vertical and
        // this product never has length zero. It is shorter than 1 because forward tilts down,
        // hence the division after it.
        Vec3 right = cross(Vec3(0.0f, 1.0f, 0.0f), forward);
        right = right * (1.0f / right.length());
        Mat4 camera = Mat4::identity();
        camera.setRow(0, right);
        camera.setRow(1, cross(forward, right));
        camera.setRow(2, forward);
        camera.setRow(3, eye);
        view->setCameraMatrix(camera);
        // The terrains are handed view, while the renderer takes its matrices from States; both
        // must describe the same camera, so this follows setCameraMatrix.
        rend::States::setViewMatrix(*view->getViewMatrix());
        rend::States::setProjectionMatrix(*view->getProjectionMatrix());
    }

    // Walks each visible patch's linked list of visible cells. The lists describe a drawn frame,
    // so call it after drawLand.
    int64_t patchTriangles() const
    {
        int64_t n = 0;
        for (const geom::Patch* patch : terrain->getVisiblePatches())
            for (auto* r = patch->visibleCells; r != nullptr; r = r->nextVisible)
                n += r->triangleCount;
        return n;
    }

    void drawBrute()
    {
        // The saved states keep the world matrix and the lighting switch set here from leaking
        // into later frames.
        rend::States::pushStates();
        rend::States::setWorldMatrix(sampleToWorld);
        rend::States::setLightingEnable(false);
        for (size_t q = 0; q < vertexes.size(); ++q) {
            g_renderer->setVertexBlock(vertexes[q], 0);
            g_renderer->setIndexBlock(indexes[q], 0);
            g_renderer->drawIndexedPrimitive(rend::PTTriangleList, 0, 0);
        }
        rend::States::popStates();
    }
};

Scene* g_scene = nullptr;

// One iteration is a full circle of 20 frames, so the reported time is for 20 frames while the
// triangle counter is a mean per frame. draw returns the triangles it drew, and the camera is
// placed before it runs.
template <class Draw>
void frames(benchmark::State& state, Draw draw)
{
    int64_t triangles = 0, count = 0;
    for (auto _ : state)
        for (int k = 0; k < c_cameras; ++k) {
            g_renderer->beginFrame();
            g_renderer->clear(rend::CFTarget | rend::CFDepth, 0xff8090a0u, 1.0f, 0);
            g_scene->place(k);
            triangles += draw();
            ++count;
            g_renderer->endFrame();
            // Waits until GL has finished the frame; without it the loop could time little more
            // than the queueing of commands.
            glFinish();
        }
    state.counters["triangles"] = double(triangles) / double(count);
}

void Patch(benchmark::State& state)
{
    frames(state, [] {
        g_scene->terrain->drawLand(g_scene->view.get());
        return g_scene->patchTriangles();
    });
}

void Roam(benchmark::State& state)
{
    frames(state, [] {
        g_scene->roam->drawLand(g_scene->view.get());
        return g_scene->roam->getDrawnTriangles();
    });
}

void Brute(benchmark::State& state)
{
    frames(state, [] {
        g_scene->drawBrute();
        // 256 x 256 cells of two triangles, 131,072 for every camera, as nothing is culled here.
        return int64_t(c_side) * c_side * 2;
    });
}

// The frames alone (clear, end, glFinish): the part of every row above that
// no terrain can save.
void Frame(benchmark::State& state)
{
    frames(state, [] { return int64_t(0); });
}

// Three iterations of 20 frames, repeated three times, make 180 frames a row. Real time is used
// because the software rasterizer can work on threads of its own, which the main thread's CPU time
// would miss.
BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(Patch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(Roam)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(Brute)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    g_renderer = halvo::bench::openGLRenderer("terrain_draw", 800, 600, g_window);
    if (g_renderer == nullptr)
        return 1;
    g_scene = new Scene();
    // The names must match the registered benchmarks; the ratio is the second one's time over the
    // first one's.
    const int result = halvo::bench::runWithRatios(argc, argv, {{"20 frames, brute force / patch", "Patch", "Brute", 2.0},
                                                                    {"20 frames, brute force / ROAM", "Roam", "Brute", 2.0}});
    // The order matters: blocks first, then the scene, then the renderer that made the blocks, and
    // the window last.
    for (auto* b : g_scene->vertexes)
        b->release();
    for (auto* b : g_scene->indexes)
        b->release();
    delete g_scene;
    g_renderer->release();
    g_window.reset();
    return result;
}
