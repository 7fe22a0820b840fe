/*
 * Drives the engine's renderer interface on an OpenGL device while keeping Direct3D-style present
 * parameters and a release-and-reinit cycle. init creates the device first, then picks a display
 * mode, the texture manager, the depth wrapper, the other managers and the translucency sorter;
 * shutdown takes them down in an order that respects who still uses whom. Between beginFrame and
 * endFrame, draw calls go through the shared block binding to the device and add to the frame's
 * counters. Mode, vsync and back buffer changes set m_forceReinit and go through release3DDevice,
 * which runs resetDevice once to let go and once to rebuild.
 */
#include "Engine/RendPCOpenGL/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Engine/RendPCOpenGL/VideoModes.h"
#include "Engine/RendPCDX8/DX8BlockManager.h"
#include "Engine/RendPCDX8/DX8BlockMappers.h"
#include "Engine/RendPCDX8/DX8Blocks.h"
#include "Engine/RendPCDX8/DX8ShaderManager.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "Engine/RendWin32/IWindow.h"
#include "Platform/Video/GLDevice.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_glRendererSource = "Engine\\RendPCOpenGL\\GLRenderer";

// Device surface formats, in the numbering the texture manager converts.
constexpr int32_t c_formatR8G8B8 = 20;
constexpr int32_t c_formatX8R8G8B8 = 22;
constexpr int32_t c_formatR5G6B5 = 23;
constexpr int32_t c_formatD24S8 = 75;
constexpr int32_t c_swapEffectDiscard = 1;
// Shared by all renderers and read during init, so a change made later has no effect until the
// next init.
bool g_allowAllRefreshRates = false;

} // namespace

GLRenderer::~GLRenderer()
{
    // shutdown returns early when the managers and the device are already gone, before it reaches
    // its own unbind. The unbind after it covers that path.
    shutdown();
    States::unbindRenderer(this);
}

void GLRenderer::setAllowAllRefreshRates(bool allow) { g_allowAllRefreshRates = allow; }

IBase* GLRenderer::queryInterface(uint32_t iid)
{
    if (iid == c_iidNullDevice)
        return nullptr;
    // The class has two interface bases, so the cast picks the IRendererImpl part explicitly
    // before the pointer turns into an IBase.
    if (iid == c_iidHardware)
        return static_cast<IRendererImpl*>(this);
    return RefCounted<IRendererImpl, IRendererStatistics>::queryInterface(iid);
}

// A failing step does not return at once: it clears result and the later steps still run, so the
// log shows everything that went wrong. One shutdown near the end then undoes whatever was built.
// An empty monitor mode list is logged without failing by itself; an empty display mode list does
// fail.
bool GLRenderer::init(const DisplayMode* mode, IBase* window)
{
    DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "init";
    m_focusWindow = nullptr;
    // While this is set, setVSyncEnabled and setNumBackbuffers store their values without starting
    // a device reset.
    m_initialising = true;
    if (window != nullptr) {
        // A window without the IWin32Window interface leaves m_focusWindow null, which makes
        // createDevice and therefore init fail.
        IBase* native = window->queryInterface(IWin32Window::c_iid);
        if (native != nullptr)
            m_focusWindow = static_cast<platform::NativeWindow*>(static_cast<IWin32Window*>(native)->getHandle());
    }
    bool result = true;
    if (!createDevice(m_focusWindow)) {
        DebugMessage(DTError, c_glRendererSource, __LINE__) << "Failed to init OpenGL.\n";
        result = false;
    }
    // The assignment inside the condition records in m_haveLimits whether m_limits was filled. The
    // second branch handles a missing device, for which getLimits cannot be asked.
    if (m_device != nullptr && !(m_haveLimits = m_device->getLimits(m_limits))) {
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "get3DCaps(): Failed to retrieve 3D hardware capabilities.\n";
        result = false;
    } else if (m_device == nullptr) {
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "get3DCaps(): Failed to retrieve 3D hardware capabilities.\n";
        result = false;
    }
    if (!buildMonitorModes(!g_allowAllRefreshRates))
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Failed to find any valid monitor modes.\n";
    std::vector<DisplayMode> adapterModes = m_monitorModes;
    if (!buildDisplayModes(adapterModes)) {
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Failed to find any valid display modes.\n";
        result = false;
    }
    // Has to follow buildDisplayModes, because the requested mode is looked up in m_displayModes.
    if (mode == nullptr || !createDeviceForMode(*mode)) {
        DebugMessage(DTError, c_glRendererSource, __LINE__) << "Failed to create 3d device.";
        result = false;
    }
    // Comes before createBackAndDepthBuffer, which needs the texture manager to wrap the window's
    // depth buffer.
    if (m_device != nullptr)
        m_deviceTextures = std::make_unique<PCDX8TextureManager>(this);
    if (!createBackAndDepthBuffer()) {
        DebugMessage(DTError, c_glRendererSource, __LINE__) << "Failed to create createBackAndDepthBuffer.";
        result = false;
    }
    // getDisplayMode falls back to the m_displayMode member, so the pointer can be used even when
    // no mode was applied.
    const DisplayMode* current = getDisplayMode();
    setViewport(0, 0, current->width, current->height);
    setDepthRange(0.0f, 1.0f);
    createManagers();
    // The sorter is built last and just for a renderer that came up completely; without one, the
    // translucent calls do nothing.
    if (result)
        m_sorter = std::make_unique<TranslucencySorter>(this);
    if (!result)
        shutdown();
    m_initialising = false;
    return result;
}

