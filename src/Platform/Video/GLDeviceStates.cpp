// The OpenGL device's states: the Direct3D 8 states the engine sends are
// kept as sent; those GL has (blending, depth, stencil, culling, fill mode,
// write masks, depth bias, samplers) are translated at once, the rest
// (lighting, fog, alpha test, shading, texture stage operations and
// coordinates) select and feed a generated fixed-function program.
#include "Platform/Video/GLDeviceImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovi::platform {

namespace {

// Render states the generated programs read: a change picks another program.
bool readByProgram(uint32_t state)
{
    // setRenderState marks the key dirty for these. A state the generator reads but this list
    // lacks would leave fixedProgramFor handing out the program of the old value.
    switch (state) {
    case 9:   // shade mode
    case 15:  // alpha test
    case 25:  // alpha function
    case 28:  // fog
    case 29:  // specular
    case 35:  // table fog mode
    case 48:  // range fog
    case 137: // lighting
    case 140: // vertex fog mode
    case 141: // colour vertex
    case 142: // local viewer
    case 143: // normalize normals
    case 145:
    case 146:
    case 147:
    case 148: // material sources
    case 156: // point sprites
    case 157: // point scaling
        return true;
    default: return false;
    }
}

// Render states whose values are uniforms of the programs.
bool uniformOfProgram(uint32_t state)
{
    return state == RSAlphaRef || state == RSFogColor || state == RSFogStart || state == RSFogEnd ||
           state == RSFogDensity || state == RSTextureFactor || state == RSAmbient || state == RSPointSize ||
           state == RSPointSizeMin || state == RSPointSizeMax || state == RSPointScaleA || state == RSPointScaleB ||
           state == RSPointScaleC;
}

// Stage states whose values are uniforms: the bump matrix and luminance.
bool stageUniformOfProgram(uint32_t type)
{
    // The range test needs the four matrix codes to be consecutive, as does the loop in
    // uploadUniforms that counts up from TSSBumpEnvMat00.
    return (type >= TSSBumpEnvMat00 && type <= TSSBumpEnvMat11) || type == TSSBumpEnvLScale ||
           type == TSSBumpEnvLOffset;
}

GLenum compareOf(uint32_t function)
{
    // Direct3D counts its comparisons from 1, so 4 gives GL_LEQUAL. Slot 0 and codes past the
    // table let everything pass.
    static const GLenum functions[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function < 9 ? functions[function] : GL_ALWAYS;
}

GLenum blendOf(uint32_t factor)
{
    // Indexed by Direct3D's factor, so 5 gives GL_SRC_ALPHA and 6 its inverse. The codes 12 and 13
    // stand for a pair of factors, which setRenderState handles itself; here they fall to GL_ONE.
    static const GLenum factors[12] = {GL_ONE, GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                       GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA_SATURATE};
    return factor < 12 ? factors[factor] : GL_ONE;
}

GLenum stencilOpOf(uint32_t op)
{
    // Codes 4 and 5 stop at the ends of the range while 7 and 8 wrap: in an 8-bit buffer,
    // incrementing 255 gives 255 with 4 and 0 with 7.
    static const GLenum ops[9] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? ops[op] : GL_KEEP;
}

GLenum addressOf(uint32_t mode)
{
    // Plain wrapping is code 1, and it also takes unset and unknown codes.
    switch (mode) {
    case 2: return GL_MIRRORED_REPEAT;
    case 3: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    case 5: return GL_MIRRORED_REPEAT; // mirror once: the nearest GL has
    default: return GL_REPEAT;
    }
}

// Direct3D passes float-valued states as their bit pattern in an integer: 0x3f800000 is 1.0.
// Copying the bytes keeps the pattern, where a cast would convert the number.
float floatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void colourOf(uint32_t argb, float* rgba)
{
    // Alpha is the top byte but goes last: 0x80ff0000 becomes 1, 0, 0 and about 0.502. The caller
    // provides room for four floats.
    rgba[0] = float((argb >> 16) & 0xff) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xff) / 255.0f;
    rgba[2] = float(argb & 0xff) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

// Row-vector products of row-major matrices: out = a * b.
void multiply(const float* a, const float* b, float* out)
{
    // Elements of out are written while a and b are still being read, so out must be a separate
    // array.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            out[i * 4 + j] = sum;
        }
}

void transformPoint(const float* p, const float* m, float* out)
{
    // The point counts as having w = 1, so the matrix's last row moves it: with a last row of 0,
    // 0, 5, 1 under an identity, (1, 2, 3) becomes (1, 2, 8). Only three floats are written,
    // leaving the fourth to the caller.
    for (int j = 0; j < 3; ++j)
        out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

void transformVector(const float* v, const float* m, float* out)
{
    // Directions ignore the translation row. The length is not restored, so a scale in the matrix
    // shows in the result.
    for (int j = 0; j < 3; ++j)
        out[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j];
}

GLuint compileShader(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // Without a length array GL reads up to the terminating NUL, which c_str provides.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram(const FixedFunctionKey& key)
{
    std::string vertexSource, fragmentSource;
    generateFixedFunctionSource(key, vertexSource, fragmentSource);
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    // The fragment stage is compiled only after the vertex stage succeeds, so a fragment of 0
    // covers both failures below.
    GLuint fragment = vertex != 0 ? compileShader(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (fragment == 0) {
        if (vertex != 0)
            glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Still attached, the shaders are only marked for deletion; GL frees them along with the
    // program, so no later cleanup is needed on either path.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

// Puts a new context into the state the rest of the class assumes. Drawing into a target turns y
// over, which reverses the winding seen by GL, so the front face is counter-clockwise while
// m_targetHeight is nonzero and clockwise otherwise.
void GLDevice::initStates()
{
    // Direct3D's front faces are clockwise on the screen, which NDC and GL's
    // window both show the same way up; its flat shading takes the first vertex.
    glFrontFace(m_targetHeight != 0 ? GL_CCW : GL_CW);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // The flag and GL's switch are set together because useProgramPointSize makes no call when the
    // flag already matches.
    m_programPointSize = false;
    glDisable(GL_PROGRAM_POINT_SIZE);
    glGenSamplers(GLsizei(c_ffStages), m_samplers);
    for (uint32_t stage = 0; stage < c_ffStages; ++stage) {
        // New sampler objects hold GL's defaults, so the record of sent values is reset before
        // applySampler compares against it.
        m_samplerValues[stage] = SamplerValues();
        applySampler(stage);
        // A bound sampler object overrides the texture's own filter and wrap settings, so stage
        // settings stay with the unit whichever texture is there. The unit is a plain index here,
        // not GL_TEXTURE0 plus one.
        glBindSampler(stage, m_samplers[stage]);
    }
}

void GLDevice::releaseStates()
{
    for (auto& entry : m_fixedPrograms)
        if (entry.second.program != 0)
            glDeleteProgram(entry.second.program);
    m_fixedPrograms.clear();
    // This points into the map just cleared. Together with the dirty key it makes the next
    // fixedProgramFor look up or build a program afresh.
    m_currentFixed = nullptr;
    m_keyDirty = true;
    m_boundProgram = 0;
    if (m_samplers[0] != 0)
        glDeleteSamplers(GLsizei(c_ffStages), m_samplers);
    // Zeroed names make applySampler return early and a second release skip the deletion.
    std::memset(m_samplers, 0, sizeof m_samplers);
}

void GLDevice::restoreWriteMasks()
{
    if (!alive())
        return;
    // Sends the kept masks again, overriding whatever was given to GL outside setRenderState. Bits
    // 0 to 3 are red, green, blue and alpha, so 7 writes colour but leaves alpha alone.
    const uint32_t mask = m_states.renderStates[RSColorWriteEnable];
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    glDepthMask(m_states.renderStates[RSZWriteEnable] != 0 ? GL_TRUE : GL_FALSE);
    glStencilMask(m_states.renderStates[RSStencilWriteMask]);
}

int32_t GLDevice::setRenderState(uint32_t state, uint32_t value)
{
    // The state is an array index, so codes out of range are refused before anything is stored.
    if (state >= c_ffRenderStates)
        return DRInvalidCall;
    uint32_t* rs = m_states.renderStates;
    rs[state] = value;
    // A key change leads to a program lookup, a uniform change only to an upload on the next bind.
    // States in neither list affect GL alone or nothing.
    if (readByProgram(state))
        m_keyDirty = true;
    else if (uniformOfProgram(state))
        ++m_uniformVersion;
    // Without a live device the value is still kept and counted, and the call succeeds; only the
    // GL calls are left out.
    if (!alive())
        return DROk;
    switch (state) {
    case RSZEnable:
        if (value != 0)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        break;
    case RSZWriteEnable: glDepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
    case RSZFunc: glDepthFunc(compareOf(value)); break;
    case RSFillMode:
        // Value 1 draws points and 2 lines; 3 and anything unknown fill.
        glPolygonMode(GL_FRONT_AND_BACK, value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL);
        break;
    case RSCullMode:
        // Value 2 drops the clockwise faces and 3 the counter-clockwise ones; other values turn
        // culling off.
        if (value == 2 || value == 3) {
            glEnable(GL_CULL_FACE);
            // Clockwise faces are GL's front faces (initStates).
            glCullFace(value == 3 ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        break;
    case RSAlphaBlendEnable:
        if (value != 0)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        break;
    case RSSrcBlend:
    case RSDestBlend: {
        // GL takes both factors in one call, so a change to either rereads both kept values. A
        // source of 12 gives source alpha and its inverse whatever destination is kept; 13 gives
        // the same two swapped.
        GLenum source = blendOf(rs[RSSrcBlend]);
        GLenum destination = blendOf(rs[RSDestBlend]);
        // Both-alpha factors set the destination from the source's.
        if (rs[RSSrcBlend] == 12) {
            source = GL_SRC_ALPHA;
            destination = GL_ONE_MINUS_SRC_ALPHA;
        } else if (rs[RSSrcBlend] == 13) {
            source = GL_ONE_MINUS_SRC_ALPHA;
            destination = GL_SRC_ALPHA;
        }
        glBlendFunc(source, destination);
        break;
    }
    case RSBlendOp: {
        // Direct3D counts its operations from 1; slot 0 and unknown codes add.
        static const GLenum equations[6] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT,
                                            GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
        glBlendEquation(value < 6 ? equations[value] : GL_FUNC_ADD);
        break;
    }
    case RSZBias:
        // A larger bias draws nearer: pull the depth towards the viewer.
        if (value != 0) {
            // GL has a separate switch for each polygon mode, so all three are set and the bias
            // survives a change of fill mode.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            glEnable(GL_POLYGON_OFFSET_POINT);
            // The slope factor is 0, so the shift is the same at any angle: a bias of 4 gives -4
            // units, each at least the smallest depth step the buffer can resolve.
            glPolygonOffset(0.0f, -float(value));
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
            glDisable(GL_POLYGON_OFFSET_POINT);
        }
        break;
    case RSStencilEnable:
        if (value != 0)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        break;
    case RSStencilFunc:
    case RSStencilRef:
    // One GL call carries function, reference and mask, so a change to any of them sends all three
    // from the kept states.
    case RSStencilMask: glStencilFunc(compareOf(rs[RSStencilFunc]), GLint(rs[RSStencilRef]), rs[RSStencilMask]); break;
    case RSStencilFail:
    case RSStencilZFail:
    case RSStencilPass:
        // The three operations likewise share one call, in GL's order: stencil fails, depth fails,
        // both pass.
        glStencilOp(stencilOpOf(rs[RSStencilFail]), stencilOpOf(rs[RSStencilZFail]), stencilOpOf(rs[RSStencilPass]));
        break;
    case RSStencilWriteMask: glStencilMask(value); break;
    case RSColorWriteEnable:
        glColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
        break;
    case RSPointSize:
    case RSPointSizeMin:
    case RSPointSizeMax: {
        // For programs that set no size of their own, within the limits as the programs keep them.
        const float size = std::min(std::max(floatOf(rs[RSPointSize]), floatOf(rs[RSPointSizeMin])),
                                    floatOf(rs[RSPointSizeMax]));
        // A size of 10 with limits 1 and 8 gives 8, and the maximum wins if the limits cross.
        // Results below 1, or not a number, are sent as 1, since GL refuses sizes of zero or less.
        glPointSize(size >= 1.0f ? size : 1.0f);
        break;
    }
    default: break; // kept for the programs, or without a GL effect
    }
    return DROk;
}

void GLDevice::applySampler(uint32_t stage)
{
    // A sampler name of 0 means initStates has not run or releaseStates has; the values stay in
    // m_states, and initStates applies them later.
    if (!alive() || stage >= c_ffStages || m_samplers[stage] == 0)
        return;
    const uint32_t* ts = m_states.stageStates[stage];
    const GLuint sampler = m_samplers[stage];
    // Direct3D's filter codes run none, point, linear and then finer kinds, which are taken as
    // linear here.
    const bool linearMin = ts[TSSMinFilter] >= 2;
    // Direct3D keeps the filter within a level and the one between levels apart, while GL has one
    // value for both: 2 within and 1 between gives GL_LINEAR_MIPMAP_NEAREST. A mip filter of 0
    // samples the base level only.
    GLenum min = linearMin ? GL_LINEAR : GL_NEAREST;
    if (ts[TSSMipFilter] == 1)
        min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (ts[TSSMipFilter] >= 2)
        min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    const SamplerValues wanted = {{GLint(addressOf(ts[TSSAddressU])), GLint(addressOf(ts[TSSAddressV])),
                                   GLint(addressOf(ts[TSSAddressW])), GLint(min),
                                   ts[TSSMagFilter] >= 2 ? GLint(GL_LINEAR) : GLint(GL_NEAREST)},
                                  floatOf(ts[TSSMipmapLodBias])};
    // Each changed value makes the driver check its samplers again at the
    // next draw: only what changed is sent.
    SamplerValues& sent = m_samplerValues[stage];
    // The order must match the values in wanted, as the loop pairs them by index.
    static constexpr GLenum c_names[5] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R,
                                          GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER};
    for (int i = 0; i < 5; ++i)
        if (!sent.valid || sent.values[i] != wanted.values[i])
            glSamplerParameteri(sampler, c_names[i], wanted.values[i]);
    if (!sent.valid || sent.lodBias != wanted.lodBias)
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, wanted.lodBias);
    sent = wanted;
    // The copy above also brings over wanted's own flag, so it is raised afterwards; otherwise
    // each call would send all values again.
    sent.valid = true;
}

int32_t GLDevice::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= c_ffStages || type >= c_ffStageStates)
        return DRInvalidCall;
    m_states.stageStates[stage][type] = value;
    // Sampler states go straight to GL, the bump values become uniforms, and everything else,
    // unknown types included, marks the key dirty. That costs at most one more key build and
    // misses no change.
    switch (type) {
    case TSSAddressU:
    case TSSAddressV:
    case TSSAddressW:
    case TSSMagFilter:
    case TSSMinFilter:
    case TSSMipFilter:
    case TSSMipmapLodBias: applySampler(stage); break;
    default:
        if (stageUniformOfProgram(type))
            ++m_uniformVersion;
        else
            m_keyDirty = true;
        break;
    }
    return DROk;
}

int32_t GLDevice::setTransform(uint32_t which, const float* matrix)
{
    if (matrix == nullptr)
        return DRInvalidCall;
    float* target = nullptr;
    if (which == DTWorld)
        target = m_world;
    else if (which == DTView)
        target = m_view;
    else if (which == DTProjection)
        target = m_projection;
    else if (which >= DTTexture0 && which < DTTexture0 + c_ffStages)
        target = m_textureMatrices[which - DTTexture0];
    else if (which >= DTTexture0 && which < DTTexture0 + 8)
        return DROk; // stages this device does not combine
    if (target == nullptr)
        return DRInvalidCall;
    // The matrix is copied as given, 16 floats row by row; products are formed in uploadUniforms.
    // A new view matrix also moves the lights, which the same version counter covers.
    std::memcpy(target, matrix, 16 * sizeof(float));
    ++m_uniformVersion;
    return DROk;
}

int32_t GLDevice::setMaterial(const DeviceMaterial& material)
{
    m_material = material;
    ++m_uniformVersion;
    return DROk;
}

int32_t GLDevice::setLight(uint32_t index, const DeviceLight& light)
{
    // Types 1 to 3 are Direct3D's point, spot and directional lights; anything else is refused and
    // the slot keeps its old light.
    if (index >= c_ffLights || light.type < 1 || light.type > 3)
        return DRInvalidCall;
    // The type selects generated code, so it alone touches the key; position, colours and the rest
    // are uniforms. The comparison has to come before the old light is overwritten.
    if (m_states.lights[index].type != light.type)
        m_keyDirty = true;
    m_states.lights[index] = light;
    ++m_uniformVersion;
    return DROk;
}

int32_t GLDevice::lightEnable(uint32_t index, bool enable)
{
    if (index >= c_ffLights)
        return DRInvalidCall;
    // Only the key changes: uploadUniforms sends all light slots, enabled or not, so the values
    // are already in place for the new program.
    m_states.lightEnabled[index] = enable;
    m_keyDirty = true;
    return DROk;
}

int32_t GLDevice::setTexture(uint32_t stage, uint32_t texture)
{
    if (stage >= c_ffStages)
        return DRInvalidCall;
    // glIsTexture is false for a name that was generated but never bound, so that is refused as
    // well. Texture 0 is always accepted and empties the stage.
    if (alive() && texture != 0 && glIsTexture(texture) == GL_FALSE)
        return DRInvalidCall;
    // The old texture's target has to be read before the stage's entry is replaced, as it is
    // needed for the unbinding below.
    const GLenum previousTarget = textureTarget(m_states.textures[stage]);
    const GLenum target = textureTarget(texture);
    const uint8_t kind = target == GL_TEXTURE_CUBE_MAP ? FFSamplerCube
                         : target == GL_TEXTURE_3D     ? FFSampler3D
                                                       : FFSampler2D;
    // The program depends on whether a texture is there and of what kind, not on which one:
    // swapping one 2D texture for another keeps it.
    if ((m_states.textures[stage] != 0) != (texture != 0) || m_states.textureKinds[stage] != kind)
        m_keyDirty = true;
    m_states.textures[stage] = texture;
    m_states.textureKinds[stage] = kind;
    if (alive()) {
        // Each kind binds to its own target; the unit keeps no other.
        glActiveTexture(GL_TEXTURE0 + stage);
        if (previousTarget != target)
            glBindTexture(previousTarget, 0);
        glBindTexture(target, texture);
        // Unit 0 is made active again so that later texture calls which name no unit do not land
        // on this stage.
        glActiveTexture(GL_TEXTURE0);
    }
    return DROk;
}

int32_t GLDevice::setVertexShader(uint32_t handle)
{
    // The handle is stored unchecked, as it may be a vertex format code or a program; the lookup
    // happens at draw time.
    m_vertexShaderHandle = handle;
    return DROk;
}

int32_t GLDevice::setPixelShader(uint32_t handle)
{
    m_pixelShaderHandle = handle;
    return DROk;
}

int32_t GLDevice::setVertexShaderConstant(uint32_t first, const float* values, uint32_t count)
{
    // Comparing the count with what is left avoids the overflow that first + count could have:
    // from 90, six constants fit and seven are refused. The test on first comes before it, so the
    // subtraction cannot wrap.
    if (values == nullptr || first >= 96 || count > 96 - first)
        return DRInvalidCall;
    // Each constant is four floats, so constant 2 starts at float 8.
    std::memcpy(&m_vertexConstants[first * 4], values, size_t(count) * 4 * sizeof(float));
    // Constants have their own counter, apart from m_uniformVersion, so changing them does not
    // resend matrices and lights.
    ++m_programConstantVersion;
    return DROk;
}

int32_t GLDevice::setPixelShaderConstant(uint32_t first, const float* values, uint32_t count)
{
    // The same test with 8 registers: from 7 only one more fits.
    if (values == nullptr || first >= 8 || count > 8 - first)
        return DRInvalidCall;
    std::memcpy(&m_pixelConstants[first * 4], values, size_t(count) * 4 * sizeof(float));
    ++m_programConstantVersion;
    return DROk;
}

GLDevice::FixedProgram* GLDevice::fixedProgramFor(uint32_t fvf, bool points)
{
    // Consecutive draws with the same format and unchanged key states skip building and looking up
    // a key.
    if (!m_keyDirty && m_currentFixed != nullptr && fvf == m_currentFixedFvf && points == m_currentFixedPoints)
        return m_currentFixed;
    const FixedFunctionKey key = buildFixedFunctionKey(m_states, fvf, points);
    auto found = m_fixedPrograms.find(key);
    if (found == m_fixedPrograms.end()) {
        FixedProgram made;
        // A key whose program does not build keeps program 0, so it is not tried at every draw.
        made.program = linkProgram(key);
        if (made.program != 0) {
            findUniforms(made);
        }
        found = m_fixedPrograms.emplace(key, made).first;
    }
    // The pointer refers to an element inside the map, so code that removes entries must clear it,
    // as releaseStates does.
    m_currentFixed = &found->second;
    m_currentFixedFvf = fvf;
    m_currentFixedPoints = points;
    // Only this path clears the flag. bindEngineProgram builds its key at each call and leaves it
    // alone, so changes made while an engine program is bound are still noticed here later.
    m_keyDirty = false;
    return m_currentFixed;
}

void GLDevice::findUniforms(FixedProgram& u)
{
    // Names that the program does not declare, or that the linker dropped as unused, get location
    // -1.
    const GLuint p = u.program;
    u.worldView = glGetUniformLocation(p, "u_worldView");
    u.projection = glGetUniformLocation(p, "u_projection");
    u.textureMatrix = glGetUniformLocation(p, "u_textureMatrix");
    u.viewport = glGetUniformLocation(p, "u_viewport");
    u.fog = glGetUniformLocation(p, "u_fog");
    u.ambient = glGetUniformLocation(p, "u_ambient");
    u.material = glGetUniformLocation(p, "u_material");
    u.power = glGetUniformLocation(p, "u_power");
    u.lightDiffuse = glGetUniformLocation(p, "u_lightDiffuse");
    u.lightSpecular = glGetUniformLocation(p, "u_lightSpecular");
    u.lightAmbient = glGetUniformLocation(p, "u_lightAmbient");
    u.lightPosition = glGetUniformLocation(p, "u_lightPosition");
    u.lightDirection = glGetUniformLocation(p, "u_lightDirection");
    u.lightFactors = glGetUniformLocation(p, "u_lightFactors");
    u.lightCone = glGetUniformLocation(p, "u_lightCone");
    u.sampler = glGetUniformLocation(p, "u_sampler");
    u.textureFactor = glGetUniformLocation(p, "u_textureFactor");
    u.fogColor = glGetUniformLocation(p, "u_fogColor");
    u.alphaRef = glGetUniformLocation(p, "u_alphaRef");
    u.targetFlip = glGetUniformLocation(p, c_targetFlipUniform);
    u.point = glGetUniformLocation(p, "u_point");
    u.pointScale = glGetUniformLocation(p, "u_pointScale");
    u.bumpMatrix = glGetUniformLocation(p, "u_bumpMatrix");
    u.bumpLuminance = glGetUniformLocation(p, "u_bumpLuminance");
    // glUniform calls act on the current program, so it has to be current before the sampler units
    // are set. Recording it keeps the callers' comparison with m_boundProgram true.
    glUseProgram(p);
    m_boundProgram = p;
    // Loaded pixel programs sample an array of 2D textures; generated ones
    // one sampler a stage, of the kind of the texture bound there.
    const GLint units[c_ffStages] = {0, 1, 2, 3};
    // Sampler units are stored in the program and never change afterwards, so they are set once
    // here and not at each upload.
    if (u.sampler >= 0)
        glUniform1iv(u.sampler, GLsizei(c_ffStages), units);
    for (uint32_t stage = 0; stage < c_ffStages; ++stage) {
        const GLint location = glGetUniformLocation(p, stageSamplerName(stage).c_str());
        if (location >= 0)
            glUniform1i(location, GLint(stage));
    }
}

void GLDevice::uploadTargetUniforms(FixedProgram& u)
{
    // The program must be current here. What was last sent is remembered per program, because a
    // uniform set in one is not seen by another.
    if (u.viewport >= 0 && std::memcmp(u.viewportSeen, m_viewport, sizeof m_viewport) != 0) {
        glUniform4f(u.viewport, float(m_viewport[0]), float(m_viewport[1]), float(m_viewport[2]),
                    float(m_viewport[3]));
        std::memcpy(u.viewportSeen, m_viewport, sizeof m_viewport);
    }
    const float flip = targetFlip();
    if (u.targetFlip >= 0 && u.flipSeen != flip) {
        glUniform1f(u.targetFlip, flip);
        u.flipSeen = flip;
    }
}

void GLDevice::uploadUniforms(FixedProgram& p)
{
    // Works on the current program, so callers switch before calling. Most calls go out without a
    // check, as GL ignores location -1; the blocks that first gather arrays are skipped when
    // nothing would receive them.
    const uint32_t* rs = m_states.renderStates;
    float worldView[16];
    multiply(m_world, m_view, worldView);
    // The row-major floats are sent untransposed, so GL reads each row as a column. A shader's
    // matrix times column vector then gives the same result as Direct3D's row vector times matrix.
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, worldView);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, m_projection);
    glUniformMatrix4fv(p.textureMatrix, GLsizei(c_ffStages), GL_FALSE, &m_textureMatrices[0][0]);
    glUniform4f(p.fog, floatOf(rs[RSFogStart]), floatOf(rs[RSFogEnd]), floatOf(rs[RSFogDensity]), 0.0f);
    float colour[4];
    colourOf(rs[RSAmbient], colour);
    glUniform4fv(p.ambient, 1, colour);
    colourOf(rs[RSTextureFactor], colour);
    glUniform4fv(p.textureFactor, 1, colour);
    colourOf(rs[RSFogColor], colour);
    glUniform4fv(p.fogColor, 1, colour);
    // The reference stays on the 0 to 255 scale, unlike the colours above; only the low byte
    // counts, so 0x180 is sent as 128.
    glUniform1f(p.alphaRef, float(rs[RSAlphaRef] & 0xff));
    glUniform4f(p.point, floatOf(rs[RSPointSize]), floatOf(rs[RSPointSizeMin]), floatOf(rs[RSPointSizeMax]), 0.0f);
    glUniform4f(p.pointScale, floatOf(rs[RSPointScaleA]), floatOf(rs[RSPointScaleB]), floatOf(rs[RSPointScaleC]),
                0.0f);
    if (p.bumpMatrix >= 0 || p.bumpLuminance >= 0) {
        float matrices[c_ffStages][4], luminance[c_ffStages][2];
        for (uint32_t stage = 0; stage < c_ffStages; ++stage) {
            const uint32_t* ts = m_states.stageStates[stage];
            // The four matrix entries of a stage travel as one vec4, in the order of their state
            // codes.
            for (uint32_t i = 0; i < 4; ++i)
                matrices[stage][i] = floatOf(ts[TSSBumpEnvMat00 + i]);
            luminance[stage][0] = floatOf(ts[TSSBumpEnvLScale]);
            luminance[stage][1] = floatOf(ts[TSSBumpEnvLOffset]);
        }
        glUniform4fv(p.bumpMatrix, GLsizei(c_ffStages), &matrices[0][0]);
        glUniform2fv(p.bumpLuminance, GLsizei(c_ffStages), &luminance[0][0]);
    }
    if (p.material >= 0) {
        float material[16];
        // By material-source channel: diffuse, specular, ambient, emissive.
        std::memcpy(&material[0], m_material.diffuse, sizeof m_material.diffuse);
        std::memcpy(&material[4], m_material.specular, sizeof m_material.specular);
        std::memcpy(&material[8], m_material.ambient, sizeof m_material.ambient);
        std::memcpy(&material[12], m_material.emissive, sizeof m_material.emissive);
        glUniform4fv(p.material, 4, material);
        glUniform1f(p.power, m_material.power);
    }
    // Either location is enough, since the linker may drop one of the arrays and keep the other.
    if (p.lightDiffuse >= 0 || p.lightAmbient >= 0) {
        // Lights go to the view space the programs light in.
        float diffuse[c_ffLights][4], specular[c_ffLights][4], ambient[c_ffLights][4];
        float position[c_ffLights][4], direction[c_ffLights][4], factors[c_ffLights][4], cone[c_ffLights][4];
        for (uint32_t i = 0; i < c_ffLights; ++i) {
            const DeviceLight& light = m_states.lights[i];
            std::memcpy(diffuse[i], light.diffuse, sizeof diffuse[i]);
            std::memcpy(specular[i], light.specular, sizeof specular[i]);
            std::memcpy(ambient[i], light.ambient, sizeof ambient[i]);
            transformPoint(light.position, m_view, position[i]);
            // transformPoint leaves the fourth component unset, and the range takes that place.
            position[i][3] = light.range;
            transformVector(light.direction, m_view, direction[i]);
            direction[i][3] = 0.0f;
            factors[i][0] = light.attenuation0;
            factors[i][1] = light.attenuation1;
            factors[i][2] = light.attenuation2;
            factors[i][3] = light.falloff;
            // Theta and phi are full cone angles, so half of each is the angle from the axis. As
            // cosines they can be compared with a dot product: a phi of 90 degrees gives about
            // 0.707, and the narrower theta gives the larger value.
            cone[i][0] = std::cos(light.theta * 0.5f);
            cone[i][1] = std::cos(light.phi * 0.5f);
            cone[i][2] = cone[i][3] = 0.0f;
        }
        glUniform4fv(p.lightDiffuse, GLsizei(c_ffLights), &diffuse[0][0]);
        glUniform4fv(p.lightSpecular, GLsizei(c_ffLights), &specular[0][0]);
        glUniform4fv(p.lightAmbient, GLsizei(c_ffLights), &ambient[0][0]);
        glUniform4fv(p.lightPosition, GLsizei(c_ffLights), &position[0][0]);
        glUniform4fv(p.lightDirection, GLsizei(c_ffLights), &direction[0][0]);
        glUniform4fv(p.lightFactors, GLsizei(c_ffLights), &factors[0][0]);
        glUniform4fv(p.lightCone, GLsizei(c_ffLights), &cone[0][0]);
    }
    // Recorded last, so later binds skip the upload until the counter moves again; several changes
    // between two draws cost one upload.
    p.uploaded = m_uniformVersion;
}

void GLDevice::useProgramPointSize(bool on)
{
    // The flag stands for GL's switch, which therefore must not be changed elsewhere without it.
    // While on, the vertex shader's gl_PointSize decides; while off, the size last given to
    // glPointSize.
    if (on == m_programPointSize)
        return;
    if (on)
        glEnable(GL_PROGRAM_POINT_SIZE);
    else
        glDisable(GL_PROGRAM_POINT_SIZE);
    m_programPointSize = on;
}

bool GLDevice::bindDrawProgram(uint32_t fvf, bool points)
{
    // All the ways to return false come before any program switch, so the previously current
    // program stays in place and the caller must not draw with it.
    if (!alive())
        return false;
    // A bound engine program takes precedence over the fixed-function program.
    if (engineProgramBound())
        return bindEngineProgram(fvf, points);
    FixedProgram* program = fixedProgramFor(fvf, points);
    if (program == nullptr || program->program == 0)
        return false;
    // Generated programs receive the point states as uniforms, so the size given to glPointSize is
    // put out of use for them.
    useProgramPointSize(true);
    if (m_boundProgram != program->program) {
        glUseProgram(program->program);
        m_boundProgram = program->program;
    }
    // Switching comes first because the upload writes to the current program. Versions are
    // compared for inequality, so a program idle for many changes catches up with a single upload.
    if (program->uploaded != m_uniformVersion)
        uploadUniforms(*program);
    // The viewport and the target's y factor go to the program only when
    // they changed; the draw's own uniform calls then have nothing to set.
    uploadTargetUniforms(*program);
    return true;
}

} // namespace tovi::platform
