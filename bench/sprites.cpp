// 5,000 camera-facing sprites of four materials, filed in runs of one
// material, through the renderer's translucency sorter (bucket sorting,
// corner placement, the dynamic blocks, one draw a run) beside a reference
// that uploads the same quads, already sorted and placed, and draws them in
// one draw per material with a trivial program. One frame is one iteration;
// both end with glFinish. SDL's offscreen driver (Mesa's software
// rasterizer), 640 x 480. Goal: the sorter's frame at most 2 x the reference's.
// The sorter draws with the demo's sprite programs: the demo generator's
// text of them is written into a temporary working folder first, and read
// from there through a file manager over the disk.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/Video/PlatformVideo.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

constexpr int c_width = 640;
constexpr int c_height = 480;
constexpr int c_sprites = 5000;
constexpr int c_materials = 4;
constexpr int c_runLength = 125; // 40 runs, 10 of each material
constexpr float c_farDistance = 100.0f;

struct Vertex {
    float x, y, z;
    uint32_t colour;
};

RefPtr<SDLWindow> g_window;
GLRenderer* g_renderer = nullptr;
RenderView* g_view = nullptr;
SpriteMaterial g_materials[c_materials];
std::vector<SpriteItem> g_sprites;
// The reference's quads: per material, four placed vertices a sprite, far to near.
std::vector<Vertex> g_quads[c_materials];
std::vector<uint32_t> g_indexes;
GLuint g_program = 0;
GLuint g_vertexArray = 0;
GLuint g_vertexBuffer = 0;
GLuint g_indexBuffer = 0;
GLint g_viewProjection = -1;

const uint32_t c_blends[c_materials][2] = {{5, 6}, {5, 2}, {2, 2}, {5, 6}};
const uint32_t c_colours[c_materials] = {0x80ff4020u, 0x8020ff40u, 0x804020ffu, 0x80ffffffu};

const char* const c_vertexSource = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_diffuse;
uniform mat4 u_viewProjection;
out vec4 v_diffuse;
void main()
{
    vec4 clip = u_viewProjection * vec4(a_position, 1.0);
    clip.z = clip.z * 2.0 - clip.w;
    gl_Position = clip;
    v_diffuse = a_diffuse.bgra;
}
)";
const char* const c_fragmentSource = R"(#version 330 core
in vec4 v_diffuse;
out vec4 o_colour;
void main() { o_colour = v_diffuse; }
)";

GLenum glBlend(uint32_t factor) { return factor == 2 ? GL_ONE : factor == 5 ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA; }

// The generator's sprite programs in a new temporary folder, made the working
// folder, with io::fileManager reading the disk; the folder's path, empty when
// the generator failed.
std::filesystem::path writeSpritePrograms()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_sprites.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    const std::string script = "import sys; sys.path.insert(0, sys.argv[1]); import make_demo, pathlib\n"
                               "for name, text in make_demo.sprite_program_files().items():\n"
                               "    path = pathlib.Path(sys.argv[2]) / name\n"
                               "    path.parent.mkdir(parents=True, exist_ok=True)\n"
                               "    path.write_bytes(text)\n";
    const std::string command = "python3 -c '" + script + "' '" HALVO_SCRIPTS_DIR "' '" + pattern + "'";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(pattern);
        return {};
    }
    std::filesystem::current_path(pattern);
    auto* files = new FileManager;
    auto* disk = new Win32FileSystem;
    files->setBaseSystem(disk);
    disk->release();
    io::fileManager = files;
    return pattern;
}

// A wall of sprites 8 to 58 units ahead, filed far to near in runs of one material.
void makeSprites()
{
    g_sprites.resize(c_sprites);
    for (int m = 0; m < c_materials; ++m) {
        g_materials[m].kind = 2;
        g_materials[m].sourceBlend = c_blends[m][0];
        g_materials[m].destinationBlend = c_blends[m][1];
    }
    for (int i = 0; i < c_sprites; ++i) {
        SpriteItem& s = g_sprites[size_t(i)];
        const int m = (i / c_runLength) % c_materials;
        const float depth = 58.0f - 50.0f * float(i) / c_sprites;
        const float spread = depth * 0.35f;
        s.position = Vec3(spread * std::sin(float(i) * 0.37f), spread * 0.75f * std::cos(float(i) * 0.61f), depth);
        s.material = &g_materials[m];
        s.colour = c_colours[m];
        s.halfWidth = s.halfHeight = 0.4f;
        s.rotation = float(i) * 0.1f;
    }
    // The same quads placed as the sorter places them (camera axes are the world's).
    for (const SpriteItem& s : g_sprites) {
        const int m = int(s.material - g_materials);
        const float w = s.halfWidth, h = s.halfHeight, sine = std::sin(s.rotation), cosine = std::cos(s.rotation);
        const float corners[4][2] = {{-w, h}, {w, h}, {w, -h}, {-w, -h}};
        for (const auto& c : corners) {
            const float x = c[0] * cosine - c[1] * sine, y = c[0] * sine + c[1] * cosine;
            g_quads[m].push_back({s.position.x + x, s.position.y + y, s.position.z, s.colour});
        }
    }
    for (uint32_t q = 0; q < uint32_t(c_sprites); ++q)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
            g_indexes.push_back(q * 4 + k);
}

