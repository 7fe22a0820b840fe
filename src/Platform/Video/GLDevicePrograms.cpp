/*
 * Turns shader source handed in by the engine into GL shader objects kept under numeric handles,
 * and links them into whole programs only when a draw needs them. Creation compiles a stage and
 * links it once alone as a test; binding looks up the selected vertex and pixel handles, fills a
 * missing half with generated fixed-function source and caches the linked result in
 * m_programPairs. Releasing a handle also drops the cached pairs built on it. m_boundProgram
 * mirrors GL's current program throughout, so whatever deletes or switches a program must keep it
 * in step.
 */
#include <cstring>
#include <string>

#include "Platform/Platform.h"
#include "Platform/Video/GLDeviceImpl.h"

namespace tovi::platform {

namespace glDevicePrograms {

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    // GL's reported length includes the terminating NUL, so that goes first, then trailing
    // newlines; callers can then test for an empty log and add their own line end.
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

std::string programLog(GLuint program)
{
    // Program logs have their own GL queries; the trimming matches shaderLog, and a length of 0
    // gives an empty string.
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// A compiled shader object, or 0 with the compiler's log.
GLuint compileStage(GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // With an explicit length GL takes exactly this many bytes and does not stop at a NUL inside
    // the source.
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        // The log belongs to the shader object, so it has to be read before the deletion below. It
        // is written only on failure, and the fallback text keeps it from being empty then.
        log = shaderLog(shader);
        if (log.empty())
            log = "the program does not compile";
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A linked program of the two stages, or 0 with the linker's log.
GLuint linkStages(GLuint vertex, GLuint fragment, std::string& log)
{
    GLuint program = glCreateProgram();
    // A stage of 0 is left out, which lets createProgram link one stage alone.
    if (vertex != 0)
        glAttachShader(program, vertex);
    if (fragment != 0)
        glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // The linked program keeps its executable after detaching. Left attached, a shader deleted
    // later would live on until the program went too.
    if (vertex != 0)
        glDetachShader(program, vertex);
    if (fragment != 0)
        glDetachShader(program, fragment);
    if (ok == 0) {
        log = programLog(program);
        if (log.empty())
            log = "the program does not link";
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace glDevicePrograms

uint32_t GLDevice::createVertexProgram(const std::string& source, std::string& log)
{
    return createProgram(true, source, log);
}

uint32_t GLDevice::createPixelProgram(const std::string& source, std::string& log)
{
    return createProgram(false, source, log);
}

uint32_t GLDevice::createProgram(bool vertex, const std::string& source, std::string& log)
{
    // On success the log stays empty; each refusal returns 0 with some text in it.
    log.clear();
    if (!alive()) {
        log = "no device";
        return 0;
    }
    // A vertex program's main runs inside the device's, which turns y over
    // while a target is bound.
    GLuint shader = glDevicePrograms::compileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                                   vertex ? wrapVertexProgram(source) : source, log);
    if (shader == 0)
        return 0;
    // Linked alone once, so that what only the linker finds (a missing
    // main, say) refuses the program now rather than at its first draw.
    GLuint trial = glDevicePrograms::linkStages(vertex ? shader : 0, vertex ? 0 : shader, log);
    if (trial == 0) {
        glDeleteShader(shader);
        return 0;
    }
    // Only the shader object is kept: the program used for drawing depends on the other half and
    // is linked in bindEngineProgram.
    glDeleteProgram(trial);
    // Odd handles: a vertex format code has bit 0 clear, so the two never meet.
    const uint32_t handle = m_nextProgram;
    m_nextProgram += 2;
    // Whether the program sets a point size is judged by a text search of the source as given, not
    // of the wrapped one. bindEngineProgram uses the answer to choose between the program's size
    // and glPointSize.
    m_programs[handle] = EngineProgram{shader, vertex, vertex && source.find("gl_PointSize") != std::string::npos};
    return handle;
}

void GLDevice::releaseProgram(uint32_t handle)
{
    // Unknown handles, 0 and already released ones among them, are ignored.
    auto found = m_programs.find(handle);
    if (found == m_programs.end())
        return;
    if (alive()) {
        // A program can sit in several pairs: releasing 5 drops both 5 with 7 and 5 with the
        // fixed-function half 0.
        for (auto it = m_programPairs.begin(); it != m_programPairs.end();) {
            if (it->second.vertexProgram != handle && it->second.pixelProgram != handle) {
                ++it;
                continue;
            }
            if (it->second.uniforms.program != 0) {
                // GL may give a deleted name to a later program; a stale value here would make
                // that program look current and skip its glUseProgram.
                if (m_boundProgram == it->second.uniforms.program)
                    m_boundProgram = 0;
                glDeleteProgram(it->second.uniforms.program);
            }
            it = m_programPairs.erase(it);
        }
        glDeleteShader(found->second.shader);
    }
    if (m_vertexShaderHandle == handle)
        m_vertexShaderHandle = 0;
    if (m_pixelShaderHandle == handle)
        m_pixelShaderHandle = 0;
    m_programs.erase(found);
}

void GLDevice::releasePrograms()
{
    // GL is called without asking alive(), so the context must still be current here.
    for (auto& entry : m_programPairs)
        if (entry.second.uniforms.program != 0)
            glDeleteProgram(entry.second.uniforms.program);
    m_programPairs.clear();
    for (auto& entry : m_programs)
        glDeleteShader(entry.second.shader);
    m_programs.clear();
    m_boundProgram = 0;
}

bool GLDevice::engineProgramBound() const
{
    // A nonzero handle is not enough, as vertex format codes arrive in the same variable; only
    // handles found in m_programs count.
    return (m_vertexShaderHandle != 0 && m_programs.count(m_vertexShaderHandle) != 0) ||
           (m_pixelShaderHandle != 0 && m_programs.count(m_pixelShaderHandle) != 0);
}

bool GLDevice::bindEngineProgram(uint32_t fvf, bool points)
{
    auto vertex = m_programs.find(m_vertexShaderHandle);
    auto pixel = m_programs.find(m_pixelShaderHandle);
    // A handle of the wrong kind counts as 0, so a pixel program set as vertex shader leaves that
    // half to the fixed-function code.
    const uint32_t vertexProgram = vertex != m_programs.end() && vertex->second.vertex ? vertex->first : 0;
    const uint32_t pixelProgram = pixel != m_programs.end() && !pixel->second.vertex ? pixel->first : 0;
    // The fixed-function part of a pair follows the states; its outputs
    // are smoothly interpolated, as a program's are unless it says otherwise.
    FixedFunctionKey fixed;
    if (vertexProgram == 0 || pixelProgram == 0) {
        fixed = buildFixedFunctionKey(m_states, fvf, points);
        fixed.flatShade = 0;
        if (pixelProgram != 0)
            passEveryStageCoordinates(fixed, m_states);
    }
    // The key is raw bytes: vertex handle at 0 to 3, pixel handle at 4 to 7, the fixed-function
    // key from 8 on. Equality is bytewise, so every byte of FixedFunctionKey matters.
    std::string key(2 * sizeof(uint32_t) + sizeof fixed, '\0');
    std::memcpy(&key[0], &vertexProgram, sizeof vertexProgram);
    std::memcpy(&key[sizeof vertexProgram], &pixelProgram, sizeof pixelProgram);
    std::memcpy(&key[2 * sizeof(uint32_t)], &fixed, sizeof fixed);
    auto found = m_programPairs.find(key);
    if (found == m_programPairs.end()) {
        LinkedPair pair;
        pair.vertexProgram = vertexProgram;
        pair.pixelProgram = pixelProgram;
        std::string vertexSource, fragmentSource, log;
        if (vertexProgram == 0 || pixelProgram == 0)
            generateFixedFunctionSource(fixed, vertexSource, fragmentSource);
        GLuint vertexShader = vertexProgram != 0 ? vertex->second.shader
                                                 : glDevicePrograms::compileStage(GL_VERTEX_SHADER, vertexSource, log);
        GLuint fragmentShader =
            pixelProgram != 0 ? pixel->second.shader
                              : glDevicePrograms::compileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
        if (vertexShader != 0 && fragmentShader != 0)
            pair.uniforms.program = glDevicePrograms::linkStages(vertexShader, fragmentShader, log);
        // Generated shaders belong to this call and go once linked; loaded ones belong to
        // m_programs and serve other pairs.
        if (vertexProgram == 0 && vertexShader != 0)
            glDeleteShader(vertexShader);
        if (pixelProgram == 0 && fragmentShader != 0)
            glDeleteShader(fragmentShader);
        // A pair that does not link keeps program 0 and is not tried again.
        if (pair.uniforms.program == 0) {
            debuggerOutput(("GL program pair does not link: " + log + "\n").c_str());
        } else {
            // This also makes the new program current and updates m_boundProgram, so the switch
            // further down is skipped on first use.
            findUniforms(pair.uniforms);
            pair.vertexConstants = glGetUniformLocation(pair.uniforms.program, "c");
            pair.pixelConstants = glGetUniformLocation(pair.uniforms.program, "pc");
        }
        found = m_programPairs.emplace(std::move(key), pair).first;
    }
    LinkedPair& pair = found->second;
    if (pair.uniforms.program == 0)
        return false;
    // A loaded vertex program that sets no size leaves its points at the render state's.
    useProgramPointSize(vertexProgram == 0 || vertex->second.setsPointSize);
    if (m_boundProgram != pair.uniforms.program) {
        glUseProgram(pair.uniforms.program);
        m_boundProgram = pair.uniforms.program;
    }
    // The fixed-function part's uniforms are set whichever half it is:
    // locations a pair lacks are -1, which GL ignores.
    if (pair.uniforms.uploaded != m_uniformVersion)
        uploadUniforms(pair.uniforms);
    // Uniform values live in each program, so each pair remembers the version it last received.
    // Vertex and pixel constants share one counter, and a change to either sends both.
    if (pair.constantsSeen != m_programConstantVersion) {
        if (pair.vertexConstants >= 0)
            glUniform4fv(pair.vertexConstants, 96, m_vertexConstants);
        if (pair.pixelConstants >= 0)
            glUniform4fv(pair.pixelConstants, 8, m_pixelConstants);
        pair.constantsSeen = m_programConstantVersion;
    }
    uploadTargetUniforms(pair.uniforms);
    return true;
}

} // namespace tovi::platform
