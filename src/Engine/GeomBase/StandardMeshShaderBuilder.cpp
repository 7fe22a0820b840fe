/*
 * Collects the typed keys of a material block, turns them into a shader object, and applies that
 * object's render states while mesh blocks are drawn. The setters fill a table between
 * beginSubShader and endSubShader, which reads it with defaults and then empties it. A shader
 * holds a counted reference on the builder, while the builder keeps plain pointers that the
 * shader's destructor takes out again. Passes rely on the bracket around them: beginRendering sets
 * the stage 0 alpha, the alpha test function and the environment matrix, which beginPass itself
 * does not set. Builder fields such as the light map, the texture-only flag and the current
 * material decide how much a pass applies.
 */
#include "Engine/GeomBase/MeshStageValues.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_standardMeshShaderSource = "Engine\\GeomBase\\StandardMeshShader";

// Device values the states take: texture stage operations and arguments,
// cull modes, compare functions and texture coordinate generation.
constexpr uint32_t c_opBlendCurrentAlpha = 16;
constexpr uint32_t c_shaderCullNone = 1;
constexpr uint32_t c_cullCounterClockwise = 3;
constexpr uint32_t c_compareGreater = 5;
constexpr uint32_t c_transformCount3 = 3;
constexpr uint32_t c_transformDisabled = 0;
constexpr uint32_t c_coordCameraSpaceReflection = 0x00030000;

// The order carries the value: a name's index plus one is the device's blend factor, so "zero" is
// 1, "sourceAlpha" is 5 and "invSourceAlpha" is 6. Reordering the names would change what the
// shader files mean.
const char* const c_blendNames[] = {"zero",      "one",          "sourceColor", "invSourceColor",
                                    "sourceAlpha", "invSourceAlpha", "destAlpha",   "invDestAlpha",
                                    "destColor", "invDestColor", "sourceAlphaSat"};

// The blend factor of a name; the fallback for a name not in the list.
uint32_t blendFactor(const std::string& name, uint32_t fallback)
{
    for (uint32_t i = 0; i < std::size(c_blendNames); ++i)
        if (equalsNoCase(name, c_blendNames[i]))
            return i + 1;
    return fallback;
}

// Floats are compared exactly, so two materials share a slot only when they are equal in each
// component and in power. A NaN equals nothing, not even itself, and would get a new slot each
// time.
bool sameMaterial(const platform::DeviceMaterial& a, const platform::DeviceMaterial& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.diffuse[i] != b.diffuse[i] || a.ambient[i] != b.ambient[i] || a.specular[i] != b.specular[i] ||
            a.emissive[i] != b.emissive[i])
            return false;
    return a.power == b.power;
}

void copyColour(float (&to)[4], const Vec4& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
    to[3] = from.w;
}

} // namespace

// ---- Building ----

bool StandardMeshShaderBuilder::NoCase::operator()(const std::string& a, const std::string& b) const
{
    // The key table is ordered without regard to case, so a key written in another case reaches
    // the entry that readFloat and its siblings look up.
    return compareNoCase(a, b) < 0;
}

StandardMeshShaderBuilder::StandardMeshShaderBuilder()
{
    m_environmentMatrix.setIdentity();
    DebugMessage(DTDebug, c_standardMeshShaderSource, __LINE__) << "StandardMeshShaderBuilder() constructor";
}

StandardMeshShaderBuilder::~StandardMeshShaderBuilder()
{
    DebugMessage(DTDebug, c_standardMeshShaderSource, __LINE__)
        << "StandardMeshShaderBuilder() destructor sz:" << m_shaders.size();
    // Shaders still alive hold no builder any more.
    for (StandardMeshShader* shader : m_shaders)
        shader->m_builder = nullptr;
    if (m_environmentTexture.get() != nullptr)
        DebugMessage(DTDebug, c_standardMeshShaderSource, __LINE__)
            << "StandardMeshShaderBuilder() envTex refCnt:" << m_environmentTexture.release();
}

bool StandardMeshShaderBuilder::beginSubShader(const std::string& name, const std::string& variant)
{
    m_name = name;
    m_variant = variant;
    // Keys left from a block that was begun but never ended must not reach this one.
    m_table.clear();
    return true;
}

// The last setter of a key wins, whatever its type. The other value fields of the entry keep what
// they held, but the readers look at the type first, so a key set as a float and then as a string
// yields the fallback from readFloat.
void StandardMeshShaderBuilder::setString(const std::string& key, const std::string& value)
{
    Entry& e = entry(key);
    e.type = Entry::TString;
    e.text = value;
}

void StandardMeshShaderBuilder::setFloat(const std::string& key, float value)
{
    Entry& e = entry(key);
    e.type = Entry::TFloat;
    e.number = value;
}

