/*
 * Imitates a fixed-function pipeline on GL by turning Direct3D-style render, light and texture
 * stage states into GLSL text. buildFixedFunctionKey boils the states and vertex format down to a
 * small key, which FixedFunctionKeyHash can hash, and generateFixedFunctionSource writes a vertex
 * and a fragment shader from that key alone. Matrices, colours, light values and fog distances
 * stay out of the key and reach the shaders as uniforms, so changing them needs no new text.
 * passEveryStageCoordinates alters a finished key, so it has to run before that key is hashed or
 * turned into text. wrapVertexProgram serves vertex shaders written elsewhere, giving them the
 * same vertical flip that generated ones apply.
 */
#include "Platform/Video/GLFixedFunction.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tovi::platform {

namespace {

// Texture stage operations.
enum : uint8_t {
    // These numbers are compared directly with the raw stage states, so they cannot be renumbered.
    // Zero is not among them: in a key it marks a stage that was never filled in.
    OpDisable = 1,
    OpSelectArg1 = 2,
    OpSelectArg2 = 3,
    OpModulate = 4,
    OpModulate2x = 5,
    OpModulate4x = 6,
    OpAdd = 7,
    OpAddSigned = 8,
    OpAddSigned2x = 9,
    OpSubtract = 10,
    OpAddSmooth = 11,
    OpBlendDiffuseAlpha = 12,
    OpBlendTextureAlpha = 13,
    OpBlendFactorAlpha = 14,
    OpBlendTextureAlphaPM = 15,
    OpBlendCurrentAlpha = 16,
    OpPremodulate = 17,
    OpModulateAlphaAddColor = 18,
    OpModulateColorAddAlpha = 19,
    OpModulateInvAlphaAddColor = 20,
    OpModulateInvColorAddAlpha = 21,
    OpBumpEnvMap = 22,
    OpBumpEnvMapLuminance = 23,
    OpDotProduct3 = 24,
    OpMultiplyAdd = 25,
    OpLerp = 26,
};

constexpr uint8_t c_argTemp = 5;

bool isBumpOp(uint8_t op) { return op == OpBumpEnvMap || op == OpBumpEnvMapLuminance; }
// For operations other than these two the key leaves argument 0 alone, so a stale value there
// neither changes the key nor makes a stage count as textured.
bool takesArg0(uint8_t op) { return op == OpMultiplyAdd || op == OpLerp; }

constexpr uint32_t c_fvfPositionMask = 0xE;
// Compared after masking with the position bits, not tested as a single bit, because other
// position kinds share bits with this one: 0x6 & 0xE is 6, not 4, and so is not screen space.
constexpr uint32_t c_fvfXyzRhw = 0x4;
constexpr uint32_t c_fvfNormal = 0x10;
constexpr uint32_t c_fvfDiffuse = 0x40;
constexpr uint32_t c_fvfSpecular = 0x80;

// Saturates instead of truncating: 256 becomes 255, where a plain cast would give 0, which the key
// reads as off.
uint8_t byteOf(uint32_t value) { return value > 255 ? 255 : uint8_t(value); }

// Arguments keep their source (low bits) and the complement and
// alpha-replicate modifiers.
uint8_t argOf(uint32_t value) { return uint8_t(value & 0x3F); }

// Tells whether a stage's arguments or operations refer to its texture. It errs towards yes:
// arguments 1 and 2 count even when the operation ignores one of them, as when OpSelectArg2 is set
// while argument 1 names the texture. The stage's operations and arguments must be filled in
// before the call.
bool usesTexture(const FixedFunctionKey::Stage& stage)
{
    // Masking to the low four bits drops the modifiers, so 0x12 (complement) and 0x22 (alpha
    // replicate) count as texture reads just like 2.
    auto reads = [](uint8_t arg) { return (arg & 0xF) == 2; };
    // A bump stage reads its texture as the offsets of the next stage's coordinates.
    auto opReads = [](uint8_t op) {
        return op == OpBlendTextureAlpha || op == OpBlendTextureAlphaPM || isBumpOp(op);
    };
    return reads(stage.colorArg1) || reads(stage.colorArg2) || reads(stage.alphaArg1) || reads(stage.alphaArg2) ||
           (takesArg0(stage.colorOp) && reads(stage.colorArg0)) ||
           (takesArg0(stage.alphaOp) && reads(stage.alphaArg0)) || opReads(stage.colorOp) || opReads(stage.alphaOp);
}

// A stage's texture coordinates as its states choose them.
void takeStageCoordinates(FixedFunctionKey::Stage& stage, const uint32_t* ts)
{
    stage.textured = 1;
    // The low bits pick the vertex's coordinate set and bits 16-17 a generated source: 0x20001
    // gives set 1 and texGen 2, and the generator then uses the view position and ignores the set.
    stage.texCoordSet = uint8_t(ts[TSSTexCoordIndex] & 7);
    stage.texGen = uint8_t((ts[TSSTexCoordIndex] >> 16) & 3);
    stage.transformCount = uint8_t(ts[TSSTextureTransformFlags] & 7);
    // Bit 256 shares its word with the count in the low three bits: 259 means three coordinates,
    // with the last as divisor.
    stage.projected = (ts[TSSTextureTransformFlags] & 256) != 0 ? 1 : 0;
}

} // namespace

