/*
 * Sets the render states for drawing water in one or two passes and hands out the sub-shaders,
 * shared by name. A draw runs beginWater, then setupPass for each pass index, then endWater; the
 * first pushes the states that the last pops, so they must be paired. beginWater also loads
 * textures not yet held, advances the scroll clocks and stores the matrices that setupPass reads.
 * Shader and builder point at each other, but only the shader's pointer is counted as a reference.
 */
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/BumpmapUtil.h"
#include "Engine/GeomPatchTerrain/TerrainStates.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchShaderBuilderSource = "Engine\\GeomPatchTerrain\\PatchShaderBuilder";
constexpr int32_t c_specularCubeEdge = 64;

// Ignores case, so "water" and "Water" name the same variant.
bool sameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Red, green and blue halved; alpha kept.
uint32_t halvedColour(uint32_t colour) { return (colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu); }

using namespace terrainStates;

// Layer 1, layer 2 and the normal map scroll on for the whole process.
float s_scrollClock[3] = {0.0f, 0.0f, 0.0f};

// Large offsets lose precision; whole texture widths change nothing.
float reduced(float v) { return std::fabs(v) >= 10.0f ? v - std::trunc(v) : v; }

// Scales by tile and puts the scroll offset in row 2, where the two-component texture transform of
// setLayerStates expects it. Only the product is reduced, not the clock: clock 25.5 with direction
// (1, 0) gives the offset (0.5, 0).
Mat4 layerMatrix(float clock, const Vec2& direction, float tile)
{
    Mat4 m = Mat4::identity();
    m.m[0][0] = tile;
    m.m[1][1] = tile;
    m.m[2][0] = reduced(clock * direction.x);
    m.m[2][1] = reduced(clock * direction.y);
    return m;
}

// Asks exists() first, so an unknown name gives null instead of a getTexture call. The mipmap skip
// is 0 just for this load and is put to -1 afterwards, whether or not a texture was found.
rend::ITexture* loadTexture(const std::string& name)
{
    rend::ITextureManager* manager = rend::textureManager;
    if (manager == nullptr || name.empty())
        return nullptr;
    manager->setSkipMipmaps(0);
    rend::ITexture* texture = manager->exists(name) ? manager->getTexture(name) : nullptr;
    manager->setSkipMipmaps(-1);
    return texture;
}

} // namespace

PatchTerrainShader::PatchTerrainShader(PatchShaderBuilder* builder, const std::string& name)
    : m_builder(builder), m_name(name)
{
    int count = m_builder->addRef();
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "PatchTerrainShader constructor refCnt:" << count;
}

PatchTerrainShader::~PatchTerrainShader()
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "PatchTerrainShader destructor";
    // The entry must go before the release: that release may drop the last reference to the
    // builder, and with it the map.
    m_builder->forgetShader(m_name, this);
    m_builder->release();
}

// Follows the same rule as PatchShaderBuilder::getPassCount; the two must change together. The
// method is read at each call, so a live shader follows a later setRenderMethod.
int PatchTerrainShader::getNumPasses() { return m_builder->getRenderMethod() == 0 ? 2 : 1; }

PatchShaderBuilder::PatchShaderBuilder()
{
    // Sets method 0 only if a renderer with the needed capabilities already exists. Otherwise
    // m_specularEnable keeps its initial false, and the next line settles on the single pass.
    setSpecularEnable(true);
    m_renderMethod = m_specularEnable ? 0 : 1;
    reset();
}

PatchShaderBuilder::~PatchShaderBuilder()
{
    // Each listed shader holds a reference to the builder until it has left the map, so the map is
    // empty once the last reference goes.
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "PatchShaderBuilder destructor m_shaderMap.sz:" << m_shaders.size();
}