bool GLRenderer::createDevice(platform::NativeWindow* window)
{
    if (window == nullptr)
        return false;
    std::string error;
    // m_device takes ownership of the new device, and error carries the reason when none could be
    // made.
    m_device.reset(platform::createGLDevice(window, error));
    if (m_device == nullptr) {
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "OpenGL device: " << error;
        return false;
    }
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "Running on OpenGL " << m_device->getVersionText();
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "Number of adapters:" << 1;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "Adapter:" << 0;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "Driver:" << m_device->getVendorText();
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "Description:" << m_device->getRendererText();
    return true;
}

bool GLRenderer::buildMonitorModes(bool onlyStandardRefreshRates)
{
    m_monitorModes = selectMonitorModes(platform::getDisplayModes(), onlyStandardRefreshRates);
    return !m_monitorModes.empty();
}

bool GLRenderer::buildDisplayModes(const std::vector<DisplayMode>& monitorModes)
{
    m_displayModes = selectDisplayModes(monitorModes);
    return !m_displayModes.empty();
}

// The result indexes m_displayModes; callers treat a negative value as no match.
int32_t GLRenderer::findVideoMode(const DisplayMode& mode) { return rend::findVideoMode(m_displayModes, mode); }

// Fills in the present parameters and the current mode without touching the device. Callers apply
// the result afterwards: createDeviceForMode sets the swap interval, changeVideoMode goes through
// a reset. A bad index leaves the parameters as they were.
bool GLRenderer::applyVideoMode(int32_t index)
{
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "applyVideoMode";
    if (index < 0 || size_t(index) >= m_displayModes.size()) {
        DebugMessage(DTAssert, c_glRendererSource, __LINE__, "videoModeIndex >= 0");
        return false;
    }
    const DisplayMode& mode = m_displayModes[size_t(index)];
    m_present.backBufferWidth = mode.width;
    m_present.backBufferHeight = mode.height;
    m_present.windowed = (mode.flags & c_displayModeWindowed) != 0;
    m_present.enableAutoDepthStencil = true;
    if (m_present.windowed) {
        DebugMessage(DTLog, c_glRendererSource, __LINE__) << "Windowed Mode";
        platform::VideoMode desktop;
        // A windowed mode takes its colour format from the desktop and not from the mode: a 16-bit
        // desktop gives R5G6B5, while any other depth, or a desktop that cannot be queried, gives
        // X8R8G8B8.
        bool known = platform::getDesktopMode(desktop);
        m_present.backBufferFormat =
            known && desktop.bitsPerPixel == 16 ? c_formatR5G6B5 : c_formatX8R8G8B8;
        m_present.refreshRate = 0;
    } else {
        DebugMessage(DTLog, c_glRendererSource, __LINE__) << "FullScreen Mode";
        m_present.backBufferFormat = mode.bitsPerPixel == 16   ? c_formatR5G6B5
                                     : mode.bitsPerPixel == 24 ? c_formatR8G8B8
                                                               : c_formatX8R8G8B8;
        m_present.refreshRate = mode.refreshRate;
        // Entering a full-screen mode turns vsync off; setVSyncEnabled can switch it on again
        // afterwards. The windowed branch keeps the interval it finds.
        m_presentationInterval = 0;
    }
    m_backBufferFormat = m_present.backBufferFormat;
    m_currentMode = index;
    // Copied from the member on each mode change, so a count given to setNumBackbuffers outlasts
    // the mode it was set in.
    m_present.backBufferCount = m_backBufferCount;
    m_present.swapEffect = c_swapEffectDiscard;
    // The window's context always has a 24-bit depth and 8-bit stencil buffer.
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "24:8 bit depth buffer";
    m_present.autoDepthStencilFormat = c_formatD24S8;
    return true;
}

// The device already exists by now, made by createDevice; this step selects the mode and hands
// over the swap interval. A refused interval is logged and tolerated, whereas an unknown mode or a
// missing device fails. The parameters are logged before the device test so that they appear for a
// failed start too.
bool GLRenderer::createDeviceForMode(const DisplayMode& mode)
{
    int32_t index = findVideoMode(mode);
    if (index < 0) {
        DebugMessage(DTError, c_glRendererSource, __LINE__) << "Invalid videomode specified";
        return false;
    }
    applyVideoMode(index);
    if (m_device != nullptr && !m_device->setSwapInterval(m_presentationInterval))
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "swap interval " << m_presentationInterval << " refused";
    logPresentParameters();
    if (m_device == nullptr) {
        DebugMessage(DTError, c_glRendererSource, __LINE__) << "3DDevice creation failed. Printing debug data.....";
        return false;
    }
    return true;
}

