// 100,000 draws of two small triangles through the render states and the
// OpenGL renderer, changing the cull mode, the blend factors and stage 0's
// colour operation at every draw, beside the same draws written directly in
// GL (two hand-written programs for the two stage operations, the same
// orphaned vertex upload). Again with the same states set before every
// draw: the states' cache sends nothing, the direct loop calls nothing
// (and once more with the direct loop giving its vertex attributes at every
// draw, as the device's user-primitive draw does, to show that path's share).
// SDL's offscreen driver (Mesa's software rasterizer). Goals: changing
// states at most 1.5 x the direct loop's time, repeated states at most 1.1 x.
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
#include "Engine/Rend/States.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/Video/PlatformVideo.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;

namespace {

constexpr int c_draws = 100000;
constexpr uint32_t c_format = 0x4 | 0x40; // pre-transformed position, diffuse

struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};

// Two clockwise triangles of a 6 x 6 pixel square.
const Vertex c_quad[6] = {
    {100, 106, 0.5f, 1, 0xff2040ffu}, {100, 100, 0.5f, 1, 0xff2040ffu}, {106, 106, 0.5f, 1, 0xff2040ffu},
    {106, 106, 0.5f, 1, 0xff2040ffu}, {100, 100, 0.5f, 1, 0xff2040ffu}, {106, 100, 0.5f, 1, 0xff2040ffu},
};

RefPtr<SDLWindow> g_window;
IRendererImpl* g_renderer = nullptr;
GLuint g_programs[2] = {};
GLint g_viewport[2] = {-1, -1};
GLuint g_vertexArray = 0;
GLuint g_buffer = 0;

const char* const c_vertexSource = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 4) in vec4 a_diffuse;
uniform vec4 u_viewport;
out vec4 v_diffuse;
void main()
{
    vec2 ndc = vec2((a_position.x - u_viewport.x) / u_viewport.z * 2.0 - 1.0,
                    1.0 - (a_position.y - u_viewport.y) / u_viewport.w * 2.0);
    gl_Position = vec4(ndc, a_position.z * 2.0 - 1.0, 1.0);
    v_diffuse = a_diffuse.bgra;
}
)";
const char* const c_modulateSource = R"(#version 330 core
in vec4 v_diffuse;
out vec4 o_colour;
void main() { o_colour = v_diffuse; }
)";
const char* const c_factorSource = R"(#version 330 core
in vec4 v_diffuse;
uniform vec4 u_factor;
out vec4 o_colour;
void main() { o_colour = u_factor; }
)";

GLuint link(const char* fragment) { return halvo::bench::linkProgram(c_vertexSource, fragment); }

bool setUp()
{
    g_renderer = halvo::bench::openGLRenderer("render_states", 800, 600, g_window);
    if (g_renderer == nullptr)
        return false;
    States::bindDevice();
    States::setDepthBufferMode(0);
    States::setAlphaBlendEnable(true);
    States::setTextureFactor(0xff80ff80u);

    g_programs[0] = link(c_modulateSource);
    g_programs[1] = link(c_factorSource);
    for (int i = 0; i < 2; ++i) {
        glUseProgram(g_programs[i]);
        g_viewport[i] = glGetUniformLocation(g_programs[i], "u_viewport");
        glUniform4f(g_viewport[i], 0.0f, 0.0f, 800.0f, 600.0f);
    }
    glUniform4f(glGetUniformLocation(g_programs[1], "u_factor"), 0.5f, 1.0f, 0.5f, 1.0f);
    glGenVertexArrays(1, &g_vertexArray);
    glGenBuffers(1, &g_buffer);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(16));
    glUseProgram(0);
    return true;
}

void states(benchmark::State& state)
{
    const bool changing = state.range(0) != 0;
    g_renderer->beginFrame();
    for (auto _ : state) {
        for (int draw = 0; draw < c_draws; ++draw) {
            const int odd = changing ? draw & 1 : 0;
            States::setCullMode(odd ? 1 : 3);
            States::setBlendMode(odd ? 5 : 2, odd ? 6 : 1);
            States::setColorCombine(0, odd ? 2 : 4, odd ? 3 : 2, 0);
            g_renderer->drawPrimitiveUser(PTTriangleList, 2, c_format, c_quad);
        }
        glFinish();
    }
    g_renderer->endFrame();
}

void direct(benchmark::State& state)
{
    // 1: changing states; 0: none; 2: none, but the vertex attributes given
    // again at every draw, as the device's user-primitive path does today.
    const bool changing = state.range(0) == 1;
    const bool respecify = state.range(0) == 2;
    // What the states left set: blending on, no depth test; the direct
    // loop starts from the first draw's state and owns its vertex array.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glUseProgram(g_programs[0]);
    for (auto _ : state) {
        for (int draw = 0; draw < c_draws; ++draw) {
            if (changing) {
                const int odd = draw & 1;
                if (odd) {
                    glDisable(GL_CULL_FACE);
                } else {
                    glEnable(GL_CULL_FACE);
                    glCullFace(GL_BACK);
                }
                glBlendFunc(odd ? GL_SRC_ALPHA : GL_ONE, odd ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
                glUseProgram(g_programs[odd]);
            }
            glBufferData(GL_ARRAY_BUFFER, sizeof c_quad, c_quad, GL_STREAM_DRAW);
            if (respecify) {
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
                glEnableVertexAttribArray(4);
                glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(16));
            }
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glFinish();
    }
    glUseProgram(0);
}

// The states run first: the direct loop changes GL behind the device's back.
BENCHMARK(states)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(direct)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace

// The colour at the quad's centre, for the check that both sides draw.
uint32_t quadPixel()
{
    uint8_t rgba[4] = {};
    glFinish();
    glReadPixels(103, 600 - 1 - 103, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// The states' side draws the quad's diffuse colour with the modulate stage.
uint32_t statesQuad()
{
    g_renderer->beginFrame();
    g_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
    States::setCullMode(3);
    States::setBlendMode(2, 1);
    States::setColorCombine(0, 4, 2, 0);
    g_renderer->drawPrimitiveUser(PTTriangleList, 2, c_format, c_quad);
    g_renderer->endFrame();
    return quadPixel();
}

// The direct side the same way (afterwards: it changes GL behind the device).
uint32_t directQuad()
{
    g_renderer->clear(CFTarget, 0xff000000u, 1.0f, 0);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindVertexArray(g_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glUseProgram(g_programs[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof c_quad, c_quad, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glUseProgram(0);
    return quadPixel();
}

int main(int argc, char** argv)
{
    if (!setUp())
        return 1;
    const uint32_t ours = statesQuad();
    halvo::bench::RatioReporter reporter;
    halvo::bench::runAll(argc, argv, reporter);
    reporter.printTimeRatio("100,000 draws changing cull, blend and stage op, states / direct", "states/1", "direct/1",
                            "<= 1.5");
    reporter.printTimeRatio("100,000 draws with repeated identical states, states / direct", "states/0", "direct/0",
                            "<= 1.1");
    reporter.printTimeRatio("the same, direct giving its vertex attributes at every draw", "states/0", "direct/2",
                            "none, it shows the draw path's share");
    const uint32_t direct = directQuad();
    std::printf("quad centre: states %06x, direct %06x (both should be 2040ff)\n", ours, direct);
    const bool drawn = ours == 0x2040ffu && direct == ours;
    renderer = nullptr;
    g_renderer->release();
    g_window.reset();
    return drawn ? 0 : 1;
}