IBase* PatchShaderBuilder::queryInterface(uint32_t iid)
{
    // The pointer is handed out without an extra reference. PatchTerrain::setLightDirection casts
    // it down to PatchShaderBuilder, so this id must stay reserved for this class.
    if (iid == c_iidSettings)
        return static_cast<rend::ISubShaderBuilder*>(this);
    return RefCounted::queryInterface(iid);
}

// Remembers the name for the endSubShader call that follows. A variant other than these three is
// refused and leaves the previous name in place, so endSubShader should follow only a true result.
bool PatchShaderBuilder::beginSubShader(const std::string& name, const std::string& variant)
{
    if (!sameText(variant, "Mask") && !sameText(variant, "Single") && !sameText(variant, "Water"))
        return false;
    m_current = name;
    m_currentKind = variant;
    return true;
}

rend::IShader* PatchShaderBuilder::endSubShader()
{
    // The name alone is the key: asking again under the same name with another variant gives the
    // same shader, with one more reference for the new caller.
    auto it = m_shaders.find(m_current);
    if (it != m_shaders.end()) {
        it->second->addRef();
        return it->second;
    }
    // The map holds no reference: a shader leaves it when its last one goes.
    auto* shader = new PatchTerrainShader(this, m_current);
    m_shaders.emplace(m_current, shader);
    return shader;
}

void PatchShaderBuilder::forgetShader(const std::string& name, PatchTerrainShader* shader)
{
    auto it = m_shaders.find(name);
    // The pointer is compared as well as the name, so a shader can't remove an entry that belongs
    // to another one of the same name.
    if (it == m_shaders.end() || it->second != shader) {
        DebugMessage(DTError, c_patchShaderBuilderSource, __LINE__) << "Couldn't remove PatchTerrainShader from shader list";
        return;
    }
    m_shaders.erase(it);
}

void PatchShaderBuilder::resetScrollClocks()
{
    for (float& clock : s_scrollClock)
        clock = 0.0f;
}

// Fills only empty pointers, so the setters force a reload by clearing theirs. A texture that
// could not be found stays null and is looked up again at the next beginWater.
void PatchShaderBuilder::loadLayerTextures()
{
    if (!m_layerTexture1)
        m_layerTexture1.reset(loadTexture(texLayer1));
    if (!m_layerTexture2)
        m_layerTexture2.reset(loadTexture(texLayer2));
    if (!m_normalmapTexture) {
        m_normalmapTexture.reset(loadTexture(normalmap));
        // A configured normal map that can't be loaded falls back to the default one.
        if (!m_normalmapTexture)
            m_normalmapTexture.reset(loadTexture("texture/normalmap"));
    }
}

Mat4 PatchShaderBuilder::beginWater(rend::IRenderView* view, float waterLevel, bool useATIWin98Fix)
{
    m_useATIWin98Fix = useATIWin98Fix;
    using rend::States;
    loadLayerTextures();
    States::pushStates();
    // Render method 0 blends two passes over each other: each is fogged
    // with half the colour.
    const uint32_t fog = States::getCurrentWord(rend::SFogColor);
    // For example 0xFF806040 becomes 0xFF403020. The mask in halvedColour drops the bit that the
    // shift would carry from one channel into the next.
    States::setFogColor(m_renderMethod == 0 ? halvedColour(fog) : fog);
    States::setLightingEnable(false);
    States::setAlphaBlendEnable(true);
    States::setAlphaTestRef(0);
    States::setCullMode(c_cullNone);
    const Mat4 camera = view != nullptr ? *view->getCameraMatrix() : Mat4::identity();
    // The distance is unsigned: a camera 3 units below the surface gets the same mipmap bias as
    // one 3 units above. Without a view the camera counts as standing at the origin.
    m_cameraAboveWater = std::fabs(camera.getTranslation().y - waterLevel);
    // The plain layer neither scrolls nor reflects, so the clocks stand still and the last
    // reflection matrix is returned, identity if there was none. The states are already pushed, so
    // endWater is due here too.
    if (m_renderMethod == 2)
        return m_reflection;
    // The clocks advance once per call, by the frame time last set, and are shared between
    // builders. A second beginWater in the same frame therefore moves the water on again.
    s_scrollClock[0] += scrollLayer1 * m_frameTime;
    s_scrollClock[1] += scrollLayer2 * m_frameTime;
    m_layerMatrix[0] = layerMatrix(s_scrollClock[0], scrollDirection1, tileLayer1);
    m_layerMatrix[1] = layerMatrix(s_scrollClock[1], scrollDirection2, tileLayer2);
    if (m_specularEnable) {
        s_scrollClock[2] += scrollNormalmap * m_frameTime;
        m_layerMatrix[2] = layerMatrix(s_scrollClock[2], scrollDirectionNormalmap, tileNormalmap);
    }
    Mat4 reflection = camera;
    // A cube map is looked up by direction alone, so the camera's position is cleared and just its
    // rotation is inverted and turned half round.
    reflection.setRow(3, Vec3(0.0f, 0.0f, 0.0f));
    reflection.inverseOrthonormalInPlace();
    reflection.rotateY(180.0f);
    m_reflection = reflection;
    return m_reflection;
}