// All tables are zeroed first and only the states that start at something else are set afterwards,
// so a state not named below, such as lighting or fog, begins at 0.
FixedFunctionStates::FixedFunctionStates()
{
    std::memset(renderStates, 0, sizeof renderStates);
    std::memset(stageStates, 0, sizeof stageStates);
    std::memset(textures, 0, sizeof textures);
    std::memset(textureKinds, 0, sizeof textureKinds);
    for (bool& enabled : lightEnabled)
        enabled = false;
    // What a fresh GL context does: no depth test, no culling, unlit
    // colours through stage 0, the rest as the Direct3D 8 defaults.
    renderStates[RSZEnable] = 0;
    renderStates[RSFillMode] = 3; // solid
    renderStates[RSShadeMode] = 2;
    renderStates[RSZWriteEnable] = 1;
    renderStates[RSSrcBlend] = 2;  // one
    renderStates[RSDestBlend] = 1; // zero
    renderStates[RSCullMode] = 1;  // none
    renderStates[RSZFunc] = 4;     // less-equal
    renderStates[RSAlphaFunc] = 8;
    renderStates[RSStencilFunc] = 8; // always
    renderStates[RSStencilFail] = renderStates[RSStencilZFail] = renderStates[RSStencilPass] = 1; // keep
    renderStates[RSStencilMask] = renderStates[RSStencilWriteMask] = 0xFFFFFFFFu;
    renderStates[RSColorVertex] = 1;
    renderStates[RSLocalViewer] = 1;
    renderStates[RSColorWriteEnable] = 15;
    renderStates[RSBlendOp] = 1;   // add
    renderStates[RSDiffuseMaterialSource] = 1; // colour 1
    renderStates[RSDiffuseMaterialSource + 1] = 2;
    // Render states are 32-bit words, so float states are stored as their bit patterns. Plain
    // assignment would convert 1.0f to the integer 1 instead of 0x3F800000.
    const float one = 1.0f, largestPoint = 64.0f;
    std::memcpy(&renderStates[RSFogDensity], &one, sizeof one);
    std::memcpy(&renderStates[RSPointSize], &one, sizeof one);
    std::memcpy(&renderStates[RSPointSizeMin], &one, sizeof one);
    std::memcpy(&renderStates[RSPointSizeMax], &largestPoint, sizeof largestPoint);
    std::memcpy(&renderStates[RSPointScaleA], &one, sizeof one);
    for (uint32_t s = 0; s < c_ffStages; ++s) {
        uint32_t* stage = stageStates[s];
        // Stage 0 multiplies the texture (2) by the current colour (1), which at that point is
        // still the vertex's diffuse. With no texture bound the texture reads white, so the colour
        // comes out as the diffuse unchanged and the alpha as 1.0.
        stage[TSSColorOp] = s == 0 ? OpModulate : OpDisable;
        stage[TSSColorArg1] = 2;
        stage[TSSColorArg2] = 1;
        stage[TSSAlphaOp] = s == 0 ? OpSelectArg1 : OpDisable;
        stage[TSSAlphaArg1] = 2;
        stage[TSSAlphaArg2] = 1;
        stage[TSSColorArg0] = stage[TSSAlphaArg0] = stage[TSSResultArg] = 1; // current
        // Each stage starts out reading the coordinate set of its own number.
        stage[TSSTexCoordIndex] = s;
        stage[TSSAddressU] = stage[TSSAddressV] = stage[TSSAddressW] = 1;
        stage[TSSMagFilter] = stage[TSSMinFilter] = 1;
        stage[TSSMipFilter] = 0;
    }
}

size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const
{
    // FNV-1a over the key's bytes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    // The start value and the multiplier are the published 64-bit FNV constants. Since raw bytes
    // are hashed, padding included, two keys with equal fields hash alike only if any padding
    // bytes match as well; keep that in mind when adding fields to the key.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < sizeof key; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return size_t(hash);
}

