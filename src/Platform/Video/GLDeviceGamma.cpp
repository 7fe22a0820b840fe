// The gamma step over a finished frame: the window's back buffer is copied
// into a texture and drawn back through a power curve. It runs between the
// frame's last draw and its screenshot and present, so both see the stepped
// picture. Every GL state it changes comes back as it was: the engine's
// state cache never learns of the step.
#include <cmath>
#include <string>

#include "Platform/Video/GLDeviceImpl.h"

namespace tovi::platform {

namespace {
namespace glDeviceGammaLocal {

// One triangle over the whole window, its corners from the vertex index.
constexpr const char* c_vertexSource = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// Texel for pixel: the copy has the window's size.
constexpr const char* c_fragmentSource = R"(#version 330 core
uniform sampler2D u_frame;
uniform float u_power;
out vec4 o_colour;
void main()
{
    vec4 colour = texelFetch(u_frame, ivec2(gl_FragCoord.xy), 0);
    o_colour = vec4(pow(colour.rgb, vec3(u_power)), colour.a);
}
)";

// The capabilities the step turns off, restored afterwards.
constexpr GLenum c_capabilities[] = {GL_BLEND,        GL_DEPTH_TEST,          GL_CULL_FACE,
                                     GL_SCISSOR_TEST, GL_STENCIL_TEST,        GL_POLYGON_OFFSET_FILL,
                                     GL_FRAMEBUFFER_SRGB, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_RASTERIZER_DISCARD};
constexpr size_t c_capabilityCount = sizeof(c_capabilities) / sizeof(c_capabilities[0]);

// What the step changes, as GL had it.
struct SavedState {
    GLint drawFramebuffer = 0, readFramebuffer = 0, readBuffer = GL_BACK;
    GLint activeTexture = GL_TEXTURE0, texture = 0, sampler = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean enabled[c_capabilityCount] = {};
};

SavedState saveState()
{
    SavedState s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &s.sampler);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask);
    for (size_t i = 0; i < c_capabilityCount; ++i)
        s.enabled[i] = glIsEnabled(c_capabilities[i]);
    // The read buffer belongs to the framebuffer bound for reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &s.readBuffer);
    return s;
}

void restoreState(const SavedState& s)
{
    glReadBuffer(GLenum(s.readBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(s.readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(s.drawFramebuffer));
    glBindSampler(0, GLuint(s.sampler));
    glBindTexture(GL_TEXTURE_2D, GLuint(s.texture));
    glActiveTexture(GLenum(s.activeTexture));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(s.polygonMode[0]));
    glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    for (size_t i = 0; i < c_capabilityCount; ++i)
        (s.enabled[i] ? glEnable : glDisable)(c_capabilities[i]);
}

} // namespace glDeviceGammaLocal
} // namespace

using namespace glDeviceGammaLocal;

bool GLDevice::prepareGamma(int32_t width, int32_t height)
{
    if (m_gammaProgram == 0) {
        std::string log;
        GLuint vertex = glDevicePrograms::compileStage(GL_VERTEX_SHADER, c_vertexSource, log);
        GLuint fragment = vertex != 0 ? glDevicePrograms::compileStage(GL_FRAGMENT_SHADER, c_fragmentSource, log) : 0;
        m_gammaProgram = fragment != 0 ? glDevicePrograms::linkStages(vertex, fragment, log) : 0;
        if (vertex != 0)
            glDeleteShader(vertex);
        if (fragment != 0)
            glDeleteShader(fragment);
        if (m_gammaProgram == 0)
            return false;
        m_gammaPower = glGetUniformLocation(m_gammaProgram, "u_power");
        glUseProgram(m_gammaProgram);
        glUniform1i(glGetUniformLocation(m_gammaProgram, "u_frame"), 0);
        glGenVertexArrays(1, &m_gammaArray);
        glGenTextures(1, &m_gammaTexture);
    }
    glBindTexture(GL_TEXTURE_2D, m_gammaTexture);
    if (width != m_gammaWidth || height != m_gammaHeight) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // One level, read texel for texel: complete without mip maps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        m_gammaWidth = width;
        m_gammaHeight = height;
    }
    return true;
}

bool GLDevice::applyGamma(float gamma)
{
    if (!alive() || !std::isfinite(gamma) || gamma <= 0.0f)
        return false;
    if (gamma == 1.0f)
        return true;
    int32_t width = 0, height = 0;
    getBackBufferSize(width, height);
    if (width <= 0 || height <= 0)
        return false;
    const SavedState saved = saveState();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindSampler(0, 0);
    const bool ready = prepareGamma(width, height);
    if (ready) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        for (GLenum capability : c_capabilities)
            glDisable(capability);
        glViewport(0, 0, width, height);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(m_gammaProgram);
        glUniform1f(m_gammaPower, 1.0f / gamma);
        glBindVertexArray(m_gammaArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // The device's own bindings, as its caches hold them.
    glBindVertexArray(m_boundVertexArray);
    glUseProgram(m_boundProgram);
    restoreState(saved);
    return ready;
}

void GLDevice::releaseGamma()
{
    if (m_gammaProgram != 0)
        glDeleteProgram(m_gammaProgram);
    if (m_gammaTexture != 0)
        glDeleteTextures(1, &m_gammaTexture);
    if (m_gammaArray != 0)
        glDeleteVertexArrays(1, &m_gammaArray);
    m_gammaProgram = m_gammaTexture = m_gammaArray = 0;
    m_gammaPower = -1;
    m_gammaWidth = m_gammaHeight = 0;
}

} // namespace tovi::platform