void PatchShaderBuilder::setLayerStates()
{
    using rend::States;
    States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::setColorCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
    // With a texture value of 0.5 over a current 0.4, modulating gives 0.2 and adding gives 0.9,
    // so the additive setting makes the water brighter and more opaque.
    const uint32_t second = addBlendEnable ? c_opAdd : c_opModulate;
    States::setColorCombine(1, second, c_argTexture, c_argCurrent);
    States::setAlphaCombine(1, second, c_argTexture, c_argCurrent);
    // A disabled stage ends the chain, so whatever was set on stage 2 before has no effect on the
    // layers.
    States::setColorCombine(2, c_opDisable, c_argTexture, c_argCurrent);
    States::setAlphaCombine(2, c_opDisable, c_argTexture, c_argCurrent);
    States::setTexture(0, m_layerTexture1.get());
    States::setTexture(1, m_layerTexture2.get());
    States::setTextureTransform(0, c_transformCount2);
    States::setTextureMatrix(0, m_layerMatrix[0]);
    States::setTextureTransform(1, c_transformCount2);
    States::setTextureMatrix(1, m_layerMatrix[1]);
    // Both layers take the grid's one coordinate set.
    States::setTextureCoord(1, 0);
}

// Pass 0 draws the layers, and pass 1, which exists only in method 0, adds the highlight. An index
// beyond the method's passes is logged and refused; the caller must not draw after false.
bool PatchShaderBuilder::setupPass(int index)
{
    using rend::States;
    switch (m_renderMethod) {
    case 0:
        if (index > 1) {
            DebugMessage(DTAssert, c_patchShaderBuilderSource, __LINE__, "index <= 1") << "Illegal pass!";
            return false;
        }
        if (index == 1) {
            // No light direction yet, no half-vector map: the highlight is left out.
            if (m_specularTexture.get() == nullptr)
                return false;
            setSpecularStates();
            return true;
        }
        States::setTextureAddressMode(0, c_addressWrap, c_addressWrap, c_addressClamp);
        States::setTextureAddressMode(1, c_addressWrap, c_addressWrap, c_addressClamp);
        // Depth is left to the specular pass, which turns writing on again. The one-pass methods
        // don't touch the setting and keep what was in force at beginWater.
        States::setDepthWriteEnable(false);
        setLayerStates();
        return true;
    case 1:
        if (index != 0) {
            DebugMessage(DTAssert, c_patchShaderBuilderSource, __LINE__, "!index") << "Illegal pass!";
            return false;
        }
        States::setTextureAddressMode(0, c_addressWrap, c_addressWrap, c_addressClamp);
        States::setTextureAddressMode(1, c_addressWrap, c_addressWrap, c_addressClamp);
        setLayerStates();
        return true;
    case 2:
        if (index != 0) {
            DebugMessage(DTAssert, c_patchShaderBuilderSource, __LINE__, "!index") << "Illegal pass!";
            return false;
        }
        // No blend mode, texture matrix or depth setting is made here, so those in force before
        // the pass apply. The tile and scroll settings have no part in this method.
        States::setTextureAddressMode(0, c_addressWrap, c_addressWrap, c_addressClamp);
        States::setTexture(0, m_layerTexture1.get());
        States::setColorCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
        States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argDiffuse);
        States::setColorCombine(1, c_opDisable, c_argTexture, c_argCurrent);
        States::setAlphaCombine(1, c_opDisable, c_argTexture, c_argCurrent);
        return true;
    default:
        DebugMessage(DTError, c_patchShaderBuilderSource, __LINE__) << "Illegal render method!";
        return false;
    }
}

