#include "Engine/Rend/States.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_statesSource = "Engine\\Rend\\States";

using enum platform::DeviceRenderState;
using enum platform::DeviceStageState;

constexpr uint32_t c_lightDirectional = 3;
constexpr uint32_t c_handleNone = 0;
constexpr int c_maxProxyHops = 16;

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* errorName(int32_t result)
{
    switch (uint32_t(result)) {
    case 0x8876086Cu: return "D3DERR_INVALIDCALL";
    case 0x8876086Au: return "D3DERR_NOTAVAILABLE";
    case 0x88760868u: return "D3DERR_DEVICELOST";
    case 0x8876017Cu: return "D3DERR_OUTOFVIDEOMEMORY";
    case 0x8007000Eu: return "E_OUTOFMEMORY";
    default: return "E_FAIL";
    }
}

// Names of the ids that print as themselves; null prints "Unknown State ".
const char* const c_stateNames[NumStates] = {
    "SVertexShader", "SPixelShader", "SVertexShaderConstant", "SPixelShaderConstant", "SBlendMode", "SBlendOp",
    "SBlendColor", "SAlphaBlendEnable", "SAlphaTestEnable", "SAlphaTestRef", "SAlphaTestFunc", "SDepthBufferMode",
    "SDepthWriteEnable", "SDepthBias", "SDepthFunc", "SStencilEnable", "SStencilPassOp", "SStencilFunc",
    "SStencilTestValue", "SWorldMatrix", "SViewMatrix", "SProjectionMatrix", "SCullMode", "SFillMode",
    "SLightingEnable", "SSpecularEnable", "SMaterial", "SBackMaterial", "SMaterialSource", "SShadeMode",
    "STwosidedLightingEnable", "SNormalizeNormalsEnable", "SLocalViewerEnable", "SAmbient", "SBackAmbient",
    "SColorWrite", nullptr, "SFogEnable", nullptr, "SFogTableMode", "SFogStart", "SFogEnd", "SFogDensity",
    "SFogColor", "SPointSpriteEnable", "SPointSpriteScaleEnable", "SPointSpriteSize", "SPointSpriteSizeMin",
    "SPointSpriteSizeMax", "SPointSpriteScaleA", "SPointSpriteScaleB", "SPointSpriteScaleC",
    "SLight", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "SLightEnable", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "STextureFactor", "STexture0", "STexture1", "STexture2", "STexture3",
    "SColorCombine0", "SColorCombine1", "SColorCombine2", "SColorCombine3",
    "SAlphaCombine0", "SAlphaCombine1", "SAlphaCombine2", "SAlphaCombine3",
    "STexturePalette0", "STexturePalette1", "STexturePalette2", "STexturePalette3",
    "STextureFilter0", "STextureFilter1", "STextureFilter2", "STextureFilter3",
    "STextureCoord0", "STextureCoord1", "STextureCoord2", "STextureCoord3",
    "STextureTransform0", "STextureTransform1", "STextureTransform2", "STextureTransform3",
    "STextureAddressMode0", "STextureAddressMode1", "STextureAddressMode2", "STextureAddressMode3",
    "STextureMatrix0", "STextureMatrix1", "STextureMatrix2", "STextureMatrix3",
    "STextureAlphaKill0", "STextureAlphaKill1", "STextureAlphaKill2", "STextureAlphaKill3",
    "STextureMipmapBias0", "STextureMipmapBias1", "STextureMipmapBias2", "STextureMipmapBias3",
    "SBumpEnvLumScale0", "SBumpEnvLumScale1", "SBumpEnvLumScale2", "SBumpEnvLumScale3",
    "SBumpEnvLumOffset0", "SBumpEnvLumOffset1", "SBumpEnvLumOffset2", "SBumpEnvLumOffset3",
    "SBumpEnvDuDvMatrix0", "SBumpEnvDuDvMatrix1", "SBumpEnvDuDvMatrix2", "SBumpEnvDuDvMatrix3",
    "SFrontFaceVertexOrder", "SLineWidth", "SLineAntialiasingEnable",
};

struct StateName {
    uint32_t state;
};

std::ostream& operator<<(std::ostream& out, StateName name) { return States::printStateName(out, name.state); }

uint32_t deviceHandle(IVertexShader* shader)
{
    if (shader == nullptr)
        return c_handleNone;
    IBase* device = shader->queryInterface(IVertexShader::c_iidDevice);
    uint32_t* address = device != nullptr ? static_cast<IVertexShader*>(device)->getHandleAddress() : nullptr;
    return address != nullptr ? *address : c_handleNone;
}

uint32_t deviceHandle(IPixelShader* shader)
{
    if (shader == nullptr)
        return c_handleNone;
    IBase* device = shader->queryInterface(IPixelShader::c_iidDevice);
    uint32_t* address = device != nullptr ? static_cast<IPixelShader*>(device)->getHandleAddress() : nullptr;
    return address != nullptr ? *address : c_handleNone;
}

platform::DeviceLight toDeviceLight(const LightDesc& desc)
{
    platform::DeviceLight light;
    for (int i = 0; i < 3; ++i) {
        light.diffuse[i] = desc.diffuse[i];
        light.specular[i] = desc.specular[i];
        light.ambient[i] = desc.ambient[i];
    }
    // The engine record has no alpha; the device's colours take 1.
    light.diffuse[3] = light.specular[3] = light.ambient[3] = 1.0f;
    const float position[3] = {desc.position.x, desc.position.y, desc.position.z};
    const float direction[3] = {desc.direction.x, desc.direction.y, desc.direction.z};
    switch (desc.type) {
    case 0:
        light.type = c_lightDirectional;
        std::memcpy(light.direction, direction, sizeof direction);
        break;
    case 1:
    case 2:
        light.type = desc.type == 1 ? 1u : 2u;
        std::memcpy(light.position, position, sizeof position);
        // A spot light keeps the record's range too: the device cuts it off there.
        light.range = desc.range;
        light.attenuation0 = desc.attenuation0;
        light.attenuation1 = desc.attenuation1;
        light.attenuation2 = desc.attenuation2;
        if (desc.type == 2) {
            std::memcpy(light.direction, direction, sizeof direction);
            light.falloff = desc.falloff;
            light.theta = desc.theta;
            light.phi = desc.phi;
        }
        break;
    default:
        break; // type 0: the device refuses it
    }
    return light;
}

} // namespace

