/*
 * Holds the settings a frame is drawn with, makes and drops the engine objects behind them, and
 * sends diagnostic text to a font or to an in-memory character grid. The headless flag picks the
 * text target and bars full screen; the full-screen flag in turn decides whether the chosen
 * display mode is windowed. Device-dependent objects go on device loss and on shutdown, and the
 * shadow colour is saved before its manager dies so that the next manager starts with it. The
 * frame-time methods share one ring, and each call adds a sample to it.
 */
#include "TWMainNewRend/RenderSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformMemoryStatus.h"
#include "TWGame/Profiles.h"
#include "TWMainNewRend/ShadowManager.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_renderSetupSource = "TWMainNewRend\\RenderSetup";
// Settings files are small; a longer one is read only up to here.
constexpr uint32_t c_maxSettingsFileSize = 64 * 1024;

// Returns false without touching the caller's text when there is no file manager or the read
// fails. The text is replaced only at the end, by a swap that hands over the buffer without
// copying it.
bool readSmallFile(const std::string& path, std::string& text)
{
    if (io::fileManager == nullptr)
        return false;
    std::string buffer(c_maxSettingsFileSize, '\0');
    uint32_t read = 0;
    if (!io::fileManager->readFile(path, buffer.data(), c_maxSettingsFileSize, read))
        return false;
    // The buffer was allocated at full size, so it is cut to the bytes read. The min keeps a
    // larger reported count from lengthening the text past what the buffer could hold.
    buffer.resize(std::min(read, c_maxSettingsFileSize));
    text.swap(buffer);
    return true;
}

std::string format(const char* pattern, double a)
{
    // snprintf ends the text within the buffer, so a huge value gives a shortened text and not an
    // overrun.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

std::string format3(const char* pattern, double a, double b, double c)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

} // namespace

void TextScreen::drawText(int x, int y, const std::string& text)
{
    if (x < 0 || y < 0)
        return;
    // Integer division snaps pixels to cells: (17, 34) gives column 17 / 7 = 2 and row 34 / 10 =
    // 3. Negative positions had to go first, since as size_t they would become huge indices.
    size_t row = size_t(y / c_rowHeight);
    size_t column = size_t(x / c_charWidth);
    // Keeps a garbled position from growing the screen without bound.
    if (row > 4096 || column > 4096)
        return;
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    std::string& line = m_rows[row];
    // Pads with blanks up to the end of the new text, so that replace overwrites exactly its own
    // cells. Characters to the left and right of it stay, and a later text wins where two overlap.
    if (line.size() < column + text.size())
        line.resize(column + text.size(), ' ');
    line.replace(column, text.size(), text);
}

std::string TextScreen::row(int index) const
{
    return index >= 0 && size_t(index) < m_rows.size() ? m_rows[size_t(index)] : std::string();
}

// Blank rows are left out, so a line's place in the result does not tell its row; use row() for
// that. The last line ends in a line feed too.
std::string TextScreen::text() const
{
    std::string out;
    for (const std::string& line : m_rows) {
        size_t end = line.find_last_not_of(' ');
        if (end == std::string::npos)
            continue;
        out += line.substr(0, end + 1);
        out += '\n';
    }
    return out;
}

RenderSetup::RenderSetup(bool headless) : m_headless(headless), m_fullScreen(!headless)
{
    // Decided once, here: a later setHeadless does not change it.
    m_benchStats.enabled = !headless && !platform::environmentValue("HALVO_BENCH_STATS").empty();
    m_sunLight.type = 0;
    m_sunLight.direction = m_sunDirection;
    m_viewPasses = registerViewPasses(*this);
    addScreenPasses(m_screenPasses);
    // The default texture stages take their mip filter from here when the
    // states are bound.
    rend::States::setMipFilterChoice(
        [](void* self) { return static_cast<RenderSetup*>(self)->getMipFilter(); }, this);
}

RenderSetup::~RenderSetup()
{
    // The choice set in the constructor carries a pointer to this object; left in place, it would
    // be called on a destroyed one.
    rend::States::clearMipFilterChoice(this);
}

uint32_t RenderSetup::getMipFilter() const
{
    if (rend::renderer == nullptr || rend::renderer->queryInterface(rend::IRenderer::c_iidHardware) == nullptr)
        return 0;
    return m_useTrilinearFiltering && rend::renderer->supportsLinearMipFilter() ? 2 : 1;
}

