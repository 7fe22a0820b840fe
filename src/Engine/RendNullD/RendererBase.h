/*
 * What both renderers keep without a device: the block and shader managers
 * (clusters, blocks and shaders go to them; before init and after shutdown
 * they answer null), the viewport and depth range, level of detail, the
 * global cluster's sizes, options and the frame's statistics.
 *
 * Everything a device changes (modes, frames, drawing, textures,
 * capabilities) stays pure here: the null renderer and the OpenGL renderer
 * each answer it themselves, so neither inherits the other's answers.
 * beginGlobalCluster reads the static buffer sizes of a level from
 * "allocationdata.dat" in the folder of the console script being run.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::rend {

class DX8BlockManager;
class DX8ShaderManager;

class RendererBase : public RefCounted<IRendererImpl, IRendererStatistics> {
public:
    // Clusters, blocks and shaders: the managers while initialised.
    void beginBlockCluster(const std::string& name, int32_t staticVertexBytes, int32_t staticIndexBytes,
                           const std::string& second) override;
    int endBlockCluster() override;
    VertexBlock* createVertexBlock(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount) override;
    IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t indexCount) override;
    IVertexShader* loadVertexShader(const std::string& name, const std::vector<uint32_t>& vertexFormats) override;
    IPixelShader* loadPixelShader(const std::string& name) override;

    // Viewport and depth range as stored; a renderer with a device passes
    // them on as well.
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void getViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    void setDepthRange(float minZ, float maxZ) override;
    void getDepthRange(float* maxZ, float* minZ) override;
    void reserved1(int32_t) override {}
    int32_t reserved2() override { return 0; }
    void reserved3(int32_t) override {}
    int32_t reserved4() override { return 0; }

    // Palettes are not made on PC.
    IBase* createPalette(int32_t value) override;

    // Multisampling: the mode and prefilter are not settable.
    void enableCenteredMultiSampling(bool enable) override { m_centeredMultiSampling = enable; }
    bool isMultiSamplingCentered() override { return m_centeredMultiSampling; }
    void setMultiSampleMode(int32_t mode) override;
    int32_t getMultiSampleMode() override { return m_multiSampleMode; }
    void setMultiSamplePrefilter(int32_t mode) override;
    int32_t getMultiSamplePrefilter() override;

    // Options, level of detail and the global cluster.
    int32_t getSpareCounter() override { return 0; }
    void setUseCompressedTextures(bool use) override { m_useCompressedTextures = use; }
    bool getUseCompressedTextures() override { return m_useCompressedTextures; }
    void setPrefer16BitTextures(bool prefer) override { m_prefer16BitTextures = prefer; }
    bool getPrefer16BitTextures() override { return m_prefer16BitTextures; }
    int32_t getDeviceBehaviour() override { return m_deviceBehaviour; }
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

    int32_t getBackBufferFormat() override { return m_backBufferFormat; }
    // Anything but a line or triangle type draws points.
    int32_t toDevicePrimitiveType(int32_t type) override;
    int32_t addTextureBytes(int32_t bytes) override;
    void countTextureSwitch(ITexture*) override { ++m_textureSwitches; }

    // IRendererStatistics: the frame's counters and the block manager's.
    void setEnabled(bool enabled) override { m_statisticsEnabled = enabled; }
    bool getEnabled() override { return m_statisticsEnabled; }
    int32_t getDrawCalls() override { return m_drawCalls; }
    int32_t getPrimitives() override { return m_primitives; }
    int32_t getSpareFrameCounter() override { return m_spareFrameCounter; }
    int32_t getTextureBytes() override { return m_textureBytes; }
    int32_t getTextureSwitches() override { return m_textureSwitches; }
    int32_t getStaticVertexBufferBytes() override { return blockCounter(1); }
    int32_t getSeparateVertexBufferBytes() override { return blockCounter(2); }
    int32_t getDynamicVertexBufferBytes() override { return blockCounter(3); }
    int32_t getBlockCounter4() override { return blockCounter(4); }
    int32_t getBlockCounter5() override { return blockCounter(5); }
    int32_t getBlockCounter6() override { return blockCounter(6); }
    int32_t getBlockCounter7() override { return blockCounter(7); }
    int32_t getBlockCounter8() override { return blockCounter(8); }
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
    int32_t getReserved1() override { return -1; }
    int32_t getReserved2() override { return -1; }

    // The sub-managers while initialised, else null.
    DX8BlockManager* getBlockManager() const { return m_blockManager.get(); }
    DX8ShaderManager* getShaderManager() const { return m_shaderManager.get(); }

protected:
    RendererBase();
    ~RendererBase() override;

    // Makes the block and shader managers of an initialised renderer.
    void createManagers();
    // The frame's counters start again at present.
    void resetFrameStatistics();
    int32_t blockCounter(int counter) const;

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
