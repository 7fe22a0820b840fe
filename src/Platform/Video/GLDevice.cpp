/*
 * Runs an OpenGL context on an SDL window: setup, limits, viewport, clearing, presenting and
 * occlusion queries. createGLDevice() makes the context and checks its version before
 * createObjects() builds the GL objects; release() takes them down again in front of the context.
 * Limits, viewport, clearing, presenting and queries test alive() before they touch GL. GL acts on
 * the calling thread's current context, so calls belong on the thread where it is current.
 */
#include "Platform/Video/GLDevice.h"
#include "Platform/Video/GLDeviceImpl.h"

#include <cstddef>
#include <string>

#include "Platform/Video/PlatformVideo.h"

namespace tovi::platform {

std::string glText(GLenum name)
{
    // Null on failure, which a std::string can't be built from, so it becomes empty text.
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

GLDevice::~GLDevice()
{
    // Cleared while the device still exists, so the window keeps no callback for a deleted object.
    if (alive())
        setWindowDestroyHook(m_native, nullptr, nullptr);
    release();
}

void GLDevice::release()
{
    if (!alive())
        return;
    // GL names can only be deleted with their context current, so it is made current first and
    // deleted last.
    SDL_GL_MakeCurrent(m_window, m_context);
    releaseOcclusionQueries();
    releaseTextures();
    releasePrograms();
    releaseStates();
    releaseGamma();
    if (m_streamFence != nullptr)
        glDeleteSync(m_streamFence);
    m_streamFence = nullptr;
    if (m_streamBuffer != 0)
        glDeleteBuffers(1, &m_streamBuffer);
    if (m_vertexArray != 0)
        glDeleteVertexArrays(1, &m_vertexArray);
    m_streamBuffer = m_vertexArray = 0;
    // These record what is bound and switched on in the context, so they are reset along with it.
    m_boundVertexArray = m_boundArrayBuffer = 0;
    m_blockArraysOn = m_userArraysOn = m_attributeValuesSet = 0;
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
}

bool GLDevice::createObjects(std::string&)
{
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_streamBuffer);
    bindArrayBuffer(m_streamBuffer);
    // A null pointer reserves the storage without filling it; the call acts on the buffer bound
    // just above.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_streamCapacity), nullptr, GL_STREAM_DRAW);
    int32_t width = 0, height = 0;
    getBackBufferSize(width, height);
    setViewport(0, 0, width, height, 0.0f, 1.0f);
    initStates();
    const std::string renderer = glText(GL_RENDERER);
    // Both names belong to Mesa's renderers that draw on the CPU.
    m_softwareRasterizer =
        renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    return true;
}

bool GLDevice::getLimits(DeviceLimits& limits)
{
    if (!alive())
        return false;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limits.max3DTextureSize);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &limits.maxCubeMapSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &limits.maxTextureUnits);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limits.maxVertexAttributes);
    GLint components = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &components);
    // GL counts single components and a vector has four: 4096 components are 1024 vectors.
    limits.maxVertexUniformVectors = components / 4;
    glGetIntegerv(GL_MAX_SAMPLES, &limits.maxSamples);
    GLfloat range[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    limits.maxPointSize = range[1];
    // Stays 0 when the driver has no anisotropic filtering.
    limits.maxAnisotropy = 0.0f;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &limits.maxAnisotropy);
    return true;
}

