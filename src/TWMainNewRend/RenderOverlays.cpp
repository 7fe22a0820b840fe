// The screen texts and graphs of a rendering program: the render
// statistics, the console's last lines, the frame-rate graph and the load
// progress frames. A program that does not render draws none of these.
#include <cstdarg>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendMisc/OverlayTexture.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Platform/PlatformSystem.h"
#include "TWMainNewRend/RenderSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_renderOverlaysSource = "TWMainNewRend\\RenderSetup";
constexpr size_t c_consoleLines = 20;
constexpr uint32_t c_loadTextColour = 0xffffffffu;
constexpr uint32_t c_fpsGraphColour = 0xffff0000u;
constexpr short c_fpsGraphSamples = 200;
constexpr const char* c_consoleBandTexture = "texture/white.tga";
constexpr float c_consoleBandAlpha = 0.8f;

std::string printed(const char* pattern, ...)
{
    char buffer[160];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

uint32_t kilobytes(uint64_t bytes) { return uint32_t(bytes >> 10); }

} // namespace

void RenderSetup::drawRenderStatistics(float frameTime)
{
    if (m_headless || !canDrawText(OTStatistics))
        return;
    if (auto* stats = queryInterfaceAs<rend::IRendererStatistics>(rend::renderer)) {
        const int32_t draws = stats->getDrawCalls();
        const int32_t triangles = stats->getPrimitives();
        drawText(260, 20, printed("Num Static VB's: %d", stats->getStaticVertexBuffers()));
        drawText(260, 30, printed("Static VB size: %d", stats->getStaticVertexBufferBytes()));
        drawText(260, 40, printed("Num Static VertexBuff: %d", stats->getStaticVertexBlocks()));
        drawText(260, 50, printed("Num Dynamic VB's: %d", stats->getDynamicVertexBuffers()));
        drawText(260, 60, printed("Dynamic VB size: %d", stats->getDynamicVertexBufferBytes()));
        drawText(260, 70, printed("Num Dynamic VertexBuff : %d", stats->getDynamicVertexBlocks()));
        drawText(260, 80, printed("Num Static IndexBuff : %d", stats->getStaticIndexBuffers()));
        drawText(260, 90, printed("Num Dynamic IndexBuff : %d", stats->getDynamicIndexBuffers()));
        drawText(260, 100, printed("Num drawCalls: %d", draws));
        drawText(260, 110, printed("Num tris/drawCalls: %d", (triangles + 1) / (draws + 1)));
        drawText(400, 4, printed("Tris: %d", triangles));
        const double perSecond = frameTime > 0.0f ? double(triangles + 1) / double(frameTime) : 0.0;
        drawText(500, 4, printed("Tris/s: %dk", int(perSecond) / 1000));
        drawText(500, 20, printed("Textures loaded: %d", stats->getTexturesLoaded()));
        drawText(500, 30, printed("Total Size of textures loaded: %dk", (stats->getTextureBytes() + 1) / 1024));
        drawText(500, 40, printed("Available texture memory: %dk", (stats->getAvailableTextureMemory() + 1) / 1024));
        drawText(500, 50, printed("Num of texture switches: %d", stats->getTextureSwitches()));
        drawText(500, 60, printed("Size of textures loaded: %dk", stats->getTexturesLoadedBytes() / 1024));
    }
    platform::ProcessMemoryCounters memory;
    if (platform::queryProcessMemory(memory)) {
        drawText(500, 70, printed("Memory Usage:%6uK Peak:%6uK", kilobytes(memory.workingSetSize),
                                  kilobytes(memory.peakWorkingSetSize)));
        drawText(500, 80, printed("faults #:%d usage:%6uK peak:%6uK", int(memory.pageFaultCount),
                                  kilobytes(memory.pagefileUsage), kilobytes(memory.peakPagefileUsage)));
    }
    drawText(100, 80, printed("Interpolation Uf:%.1f Of:%.1f phy:%.1f", double(m_earlyAmount),
                              double(m_accumulatedLateness), double(m_lateUpdateTime) * 1000.0));
    if (loadStat != nullptr) {
        drawText(8, 160, printed("NumFileOpens: %d", int(loadStat->getFileOpens())));
        drawText(8, 172, printed("NumFileExists: %d", int(loadStat->getFileExists())));
        drawText(8, 184, printed("NumBytesRead: %d", int(loadStat->getBytesRead())));
    }
}