bool RenderSetup::createShadowManager()
{
    // Covers replacing a live manager. After a device loss or release() there is none, and the
    // colour those saved is used instead.
    if (m_shadowManager)
        m_savedShadowColor = m_shadowManager->getShadowColor();
    m_shadowManager = std::make_unique<ShadowManager>();
    m_shadowManager->init(m_numberOfShadows);
    m_shadowManager->setShadowColor(m_savedShadowColor);
    return true;
}

bool RenderSetup::createDecalManager()
{
    if (classManager == nullptr)
        return false;
    m_decalManager.assign(classManager->createInstance(c_decalManagerClassId, c_decalManagerIid, nullptr));
    return bool(m_decalManager);
}

// Leaves the builder pointer null when the class manager, the shader manager or the builder is
// missing; that only gives a debug message, so callers must test the pointer and not the result.
bool RenderSetup::createPatchShaderBuilder()
{
    geom::setTerrain(nullptr);
    m_patchShaderBuilder.release();
    if (classManager != nullptr && rend::shaderManager != nullptr) {
        auto* created = static_cast<rend::ISubShaderBuilder*>(classManager->createInstanceByName(
            "tovi.kov2.rend.SubShaderBuilder.Patch", rend::ISubShaderBuilder::c_iid, nullptr));
        if (created != nullptr) {
            rend::shaderManager->addBuilder(created);
            created->release();
        }
        // Looked up by name even when creation failed, so a builder registered earlier still
        // serves. The extra reference is for m_patchShaderBuilder, which holds the builder apart
        // from the shader manager.
        rend::ISubShaderBuilder* builder = rend::shaderManager->getBuilder("PatchTerrain");
        if (builder != nullptr)
            builder->addRef();
        m_patchShaderBuilder.assign(builder);
    }
    if (!m_patchShaderBuilder)
        DebugMessage(DTAssert, c_renderSetupSource, __LINE__, "m_patchShaderBuilder != 0");
    return true;
}

bool RenderSetup::createObjectDrawer()
{
    if (classManager != nullptr)
        m_objectDrawer.assign(classManager->createInstance(c_objectDrawerClassId, 1, nullptr));
    if (!m_objectDrawer)
        DebugMessage(DTError, c_renderSetupSource, __LINE__) << "Failed to create the object drawer";
    return true;
}

void RenderSetup::setDeviceLost(bool lost)
{
    // Only a change counts: a repeated "not lost" would otherwise rebuild a working shadow
    // manager, and a repeated "lost" would release everything again.
    if (lost == m_deviceLost)
        return;
    m_deviceLost = lost;
    if (lost) {
        m_filmPlayer.releaseVertexBlock();
        rend::viewPasses().releaseDeviceObjects();
        m_screenPasses.releaseDeviceObjects();
        // Must come before the reset, as the colour lives in the manager. The manager made when
        // the device returns takes it from m_savedShadowColor.
        if (m_shadowManager)
            m_savedShadowColor = m_shadowManager->getShadowColor();
        m_shadowManager.reset();
    } else {
        createShadowManager();
    }
}

// Call it while the renderer still exists, because several of these objects hold its resources.
// The settings stay, the shadow colour included, so the create methods can be called again
// afterwards.
void RenderSetup::release()
{
    m_filmPlayer.releaseVertexBlock();
    m_filmPlayer.clear();
    m_decalManager.release();
    // The tracks' blocks and textures belong to the renderer that is about to go.
    world::SkidMarkStore::instance().releaseGeometry();
    rend::viewPasses().releaseDeviceObjects();
    m_screenPasses.releaseDeviceObjects();
    if (m_shadowManager)
        m_savedShadowColor = m_shadowManager->getShadowColor();
    m_shadowManager.reset();
    m_objectDrawer.release();
    if (m_patchShaderBuilder) {
        DebugMessage(DTDebug, c_renderSetupSource, __LINE__) << "patchShaderBuilder release";
        m_patchShaderBuilder.release();
    }
    m_consoleBand.set(false);
    m_fonts.release();
    m_fpsGraph.reset();
}

void RenderSetup::detectMachineClass()
{
    // Both start at zero so that a failed query still logs and passes defined values; the valid
    // flag tells machineClassFor that the size means nothing. The shift turns bytes into
    // megabytes: 536870912 becomes 512.
    uint64_t total = 0, available = 0;
    bool valid = platform::queryPhysicalMemory(total, available);
    DebugMessage(DTLog, c_renderSetupSource, __LINE__) << (valid ? "Memory: " : "Memory: failed") << (total >> 20) << " MB";
    m_machineClass = machineClassFor(valid, total, io::getProcessorMHz());
}