// In a window 600 rows high, y 100 with height 200 goes to GL as 600 - (100 + 200) = 300.
// m_viewport keeps the engine's own y. An empty size is ignored and the former viewport stays.
void GLDevice::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ)
{
    if (!alive() || width <= 0 || height <= 0)
        return;
    int32_t drawableWidth = 0, drawableHeight = 0;
    getBackBufferSize(drawableWidth, drawableHeight);
    // GL counts the window's rows from the bottom, the engine from the top;
    // a target is drawn turned over (targetFlip), so its rows count as the engine's.
    glViewport(x, m_targetHeight != 0 ? y : drawableHeight - (y + height), width, height);
    glDepthRange(minZ, maxZ);
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void GLDevice::clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil)
{
    if (!alive())
        return;
    GLbitfield mask = 0;
    if (flags & DCTarget) {
        // The colour is packed as ARGB: 0x80FF0000 gives red 1.0, green and blue 0, and alpha
        // 128/255, about 0.5.
        glClearColor(float((colour >> 16) & 0xff) / 255.0f, float((colour >> 8) & 0xff) / 255.0f,
                     float(colour & 0xff) / 255.0f, float(colour >> 24) / 255.0f);
        // glClear obeys the write masks, so each cleared part has its mask opened first;
        // restoreWriteMasks() follows at the end.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & DCZBuffer) {
        glClearDepth(depth);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & DCStencil) {
        glClearStencil(GLint(stencil));
        glStencilMask(0xffffffffu);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // The engine clears the whole target, not only the viewport.
    glDisable(GL_SCISSOR_TEST);
    if (mask != 0)
        glClear(mask);
    restoreWriteMasks();
}

bool GLDevice::present()
{
    if (!alive())
        return false;
    // Draws don't ask the driver (a query can wait for the pipeline): the
    // frame's errors are collected here, once.
    bool clean = true;
    // Each call hands out one recorded error, so several may be pending; the limit of 16 ends the
    // loop if errors keep coming. The frame is swapped even then, and false only reports them.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
        clean = false;
    fenceStream();
    SDL_GL_SwapWindow(m_window);
    m_drawsSinceFlush = 0;
    return clean;
}

bool GLDevice::readPixel(int32_t x, int32_t y, uint32_t& argb)
{
    return readRectangle(true, x, y, 1, 1, &argb, 4);
}

IGraphicsDevice* createGLDevice(NativeWindow* window, std::string& error)
{
    auto* sdlWindow = static_cast<SDL_Window*>(getSdlWindow(window));
    if (sdlWindow == nullptr) {
        error = "no window";
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (context == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // epoxy gives the version as ten times the major number plus the minor, so 33 is 3.3. It needs
    // a current context, which creating one has just provided. No device owns the context yet, so
    // this path deletes it by hand.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + glText(GL_VERSION);
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    auto* device = new GLDevice(window, sdlWindow, context);
    if (!device->createObjects(error)) {
        // The device holds the context by now, so its destructor frees it through release().
        delete device;
        return nullptr;
    }
    return device;
}

// ---- occlusion queries ----

uint32_t GLDevice::createOcclusionQuery()
{
    if (!alive())
        return 0;
    OcclusionQuery query;
    glGenQueries(1, &query.name);
    if (query.name == 0)
        return 0;
    // Callers hold this number and not the GL name, so a handle kept after its release finds
    // nothing in the map.
    const uint32_t handle = m_nextQuery++;
    m_queries[handle] = query;
    return handle;
}

// A query still counting is ended before its name is deleted, and m_activeQuery is cleared so that
// another can begin. An unknown handle is ignored.
void GLDevice::releaseOcclusionQuery(uint32_t query)
{
    auto it = m_queries.find(query);
    if (it == m_queries.end())
        return;
    if (alive()) {
        if (m_activeQuery == query)
            glEndQuery(GL_SAMPLES_PASSED);
        glDeleteQueries(1, &it->second.name);
    }
    if (m_activeQuery == query)
        m_activeQuery = 0;
    m_queries.erase(it);
}

// Runs inside release(), which has made the context current, and so does not test alive() itself.
void GLDevice::releaseOcclusionQueries()
{
    if (m_activeQuery != 0)
        glEndQuery(GL_SAMPLES_PASSED);
    m_activeQuery = 0;
    for (auto& entry : m_queries)
        glDeleteQueries(1, &entry.second.name);
    m_queries.clear();
}

// GL counts samples for one query at a time, so a second begin is refused until the first ends.
// Clearing ended hides the former result meanwhile.
bool GLDevice::beginOcclusionQuery(uint32_t query)
{
    auto it = m_queries.find(query);
    if (!alive() || it == m_queries.end() || m_activeQuery != 0)
        return false;
    glBeginQuery(GL_SAMPLES_PASSED, it->second.name);
    it->second.ended = false;
    m_activeQuery = query;
    return true;
}

bool GLDevice::endOcclusionQuery(uint32_t query)
{
    auto it = m_queries.find(query);
    if (!alive() || it == m_queries.end() || m_activeQuery != query)
        return false;
    glEndQuery(GL_SAMPLES_PASSED);
    it->second.ended = true;
    m_activeQuery = 0;
    return true;
}

// Does not wait for the GPU: false can mean that the count is still on its way, so ask again
// later. samples is written only on true.
bool GLDevice::getOcclusionQueryResult(uint32_t query, uint32_t& samples)
{
    auto it = m_queries.find(query);
    if (!alive() || it == m_queries.end() || !it->second.ended)
        return false;
    GLuint available = 0;
    // Asking for the result before it is available would stall until the pipeline catches up.
    glGetQueryObjectuiv(it->second.name, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == 0)
        return false;
    GLuint count = 0;
    glGetQueryObjectuiv(it->second.name, GL_QUERY_RESULT, &count);
    samples = count;
    return true;
}

} // namespace tovi::platform