void StandardMeshShaderBuilder::setInteger(const std::string& key, int value)
{
    Entry& e = entry(key);
    e.type = Entry::TInt;
    e.integer = value;
}

void StandardMeshShaderBuilder::setBool(const std::string& key, bool value)
{
    Entry& e = entry(key);
    e.type = Entry::TBool;
    e.flag = value;
}

void StandardMeshShaderBuilder::setVector(const std::string& key, const Vec4& value)
{
    Entry& e = entry(key);
    e.type = Entry::TVector;
    e.vector = value;
}

// A bool key takes a bool, or a number that is exactly 0 or 1.
bool StandardMeshShaderBuilder::readBool(const char* key, bool fallback) const
{
    auto found = m_table.find(key);
    if (found == m_table.end())
        return fallback;
    const Entry& e = found->second;
    // An integer 2 or a float 0.5 is no bool: "lighting" set to 2 keeps its default of true and
    // "transparent" set to 2 keeps false.
    switch (e.type) {
    case Entry::TBool:
        return e.flag;
    case Entry::TFloat:
        return e.number == 0.0f ? false : (e.number == 1.0f ? true : fallback);
    case Entry::TInt:
        return e.integer == 0 ? false : (e.integer == 1 ? true : fallback);
    default:
        return fallback;
    }
}

// No conversion takes place: an integer 10 given for "materialSpecularPower" is passed over and
// the default 20 is used.
float StandardMeshShaderBuilder::readFloat(const char* key, float fallback) const
{
    auto found = m_table.find(key);
    return found != m_table.end() && found->second.type == Entry::TFloat ? found->second.number : fallback;
}

std::string StandardMeshShaderBuilder::readString(const char* key) const
{
    auto found = m_table.find(key);
    return found != m_table.end() && found->second.type == Entry::TString ? found->second.text : std::string();
}

Vec4 StandardMeshShaderBuilder::readVector(const char* key, const Vec4& fallback) const
{
    auto found = m_table.find(key);
    return found != m_table.end() && found->second.type == Entry::TVector ? found->second.vector : fallback;
}

// Returns the index of an equal material or appends a new one. Entries are only appended, so an
// index held by a shader stays valid, and equal indexes mean equal materials, which applyLit uses
// to skip repeated changes.
int32_t StandardMeshShaderBuilder::shareMaterial(const platform::DeviceMaterial& material)
{
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (sameMaterial(m_materials[i], material))
            return static_cast<int32_t>(i);
    m_materials.push_back(material);
    return static_cast<int32_t>(m_materials.size() - 1);
}