// Copies into the key only what changes the shader text. States that have no effect in the given
// combination are left out, such as light types while lighting is off, so that draws differing
// only in those share one key. The points flag matters just for the two point fields.
FixedFunctionKey buildFixedFunctionKey(const FixedFunctionStates& states, uint32_t fvf, bool points)
{
    FixedFunctionKey key;
    const uint32_t* rs = states.renderStates;
    key.screenSpace = (fvf & c_fvfPositionMask) == c_fvfXyzRhw ? 1 : 0;
    key.hasNormal = (fvf & c_fvfNormal) != 0 ? 1 : 0;
    key.hasDiffuse = (fvf & c_fvfDiffuse) != 0 ? 1 : 0;
    key.hasSpecular = (fvf & c_fvfSpecular) != 0 ? 1 : 0;
    // The field has four bits and could hold 15, while the key keeps sizes for eight sets, so the
    // clamp also bounds the loop below.
    key.texCoordSets = uint8_t(std::min<uint32_t>((fvf >> 8) & 0xF, 8));
    for (uint32_t i = 0; i < key.texCoordSets; ++i) {
        static const uint8_t sizes[4] = {2, 3, 4, 1};
        // Each set has a two-bit size code from bit 16 upwards, and the codes are not in order of
        // size. A format of 0x10200 has two sets: set 0 has code 1 and so three floats, set 1 has
        // code 0 and so two.
        key.texCoordSize[i] = sizes[(fvf >> (16 + 2 * i)) & 3];
    }

    // Pre-transformed vertices are never lit.
    if (rs[RSLighting] != 0 && !key.screenSpace) {
        key.lighting = 1;
        key.localViewer = rs[RSLocalViewer] != 0 ? 1 : 0;
        key.normalize = rs[RSNormalizeNormals] != 0 ? 1 : 0;
        // The four source states lie next to each other in the order diffuse, specular, ambient,
        // emissive, the same order as u_material in the shader. With vertex colours switched off
        // each channel becomes 0, which means the material's own value.
        for (uint32_t channel = 0; channel < 4; ++channel)
            key.materialSource[channel] = rs[RSColorVertex] != 0 ? byteOf(rs[RSDiffuseMaterialSource + channel]) : 0;
        // A disabled light gets type 0, for which the generator writes no code.
        for (uint32_t i = 0; i < c_ffLights; ++i)
            key.lightType[i] = states.lightEnabled[i] ? byteOf(states.lights[i].type) : 0;
    }
    key.specular = rs[RSSpecularEnable] != 0 ? 1 : 0;
    key.flatShade = rs[RSShadeMode] == 1 ? 1 : 0;
    if (rs[RSFogEnable] != 0) {
        // Table fog is tried first and wins when both modes are set; its factor is worked out per
        // pixel. Modes are 1 exponential, 2 exponential squared, 3 linear.
        if (rs[RSFogTableMode] >= 1 && rs[RSFogTableMode] <= 3) {
            key.fogKind = 2;
            key.fogMode = byteOf(rs[RSFogTableMode]);
        } else if (rs[RSFogVertexMode] >= 1 && rs[RSFogVertexMode] <= 3 && !key.screenSpace) {
            // Vertex fog needs a view-space position, which pre-transformed vertices lack, so
            // those fall through to kind 3.
            key.fogKind = 1;
            key.fogMode = byteOf(rs[RSFogVertexMode]);
            key.rangeFog = rs[RSRangeFogEnable] != 0 ? 1 : 0;
        } else {
            // With no usable mode the vertex's specular alpha serves as the fog factor itself.
            key.fogKind = 3;
        }
    }
    // The function stays unset while the test is off, and the fragment shader then contains no
    // discard at all.
    if (rs[RSAlphaTestEnable] != 0)
        key.alphaFunc = byteOf(rs[RSAlphaFunc]);
    if (points) {
        key.pointSprite = rs[RSPointSpriteEnable] != 0 ? 1 : 0;
        // Pre-transformed points keep the size they are given.
        key.pointScale = rs[RSPointScaleEnable] != 0 && !key.screenSpace ? 1 : 0;
    }

    for (uint32_t s = 0; s < c_ffStages; ++s) {
        const uint32_t* ts = states.stageStates[s];
        if (ts[TSSColorOp] == OpDisable || ts[TSSColorOp] == 0)
            break; // this stage and all after it are off
        // The order inside this block matters: operations and arguments first, then usesTexture,
        // which reads them, and the coordinate fields last.
        FixedFunctionKey::Stage& stage = key.stages[s];
        stage.colorOp = byteOf(ts[TSSColorOp]);
        stage.colorArg1 = argOf(ts[TSSColorArg1]);
        stage.colorArg2 = argOf(ts[TSSColorArg2]);
        stage.alphaOp = byteOf(ts[TSSAlphaOp]);
        if (takesArg0(stage.colorOp))
            stage.colorArg0 = argOf(ts[TSSColorArg0]);
        // With alpha disabled its arguments stay out of the key, so a leftover texture argument
        // there does not make the stage count as textured.
        if (stage.alphaOp != OpDisable) {
            stage.alphaArg1 = argOf(ts[TSSAlphaArg1]);
            stage.alphaArg2 = argOf(ts[TSSAlphaArg2]);
            if (takesArg0(stage.alphaOp))
                stage.alphaArg0 = argOf(ts[TSSAlphaArg0]);
        }
        stage.resultTemp = (ts[TSSResultArg] & 0xF) == c_argTemp ? 1 : 0;
        // Both conditions are needed. A stage that names its texture while none is bound stays
        // untextured, and the generator gives it white.
        if (usesTexture(stage) && states.textures[s] != 0) {
            takeStageCoordinates(stage, ts);
            // An unknown kind falls back to a 2D sampler, which keeps the value within the
            // generator's table of three sampler types.
            stage.sampler = states.textureKinds[s] <= FFSampler3D ? states.textureKinds[s] : uint8_t(FFSampler2D);
        }
    }
    return key;
}

// Marks every stage as textured, even those after the first disabled one, so the vertex shader
// writes real coordinates to all v_tex outputs instead of zeros. Stages already marked are left as
// they are. The mark also reaches the fragment text: each such stage declares a sampler, and an
// active one samples it instead of reading white.
void passEveryStageCoordinates(FixedFunctionKey& key, const FixedFunctionStates& states)
{
    for (uint32_t s = 0; s < c_ffStages; ++s)
        if (!key.stages[s].textured)
            takeStageCoordinates(key.stages[s], states.stageStates[s]);
}

std::string stageSamplerName(uint32_t stage) { return "u_stageSampler" + std::to_string(stage); }