// Works in two steps: Profile.con gives a profile name, and the name gives the path of that
// profile's Video.con. On any failure the caller's mode is left as it was.
bool RenderSetup::loadVideoProfile(const PathResolver& resolve, DisplayMode& mode)
{
    std::string text;
    std::string name;
    if (!readSmallFile(resolve("Settings/Profile.con"), text) || !findProfileName(text, name))
        return false;
    DebugMessage(DTDebug, c_renderSetupSource, __LINE__) << "Located profile: " << name;
    // The name picks a folder: one that could leave the profiles is refused.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
        DebugMessage(DTWarning, c_renderSetupSource, __LINE__) << "Bad profile name: " << name;
        return false;
    }
    std::string videoPath = resolve(profileFilePath(name, "Video.con"));
    DebugMessage(DTDebug, c_renderSetupSource, __LINE__) << "Trying to open : " << videoPath;
    // Parsed into a copy, so a file that turns out bad halfway cannot leave the caller with a
    // half-changed mode.
    DisplayMode found = mode;
    if (!readSmallFile(videoPath, text) || !findDisplayMode(text, found))
        return false;
    DebugMessage(DTDebug, c_renderSetupSource, __LINE__)
        << "Found video mode: " << found.width << "x" << found.height << " " << found.bits;
    mode = found;
    // These two are set here whatever the file gave: the window state follows m_fullScreen, so
    // that flag must be settled before the mode is chosen.
    mode.refresh = 0;
    mode.windowed = !m_fullScreen;
    return true;
}

DisplayMode RenderSetup::chooseDisplayMode(const PathResolver& resolve)
{
    DisplayMode mode;
    if (!loadVideoProfile(resolve, mode)) {
        mode = DisplayMode();
        mode.windowed = !m_fullScreen;
    }
    return mode;
}

void RenderSetup::setSunVector(const Vec3& sun)
{
    float length = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
    // A zero vector has no direction: keep the last one.
    if (!(length > 0.0f))
        return;
    // The input points towards the sun and the light travels away from it: (0, 3, 4) has length 5
    // and gives (0, -0.6, -0.8). The light holds its own copy, so both must change together.
    m_sunDirection = Vec3(-sun.x / length, -sun.y / length, -sun.z / length);
    m_sunLight.direction = m_sunDirection;
}

// Fog begins at a quarter of the distance, and both ends move 50 nearer when that leaves the start
// above zero. So 500 gives 75 to 450, while 200, whose quarter is exactly 50, gives 50 to 200. Any
// fog range set earlier is overwritten, so set the distance first.
void RenderSetup::setViewDistance(float distance)
{
    m_viewDistance = distance;
    float quarter = distance / 4.0f;
    if (quarter > 50.0f) {
        m_fogStart = quarter - 50.0f;
        m_fogEnd = distance - 50.0f;
    } else {
        m_fogStart = quarter;
        m_fogEnd = distance;
    }
}

// A start at or beyond the view distance or the current fog end is dropped without a message. To
// raise both ends, set the end first, as the start is checked against it.
void RenderSetup::setFogStart(float start)
{
    if (start < m_viewDistance && start < m_fogEnd)
        m_fogStart = start;
}

void RenderSetup::setFogEnd(float end)
{
    if (end < m_viewDistance)
        m_fogEnd = end;
}

// Only stores the count; createShadowManager hands it to a manager when it makes one. Zero is
// accepted.
void RenderSetup::setNumberOfShadows(int count)
{
    if (count < 0) {
        DebugMessage(DTWarning, c_renderSetupSource, __LINE__) << "Cannot set negative number of shadows";
        return;
    }
    m_numberOfShadows = count;
}

// Gives 0x00RRGGBB. The fraction is dropped, so 0.5 becomes 127, and values outside 0 to 1 wrap:
// 1.2 scales to 306, whose low byte is 50.
uint32_t RenderSetup::packColor(const Vec3& colour)
{
    auto channel = [](float value) {
        // Truncated to the low byte; out-of-range floats are clamped first so
        // the conversion itself stays defined.
        float scaled = std::clamp(value * 255.0f, -2147483648.0f, 2147483520.0f);
        return uint32_t(int32_t(scaled)) & 0xffu;
    };
    return channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
}

Vec3 RenderSetup::unpackColor(uint32_t packed)
{
    return Vec3(float((packed >> 16) & 0xff) / 255.0f, float((packed >> 8) & 0xff) / 255.0f,
                float(packed & 0xff) / 255.0f);
}