void RenderSetup::drawFrameRateGraph(float frameTime)
{
    if (m_headless || m_frameInputs.dedicatedServer || !m_drawFpsGraph || rend::renderer == nullptr)
        return;
    if (!m_fpsGraph) {
        const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
        m_fpsGraph = std::make_unique<rend::SimpleLineGraphD3D>(c_fpsGraphSamples);
        if (!m_fpsGraph->setDimension({0, 100, mode->width, mode->height - 100}))
            DebugMessage(DTAssert, c_renderOverlaysSource, __LINE__, "false") << "Unable to set dimension!";
        m_fpsGraph->setColors(c_fpsGraphColour, c_fpsGraphColour, c_fpsGraphColour);
        const float limit = m_frameInputs.frameRateLimit != nullptr ? *m_frameInputs.frameRateLimit : 100.0f;
        m_fpsGraph->setMinMax(0.0f, 2.0f * limit);
    }
    m_fpsGraph->addValue(frameTime > 0.0f ? 1.0f / frameTime : 0.0f);
    m_fpsGraph->draw();
}

bool RenderSetup::setConsoleBackground(bool on)
{
    m_consoleBand.reset();
    m_consoleBandTexture.reset();
    m_consoleBandShown = false;
    if (!on || rend::textureManager == nullptr)
        return false;
    // The band is drawn at its own size: no mip maps.
    rend::ITextureManager* textures = rend::textureManager;
    const bool mipmaps = textures->getMipmaps();
    textures->setMipmaps(false);
    m_consoleBandTexture.reset(textures->getTexture(c_consoleBandTexture));
    textures->setMipmaps(mipmaps);
    if (!m_consoleBandTexture)
        return false;
    m_consoleBand = std::make_unique<rend::OverlayTexture>(m_consoleBandTexture.get(), rend::OverlayTexture::Pair{0.0f, 0.0f},
                                                           rend::OverlayTexture::Pair{1.0f, 1.0f},
                                                           rend::OverlayTexture::OBConstantAlpha, c_consoleBandAlpha);
    m_consoleBandShown = true;
    return true;
}

void RenderSetup::drawConsole()
{
    // A missing font is reported once, not every frame.
    if (m_headless || !canDrawText(OTConsole))
        return;
    fx::IFont* font = m_textFont.get();
    if (io::mainConsole == nullptr || rend::renderer == nullptr) {
        DebugMessage(DTError, c_renderOverlaysSource, __LINE__) << "io::mainConsole " << io::mainConsole;
        return;
    }
    const std::deque<std::string> lines = io::mainConsole->copyOutputLines();
    const size_t first = lines.size() > c_consoleLines ? lines.size() - c_consoleLines : 0;
    const int step = font->getHeight() + 1;
    if (m_consoleBand) {
        // The band reaches just below the last line.
        int32_t x = 0, y = 0, width = 0, height = 0;
        rend::renderer->getViewport(&x, &y, &width, &height);
        const int bandHeight = step * int(lines.size() - first) + 4;
        m_consoleBand->setSize({1.0f, height > 0 ? float(bandHeight) / float(height) : 1.0f});
        m_consoleBand->draw();
    }
    for (size_t i = first; i < lines.size(); ++i)
        drawText(2, step * int(i - first) + 2, lines[i]);
}

void RenderSetup::drawEditorStatus()
{
    if (m_headless || rend::renderer == nullptr || !canDrawText(OTEditorStatus))
        return;
    const int h = rend::renderer->getDisplayMode()->height;
    const int positions[3][2] = {{0, h - 20}, {680, h - 40}, {680, h - 20}};
    for (int i = 0; i < 3; ++i) {
        const FrameInputs::EditorText& text = m_frameInputs.editorStatus[i];
        if (text.present)
            drawText(positions[i][0], positions[i][1], text.text);
    }
}

void RenderSetup::drawLoadProgressFrame(double now)
{
    if (rend::renderer == nullptr || loadStat == nullptr)
        return;
    rend::renderer->clear(rend::CFTarget | rend::CFDepth, 0, 1.0f, 0);
    rend::renderer->beginFrame();
    if (!m_deviceLost && canDrawText(OTLoadProgress)) {
        fx::IFont* font = m_textFont.get();
        const uint32_t kept = font->getColor();
        font->setColor(c_loadTextColour);
        drawText(4, 4,
                 printed("Loaded:%.0f percent %dKB(%dKB)", double(loadStat->getProgress()),
                         int(loadStat->getBytesRead() >> 10), int(loadStat->getExpectedBytes() >> 10)));
        drawText(4, 20, "CurrentFile:" + loadStat->getCurrentFile());
        drawText(4, 36, printed("Time:%d seconds", int(now - double(loadStat->getStartTime()))));
        font->setColor(kept);
    }
    rend::renderer->endFrame();
    if (!m_deviceLost)
        rend::renderer->present();
}

} // namespace tovi::tw
