/*
 * The OpenGL device's class, shared by the files that implement it (the
 * device itself, its buffers and draws, its states and programs). Only
 * Platform/Video includes this; everything else sees IGraphicsDevice.
 */
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>

#include "Platform/GraphicsDevice.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::platform {

// A driver string (GL_VERSION and the like); empty when the driver has none.
std::string glText(GLenum name);

// Where a format's position and diffuse colour lie in a vertex.
struct VertexLayout {
    bool screenSpace = false;
    GLint positionFloats = 3;
    int32_t diffuseOffset = -1;
};

class GLDevice final : public IGraphicsDevice {
public:
    GLDevice(NativeWindow* native, SDL_Window* window, SDL_GLContext context)
        : m_native(native), m_window(window), m_context(context)
    {
        setWindowDestroyHook(m_native, &GLDevice::onWindowDestroyed, this);
    }
    ~GLDevice() override;
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    bool createObjects(std::string& error);

    std::string getVersionText() override { return alive() ? glText(GL_VERSION) : std::string(); }
    std::string getVendorText() override { return alive() ? glText(GL_VENDOR) : std::string(); }
    std::string getRendererText() override { return alive() ? glText(GL_RENDERER) : std::string(); }
    bool getLimits(DeviceLimits& limits) override;
    bool setSwapInterval(int interval) override { return alive() && SDL_GL_SetSwapInterval(interval) == 0; }
    void getBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = height = 0;
        if (alive())
            SDL_GL_GetDrawableSize(m_window, &width, &height);
    }
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
    void clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    bool present() override
    {
        if (!alive())
            return false;
        SDL_GL_SwapWindow(m_window);
        return true;
    }
    bool drawUserPrimitives(int32_t primitive, uint32_t primitiveCount, uint32_t fvf, uint32_t stride,
                            const void* vertices) override;
    bool readPixel(int32_t x, int32_t y, uint32_t& argb) override;

    // Vertex and index buffers, vertex layouts and the draws from them go
    // here (implemented in a file of their own).

    // Device states, generated fixed-function programs and device programs
    // go here (implemented in a file of their own).

    // Binds the program a draw of vertices in format fvf needs; false when
    // there is none to bind.
    bool bindDrawProgram(uint32_t fvf);

private:
    // The context goes with the window: a device whose window was
    // destroyed first answers like one without operations.
    static void onWindowDestroyed(void* user) { static_cast<GLDevice*>(user)->release(); }
    void release();
    bool alive() const { return m_context != nullptr; }

    NativeWindow* m_native;
    SDL_Window* m_window;
    SDL_GLContext m_context;
    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    GLuint m_streamBuffer = 0;
    GLint m_screenSpaceUniform = -1;
    GLint m_viewportUniform = -1;
    int32_t m_viewport[4] = {0, 0, 1, 1};
    std::map<uint32_t, VertexLayout> m_layouts;
};

} // namespace tovi::platform