FogInfo fogInfo;

StateFrame::StateFrame()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    for (LightDesc& light : m_lights)
        light = LightDesc();
    m_words[SBlendColor] = 0xFFFFFFFFu;
    m_words[SAmbient] = 0xFFFFFFFFu;
    m_words[SFogColor] = 0xFFFFFFFFu;
    m_words[STextureFactor] = 0xFFFFFFFFu;
}

StateFrame States::m_stack[c_stateStackSize];
uint32_t States::m_stackDepth = 0;
StateFrame* States::m_topStack = &States::m_stack[0];
StateFrame States::m_deviceStates;
uint32_t States::m_restoreQueue[NumStates];
uint32_t States::m_restoreCount = 0;
uint8_t States::m_restorePending[NumStates];
bool States::m_immediateMode = false;
platform::IGraphicsDevice* States::m_device = nullptr;
IRendererImpl* States::m_renderer = nullptr;
uint32_t States::m_overflowPushes = 0;
uint32_t States::m_currentTextures[c_stateStages];
uint32_t States::m_currentVertexShader = c_handleNone;
uint32_t States::m_currentPixelShader = c_handleNone;
bool States::m_pixelShaderChanged = false;
bool States::m_softwareVertexProcessing = false;
States::MipFilterChoice States::m_mipFilterChoice = nullptr;
void* States::m_mipFilterContext = nullptr;

void States::setMipFilterChoice(MipFilterChoice choose, void* context)
{
    m_mipFilterChoice = choose;
    m_mipFilterContext = context;
}

void States::clearMipFilterChoice(void* context)
{
    if (context != m_mipFilterContext)
        return;
    m_mipFilterChoice = nullptr;
    m_mipFilterContext = nullptr;
}

std::ostream& States::printStateName(std::ostream& out, uint32_t state)
{
    if (state < NumStates && c_stateNames[state] != nullptr)
        return out << c_stateNames[state];
    return out << "Unknown State " << state;
}

void States::report(int32_t result)
{
    if (result < 0)
        DebugMessage(DTDebug, c_statesSource, __LINE__) << errorName(result);
}

// ---------------------------------------------------------------- binding

void States::bindDevice()
{
    std::memset(static_cast<void*>(&m_deviceStates), 0xDE, sizeof m_deviceStates);
    std::memset(m_restorePending, 0, sizeof m_restorePending);
    m_restoreCount = 0;
    m_pixelShaderChanged = false;
    m_currentVertexShader = c_handleNone;
    m_currentPixelShader = c_handleNone;
    m_softwareVertexProcessing = false;
    m_immediateMode = false;
    m_overflowPushes = 0;
    m_stackDepth = 0;
    m_topStack = &m_stack[0];
    m_renderer = nullptr;
    m_device = nullptr;
    KOV2_ASSERT_MSG(c_statesSource, renderer != 0, "");
    if (renderer != nullptr) {
        m_renderer = static_cast<IRendererImpl*>(renderer->queryInterface(IRendererImpl::c_iid));
        IRendererImpl* dx8rend = m_renderer;
        KOV2_ASSERT_MSG(c_statesSource, dx8rend != 0, "");
        if (dx8rend != nullptr)
            m_device = dx8rend->getDevice();
    }
    setDefaultStates();
}

void States::unbindRenderer(const IRendererImpl* owner)
{
    if (owner == nullptr || owner != m_renderer)
        return;
    m_device = nullptr;
    m_renderer = nullptr;
}

void States::setDefaultStates()
{
    pushStates();
    Mat4 identity;
    identity.setIdentity();
    setWorldMatrix(identity);
    setViewMatrix(identity);
    setAlphaBlendEnable(false);
    setAlphaTestEnable(false);
    setAlphaTestFunc(8);
    setAlphaTestRef(0);
    setBlendMode(2, 1);
    setBlendOp(1);
    markStateChanged(SBlendColor);
    setDepthWriteEnable(true);
    setDepthFunc(4);
    setDepthBias(0);
    setDepthBufferMode(1);
    setStencilEnable(false);
    setStencilPassOp(1);
    setStencilFunc(8);
    setStencilTestValue(0);
    setLightingEnable(false);
    setSpecularEnable(false);
    setNormalizeNormalsEnable(true);
    setLocalViewerEnable(true);
    const uint32_t grey = uint32_t(0.2f * 255.0f);
    setAmbient(0xFF000000u | grey << 16 | grey << 8 | grey);
    setShadeMode(1);
    platform::DeviceMaterial material;
    for (int i = 0; i < 4; ++i)
        material.diffuse[i] = material.ambient[i] = material.specular[i] = 1.0f;
    material.power = 20.0f;
    setMaterial(material);
    for (uint32_t channel = 0; channel < 4; ++channel)
        setMaterialSource(channel, 0);
    LightDesc light;
    light.direction = Vec3(0.0f, -1.0f, 0.0f);
    for (uint32_t i = 0; i < c_stateLights; ++i)
        setLight(i, light);
    for (uint32_t i = 0; i < c_stateLights; ++i)
        setLightEnable(i, false);
    setFogEnable(false);
    setFogTableMode(3);
    setFogMode(3, false);
    setFogStart(0.0f);
    setFogEnd(0.0f);
    setFogDensity(1.0f);
    setFogColor(0x00FFFFFFu);
    setPointSpriteEnable(false);
    setPointSpriteScaleEnable(false);
    setPointSpriteSize(1.0f);
    setPointSpriteSizeMin(1.0f);
    setPointSpriteSizeMax(64.0f);
    setPointSpriteScaleA(1.0f);
    setPointSpriteScaleB(0.0f);
    setPointSpriteScaleC(0.0f);
    Mat4 projection;
    buildProjectionMatrix(projection, 60.0f * 3.14159265358979f / 180.0f, 0.75f, 0.1f, 2000.0f);
    setProjectionMatrix(projection);
    setCullMode(3);
    setFillMode(3);
    // No mip filtering without a hardware renderer; linear where it can.
    uint32_t mipFilter = 0;
    if (m_mipFilterChoice != nullptr)
        mipFilter = m_mipFilterChoice(m_mipFilterContext);
    else if (m_renderer != nullptr && m_renderer->queryInterface(IRenderer::c_iidHardware) != nullptr)
        mipFilter = m_renderer->supportsLinearMipFilter() ? 2 : 1;
    for (uint32_t stage = 0; stage < c_stateStages; ++stage) {
        const uint32_t op = stage == 0 ? 4 : 1;
        setColorCombine(stage, op, 2, 0);
        setAlphaCombine(stage, op, 2, 0);
        m_currentTextures[stage] = c_handleNone;
        setTexture(stage, nullptr);
        markStateChanged(STexturePalette0 + stage);
        setTextureCoord(stage, stage);
        setTextureFilter(stage, 2, 2, mipFilter);
        setTextureAddressMode(stage, 1, 1, 1);
        setTextureTransform(stage, 0);
        setTextureMipmapBias(stage, 0.0f);
        setTextureMatrix(stage, identity);
    }
    setTextureFactor(0);
    setVertexShader(nullptr);
    setPixelShader(nullptr);
    setColorWrite(15);
    markStateChanged(SReserved36);
    markStateChanged(SLineWidth);
}

