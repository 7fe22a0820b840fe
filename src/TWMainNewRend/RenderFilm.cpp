// Whole-screen films: the queue renderer.playBink fills, and the film step
// that takes the frame while a film plays. Each film frame is one textured
// quad of pre-transformed vertices over the display.
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/Rend/VertexBlock.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/FilmPlayer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/TypedChars.h"

namespace tovi::tw {

using namespace kov2;
using rend::States;

namespace {

constexpr const char* c_renderFilmSource = "TWMainNewRend\\RenderSetup";
constexpr uint32_t c_filmVertexFormat = 0x444;
// Two triangles of three corners; the primitive count passed to drawPrimitive must agree.
constexpr uint32_t c_filmVertices = 6;
// Direct3D stage values: modulate texture by diffuse; disabled.
constexpr uint32_t c_filmOpModulate = 4;
constexpr uint32_t c_filmOpDisable = 1;
constexpr uint32_t c_filmArgTexture = 2;
constexpr uint32_t c_filmArgDiffuse = 0;
constexpr uint32_t c_filmAddressClamp = 3;
// A film frame slower than this tells the film it stalls.
constexpr double c_filmSlowFrame = 0.035;
constexpr uint32_t c_vsyncSettleMilliseconds = 500;

// Copied byte for byte into the vertex block, so the order and size of the fields must match
// c_filmVertexFormat: seven fields of four bytes make 28.
struct FilmVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(FilmVertex) == 28);

// A film asked for as ".bik" plays from the ".ogv" of the same base name.
bool filmFileExists(const std::string& fileName)
{
    if (io::fileManager == nullptr)
        return false;
    if (io::fileManager->exists(fileName))
        return true;
    return equalsNoCase(extractFileExtension(fileName), "bik") &&
           io::fileManager->exists(stripFileExtension(fileName) + ".ogv");
}

} // namespace

// Only queues the film; drawFrame opens it when it reaches the front. Asking again for the film at
// the front changes nothing, but a name waiting further back is queued a second time.
void FilmPlayer::play(const std::string& fileName, float minimumTime)
{
    if (m_render.isHeadless())
        return;
    if (!m_films.empty() && m_films.front().fileName == fileName)
        return;
    if (!filmFileExists(fileName)) {
        DebugMessage(DTWarning, c_renderFilmSource, __LINE__) << "playBink, file not found:" << fileName;
        return;
    }
    FilmEntry entry;
    entry.fileName = fileName;
    // Still a duration here; startFirstFilm turns it into a point in time.
    entry.minimumTime = minimumTime;
    m_films.push_back(std::move(entry));
}

// The film now playing comes first, because its entry stays at the front until endFirstFilm. Names
// are as they were asked for, even when an ".ogv" is what was found.
std::vector<std::string> FilmPlayer::queue() const
{
    std::vector<std::string> names;
    for (const FilmEntry& entry : m_films)
        names.push_back(entry.fileName);
    return names;
}

// A handler set on the render set-up replaces the program's own key flag.
bool FilmPlayer::takeKeyPressedFlag()
{
    return m_render.m_takeKeyPressed ? m_render.m_takeKeyPressed() : takeKeyPressed();
}

// Opens the front film and gives its entry the control object. On false the entry holds nothing,
// and the caller must drop it with endFirstFilm(false).
bool FilmPlayer::startFirstFilm(double time)
{
    FilmEntry& film = m_films.front();
    // The result is dropped on purpose: a key pressed before the film began must not end it.
    takeKeyPressedFlag();
    rend::ITexture* texture = rend::textureManager != nullptr ? rend::textureManager->getTexture(film.fileName) : nullptr;
    auto* control = queryInterfaceAs<rend::IBinkTexture>(texture);
    // Covers a missing manager, a missing texture and a texture that is no film. In the last case
    // no entry owns the reference yet, so it is released by hand.
    if (control == nullptr) {
        if (texture != nullptr)
            texture->release();
        return false;
    }
    // The manager's reference is the film's own object: the entry keeps it.
    film.control.reset(control);
    // From duration to deadline: 2 asked for at time 100 becomes 102, which drawFrame compares
    // with the clock.
    film.minimumTime += time;
    // A film that starts where the one before stopped would otherwise not
    // show its first frame.
    m_lastPosition = -1.0f;
    return true;
}

