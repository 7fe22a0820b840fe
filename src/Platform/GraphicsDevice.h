/*
 * The graphics device: the one object through which the renderer reaches the
 * graphics hardware. The renderer owns it from its init to its shutdown and
 * hands it out through IRenderer::getDevice; the block and shader managers
 * only pass it on to the device objects the renderer's factories make.
 *
 * A renderer without a device (the null renderer of servers and tools)
 * answers null. The OpenGL back end (Platform/Video/GLDevice.h) draws into
 * a window. Every operation is pure: a device answers each one itself, so
 * none can be left out and quietly draw nothing.
 *
 *     device->clear(DCTarget | DCZBuffer, 0xff808080, 1.0f, 0);
 *     device->drawUserPrimitives(DPTriangleList, 1, layout, layout.stride, vertices);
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

// Vertex and index buffers. A buffer is a handle the device gives out; 0
// is none. Lock flags keep the values the engine's block code uses.
enum DeviceBufferKind : uint32_t { DBVertex = 1, DBIndex = 2 };
enum DeviceLockFlags : uint32_t {
    DLNoOverwrite = 0x1000, // the range is not in use by any draw: no waiting
    DLDiscard = 0x2000,     // the whole buffer may be thrown away and started anew
};

// One vertex component: the attribute slot it feeds, its number of values
// and where it lies in a vertex. Colours are four bytes in B, G, R, A order.
enum DeviceVertexType : uint8_t { DVFloat = 0, DVColour = 1 };
struct DeviceVertexElement {
    uint8_t slot = 0;       // DeviceAttribute
    uint8_t components = 0; // 1-4
    uint8_t type = DVFloat;
    uint16_t offset = 0;
};
// How a vertex format's vertices lie in memory. A transformed position is
// (x, y) in pixels of the render target, z in 0-1 and 1/w.
struct DeviceVertexLayout {
    uint32_t fvf = 0;    // the fixed-function format code, for choosing a program
    uint32_t stride = 0; // bytes per vertex
    bool transformed = false;
    uint8_t elementCount = 0;
    DeviceVertexElement elements[DAAttributeCount];
};

// Texture kinds and the texture formats a device may offer (the Direct3D 8
// format numbers; the compressed ones are four-character codes).
enum DeviceTextureKind : uint32_t { DTKTexture2D = 1, DTKTextureCube = 2, DTKTexture3D = 3, DTKDepth = 4 };
enum DeviceTextureFormat : int32_t {
    DTFR8G8B8 = 20,
    DTFA8R8G8B8 = 21,
    DTFX8R8G8B8 = 22,
    DTFR5G6B5 = 23,
    DTFX1R5G5B5 = 24,
    DTFA1R5G5B5 = 25,
    DTFA4R4G4B4 = 26,
    DTFR3G3B2 = 27,
    DTFA8 = 28,
    DTFA8R3G3B2 = 29,
    DTFX4R4G4B4 = 30,
    DTFA8P8 = 40,
    DTFP8 = 41,
    DTFL8 = 50,
    DTFA8L8 = 51,
    DTFA4L4 = 52,
    DTFV8U8 = 60,
    DTFL6V5U5 = 61,
    DTFX8L8V8U8 = 62,
    DTFQ8W8V8U8 = 63,
    DTFV16U16 = 64,
    DTFW11V11U10 = 65,
    DTFD32 = 71,
    DTFD24S8 = 75,
    DTFD16 = 80,
    DTFUYVY = 0x59565955,
    DTFYUY2 = 0x32595559,
    DTFDXT1 = 0x31545844,
    DTFDXT2 = 0x32545844,
    DTFDXT3 = 0x33545844,
    DTFDXT4 = 0x34545844,
    DTFDXT5 = 0x35545844,
};

class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;

    // Texts the driver reports: version, vendor and renderer names.
    virtual std::string getVersionText() = 0;
    virtual std::string getVendorText() = 0;
    virtual std::string getRendererText() = 0;
    virtual bool getLimits(DeviceLimits&) = 0;
    // 1 waits for the vertical blank, 0 does not; false when refused.
    virtual bool setSwapInterval(int) = 0;
    // The size of the drawable the device draws into, in pixels.
    virtual void getBackBufferSize(int32_t& width, int32_t& height) = 0;
    virtual void setViewport(int32_t, int32_t, int32_t, int32_t, float, float) = 0;
    // colour is ARGB; flags DeviceClearFlags.
    virtual void clear(uint32_t, uint32_t, float, uint32_t) = 0;
    // Shows the back buffer; false when the swap failed or a draw of the
    // frame raised a driver error (draws don't ask the driver each time).
    virtual bool present() = 0;
    // Draws primitiveCount primitives from vertices in layout (the one
    // block draws use, see below) with stride bytes per vertex.
    virtual bool drawUserPrimitives(int32_t, uint32_t, const DeviceVertexLayout&, uint32_t, const void*) = 0;

    // Vertex and index buffers and the draws from them. The caller checks
    // ranges, formats and counts; the device refuses what it can't do.
    //
    //     uint32_t vb = device->createBuffer(DBVertex, bytes, false);
    //     void* p = device->lockBuffer(vb, 0, bytes, 0); ... device->unlockBuffer(vb);
    //     device->setVertexLayout(layout); device->setStreamSource(vb, layout.stride);
    //     device->drawPrimitives(DPTriangleList, 0, 1);
    //
    // A new buffer of that many bytes, dynamic ones meant to be rewritten
    // every frame; 0 when refused.
    virtual uint32_t createBuffer(uint32_t, uint32_t, bool) = 0;
    virtual void releaseBuffer(uint32_t) = 0;
    // A write pointer to size bytes from offset on (DeviceLockFlags); null
    // when the range is outside the buffer or the lock fails.
    virtual void* lockBuffer(uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    // Ends the latest lock of the buffer; false when it has none.
    virtual bool unlockBuffer(uint32_t) = 0;
    // The layout of the vertices of the next draws (copied).
    virtual void setVertexLayout(const DeviceVertexLayout&) = 0;
    // The vertex buffer of the next draws, stride bytes per vertex; 0 none.
    virtual void setStreamSource(uint32_t, uint32_t) = 0;
    // The index buffer of the next indexed draws, with 2- or 4-byte index
    // values, each counted from vertex baseVertex of the vertex buffer.
    virtual void setIndices(uint32_t, uint32_t, int32_t) = 0;
    // primitiveCount primitives from vertex firstVertex of the stream.
    virtual bool drawPrimitives(int32_t, uint32_t, uint32_t) = 0;
    // primitiveCount primitives from index firstIndex; the index values
    // address vertexCount vertices from minIndex on.
    virtual bool drawIndexedPrimitives(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    // The window's back-buffer pixel at (x, y), y counted from the top, as
    // ARGB, whatever target is bound.
    virtual bool readPixel(int32_t, int32_t, uint32_t&) = 0;

    // Device states. Values and state numbers are the Direct3D 8 ones the
    // engine's render-state cache keeps; the device translates them. Each
    // answers 0, or a negative DeviceResult when it refused the call.
    // Render states (D3DRS_*): value as the 32-bit word (floats by their bits).
    virtual int32_t setRenderState(uint32_t, uint32_t) = 0;
    // Texture stage states (D3DTSS_*) of stages 0-7.
    virtual int32_t setTextureStageState(uint32_t, uint32_t, uint32_t) = 0;
    // DeviceTransform and a row-major matrix of 16 floats (row vectors).
    virtual int32_t setTransform(uint32_t, const float*) = 0;
    virtual int32_t setMaterial(const DeviceMaterial&) = 0;
    // Lights 0-7.
    virtual int32_t setLight(uint32_t, const DeviceLight&) = 0;
    virtual int32_t lightEnable(uint32_t, bool) = 0;
    // The device texture (0 for none) bound to a stage.
    virtual int32_t setTexture(uint32_t, uint32_t) = 0;
    // A device vertex program's handle, or a vertex format code for the
    // fixed-function path; a pixel program's handle or 0.
    virtual int32_t setVertexShader(uint32_t) = 0;
    virtual int32_t setPixelShader(uint32_t) = 0;
    // Four floats a register: vertex registers c[0-95], pixel pc[0-7].
    virtual int32_t setVertexShaderConstant(uint32_t, const float*, uint32_t) = 0;
    virtual int32_t setPixelShaderConstant(uint32_t, const float*, uint32_t) = 0;

    // Textures. A texture is a handle the device gives out (0 is none) of a
    // DeviceTextureKind in a DeviceTextureFormat (the Direct3D 8 numbers the
    // engine's texture manager keeps). A level is written or read whole, as
    // rows of pitch bytes in the format's own layout, row 0 at the top.
    //
    //     if (device->supportsTextureFormat(DTFA8R8G8B8)) {
    //         uint32_t t = device->createTexture(DTKTexture2D, DTFA8R8G8B8, 64, 64, 1, 7);
    //         device->writeTextureLevel(t, 0, 0, pixels, 64 * 4);
    //     }
    //
    // Whether textures of the format can be made.
    virtual bool supportsTextureFormat(int32_t) = 0;
    // kind, format, width, height, depth (volumes; else 1) and level count
    // (at least 1); 0 when refused.
    virtual uint32_t createTexture(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    virtual void releaseTexture(uint32_t) = 0;
    // texture, face (cube 0-5, else 0), level, bytes, row pitch. Volume
    // levels are slices of height rows one after the other.
    virtual bool writeTextureLevel(uint32_t, uint32_t, uint32_t, const void*, uint32_t) = 0;
    virtual bool readTextureLevel(uint32_t, uint32_t, uint32_t, void*, uint32_t) = 0;
    // A 2D texture in system memory (format, width, height, level count):
    // never drawn, written and read like any other, kept through a device
    // reset, and copied into a drawn texture by updateTexture. 0 when refused.
    virtual uint32_t createSystemTexture(int32_t, uint32_t, uint32_t, uint32_t) = 0;
    // Copies a system-memory texture (source) into a 2D texture of the same
    // format and size with no more levels: the levels written since the last
    // copy into that texture, or every level the first time. False when the
    // two do not match.
    virtual bool updateTexture(uint32_t, uint32_t) = 0;
    // A rectangle of the current target (x, y from the top, width, height)
    // as A8R8G8B8 rows of pitch bytes, the top row first.
    virtual bool readBackBuffer(int32_t, int32_t, int32_t, int32_t, void*, uint32_t) = 0;
    // The same from the window's back buffer, whatever target is bound.
    virtual bool readWindowBuffer(int32_t, int32_t, int32_t, int32_t, void*, uint32_t) = 0;
    // A gamma step over the whole window's back buffer, whatever target is
    // bound: each colour channel c (0 to 1) becomes c^(1 / gamma), so a gamma
    // above 1 brightens the picture. False when refused (a gamma that is not
    // a number above 0) or when the device cannot draw.
    virtual bool applyGamma(float) = 0;
    // Draws go to level 0 of a colour texture and a depth texture (0 and 0:
    // the window's own buffers); false when the pair cannot be drawn into.
    virtual bool setRenderTarget(uint32_t, uint32_t) = 0;

    // Programs: GLSL 330 core vertex and pixel programs the engine loads by
    // name. A vertex program reads the DeviceAttribute slots and "uniform
    // vec4 c[96]"; a pixel program "uniform vec4 pc[8]" and the stages'
    // textures as "uniform sampler2D u_sampler[4]", writing "out vec4
    // o_colour". Either may be paired with the other or with the
    // fixed-function part of the states, which passes and reads v_diffuse,
    // v_specular, v_tex[4], v_fog and v_depth; each pair is linked once.
    // A vertex program's main runs inside the device's own (which turns y
    // over while a render target is bound), so a program defines neither
    // "halvoProgramMain" nor "u_targetFlip".
    // A handle is odd, never a vertex format code, and never 0.
    //
    //     uint32_t vp = device->createVertexProgram(source, log);   // 0: log says why
    //     device->setVertexShader(vp);  ... draws ...  device->setVertexShader(0);
    //
    virtual uint32_t createVertexProgram(const std::string&, std::string&) = 0;
    virtual uint32_t createPixelProgram(const std::string&, std::string&) = 0;
    // Frees the program and the pairs linked with it; a bound one is unbound.
    virtual void releaseProgram(uint32_t) = 0;

    // Occlusion queries: a query counts the samples that pass the depth test
    // between its begin and end. Results come later; a caller reads them a
    // frame on rather than stalling the pipeline.
    //
    //     uint32_t q = device->createOcclusionQuery();
    //     device->beginOcclusionQuery(q); ... draws ...; device->endOcclusionQuery(q);
    //     uint32_t samples; if (device->getOcclusionQueryResult(q, samples)) ...
    //
    // A new query handle; 0 when the device has none.
    virtual uint32_t createOcclusionQuery() = 0;
    virtual void releaseOcclusionQuery(uint32_t) = 0;
    // Only one query counts at a time; false when refused.
    virtual bool beginOcclusionQuery(uint32_t) = 0;
    virtual bool endOcclusionQuery(uint32_t) = 0;
    // True with the sample count once the latest ended query has its
    // result; false while it is pending or the handle is unknown.
    virtual bool getOcclusionQueryResult(uint32_t, uint32_t&) = 0;
};

} // namespace tovi::platform
