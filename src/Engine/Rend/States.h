/*
 * The render states: the one place through which drawing code changes the
 * graphics device's state. Every managed piece of state has an id; the value
 * last sent to the device is cached so that repeating it costs no device
 * call, and a stack of frames lets drawing code change states and put them
 * back without knowing what was set before:
 *
 *     States::pushStates();
 *     States::setCullMode(1);              // reaches the device now
 *     renderer->drawPrimitive(...);        // restores nothing yet
 *     States::popStates();                 // queues the cull mode
 *     renderer->drawPrimitive(...);        // re-applies the frame below's value first
 *
 * Values are the Direct3D 8 ones (blend factors, compare functions, cull
 * modes, texture stage operations...); the device translates them.
 *
 * Each setter has an apply twin that only programs the device through the
 * cache (no frame, no pending flag): restore uses it, and immediate-mode
 * drawing code may too, calling queueRestore for what it changed afterwards.
 *
 * Static members only: one state machine per process, bound to the one
 * renderer by bindDevice. Main thread only.
 */
#pragma once

#include <cstdint>
#include <ostream>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Platform/DeviceStates.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2::rend {

class IRendererImpl;
class ITexture;
class IVertexShader;
class IPixelShader;

enum StateId : uint32_t {
    SVertexShader = 0,
    SPixelShader = 1,
    SVertexShaderConstant = 2,
    SPixelShaderConstant = 3,
    SBlendMode = 4,
    SBlendOp = 5,
    SBlendColor = 6,
    SAlphaBlendEnable = 7,
    SAlphaTestEnable = 8,
    SAlphaTestRef = 9,
    SAlphaTestFunc = 10,
    SDepthBufferMode = 11,
    SDepthWriteEnable = 12,
    SDepthBias = 13,
    SDepthFunc = 14,
    SStencilEnable = 15,
    SStencilPassOp = 16,
    SStencilFunc = 17,
    SStencilTestValue = 18,
    SWorldMatrix = 19,
    SViewMatrix = 20,
    SProjectionMatrix = 21,
    SCullMode = 22,
    SFillMode = 23,
    SLightingEnable = 24,
    SSpecularEnable = 25,
    SMaterial = 26,
    SBackMaterial = 27,
    SMaterialSource = 28,
    SShadeMode = 29,
    STwosidedLightingEnable = 30,
    SNormalizeNormalsEnable = 31,
    SLocalViewerEnable = 32,
    SAmbient = 33,
    SBackAmbient = 34,
    SColorWrite = 35,
    SReserved36 = 36,
    SFogEnable = 37,
    SFogVertexMode = 38,
    SFogTableMode = 39,
    SFogStart = 40,
    SFogEnd = 41,
    SFogDensity = 42,
    SFogColor = 43,
    SPointSpriteEnable = 44,
    SPointSpriteScaleEnable = 45,
    SPointSpriteSize = 46,
    SPointSpriteSizeMin = 47,
    SPointSpriteSizeMax = 48,
    SPointSpriteScaleA = 49,
    SPointSpriteScaleB = 50,
    SPointSpriteScaleC = 51,
    SLight = 52,        // + light 0-7
    SLightEnable = 60,  // + light 0-7
    STextureFactor = 68,
    STexture0 = 69,     // + stage 0-3 for the per-stage groups below
    SColorCombine0 = 73,
    SAlphaCombine0 = 77,
    STexturePalette0 = 81,
    STextureFilter0 = 85,
    STextureCoord0 = 89,
    STextureTransform0 = 93,
    STextureAddressMode0 = 97,
    STextureMatrix0 = 101,
    STextureAlphaKill0 = 105,
    STextureMipmapBias0 = 109,
    SBumpEnvLumScale0 = 113,
    SBumpEnvLumOffset0 = 117,
    SBumpEnvDuDvMatrix0 = 121,
    SFrontFaceVertexOrder = 125,
    SLineWidth = 126,
    SLineAntialiasingEnable = 127,
    NumStates = 128,
};

constexpr uint32_t c_stateStages = 4;
constexpr uint32_t c_stateLights = 8;
constexpr uint32_t c_stateStackSize = 15;