void GLRenderer::logPresentParameters()
{
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "D3D Present parameters";
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.BackBufferWidth " << m_present.backBufferWidth;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.BackBufferHeight " << m_present.backBufferHeight;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.BackBufferFormat " << m_present.backBufferFormat;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.BackBufferCount " << m_present.backBufferCount;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.SwapEffect " << m_present.swapEffect;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.hDeviceWindow " << static_cast<void*>(m_focusWindow);
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.Windowed " << (m_present.windowed ? 1 : 0);
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.EnableAutoDepthStencil "
                                            << (m_present.enableAutoDepthStencil ? 1 : 0);
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.AutoDepthStencilFormat " << m_present.autoDepthStencilFormat;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.Flags " << m_present.flags;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.FullScreen_RefreshRateInHz " << m_present.refreshRate;
    DebugMessage(DTLog, c_glRendererSource, __LINE__) << "m_d3dpp.FullScreen_PresentationInterval "
                                            << (m_presentationInterval != 0 ? 1 : 0);
}

// Runs in init and again in the rebuilding half of resetDevice, each time with the size now in
// m_present. Without a texture manager there is no wrapper, but the buffers are still cleared and
// the call succeeds.
bool GLRenderer::createBackAndDepthBuffer()
{
    DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "begin createBackAndDepthBuffer";
    if (m_device == nullptr)
        return false;
    // The old wrapper goes first, since the pointer is about to be overwritten and its reference
    // would be lost.
    if (m_depthBuffer != nullptr) {
        int32_t count = m_depthBuffer->release();
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Depthbuffer released, reference count: " << count;
        m_depthBuffer = nullptr;
    }
    // The window's own depth buffer, wrapped as a texture without a device
    // object of its own.
    if (m_deviceTextures != nullptr)
        m_depthBuffer = m_deviceTextures->createDepthTexture(
            uint32_t(m_present.backBufferWidth), uint32_t(m_present.backBufferHeight),
            PCDX8TextureManager::fromD3DFormat(m_present.autoDepthStencilFormat), uint32_t(m_multiSampleMode), 0,
            nullptr);
    // Depth 1.0 is the far end of the 0 to 1 range that init sets.
    m_device->clear(platform::DCTarget | platform::DCZBuffer, 0, 1.0f, 0);
    DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "end createBackAndDepthBuffer";
    return true;
}

// Can be called repeatedly: once the managers and the device are gone it clears the mode list and
// returns true. The order below is what matters, as each part is released while the things it
// depends on still exist.
bool GLRenderer::shutdown()
{
    m_displayModes.clear();
    // Reset together with the list it indexes, so getDisplayMode turns to its fallback.
    m_currentMode = -1;
    if (m_shaderManager == nullptr && m_blockManager == nullptr && m_deviceTextures == nullptr && m_device == nullptr)
        return true;
    // Must run while the renderer is still bound to States and the device is alive.
    States::restoreStates();
    // Its blocks and programs go back to the managers before these go.
    m_sorter.reset();
    States::unbindRenderer(this);
    m_shaderManager.reset();
    // The binding may still refer to blocks set for drawing, so it is emptied before the block
    // manager goes.
    m_binding.clear();
    m_blockManager.reset();
    if (m_depthBuffer != nullptr) {
        int32_t count = m_depthBuffer->release();
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Depthbuffer released, reference count: " << count;
        m_depthBuffer = nullptr;
    }
    // Dropping the target references before the texture manager lets textures held by nothing else
    // go while their manager still exists.
    m_colourTarget = RefPtr<ITexture>();
    m_depthTarget = RefPtr<ITexture>();
    // Textures the engine still holds let go of their device objects here.
    m_deviceTextures.reset();
    // The device goes last, after the blocks and textures whose device objects it holds.
    if (m_device != nullptr) {
        m_device.reset();
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Device released, reference count: " << 0;
    }
    m_frameNesting = 0;
    return true;
}

// The result usually points into m_displayModes, so it must not be kept across an init or a
// shutdown, which rebuild or empty that list.
const DisplayMode* GLRenderer::getDisplayMode()
{
    if (m_currentMode >= 0 && size_t(m_currentMode) < m_displayModes.size())
        return &m_displayModes[size_t(m_currentMode)];
    return &m_displayMode;
}

bool GLRenderer::changeVideoMode(const DisplayMode& mode)
{
    int32_t index = findVideoMode(mode);
    if (index < 0)
        return false;
    applyVideoMode(index);
    // With this flag set, release3DDevice lets go and rebuilds in a single call, so the new size
    // takes effect before this method returns.
    m_forceReinit = true;
    release3DDevice();
    return true;
}

void GLRenderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    RendererBase::setViewport(x, y, width, height);
    // The device takes rectangle and depth range in one call. This method therefore sends the
    // stored range with the new rectangle, and setDepthRange sends the stored rectangle with the
    // new range; sending one part alone would lose the other.
    if (m_device != nullptr)
        m_device->setViewport(x, y, width, height, m_minZ, m_maxZ);
}

void GLRenderer::setDepthRange(float minZ, float maxZ)
{
    RendererBase::setDepthRange(minZ, maxZ);
    if (m_device != nullptr)
        m_device->setViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3], minZ, maxZ);
}

// Frames may nest, and m_frameNesting counts the open levels. The draw methods test it for zero,
// so a frame that was not opened here turns its draws into no-ops.
void GLRenderer::beginFrame()
{
    // While released (paused) no frame opens, so draw calls do nothing.
    if (m_device == nullptr || m_paused)
        return;
    // Items live in their producers' memory for one frame only: a frame that
    // never drew them (translucent pass off) must not hand them on.
    if (m_frameNesting == 0 && m_sorter != nullptr)
        m_sorter->clear();
    ++m_frameNesting;
}