// ---------------------------------------------------------------- stack

void States::pushStates()
{
    if (m_stackDepth >= c_stateStackSize) {
        DebugMessage(DTAssert, c_statesSource, __LINE__, "15 > m_stackDepth") << "State stack overflow";
        // The matching pop is ignored too, so the frames below stay paired.
        ++m_overflowPushes;
        return;
    }
    m_topStack = &m_stack[m_stackDepth++];
    std::memset(m_topStack->m_dirtyStates, 0, sizeof m_topStack->m_dirtyStates);
    m_topStack->m_numDirtyStates = 0;
}

void States::popStates()
{
    if (m_overflowPushes > 0) {
        --m_overflowPushes;
        return;
    }
    if (m_stackDepth <= 1) {
        DebugMessage(DTAssert, c_statesSource, __LINE__, "m_stackDepth > 1") << "State stack underflow";
        return;
    }
    const uint32_t count = std::min(m_topStack->m_numDirtyStates, uint32_t(NumStates));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t state = m_topStack->m_dirtyStateList[i];
        if (state >= NumStates) {
            DebugMessage(DTAssert, c_statesSource, __LINE__, "m_topStack->m_dirtyStateList[i] < NumStates")
                << "Setting invalid state:" << state;
            continue;
        }
        if (m_restorePending[state] != 0)
            continue;
        m_restorePending[state] = 1;
        m_restoreQueue[m_restoreCount++] = state;
        if (m_restoreCount == NumStates)
            m_restoreCount = NumStates - 1;
    }
    --m_stackDepth;
    m_topStack = &m_stack[m_stackDepth - 1];
}

void States::queueRestore(uint32_t state)
{
    if (state >= NumStates) {
        DebugMessage(DTAssert, c_statesSource, __LINE__, "state < NumStates") << "Setting invalid state " << StateName{state};
        return;
    }
    if (m_restorePending[state] != 0 || m_restoreCount >= NumStates)
        return;
    m_restoreQueue[m_restoreCount++] = state;
    m_restorePending[state] = 1;
}

void States::restoreStates()
{
    if (m_renderer == nullptr || !m_renderer->isInFrame())
        return;
    if (m_immediateMode || m_restoreCount == 0) {
        // Nothing queued means no pending flag is set either.
        if (m_pixelShaderChanged)
            applyPendingPixelShader();
        return;
    }
    for (uint32_t i = 0; i < m_restoreCount; ++i) {
        const uint32_t state = m_restoreQueue[i];
        if (state >= NumStates) {
            DebugMessage(DTAssert, c_statesSource, __LINE__, "i<NumStates")
                << "State Error " << i << " of " << m_restoreCount << " numstates " << StateName{NumStates};
            continue;
        }
        if (m_restorePending[state] == 0)
            continue;
        const StateFrame* found = nullptr;
        for (uint32_t depth = m_stackDepth; depth > 0; --depth) {
            if (m_stack[depth - 1].m_dirtyStates[state] != 0) {
                found = &m_stack[depth - 1];
                break;
            }
        }
        if (found == nullptr) {
            DebugMessage(DTError, c_statesSource, __LINE__)
                << "Couldn't find state " << StateName{state} << " (" << state << ") on stack";
            continue;
        }
        applyFromFrame(state, *found);
    }
    if (m_pixelShaderChanged)
        applyPendingPixelShader();
    std::memset(m_restorePending, 0, sizeof m_restorePending);
    m_restoreCount = 0;
}

void States::beginImmediateMode()
{
    KOV2_ASSERT_MSG(c_statesSource, m_immediateMode == false, "");
    restoreStates();
    m_immediateMode = true;
}

void States::mark(uint32_t state)
{
    if (state >= NumStates) {
        DebugMessage(DTAssert, c_statesSource, __LINE__, "state < NumStates") << "Setting invalid state " << StateName{state};
        return;
    }
    if (m_topStack->m_dirtyStates[state] == 0) {
        m_topStack->m_dirtyStates[state] = 1;
        m_topStack->m_dirtyStateList[m_topStack->m_numDirtyStates++] = state;
    }
}

void States::markStateChanged(uint32_t state) { mark(state); }

// A per-stage or per-light setter's id and index; false (reported) when
// they lie outside the states or the group.
bool States::beginSet(uint32_t state, uint32_t index, uint32_t count)
{
    if (state >= NumStates || index >= count) {
        DebugMessage(DTAssert, c_statesSource, __LINE__, "state < NumStates") << "Setting invalid state " << StateName{state};
        return false;
    }
    m_restorePending[state] = 0;
    return true;
}

void States::recordWord(uint32_t state, uint32_t value)
{
    mark(state);
    m_topStack->m_words[state] = value;
}