bool setUp()
{
    g_renderer = halvo::bench::openGLRenderer("sprites", c_width, c_height, g_window);
    if (g_renderer == nullptr)
        return false;
    States::bindDevice();
    States::setDepthBufferMode(0);
    g_view = new RenderView();
    g_view->setViewport(0, 0, c_width, c_height);
    g_view->setAspect(float(c_height) / float(c_width));
    g_view->setNear(1.0f);
    g_view->setFar(c_farDistance);
    Mat4 camera;
    camera.setIdentity();
    g_view->setCameraMatrix(camera);
    makeSprites();

    g_program = halvo::bench::linkProgram(c_vertexSource, c_fragmentSource);
    g_viewProjection = glGetUniformLocation(g_program, "u_viewProjection");
    glGenVertexArrays(1, &g_vertexArray);
    glGenBuffers(1, &g_vertexBuffer);
    glGenBuffers(1, &g_indexBuffer);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g_indexes.size() * 4), g_indexes.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    glBindVertexArray(0);
    return true;
}

void sorterFrame()
{
    g_renderer->beginFrame();
    for (SpriteItem& s : g_sprites) {
        s.depth = s.position.z; // the view depth: the camera looks along +z from the origin
        g_renderer->addTranslucent(&s, c_farDistance, -1.0f);
    }
    g_renderer->drawTranslucent(g_view);
    g_renderer->endFrame();
    glFinish();
}

void referenceFrame()
{
    glUseProgram(g_program);
    Mat4 viewProjection;
    viewProjection.setProduct4x4(*g_view->getViewMatrix(), *g_view->getProjectionMatrix());
    glUniformMatrix4fv(g_viewProjection, 1, GL_FALSE, &viewProjection.m[0][0]);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_vertexBuffer);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (int m = 0; m < c_materials; ++m) {
        glBlendFunc(glBlend(c_blends[m][0]), glBlend(c_blends[m][1]));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g_quads[m].size() * sizeof(Vertex)), g_quads[m].data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(g_quads[m].size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glFinish();
}

void sorter(benchmark::State& state)
{
    for (auto _ : state)
        sorterFrame();
}

void reference(benchmark::State& state)
{
    for (auto _ : state)
        referenceFrame();
}

// In this order: the reference changes GL behind the device's back.
BENCHMARK(sorter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(3);
BENCHMARK(reference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(3);

// Pixels of the window's middle that differ from the clear colour after one frame.
int drawnPixels()
{
    std::vector<uint8_t> rgba(size_t(c_width) * c_height * 4);
    glReadPixels(0, 0, c_width, c_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int drawn = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        drawn += rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0;
    return drawn;
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path programs = writeSpritePrograms();
    if (programs.empty())
        std::fprintf(stderr, "the sprite programs could not be written\n");
    const bool ready = setUp();
    if (!programs.empty()) {
        std::filesystem::current_path(programs.parent_path());
        std::filesystem::remove_all(programs);
    }
    if (!ready)
        return 1;
    g_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
    sorterFrame();
    const int ours = drawnPixels();
    // The sorter runs first: the reference changes GL behind the device's back.
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    referenceFrame();
    const int peer = drawnPixels();
    reporter.printTimeRatio("5,000 sprites of 4 materials in runs, sorter / pre-sorted reference", "sorter",
                            "reference", "<= 2");
    std::printf("pixels drawn of %d: sorter %d, reference %d (the same on both sides)\n", c_width * c_height, ours,
                peer);
    std::printf("sprite programs: %s\n", g_renderer->getTranslucencySorter()->getSpriteShader(2) != nullptr
                                             ? "loaded"
                                             : "missing: corners placed on the CPU, fixed-function drawing");
    g_view->release();
    renderer = nullptr;
    g_renderer->release();
    g_window.reset();
    return ours > 0 && ours == peer ? 0 : 1;
}
