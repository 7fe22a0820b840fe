/*
 * The values the graphics device's state calls take (IGraphicsDevice, its
 * states block): result codes, transform names, material and light records.
 * They follow the Direct3D 8 numbering the engine's render states keep.
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

// Results of the state calls: 0, or one of these.
enum DeviceResult : int32_t {
    DROk = 0,
    DRInvalidCall = int32_t(0x8876086Cu), // an argument the device does not take
};

// Render states of setRenderState (Direct3D 8 numbers).
enum DeviceRenderState : uint32_t {
    RSZEnable = 7,
    RSFillMode = 8,
    RSShadeMode = 9,
    RSZWriteEnable = 14,
    RSAlphaTestEnable = 15,
    RSSrcBlend = 19,
    RSDestBlend = 20,
    RSCullMode = 22,
    RSZFunc = 23,
    RSAlphaRef = 24,
    RSAlphaFunc = 25,
    RSAlphaBlendEnable = 27,
    RSFogEnable = 28,
    RSSpecularEnable = 29,
    RSFogColor = 34,
    RSFogTableMode = 35,
    RSFogStart = 36,
    RSFogEnd = 37,
    RSFogDensity = 38,
    RSZBias = 47,
    RSRangeFogEnable = 48,
    RSStencilEnable = 52,
    RSStencilFail = 53,
    RSStencilZFail = 54,
    RSStencilPass = 55,
    RSStencilFunc = 56,
    RSStencilRef = 57,
    RSStencilMask = 58,
    RSStencilWriteMask = 59,
    RSTextureFactor = 60,
    RSLighting = 137,
    RSAmbient = 139,
    RSFogVertexMode = 140,
    RSColorVertex = 141,
    RSLocalViewer = 142,
    RSNormalizeNormals = 143,
    RSDiffuseMaterialSource = 145,
    RSPointSize = 154,
    RSPointSizeMin = 155,
    RSPointSpriteEnable = 156,
    RSPointScaleEnable = 157,
    RSPointScaleA = 158,
    RSPointScaleB = 159,
    RSPointScaleC = 160,
    RSPointSizeMax = 166,
    RSColorWriteEnable = 168,
    RSBlendOp = 171,
};

// Texture stage states of setTextureStageState (Direct3D 8 numbers).
enum DeviceStageState : uint32_t {
    TSSColorOp = 1,
    TSSColorArg1 = 2,
    TSSColorArg2 = 3,
    TSSAlphaOp = 4,
    TSSAlphaArg1 = 5,
    TSSAlphaArg2 = 6,
    TSSBumpEnvMat00 = 7, // the bump matrix (floats): 00, 01, 10, 11 at 7-10
    TSSBumpEnvMat11 = 10,
    TSSTexCoordIndex = 11,
    TSSAddressU = 13,
    TSSAddressV = 14,
    TSSMagFilter = 16,
    TSSMinFilter = 17,
    TSSMipFilter = 18,
    TSSMipmapLodBias = 19,
    TSSBumpEnvLScale = 22, // luminance scale and offset (floats)
    TSSBumpEnvLOffset = 23,
    TSSTextureTransformFlags = 24,
    TSSAddressW = 25,
    TSSColorArg0 = 26, // the third argument of multiply-add and lerp
    TSSAlphaArg0 = 27,
    TSSResultArg = 28, // current (1) or the temporary register (5)
};

// Transforms of setTransform.
enum DeviceTransform : uint32_t {
    DTView = 2,
    DTProjection = 3,
    DTTexture0 = 16, // texture matrices of stages 0-7 at 16-23
    DTWorld = 256,
};

// Colours as red, green, blue, alpha floats.
struct DeviceMaterial {
    float diffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float power = 0.0f;
};

// Type 1 point, 2 spot, 3 directional; 0 is no light.
struct DeviceLight {
    uint32_t type = 0;
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};

} // namespace tovi::platform