// Builds the quad on the first call and reuses it until releaseVertexBlock clears the pointer.
// False means that no block could be created.
bool FilmPlayer::makeVertexBlock(uint32_t filmWidth, uint32_t filmHeight, uint32_t textureWidth, uint32_t textureHeight)
{
    if (m_vertexBlock == nullptr) {
        rend::renderer->beginBlockCluster("binkVertexBlock", 0, 0, "");
        m_vertexBlock = rend::renderer->createVertexBlock(rend::BLStatic, c_filmVertexFormat, c_filmVertices);
        rend::renderer->endBlockCluster();
        if (m_vertexBlock == nullptr)
            return false;
        void* data = nullptr;
        if (!m_vertexBlock->lock(&data, 0, 0) || data == nullptr) {
            DebugMessage(DTError, c_renderFilmSource, __LINE__) << "could not lock vb";
            return true;
        }
        std::memset(data, 0, c_filmVertices * sizeof(FilmVertex));
        const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
        const float w = float(mode->width), h = float(mode->height);
        // Only the film's part of the power-of-two texture shows.
        const float u = textureWidth > 0 ? float(filmWidth) / float(textureWidth) : 1.0f;
        const float v = textureHeight > 0 ? float(filmHeight) / float(textureHeight) : 1.0f;
        // Corners are in pixels, with the triangles sharing the diagonal from top left to bottom
        // right. White leaves the texture's colours unchanged when modulated. A 640x480 film in a
        // 1024x512 texture gets u = 0.625 and v = 0.9375.
        const FilmVertex corners[c_filmVertices] = {
            {0.0f, 0.0f, 0.0f, 1.0f, 0xffffffffu, 0.0f, 0.0f}, {w, 0.0f, 0.0f, 1.0f, 0xffffffffu, u, 0.0f},
            {w, h, 0.0f, 1.0f, 0xffffffffu, u, v},             {0.0f, 0.0f, 0.0f, 1.0f, 0xffffffffu, 0.0f, 0.0f},
            {w, h, 0.0f, 1.0f, 0xffffffffu, u, v},             {0.0f, h, 0.0f, 1.0f, 0xffffffffu, 0.0f, v},
        };
        std::memcpy(data, corners, sizeof corners);
        m_vertexBlock->unlock(false);
    }
    return true;
}

// Needs a frame already begun, and ends and presents it itself. The states are set only when the
// state stack has a level to push from; the quad is drawn either way.
void FilmPlayer::drawFilmFrame(rend::ITexture* frame)
{
    const bool framed = States::getStackDepth() > 0;
    if (framed) {
        States::pushStates();
        States::setDepthBufferMode(0);
        States::setColorCombine(0, c_filmOpModulate, c_filmArgTexture, c_filmArgDiffuse);
        States::setAlphaCombine(0, c_filmOpModulate, c_filmArgTexture, c_filmArgDiffuse);
        States::setAlphaBlendEnable(false);
        States::setAlphaTestEnable(false);
        States::setAlphaCombine(0, c_filmOpDisable, c_filmArgTexture, c_filmArgDiffuse);
        States::setTexture(0, frame);
        // The film fills only part of its texture: its top and left edges must
        // not blend with the texels that wrapping would bring in.
        States::setTextureAddressMode(0, c_filmAddressClamp, c_filmAddressClamp, c_filmAddressClamp);
    }
    rend::renderer->setVertexBlock(m_vertexBlock, 0);
    rend::renderer->drawPrimitive(rend::PTTriangleList, 0, 2);
    // Unbound again, so that a device loss or the shutdown can let the quad go.
    rend::renderer->setVertexBlock(nullptr, 0);
    if (framed)
        States::popStates();
    rend::renderer->endFrame();
    rend::renderer->present();
}

// Removes the front entry, so a reference to it is dead afterwards. started tells whether
// startFirstFilm succeeded and there is a texture to give back.
void FilmPlayer::endFirstFilm(bool started)
{
    FilmEntry& film = m_films.front();
    if (started) {
        // The entry's reference goes first, so that it no longer holds the texture when the
        // manager unloads it.
        film.control.reset();
        if (rend::textureManager != nullptr)
            rend::textureManager->unload(film.fileName);
    }
    m_films.pop_front();
    // Only after the last film: between queued films vertical sync stays on, which spares the next
    // one the settling pause in drawFrame.
    if (m_films.empty() && m_render.getFullScreen() && rend::renderer != nullptr)
        rend::renderer->setVSyncEnabled(false, false);
}