void PatchShaderBuilder::setSpecularStates()
{
    using rend::States;
    States::setDepthWriteEnable(true);
    States::setTextureAddressMode(0, c_addressClamp, c_addressClamp, c_addressClamp);
    // The sun's half vector, looked up along the reflected view ray, dotted
    // with the normal map and tinted by the sun colour.
    States::setColorCombine(0, c_opSelectArg1, c_argTexture, c_argCurrent);
    // Stage 0 must put the half vector into the current colour first, since the dot product is
    // taken between it and stage 1's normal map.
    States::setColorCombine(1, c_opDotProduct3, c_argTexture, c_argCurrent);
    States::setColorCombine(2, c_opModulate, c_argFactor, c_argCurrent);
    States::setColorCombine(3, c_opDisable, c_argTexture, c_argCurrent);
    // The vertex alpha is carried unchanged through all three stages. The blend below multiplies
    // the highlight by it, so it fades where the water itself does.
    for (uint32_t stage = 0; stage < 3; ++stage)
        States::setAlphaCombine(stage, c_opSelectArg1, c_argDiffuse, c_argCurrent);
    States::setAlphaCombine(3, c_opDisable, c_argTexture, c_argCurrent);
    States::setTexture(0, m_specularTexture.get());
    States::setTexture(1, m_normalmapTexture.get());
    // The cube map needs a three-component direction, whereas the layer pass used two components
    // on this stage.
    States::setTextureTransform(0, c_transformCount3);
    States::setTextureMatrix(0, m_reflection);
    States::setTextureCoord(0, c_texCoordCameraReflection);
    // With the fix on, stage 1 keeps the transform, matrix and coordinate set that the layer pass
    // gave it, so the normal map moves along with layer 2.
    if (!m_useATIWin98Fix) {
        States::setTextureTransform(1, c_transformCount2);
        States::setTextureMatrix(1, m_layerMatrix[2]);
        States::setTextureCoord(1, 0);
    }
    States::setTextureFactor(colourOf(sunSpecColor));
    // The destination is kept in full and the highlight added on top, so this pass can only
    // brighten the water.
    States::setBlendMode(c_blendSourceAlpha, c_blendOne);
    States::setTextureMipmapBias(1, specularMipmapBias(m_cameraAboveWater));
}

void PatchShaderBuilder::endWater() { rend::States::popStates(); }

void PatchShaderBuilder::reset()
{
    // Clears the inputs but not the specular texture. The next light direction other than zero
    // counts as a change and rebuilds it.
    m_lightDirection = Vec3(0.0f, 0.0f, 0.0f);
    m_frameTime = 0.0f;
}

void PatchShaderBuilder::setSpecularStreakFactor(float v)
{
    // A rebuild makes a whole cube map, so setting an unchanged value must cost nothing.
    if (v == m_specularStreakFactor)
        return;
    m_specularStreakFactor = v;
    rebuildSpecularTexture();
}