void GLRenderer::endFrame()
{
    // Absorbs the endFrame that pairs with a beginFrame refused for a missing device or a pause,
    // which would otherwise take the count below zero.
    if (m_frameNesting == 0)
        return;
    // With two beginFrame calls open, the first endFrame lowers the count to 1 and returns; the
    // second reaches 0, advances the frame number and applies the gamma.
    if (--m_frameNesting != 0)
        return;
    ++m_frameNumber;
    // The whole frame is drawn: its gamma step comes before the screenshot and present.
    if (m_device != nullptr && m_gamma != 1.0f && !m_device->applyGamma(m_gamma))
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "endFrame: the gamma step was refused";
}

bool GLRenderer::setGammaFactor(float factor)
{
    // The isfinite test is needed beside the comparison: NaN <= 0 is false, so NaN would pass the
    // second test alone. A refused factor leaves the old one in force.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        DebugMessage(DTWarning, c_glRendererSource, __LINE__)
            << "setGammaFactor: " << factor << " is no gamma; it stays " << m_gamma;
        return false;
    }
    // Takes effect at the next outermost endFrame, which skips the gamma step altogether for a
    // factor of exactly 1.
    m_gamma = factor;
    return true;
}

// Unlike the draw methods, this needs no open frame and ignores m_drawEnable; a device is enough.
void GLRenderer::clear(int32_t flags, uint32_t colour, float depth, uint32_t stencil)
{
    if (m_device != nullptr)
        m_device->clear(uint32_t(translateClearFlags(flags)), colour, depth, stencil);
}

void GLRenderer::present()
{
    // The device collects the frame's driver errors here, not at each draw.
    if (m_device != nullptr && !m_device->present())
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "present: the frame's draws raised a device error";
    // Done even without a device or after a device error, so each present starts a new count.
    resetFrameStatistics();
}

void GLRenderer::setVertexBlock(VertexBlock* block, int32_t stream) { m_binding.setVertexBlock(block, stream); }

void GLRenderer::setIndexBlock(IndexBlock* block, int32_t baseOffset) { m_binding.setIndexBlock(block, baseOffset); }

void GLRenderer::drawPrimitive(int32_t type, int32_t firstVertex, int32_t primitiveCount)
{
    // Placed ahead of the tests, so it happens for refused draws as well; the other two draw
    // methods do the same.
    States::restoreStates();
    if (m_frameNesting == 0 || m_device == nullptr)
        return;
    // Tested before m_drawEnable, so a forgotten vertex block is reported even while drawing is
    // switched off.
    if (m_binding.getVertexBlock() == nullptr) {
        DebugMessage(DTAssert, c_glRendererSource, __LINE__, "m_pCurrentVertexBlock != 0");
        return;
    }
    if (!m_drawEnable)
        return;
    // The totals grow by what the binding reports in these counters, not by the primitiveCount
    // asked for.
    BlockBinding::Counters counters;
    m_binding.drawPrimitive(m_device.get(), type, firstVertex, primitiveCount, counters);
    m_drawCalls += counters.drawCalls;
    m_primitives += counters.primitives;
}

void GLRenderer::drawIndexedPrimitive(int32_t type, int32_t firstIndex, int32_t primitiveCount)
{
    States::restoreStates();
    if (m_frameNesting == 0 || m_device == nullptr)
        return;
    if (m_binding.getVertexBlock() == nullptr || m_binding.getIndexBlock() == nullptr) {
        DebugMessage(DTAssert, c_glRendererSource, __LINE__, "m_pCurrentIndexBlock!=0 && m_pCurrentVertexBlock!=0")
            << "No vertex or index block was set!!";
        return;
    }
    if (!m_drawEnable)
        return;
    BlockBinding::Counters counters;
    m_binding.drawIndexedPrimitive(m_device.get(), type, firstIndex, primitiveCount, counters);
    m_drawCalls += counters.drawCalls;
    m_primitives += counters.primitives;
}

// The vertices come straight from the caller's memory in the given format, so no bound vertex
// block is required and none is tested for.
void GLRenderer::drawPrimitiveUser(int32_t type, int32_t primitiveCount, uint32_t vertexFormat, const void* vertices)
{
    States::restoreStates();
    if (m_frameNesting == 0 || !m_drawEnable || m_device == nullptr)
        return;
    BlockBinding::Counters counters;
    m_binding.drawPrimitiveUser(m_device.get(), type, primitiveCount, vertexFormat, vertices, counters);
    m_drawCalls += counters.drawCalls;
    m_primitives += counters.primitives;
}

namespace {

// The item's view depth d over the maximum distance f, in bucket units:
// (buckets - 10) * d / f + 10, so anything in front of the camera lies at 10 or beyond.
float bucketDepth(float viewDepth, float maxDistance)
{
    // A view depth of 0 gives 10, and a depth equal to maxDistance gives the bucket count itself.
    // maxDistance is the divisor and must not be zero.
    return float(TranslucencySorter::c_bucketCount - 10) * viewDepth / maxDistance + 10.0f;
}

} // namespace