// A headless process writes to the grid even while texts are being collected. With neither a
// collector nor a loaded font, the text is dropped.
void RenderSetup::drawText(int x, int y, const std::string& text)
{
    if (m_collectedTexts != nullptr && !m_headless)
        m_collectedTexts->push_back({x, y, text});
    else if (m_headless)
        m_textScreen.drawText(x + 13, y + 30, text);
    else if (m_fonts.text() != nullptr)
        m_fonts.text()->draw(float(x), float(y), text);
}

void RenderSetup::layOutColumns(std::vector<PlacedText>& texts, const std::function<int(const std::string&)>& width,
                                int lineHeight)
{
    // The lines' positions were chosen for a narrower font: a text wider
    // than its column would run into the next one.
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices leaves the caller's order alone. Columns are then handled from left to
    // right, so every text that could push a column already has its final place.
    std::stable_sort(order.begin(), order.end(), [&texts](size_t a, size_t b) { return texts[a].x < texts[b].x; });
    const int gap = width(" ");
    std::vector<size_t> placed;
    for (size_t first = 0; first < order.size();) {
        const int column = texts[order[first]].x;
        size_t end = first;
        int x = column;
        // The widest demand of any one text moves the whole column. With a gap of 8, a text at 4
        // that is 80 wide pushes the column at 74 to 92; if that column's text is 30 wide, the
        // next one at 120 goes to 130. Texts at least a line height apart do not affect each
        // other.
        for (; end < order.size() && texts[order[end]].x == column; ++end)
            for (size_t left : placed)
                if (std::abs(texts[left].y - texts[order[end]].y) < lineHeight)
                    x = std::max(x, texts[left].x + width(texts[left].text) + gap);
        for (size_t i = first; i < end; ++i) {
            texts[order[i]].x = x;
            // Added only after the column is finished, so texts of one column never push each
            // other.
            placed.push_back(order[i]);
        }
        first = end;
    }
}

// Writes to the grid directly, without the offset drawText adds. The step of 14 exceeds the row
// height of 10, so each line gets its own row: 30, 44, 58 and 72 fall in rows 3, 4, 5 and 7.
void RenderSetup::drawTextModeConsole(const std::deque<std::string>& lines)
{
    constexpr size_t c_lines = 20;
    constexpr int c_textModeConsoleStep = 14;
    size_t first = lines.size() > c_lines ? lines.size() - c_lines : 0;
    for (size_t i = first; i < lines.size(); ++i)
        m_textScreen.drawText(8, 30 + c_textModeConsoleStep * int(i - first), lines[i]);
}

// Adds a sample as drawFrameRate and recordFrameTime do, so calling two of them in one frame
// counts that frame twice. It divides the ring size by the summed times, which weights long frames
// properly: 0.02 s in every slot gives 50. A zero sum gives 0.
float RenderSetup::getAverageFrameRate(float frameTime)
{
    m_frameTimes.append(frameTime);
    float sum = 0.0f;
    for (float value : m_frameTimes)
        sum += value;
    return sum > 0.0f ? float(c_frameRingSize) / sum : 0.0f;
}

void RenderSetup::recordFrameTime(float frameTime) { m_frameTimes.append(frameTime); }

void RenderSetup::drawFrameRate(float frameTime)
{
    m_frameTimes.append(frameTime);
    // Comes before the font test, so the graph does not depend on the text font.
    drawFrameRateGraph(frameTime);
    if (!m_fonts.canDraw(OverlayFonts::OTFrameRate))
        return;
    float sum = 0.0f, minimum = 999.0f, maximum = 0.0f;
    for (float value : m_frameTimes) {
        sum += value;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    double f = frameTime, mean = sum / c_frameRingSize;
    // How much longer the slowest frame took than the fastest: 10 ms and 20 ms give 100%. A zero
    // minimum gives 0 to avoid the division.
    double spread = minimum > 0.0f ? (double(maximum) / minimum - 1.0) * 100.0 : 0.0;
    auto inverse = [](double v) { return v > 0.0 ? 1.0 / v : 0.0; };
    drawText(4, 4, format("FPS: %.1f", inverse(f)));
    drawText(74, 4, format("%.1f", inverse(mean)));
    // The longest time gives the lowest rate, so the brackets hold the lowest rate first, matching
    // the longest time first in the row below.
    drawText(120, 4, format3("(%.1f, %.1f, %.1f%%)", inverse(maximum), inverse(minimum), spread));
    drawText(4, 24, format("MSF: %.1f", f * 1000.0));
    drawText(74, 24, format("%.1f", mean * 1000.0));
    drawText(120, 24, format3("(%.1f, %.1f, %.1f%%)", maximum * 1000.0, minimum * 1000.0, spread));
}

} // namespace tovi::tw
