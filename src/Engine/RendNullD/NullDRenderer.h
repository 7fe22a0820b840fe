/*
 * The null renderer ("tovi.kov2.rend.Renderer.NullDevice"): the renderer of
 * dedicated servers and batch tools, declared as the "Renderer" singleton
 * when the headless flag is set. It needs no device: callers create
 * clusters, blocks and shaders, ask capabilities, set options and draw as
 * usual, and it answers so that nothing fails and nothing is drawn.
 *
 * Its init makes its own device-side texture manager and the block and
 * shader managers of the base (RendererBase.h). Its factories of device
 * objects answer null, so every block is null, quietly.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/Core/ClassIds.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendNullD/RendererBase.h"

namespace tovi::kov2::rend {

// Declared but not defined here, which is enough for the unique_ptr member as long as the
// constructor and destructor are compiled where the full type is known.
class NullDTextureManager;

// Fills in what RendererBase leaves to the device. Constant answers stand inline below; the work
// of init, shutdown and the texture factories is in the source file. State is limited to the
// base's fields and one texture manager, so most setters here have no effect that a getter could
// show.
class NullDRenderer : public RendererBase {
public:
    static constexpr uint32_t c_classId = c_classIdNullDRenderer;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.Renderer.NullDevice";

    NullDRenderer();

    IBase* queryInterface(uint32_t iid) override;

    // Lifecycle and display modes.
    bool init(const DisplayMode* mode, IBase* window) override;
    bool shutdown() override;
    // Accepts any mode without storing it: getDisplayMode goes on returning the base's
    // default-built m_displayMode, as it also does after init.
    bool setDisplayMode(const DisplayMode&) override { return true; }
    const DisplayMode* getDisplayMode() override { return &m_displayMode; }
    // Goes with the count of 0 below: a loop over the modes runs zero times and never touches the
    // null list.
    const DisplayMode* getDisplayModes() override { return nullptr; }
    int32_t getNumDisplayModes() override { return 0; }

    // Frames and presentation: no device.
    void beginFrame() override {}
    void endFrame() override {}
    void clear(int32_t, uint32_t, float, uint32_t) override {}
    void setRenderTarget(ITexture*, ITexture*) override {}
    void getRenderTarget(ITexture** colour, ITexture** depth) override;
    // The one frame call with an effect. Draw calls and primitives are not counted in this class,
    // but texture bytes and switches still add up through the base, and without this reset they
    // would grow from frame to frame.
    void present() override { resetFrameStatistics(); }
    // Reports success without writing to the pointer, so a caller that reads the value afterwards
    // sees what it put there itself.
    bool validateDevice(uint32_t*) override { return true; }

    // Drawing and translucency: nothing is drawn.
    void setVertexBlock(VertexBlock*, int32_t) override {}
    void setIndexBlock(IndexBlock*, int32_t) override {}
    // Leaves the managers alone; they go in shutdown.
    bool release3DDevice() override { return true; }
    void drawPrimitive(int32_t, int32_t, int32_t) override {}
    void drawIndexedPrimitive(int32_t, int32_t, int32_t) override {}
    void drawPrimitiveUser(int32_t, int32_t, uint32_t, const void*) override {}
    // The item is neither kept nor released, so it stays entirely with the caller, and
    // drawTranslucent has no list to work through.
    void addTranslucent(TranslucentItem*, float, float) override {}
    void addTranslucentOfKind3(TranslucentItem*, float) override {}
    void addTranslucentOfKind5(TranslucentItem*, float) override {}
    void drawTranslucent(IRenderView*) override {}

    // Textures: nothing is created.
    ITexture2D* copyFrame(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    // Answers false, unlike the mode and device calls that report success, so a caller can tell
    // that the target texture was not filled.
    bool copyTexture(const void*, const void*, ITexture*, ITexture*) override { return false; }
    ITexture2D* loadTexture(IStream* stream, const std::string& name) override;
    // A texture passed as existing is not handed back: the result is null with or without one, so
    // callers must keep their own pointer to it.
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
    IBase* getTextureList() override { return nullptr; }

    // Capabilities: fixed answers.
    bool supportsHardwareTransformAndLight() override { return true; }
    // Capability answers do not depend on init or on any setting, so they can be asked at any time
    // and give the same result.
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
    // Lower than the 4 blend stages above; code that sizes its passes by textures must use this
    // value and not the stage count.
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
    // Both shader versions are 0 while the constant count below is 512, so the count alone does
    // not tell a caller that shaders can be used.
    uint32_t getVertexShaderVersion() override { return 0; }
    int32_t getSupportedMaxVertexShaderConstants() override { return 512; }
    uint32_t getPixelShaderVersion() override { return 0; }
    // True for every format number, yet the texture factories still answer null. A caller must
    // test the created pointer and not rely on this answer.
    bool isTextureFormatSupported(int32_t) override { return true; }

    // Device settings: stored or ignored.
    bool setGammaFactor(float) override { return false; }
    // Stays 0 through every present, so code that compares frame numbers to notice a new frame
    // will not see one.
    int32_t getFrameNumber() override { return 0; }
    // False even between beginFrame and endFrame, because beginFrame records nothing.
    bool isInFrame() override { return false; }
    // Unlike its neighbours this one is stored, and the base's getDeviceBehaviour returns it.
    void setDeviceBehaviour(int32_t mode) override { m_deviceBehaviour = mode; }
    void setVSyncEnabled(bool, bool) override {}
    // Does not reflect setVSyncEnabled, which drops its arguments; the back buffer count below
    // ignores its setter in the same way.
    bool getVSyncEnabled() override { return false; }
    void setNumBackbuffers(uint32_t) override {}
    uint32_t getNumBackbuffers() override { return 0; }
    bool reInit3DDevice(bool) override { return true; }

    // Device internals: no device, so no device objects.
    platform::IGraphicsDevice* getDevice() override { return nullptr; }
    int32_t getBackBufferTextureFormat() override;
    // The four device object factories take their manager and sizes but read none of them, so the
    // answer is null for any size, zero included.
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
    void setSoftwareVertexProcessing(bool) override {}

    // IRendererStatistics: no textures, no frame buffer.
    int32_t getTexturesLoaded() override { return 0; }
    // Constant, without asking the texture manager, so it also holds before init; the manager's
    // own counters are 0 too.
    int32_t getTexturesLoadedBytes() override { return 0; }
    int32_t getFrameBufferMemory() override { return 0; }
    int32_t getAvailableTextureMemory() override { return 0; }

    // The texture manager while initialised, else null.
    NullDTextureManager* getTextureManager() const { return m_textureManager.get(); }

protected:
    // Protected, so outside code can neither put a renderer on the stack nor delete it directly.
    ~NullDRenderer() override;

private:
    // Null until init and again after shutdown, which is why each user of it in the source file
    // tests it first.
    std::unique_ptr<NullDTextureManager> m_textureManager;
};

} // namespace tovi::kov2::rend
