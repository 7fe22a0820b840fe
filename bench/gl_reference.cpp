// The gate's frame-rate reference: as many triangles as the engine drew a
// frame, as one textured, depth-tested static mesh covering the window, one
// draw call a frame, for a number of frames. Prints "Reference FPS: <n>".
//
//     bench_gl_reference <width> <height> <triangles per frame> <frames>
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Positions are already in clip space. They run from -1 to 1, so uv runs from -4 to 4 and the
// texture repeats eight times each way under GL's default wrapping.
const char* c_vertex = "#version 330 core\n"
                       "layout(location = 0) in vec3 p;\n"
                       "out vec2 uv;\n"
                       "void main() { uv = p.xy * 4.0; gl_Position = vec4(p, 1.0); }\n";
const char* c_fragment = "#version 330 core\n"
                         "in vec2 uv;\n"
                         "uniform sampler2D t;\n"
                         "out vec4 colour;\n"
                         "void main() { colour = texture(t, uv); }\n";

// The null length array makes GL read up to the terminating zero, so the text must have one.
GLuint compile(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <width> <height> <triangles per frame> <frames>\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    // Text that is not a number reads as 0 and is raised to the minimum: two triangles, one whole
    // quad, and below one frame.
    const long triangles = std::max(2L, std::atol(argv[3]));
    const int frames = std::max(1, std::atoi(argv[4]));
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    // These apply to windows and contexts created afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("reference", 0, 0, width, height, SDL_WINDOW_OPENGL);
    // Creating the context also makes it current, which the GL calls below depend on.
    if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) {
        std::fprintf(stderr, "no GL 3.3 window: %s\n", SDL_GetError());
        return 1;
    }
    // No waiting for the display's refresh, which would otherwise cap the frame rate.
    SDL_GL_SetSwapInterval(0);

    // A grid of quads over the whole window, its depth rolling a little.
    const int side = std::max(1, int(std::ceil(std::sqrt(double(triangles) / 2.0))));
    std::vector<float> vertices;
    for (int z = 0; z <= side; ++z)
        for (int x = 0; x <= side; ++x) {
            const float fx = -1.0f + 2.0f * float(x) / float(side), fy = -1.0f + 2.0f * float(z) / float(side);
            // Depth stays between 0.3 and 0.7, so nothing is clipped and every triangle lies in
            // front of the cleared depth.
            vertices.insert(vertices.end(), {fx, fy, 0.5f + 0.2f * std::sin(fx * 3.0f) * std::cos(fy * 3.0f)});
        }
    std::vector<unsigned> indexes;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            // Vertices are stored row by row, side + 1 to a row. With side 1 the corners are 0, 1,
            // 2, 3 and the triangles 0 1 2 and 1 3 2, both wound the same way.
            const unsigned a = unsigned(z * (side + 1) + x), b = a + 1, c = a + unsigned(side + 1), d = c + 1;
            indexes.insert(indexes.end(), {a, b, c, b, d, c});
        }
    // The rounded-up grid can hold too many triangles. For 1,000 the side is 23, which gives
    // 1,058; the last 58, at the top of the window, are cut off.
    indexes.resize(std::min<size_t>(indexes.size(), size_t(triangles) * 3));

    GLuint vao, buffers[2], texture;
    glGenVertexArrays(1, &vao);
    // Bound first because it records the index buffer and the attribute layout set below; the core
    // profile does not draw without one.
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexes.size() * sizeof(unsigned)), indexes.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);

    std::vector<unsigned char> texels(64 * 64 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (i % 4 == 3) ? 255 : (unsigned char)((i * 37) & 255);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The minifying filter set next reads the smaller levels; without them the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, c_vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, c_fragment));
    glLinkProgram(program);
    // The sampler is never set: uniforms start at 0, which is the texture unit bound above.
    glUseProgram(program);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);

    // Started after the set-up calls, so building the mesh and compiling are not counted.
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        // Empties the event queue each frame; the events themselves are not needed.
        while (SDL_PollEvent(&event)) {
        }
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, GLsizei(indexes.size()), GL_UNSIGNED_INT, nullptr);
        SDL_GL_SwapWindow(window);
    }
    // Waits for the frames still queued, so that the time read next covers all of them.
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Reference FPS: %.2f (%d frames of %zu triangles in %.2f s)\n", frames / seconds, frames,
                indexes.size() / 3, seconds);
    SDL_Quit();
    return 0;
}