// Moves the shader's own main aside and appends a new main that calls it and then scales
// gl_Position.y by the flip uniform. Doing this after the call means the flip applies whichever
// way the original code leaves its main.
std::string wrapVertexProgram(const std::string& source)
{
    // Every "main" token is renamed (GLSL allows the name for nothing else;
    // one in a comment does no harm); the text keeps its lines, so the
    // compiler's messages still point at the author's.
    auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    std::string out;
    out.reserve(source.size() + 128);
    for (size_t i = 0; i < source.size();) {
        // Matches whole tokens only: "main" in "void main()" is renamed, while "domain" and
        // "main_light" stay. Near the end of the text compare sees fewer than four characters and
        // simply does not match.
        if (source.compare(i, 4, "main") == 0 && (i == 0 || !identifier(source[i - 1])) &&
            (i + 4 >= source.size() || !identifier(source[i + 4]))) {
            out += c_programMainName;
            i += 4;
        } else {
            out += source[i++];
        }
    }
    // Appended piece by piece: g++ 12 at -O2 warns falsely on a chain of
    // temporaries here.
    for (const char* piece : {"\nuniform float ", c_targetFlipUniform, ";\nvoid main()\n{\n    ", c_programMainName,
                              "();\n    gl_Position.y *= ", c_targetFlipUniform, ";\n}\n"})
        out += piece;
    return out;
}

namespace {

// Gives the condition under which a pixel is kept, in terms of the names a (its alpha) and r (the
// reference) that the generator declares around it. Function 8 and unknown values let each pixel
// pass.
const char* compareOf(uint8_t function)
{
    switch (function) {
    case 1: return "false";
    case 2: return "a < r";
    case 3: return "a == r";
    case 4: return "a <= r";
    case 5: return "a > r";
    case 6: return "a != r";
    case 7: return "a >= r";
    default: return "true";
    }
}

// An argument's value in the stage's combiner.
std::string argument(uint8_t arg, uint32_t stage)
{
    std::string base;
    // "current" is the result so far, which stage 0 finds holding the diffuse colour. "tex" plus
    // the stage number must match the variable that the generator declares before each combiner
    // block.
    switch (arg & 0xF) {
    case 0: base = "v_diffuse"; break;
    case 1: base = "current"; break;
    case 2: base = "tex" + std::to_string(stage); break;
    case 3: base = "u_textureFactor"; break;
    case 4: base = "v_specular"; break;
    case 5: base = "temp"; break;
    default: base = "current"; break;
    }
    // Replication comes before the complement, so 0x32 in stage 0 yields (vec4(1.0) -
    // vec4(tex0.a)). The outer brackets are needed because operation appends .rgb or .a to the
    // whole expression.
    if (arg & 0x20)
        base = "vec4(" + base + ".a)";
    if (arg & 0x10)
        base = "(vec4(1.0) - " + base + ")";
    return base;
}

// The operation's result from a1, a2 and the third argument a0; swizzle ".rgb" or ".a".
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, uint32_t stage,
                      const char* part)
{
    const std::string tex = "tex" + std::to_string(stage);
    const std::string p = part;
    // Results may leave the range 0 to 1 here; the generator clamps once per stage after both the
    // colour and alpha parts are known.
    switch (op) {
    case OpSelectArg1: return a1 + p;
    case OpSelectArg2: return a2 + p;
    case OpModulate: return a1 + p + " * " + a2 + p;
    case OpModulate2x: return "2.0 * " + a1 + p + " * " + a2 + p;
    case OpModulate4x: return "4.0 * " + a1 + p + " * " + a2 + p;
    case OpAdd: return a1 + p + " + " + a2 + p;
    case OpAddSigned: return a1 + p + " + " + a2 + p + " - 0.5";
    case OpAddSigned2x: return "2.0 * (" + a1 + p + " + " + a2 + p + " - 0.5)";
    case OpSubtract: return a1 + p + " - " + a2 + p;
    // A sum that cannot pass 1 for inputs from 0 to 1: 0.5 and 0.5 give 0.75.
    case OpAddSmooth: return a1 + p + " + " + a2 + p + " - " + a1 + p + " * " + a2 + p;
    // GLSL's mix returns its first value at weight 0, so argument 2 comes first: an alpha of 1
    // yields argument 1 in full. The other blends and OpLerp follow the same order.
    case OpBlendDiffuseAlpha: return "mix(" + a2 + p + ", " + a1 + p + ", v_diffuse.a)";
    case OpBlendTextureAlpha: return "mix(" + a2 + p + ", " + a1 + p + ", " + tex + ".a)";
    case OpBlendFactorAlpha: return "mix(" + a2 + p + ", " + a1 + p + ", u_textureFactor.a)";
    case OpBlendTextureAlphaPM: return a1 + p + " + " + a2 + p + " * (1.0 - " + tex + ".a)";
    case OpBlendCurrentAlpha: return "mix(" + a2 + p + ", " + a1 + p + ", current.a)";
    // In this group only the colour combines both arguments; the alpha part passes argument 1
    // through.
    case OpModulateAlphaAddColor: return p == ".a" ? a1 + p : a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb";
    case OpModulateColorAddAlpha: return p == ".a" ? a1 + p : a1 + ".rgb * " + a2 + ".rgb + " + a1 + ".a";
    case OpModulateInvAlphaAddColor:
        return p == ".a" ? a1 + p : "(1.0 - " + a1 + ".a) * " + a2 + ".rgb + " + a1 + ".rgb";
    case OpModulateInvColorAddAlpha:
        return p == ".a" ? a1 + p : "(vec3(1.0) - " + a1 + ".rgb) * " + a2 + ".rgb + " + a1 + ".a";
    case OpDotProduct3: {
        // Equals the dot product of both colours spread from 0..1 to -1..1, since (2a - 1)(2b - 1)
        // = 4(a - 0.5)(b - 0.5).
        const std::string dot = "4.0 * dot(" + a1 + ".rgb - 0.5, " + a2 + ".rgb - 0.5)";
        return p == ".a" ? dot : "vec3(" + dot + ")";
    }
    case OpMultiplyAdd: return a0 + p + " + " + a1 + p + " * " + a2 + p;
    case OpLerp: return "mix(" + a2 + p + ", " + a1 + p + ", " + a0 + p + ")";
    // A bump stage passes the colour on: its texture moves the next stage's coordinates.
    case OpBumpEnvMap:
    case OpBumpEnvMapLuminance: return "current" + p;
    default: return a1 + p; // premodulate: the first argument alone
    }
}

} // namespace