// The engine's light record; the device light is built from it.
struct LightDesc {
    int32_t type = 0; // 0 directional, 1 point, 2 spot
    Vec3 position;
    Vec3 direction;
    float diffuse[3] = {1.0f, 1.0f, 1.0f};
    float specular[3] = {1.0f, 1.0f, 1.0f};
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float range = 1000.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

// Fog as last sent to the device, for drawing code that computes fog in its
// own vertex programs.
struct FogInfo {
    bool enabled = false;
    float start = 0.0f;
    float end = 0.0f;
};
extern FogInfo fogInfo;

// One frame of the stack; the device-value cache has the same shape.
struct StateFrame {
    StateFrame();

    uint8_t m_dirtyStates[NumStates];
    uint32_t m_dirtyStateList[NumStates];
    uint32_t m_numDirtyStates;

    // The one-word states by id (flags 0 or 1, colours, enumerations,
    // floats by their bits); the others have fields of their own below.
    uint32_t m_words[NumStates];
    Mat4 m_world;
    Mat4 m_view;
    Mat4 m_projection;
    Mat4 m_textureMatrix[c_stateStages];
    uint32_t m_blendSource;
    uint32_t m_blendDestination;
    platform::DeviceMaterial m_material;
    uint32_t m_materialChannel;
    uint32_t m_materialSource;
    LightDesc m_lights[c_stateLights];
    uint32_t m_fogVertexMode;
    uint32_t m_rangeFog;
    uint32_t m_colorOp[c_stateStages][3];    // operation, argument 1, argument 2
    uint32_t m_alphaOp[c_stateStages][3];
    uint32_t m_filter[c_stateStages][3];     // min, mag, mip
    uint32_t m_address[c_stateStages][3];    // u, v, w
    ITexture* m_textures[c_stateStages];
    IVertexShader* m_vertexShader;
    IPixelShader* m_pixelShader;
};

class States {
public:
    // Binding and the stack.
    static void bindDevice();
    static platform::IGraphicsDevice* getDevice() { return m_device; }
    // A renderer going away (or dropping its device) lets go of the states
    // bound to it: nothing reaches its device any more.
    static void unbindRenderer(const IRendererImpl* owner);
    static void pushStates();
    static void popStates();
    static void restoreStates();
    static void beginImmediateMode();
    static void endImmediateMode() { m_immediateMode = false; }
    static void queueRestore(uint32_t state);
    static std::ostream& printStateName(std::ostream& out, uint32_t state);
    static void markStateChanged(uint32_t state);
    static uint32_t getStackDepth() { return m_stackDepth; }
    static bool isImmediateMode() { return m_immediateMode; }
    // The frame on top (tests and code that writes a frame value itself).
    static StateFrame* getTopFrame() { return m_topStack; }

