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
#include <vector>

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
    uint32_t createBuffer(uint32_t kind, uint32_t bytes, bool dynamic) override;
    void releaseBuffer(uint32_t buffer) override;
    void* lockBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    bool unlockBuffer(uint32_t buffer) override;
    void setVertexLayout(const DeviceVertexLayout& layout) override;
    void setStreamSource(uint32_t buffer, uint32_t stride) override;
    void setIndices(uint32_t buffer, uint32_t indexSize, int32_t baseVertex) override;
    bool drawPrimitives(int32_t primitive, uint32_t firstVertex, uint32_t primitiveCount) override;
    bool drawIndexedPrimitives(int32_t primitive, uint32_t minIndex, uint32_t vertexCount, uint32_t firstIndex,
                               uint32_t primitiveCount) override;

private:
    struct GLBufferObject {
        GLuint name = 0;
        uint32_t size = 0;
        bool dynamic = false;
        uint32_t locks = 0; // the first one maps the buffer
        // Locks taken while the buffer was mapped already: written here and
        // sent when the last lock ends.
        struct Staged {
            uint32_t offset = 0;
            std::vector<uint8_t> bytes;
        };
        std::vector<Staged> staged;
    };
    GLBufferObject* findBuffer(uint32_t handle);
    // Sets up the block vertex array for the bound stream, indices and
    // layout, binds the program and its viewport uniforms.
    bool prepareBlockDraw();

    std::map<uint32_t, GLBufferObject> m_buffers;
    uint32_t m_nextBuffer = 1;
    DeviceVertexLayout m_blockLayout;
    bool m_haveBlockLayout = false;
    uint32_t m_vertexSource = 0;
    uint32_t m_vertexSourceStride = 0;
    uint32_t m_indexSource = 0;
    uint32_t m_indexSize = 2;
    int32_t m_baseVertex = 0;
    GLuint m_blockVertexArray = 0;
    bool m_blockArrayValid = false; // the array matches the three below
    GLuint m_arrayBuffer = 0;
    uint32_t m_arrayStride = 0;
    DeviceVertexLayout m_arrayLayout;
    GLuint m_arrayIndexBuffer = 0;

public:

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