// One step of the front film. True means that the film step took this frame, even if nothing new
// was drawn; false means that there is no film, no rendering or a lost device.
bool FilmPlayer::drawFrame()
{
    double start = m_render.now();
    if (m_films.empty() || m_render.isHeadless() || rend::renderer == nullptr)
        return false;
    // The film stays queued and is only paused, so it can go on once the device is back.
    if (m_render.m_deviceLost) {
        if (m_films.front().control)
            m_films.front().control->control(rend::IBinkTexture::c_controlPause);
        return false;
    }
    if (m_render.getFullScreen() && !rend::renderer->getVSyncEnabled()) {
        rend::renderer->setVSyncEnabled(true, false);
        platform::sleepMilliseconds(c_vsyncSettleMilliseconds);
        // Read again so that the settling pause does not count as a slow frame or eat into the
        // film's minimum time.
        start = m_render.now();
    }
    FilmEntry& film = m_films.front();
    // A film that cannot be opened is dropped and uses up this call; the next in the queue gets
    // its turn at the following one.
    if (!film.control && !startFirstFilm(start)) {
        endFirstFilm(false);
        return true;
    }
    // Scales the volume setting by a hundredth: 80 becomes 0.8.
    film.control->control(m_render.frameInputs().soundVolume * 0.01f);
    auto* proxy = queryInterfaceAs<rend::ITextureProxy>(film.control.get());
    rend::ITexture* frame = nullptr;
    if (proxy == nullptr)
        DebugMessage(DTError, c_renderFilmSource, __LINE__) << "error texture proxy on bink";
    else
        frame = proxy->getTexture();

    const float position = film.control->getProgress();
    // No new picture since the last call: leaving before the clear and the present keeps the old
    // one on screen. The key flag is not read either, so a press waits for the next new picture.
    if (position == m_lastPosition)
        return true;
    m_lastPosition = position;
    // The frame that reads 1 is the last one: it is drawn too, then the film ends.
    if (position <= 1.0f) {
        // Without its quad a film could never end: it is dropped.
        if (!makeVertexBlock(film.control->getFilmWidth(), film.control->getFilmHeight(),
                             film.control->getWidth(), film.control->getHeight())) {
            DebugMessage(DTError, c_renderFilmSource, __LINE__) << "could not create the film's vertex block";
            endFirstFilm(true);
            return true;
        }
        const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
        rend::renderer->setViewport(0, 0, mode->width, mode->height);
        rend::renderer->clear(rend::CFTarget | rend::CFDepth, 0xff000000u | m_render.getFogColorPacked(), 1.0f, 0);
        rend::renderer->beginFrame();
        // The loss can show only once the frame is begun. The film is kept, and while the loss
        // lasts the next call takes the pausing branch above.
        if (m_render.m_deviceLost)
            return true;
        drawFilmFrame(frame);
        const bool pressed = takeKeyPressedFlag();
        // The film goes on unless it is at its end, or a key was pressed after its deadline. With
        // a deadline of 102, a press seen at 101 is taken and has no effect, while one seen at 103
        // ends the film.
        if (position < 1.0f && (m_render.now() < film.minimumTime || !pressed)) {
            // Measured from the start of this call, drawing and presenting included; a film that
            // is about to end is not told.
            if (m_render.now() - start > c_filmSlowFrame)
                film.control->control(rend::IBinkTexture::c_controlStall);
            return true;
        }
    }
    endFirstFilm(true);
    return true;
}

// Does nothing without a block. The pointer is cleared whatever count remains, so the next film
// builds a new quad from the display mode of that time.
void FilmPlayer::releaseVertexBlock()
{
    if (m_vertexBlock == nullptr)
        return;
    // The count of references still held elsewhere; drawFilmFrame unbinds the block after each
    // draw so that the renderer's binding is not among them.
    const int left = m_vertexBlock->release();
    m_vertexBlock = nullptr;
    if (left > 0)
        DebugMessage(DTError, c_renderFilmSource, __LINE__) << "could not release bink vertexBlock, refCnt=" << left;
    DebugMessage(DTDebug, c_renderFilmSource, __LINE__) << "release bink vertexBlock, refCnt=" << left;
}

// The render set-up's film calls.

void RenderSetup::playBink(const std::string& fileName, float minimumTime) { m_filmPlayer.play(fileName, minimumTime); }

bool RenderSetup::drawBinkFrame() { return m_filmPlayer.drawFrame(); }

bool RenderSetup::isPlayingBink() const { return m_filmPlayer.isPlaying(); }

std::vector<std::string> RenderSetup::getBinkQueue() const { return m_filmPlayer.queue(); }

rend::VertexBlock* RenderSetup::getBinkVertexBlock() const { return m_filmPlayer.vertexBlock(); }

} // namespace tovi::tw