    // Setters (record into the top frame and apply) and their applies
    // (device through the cache only; true when the device was called).
    static void setBlendMode(uint32_t source, uint32_t destination);
    static bool applyBlendMode(uint32_t source, uint32_t destination);
    static void setBlendOp(uint32_t op);
    static bool applyBlendOp(uint32_t op);
    static void setAlphaBlendEnable(bool enable);
    static bool applyAlphaBlendEnable(bool enable);
    static void setAlphaTestEnable(bool enable);
    static bool applyAlphaTestEnable(bool enable);
    static void setAlphaTestRef(uint32_t value);
    static bool applyAlphaTestRef(uint32_t value);
    static void setAlphaTestFunc(uint32_t function);
    static bool applyAlphaTestFunc(uint32_t function);
    static void setAlphaFunc(uint32_t function, uint32_t reference);
    static void setDepthBufferMode(uint32_t mode);
    static bool applyDepthBufferMode(uint32_t mode);
    static void setDepthWriteEnable(bool enable);
    static bool applyDepthWriteEnable(bool enable);
    static void setDepthBias(uint32_t bias);
    static bool applyDepthBias(uint32_t bias);
    static void setDepthFunc(uint32_t function);
    static bool applyDepthFunc(uint32_t function);
    static void setStencilEnable(bool enable);
    static bool applyStencilEnable(bool enable);
    static void setStencilPassOp(uint32_t op);
    static bool applyStencilPassOp(uint32_t op);
    static void setStencilFunc(uint32_t function);
    static bool applyStencilFunc(uint32_t function);
    static void setStencilTestValue(uint32_t value);
    static bool applyStencilTestValue(uint32_t value);
    static void setWorldMatrix(const Mat4& m);
    static bool applyWorldMatrix(const Mat4& m);
    static void setViewMatrix(const Mat4& m);
    static bool applyViewMatrix(const Mat4& m);
    static void setProjectionMatrix(const Mat4& m);
    static bool applyProjectionMatrix(const Mat4& m);
    static void setCullMode(uint32_t mode);
    static bool applyCullMode(uint32_t mode);
    static void setFillMode(uint32_t mode);
    static bool applyFillMode(uint32_t mode);
    static void setLightingEnable(bool enable);
    static bool applyLightingEnable(bool enable);
    static void setSpecularEnable(bool enable);
    static bool applySpecularEnable(bool enable);
    static void setMaterial(const platform::DeviceMaterial& material);
    static bool applyMaterial(const platform::DeviceMaterial& material);
    static void setMaterialSource(uint32_t channel, uint32_t source);
    static bool applyMaterialSource(uint32_t channel, uint32_t source);
    static void setShadeMode(uint32_t mode);
    static bool applyShadeMode(uint32_t mode);
    static void setNormalizeNormalsEnable(bool enable);
    static bool applyNormalizeNormalsEnable(bool enable);
    static void setLocalViewerEnable(bool enable);
    static bool applyLocalViewerEnable(bool enable);
    static void setAmbient(uint32_t colour);
    static bool applyAmbient(uint32_t colour);
    static void setColorWrite(uint32_t mask);
    static bool applyColorWrite(uint32_t mask);
    static void setFogEnable(bool enable);
    static bool applyFogEnable(bool enable);
    static void setFogMode(uint32_t mode, bool rangeFog);
    static bool applyFogMode(uint32_t mode, bool rangeFog);
    static void setFogTableMode(uint32_t mode);
    static bool applyFogTableMode(uint32_t mode);
    static void setFogStart(float value);
    static bool applyFogStart(float value);
    static void setFogEnd(float value);
    static bool applyFogEnd(float value);
    static void setFogDensity(float value);
    static bool applyFogDensity(float value);
    static void setFogColor(uint32_t colour);
    static bool applyFogColor(uint32_t colour);
    static void setPointSpriteEnable(bool enable);
    static bool applyPointSpriteEnable(bool enable);
    static void setPointSpriteScaleEnable(bool enable);
    static bool applyPointSpriteScaleEnable(bool enable);
    static void setPointSpriteSize(float value);
    static bool applyPointSpriteSize(float value);
    static void setPointSpriteSizeMin(float value);
    static bool applyPointSpriteSizeMin(float value);
    static void setPointSpriteSizeMax(float value);
    static bool applyPointSpriteSizeMax(float value);
    static void setPointSpriteScaleA(float value);
    static bool applyPointSpriteScaleA(float value);
    static void setPointSpriteScaleB(float value);
    static bool applyPointSpriteScaleB(float value);
    static void setPointSpriteScaleC(float value);
    static bool applyPointSpriteScaleC(float value);
    static void setLight(uint32_t light, const LightDesc& desc);
    static bool applyLight(uint32_t light, const LightDesc& desc);
    static void setLightEnable(uint32_t light, bool enable);
    static bool applyLightEnable(uint32_t light, bool enable);
    static void setTextureFactor(uint32_t colour);
    static bool applyTextureFactor(uint32_t colour);
    static void setTexture(uint32_t stage, ITexture* texture);
    static bool applyTexture(uint32_t stage, ITexture* texture);
    static void setColorCombine(uint32_t stage, uint32_t operation, uint32_t first, uint32_t second);
    static bool applyColorCombine(uint32_t stage, uint32_t operation, uint32_t first, uint32_t second);
    static void setAlphaCombine(uint32_t stage, uint32_t operation, uint32_t first, uint32_t second);
    static bool applyAlphaCombine(uint32_t stage, uint32_t operation, uint32_t first, uint32_t second);
    static void setTextureFilter(uint32_t stage, uint32_t min, uint32_t mag, uint32_t mip);
    static bool applyTextureFilter(uint32_t stage, uint32_t min, uint32_t mag, uint32_t mip);
    static void setTextureCoord(uint32_t stage, uint32_t index);
    static bool applyTextureCoord(uint32_t stage, uint32_t index);
    static void setTextureTransform(uint32_t stage, uint32_t flags);
    static bool applyTextureTransform(uint32_t stage, uint32_t flags);
    static void setTextureAddressMode(uint32_t stage, uint32_t u, uint32_t v, uint32_t w);
    static bool applyTextureAddressMode(uint32_t stage, uint32_t u, uint32_t v, uint32_t w);
    static void setTextureMatrix(uint32_t stage, const Mat4& m);
    static bool applyTextureMatrix(uint32_t stage, const Mat4& m);
    static void setTextureMipmapBias(uint32_t stage, float bias);
    static bool applyTextureMipmapBias(uint32_t stage, float bias);