// Restore: the frame's value back to the device through the applies.
bool States::applyFromFrame(uint32_t state, const StateFrame& f)
{
    const uint32_t* w = f.m_words;
    if (state >= SLight && state < SLight + c_stateLights)
        return applyLight(state - SLight, f.m_lights[state - SLight]);
    if (state >= SLightEnable && state < SLightEnable + c_stateLights)
        return applyLightEnable(state - SLightEnable, w[state] != 0);
    if (state >= STexture0 && state < STextureAlphaKill0) {
        const uint32_t s = (state - STexture0) % 4;
        switch ((state - STexture0) / 4) {
        case 0: return applyTexture(s, f.m_textures[s]);
        case 1: return applyColorCombine(s, f.m_colorOp[s][0], f.m_colorOp[s][1], f.m_colorOp[s][2]);
        case 2: return applyAlphaCombine(s, f.m_alphaOp[s][0], f.m_alphaOp[s][1], f.m_alphaOp[s][2]);
        case 3: return false; // palettes: nothing on this device
        case 4: return applyTextureFilter(s, f.m_filter[s][0], f.m_filter[s][1], f.m_filter[s][2]);
        case 5: return applyTextureCoord(s, w[state]);
        case 6: return applyTextureTransform(s, w[state]);
        case 7: return applyTextureAddressMode(s, f.m_address[s][0], f.m_address[s][1], f.m_address[s][2]);
        default: return applyTextureMatrix(s, f.m_textureMatrix[s]);
        }
    }
    if (state >= STextureMipmapBias0 && state < STextureMipmapBias0 + c_stateStages)
        return applyTextureMipmapBias(state - STextureMipmapBias0, floatOf(w[state]));
    switch (state) {
    case SVertexShader: return applyVertexShader(f.m_vertexShader);
    case SPixelShader: return applyPixelShader(f.m_pixelShader);
    case SBlendMode: return applyBlendMode(f.m_blendSource, f.m_blendDestination);
    case SBlendOp: return applyBlendOp(w[state]);
    case SBlendColor: return false;
    case SAlphaBlendEnable: return applyAlphaBlendEnable(w[state] != 0);
    case SAlphaTestEnable: return applyAlphaTestEnable(w[state] != 0);
    case SAlphaTestRef: return applyAlphaTestRef(w[state]);
    case SAlphaTestFunc: return applyAlphaTestFunc(w[state]);
    case SDepthBufferMode: return applyDepthBufferMode(w[state]);
    case SDepthWriteEnable: return applyDepthWriteEnable(w[state] != 0);
    case SDepthBias: return applyDepthBias(w[state]);
    case SDepthFunc: return applyDepthFunc(w[state]);
    case SStencilEnable: return applyStencilEnable(w[state] != 0);
    case SStencilPassOp: return applyStencilPassOp(w[state]);
    case SStencilFunc: return applyStencilFunc(w[state]);
    case SStencilTestValue: return applyStencilTestValue(w[state]);
    case SWorldMatrix: return applyWorldMatrix(f.m_world);
    case SViewMatrix: return applyViewMatrix(f.m_view);
    case SProjectionMatrix: return applyProjectionMatrix(f.m_projection);
    case SCullMode: return applyCullMode(w[state]);
    case SFillMode: return applyFillMode(w[state]);
    case SLightingEnable: return applyLightingEnable(w[state] != 0);
    case SSpecularEnable: return applySpecularEnable(w[state] != 0);
    case SMaterial: return applyMaterial(f.m_material);
    case SMaterialSource: return applyMaterialSource(f.m_materialChannel, f.m_materialSource);
    case SShadeMode: return applyShadeMode(w[state]);
    case SNormalizeNormalsEnable: return applyNormalizeNormalsEnable(w[state] != 0);
    case SLocalViewerEnable: return applyLocalViewerEnable(w[state] != 0);
    case SAmbient: return applyAmbient(w[state]);
    case SColorWrite: return applyColorWrite(w[state]);
    case SReserved36:
    case SLineWidth:
        m_deviceStates.m_words[state] = w[state];
        return false;
    case SFogEnable: return applyFogEnable(w[state] != 0);
    case SFogVertexMode: return applyFogMode(f.m_fogVertexMode, f.m_rangeFog != 0);
    case SFogTableMode: return applyFogTableMode(w[state]);
    case SFogStart: return applyFogStart(floatOf(w[state]));
    case SFogEnd: return applyFogEnd(floatOf(w[state]));
    case SFogDensity: return applyFogDensity(floatOf(w[state]));
    case SFogColor: return applyFogColor(w[state]);
    case SPointSpriteEnable: return applyPointSpriteEnable(w[state] != 0);
    case SPointSpriteScaleEnable: return applyPointSpriteScaleEnable(w[state] != 0);
    case SPointSpriteSize: return applyPointSpriteSize(floatOf(w[state]));
    case SPointSpriteSizeMin: return applyPointSpriteSizeMin(floatOf(w[state]));
    case SPointSpriteSizeMax: return applyPointSpriteSizeMax(floatOf(w[state]));
    case SPointSpriteScaleA: return applyPointSpriteScaleA(floatOf(w[state]));
    case SPointSpriteScaleB: return applyPointSpriteScaleB(floatOf(w[state]));
    case SPointSpriteScaleC: return applyPointSpriteScaleC(floatOf(w[state]));
    case STextureFactor: return applyTextureFactor(w[state]);
    default:
        DebugMessage(DTError, c_statesSource, __LINE__) << "Missing default state " << StateName{state} << " (" << state << ")";
        return false;
    }
}

// ---------------------------------------------------------------- cached words

bool States::applyWord(uint32_t state, uint32_t value, uint32_t renderState, bool reportFailure)
{
    uint32_t& cached = m_deviceStates.m_words[state];
    if (cached == value)
        return false;
    cached = value;
    if (m_device != nullptr) {
        const int32_t result = m_device->setRenderState(renderState, value);
        if (reportFailure)
            report(result);
    }
    return true;
}