// Queues an item for drawTranslucent. The item's memory has to stay valid until the sorter has
// drawn or cleared it. A null item, disabled drawing or a missing sorter drops the request
// silently.
void GLRenderer::addTranslucent(TranslucentItem* item, float maxDistance, float depth)
{
    if (!m_drawEnable || m_sorter == nullptr || item == nullptr)
        return;
    // A depth of -1 asks for the value to be worked out from the item's own view depth. The result
    // overwrites item->depth, so the producer must store a fresh view depth before queuing the
    // same item again, or the scaling would be applied twice. An explicit depth is passed on as it
    // is, in bucket units, and leaves item->depth alone.
    if (depth == -1.0f) {
        depth = bucketDepth(item->depth, maxDistance);
        item->depth = depth;
    }
    m_sorter->add(item, depth);
}

// Marks the item as self-drawing and converts its view depth to bucket units in place, with no way
// to pass a ready depth. addTranslucentOfKind5 works alike for triangle items.
void GLRenderer::addTranslucentOfKind3(TranslucentItem* item, float maxDistance)
{
    if (!m_drawEnable || m_sorter == nullptr || item == nullptr)
        return;
    item->kind = TKSelfDrawing;
    item->depth = bucketDepth(item->depth, maxDistance);
    m_sorter->add(item, item->depth);
}

void GLRenderer::addTranslucentOfKind5(TranslucentItem* item, float maxDistance)
{
    if (!m_drawEnable || m_sorter == nullptr || item == nullptr)
        return;
    item->kind = TKTriangles;
    item->depth = bucketDepth(item->depth, maxDistance);
    m_sorter->add(item, item->depth);
}

void GLRenderer::drawTranslucent(IRenderView* view)
{
    if (m_sorter == nullptr)
        return;
    if (m_drawEnable)
        m_sorter->draw(view);
    else
        m_sorter->clear();
}

// This and the three factories after it return a newly allocated object and keep no pointer to it,
// so its lifetime is in the hands of whoever called.
IDX8VertexBlockMapper* GLRenderer::createVertexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                           platform::IGraphicsDevice* device, uint32_t vertexFormat,
                                                           uint32_t flags)
{
    return new PCDX8VertexBlockMapper(manager, cluster, device, vertexFormat, flags);
}

IDX8IndexBlockMapper* GLRenderer::createIndexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                         platform::IGraphicsDevice* device, bool is32Bit,
                                                         uint32_t flags)
{
    return new PCDX8IndexBlockMapper(manager, cluster, device, is32Bit, flags);
}

IDX8VertexBlock* GLRenderer::createDeviceVertexBlock(DX8BlockManager* manager, uint32_t flags, uint32_t vertexFormat,
                                                     uint32_t vertexCount)
{
    // BLSysMem selects the block class kept in system memory; without that bit the block is a
    // device one. The index variant chooses by the same bit.
    if (flags & BLSysMem)
        return new DX8SysmemVertexBlock(manager, flags, vertexFormat, vertexCount);
    return new PCDX8VertexBlock(manager, flags, vertexFormat, vertexCount);
}

IDX8IndexBlock* GLRenderer::createDeviceIndexBlock(DX8BlockManager* manager, uint32_t flags, bool is32Bit,
                                                   uint32_t indexCount)
{
    if (flags & BLSysMem)
        return new DX8SysmemIndexBlock(manager, flags, is32Bit, indexCount);
    return new PCDX8IndexBlock(manager, flags, is32Bit, indexCount);
}

// Has two uses. With m_forceReinit set it lets go and rebuilds at once, then carries on with the
// frame that was open. Without it, it lets go and leaves rendering paused, with no frame open; a
// second such call returns false because m_paused is already set.
bool GLRenderer::release3DDevice()
{
    // Kept aside because the nesting count is overwritten below and must be put back after a
    // rebuild.
    const int32_t inFrame = m_frameNesting;
    if (m_forceReinit) {
        m_paused = true;
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "force reInit3DDevice()";
    } else {
        if (m_paused)
            return false;
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "release3DDevice() and pause rendering inFrame:" << inFrame;
    }
    // Forcing the count to 1 lets one endFrame close the frame however deeply it is nested. With
    // three levels open, the count goes 3, 1, 0; after the rebuild beginFrame makes it 1, and it
    // is then set back to 3 so that the caller's three pending endFrame calls still match.
    m_frameNesting = 1;
    if (inFrame != 0)
        endFrame();
    if (m_device == nullptr)
        return false;
    m_paused = true;
    resetDevice(false);
    if (m_forceReinit) {
        resetDevice(true);
        // beginFrame refuses to open a frame while paused, so this has to be cleared before the
        // call below.
        m_paused = false;
        m_frameNesting = 0;
        if (inFrame != 0)
            beginFrame();
        m_frameNesting = inFrame;
    } else {
        m_frameNesting = 0;
    }
    // The request is good for one reset; the next plain release pauses again.
    m_forceReinit = false;
    return true;
}