    // Shaders: an engine vertex program, or null for the fixed-function path.
    static void setVertexShader(IVertexShader* shader);
    static bool applyVertexShader(IVertexShader* shader);
    // A raw device handle (a vertex format code of a fixed-function draw).
    static bool applyVertexShaderHandle(uint32_t handle);
    static void setPixelShader(IPixelShader* shader);
    static bool applyPixelShader(IPixelShader* shader);
    static void applyPendingPixelShader();
    // Constants bypass the frames: vertex c[0-95], pixel pc[0-7].
    static void setVertexShaderConstant(uint32_t first, const float* values, uint32_t count);
    static void setPixelShaderConstant(uint32_t first, const float* values, uint32_t count);
    static void setPixelShaderConstantU32(uint32_t first, const uint32_t* values, uint32_t count);
    static uint32_t resolveTextureHandle(ITexture* texture);
    // A device texture is about to be released: stages that show it are
    // unbound, so that a later texture the device gives the same handle is
    // bound again rather than taken for the one already there.
    static void forgetDeviceTexture(uint32_t handle);
    // 0, or -20000 when far - near is too small (m is then unchanged).
    static int32_t buildProjectionMatrix(Mat4& m, float fov, float aspect, float nearZ, float farZ);

    // The device texture last sent to a stage; the vertex shader handle.
    static uint32_t getCurrentTexture(uint32_t stage) { return stage < c_stateStages ? m_currentTextures[stage] : 0; }
    static uint32_t getCurrentVertexShader() { return m_currentVertexShader; }
    // The value last sent for a one-word state (its device cache).
    static uint32_t getCurrentWord(uint32_t state) { return state < NumStates ? m_deviceStates.m_words[state] : 0u; }
    static bool isSoftwareVertexProcessing() { return m_softwareVertexProcessing; }

    // Who picks the default mip filter of the texture stages (the render
    // set-up, which knows the trilinear switch); without one binding takes
    // linear where the hardware renderer can, else point. Clearing with a
    // context that is not the current one changes nothing.
    using MipFilterChoice = uint32_t (*)(void* context);
    static void setMipFilterChoice(MipFilterChoice choose, void* context);
    static void clearMipFilterChoice(void* context);

private:
    static void setDefaultStates();
    static bool applyFromFrame(uint32_t state, const StateFrame& frame);
    static bool beginSet(uint32_t state, uint32_t index, uint32_t count);
    static void mark(uint32_t state);
    static void report(int32_t result);
    static bool applyWord(uint32_t state, uint32_t value, uint32_t renderState, bool reportFailure = true);
    static bool applyFloat(uint32_t state, float value, uint32_t renderState);
    static bool applyStageWord(uint32_t state, uint32_t stage, uint32_t stageState, uint32_t value);
    static void recordWord(uint32_t state, uint32_t value);
    static bool qualifiesForHardwareShaders();

    static StateFrame m_stack[c_stateStackSize];
    static uint32_t m_stackDepth;
    static StateFrame* m_topStack;
    static StateFrame m_deviceStates;
    static uint32_t m_restoreQueue[NumStates];
    static uint32_t m_restoreCount;
    static uint8_t m_restorePending[NumStates];
    static bool m_immediateMode;
    static platform::IGraphicsDevice* m_device;
    static IRendererImpl* m_renderer;
    static uint32_t m_overflowPushes;
    static uint32_t m_currentTextures[c_stateStages];
    static uint32_t m_currentVertexShader;
    static uint32_t m_currentPixelShader;
    static bool m_pixelShaderChanged;
    static bool m_softwareVertexProcessing;
    static MipFilterChoice m_mipFilterChoice;
    static void* m_mipFilterContext;
};

} // namespace tovi::kov2::rend