bool States::applyFloat(uint32_t state, float value, uint32_t renderState)
{
    // Compared as floats: a NaN never matches, so it is always sent.
    if (floatOf(m_deviceStates.m_words[state]) == value)
        return false;
    m_deviceStates.m_words[state] = bitsOf(value);
    if (m_device != nullptr)
        report(m_device->setRenderState(renderState, bitsOf(value)));
    return true;
}

bool States::applyStageWord(uint32_t state, uint32_t stage, uint32_t stageState, uint32_t value)
{
    uint32_t& cached = m_deviceStates.m_words[state];
    if (cached == value)
        return false;
    cached = value;
    if (m_device != nullptr)
        report(m_device->setTextureStageState(stage, stageState, value));
    return true;
}

#define STATES_WORD(Name, Id, RenderState, Type, ToWord)                    \
    bool States::apply##Name(Type v) { return applyWord(Id, ToWord, RenderState); } \
    void States::set##Name(Type v)                                            \
    {                                                                         \
        m_restorePending[Id] = 0;                                             \
        apply##Name(v);                                                       \
        recordWord(Id, ToWord);                                               \
    }

#define STATES_FLOAT(Name, Id, RenderState)                                   \
    bool States::apply##Name(float v) { return applyFloat(Id, v, RenderState); } \
    void States::set##Name(float v)                                           \
    {                                                                         \
        m_restorePending[Id] = 0;                                             \
        apply##Name(v);                                                       \
        recordWord(Id, bitsOf(v));                                            \
    }