// One half of a reset per call: false gives up what depends on the present parameters, true builds
// it again from m_present. The depth wrapper released in the first half is recreated in the
// second.
bool GLRenderer::resetDevice(bool reinit)
{
    // A call that arrives while a reset is still running returns true without doing anything,
    // which keeps the two halves from running inside each other.
    if (m_resetGuard)
        return true;
    m_resetGuard = true;
    States::restoreStates();
    if (!reinit) {
        // The binding and the render targets are let go before the managers release textures and
        // blocks, so neither still refers to something being released. Passing null targets also
        // returns drawing to the window's buffers.
        m_binding.clear();
        setRenderTarget(nullptr, nullptr);
        if (m_deviceTextures != nullptr)
            m_deviceTextures->releaseDynamicTextures();
        if (m_blockManager != nullptr)
            m_blockManager->onDeviceReset(false);
        if (m_depthBuffer != nullptr) {
            int32_t count = m_depthBuffer->release();
            DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Depthbuffer released, reference count: " << count;
            m_depthBuffer = nullptr;
        }
    } else {
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "reinit device";
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "Reset d3d-device";
        // The context survives; only the swap interval and the viewport
        // follow the new present parameters.
        if (m_device != nullptr) {
            // m_present and m_presentationInterval must hold their new values by now;
            // applyVideoMode and the setters write them before they ask for the reset.
            m_device->setSwapInterval(m_presentationInterval);
            createBackAndDepthBuffer();
            m_device->setViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3], m_minZ, m_maxZ);
        }
        if (m_blockManager != nullptr)
            m_blockManager->onDeviceReset(true);
        m_paused = false;
        // The states were bound to this device: it gets all defaults again.
        if (m_device != nullptr && States::getDevice() == m_device.get())
            States::bindDevice();
    }
    m_resetGuard = false;
    return true;
}

bool GLRenderer::forceDeviceReset()
{
    m_forceReinit = true;
    return release3DDevice();
}

// Stores the value after a range check and does not touch a running device.
void GLRenderer::setDeviceBehaviour(int32_t mode)
{
    if (mode < DBMHardwareVertexProcessing || mode > DBMSoftwareVertexProcessing) {
        DebugMessage(DTWarning, c_glRendererSource, __LINE__) << "Unknown device behaviour " << mode << " refused";
        return;
    }
    m_deviceBehaviour = mode;
}

void GLRenderer::setVSyncEnabled(bool enable, bool)
{
    // The interval is changed for full-screen modes; in a window the request is ignored.
    if (m_present.windowed)
        return;
    int32_t wanted = enable ? 1 : 0;
    // An unchanged setting returns here and so avoids a full device reset.
    if (wanted == m_presentationInterval)
        return;
    m_presentationInterval = wanted;
    if (!m_initialising) {
        m_forceReinit = true;
        release3DDevice();
    }
}

void GLRenderer::setNumBackbuffers(uint32_t count)
{
    // Stored twice: m_present is used by the reset below, while m_backBufferCount feeds later mode
    // changes.
    m_backBufferCount = count;
    m_present.backBufferCount = count;
    if (!m_initialising) {
        m_forceReinit = true;
        release3DDevice();
    }
}

// Capped at 8 whatever the device offers: 32 units are reported as 8, and 4 units as 4.
int32_t GLRenderer::getMaxTextureBlendStages() { return std::min(m_limits.maxTextureUnits, 8); }

int32_t GLRenderer::getMaxSimultaneousTextures() { return std::min(m_limits.maxTextureUnits, 8); }

int32_t GLRenderer::getFrameBufferMemory()
{
    const DisplayMode* mode = getDisplayMode();
    // Counts the back buffers plus one front buffer. One back buffer at 640x480 and 32 bits gives
    // 2 * 640 * 480 * 32 / 8 = 2457600 bytes. The product is taken in 64 bits because the bit
    // count can exceed 32 bits before the division by 8.
    return int32_t((int64_t(m_present.backBufferCount) + 1) * mode->width * mode->height * mode->bitsPerPixel / 8);
}

ITexture2D* GLRenderer::loadTexture(IStream* stream, const std::string& name)
{
    // Null before the texture manager exists and after shutdown; the create methods below answer
    // the same way.
    return m_deviceTextures != nullptr ? m_deviceTextures->createTextureFromStream(stream, name) : nullptr;
}

ITexture2D* GLRenderer::createDepthTexture(int32_t width, int32_t height, int32_t format, int32_t multiSampleMode,
                                           uint32_t flags, ITexture2D* existing)
{
    // Sizes are tested while still signed, since -1 cast to uint32_t would ask for 4294967295
    // texels.
    if (m_deviceTextures == nullptr || width <= 0 || height <= 0)
        return nullptr;
    return m_deviceTextures->createDepthTexture(uint32_t(width), uint32_t(height), format, uint32_t(multiSampleMode),
                                                flags, existing);
}

ITexture2D* GLRenderer::createTexture(int32_t width, int32_t height, int32_t mipLevels, int32_t format,
                                      uint32_t flags, const std::string& name, ITexture2D* existing)
{
    if (m_deviceTextures == nullptr || mipLevels < 0)
        return nullptr;
    // Negative sizes become 0 instead of wrapping to huge unsigned values, which leaves the
    // texture manager to decide about an empty size. A negative mip count is refused outright
    // above. The volume and cube variants follow the same pattern.
    return m_deviceTextures->createTexture2D(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)),
                                             uint32_t(mipLevels), format, flags, name, existing);
}

