/*
 * Turns the file reads of a level load into a progress display on the screen or, when headless, on
 * the text screen. Starting a load resets the shared loadStat, gives it the expected size and
 * installs a callback; the callback finds the running load through g_loading and asks it to draw.
 * Ending the load finishes the counts, stores the size for later loads if none is stored yet, and
 * only then resets loadStat.
 */
#include "TWMainNewRend/LoadProgress.h"

#include <algorithm>
#include <cstdio>

#include "Engine/Core/LoadStat.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/VideoProfile.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/TWMenu.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr double c_redrawPeriod = 1.0 / 30.0;
constexpr uint32_t c_textColour = 0xffffffffu;

// The load whose progress the file layer's reads reach.
LoadProgress* g_loading = nullptr;

void progressCallback()
{
    if (g_loading != nullptr)
        g_loading->draw(io::getTime());
}

// The loaded share, the current file and the time, at the top left.
void drawProgressTexts(RenderSetup& render, double now)
{
    char line[160];
    std::snprintf(line, sizeof line, "Loaded:%.0f percent %dKB(%dKB)", double(loadStat->getProgress()),
                  int(loadStat->getBytesRead() >> 10), int(loadStat->getExpectedBytes() >> 10));
    render.drawText(4, 4, line);
    render.drawText(4, 20, "CurrentFile:" + loadStat->getCurrentFile());
    std::snprintf(line, sizeof line, "Time:%d seconds", int(now - double(loadStat->getStartTime())));
    render.drawText(4, 36, line);
}

} // namespace

LoadProgress::~LoadProgress()
{
    // The callback is a plain function that reaches its object through this pointer, so the
    // pointer must not outlive the object.
    if (g_loading == this)
        g_loading = nullptr;
}

void LoadProgress::setLoading(bool loading, const std::string& levelFolder)
{
    // A repeated start keeps the first folder and counts, and an end without a start writes no
    // counter file.
    if (loading == m_loading)
        return;
    const std::string counterFile = levelFolder + "loadcounter.dat";
    if (loading) {
        m_loading = true;
        m_folder = levelFolder;
        uint8_t bytes[4] = {};
        uint32_t read = 0;
        bool ok = io::fileManager != nullptr && io::fileManager->readFile(counterFile, bytes, sizeof bytes, read);
        // A missing or unreadable counter gives an expected size of 0; a short one passes on just
        // the bytes read.
        m_expectedBytes = ok ? parseLoadCounter(bytes, std::min<uint32_t>(read, 4)) : 0;
        // Zero lets the first redraw through without waiting for the period.
        m_nextRedraw = 0.0;
        if (loadStat != nullptr) {
            loadStat->reset();
            loadStat->setExpectedBytes(m_expectedBytes);
            loadStat->setStartTime(float(io::getTime()));
            g_loading = this;
            loadStat->setProgressCallback(&progressCallback);
        }
        if (m_blockSystemKeys)
            m_blockSystemKeys(false);
        return;
    }
    // The finish redraws while the phase still runs.
    if (loadStat != nullptr)
        loadStat->finish();
    m_loading = false;
    if (g_loading == this)
        g_loading = nullptr;
    if (io::fileManager != nullptr && loadStat != nullptr && !io::fileManager->exists(counterFile)) {
        const uint32_t loaded = loadStat->getBytesRead();
        // Lowest byte first, whatever the machine's byte order: 0x00012345 is stored as 45 23 01
        // 00.
        const uint8_t bytes[4] = {uint8_t(loaded), uint8_t(loaded >> 8), uint8_t(loaded >> 16), uint8_t(loaded >> 24)};
        io::fileManager->writeFile(counterFile, bytes, sizeof bytes, false);
    }
    if (m_blockSystemKeys)
        m_blockSystemKeys(true);
    // Comes last because the byte count is still needed for the counter file above.
    if (loadStat != nullptr)
        loadStat->reset();
}

bool LoadProgress::draw(double now)
{
    // Pumping messages or painting may itself read files and come back here through the callback;
    // m_inRedraw stops that recursion. After a redraw at 10.000 s, calls before about 10.033 s
    // return at once.
    if (!m_loading || m_inRedraw || now < m_nextRedraw)
        return false;
    m_inRedraw = true;
    if (m_render.m_pumpMessages)
        m_render.m_pumpMessages();
    m_nextRedraw = now + c_redrawPeriod;
    if (!m_render.isHeadless()) {
        drawFrame(now);
    } else if (loadStat != nullptr) {
        m_render.textScreen().clear();
        drawProgressTexts(m_render, now);
    }
    m_inRedraw = false;
    return true;
}

void LoadProgress::drawFrame(double now)
{
    if (rend::renderer == nullptr || loadStat == nullptr)
        return;
    rend::renderer->clear(rend::CFTarget | rend::CFDepth, 0, 1.0f, 0);
    rend::renderer->beginFrame();
    // With the menus on, the loading screen shows the share loaded and the host paints it.
    TWMenu* menu = m_render.frameInputs().menuHost;
    LoadMenu* load = menu != nullptr ? menu->loadMenu() : nullptr;
    // With the device lost neither branch draws, yet the frame is still begun and ended as a pair;
    // just the present is left out.
    if (!m_render.m_deviceLost && menu != nullptr && m_render.frameInputs().useMenu && load != nullptr) {
        // Redraws come at most once a redraw period apart.
        load->onLevelLoading(loadStat->getProgress() / 100.0f, float(c_redrawPeriod));
        menu->setFrameTime(float(c_redrawPeriod));
        menu->paint();
    } else if (!m_render.m_deviceLost && m_render.fonts().canDraw(OverlayFonts::OTLoadProgress)) {
        fx::IFont* font = m_render.fonts().text();
        // The overlay shares this font, so its colour is put back after the white lines.
        const uint32_t kept = font->getColor();
        font->setColor(c_textColour);
        drawProgressTexts(m_render, now);
        font->setColor(kept);
    }
    rend::renderer->endFrame();
    if (!m_render.m_deviceLost)
        rend::renderer->present();
}

} // namespace tovi::tw
