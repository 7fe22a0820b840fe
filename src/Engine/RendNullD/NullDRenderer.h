/*
 * The null renderer ("tovi.kov2.rend.Renderer.NullDevice"): the renderer of
 * dedicated servers and batch tools, declared as the "Renderer" singleton
 * when the headless flag is set. It needs no device: callers create
 * clusters, blocks and shaders, ask capabilities, set options and draw as
 * usual, and it answers so that nothing fails and nothing is drawn.
 *
 * Its init makes its own device-side texture, block and shader managers;
 * the block and shader operations go to them, and before init or after
 * shutdown they answer null. Its factories of device objects answer null,
 * so every block is null, quietly. beginGlobalCluster reads the static
 * buffer sizes of a level from "allocationdata.dat" in the folder of the
 * console script being run.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

class DX8BlockManager;
class DX8ShaderManager;
class NullDTextureManager;

class NullDRenderer : public RefCounted<IRendererImpl, IRendererStatistics> {
public:
    static constexpr uint32_t c_classId = c_classIdNullDRenderer;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.Renderer.NullDevice";

    NullDRenderer();

    IBase* queryInterface(uint32_t iid) override;

    // IRenderer: lifecycle, clusters, shaders and display modes.
    bool init(const DisplayMode* mode, IBase* window) override;
    bool shutdown() override;
    void beginBlockCluster(const std::string& name, int32_t staticVertexBytes, int32_t staticIndexBytes,
                           const std::string& second) override;
    int endBlockCluster() override;
    VertexBlock* createVertexBlock(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount) override;
    IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t indexCount) override;
    IVertexShader* loadVertexShader(const std::string& name, const std::vector<uint32_t>& vertexFormats) override;
    IPixelShader* loadPixelShader(const std::string& name) override;
    bool setDisplayMode(const DisplayMode&) override { return true; }
    const DisplayMode* getDisplayMode() override { return &m_displayMode; }
    const DisplayMode* getDisplayModes() override { return nullptr; }
    int32_t getNumDisplayModes() override { return 0; }

    // Viewport, frames and presentation: stored values, no device.
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void getViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    void setDepthRange(float minZ, float maxZ) override;
    void getDepthRange(float* maxZ, float* minZ) override;
    void beginFrame() override {}
    void endFrame() override {}
    void clear(int32_t, uint32_t, float, uint32_t) override {}
    void setRenderTarget(ITexture*, ITexture*) override {}
    void getRenderTarget(ITexture** colour, ITexture** depth) override;
    void present() override;
    bool validateDevice(uint32_t*) override { return true; }
    void reserved1(int32_t) override {}
    int32_t reserved2() override { return 0; }
    void reserved3(int32_t) override {}
    int32_t reserved4() override { return 0; }

    // Drawing and translucency: nothing is drawn.
    void setVertexBlock(VertexBlock*, int32_t) override {}
    void setIndexBlock(IndexBlock*, int32_t) override {}
    bool release3DDevice() override { return true; }
    void drawPrimitive(int32_t, int32_t, int32_t) override {}
    void drawIndexedPrimitive(int32_t, int32_t, int32_t) override {}
    void drawPrimitiveUser(int32_t, int32_t, uint32_t, const void*) override {}
    void addTranslucent(TranslucentItem*, float, float) override {}
    void addTranslucentOfKind3(TranslucentItem*, float) override {}
    void addTranslucentOfKind5(TranslucentItem*, float) override {}
    void drawTranslucent(IRenderView*) override {}

    // Textures: nothing is created.
    ITexture2D* copyFrame(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    bool copyTexture(const void*, const void*, ITexture*, ITexture*) override { return false; }
    ITexture2D* loadTexture(IStream* stream, const std::string& name) override;
    IBase* createPalette(int32_t value) override;
    ITexture2D* createDepthTexture(int32_t width, int32_t height, int32_t format, int32_t multiSampleMode,
                                   uint32_t flags, ITexture2D* existing) override;
    ITexture2D* createTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format, uint32_t flags,
                              const std::string& name, ITexture2D* existing) override;
    ITextureVolume* createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                        int32_t format, uint32_t flags, const std::string& name) override;
    ITextureCube* createCubeTexture(int32_t edge, int32_t mipLevels, int32_t format, uint32_t flags,
                                    const std::string& name) override;
    ITexture2D* getDepthTexture() override { return nullptr; }
    void preloadTexture(ITexture*) override {}

    // Multisampling.
    void enableCenteredMultiSampling(bool enable) override { m_centeredMultiSampling = enable; }
    bool isMultiSamplingCentered() override { return m_centeredMultiSampling; }
    void setMultiSampleMode(int32_t mode) override;
    int32_t getMultiSampleMode() override { return m_multiSampleMode; }
    void setMultiSamplePrefilter(int32_t mode) override;
    int32_t getMultiSamplePrefilter() override;

    // Capabilities: fixed answers.
    bool supportsHardwareTransformAndLight() override { return true; }
    bool supportsNPatches() override { return false; }
    bool supportsPureDevice() override { return true; }
    bool supportsQuinticRTPatches() override { return true; }
    bool supportsRTPatches() override { return true; }
    bool supportsNonLocalVideoMemoryTextures() override { return true; }
    bool supportsCubeTextures() override { return true; }
    bool supportsMipmappedCubeTextures() override { return true; }
    bool supportsVolumeTextures() override { return true; }
    bool supportsLinearMipFilter() override { return false; }
    int32_t getMaxTextureBlendStages() override { return 4; }
    int32_t getMaxSimultaneousTextures() override { return 2; }
    bool supportsDotProduct3() override { return false; }
    bool supportsTempRegisterArgument() override { return false; }
    bool supportsFullscreenGamma() override { return false; }
    bool supportsDirectionalLights() override { return true; }
    bool supportsLocalViewer() override { return true; }
    bool supportsMaterialSource() override { return true; }
    bool supportsPositionalLights() override { return true; }
    bool supportsTextureCoordinateGeneration() override { return true; }
    bool supportsTweening() override { return true; }
    float getMaxPointSize() override { return 10000.0f; }
    uint32_t getVertexShaderVersion() override { return 0; }
    int32_t getSupportedMaxVertexShaderConstants() override { return 512; }
    uint32_t getPixelShaderVersion() override { return 0; }
    bool isTextureFormatSupported(int32_t) override { return true; }

    // Settings.
    int32_t getSpareCounter() override { return 0; }
    bool setGammaFactor(float) override { return false; }
    int32_t getFrameNumber() override { return 0; }
    bool isInFrame() override { return false; }
    void setUseCompressedTextures(bool use) override { m_useCompressedTextures = use; }
    bool getUseCompressedTextures() override { return m_useCompressedTextures; }
    void setPrefer16BitTextures(bool prefer) override { m_prefer16BitTextures = prefer; }
    bool getPrefer16BitTextures() override { return m_prefer16BitTextures; }
    void setDeviceBehaviour(int32_t mode) override { m_deviceBehaviour = mode; }
    int32_t getDeviceBehaviour() override { return m_deviceBehaviour; }
    void setVSyncEnabled(bool, bool) override {}
    bool getVSyncEnabled() override { return false; }
    void setNumBackbuffers(uint32_t) override {}
    uint32_t getNumBackbuffers() override { return 0; }
    void setHWProgramableTransformEnabled(bool enable) override { m_hwProgramableTransform = enable; }
    bool getHWProgramableTransformEnabled() override { return m_hwProgramableTransform; }
    void setGlobalLodPercent(float percent) override;
    float getGlobalLodPercent() override { return m_globalLodPercent; }
    void setTextureLodFactor(float factor) override { m_textureLodFactor = factor; }
    float getTextureLodFactor() override { return m_textureLodFactor; }
    void setGlobalLodRadius(float radius) override { m_globalLodRadius = radius; }
    float getGlobalLodRadius() override { return m_globalLodRadius; }
    void setGlobalLodRadiusScaleFactor(float factor) override { m_globalLodRadiusScaleFactor = factor; }
    float getGlobalLodRadiusScaleFactor() override { return m_globalLodRadiusScaleFactor; }
    void beginGlobalCluster(const std::string& name) override;
    void endGlobalCluster() override;
    const std::string& getGlobalClusterName() override { return m_globalClusterName; }
    int32_t getGlobalClusterSize() override { return static_cast<int32_t>(m_globalStaticVertexBufferNumBytes); }
    void setDrawEnable(bool enable) override { m_drawEnable = enable; }
    bool getDrawEnable() override { return m_drawEnable; }
    bool reInit3DDevice(bool) override { return true; }

    // Device internals: no device, so no device objects.
    platform::IGraphicsDevice* getDevice() override { return nullptr; }
    int32_t getBackBufferFormat() override { return m_backBufferFormat; }
    int32_t getBackBufferTextureFormat() override;
    int32_t toDevicePrimitiveType(int32_t type) override;
    int32_t addTextureBytes(int32_t bytes) override;
    void countTextureSwitch(ITexture*) override { ++m_textureSwitches; }
    IDX8VertexBlockMapper* createVertexBlockMapper(DX8BlockManager*, DX8BlockCluster*, platform::IGraphicsDevice*,
                                                   uint32_t, uint32_t) override
    {
        return nullptr;
    }
    IDX8IndexBlockMapper* createIndexBlockMapper(DX8BlockManager*, DX8BlockCluster*, platform::IGraphicsDevice*,
                                                 bool, uint32_t) override
    {
        return nullptr;
    }
    IDX8VertexBlock* createDeviceVertexBlock(DX8BlockManager*, uint32_t, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    IDX8IndexBlock* createDeviceIndexBlock(DX8BlockManager*, uint32_t, bool, uint32_t) override { return nullptr; }
    IBase* getTextureList() override { return nullptr; }
    void setSoftwareVertexProcessing(bool) override {}

    // IRendererStatistics.
    void setEnabled(bool enabled) override { m_statisticsEnabled = enabled; }
    bool getEnabled() override { return m_statisticsEnabled; }
    int32_t getDrawCalls() override { return m_drawCalls; }
    int32_t getPrimitives() override { return m_primitives; }
    int32_t getSpareFrameCounter() override { return m_spareFrameCounter; }
    int32_t getTextureBytes() override { return m_textureBytes; }
    int32_t getTexturesLoaded() override { return 0; }
    int32_t getTexturesLoadedBytes() override { return 0; }
    int32_t getTextureSwitches() override { return m_textureSwitches; }
    int32_t getStaticVertexBufferBytes() override { return blockCounter(1); }
    int32_t getSeparateVertexBufferBytes() override { return blockCounter(2); }
    int32_t getDynamicVertexBufferBytes() override { return blockCounter(3); }
    int32_t getBlockCounter4() override { return blockCounter(4); }
    int32_t getBlockCounter5() override { return blockCounter(5); }
    int32_t getBlockCounter6() override { return blockCounter(6); }
    int32_t getBlockCounter7() override { return blockCounter(7); }
    int32_t getBlockCounter8() override { return blockCounter(8); }
    int32_t getFrameBufferMemory() override { return 0; }
    int32_t getStaticVertexBuffers() override { return blockCounter(12); }
    int32_t getDynamicVertexBuffers() override { return blockCounter(13); }
    int32_t getStaticVertexBlocks() override { return blockCounter(9); }
    int32_t getSeparateVertexBlocks() override { return blockCounter(10); }
    int32_t getDynamicVertexBlocks() override { return blockCounter(11); }
    int32_t getBlockCounter14() override { return blockCounter(14); }
    int32_t getBlockCounter15() override { return blockCounter(15); }
    int32_t getBlockCounter16() override { return blockCounter(16); }
    int32_t getStaticIndexBuffers() override { return blockCounter(17); }
    int32_t getDynamicIndexBuffers() override { return blockCounter(18); }
    int32_t getAvailableTextureMemory() override { return 0; }
    int32_t getReserved1() override { return -1; }
    int32_t getReserved2() override { return -1; }

    // The sub-managers while initialised, else null.
    DX8BlockManager* getBlockManager() const { return m_blockManager.get(); }
    DX8ShaderManager* getShaderManager() const { return m_shaderManager.get(); }
    NullDTextureManager* getTextureManager() const { return m_textureManager.get(); }

protected:
    ~NullDRenderer() override;

    // The OpenGL renderer shares these device-less fields and helpers.
    int32_t blockCounter(int counter) const;

    std::unique_ptr<NullDTextureManager> m_textureManager;
    std::unique_ptr<DX8BlockManager> m_blockManager;
    std::unique_ptr<DX8ShaderManager> m_shaderManager;
    DisplayMode m_displayMode;
    int32_t m_viewport[4] = {0, 0, 0, 0};
    float m_minZ = 0.0f;
    float m_maxZ = 0.0f;
    bool m_drawEnable = true;
    bool m_centeredMultiSampling = false;
    int32_t m_multiSampleMode = MSMNone;
    int32_t m_multiSamplePrefilter = MSMPrefilterDefault;
    int32_t m_deviceBehaviour = DBMMixedVertexProcessing;
    bool m_useCompressedTextures = true;
    bool m_prefer16BitTextures = false;
    bool m_hwProgramableTransform = true;
    float m_globalLodPercent = 1.0f;
    float m_textureLodFactor = -1.0f;
    float m_globalLodRadius = 5.0f;
    float m_globalLodRadiusScaleFactor = 5.0f;
    std::string m_globalClusterName;
    uint32_t m_globalStaticVertexBufferNumBytes = 0;
    uint32_t m_globalStaticIndexBufferNumBytes = 0;
    int32_t m_backBufferFormat = 0;
    bool m_statisticsEnabled = true;
    int32_t m_drawCalls = 0;
    int32_t m_primitives = 0;
    int32_t m_spareFrameCounter = 0;
    int32_t m_textureBytes = 0;
    int32_t m_textureSwitches = 0;
};

} // namespace tovi::kov2::rend
