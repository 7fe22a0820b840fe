/*
 * The graphics device: the one object through which the renderer reaches the
 * graphics hardware. The renderer owns it from its init to its shutdown and
 * hands it out through IRenderer::getDevice; the block and shader managers
 * only pass it on to the device objects the renderer's factories make.
 *
 * A renderer without a device (the null renderer of servers and tools)
 * answers null. The OpenGL back end (Platform/Video/GLDevice.h) draws into
 * a window; a device that lacks an operation keeps the defaults below
 * (nothing drawn, false).
 *
 *     device->clear(DCTarget | DCZBuffer, 0xff808080, 1.0f, 0);
 *     device->drawUserPrimitives(DPTriangleList, 1, fvf, stride, vertices);
 *     device->present();
 */
#pragma once

#include <cstdint>
#include <string>

#include "Platform/DeviceStates.h"

namespace tovi::platform {

// Clear flags: the colour target, the depth buffer, the stencil buffer.
enum DeviceClearFlags : uint32_t { DCTarget = 1, DCZBuffer = 2, DCStencil = 4 };

// Primitive types of the device.
enum DevicePrimitive : int32_t {
    DPPointList = 1,
    DPLineList = 2,
    DPLineStrip = 3,
    DPTriangleList = 4,
    DPTriangleStrip = 5,
    DPTriangleFan = 6,
};

// Vertex attribute slots every program shares: vertex layouts bind the
// engine's vertex formats to them and programs read them from there.
enum DeviceAttribute : uint32_t {
    DAPosition = 0,
    DABlendWeights = 1,
    DABlendIndices = 2,
    DANormal = 3,
    DADiffuse = 4,
    DASpecular = 5,
    DATexCoord0 = 6, // texture coordinate sets 0-3 at 6-9
    DAAttributeCount = 10,
};

// What the hardware allows, as the driver reports it.
struct DeviceLimits {
    int32_t maxTextureSize = 0;
    int32_t max3DTextureSize = 0;
    int32_t maxCubeMapSize = 0;
    int32_t maxTextureUnits = 0;        // fragment-stage texture units
    int32_t maxVertexAttributes = 0;
    int32_t maxVertexUniformVectors = 0;
    int32_t maxSamples = 0;
    float maxPointSize = 0.0f;
    float maxAnisotropy = 0.0f;         // 0 without anisotropic filtering
};

class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;

    // Texts the driver reports: version, vendor and renderer names.
    virtual std::string getVersionText() { return std::string(); }
    virtual std::string getVendorText() { return std::string(); }
    virtual std::string getRendererText() { return std::string(); }
    virtual bool getLimits(DeviceLimits&) { return false; }
    // 1 waits for the vertical blank, 0 does not; false when refused.
    virtual bool setSwapInterval(int) { return false; }
    // The size of the drawable the device draws into, in pixels.
    virtual void getBackBufferSize(int32_t& width, int32_t& height) { width = height = 0; }
    virtual void setViewport(int32_t, int32_t, int32_t, int32_t, float, float) {}
    // colour is ARGB; flags DeviceClearFlags.
    virtual void clear(uint32_t, uint32_t, float, uint32_t) {}
    // Shows the back buffer; false when the swap failed.
    virtual bool present() { return false; }
    // Draws primitiveCount primitives from vertices laid out by the
    // fixed-function format code fvf with stride bytes per vertex.
    virtual bool drawUserPrimitives(int32_t, uint32_t, uint32_t, uint32_t, const void*) { return false; }
    // The back buffer's pixel at (x, y), y counted from the top, as ARGB.
    virtual bool readPixel(int32_t, int32_t, uint32_t&) { return false; }

    // Device states. Values and state numbers are the Direct3D 8 ones the
    // engine's render-state cache keeps; the device translates them. Each
    // answers 0, or a negative DeviceResult when it refused the call.
    // Render states (D3DRS_*): value as the 32-bit word (floats by their bits).
    virtual int32_t setRenderState(uint32_t, uint32_t) { return 0; }
    // Texture stage states (D3DTSS_*) of stages 0-7.
    virtual int32_t setTextureStageState(uint32_t, uint32_t, uint32_t) { return 0; }
    // DeviceTransform and a row-major matrix of 16 floats (row vectors).
    virtual int32_t setTransform(uint32_t, const float*) { return 0; }
    virtual int32_t setMaterial(const DeviceMaterial&) { return 0; }
    // Lights 0-7.
    virtual int32_t setLight(uint32_t, const DeviceLight&) { return 0; }
    virtual int32_t lightEnable(uint32_t, bool) { return 0; }
    // The device texture (0 for none) bound to a stage.
    virtual int32_t setTexture(uint32_t, uint32_t) { return 0; }
    // A device vertex program's handle, or a vertex format code for the
    // fixed-function path; a pixel program's handle or 0.
    virtual int32_t setVertexShader(uint32_t) { return 0; }
    virtual int32_t setPixelShader(uint32_t) { return 0; }
    // Four floats a register: vertex registers c[0-95], pixel pc[0-7].
    virtual int32_t setVertexShaderConstant(uint32_t, const float*, uint32_t) { return 0; }
    virtual int32_t setPixelShaderConstant(uint32_t, const float*, uint32_t) { return 0; }
};

} // namespace tovi::platform
