// The renderer's start-up on the application's window, the text-mode
// overlays of a process that does not render and the network graphs' rates.
#include <array>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/WindowRenderer.h"
#include "TWMultiPlayer/GameClient.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupRenderSource = "TWMainNewRend\\RenderSetup";
constexpr const char* c_standardMeshBuilder = "tovi.kov2.rend.SubShaderBuilder.StandardMesh";

// The shader manager keeps its own reference to the builder.
void addStandardMeshBuilder()
{
    // Without both managers the builder is left out silently and start-up goes on.
    if (classManager == nullptr || rend::shaderManager == nullptr)
        return;
    auto* builder = static_cast<rend::ISubShaderBuilder*>(
        classManager->createInstanceByName(c_standardMeshBuilder, rend::ISubShaderBuilder::c_iid, nullptr));
    if (builder == nullptr)
        return;
    rend::shaderManager->addBuilder(builder);
    builder->release();
}

// Texture handlers in the order the manager asks them: films, cube maps,
// Targa, DDS.
constexpr uint32_t c_textureHandlerClasses[] = {rend::c_classIdTextureHandlerBink, rend::c_classIdTextureHandlerCube,
                                               rend::c_classIdTextureHandlerTarga, rend::c_classIdTextureHandlerDDS};
constexpr uint32_t c_standardShaderHandlerClass = rend::c_classIdShaderHandler;

// Asks for the interface id of the same type it casts to, which is what makes the static_cast
// valid. The caller owns the returned reference and must release it; null means there is no class
// manager or it made no instance.
template <class Handler>
Handler* createHandler(uint32_t classId)
{
    if (classManager == nullptr)
        return nullptr;
    return static_cast<Handler*>(classManager->createInstance(classId, Handler::c_iid, nullptr));
}

} // namespace

// A class not built into this program is skipped.
bool WindowRenderer::registerTextureHandlers()
{
    for (uint32_t classId : c_textureHandlerClasses) {
        rend::ITextureHandler* handler = createHandler<rend::ITextureHandler>(classId);
        // With no texture manager, a handler that was created still has to be released here, or
        // its reference would leak.
        if (handler == nullptr || rend::textureManager == nullptr) {
            if (handler != nullptr)
                handler->release();
            continue;
        }
        rend::textureManager->addHandler(handler);
        handler->release();
    }
    // True in every case, so the result does not tell whether a handler was registered.
    return true;
}

bool WindowRenderer::registerShaderHandler()
{
    // Follows the same ownership as the texture handlers: the reference from createHandler is
    // released whether or not a shader manager took the handler, and a missing class is not an
    // error.
    rend::IShaderHandler* handler = createHandler<rend::IShaderHandler>(c_standardShaderHandlerClass);
    if (handler != nullptr) {
        if (rend::shaderManager != nullptr)
            rend::shaderManager->addHandler(handler);
        handler->release();
    }
    return true;
}

// The order matters: the defaults script runs first, then the mode is chosen, the window is opened
// with that mode, and the renderer is initialised on that window. Everything after that relies on
// an initialised renderer. Only a window or renderer that fails to start gives false.
bool WindowRenderer::initRenderer()
{
    RenderSetup& render = *m_app.getRenderSetup();
    render.detectMachineClass();
    render.screenshots().m_request = false;
    render.m_deviceLost = false;

    const std::string videoDefault = m_app.getReadPath("Settings/VideoDefault.con");
    // The defaults script is optional. It runs before the mode is chosen, so whatever it sets is
    // already in place by then; its result text is dropped.
    if (io::fileManager != nullptr && io::fileManager->exists(videoDefault)) {
        std::string result;
        io::mainConsole->run(videoDefault, std::array<std::string, 8>{}, result);
    }
    // The chooser gets the application's own path lookup, so it resolves names the same way as the
    // defaults script above.
    DisplayMode mode = render.chooseDisplayMode([this](const std::string& name) { return m_app.getReadPath(name); });

    // A full-screen window covers the desktop whatever the size.
    if (m_app.getWindow() == nullptr && !m_app.window().openWindow(mode.width, mode.height, !mode.windowed))
        return false;
    // The renderer has its own mode type, in which windowed is a flag bit rather than a bool, so
    // the fields are carried over one by one.
    rend::DisplayMode rendMode;
    rendMode.width = mode.width;
    rendMode.height = mode.height;
    rendMode.bitsPerPixel = mode.bits;
    rendMode.refreshRate = mode.refresh;
    rendMode.flags = mode.windowed ? rend::c_displayModeWindowed : 0;
    // init needs the window, which exists by now: either it was there before or openWindow has
    // just succeeded. On failure the window is left as it is and false goes back to the caller.
    if (rend::renderer == nullptr || !rend::renderer->init(&rendMode, m_app.getWindow())) {
        DebugMessage(DTError, c_setupRenderSource, __LINE__) << "Error initializing renderer";
        return false;
    }
    // This check and the two after it only log a warning; a card that lacks these features still
    // gets through start-up.
    if (!rend::renderer->supportsHardwareTransformAndLight())
        DebugMessage(DTWarning, c_setupRenderSource, __LINE__) << "The graphic card does not support hardware transform and lighting";
    if (!rend::renderer->supportsCubeTextures())
        DebugMessage(DTWarning, c_setupRenderSource, __LINE__) << "The graphic card does not support cubemaps";
    if (!rend::renderer->supportsNonLocalVideoMemoryTextures())
        DebugMessage(DTWarning, c_setupRenderSource, __LINE__) << "The AGP settings is not correct for the gfx card";
    // Without a sky the light falls back to a direction of about unit length, halfway between the
    // y and z axes.
    render.setSunVector(fx::sky() != nullptr ? fx::sky()->getSunLightDirection() : Vec3(0.0f, 0.707f, 0.707f));
    if (rend::shaderManager != nullptr)
        rend::shaderManager->setIntegerOption(0);
    // Done only by a process that renders, and only after init has succeeded.
    if (m_app.clientShell().m_rendering)
        rend::States::bindDevice();
    addStandardMeshBuilder();
    // The mesh renderer takes the builder now that the shader manager has it.
    if (m_app.clientShell().m_rendering && geom::standardMeshRenderer != nullptr)
        geom::standardMeshRenderer->init();
    // The tree renderer may be absent; its settings are then skipped without a message.
    if (geom::ITreeRenderer* trees = geom::theTreeRenderer()) {
        trees->setBillboardPath("TreeMesh/Billboards");
        trees->setSwayEnable(true);
    }
    if (m_app.clientShell().m_rendering)
        render.screenshots().findFirstFree();
    return true;
}