void PatchShaderBuilder::setLightDirection(const Vec3& v)
{
    if (v.x == m_lightDirection.x && v.y == m_lightDirection.y && v.z == m_lightDirection.z)
        return;
    m_lightDirection = v;
    rebuildSpecularTexture();
}

void PatchShaderBuilder::rebuildSpecularTexture()
{
    // Without a renderer (a tool, a test) there is nothing to draw with.
    if (rend::renderer == nullptr)
        return;
    // Scaling only the height tilts the light: (0.6, -0.8, 0) with factor 0.5 becomes (0.6, -0.4,
    // 0), nearer the horizon. The stored direction stays unscaled, so later factors don't pile up.
    Vec3 light(m_lightDirection.x, m_lightDirection.y * m_specularStreakFactor, m_lightDirection.z);
    m_specularTexture.reset(rend::makeNormalizedHalfVectorCubeMap(c_specularCubeEdge, rend::TF_ARGB_8888, light, false));
}

float PatchShaderBuilder::specularMipmapBias(float cameraAboveWater)
{
    // Height 0 gives -5, height 10 gives -2, and from about 16.7 units up the bias stays 0; it
    // never turns positive.
    return std::min(0.0f, 0.3f * cameraAboveWater - 5.0f);
}

uint32_t PatchShaderBuilder::colourOf(const Vec3& colour)
{
    auto channel = [](float c) {
        // Clamping comes first so that no channel spills into its neighbour; the fraction is
        // dropped. The colour (1, 0.5, 0) becomes 0xFFFF7F00.
        return static_cast<uint32_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f) & 0xFFu;
    };
    return 0xFF000000u | channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
}

Vec2 PatchShaderBuilder::normalisedDirection(const Vec2& v)
{
    Vec2 result = v;
    float length = v.length();
    // (3, 4) becomes (0.6, 0.8). A length that is zero, infinite or not a number leaves the vector
    // as it came, which avoids a bad division.
    if (length > 0.0f && std::isfinite(length))
        result = Vec2(v.x / length, v.y / length);
    return result;
}

void PatchShaderBuilder::setSpecularEnable(bool v)
{
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr || !r->supportsTextureCoordinateGeneration() || !r->supportsCubeTextures() ||
        !r->supportsDotProduct3()) {
        DebugMessage(DTLog, c_patchShaderBuilderSource, __LINE__) << "PatchShaderBuilder: Could not use specular water, missing caps!";
        return;
    }
    m_specularEnable = v;
    // The switch also picks the render method, replacing one chosen earlier through
    // setRenderMethod. To keep method 2, set it after this call.
    m_renderMethod = v ? 0 : 1;
}

void PatchShaderBuilder::setRenderMethod(int32_t v)
{
    // Other values are ignored and the current method stays, so setupPass and the pass counts see
    // only methods they know.
    if (v >= 0 && v <= 2)
        m_renderMethod = v;
}

// The layer textures are loaded when water is drawn; a server keeps the names.
void PatchShaderBuilder::setTexLayer1(const std::string& name)
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "Loading Water LayerTex1 " << name;
    // An empty or unchanged name keeps the loaded texture. For a new name, dropping the pointer is
    // what makes loadLayerTextures fetch it at the next beginWater; assigning the public field
    // directly would not.
    if (!name.empty() && name != texLayer1) {
        texLayer1 = name;
        m_layerTexture1.reset();
    }
}

void PatchShaderBuilder::setTexLayer2(const std::string& name)
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "Loading Water LayerTex2 " << name;
    if (!name.empty() && name != texLayer2) {
        texLayer2 = name;
        m_layerTexture2.reset();
    }
}

void PatchShaderBuilder::setNormalmap(const std::string& name)
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "Loading Water normalmap " << normalmap;
    if (!name.empty() && name != normalmap) {
        normalmap = name;
        // The new map is fetched at the next beginWater, with the default map standing in if it
        // can't be found.
        m_normalmapTexture.reset();
    }
}

} // namespace tovi::kov2::geom