rend::IShader* StandardMeshShaderBuilder::endSubShader()
{
    auto* shader = new StandardMeshShader(this, m_name);
    m_shaders.push_back(shader);
    const Vec4 white(1.0f, 1.0f, 1.0f, 1.0f);
    shader->m_transparent = readBool("transparent", false);
    shader->m_lighting = readBool("lighting", true);
    shader->m_lightingSpecular = readBool("lightingSpecular", false);
    shader->m_twoSided = readBool("twosided", false);
    shader->m_environmentMap = readBool("envmap", false);
    shader->m_textureFade = readBool("textureFade", false);
    shader->m_depthWrite = readBool("depthWrite", true);
    // An unlit block takes no material slot; its index stays -1. Ambient and emissive are fixed at
    // white and black and are not read from the block.
    if (shader->m_lighting) {
        platform::DeviceMaterial material;
        copyColour(material.diffuse, readVector("materialDiffuse", white));
        copyColour(material.ambient, white);
        copyColour(material.specular, readVector("materialSpecular", white));
        copyColour(material.emissive, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
        material.power = readFloat("materialSpecularPower", 20.0f);
        shader->m_materialIndex = shareMaterial(material);
    }
    // Halves go to the even neighbour (0.5 gives 128); no clamping.
    shader->m_alphaRef = static_cast<int32_t>(std::nearbyint(readFloat("alphaTestRef", 0.0f) * 255.0f));
    // Without a texture key, or without a texture manager, the shader has no texture until
    // setTexture supplies one.
    std::string texture = readString("texture");
    if (!texture.empty() && rend::textureManager != nullptr)
        shader->m_texture.reset(rend::textureManager->getTexture(texture));
    // A name not in the list keeps the default.
    std::string source = readString("blendSrc");
    if (!source.empty())
        shader->m_sourceBlend = blendFactor(source, shader->m_sourceBlend);
    std::string destination = readString("blendDest");
    if (!destination.empty())
        shader->m_destinationBlend = blendFactor(destination, shader->m_destinationBlend);
    m_table.clear();
    return shader;
}

// Runs from the shader's destructor, so that the list never keeps a pointer to a destroyed shader,
// through which the builder's own destructor would write.
void StandardMeshShaderBuilder::forget(StandardMeshShader* shader)
{
    auto found = std::find(m_shaders.begin(), m_shaders.end(), shader);
    if (found != m_shaders.end())
        m_shaders.erase(found);
}

// ---- Rendering ----

void StandardMeshShaderBuilder::beginRendering(rend::IRenderView* view, bool texturesOnly)
{
    using rend::States;
    // No material counts as set when a bracket opens, so the first lit shader applies its own even
    // if it was also the last one of the previous bracket.
    m_currentMaterial = -1;
    States::pushStates();
    m_texturesOnly = texturesOnly;
    if (!texturesOnly) {
        // The inverse rotation of the view, turned half a circle about y.
        if (view != nullptr && view->getViewMatrix() != nullptr) {
            Mat4 rotation = *view->getViewMatrix();
            // Row 3 is the translation. With it cleared, the transpose of an unscaled view matrix
            // is its inverse. Without a view or a view matrix the previous environment matrix
            // stays, which is the identity at first.
            rotation.setRow(3, Vec3());
            rotation.transpose();
            Mat4 half;
            half.setRotationY(180.0f);
            m_environmentMatrix.setProduct(rotation, half);
        }
        // Looked up once per bracket. Null is allowed: applyStage1 then uses the texture factor in
        // place of the reflection.
        rend::ITexture* environment = nullptr;
        if (rend::shaderManager != nullptr)
            environment = rend::shaderManager->getTextureParam(rend::shaderManager->getHandle("envmap"));
        m_environmentTexture = RefPtr<rend::ITexture>::share(environment);
        States::setColorCombine(0, c_opModulate2x, c_argTexture, c_argDiffuse);
        States::setAlphaCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
        States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
        States::setAlphaTestEnable(true);
        States::setAlphaTestFunc(c_compareGreater);
        States::setTextureMatrix(1, m_environmentMatrix);
    }
    States::beginImmediateMode();
}

void StandardMeshShaderBuilder::endRendering()
{
    using rend::States;
    States::endImmediateMode();
    // With textures only, beginPass touches nothing but texture 0, so the longer list below is not
    // needed.
    States::queueRestore(rend::STexture0);
    States::queueRestore(rend::SWorldMatrix);
    if (!m_texturesOnly) {
        // Together with the stage 1 coordinate and transform below, this covers the states that
        // beginPass, its helpers and endPass apply. A state newly applied there has to be added
        // here, or it is left out of the restore.
        const uint32_t restored[] = {rend::STextureFactor, rend::STexture0 + 1, rend::SAlphaBlendEnable, rend::SDepthWriteEnable,
              rend::SAlphaTestRef, rend::SBlendMode, rend::SCullMode, rend::SLightingEnable, rend::SSpecularEnable,
              rend::SMaterial, rend::SColorCombine0, rend::SAlphaCombine0, rend::SColorCombine0 + 1,
              rend::SAlphaCombine0 + 1, rend::SColorCombine0 + 2, rend::SAlphaCombine0 + 2,
              rend::SProjectionMatrix};
        for (uint32_t state : restored)
            States::queueRestore(state);
        // What the shaders switch per block on stage 1 goes back too.
        States::queueRestore(rend::STextureCoord0 + 1);
        States::queueRestore(rend::STextureTransform0 + 1);
    }
    States::popStates();
    m_texturesOnly = false;
}

// ---- The shader ----

StandardMeshShader::StandardMeshShader(StandardMeshShaderBuilder* builder, const std::string& name)
    : m_builder(builder), m_name(name)
{
    // Keeps the builder, and with it the shared materials and per-pass flags, alive as long as the
    // shader.
    m_builder->addRef();
}

StandardMeshShader::~StandardMeshShader()
{
    if (m_builder != nullptr) {
        // The order matters: release may destroy the builder, so the shader has to leave its list
        // first.
        m_builder->forget(this);
        m_builder->release();
    }
}

void StandardMeshShader::setTexture(rend::ITexture* texture) { m_texture = RefPtr<rend::ITexture>::share(texture); }

void StandardMeshShader::beginPass(int)
{
    using rend::States;
    // The texture is bound before the early return because a texture-only pass, or a shader
    // without a builder, still needs it.
    States::applyTexture(0, m_texture.get());
    if (m_builder == nullptr || m_builder->m_texturesOnly)
        return;
    const StandardMeshDrawState& draw = standardMeshDrawState;
    const bool writesDepth = m_depthWrite && draw.opaque;
    // Texture fade comes before transparency: a block with both blends by source alpha and ignores
    // its own blend factors and depth setting.
    if (m_textureFade) {
        States::applyAlphaBlendEnable(true);
        States::applyDepthWriteEnable(false);
        States::applyBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
        States::applyAlphaTestRef(0);
    } else if (m_transparent && m_builder->m_transparencyEnabled) {
        States::applyAlphaBlendEnable(true);
        States::applyDepthWriteEnable(writesDepth);
        States::applyBlendMode(m_sourceBlend, m_destinationBlend);
        States::applyAlphaTestRef(0);
    } else {
        // Also taken by transparent blocks while transparency is switched off. This is the one
        // branch using the block's alpha reference: 0.5 in the file became 128, and with the
        // greater test a pixel of final alpha 128 is dropped while 129 passes.
        States::applyAlphaBlendEnable(draw.translucent);
        States::applyBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
        States::applyDepthWriteEnable(writesDepth);
        States::applyAlphaTestRef(static_cast<uint32_t>(m_alphaRef));
    }
    States::applyCullMode(m_twoSided ? c_shaderCullNone : c_cullCounterClockwise);
    // A light map replaces device lighting, so a lit block is drawn unlit once it applies.
    // Transparent blocks do not take it. The map occupies stage 1, which is why that path returns
    // before applyStage1. Modulate2x doubles the product, so a map value of 0.5 leaves the texture
    // colour unchanged. A fading block skips the map but still goes unlit.
    const bool lightMapped =
        m_builder->m_lightmap != nullptr && m_builder->m_lightmapEnabled && !m_transparent;
    if (!m_lighting || lightMapped) {
        States::applyLightingEnable(false);
        States::applyColorCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
        if (lightMapped && !m_textureFade) {
            States::applyTexture(1, m_builder->m_lightmap);
            States::applyColorCombine(1, c_opModulate2x, c_argCurrent, c_argTexture);
            return;
        }
    } else {
        applyLit();
    }
    applyStage1();
}

void StandardMeshShader::applyLit()
{
    using rend::States;
    States::applyLightingEnable(true);
    States::applySpecularEnable(m_lightingSpecular);
    if (m_materialIndex != -1 && m_materialIndex != m_builder->m_currentMaterial &&
        static_cast<size_t>(m_materialIndex) < m_builder->m_materials.size()) {
        States::applyMaterial(m_builder->m_materials[static_cast<size_t>(m_materialIndex)]);
        m_builder->m_currentMaterial = m_materialIndex;
    }
    // Set again for lit blocks because an unlit one drawn before may have left stage 0 selecting
    // the texture alone.
    States::applyColorCombine(0, c_opModulate2x, c_argTexture, c_argDiffuse);
}

// The per-object colour and fade through the texture factor, or the
// environment reflection where the texture's alpha lets it show.
void StandardMeshShader::applyStage1()
{
    using rend::States;
    const bool environmentMapped = m_environmentMap && m_builder->m_environmentTexture.get() != nullptr &&
                                   !standardMeshDrawState.dimmed && !standardMeshDrawState.environmentMapsDisabled;
    if (!environmentMapped) {
        // The texture factor tints the colour. Alpha is the product of current and factor, except
        // for a fading block, which takes the factor's alpha alone.
        States::applyColorCombine(1, c_opModulate, c_argCurrent, c_argFactor);
        if (m_textureFade)
            States::applyAlphaCombine(1, c_opSelectArg1, c_argFactor, c_argDiffuse);
        else
            States::applyAlphaCombine(1, c_opModulate, c_argCurrent, c_argFactor);
    } else {
        States::applyTexture(1, m_builder->m_environmentTexture.get());
        // The reflection vector has three components, and the matrix set for stage 1 in
        // beginRendering turns it before the lookup.
        States::applyTextureTransform(1, c_transformCount3);
        States::applyTextureCoord(1, c_coordCameraSpaceReflection);
        States::applyAlphaCombine(1, c_opSelectArg1, c_argCurrent, c_argDiffuse);
        // Alpha weighs the surface against the reflection: 0.75 shows three quarters surface and
        // one quarter reflection.
        States::applyColorCombine(1, c_opBlendCurrentAlpha, c_argCurrent, c_argTexture);
    }
    // Disabling stage 2 ends the chain, whatever an earlier draw left there.
    States::applyColorCombine(2, c_opDisable, c_argTexture, c_argDiffuse);
    States::applyAlphaCombine(2, c_opDisable, c_argTexture, c_argDiffuse);
}

void StandardMeshShader::endPass(int)
{
    using rend::States;
    if (m_builder == nullptr || m_builder->m_texturesOnly)
        return;
    if (m_twoSided)
        States::applyCullMode(c_cullCounterClockwise);
    if (m_textureFade)
        States::applyAlphaCombine(0, c_opSelectArg1, c_argTexture, c_argDiffuse);
    // The path without a reflection does not set the coordinate source or transform of stage 1, so
    // the next block would inherit them. The second coordinate set is selected again here.
    if (m_environmentMap) {
        States::applyTextureTransform(1, c_transformDisabled);
        States::applyTextureCoord(1, 1);
    }
}

} // namespace tovi::kov2::geom