ITextureVolume* GLRenderer::createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                                int32_t format, uint32_t flags, const std::string& name)
{
    if (m_deviceTextures == nullptr || mipLevels < 0)
        return nullptr;
    return m_deviceTextures->createTexture3D(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)),
                                             uint32_t(std::max(depth, 0)), uint32_t(mipLevels), format, flags, name);
}

ITextureCube* GLRenderer::createCubeTexture(int32_t edge, int32_t mipLevels, int32_t format, uint32_t flags,
                                            const std::string& name)
{
    if (m_deviceTextures == nullptr || mipLevels < 0)
        return nullptr;
    return m_deviceTextures->createTextureCube(uint32_t(std::max(edge, 0)), uint32_t(mipLevels), format, flags, name);
}

bool GLRenderer::isTextureFormatSupported(int32_t format)
{
    return m_deviceTextures != nullptr && m_deviceTextures->hasDeviceFormat(format);
}

// The stored format uses the device numbering of the constants at the top and is converted here to
// the engine's texture format.
int32_t GLRenderer::getBackBufferTextureFormat() { return PCDX8TextureManager::fromD3DFormat(m_backBufferFormat); }

int32_t GLRenderer::getTexturesLoaded() { return PCDX8TextureManager::getTextureCount(); }

int32_t GLRenderer::getTexturesLoadedBytes() { return int32_t(PCDX8TextureManager::getTextureMemoryTotal()); }

namespace {

// The device handle behind a texture; 0 for none (the window's buffers).
uint32_t glRendererDeviceHandle(ITexture* texture)
{
    auto* device = queryInterfaceAs<IDeviceTexture>(texture);
    // The accessor gives the address of the handle, which is read on the spot. A texture that does
    // not offer IDeviceTexture also yields 0.
    return device != nullptr ? *device->getDeviceTextureAddress() : 0;
}

// The format a texture is locked in for a copy of back-buffer pixels: its
// own when that is a 32-bit one, else ARGB 8888 converted by the texture.
int32_t glRendererCopyFormat(ITexture2D* texture)
{
    const int32_t format = texture->getFormat();
    return format == TF_ARGB_8888 || format == TF_XRGB_8888 ? format : TF_ARGB_8888;
}

} // namespace

// A colour target must be a 2D texture, otherwise the call is refused and the old targets stay.
// Null for both selects the window's own buffers. The targets are remembered even without a
// device, so getRenderTarget still answers.
void GLRenderer::setRenderTarget(ITexture* colour, ITexture* depth)
{
    if (colour != nullptr && queryInterfaceAs<ITexture2D>(colour) == nullptr) {
        DebugMessage(DTAssert, c_glRendererSource, __LINE__, "dx8tex != 0");
        return;
    }
    // References are added before the old targets are replaced, so setting the texture that is
    // already bound cannot drop its last reference in between.
    if (colour != nullptr)
        colour->addRef();
    if (depth != nullptr)
        depth->addRef();
    m_colourTarget = RefPtr<ITexture>(colour);
    m_depthTarget = RefPtr<ITexture>(depth);
    if (m_device == nullptr)
        return;
    if (!m_device->setRenderTarget(glRendererDeviceHandle(colour), glRendererDeviceHandle(depth)))
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "SetRenderTarget failed";
}

// Hands out the pointers without adding a reference, so a caller that keeps one must add its own.
// Either argument may be null when that target is of no interest.
void GLRenderer::getRenderTarget(ITexture** colour, ITexture** depth)
{
    if (colour != nullptr)
        *colour = m_colourTarget.get();
    if (depth != nullptr)
        *depth = m_depthTarget.get();
}

ITexture2D* GLRenderer::copyFrame(int32_t width, int32_t height, int32_t, int32_t usage)
{
    if (m_device == nullptr) {
        DebugMessage(DTAssert, c_glRendererSource, __LINE__, "m_pDevice!=0") << "copyFrame(): No d3d device!!!";
        return nullptr;
    }
    const int32_t format = getBackBufferTextureFormat();
    if (m_deviceTextures == nullptr || !m_deviceTextures->isFormatSupported(format, uint32_t(usage))) {
        DebugMessage(DTWarning, c_glRendererSource, __LINE__) << "format not supported";
        return nullptr;
    }
    // One mip level is enough, as copyWindowScaled writes level 0. If that copy fails, the failure
    // is logged and the texture is still returned.
    ITexture2D* texture = createTexture(width, height, 1, format, TXFRenderTarget, std::string(), nullptr);
    if (texture != nullptr && !copyWindowScaled(texture))
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "copyFrame: the back buffer could not be copied";
    return texture;
}

