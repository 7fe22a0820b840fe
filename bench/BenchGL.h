/*
 * What the OpenGL benchmarks share: a window on SDL's offscreen driver with
 * the GL renderer on it, and the shader compile and link of their
 * hand-written peers.
 */
#pragma once

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/RendPCOpenGL/GLRenderer.h"
#include "Engine/RendWin32/SDLWindow.h"
#include "Platform/Video/PlatformVideo.h"

namespace halvo::bench {

// Opens the window and the renderer on it, installed as the renderer
// singleton before its init (the translucency sorter asks for it there);
// null, with a line on standard error, when there is no video.
inline tovi::kov2::rend::GLRenderer* openGLRenderer(const char* title, int width, int height,
                                                    tovi::kov2::RefPtr<tovi::kov2::rend::SDLWindow>& window)
{
    using namespace tovi::kov2::rend;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    if (!tovi::platform::startVideo(error)) {
        std::fprintf(stderr, "no video: %s\n", error.c_str());
        return nullptr;
    }
    window.reset(new SDLWindow());
    if (!window->open(title, width, height, false, false, -1))
        return nullptr;
    auto* opened = static_cast<GLRenderer*>(
        static_cast<IRendererImpl*>(tovi::kov2::createClassInstance<GLRenderer>(IRendererImpl::c_iid, nullptr)));
    DisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = 32;
    mode.flags = c_displayModeWindowed;
    renderer = opened;
    if (!opened->init(&mode, window.get()))
        return nullptr;
    return opened;
}

inline GLuint compileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

inline GLuint linkProgram(const char* vertex, const char* fragment)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, compileShader(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compileShader(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    return program;
}

} // namespace halvo::bench