// Writes both shaders from one key, because their interface has to agree: the v_ outputs, the flat
// qualifier and the meaning of v_fog. The text depends on nothing but the key, so equal keys give
// equal text.
void generateFixedFunctionSource(const FixedFunctionKey& key, std::string& vertex, std::string& fragment)
{
    const char* interpolation = key.flatShade ? "flat " : "";
    std::ostringstream vs;
    vs << "#version 330 core\n"
          "layout(location = 0) in vec4 a_position;\n";
    if (key.hasNormal)
        vs << "layout(location = 3) in vec3 a_normal;\n";
    if (key.hasDiffuse)
        vs << "layout(location = 4) in vec4 a_diffuse;\n";
    if (key.hasSpecular)
        vs << "layout(location = 5) in vec4 a_specular;\n";
    // The attribute locations are fixed, with coordinate sets from 6 upwards, and the vertex
    // arrays have to be bound to the same numbers. Only the first four sets are declared, though
    // the key can count eight.
    for (uint32_t i = 0; i < key.texCoordSets && i < 4; ++i)
        vs << "layout(location = " << 6 + i << ") in vec4 a_tex" << i << ";\n";
    vs << "uniform mat4 u_worldView;\n"
          "uniform mat4 u_projection;\n"
          "uniform mat4 u_textureMatrix[4];\n"
          "uniform vec4 u_viewport;\n"
          "uniform vec4 u_fog;\n"
          "uniform vec4 u_ambient;\n"
          "uniform vec4 u_material[4];\n" // by source channel: diffuse, specular, ambient, emissive
          "uniform float u_power;\n"
          "uniform vec4 u_lightDiffuse[8];\n"
          "uniform vec4 u_lightSpecular[8];\n"
          "uniform vec4 u_lightAmbient[8];\n"
          "uniform vec4 u_lightPosition[8];\n"  // view space, w = range
          "uniform vec4 u_lightDirection[8];\n" // view space, towards the light's aim
          "uniform vec4 u_lightFactors[8];\n"   // attenuation 0-2, falloff
          "uniform vec4 u_lightCone[8];\n"      // cos(theta / 2), cos(phi / 2)
          "uniform vec4 u_point;\n"             // size, minimum, maximum
          "uniform vec4 u_pointScale;\n"        // A, B, C of the distance fall-off
          "uniform float u_targetFlip;\n"
       << interpolation << "out vec4 v_diffuse;\n"
       << interpolation << "out vec4 v_specular;\n"
       << "out vec4 v_tex[4];\n"
          "out float v_fog;\n"
          "out float v_depth;\n"
          "void main()\n{\n"
          "    vec4 viewPosition = vec4(0.0);\n";
    if (key.screenSpace) {
        // Pre-transformed positions put pixel centres on whole numbers, where
        // GL's lie half a pixel on: moved by (nearly) half a pixel, a quad
        // laid out for them samples the texels it means. A little short of
        // the half, so that an edge on a whole number stays clear of the
        // pixel centres, and covers the pixels it covered unmoved.
        vs << "    const float c_pixelCentre = 0.484375;\n"
              "    vec2 ndc = vec2((a_position.x + c_pixelCentre - u_viewport.x) / u_viewport.z * 2.0 - 1.0,\n"
              "                    1.0 - (a_position.y + c_pixelCentre - u_viewport.y) / u_viewport.w * 2.0);\n"
              // w = 1 / rhw keeps what lies between the vertices perspective-correct.
              "    float w = a_position.w > 0.0 ? 1.0 / a_position.w : 1.0;\n"
              "    gl_Position = vec4(ndc, a_position.z * 2.0 - 1.0, 1.0) * w;\n"
              "    v_depth = a_position.z;\n";
    } else {
        vs << "    viewPosition = u_worldView * vec4(a_position.xyz, 1.0);\n"
              "    vec4 clip = u_projection * viewPosition;\n"
              "    v_depth = clip.w != 0.0 ? clip.z / clip.w : clip.z;\n"
              "    clip.z = clip.z * 2.0 - clip.w;\n" // depth 0..w becomes -w..w
              "    gl_Position = clip;\n";
    }
    // Without a normal the vector is zero, so each light's diffuse term becomes 0 and only ambient
    // and emissive remain. Normalising is skipped in that case, as the result for a zero vector is
    // undefined.
    vs << "    vec3 normal = " << (key.hasNormal ? "mat3(u_worldView) * a_normal" : "vec3(0.0)") << ";\n";
    if (key.normalize && key.hasNormal)
        vs << "    normal = normalize(normal);\n";
    // The swizzle swaps red and blue, as the packed vertex colours arrive blue first. A vertex
    // without colours counts as white diffuse and black specular.
    vs << "    vec4 diffuse = " << (key.hasDiffuse ? "a_diffuse.bgra" : "vec4(1.0)") << ";\n"
       << "    vec4 specular = " << (key.hasSpecular ? "a_specular.bgra" : "vec4(0.0)") << ";\n";
    if (key.lighting) {
        // A channel set to follow a vertex colour falls back to the material when the vertex has
        // none. Source 1 for ambient (channel 2) gives "diffuse" if present, otherwise
        // u_material[2].
        auto source = [&](int channel) -> std::string {
            switch (key.materialSource[channel]) {
            case 1: return key.hasDiffuse ? "diffuse" : "u_material[" + std::to_string(channel) + "]";
            case 2: return key.hasSpecular ? "specular" : "u_material[" + std::to_string(channel) + "]";
            default: return "u_material[" + std::to_string(channel) + "]";
            }
        };
        vs << "    vec4 matDiffuse = " << source(0) << ";\n"
           << "    vec4 matSpecular = " << source(1) << ";\n"
           << "    vec4 matAmbient = " << source(2) << ";\n"
           << "    vec4 matEmissive = " << source(3) << ";\n"
           << "    vec3 litAmbient = u_ambient.rgb;\n"
              "    vec3 litDiffuse = vec3(0.0);\n"
              "    vec3 litSpecular = vec3(0.0);\n"
              "    vec3 toEye = "
           << (key.localViewer ? "normalize(-viewPosition.xyz)" : "vec3(0.0, 0.0, -1.0)") << ";\n";
        for (uint32_t i = 0; i < c_ffLights; ++i) {
            const uint8_t type = key.lightType[i];
            if (type < 1 || type > 3)
                continue;
            // Each light gets its own braces so that l, f, d and k can be declared again for the
            // next one.
            vs << "    {\n        vec3 l; float f = 1.0;\n";
            if (type == 3) {
                vs << "        l = normalize(-u_lightDirection[" << i << "].xyz);\n";
            } else {
                // The attenuation is 1 / (k0 + k1 * dist + k2 * dist²), cut to 0 beyond the range:
                // factors 1, 0.1, 0 at distance 10 give q = 2 and f = 0.5. A light exactly on the
                // vertex gets a fixed direction instead of a division by zero.
                vs << "        vec3 d = u_lightPosition[" << i << "].xyz - viewPosition.xyz;\n"
                      "        float dist = length(d);\n"
                      "        l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                      "        vec4 k = u_lightFactors["
                   << i << "];\n"
                      "        float q = k.x + k.y * dist + k.z * dist * dist;\n"
                      "        f = dist > u_lightPosition["
                   << i << "].w ? 0.0 : (q > 0.0 ? 1.0 / q : 1.0);\n";
                if (type == 2) {
                    // These are cosines, so a larger value is nearer the axis: full light from
                    // cone.x up, none at cone.y or below. With 0.9 and 0.7, a rho of 0.8 and a
                    // falloff of 1 the light is halved. The max avoids dividing by zero when both
                    // angles are equal.
                    vs << "        float rho = dot(-l, normalize(u_lightDirection[" << i << "].xyz));\n"
                          "        vec4 cone = u_lightCone[" << i << "];\n"
                          "        if (rho <= cone.y) f = 0.0;\n"
                          "        else if (rho < cone.x) f *= pow((rho - cone.y) / max(cone.x - cone.y, 1e-6), k.w);\n";
                }
            }
            vs << "        litAmbient += u_lightAmbient[" << i << "].rgb * f;\n"
               << "        litDiffuse += u_lightDiffuse[" << i << "].rgb * max(dot(normal, l), 0.0) * f;\n";
            // The test on dot(normal, l) keeps highlights off surfaces turned away from the light,
            // where the half vector alone could still produce one.
            if (key.specular)
                vs << "        vec3 h = normalize(l + toEye);\n"
                      "        if (dot(normal, l) > 0.0)\n"
                      "            litSpecular += u_lightSpecular["
                   << i << "].rgb * pow(max(dot(normal, h), 0.0), u_power) * f;\n";
            vs << "    }\n";
        }
        // Lighting changes only the colours: alpha comes from the diffuse material source, and the
        // specular alpha stays the vertex's own because it may carry the fog factor.
        vs << "    v_diffuse = vec4(clamp(matEmissive.rgb + matAmbient.rgb * litAmbient + matDiffuse.rgb * litDiffuse,"
              " 0.0, 1.0), matDiffuse.a);\n"
              "    v_specular = vec4(clamp(matSpecular.rgb * litSpecular, 0.0, 1.0), specular.a);\n";
    } else {
        vs << "    v_diffuse = diffuse;\n"
              "    v_specular = specular;\n";
    }
    for (uint32_t s = 0; s < c_ffStages; ++s) {
        const FixedFunctionKey::Stage& stage = key.stages[s];
        if (!stage.textured) {
            // The array is declared whole in both shaders, so unused elements are written too
            // instead of being left undefined.
            vs << "    v_tex[" << s << "] = vec4(0.0);\n";
            continue;
        }
        std::string coords;
        switch (stage.texGen) {
        case 1: coords = "vec4(normal, 1.0)"; break;
        case 2: coords = "vec4(viewPosition.xyz, 1.0)"; break;
        case 3: coords = "vec4(reflect(normalize(viewPosition.xyz), normalize(normal)), 1.0)"; break;
        default:
            if (stage.texCoordSet < key.texCoordSets && stage.texCoordSet < 4) {
                const std::string in = "a_tex" + std::to_string(stage.texCoordSet);
                // Short sets fill up as the texture matrix expects them.
                switch (key.texCoordSize[stage.texCoordSet]) {
                case 1: coords = "vec4(" + in + ".x, 1.0, 0.0, 0.0)"; break;
                // The 1 in third place makes the matrix's third column act as the offset: M * (x,
                // y, 1, 0) = x * column 0 + y * column 1 + column 2.
                case 2: coords = "vec4(" + in + ".xy, 1.0, 0.0)"; break;
                case 3: coords = "vec4(" + in + ".xyz, 1.0)"; break;
                default: coords = in; break;
                }
            } else {
                coords = "vec4(0.0, 0.0, 0.0, 1.0)";
            }
            break;
        }
        if (stage.transformCount != 0)
            coords = "u_textureMatrix[" + std::to_string(s) + "] * " + coords;
        vs << "    v_tex[" << s << "] = " << coords << ";\n";
    }
    // A factor of 1 leaves the colour alone and 0 gives pure fog. In u_fog, x is the start, y the
    // end and z the density: a linear fog from 10 to 50 gives (50 - 20) / 40 = 0.75 at distance
    // 20. Equal start and end give 1 rather than a division by zero.
    if (key.fogKind == 1) {
        vs << "    float fogDistance = " << (key.rangeFog ? "length(viewPosition.xyz)" : "abs(viewPosition.z)")
           << ";\n";
        switch (key.fogMode) {
        case 1: vs << "    v_fog = exp(-u_fog.z * fogDistance);\n"; break;
        case 2: vs << "    v_fog = exp(-(u_fog.z * fogDistance) * (u_fog.z * fogDistance));\n"; break;
        default:
            vs << "    v_fog = u_fog.y != u_fog.x ? (u_fog.y - fogDistance) / (u_fog.y - u_fog.x) : 1.0;\n";
            break;
        }
    } else if (key.fogKind == 2) {
        vs << "    v_fog = " << (key.screenSpace ? "0.0" : "abs(viewPosition.z)") << ";\n";
    } else {
        vs << "    v_fog = specular.a;\n";
    }
    // Every generated program sets the size the device's points are drawn at.
    if (key.pointScale)
        vs << "    float eyeDistance = length(viewPosition.xyz);\n"
              "    float pointSize = u_viewport.w * u_point.x * inversesqrt(max(u_pointScale.x + u_pointScale.y * "
              "eyeDistance + u_pointScale.z * eyeDistance * eyeDistance, 1e-12));\n";
    else
        vs << "    float pointSize = u_point.x;\n";
    // The maximum is applied last and wins if the limits cross. For scaled points, size 1 in a
    // viewport 480 high with A = 0, B = 0, C = 1 at distance 10 gives 480 / 10 = 48 pixels before
    // these limits.
    vs << "    gl_PointSize = min(max(pointSize, u_point.y), u_point.z);\n"
          "    gl_Position.y *= u_targetFlip;\n"
          "}\n";
    vertex = vs.str();

    std::ostringstream fs;
    fs << "#version 330 core\n"
       << interpolation << "in vec4 v_diffuse;\n"
       << interpolation << "in vec4 v_specular;\n"
       << "in vec4 v_tex[4];\n"
          "in float v_fog;\n"
          "in float v_depth;\n"
          "uniform vec4 u_textureFactor;\n"
          "uniform vec4 u_fog;\n"
          "uniform vec4 u_fogColor;\n"
          "uniform float u_alphaRef;\n"
          "uniform vec4 u_bumpMatrix[4];\n"    // per stage: 00, 01, 10, 11
          "uniform vec2 u_bumpLuminance[4];\n" // per stage: scale, offset
          "out vec4 o_colour;\n";
    for (uint32_t s = 0; s < c_ffStages; ++s) {
        // Indexed by the key's sampler value, so the order has to stay 2D, cube, volume.
        static const char* const types[3] = {"sampler2D", "samplerCube", "sampler3D"};
        if (key.stages[s].textured)
            fs << "uniform " << types[key.stages[s].sampler <= 2 ? key.stages[s].sampler : 0] << " "
               << stageSamplerName(s) << ";\n";
    }
    fs << "void main()\n{\n"
          "    vec4 current = v_diffuse;\n"
          "    vec4 temp = vec4(0.0);\n";
    for (uint32_t s = 0; s < c_ffStages; ++s) {
        const FixedFunctionKey::Stage& stage = key.stages[s];
        if (stage.colorOp == 0)
            break;
        const std::string tex = "tex" + std::to_string(s);
        // A bump stage before this one moves its coordinates by the offsets
        // in its texture's red and green, through the stage's matrix.
        const bool bumped = s > 0 && isBumpOp(key.stages[s - 1].colorOp) && key.stages[s - 1].textured;
        if (stage.textured) {
            // Point sprites run each stage's coordinates across the point.
            const std::string v = key.pointSprite ? std::string("vec4(gl_PointCoord, 0.0, 1.0)")
                                                  : "v_tex[" + std::to_string(s) + "]";
            // Cube and volume textures read three coordinates (a cube's a
            // direction, which no division changes).
            const bool three = stage.sampler != FFSampler2D;
            std::string lookup = v + (three ? ".xyz" : ".xy");
            const uint32_t last = three ? 3u : 2u;
            // The divisor is the last coordinate the transform produces. For a 2D texture a count
            // of 3 gives v_tex[s].xy / v_tex[s][2]; a volume texture already needs three
            // coordinates to look up, so it is divided only from a count of 4.
            if (!key.pointSprite && stage.projected && stage.transformCount > last - (three ? 0u : 1u) &&
                stage.sampler != FFSamplerCube)
                lookup += " / " + v + "[" + std::to_string(stage.transformCount - 1) + "]";
            if (bumped && !three) {
                const std::string bump = "tex" + std::to_string(s - 1);
                const std::string matrix = "u_bumpMatrix[" + std::to_string(s - 1) + "]";
                // The matrix is stored as 00, 01, 10, 11, so .xz is its first column and .yw its
                // second: u moves by r * m00 + g * m10 and v by r * m01 + g * m11.
                lookup = "(" + lookup + ") + vec2(dot(" + bump + ".rg, " + matrix + ".xz), dot(" + bump + ".rg, " +
                         matrix + ".yw))";
            }
            // Declared outside the combiner's braces, because the next stage still reads this
            // variable when this one is a bump stage.
            fs << "    vec4 " << tex << " = texture(" << stageSamplerName(s) << ", " << lookup << ");\n";
            if (bumped && key.stages[s - 1].colorOp == OpBumpEnvMapLuminance) {
                const std::string luminance = "u_bumpLuminance[" + std::to_string(s - 1) + "]";
                fs << "    " << tex << ".rgb *= clamp(tex" << s - 1 << ".b * " << luminance << ".x + " << luminance
                   << ".y, 0.0, 1.0);\n";
            }
        } else {
            // A stage without a texture reads white.
            fs << "    vec4 " << tex << " = vec4(1.0);\n";
        }
        const std::string c0 = argument(stage.colorArg0, s), c1 = argument(stage.colorArg1, s),
                          c2 = argument(stage.colorArg2, s);
        // Starting from current lets alpha pass through when the stage's alpha operation is off.
        // Working in result also keeps current unchanged while both parts are computed, so the
        // alpha part does not see the new colour.
        fs << "    {\n        vec4 result = current;\n";
        fs << "        result.rgb = " << operation(stage.colorOp, c0, c1, c2, s, ".rgb") << ";\n";
        if (stage.alphaOp != OpDisable && stage.alphaOp != 0) {
            const std::string a0 = argument(stage.alphaArg0, s), a1 = argument(stage.alphaArg1, s),
                              a2 = argument(stage.alphaArg2, s);
            fs << "        result.a = " << operation(stage.alphaOp, a0, a1, a2, s, ".a") << ";\n";
        }
        // A dot product fills all four channels, so this follows the alpha operation and replaces
        // its result.
        if (stage.colorOp == OpDotProduct3)
            fs << "        result.a = result.r;\n";
        // A stage that writes to temp leaves current as it was, and a later stage can pick the
        // value up through argument 5.
        fs << "        " << (stage.resultTemp ? "temp" : "current") << " = clamp(result, 0.0, 1.0);\n    }\n";
    }
    // The highlight is added once, after the last stage, so textures do not darken it; alpha is
    // not touched.
    if (key.specular)
        fs << "    current.rgb = clamp(current.rgb + v_specular.rgb, 0.0, 1.0);\n";
    // Alpha is rounded to a whole number from 0 to 255 before comparing, so u_alphaRef must be on
    // that scale and equality tests work: 0.5 becomes 128. The test comes before fog, which
    // changes only the colour.
    if (key.alphaFunc != 0)
        fs << "    {\n        float a = floor(current.a * 255.0 + 0.5);\n        float r = u_alphaRef;\n"
              "        if (!("
           << compareOf(key.alphaFunc) << ")) discard;\n    }\n";
    if (key.fogKind == 2) {
        // Here v_fog carries a distance, not a factor, and the curve is evaluated for each pixel.
        // The formulas match those of the vertex shader and should be changed together.
        fs << "    float fogDistance = v_fog;\n";
        switch (key.fogMode) {
        case 1: fs << "    float fog = exp(-u_fog.z * fogDistance);\n"; break;
        case 2: fs << "    float fog = exp(-(u_fog.z * fogDistance) * (u_fog.z * fogDistance));\n"; break;
        default:
            fs << "    float fog = u_fog.y != u_fog.x ? (u_fog.y - fogDistance) / (u_fog.y - u_fog.x) : 1.0;\n";
            break;
        }
        fs << "    current.rgb = mix(u_fogColor.rgb, current.rgb, clamp(fog, 0.0, 1.0));\n";
    } else if (key.fogKind != 0) {
        // For kinds 1 and 3 the vertex shader has already stored the factor, so it only needs
        // clamping, as exponents or linear distances can take it outside 0 to 1.
        fs << "    current.rgb = mix(u_fogColor.rgb, current.rgb, clamp(v_fog, 0.0, 1.0));\n";
    }
    fs << "    o_colour = current;\n}\n";
    fragment = fs.str();
}

} // namespace tovi::platform
