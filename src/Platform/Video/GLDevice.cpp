#include "Platform/Video/GLDevice.h"
#include "Platform/Video/GLDeviceImpl.h"

#include <cstddef>

#include "Platform/Video/PlatformVideo.h"

namespace tovi::platform {

namespace {

// Fixed-function format codes: position kinds and the components after it.
constexpr uint32_t c_fvfPositionMask = 0xE;
constexpr uint32_t c_fvfXyz = 0x2;
constexpr uint32_t c_fvfXyzRhw = 0x4;
constexpr uint32_t c_fvfNormal = 0x10;
constexpr uint32_t c_fvfDiffuse = 0x40;

constexpr GLuint c_positionSlot = DAPosition;
constexpr GLuint c_colourSlot = DADiffuse;


VertexLayout layoutOf(uint32_t fvf)
{
    VertexLayout layout;
    uint32_t position = fvf & c_fvfPositionMask;
    uint32_t offset = 12;
    if (position == c_fvfXyzRhw) {
        layout.screenSpace = true;
        layout.positionFloats = 4;
        offset = 16;
    } else if (position > c_fvfXyz) {
        offset = 12 + 4 * ((position - c_fvfXyz) / 2); // blend weights follow the position
    }
    if (fvf & c_fvfNormal)
        offset += 12;
    if (fvf & c_fvfDiffuse)
        layout.diffuseOffset = int32_t(offset);
    return layout;
}

GLenum toGLPrimitive(int32_t primitive)
{
    switch (primitive) {
    case DPLineList: return GL_LINES;
    case DPLineStrip: return GL_LINE_STRIP;
    case DPTriangleList: return GL_TRIANGLES;
    case DPTriangleStrip: return GL_TRIANGLE_STRIP;
    case DPTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_POINTS;
    }
}

uint32_t verticesFor(int32_t primitive, uint32_t count)
{
    switch (primitive) {
    case DPLineList: return count * 2;
    case DPLineStrip: return count + 1;
    case DPTriangleList: return count * 3;
    case DPTriangleStrip:
    case DPTriangleFan: return count + 2;
    default: return count;
    }
}

} // namespace

std::string glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

GLDevice::~GLDevice()
{
    if (alive())
        setWindowDestroyHook(m_native, nullptr, nullptr);
    release();
}

void GLDevice::release()
{
    if (!alive())
        return;
    SDL_GL_MakeCurrent(m_window, m_context);
    releaseStates();
    if (m_streamBuffer != 0)
        glDeleteBuffers(1, &m_streamBuffer);
    if (m_vertexArray != 0)
        glDeleteVertexArrays(1, &m_vertexArray);
    m_streamBuffer = m_vertexArray = 0;
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
}

bool GLDevice::createObjects(std::string&)
{
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_streamBuffer);
    int32_t width = 0, height = 0;
    getBackBufferSize(width, height);
    setViewport(0, 0, width, height, 0.0f, 1.0f);
    initStates();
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
    limits.maxVertexUniformVectors = components / 4;
    glGetIntegerv(GL_MAX_SAMPLES, &limits.maxSamples);
    GLfloat range[2] = {0.0f, 0.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    limits.maxPointSize = range[1];
    limits.maxAnisotropy = 0.0f;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &limits.maxAnisotropy);
    return true;
}

void GLDevice::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ)
{
    if (!alive() || width <= 0 || height <= 0)
        return;
    int32_t drawableWidth = 0, drawableHeight = 0;
    getBackBufferSize(drawableWidth, drawableHeight);
    // GL counts rows from the bottom, the engine from the top.
    glViewport(x, drawableHeight - (y + height), width, height);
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
        glClearColor(float((colour >> 16) & 0xff) / 255.0f, float((colour >> 8) & 0xff) / 255.0f,
                     float(colour & 0xff) / 255.0f, float(colour >> 24) / 255.0f);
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

bool GLDevice::drawUserPrimitives(int32_t primitive, uint32_t primitiveCount, uint32_t fvf, uint32_t stride,
                                  const void* vertices)
{
    uint32_t vertexCount = verticesFor(primitive, primitiveCount);
    if (!alive() || vertices == nullptr || vertexCount == 0 || stride == 0)
        return false;
    auto found = m_layouts.find(fvf);
    if (found == m_layouts.end())
        found = m_layouts.emplace(fvf, layoutOf(fvf)).first;
    const VertexLayout& layout = found->second;
    if (!bindDrawProgram(fvf))
        return false;
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamBuffer);
    // Orphaning keeps the driver from waiting on the previous draw's copy.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(vertexCount) * stride), vertices, GL_STREAM_DRAW);
    glEnableVertexAttribArray(c_positionSlot);
    glVertexAttribPointer(c_positionSlot, layout.positionFloats, GL_FLOAT, GL_FALSE, GLsizei(stride), nullptr);
    if (layout.diffuseOffset >= 0) {
        glEnableVertexAttribArray(c_colourSlot);
        glVertexAttribPointer(c_colourSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(layout.diffuseOffset)));
    } else {
        glDisableVertexAttribArray(c_colourSlot);
        glVertexAttrib4f(c_colourSlot, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    glDrawArrays(toGLPrimitive(primitive), 0, GLsizei(vertexCount));
    return glGetError() == GL_NO_ERROR;
}

bool GLDevice::readPixel(int32_t x, int32_t y, uint32_t& argb)
{
    int32_t width = 0, height = 0;
    getBackBufferSize(width, height);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    uint8_t rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    argb = uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    return glGetError() == GL_NO_ERROR;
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
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + glText(GL_VERSION);
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    auto* device = new GLDevice(window, sdlWindow, context);
    if (!device->createObjects(error)) {
        delete device;
        return nullptr;
    }
    return device;
}

} // namespace tovi::platform