STATES_WORD(BlendOp, SBlendOp, RSBlendOp, uint32_t, v)
STATES_WORD(AlphaBlendEnable, SAlphaBlendEnable, RSAlphaBlendEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(AlphaTestEnable, SAlphaTestEnable, RSAlphaTestEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(AlphaTestRef, SAlphaTestRef, RSAlphaRef, uint32_t, v)
STATES_WORD(AlphaTestFunc, SAlphaTestFunc, RSAlphaFunc, uint32_t, v)
STATES_WORD(DepthBufferMode, SDepthBufferMode, RSZEnable, uint32_t, v)
STATES_WORD(DepthWriteEnable, SDepthWriteEnable, RSZWriteEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(DepthBias, SDepthBias, RSZBias, uint32_t, v)
STATES_WORD(StencilEnable, SStencilEnable, RSStencilEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(StencilPassOp, SStencilPassOp, RSStencilPass, uint32_t, v)
STATES_WORD(StencilFunc, SStencilFunc, RSStencilFunc, uint32_t, v)
STATES_WORD(StencilTestValue, SStencilTestValue, RSStencilRef, uint32_t, v)
STATES_WORD(CullMode, SCullMode, RSCullMode, uint32_t, v)
STATES_WORD(FillMode, SFillMode, RSFillMode, uint32_t, v)
STATES_WORD(LightingEnable, SLightingEnable, RSLighting, bool, uint32_t(v ? 1 : 0))
STATES_WORD(SpecularEnable, SSpecularEnable, RSSpecularEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(NormalizeNormalsEnable, SNormalizeNormalsEnable, RSNormalizeNormals, bool, uint32_t(v ? 1 : 0))
STATES_WORD(LocalViewerEnable, SLocalViewerEnable, RSLocalViewer, bool, uint32_t(v ? 1 : 0))
STATES_WORD(Ambient, SAmbient, RSAmbient, uint32_t, v)
STATES_WORD(ColorWrite, SColorWrite, RSColorWriteEnable, uint32_t, v)
STATES_WORD(FogColor, SFogColor, RSFogColor, uint32_t, v)
STATES_WORD(PointSpriteEnable, SPointSpriteEnable, RSPointSpriteEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(PointSpriteScaleEnable, SPointSpriteScaleEnable, RSPointScaleEnable, bool, uint32_t(v ? 1 : 0))
STATES_WORD(TextureFactor, STextureFactor, RSTextureFactor, uint32_t, v)
STATES_FLOAT(FogDensity, SFogDensity, RSFogDensity)
STATES_FLOAT(PointSpriteSize, SPointSpriteSize, RSPointSize)
STATES_FLOAT(PointSpriteSizeMin, SPointSpriteSizeMin, RSPointSizeMin)
STATES_FLOAT(PointSpriteSizeMax, SPointSpriteSizeMax, RSPointSizeMax)
STATES_FLOAT(PointSpriteScaleA, SPointSpriteScaleA, RSPointScaleA)
STATES_FLOAT(PointSpriteScaleB, SPointSpriteScaleB, RSPointScaleB)
STATES_FLOAT(PointSpriteScaleC, SPointSpriteScaleC, RSPointScaleC)

#undef STATES_WORD
#undef STATES_FLOAT

bool States::applyDepthFunc(uint32_t function) { return applyWord(SDepthFunc, function, RSZFunc, false); }

void States::setDepthFunc(uint32_t function)
{
    m_restorePending[SDepthFunc] = 0;
    applyDepthFunc(function);
    recordWord(SDepthFunc, function);
}

void States::setAlphaFunc(uint32_t function, uint32_t reference)
{
    setAlphaTestFunc(function);
    setAlphaTestRef(reference);
}

bool States::applyShadeMode(uint32_t mode)
{
    uint32_t& cached = m_deviceStates.m_words[SShadeMode];
    if (cached == mode)
        return false;
    cached = mode;
    if (m_device != nullptr)
        report(m_device->setRenderState(RSShadeMode, mode != 0 ? 2 : 1));
    return true;
}

void States::setShadeMode(uint32_t mode)
{
    m_restorePending[SShadeMode] = 0;
    applyShadeMode(mode);
    recordWord(SShadeMode, mode);
}

bool States::applyFogEnable(bool enable)
{
    if (!applyWord(SFogEnable, enable ? 1 : 0, RSFogEnable))
        return false;
    fogInfo.enabled = enable;
    return true;
}

void States::setFogEnable(bool enable)
{
    m_restorePending[SFogEnable] = 0;
    applyFogEnable(enable);
    recordWord(SFogEnable, enable ? 1 : 0);
}

bool States::applyFogStart(float value)
{
    if (!applyFloat(SFogStart, value, RSFogStart))
        return false;
    fogInfo.start = value;
    return true;
}

void States::setFogStart(float value)
{
    m_restorePending[SFogStart] = 0;
    applyFogStart(value);
    recordWord(SFogStart, bitsOf(value));
}

bool States::applyFogEnd(float value)
{
    if (!applyFloat(SFogEnd, value, RSFogEnd))
        return false;
    fogInfo.end = value;
    return true;
}

void States::setFogEnd(float value)
{
    m_restorePending[SFogEnd] = 0;
    applyFogEnd(value);
    recordWord(SFogEnd, bitsOf(value));
}

// Vertex fog and table fog exclude each other on the device; the other
// state's cached value stays as it was.
bool States::applyFogTableMode(uint32_t mode)
{
    uint32_t& cached = m_deviceStates.m_words[SFogTableMode];
    if (cached == mode)
        return false;
    cached = mode;
    if (m_device != nullptr) {
        report(m_device->setRenderState(RSFogVertexMode, 0));
        report(m_device->setRenderState(RSFogTableMode, mode));
    }
    return true;
}

void States::setFogTableMode(uint32_t mode)
{
    m_restorePending[SFogTableMode] = 0;
    applyFogTableMode(mode);
    recordWord(SFogTableMode, mode);
}

bool States::applyFogMode(uint32_t mode, bool rangeFog)
{
    const uint32_t range = rangeFog ? 1 : 0;
    if (m_deviceStates.m_fogVertexMode == mode && m_deviceStates.m_rangeFog == range)
        return false;
    m_deviceStates.m_fogVertexMode = mode;
    m_deviceStates.m_rangeFog = range;
    if (m_device != nullptr) {
        report(m_device->setRenderState(RSFogTableMode, 0));
        report(m_device->setRenderState(RSFogVertexMode, mode));
        report(m_device->setRenderState(RSRangeFogEnable, range));
    }
    return true;
}

void States::setFogMode(uint32_t mode, bool rangeFog)
{
    m_restorePending[SFogVertexMode] = 0;
    applyFogMode(mode, rangeFog);
    mark(SFogVertexMode);
    m_topStack->m_fogVertexMode = mode;
    m_topStack->m_rangeFog = rangeFog ? 1 : 0;
}

bool States::applyBlendMode(uint32_t source, uint32_t destination)
{
    if (m_deviceStates.m_blendSource == source && m_deviceStates.m_blendDestination == destination)
        return false;
    m_deviceStates.m_blendSource = source;
    m_deviceStates.m_blendDestination = destination;
    if (m_device != nullptr) {
        report(m_device->setRenderState(RSSrcBlend, source));
        report(m_device->setRenderState(RSDestBlend, destination));
    }
    return true;
}

void States::setBlendMode(uint32_t source, uint32_t destination)
{
    m_restorePending[SBlendMode] = 0;
    applyBlendMode(source, destination);
    mark(SBlendMode);
    m_topStack->m_blendSource = source;
    m_topStack->m_blendDestination = destination;
}

bool States::applyMaterialSource(uint32_t channel, uint32_t source)
{
    if (channel > 3) {
        DebugMessage(DTAssert, c_statesSource, __LINE__, "channel < 4") << "Setting invalid state " << StateName{SMaterialSource};
        return false;
    }
    if (m_deviceStates.m_materialChannel == channel && m_deviceStates.m_materialSource == source)
        return false;
    m_deviceStates.m_materialChannel = channel;
    m_deviceStates.m_materialSource = source;
    if (m_device != nullptr)
        report(m_device->setRenderState(RSDiffuseMaterialSource + channel, source));
    return true;
}

void States::setMaterialSource(uint32_t channel, uint32_t source)
{
    if (channel > 3) {
        applyMaterialSource(channel, source); // reports
        return;
    }
    m_restorePending[SMaterialSource] = 0;
    applyMaterialSource(channel, source);
    mark(SMaterialSource);
    m_topStack->m_materialChannel = channel;
    m_topStack->m_materialSource = source;
}

// ---------------------------------------------------------------- always sent

bool States::applyWorldMatrix(const Mat4& m)
{
    m_deviceStates.m_world = m;
    if (m_device != nullptr)
        report(m_device->setTransform(platform::DTWorld, &m.m[0][0]));
    return true;
}

void States::setWorldMatrix(const Mat4& m)
{
    m_restorePending[SWorldMatrix] = 0;
    applyWorldMatrix(m);
    mark(SWorldMatrix);
    m_topStack->m_world = m;
}

bool States::applyViewMatrix(const Mat4& m)
{
    m_deviceStates.m_view = m;
    if (m_device != nullptr)
        report(m_device->setTransform(platform::DTView, &m.m[0][0]));
    return true;
}

void States::setViewMatrix(const Mat4& m)
{
    m_restorePending[SViewMatrix] = 0;
    applyViewMatrix(m);
    mark(SViewMatrix);
    m_topStack->m_view = m;
}

bool States::applyProjectionMatrix(const Mat4& m)
{
    m_deviceStates.m_projection = m;
    if (m_device != nullptr)
        report(m_device->setTransform(platform::DTProjection, &m.m[0][0]));
    return true;
}

void States::setProjectionMatrix(const Mat4& m)
{
    m_restorePending[SProjectionMatrix] = 0;
    applyProjectionMatrix(m);
    mark(SProjectionMatrix);
    m_topStack->m_projection = m;
}

bool States::applyTextureMatrix(uint32_t stage, const Mat4& m)
{
    if (stage >= c_stateStages)
        return false;
    m_deviceStates.m_textureMatrix[stage] = m;
    if (m_device != nullptr)
        report(m_device->setTransform(platform::DTTexture0 + stage, &m.m[0][0]));
    return true;
}

void States::setTextureMatrix(uint32_t stage, const Mat4& m)
{
    if (!beginSet(STextureMatrix0 + stage, stage, c_stateStages))
        return;
    applyTextureMatrix(stage, m);
    mark(STextureMatrix0 + stage);
    m_topStack->m_textureMatrix[stage] = m;
}

bool States::applyMaterial(const platform::DeviceMaterial& material)
{
    m_deviceStates.m_material = material;
    if (m_device != nullptr)
        report(m_device->setMaterial(material));
    return true;
}

void States::setMaterial(const platform::DeviceMaterial& material)
{
    m_restorePending[SMaterial] = 0;
    applyMaterial(material);
    mark(SMaterial);
    m_topStack->m_material = material;
}

bool States::applyLight(uint32_t light, const LightDesc& desc)
{
    if (light >= c_stateLights)
        return false;
    m_deviceStates.m_lights[light] = desc;
    if (m_device != nullptr)
        report(m_device->setLight(light, toDeviceLight(desc)));
    return true;
}

void States::setLight(uint32_t light, const LightDesc& desc)
{
    if (!beginSet(SLight + light, light, c_stateLights))
        return;
    applyLight(light, desc);
    mark(SLight + light);
    m_topStack->m_lights[light] = desc;
}

bool States::applyLightEnable(uint32_t light, bool enable)
{
    if (light >= c_stateLights)
        return false;
    uint32_t& cached = m_deviceStates.m_words[SLightEnable + light];
    const uint32_t value = enable ? 1 : 0;
    if (cached == value)
        return false;
    cached = value;
    if (m_device != nullptr)
        report(m_device->lightEnable(light, enable));
    return true;
}

void States::setLightEnable(uint32_t light, bool enable)
{
    if (!beginSet(SLightEnable + light, light, c_stateLights))
        return;
    applyLightEnable(light, enable);
    recordWord(SLightEnable + light, enable ? 1 : 0);
}

// ---------------------------------------------------------------- texture stages

#define STATES_STAGE_WORD(Name, First, StageState)                                 \
    bool States::apply##Name(uint32_t stage, uint32_t v)                           \
    {                                                                              \
        return stage < c_stateStages && applyStageWord(First + stage, stage, StageState, v); \
    }                                                                              \
    void States::set##Name(uint32_t stage, uint32_t v)                             \
    {                                                                              \
        if (!beginSet(First + stage, stage, c_stateStages))                        \
            return;                                                                \
        apply##Name(stage, v);                                                     \
        recordWord(First + stage, v);                                              \
    }

STATES_STAGE_WORD(TextureCoord, STextureCoord0, TSSTexCoordIndex)
STATES_STAGE_WORD(TextureTransform, STextureTransform0, TSSTextureTransformFlags)

#undef STATES_STAGE_WORD

bool States::applyTextureMipmapBias(uint32_t stage, float bias)
{
    if (stage >= c_stateStages)
        return false;
    uint32_t& cached = m_deviceStates.m_words[STextureMipmapBias0 + stage];
    if (floatOf(cached) == bias)
        return false;
    cached = bitsOf(bias);
    if (m_device != nullptr)
        report(m_device->setTextureStageState(stage, TSSMipmapLodBias, bitsOf(bias)));
    return true;
}

void States::setTextureMipmapBias(uint32_t stage, float bias)
{
    if (!beginSet(STextureMipmapBias0 + stage, stage, c_stateStages))
        return;
    applyTextureMipmapBias(stage, bias);
    recordWord(STextureMipmapBias0 + stage, bitsOf(bias));
}

namespace {

// A triple of stage states, sent whole when any of the three differs.
bool applyTriple(platform::IGraphicsDevice* device, uint32_t (&cached)[3], uint32_t stage, const uint32_t (&states)[3],
                 uint32_t a, uint32_t b, uint32_t c, void (*report)(int32_t))
{
    if (cached[0] == a && cached[1] == b && cached[2] == c)
        return false;
    cached[0] = a;
    cached[1] = b;
    cached[2] = c;
    if (device != nullptr) {
        report(device->setTextureStageState(stage, states[0], a));
        report(device->setTextureStageState(stage, states[1], b));
        report(device->setTextureStageState(stage, states[2], c));
    }
    return true;
}

constexpr uint32_t c_colorStates[3] = {TSSColorOp, TSSColorArg1, TSSColorArg2};
constexpr uint32_t c_alphaStates[3] = {TSSAlphaOp, TSSAlphaArg1, TSSAlphaArg2};
constexpr uint32_t c_filterStates[3] = {TSSMinFilter, TSSMagFilter, TSSMipFilter};
constexpr uint32_t c_addressStates[3] = {TSSAddressU, TSSAddressV, TSSAddressW};

} // namespace

#define STATES_STAGE_TRIPLE(Name, First, Field, StageStates)                                           \
    bool States::apply##Name(uint32_t stage, uint32_t a, uint32_t b, uint32_t c)                       \
    {                                                                                                  \
        return stage < c_stateStages &&                                                                \
               applyTriple(m_device, m_deviceStates.Field[stage], stage, StageStates, a, b, c, &report); \
    }                                                                                                  \
    void States::set##Name(uint32_t stage, uint32_t a, uint32_t b, uint32_t c)                         \
    {                                                                                                  \
        if (!beginSet(First + stage, stage, c_stateStages))                                            \
            return;                                                                                    \
        apply##Name(stage, a, b, c);                                                                   \
        mark(First + stage);                                                                           \
        m_topStack->Field[stage][0] = a;                                                               \
        m_topStack->Field[stage][1] = b;                                                               \
        m_topStack->Field[stage][2] = c;                                                               \
    }

STATES_STAGE_TRIPLE(ColorCombine, SColorCombine0, m_colorOp, c_colorStates)
STATES_STAGE_TRIPLE(AlphaCombine, SAlphaCombine0, m_alphaOp, c_alphaStates)
STATES_STAGE_TRIPLE(TextureFilter, STextureFilter0, m_filter, c_filterStates)
STATES_STAGE_TRIPLE(TextureAddressMode, STextureAddressMode0, m_address, c_addressStates)

#undef STATES_STAGE_TRIPLE

// ---------------------------------------------------------------- textures

uint32_t States::resolveTextureHandle(ITexture* texture)
{
    IBase* object = texture;
    // A proxy chain that loops is cut off rather than followed for ever.
    for (int hop = 0; object != nullptr && hop < c_maxProxyHops; ++hop) {
        if (IBase* device = object->queryInterface(IDeviceTexture::c_iid)) {
            uint32_t* address = static_cast<IDeviceTexture*>(device)->getDeviceTextureAddress();
            return address != nullptr ? *address : c_handleNone;
        }
        IBase* proxy = object->queryInterface(ITextureProxy::c_iid);
        if (proxy == nullptr)
            return c_handleNone;
        object = static_cast<ITextureProxy*>(proxy)->getTexture();
    }
    return c_handleNone;
}

bool States::applyTexture(uint32_t stage, ITexture* texture)
{
    if (stage >= c_stateStages)
        return false;
    m_deviceStates.m_textures[stage] = texture;
    const uint32_t handle = resolveTextureHandle(texture);
    if (handle == m_currentTextures[stage])
        return false;
    m_currentTextures[stage] = handle;
    if (m_renderer != nullptr) {
        m_renderer->countTextureSwitch(texture);
        if (auto* texture2D = queryInterfaceAs<ITexture2D>(texture))
            m_renderer->addTextureBytes(
                int32_t(texture2D->getBitsPerPixel() / 8 * texture2D->getWidth() * texture2D->getHeight()));
    }
    m_restorePending[STexture0 + stage] = 0;
    if (m_device != nullptr)
        report(m_device->setTexture(stage, handle));
    return true;
}

void States::forgetDeviceTexture(uint32_t handle)
{
    if (handle == c_handleNone)
        return;
    for (uint32_t stage = 0; stage < c_stateStages; ++stage) {
        if (m_currentTextures[stage] != handle)
            continue;
        m_currentTextures[stage] = c_handleNone;
        m_deviceStates.m_textures[stage] = nullptr;
        if (m_device != nullptr)
            report(m_device->setTexture(stage, c_handleNone));
    }
}

void States::setTexture(uint32_t stage, ITexture* texture)
{
    if (!beginSet(STexture0 + stage, stage, c_stateStages))
        return;
    applyTexture(stage, texture);
    mark(STexture0 + stage);
    m_topStack->m_textures[stage] = texture;
}

// ---------------------------------------------------------------- shaders

bool States::qualifiesForHardwareShaders()
{
    return m_renderer != nullptr && m_renderer->getVertexShaderVersion() != 0 &&
           m_renderer->getSupportedMaxVertexShaderConstants() >= 96;
}

bool States::applyVertexShader(IVertexShader* shader)
{
    m_deviceStates.m_vertexShader = shader;
    if (shader == nullptr) {
        if (m_softwareVertexProcessing && !qualifiesForHardwareShaders()) {
            if (m_renderer != nullptr)
                m_renderer->setSoftwareVertexProcessing(false);
            m_softwareVertexProcessing = false;
        }
        // The device's draws name no vertex format, so it must hear that
        // its program is gone to draw through the fixed-function path again.
        if (m_currentVertexShader == c_handleNone)
            return false;
        m_currentVertexShader = c_handleNone;
        if (m_device != nullptr)
            report(m_device->setVertexShader(c_handleNone));
        return true;
    }
    return applyVertexShaderHandle(deviceHandle(shader));
}

bool States::applyVertexShaderHandle(uint32_t handle)
{
    if (handle == m_currentVertexShader)
        return false;
    m_currentVertexShader = handle;
    IVertexShader* shader = m_deviceStates.m_vertexShader;
    const bool hasProgram = shader != nullptr && !shader->getCode().empty();
    if (hasProgram) {
        if (!m_softwareVertexProcessing && !qualifiesForHardwareShaders()) {
            if (m_renderer != nullptr)
                m_renderer->setSoftwareVertexProcessing(true);
            m_softwareVertexProcessing = true;
        }
    } else if (m_softwareVertexProcessing) {
        if (m_renderer != nullptr)
            m_renderer->setSoftwareVertexProcessing(false);
        m_softwareVertexProcessing = false;
    }
    if (m_device != nullptr)
        report(m_device->setVertexShader(handle));
    return true;
}

void States::setVertexShader(IVertexShader* shader)
{
    m_restorePending[SVertexShader] = 0;
    applyVertexShader(shader);
    mark(SVertexShader);
    m_topStack->m_vertexShader = shader;
}

bool States::applyPixelShader(IPixelShader* shader)
{
    m_deviceStates.m_pixelShader = shader;
    const uint32_t handle = deviceHandle(shader);
    const uint32_t previous = m_currentPixelShader;
    m_currentPixelShader = handle;
    if (handle == previous)
        return false;
    m_pixelShaderChanged = true;
    return true;
}

void States::applyPendingPixelShader()
{
    if (m_device != nullptr)
        m_device->setPixelShader(m_currentPixelShader);
    m_pixelShaderChanged = false;
}

void States::setPixelShader(IPixelShader* shader)
{
    m_restorePending[SPixelShader] = 0;
    applyPixelShader(shader);
    mark(SPixelShader);
    m_topStack->m_pixelShader = shader;
}

void States::setVertexShaderConstant(uint32_t first, const float* values, uint32_t count)
{
    if (m_device != nullptr)
        report(m_device->setVertexShaderConstant(first, values, count));
}

void States::setPixelShaderConstant(uint32_t first, const float* values, uint32_t count)
{
    if (m_device != nullptr && m_currentPixelShader != c_handleNone)
        m_device->setPixelShaderConstant(first, values, count);
}

void States::setPixelShaderConstantU32(uint32_t, const uint32_t*, uint32_t)
{
    DebugMessage(DTError, c_statesSource, __LINE__) << "setPixelShaderConstantU32 is not supported on PC";
}

int32_t States::buildProjectionMatrix(Mat4& m, float fov, float aspect, float nearZ, float farZ)
{
    if (farZ - nearZ < 1.1920929e-7f)
        return -20000;
    const float w = std::cos(fov * 0.5f) / std::sin(fov * 0.5f);
    const float q = farZ / (farZ - nearZ);
    m.setRows(Vec4(aspect * w, 0.0f, 0.0f, 0.0f), Vec4(0.0f, w, 0.0f, 0.0f), Vec4(0.0f, 0.0f, q, 1.0f),
              Vec4(0.0f, 0.0f, -q * nearZ, 0.0f));
    return 0;
}

} // namespace tovi::kov2::rend
