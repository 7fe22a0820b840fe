// 1,000 frames of clear and present through the OpenGL renderer beside the
// same loop written directly on SDL and GL, on the same window and context,
// with SDL's offscreen driver (Mesa's software rasterizer). Goal: the
// renderer's time at most 1.2 x the direct loop's.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchGL.h"
#include "BenchSupport.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/Video/PlatformVideo.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

constexpr int c_frames = 1000;
constexpr uint32_t c_colour = 0xff336699u;

RefPtr<SDLWindow> g_window;
IRendererImpl* g_renderer = nullptr;

bool setUp()
{
    g_renderer = halvo::bench::openGLRenderer("gl_frame", 800, 600, g_window);
    return g_renderer != nullptr;
}

void renderer(benchmark::State& state)
{
    for (auto _ : state) {
        for (int frame = 0; frame < c_frames; ++frame) {
            g_renderer->beginFrame();
            g_renderer->clear(CFTarget | CFDepth, c_colour, 1.0f, 0);
            g_renderer->endFrame();
            g_renderer->present();
        }
        glFinish();
    }
}

void direct(benchmark::State& state)
{
    auto* window =
        static_cast<SDL_Window*>(tovi::platform::getSdlWindow(static_cast<tovi::platform::NativeWindow*>(g_window->getHandle())));
    for (auto _ : state) {
        for (int frame = 0; frame < c_frames; ++frame) {
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
        }
        glFinish();
    }
}

BENCHMARK(renderer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    if (!setUp())
        return 1;
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    reporter.printTimeRatio("1,000 frames of clear + present, renderer / direct", "renderer", "direct", "<= 1.2");
    g_renderer->release();
    g_window.reset();
    return 0;
}