// Reads the whole window into memory and resamples it on the CPU. The caller must have checked
// m_device, which is used here without a test.
bool GLRenderer::copyWindowScaled(ITexture2D* texture)
{
    // The window's back buffer whatever target is bound, scaled to the
    // texture's size between the four nearest pixels.
    int32_t backWidth = 0, backHeight = 0;
    m_device->getBackBufferSize(backWidth, backHeight);
    if (backWidth <= 0 || backHeight <= 0)
        return false;
    std::vector<uint32_t> window(size_t(backWidth) * size_t(backHeight));
    if (!m_device->readWindowBuffer(0, 0, backWidth, backHeight, window.data(), uint32_t(backWidth) * 4))
        return false;
    // Locked after the window has been read, so the failures above have nothing to unlock.
    TextureLock target;
    if (!texture->lock(nullptr, glRendererCopyFormat(texture), 0, target, TLWrite))
        return false;
    const uint32_t width = texture->getWidth(), height = texture->getHeight();
    // Window pixels per texture pixel. From 1024 to 256 columns the step is 4, and column 0
    // samples at 0.5 * 4 - 0.5 = 1.5, halfway between window columns 1 and 2. The half-pixel
    // shifts line up pixel centres.
    const float stepX = float(backWidth) / float(width), stepY = float(backHeight) / float(height);
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch is in bytes, so the row address is worked out on a byte pointer before the
        // cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.data) + int64_t(y) * target.pitch);
        const float sy = std::clamp((float(y) + 0.5f) * stepY - 0.5f, 0.0f, float(backHeight - 1));
        const int32_t y0 = int32_t(sy), y1 = std::min(y0 + 1, backHeight - 1);
        const float fy = sy - float(y0);
        for (uint32_t x = 0; x < width; ++x) {
            // When enlarging, the sample can fall outside the window: from 2 to 4 columns, column
            // 0 lands at -0.25 and column 3 at 1.25. The clamp brings them to 0 and 1, and the min
            // on x1 keeps the right neighbour in range.
            const float sx = std::clamp((float(x) + 0.5f) * stepX - 0.5f, 0.0f, float(backWidth - 1));
            const int32_t x0 = int32_t(sx), x1 = std::min(x0 + 1, backWidth - 1);
            const float fx = sx - float(x0);
            // Upper left, upper right, lower left and lower right, the order the channel indices
            // below rely on.
            const uint32_t corners[4] = {window[size_t(y0) * backWidth + x0], window[size_t(y0) * backWidth + x1],
                                         window[size_t(y1) * backWidth + x0], window[size_t(y1) * backWidth + x1]};
            uint32_t pixel = 0;
            // Each byte is blended by itself, so no channel carries into the next. Corners 10, 20,
            // 30 and 40 with both fractions at 0.5 give 15 above, 35 below and 25 as the result.
            for (int shift = 0; shift < 32; shift += 8) {
                auto channel = [&](int i) { return float((corners[i] >> shift) & 0xff); };
                const float top = channel(0) + (channel(1) - channel(0)) * fx;
                const float bottom = channel(2) + (channel(3) - channel(2)) * fx;
                pixel |= uint32_t(std::lround(top + (bottom - top) * fy)) << shift;
            }
            row[x] = pixel;
        }
    }
    texture->unlock(0);
    return true;
}

// Copies without scaling, starting at the first row and column; the two leading arguments are
// ignored. A null source means the window's back buffer.
bool GLRenderer::copyTexture(const void*, const void*, ITexture* source, ITexture* destination)
{
    if (m_device == nullptr)
        return false;
    auto* from = queryInterfaceAs<ITexture2D>(source);
    auto* to = queryInterfaceAs<ITexture2D>(destination);
    // Tells a null argument, which has a meaning here, from a texture that is not 2D, which is
    // refused.
    if ((source != nullptr && from == nullptr) || (destination != nullptr && to == nullptr))
        return false;
    if (to == nullptr) {
        // Textures reach the window by drawing them, not by copies.
        DebugMessage(DTDebug, c_glRendererSource, __LINE__) << "copyRects: the back buffer is no copy destination";
        return false;
    }
    // Both textures are locked in this one 32-bit format, which is what allows whole rows to be
    // copied at 4 bytes per pixel.
    const int32_t format = glRendererCopyFormat(to);
    TextureLock target;
    if (!to->lock(nullptr, format, 0, target, TLWrite))
        return false;
    int32_t width = int32_t(to->getWidth()), height = int32_t(to->getHeight());
    bool copied = false;
    if (from == nullptr) {
        int32_t backWidth = 0, backHeight = 0;
        m_device->getBackBufferSize(backWidth, backHeight);
        // Just the common area is copied: a 1024x1024 texture filled from a 640x480 window
        // receives 640 columns and 480 rows, and the rest is not written.
        width = std::min(width, backWidth);
        height = std::min(height, backHeight);
        copied = width > 0 && height > 0 &&
                 m_device->readWindowBuffer(0, 0, width, height, target.data, uint32_t(target.pitch));
    } else {
        TextureLock read;
        if (from->lock(nullptr, format, 0, read, TLRead)) {
            width = std::min(width, int32_t(from->getWidth()));
            height = std::min(height, int32_t(from->getHeight()));
            // Copied row by row because the two locks may have different pitches.
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(static_cast<uint8_t*>(target.data) + int64_t(row) * target.pitch,
                            static_cast<const uint8_t*>(read.data) + int64_t(row) * read.pitch, size_t(width) * 4);
            from->unlock(0);
            copied = true;
        }
    }
    // Reached on each path after the destination was locked, including a failed source lock or
    // window read, for which copied is still false.
    to->unlock(0);
    return copied;
}

} // namespace tovi::kov2::rend
