/*
 * The renderer: the one object through which the engine touches the
 * graphics device, the singleton rend::renderer. Everything that draws,
 * makes blocks, textures or shaders, or asks what the hardware can do goes
 * through it. Two classes implement it: the device renderer and the null
 * renderer of dedicated servers and batch tools, which answers without a
 * device so that nothing fails and nothing is drawn.
 *
 * After engine start the application calls init with the display mode and
 * its window; everything else may be used only after a successful init.
 * Each frame:
 *
 *     renderer->beginFrame();
 *     ... states, clear, setVertexBlock / setIndexBlock, draw calls ...
 *     renderer->endFrame();
 *     renderer->present();          // also zeroes the per-frame statistics
 *
 * Frames nest; only the outermost pair opens and closes a device scene. The
 * draw calls do nothing outside a frame or while drawing is disabled.
 *
 * IRendererImpl (1100000) is the same object as the block manager, the
 * shader manager and the render-state cache see it: the operations after
 * slot 112 (device, factories of device objects) are for them only.
 * IRendererStatistics (500029) is a second interface of the renderer that
 * shares its reference count.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::rend {

class VertexBlock;
class IndexBlock;
class ITexture;
class ITexture2D;
class ITextureVolume;
class ITextureCube;
class IVertexShader;
class IPixelShader;
class IRenderView;
struct TranslucentItem;
// The device side of the blocks (Engine/RendPCDX8).
class DX8BlockManager;
class DX8BlockCluster;
class IDX8VertexBlockMapper;
class IDX8IndexBlockMapper;
class IDX8VertexBlock;
class IDX8IndexBlock;

// One entry of the renderer's display mode list.
struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0; // Hz
    uint8_t flags = 0;       // c_displayModeWindowed
};
// The mode is shown in a framed window, not full screen.
constexpr uint8_t c_displayModeWindowed = 1;

// Values 1-6 are the device's own; 0, 7 and 8 draw as triangle lists.
enum PrimitiveType : int32_t {
    PTPointList = 1,
    PTLineList = 2,
    PTLineStrip = 3,
    PTTriangleList = 4,
    PTTriangleStrip = 5,
    PTTriangleFan = 6,
};

enum ClearFlags : int32_t {
    CFTarget = 1,
    CFDepth = 2,
    CFStencil = 4,
};

// Keeps the three clear bits and drops all others.
inline int32_t translateClearFlags(int32_t flags) { return flags & (CFTarget | CFDepth | CFStencil); }

enum MultiSampleMode : int32_t {
    MSMNone = 1,
    MSM2SamplesMultiSampleLinear = 2,
    MSM2SamplesMultiSampleLinearQuinCunx = 4,
    MSM2SamplesSuperSampleHorizontalLinear = 8,
    MSM2SamplesSuperSampleVerticalLinear = 16,
    MSM4SamplesMultiSampleLinear = 32,
    MSM4SamplesMultiSampleGaussian = 64,
    MSM4SamplesSuperSampleLinear = 128,
    MSM4SamplesSuperSampleGaussian = 256,
    MSM9SamplesMultiSampleGaussian = 512,
    MSM9SamplesSuperSampleGaussian = 1024,
    MSMPrefilterDefault = 2048,
    MSMPrefilter_XRGB_1555 = 4096,
    MSMPrefilter_RGB_565 = 8192,
    MSMPrefilter_XRBG_8888 = 16384,
    MSMPrefilter_ARGB_8888 = 32768,
};
// What reading an unknown MultiSampleMode word gives.
constexpr int32_t c_multiSampleModeUnknown = 65536;

enum DeviceBehaviourMode : int32_t {
    DBMHardwareVertexProcessing = 1,
    DBMMixedVertexProcessing = 2,
    DBMPureDevice = 3,
    DBMSoftwareVertexProcessing = 4,
};

class IRenderer : public IBase {
public:
    static constexpr uint32_t c_iid = 500000;
    // Answered only by the device renderer, or only by the null renderer.
    static constexpr uint32_t c_iidHardware = 1100120;
    static constexpr uint32_t c_iidNullDevice = 1100121;

    // Lifecycle, clusters, shaders and display modes.
    // The window may be null for a renderer without a device.
    virtual bool init(const DisplayMode* mode, IBase* window) = 0;
    virtual bool shutdown() = 0;
    // An empty name selects the default cluster; "Dynamic:<n>" names a
    // cluster whose dynamic vertex buffer is n KB. The second string is kept only.
    virtual void beginBlockCluster(const std::string& name, int32_t staticVertexBytes, int32_t staticIndexBytes,
                                   const std::string& second) = 0;
    virtual int endBlockCluster() = 0;
    // Null outside a cluster; at most 65536 vertices a block.
    virtual VertexBlock* createVertexBlock(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount) = 0;
    virtual IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t indexCount) = 0;
    // One shader per name; vertexFormats[i] describes stream i.
    virtual IVertexShader* loadVertexShader(const std::string& name, const std::vector<uint32_t>& vertexFormats) = 0;
    virtual IPixelShader* loadPixelShader(const std::string& name) = 0;
    virtual bool setDisplayMode(const DisplayMode& mode) = 0;
    virtual const DisplayMode* getDisplayMode() = 0;
    virtual const DisplayMode* getDisplayModes() = 0;
    virtual int32_t getNumDisplayModes() = 0;

    // Viewport, frames and presentation.
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void getViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;
    virtual void setDepthRange(float minZ, float maxZ) = 0;
    // The first output receives max z, the second min z.
    virtual void getDepthRange(float* maxZ, float* minZ) = 0;
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    virtual void clear(int32_t flags, uint32_t colour, float depth, uint32_t stencil) = 0;
    // Null colour: the back buffer; null depth: no depth buffer.
    virtual void setRenderTarget(ITexture* colour, ITexture* depth) = 0;
    // Either output may be null.
    virtual void getRenderTarget(ITexture** colour, ITexture** depth) = 0;
    virtual void present() = 0;
    virtual bool validateDevice(uint32_t* passes) = 0;
    virtual void reserved1(int32_t value) = 0;
    virtual int32_t reserved2() = 0;
    virtual void reserved3(int32_t value) = 0;
    virtual int32_t reserved4() = 0;

    // Drawing.
    virtual void setVertexBlock(VertexBlock* block, int32_t stream) = 0;
    virtual void setIndexBlock(IndexBlock* block, int32_t baseVertex) = 0;
    virtual bool release3DDevice() = 0;
    // A count of 0 is derived from the bound block.
    virtual void drawPrimitive(int32_t type, int32_t firstVertex, int32_t primitiveCount) = 0;
    virtual void drawIndexedPrimitive(int32_t type, int32_t firstIndex, int32_t primitiveCount) = 0;
    virtual void drawPrimitiveUser(int32_t type, int32_t primitiveCount, uint32_t vertexFormat,
                                   const void* vertices) = 0;

    // Translucency: a depth of -1 derives the sort depth from the item's distance.
    virtual void addTranslucent(TranslucentItem* item, float maxDistance, float depth) = 0;
    virtual void addTranslucentOfKind3(TranslucentItem* item, float maxDistance) = 0;
    virtual void addTranslucentOfKind5(TranslucentItem* item, float maxDistance) = 0;
    virtual void drawTranslucent(IRenderView* view) = 0;

    // Textures and frame copies; each created texture carries one reference.
    virtual ITexture2D* copyFrame(int32_t width, int32_t height, int32_t ignored, int32_t usage) = 0;
    // Null source or destination: the back buffer.
    virtual bool copyTexture(const void* ignored1, const void* ignored2, ITexture* source,
                             ITexture* destination) = 0;
    virtual ITexture2D* loadTexture(IStream* stream, const std::string& name) = 0;
    virtual IBase* createPalette(int32_t value) = 0;
    virtual ITexture2D* createDepthTexture(int32_t width, int32_t height, int32_t format, int32_t multiSampleMode,
                                           uint32_t flags, ITexture2D* existing) = 0;
    // Sizes must be powers of two up to 4096 unless flag 4 or 8 is set.
    virtual ITexture2D* createTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format,
                                      uint32_t flags, const std::string& name, ITexture2D* existing) = 0;
    virtual ITextureVolume* createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                                int32_t format, uint32_t flags, const std::string& name) = 0;
    virtual ITextureCube* createCubeTexture(int32_t edge, int32_t mipLevels, int32_t format, uint32_t flags,
                                            const std::string& name) = 0;
    // No reference added.
    virtual ITexture2D* getDepthTexture() = 0;
    virtual void preloadTexture(ITexture* texture) = 0;

    // Multisampling.
    virtual void enableCenteredMultiSampling(bool enable) = 0;
    virtual bool isMultiSamplingCentered() = 0;
    virtual void setMultiSampleMode(int32_t mode) = 0;
    virtual int32_t getMultiSampleMode() = 0;
    virtual void setMultiSamplePrefilter(int32_t mode) = 0;
    virtual int32_t getMultiSamplePrefilter() = 0;

    // Capabilities.
    virtual bool supportsHardwareTransformAndLight() = 0;
    virtual bool supportsNPatches() = 0;
    virtual bool supportsPureDevice() = 0;
    virtual bool supportsQuinticRTPatches() = 0;
    virtual bool supportsRTPatches() = 0;
    virtual bool supportsNonLocalVideoMemoryTextures() = 0;
    virtual bool supportsCubeTextures() = 0;
    virtual bool supportsMipmappedCubeTextures() = 0;
    virtual bool supportsVolumeTextures() = 0;
    virtual bool supportsLinearMipFilter() = 0;
    virtual int32_t getMaxTextureBlendStages() = 0;
    virtual int32_t getMaxSimultaneousTextures() = 0;
    virtual bool supportsDotProduct3() = 0;
    virtual bool supportsTempRegisterArgument() = 0;
    virtual bool supportsFullscreenGamma() = 0;
    virtual bool supportsDirectionalLights() = 0;
    virtual bool supportsLocalViewer() = 0;
    virtual bool supportsMaterialSource() = 0;
    virtual bool supportsPositionalLights() = 0;
    virtual bool supportsTextureCoordinateGeneration() = 0;
    virtual bool supportsTweening() = 0;
    virtual float getMaxPointSize() = 0;
    // Major version in bits 24-31, minor in 16-23; 0 for none.
    virtual uint32_t getVertexShaderVersion() = 0;
    virtual int32_t getSupportedMaxVertexShaderConstants() = 0;
    virtual uint32_t getPixelShaderVersion() = 0;
    virtual bool isTextureFormatSupported(int32_t format) = 0;

    // Settings.
    virtual int32_t getSpareCounter() = 0;
    virtual bool setGammaFactor(float factor) = 0;
    // Number of outermost endFrame calls since start.
    virtual int32_t getFrameNumber() = 0;
    virtual bool isInFrame() = 0;
    virtual void setUseCompressedTextures(bool use) = 0;
    virtual bool getUseCompressedTextures() = 0;
    virtual void setPrefer16BitTextures(bool prefer) = 0;
    virtual bool getPrefer16BitTextures() = 0;
    virtual void setDeviceBehaviour(int32_t mode) = 0;
    virtual int32_t getDeviceBehaviour() = 0;
    virtual void setVSyncEnabled(bool enable, bool ignored) = 0;
    virtual bool getVSyncEnabled() = 0;
    virtual void setNumBackbuffers(uint32_t count) = 0;
    virtual uint32_t getNumBackbuffers() = 0;
    virtual void setHWProgramableTransformEnabled(bool enable) = 0;
    virtual bool getHWProgramableTransformEnabled() = 0;
    // Values outside 0-1 are refused.
    virtual void setGlobalLodPercent(float percent) = 0;
    virtual float getGlobalLodPercent() = 0;
    // The normalised distance of what is drawn next, or -1 for none.
    virtual void setTextureLodFactor(float factor) = 0;
    virtual float getTextureLodFactor() = 0;
    virtual void setGlobalLodRadius(float radius) = 0;
    virtual float getGlobalLodRadius() = 0;
    virtual void setGlobalLodRadiusScaleFactor(float factor) = 0;
    virtual float getGlobalLodRadiusScaleFactor() = 0;
    virtual void beginGlobalCluster(const std::string& name) = 0;
    virtual void endGlobalCluster() = 0;
    virtual const std::string& getGlobalClusterName() = 0;
    virtual int32_t getGlobalClusterSize() = 0;
    // While false the draw and translucency operations do nothing.
    virtual void setDrawEnable(bool enable) = 0;
    virtual bool getDrawEnable() = 0;
    virtual bool reInit3DDevice(bool restore) = 0;

    // Device internals, for the block and shader managers and the state cache.
    virtual platform::IGraphicsDevice* getDevice() = 0;
    virtual int32_t getBackBufferFormat() = 0;
    virtual int32_t getBackBufferTextureFormat() = 0;
    // 2-6 unchanged, anything else 1.
    virtual int32_t toDevicePrimitiveType(int32_t type) = 0;
    virtual int32_t addTextureBytes(int32_t bytes) = 0;
    virtual void countTextureSwitch(ITexture* texture) = 0;
    // Factories of the device objects behind blocks; each result carries one reference.
    virtual IDX8VertexBlockMapper* createVertexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                           platform::IGraphicsDevice* device, uint32_t vertexFormat,
                                                           uint32_t flags) = 0;
    virtual IDX8IndexBlockMapper* createIndexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                         platform::IGraphicsDevice* device, bool is32Bit,
                                                         uint32_t flags) = 0;
    // Flag 0x20 selects a block in plain memory.
    virtual IDX8VertexBlock* createDeviceVertexBlock(DX8BlockManager* manager, uint32_t flags, uint32_t vertexFormat,
                                                     uint32_t vertexCount) = 0;
    virtual IDX8IndexBlock* createDeviceIndexBlock(DX8BlockManager* manager, uint32_t flags, bool is32Bit,
                                                   uint32_t indexCount) = 0;
    virtual IBase* getTextureList() = 0;

protected:
    ~IRenderer() = default;
};

class IRendererImpl : public IRenderer {
public:
    static constexpr uint32_t c_iid = 1100000;
    using ParentInterface = IRenderer;

    // Sets the device's software vertex processing and binds the current blocks again.
    virtual void setSoftwareVertexProcessing(bool enable) = 0;

protected:
    ~IRendererImpl() = default;
};

// Counters of the renderer for the statistics overlay. The per-frame ones
// (draw calls to texture bytes, and texture switches) start at 0 and go
// back to 0 at every present.
class IRendererStatistics : public IBase {
public:
    static constexpr uint32_t c_iid = 500029;

    virtual void setEnabled(bool enabled) = 0;
    virtual bool getEnabled() = 0;
    virtual int32_t getDrawCalls() = 0;
    virtual int32_t getPrimitives() = 0;
    virtual int32_t getSpareFrameCounter() = 0;
    virtual int32_t getTextureBytes() = 0;
    virtual int32_t getTexturesLoaded() = 0;
    virtual int32_t getTexturesLoadedBytes() = 0;
    virtual int32_t getTextureSwitches() = 0;
    // Block manager counters 1-8.
    virtual int32_t getStaticVertexBufferBytes() = 0;
    virtual int32_t getSeparateVertexBufferBytes() = 0;
    virtual int32_t getDynamicVertexBufferBytes() = 0;
    virtual int32_t getBlockCounter4() = 0;
    virtual int32_t getBlockCounter5() = 0;
    virtual int32_t getBlockCounter6() = 0;
    virtual int32_t getBlockCounter7() = 0;
    virtual int32_t getBlockCounter8() = 0;
    virtual int32_t getFrameBufferMemory() = 0;
    // Block manager counters 12, 13, 9, 10, 11, 14-18.
    virtual int32_t getStaticVertexBuffers() = 0;
    virtual int32_t getDynamicVertexBuffers() = 0;
    virtual int32_t getStaticVertexBlocks() = 0;
    virtual int32_t getSeparateVertexBlocks() = 0;
    virtual int32_t getDynamicVertexBlocks() = 0;
    virtual int32_t getBlockCounter14() = 0;
    virtual int32_t getBlockCounter15() = 0;
    virtual int32_t getBlockCounter16() = 0;
    virtual int32_t getStaticIndexBuffers() = 0;
    virtual int32_t getDynamicIndexBuffers() = 0;
    virtual int32_t getAvailableTextureMemory() = 0;
    virtual int32_t getReserved1() = 0;
    virtual int32_t getReserved2() = 0;

protected:
    ~IRendererStatistics() = default;
};

// The singleton "Renderer"; null until engine start made it.
extern IRenderer* renderer;

// The application's headless flag: set before engine start, it makes the
// module declare the null renderer as the "Renderer" singleton's class.
void setHeadless(bool headless);
bool isHeadless();

} // namespace tovi::kov2::rend