// Sends four samples per call, or none at all: a switched-off graph, a game that is not a client,
// a missing transport or a failed getStats each end it early, so the graphs get no made-up zeros.
void WindowRenderer::updateNetworkGraphs()
{
    if (!m_app.clientShell().m_showNetGraph)
        return;
    // The cast gives null both when there is no game and when the game is of another kind, and the
    // next line treats the two alike.
    auto* client = dynamic_cast<GameClient*>(m_app.getGame());
    io::INetClient* transport = client != nullptr ? client->session().getNetClient() : nullptr;
    io::ConnectionStats stats;
    if (transport == nullptr || !transport->getStats(stats))
        return;
    // A kilobyte is 1000 bytes here: 2500 bytes a second is plotted as 2.5. The packet rates below
    // go in unscaled.
    io::NetworkStats::addLineSample(io::NGSentKiloBytes, stats.bytesSentPerSecond * 0.001f);
    io::NetworkStats::addLineSample(io::NGReceivedKiloBytes, stats.bytesReceivedPerSecond * 0.001f);
    io::NetworkStats::addLineSample(io::NGSentPacketRate, stats.packetsSentPerSecond);
    io::NetworkStats::addLineSample(io::NGReceivedPacketRate, stats.packetsReceivedPerSecond);
}

// Decides first whether there is anything to show, then handles a dedicated server, and only then
// builds the text. The blocks are drawn in a fixed order: render statistics, frame rate, network,
// console.
void WindowRenderer::drawTextModeStatistics(float frameTime)
{
    RenderSetup& render = *m_app.getRenderSetup();
    // The network graph and prediction switches do not count here; they only add to a screen that
    // one of these three has opened.
    if (!m_app.clientShell().m_showStats && !m_app.clientShell().m_showFPS && !m_app.isConsoleShown())
        return;
    if (m_app.launchOptions().m_dedicated) {
        // No window shows a dedicated server's text: format nothing, but the
        // lobby's average frame rate still needs this frame's time.
        if (m_app.clientShell().m_showStats || m_app.clientShell().m_showFPS)
            render.recordFrameTime(frameTime);
        return;
    }
    render.textScreen().clear();
    // The frame inputs are filled only for rendered frames; the statistics read these.
    FrameInputs& inputs = render.frameInputs();
    // Must be set before the draw calls below, since no rendered frame refreshes these inputs in
    // this mode.
    inputs.game = m_app.getGame();
    inputs.showStats = m_app.clientShell().m_showStats;
    inputs.showNetGraph = m_app.clientShell().m_showNetGraph;
    // m_showStats switches on this block, the frame rate and the network block together, while
    // m_showFPS alone adds only the frame rate.
    if (m_app.clientShell().m_showStats)
        render.drawRenderStatistics(frameTime);
    if (m_app.clientShell().m_showStats || m_app.clientShell().m_showFPS)
        render.drawFrameRate(frameTime);
    if (m_app.clientShell().m_showStats || m_app.clientShell().m_showNetGraph || render.m_showClientPredictionStatus)
        render.drawNetworkStatistics();
    if (m_app.isConsoleShown())
        render.drawTextModeConsole(io::mainConsole->copyOutputLines());
}

} // namespace tovi::tw
