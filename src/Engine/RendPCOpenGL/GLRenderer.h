/*
 * The OpenGL renderer ("tovi.kov2.rend.Renderer.PC.OpenGL"): the renderer of
 * a client with a window. Its init takes the window given to it (the
 * native-window interface), makes a GL 3.3 core device on it, lists the
 * display's modes and picks the requested one; frames, clears, user
 * primitives and presents then go to that device.
 *
 * It shares the device-less bookkeeping of RendererBase with the null
 * renderer (clusters through the block manager, shaders, level of detail,
 * options) and answers what a device changes itself: modes, frames,
 * drawing, textures, statistics, capabilities. A GL
 * context is never lost; release3DDevice and resetDevice still run through
 * changeVideoMode, vsync and back-buffer changes, and forceDeviceReset.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/RendNullD/RendererBase.h"
#include "Engine/RendPCDX8/DX8BlockBinding.h"
#include "Engine/RendPCDX8/DX8Textures.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::platform {
struct NativeWindow;
}

namespace tovi::kov2::rend {

class GLRenderer : public RendererBase {
public:
    static constexpr uint32_t c_classId = 510001;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.Renderer.PC.OpenGL";

    GLRenderer() = default;

    IBase* queryInterface(uint32_t iid) override;

    bool init(const DisplayMode* mode, IBase* window) override;
    bool shutdown() override;
    bool setDisplayMode(const DisplayMode& mode) override { return changeVideoMode(mode); }
    const DisplayMode* getDisplayMode() override;
    const DisplayMode* getDisplayModes() override { return m_displayModes.empty() ? nullptr : m_displayModes.data(); }
    int32_t getNumDisplayModes() override { return int32_t(m_displayModes.size()); }

    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setDepthRange(float minZ, float maxZ) override;
    void beginFrame() override;
    void endFrame() override;
    void clear(int32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    void present() override;
    // A GL context takes every state combination the states can express.
    bool validateDevice(uint32_t*) override { return true; }
    bool release3DDevice() override;
    void setVertexBlock(VertexBlock* block, int32_t stream) override;
    void setIndexBlock(IndexBlock* block, int32_t baseOffset) override;
    void drawPrimitive(int32_t type, int32_t firstVertex, int32_t primitiveCount) override;
    void drawIndexedPrimitive(int32_t type, int32_t firstIndex, int32_t primitiveCount) override;
    void drawPrimitiveUser(int32_t type, int32_t primitiveCount, uint32_t vertexFormat, const void* vertices) override;

    // Translucent items go to the sorter made at init; a depth of -1 maps the
    // item's view depth over the maximum distance into the sorter's buckets.
    void addTranslucent(TranslucentItem* item, float maxDistance, float depth) override;
    void addTranslucentOfKind3(TranslucentItem* item, float maxDistance) override;
    void addTranslucentOfKind5(TranslucentItem* item, float maxDistance) override;
    void drawTranslucent(IRenderView* view) override;
    // Null before init and after shutdown.
    TranslucencySorter* getTranslucencySorter() const { return m_sorter.get(); }

    // The device objects behind blocks: mappers owning GL buffers, and blocks.
    IDX8VertexBlockMapper* createVertexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                   platform::IGraphicsDevice* device, uint32_t vertexFormat,
                                                   uint32_t flags) override;
    IDX8IndexBlockMapper* createIndexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                 platform::IGraphicsDevice* device, bool is32Bit,
                                                 uint32_t flags) override;
    IDX8VertexBlock* createDeviceVertexBlock(DX8BlockManager* manager, uint32_t flags, uint32_t vertexFormat,
                                             uint32_t vertexCount) override;
    IDX8IndexBlock* createDeviceIndexBlock(DX8BlockManager* manager, uint32_t flags, bool is32Bit,
                                           uint32_t indexCount) override;

    // Capabilities: GL 3.3 core has these; the rest from the driver's limits.
    bool supportsHardwareTransformAndLight() override { return true; }
    bool supportsPureDevice() override { return true; }
    bool supportsNonLocalVideoMemoryTextures() override { return true; }
    bool supportsCubeTextures() override { return true; }
    bool supportsMipmappedCubeTextures() override { return true; }
    bool supportsVolumeTextures() override { return true; }
    bool supportsFullscreenGamma() override { return false; }
    bool supportsDirectionalLights() override { return true; }
    bool supportsLocalViewer() override { return true; }
    bool supportsMaterialSource() override { return true; }
    bool supportsPositionalLights() override { return true; }
    bool supportsTextureCoordinateGeneration() override { return true; }
    bool supportsTweening() override { return true; }
    bool supportsNPatches() override { return false; }
    bool supportsQuinticRTPatches() override { return false; }
    bool supportsRTPatches() override { return false; }
    bool supportsLinearMipFilter() override { return true; }
    int32_t getMaxTextureBlendStages() override;
    int32_t getMaxSimultaneousTextures() override;
    bool supportsDotProduct3() override { return true; }
    bool supportsTempRegisterArgument() override { return true; }
    float getMaxPointSize() override { return m_limits.maxPointSize; }
    uint32_t getVertexShaderVersion() override { return m_hwVertexShadersAllowed ? c_shaderVersion11 : 0; }
    int32_t getSupportedMaxVertexShaderConstants() override { return m_limits.maxVertexUniformVectors; }
    uint32_t getPixelShaderVersion() override { return c_shaderVersion11; }

    // The display's own gamma ramp is left alone (the window system's is
    // the desktop's): each finished frame is stepped instead, so that
    // screenshots show it too. A factor that is not a number above 0 is
    // refused and the one in effect stays.
    bool setGammaFactor(float factor) override;
    float getGammaFactor() const { return m_gamma; }
    int32_t getFrameNumber() override { return m_frameNumber; }
    bool isInFrame() override { return m_frameNesting != 0; }
    // An unknown mode is refused: it would ask the device for every bit.
    void setDeviceBehaviour(int32_t mode) override;
    void setVSyncEnabled(bool enable, bool ignored) override;
    bool getVSyncEnabled() override { return m_presentationInterval != 0; }
    void setNumBackbuffers(uint32_t count) override;
    uint32_t getNumBackbuffers() override { return m_backBufferCount; }
    bool reInit3DDevice(bool reinit) override { return resetDevice(reinit); }
    platform::IGraphicsDevice* getDevice() override { return m_device.get(); }
    // The fixed-function programs run every vertex format on the device.
    void setSoftwareVertexProcessing(bool) override {}

    int32_t getFrameBufferMemory() override;
    // The driver does not tell.
    int32_t getAvailableTextureMemory() override { return 0; }

    // Textures: the device texture manager makes them; frame copies and
    // render targets go through the device.
    ITexture2D* copyFrame(int32_t width, int32_t height, int32_t ignored, int32_t usage) override;
    bool copyTexture(const void* ignored1, const void* ignored2, ITexture* source, ITexture* destination) override;
    ITexture2D* loadTexture(IStream* stream, const std::string& name) override;
    ITexture2D* createDepthTexture(int32_t width, int32_t height, int32_t format, int32_t multiSampleMode,
                                   uint32_t flags, ITexture2D* existing) override;
    ITexture2D* createTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format, uint32_t flags,
                              const std::string& name, ITexture2D* existing) override;
    ITextureVolume* createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                        int32_t format, uint32_t flags, const std::string& name) override;
    ITextureCube* createCubeTexture(int32_t edge, int32_t mipLevels, int32_t format, uint32_t flags,
                                    const std::string& name) override;
    ITexture2D* getDepthTexture() override { return m_depthBuffer; }
    // Textures reach the device when made or loaded; none waits for a preload.
    void preloadTexture(ITexture*) override {}
    IBase* getTextureList() override { return nullptr; }
    void setRenderTarget(ITexture* colour, ITexture* depth) override;
    void getRenderTarget(ITexture** colour, ITexture** depth) override;
    bool isTextureFormatSupported(int32_t format) override;
    int32_t getBackBufferTextureFormat() override;
    int32_t getTexturesLoaded() override;
    int32_t getTexturesLoadedBytes() override;
    PCDX8TextureManager* getDeviceTextureManager() const { return m_deviceTextures.get(); }

    // Index of the display mode with that size and bits (and refresh rate
    // unless 0); it takes the request's windowed flag. -1 when none.
    int32_t findVideoMode(const DisplayMode& mode);
    bool changeVideoMode(const DisplayMode& mode);
    bool resetDevice(bool reinit);
    // Runs release3DDevice with the force-reinit flag, as a mode change does.
    bool forceDeviceReset();
    // Monitor modes beyond 60 Hz are kept only when allowed.
    static void setAllowAllRefreshRates(bool allow);

    // The lists as built at init (tests).
    const std::vector<DisplayMode>& getMonitorModes() const { return m_monitorModes; }

    static constexpr uint32_t c_shaderVersion11 = 0x01010000;

protected:
    ~GLRenderer() override;

private:
    bool createDevice(platform::NativeWindow* window);
    bool buildMonitorModes(bool onlyStandardRefreshRates);
    bool buildDisplayModes(const std::vector<DisplayMode>& adapterModes);
    bool createDeviceForMode(const DisplayMode& mode);
    bool applyVideoMode(int32_t index);
    void logPresentParameters();
    bool createBackAndDepthBuffer();
    // Fills the texture with the window's back buffer scaled to its size.
    bool copyWindowScaled(ITexture2D* texture);

    // The present parameters of the device's swap chain.
    struct PresentParameters {
        int32_t backBufferWidth = 0;
        int32_t backBufferHeight = 0;
        int32_t backBufferFormat = 0;
        uint32_t backBufferCount = 0;
        int32_t swapEffect = 0;
        bool windowed = false;
        bool enableAutoDepthStencil = false;
        int32_t autoDepthStencilFormat = 0;
        uint32_t flags = 0;
        int32_t refreshRate = 0;
    };

    std::unique_ptr<platform::IGraphicsDevice> m_device;
    platform::NativeWindow* m_focusWindow = nullptr;
    platform::DeviceLimits m_limits;
    bool m_haveLimits = false;
    std::vector<DisplayMode> m_monitorModes;
    std::vector<DisplayMode> m_displayModes;
    int32_t m_currentMode = -1;
    PresentParameters m_present;
    uint32_t m_backBufferCount = 1;
    int32_t m_presentationInterval = 0; // 1: wait for the vertical blank
    int32_t m_frameNesting = 0;
    int32_t m_frameNumber = 0;
    float m_gamma = 1.0f;
    bool m_initialising = true;
    bool m_hwVertexShadersAllowed = true;
    bool m_forceReinit = false;
    bool m_resetGuard = false;
    bool m_paused = false;
    ITexture2D* m_depthBuffer = nullptr;
    std::unique_ptr<PCDX8TextureManager> m_deviceTextures;
    // The current render targets (null: the window's own buffers).
    RefPtr<ITexture> m_colourTarget;
    RefPtr<ITexture> m_depthTarget;
    // The bound blocks and the draws from them.
    BlockBinding m_binding;
    // The frame's translucent items, drawn far to near.
    std::unique_ptr<TranslucencySorter> m_sorter;
};

} // namespace tovi::kov2::rend
