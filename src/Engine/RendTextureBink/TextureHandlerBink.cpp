/*
 * Plays a film file as a texture: a decoded frame is copied into a renderer texture, and the film
 * moves on when that texture is updated or fetched. The path decides between two kinds. A picture
 * film is decoded on the caller's thread in update(), while a music film stays closed until
 * playMusic(true) and is then stepped, sound only, by one thread shared by the whole process. Both
 * kinds send their samples through feedSound(). The volume is atomic, pausing takes m_filmMutex,
 * and a music film may be closed only once its thread has ended.
 */
#include "Engine/RendTextureBink/TextureHandlerBink.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/SfxPc/StreamSound.h"
#include "Platform/Film/PlatformFilm.h"
#include "Platform/PlatformThread.h"
#include "Platform/PlatformTime.h"
#include "Platform/PlatformTimer.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_textureHandlerBinkSource = "Engine\\RendTextureBink\\TextureHandlerBink";
// Layouts passed to copyToBuffer. They go in pairs with m_format: this one with TF_XRGB_8888, the
// next with TF_RGB_565. Changing one without the other would write pixels of the wrong size into
// the locked texture.
constexpr uint32_t c_surface32Bits = 3;
constexpr uint32_t c_surface16Bits = 10;
constexpr uint32_t c_musicTickMilliseconds = 33;

// The format of the film texture that updated last.
std::atomic<int32_t> s_currentFormat{TF_XRGB_8888};

// The one music player of the process.
struct MusicPlayer {
    // A music texture never released still has its thread at exit: it ends
    // here, before the statics it reads go.
    ~MusicPlayer()
    {
        // Without a running thread the handle is not valid to wait for or close.
        if (!running)
            return;
        stop.store(true);
        platform::waitForThread(thread);
        platform::closeThreadHandle(thread);
    }

    BinkTexture* texture = nullptr; // no reference: the texture stops it before it goes
    platform::ThreadHandle thread{};
    // True from the thread's creation until it has been joined, even if the thread function
    // returned early. This and texture are plain fields, so starting and stopping music belong on
    // one thread; the music thread itself reads only stop.
    bool running = false;
    std::atomic<bool> stop{false};
};
MusicPlayer s_music;

// The engine's file streams as the film decoder reads them.
class StreamFilmSource final : public platform::FilmSource {
public:
    explicit StreamFilmSource(INonlinearStream* stream) : m_stream(stream) {}
    // The source owns the stream reference it was given, so closing the film also lets go of the
    // file.
    ~StreamFilmSource() override { m_stream->release(); }

    size_t read(void* buffer, size_t count) override
    {
        return m_stream->read(buffer, uint32_t(std::min<size_t>(count, UINT32_MAX)));
    }
    bool seek(uint64_t position) override
    {
        // The engine stream seeks by signed 32-bit offsets. A position past 2147483647 is refused,
        // since the cast would otherwise turn it negative.
        return position <= uint64_t(INT32_MAX) && m_stream->seek(SOBegin, int32_t(position));
    }
    uint64_t size() override { return m_stream->getSize(); }

private:
    INonlinearStream* m_stream;
};

// 640 gives 1024, 512 stays 512 and 0 gives 1. The bound at 2^31 ends the loop for larger values,
// where another shift would give 0 and never finish.
uint32_t roundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < (1u << 31))
        result <<= 1;
    return result;
}

// Filtering at the film's right and bottom edges reads the texel beyond
// them, which the film never writes: they repeat the film's last column and
// row, so no dark seam shows along those edges.
void padFilmEdges(uint8_t* data, uint32_t pitch, uint32_t bytesPerPixel, uint32_t filmWidth, uint32_t filmHeight,
                  uint32_t textureWidth, uint32_t textureHeight)
{
    // An empty film has no last column or row to repeat. A pitch shorter than a row, including the
    // 0 made from a negative one, would put the writes in the wrong place.
    if (filmWidth == 0 || filmHeight == 0 || filmWidth > textureWidth || filmHeight > textureHeight ||
        pitch < textureWidth * bytesPerPixel)
        return;
    if (filmWidth < textureWidth) {
        // For a 640x480 film in a 1024x512 texture at 4 bytes, each row copies bytes 2556 to 2559
        // onto 2560 to 2563.
        for (uint32_t row = 0; row < filmHeight; ++row) {
            uint8_t* line = data + size_t(row) * pitch;
            std::memcpy(line + size_t(filmWidth) * bytesPerPixel, line + size_t(filmWidth - 1) * bytesPerPixel,
                        bytesPerPixel);
        }
    }
    if (filmHeight < textureHeight) {
        // One column more than the film, so the corner texel is filled too: 641 columns, 2564
        // bytes, from row 479 to row 480. This relies on the column pass having already padded the
        // last row.
        const uint32_t columns = std::min(filmWidth + 1, textureWidth);
        std::memcpy(data + size_t(filmHeight) * pitch, data + size_t(filmHeight - 1) * pitch,
                    size_t(columns) * bytesPerPixel);
    }
}

double secondsNow() { return double(platform::performanceCounter()) / double(platform::performanceFrequency()); }

bool isMusicName(const std::string& fileName)
{
    // Case and slash direction do not matter: "Sound\Music\a.bik" is searched as
    // "sound/music/a.bik" and counts as music.
    std::string lower = toLowerCopy(fileName);
    std::replace(lower.begin(), lower.end(), '\\', '/');
    return lower.find("music/") != std::string::npos;
}

} // namespace

std::unique_ptr<platform::Film> openFilm(const std::string& fileName, std::string& error)
{
    if (io::fileManager == nullptr) {
        error = "no file manager";
        return nullptr;
    }
    std::string name = fileName;
    // A ".ogv" of the same base name takes the place of a ".bik" when it exists. Otherwise, and
    // for other extensions, the name is opened as given.
    if (equalsNoCase(extractFileExtension(fileName), "bik")) {
        std::string film = stripFileExtension(fileName) + ".ogv";
        if (io::fileManager->exists(film))
            name = film;
    }
    INonlinearStream* stream = io::fileManager->open(name, OMOpenExisting, OARead, 0);
    if (stream == nullptr) {
        error = "cannot open the file";
        return nullptr;
    }
    return platform::Film::open(std::make_unique<StreamFilmSource>(stream), error);
}

BinkTexture::BinkTexture() = default;

BinkTexture::~BinkTexture()
{
    // For a playing music texture this joins the thread first, as that thread holds a bare pointer
    // to this object.
    playMusic(false);
    closeFilm();
}

int32_t BinkTexture::currentFormat() { return s_currentFormat.load(); }
BinkTexture* BinkTexture::playingMusic() { return s_music.running ? s_music.texture : nullptr; }

// The render texture is left alone, so the last picture can still be fetched. For a music film the
// thread must have ended before this runs.
void BinkTexture::closeFilm()
{
    m_sound.reset();
    m_film.reset();
    m_shownFrame = 0;
}

void BinkTexture::startSound()
{
    m_sound.reset();
    if (m_film == nullptr)
        return;
    if (!m_film->getAudioError().empty())
        DebugMessage(DTWarning, c_textureHandlerBinkSource, __LINE__)
            << "Film sound of " << quotedText(m_fileName) << " not played (" << m_film->getAudioError() << ")";
    // A film without sound simply gets no stream, and feedSound() then does nothing.
    if (m_film->getAudioChannels() == 0)
        return;
    m_sound = sfx::createStreamSound(int(m_film->getAudioChannels()), int(m_film->getAudioRate()));
    // Nothing plays it: the film decodes no sound.
    if (m_sound == nullptr)
        m_film->setSoundOn(false);
}

void BinkTexture::feedSound()
{
    if (m_sound == nullptr)
        return;
    // The volume is read anew for each decoded frame, so a change made by control() is heard
    // without restarting the stream.
    m_sound->setVolume(float(m_volume.load()) / float(c_maxVolume));
    m_samples.clear();
    m_film->takeAudio(m_samples);
    if (!m_samples.empty())
        m_sound->write(m_samples.data(), m_samples.size());
}

bool BinkTexture::open(const std::string& fileName)
{
    // Lets a texture be opened again with another file. For a music name success says nothing
    // about the file, as a failure to open it shows only in playMusic().
    closeFilm();
    m_fileName = fileName;
    m_music = isMusicName(fileName);
    // A music texture opens its film when it starts playing.
    if (m_music)
        return true;
    std::string error;
    m_film = openFilm(fileName, error);
    if (m_film == nullptr) {
        DebugMessage(DTDebug, c_textureHandlerBinkSource, __LINE__)
            << "Error opening bink file " << quotedText(fileName) << " (" << error << ")";
        return false;
    }
    startSound();
    m_lastSlowFrame = 0.0;
    m_slowFrames = c_slowFrames;
    // Each open starts again at 32 bits, even if stalls had reduced the previous film. Both values
    // must be set before createRenderTexture(), which reads m_format.
    m_format = TF_XRGB_8888;
    m_surfaceType = c_surface32Bits;
    if (!createRenderTexture()) {
        DebugMessage(DTDebug, c_textureHandlerBinkSource, __LINE__)
            << "Couldn't create rendering texture for bink file " << quotedText(fileName);
        return false;
    }
    // Tries to put the first frame into the texture before anyone fetches it.
    update();
    return true;
}

bool BinkTexture::createRenderTexture()
{
    m_renderTexture.reset();
    if (renderer == nullptr || m_film == nullptr)
        return false;
    ITexture2D* texture = renderer->createTexture(int32_t(roundUpToPowerOfTwo(m_film->getWidth())),
                                                  int32_t(roundUpToPowerOfTwo(m_film->getHeight())), 1, m_format,
                                                  c_createFlags, std::string(), nullptr);
    if (texture == nullptr)
        return false;
    m_renderTexture.reset(texture);
    // A new texture starts the warm-up again, during which control() ignores stall reports.
    m_firstFrames = c_firstFrames;
    return true;
}

void BinkTexture::update()
{
    s_currentFormat.store(m_format);
    if (m_film == nullptr || m_music)
        return;
    // A pause lasts only until the next update, so fetching the texture resumes the film.
    if (m_paused) {
        m_film->pause(false);
        if (m_sound)
            m_sound->setPaused(false);
        m_paused = false;
    }
    m_film->setVolume(m_volume.load());
    // True means the next frame is not due yet, and the texture keeps the current picture.
    if (m_film->wait())
        return;
    m_film->doFrame();
    feedSound();
    // The film counts on to the frame after this one: progress is taken
    // from the frame on show, so the last frame reads 1 and is still drawn.
    m_shownFrame = m_film->getCurrentFrame();
    // A failed lock returns before nextFrame(), so the film does not step past a frame that was
    // never copied.
    if (m_renderTexture) {
        TextureLock lock;
        if (!m_renderTexture->lock(nullptr, m_format, 0, lock, TLWrite))
            return;
        // The decoder always copies the whole picture, so the first frames
        // need no "copy all" request of their own.
        const uint32_t pitch = uint32_t(std::max(lock.pitch, 0));
        // Padding follows each copy, and only a successful one, because it repeats pixels the
        // decoder has just written.
        if (m_film->copyToBuffer(lock.data, pitch, m_film->getHeight(), m_surfaceType))
            padFilmEdges(static_cast<uint8_t*>(lock.data), pitch, m_surfaceType == c_surface32Bits ? 4 : 2,
                         m_film->getWidth(), m_film->getHeight(), m_renderTexture->getWidth(),
                         m_renderTexture->getHeight());
        if (m_firstFrames > 0)
            --m_firstFrames;
        m_renderTexture->unlock(0);
    }
    m_film->nextFrame();
}

ITexture* BinkTexture::getTexture()
{
    // There is no separate tick for picture films: whoever draws with the texture drives playback.
    update();
    return m_renderTexture.get();
}

int32_t BinkTexture::getFormat() { return m_renderTexture ? m_renderTexture->getFormat() : TF_XRGB_8888; }
uint32_t BinkTexture::getFlags() { return m_renderTexture ? m_renderTexture->getFlags() : 0; }
uint32_t BinkTexture::getWidth() { return m_renderTexture ? m_renderTexture->getWidth() : 0; }
uint32_t BinkTexture::getHeight() { return m_renderTexture ? m_renderTexture->getHeight() : 0; }
uint32_t BinkTexture::getBitsPerPixel()
{
    return m_renderTexture ? m_renderTexture->getBitsPerPixel() : 0;
}

// The part below a second is dropped: 100 frames at 30 per second are 3.33 seconds and give 3000.
// A film shorter than a second gives 0.
int32_t BinkTexture::getLength()
{
    if (m_film == nullptr)
        return 0;
    // Whole seconds first, as the length always was.
    return int32_t(uint32_t(double(m_film->getFrameCount()) / m_film->getFrameRate())) * 1000;
}

// The picture's own size, as opposed to getWidth() and getHeight(), which give the padded texture:
// 640x480 against 1024x512.
uint32_t BinkTexture::getFilmWidth() { return m_film != nullptr ? m_film->getWidth() : 0; }
uint32_t BinkTexture::getFilmHeight() { return m_film != nullptr ? m_film->getHeight() : 0; }

float BinkTexture::getProgress()
{
    if (m_film == nullptr || m_film->getFrameCount() == 0)
        return 0.0f;
    return float(m_shownFrame) / float(m_film->getFrameCount());
}

void BinkTexture::control(float value)
{
    // One float carries two commands and the volume. The command values are compared exactly and
    // first, so neither can be set as a volume.
    if (value == c_controlStall) {
        if (m_format != TF_XRGB_8888 || m_firstFrames != 0)
            return;
        // Stalls add up only while they follow within a second of each other. After a longer gap
        // the counter is refilled before it is lowered, so the late stall counts as the first of a
        // new run.
        double now = secondsNow();
        if (now - m_lastSlowFrame > 1.0)
            m_slowFrames = c_slowFrames;
        --m_slowFrames;
        m_lastSlowFrame = now;
        if (m_slowFrames > 0)
            return;
        // Fifteen stalls in a row: 16 bits from now on.
        if (m_renderTexture) {
            int left = m_renderTexture.release();
            if (left > 0)
                DebugMessage(DTError, c_textureHandlerBinkSource, __LINE__) << "bink texture refCnt:" << left;
        }
        // The format test above keeps this from happening twice, and nothing but open() returns to
        // 32 bits. If creation fails, the size getters report 0.
        m_surfaceType = c_surface16Bits;
        m_format = TF_RGB_565;
        createRenderTexture();
        return;
    }
    if (value == c_controlPause) {
        // A music film is stepped on its own thread meanwhile.
        std::lock_guard<std::mutex> lock(m_filmMutex);
        if (!m_paused && m_film != nullptr) {
            m_film->pause(true);
            if (m_sound)
                m_sound->setPaused(true);
            m_paused = true;
        }
        return;
    }
    // Clamping comes before the cast, because converting a double outside the range of uint32_t is
    // undefined. With 0.5 the result is half of c_maxVolume, and 2.0 gives c_maxVolume.
    double scaled = double(value) * double(c_maxVolume);
    // Not-a-number counts as silence.
    uint32_t volume = !(scaled > double(c_minVolume)) ? c_minVolume
                      : scaled >= double(c_maxVolume) ? c_maxVolume
                                                      : uint32_t(scaled);
    m_volume.store(volume);
}

void BinkTexture::playMusic(bool on)
{
    // For a picture film this only switches the sound; the picture goes on.
    if (!m_music) {
        if (m_film != nullptr)
            m_film->setSoundOn(on);
        return;
    }
    if (!on) {
        // Another texture's music is left playing when this one is switched off.
        if (s_music.texture == this)
            stopMusic();
        closeFilm();
        return;
    }
    // Already playing: a repeated request does not restart the music from the beginning.
    if (s_music.texture == this)
        return;
    if (s_music.texture != nullptr)
        stopMusic();
    closeFilm();
    std::string error;
    m_film = openFilm(m_fileName, error);
    if (m_film == nullptr) {
        DebugMessage(DTDebug, c_textureHandlerBinkSource, __LINE__)
            << "Error opening bink music file " << quotedText(m_fileName) << " (" << error << ")";
        return;
    }
    // The music thread never copies a picture, so decoding it would be wasted work.
    m_film->setVideoOn(false);
    m_film->setVolume(m_volume.load());
    startSound();
    s_music.texture = this;
    // Cleared before the thread exists, as the thread tests it on entry and a leftover true would
    // end it at once.
    s_music.stop.store(false);
    s_music.thread = platform::createThread(&BinkTexture::musicThread, this);
    s_music.running = true;
}

void BinkTexture::stopMusic()
{
    if (!s_music.running)
        return;
    // The order matters: ask, wait, and only then close the film the thread was using. Never call
    // this while holding m_filmMutex or from the music thread, as the wait would not end.
    s_music.stop.store(true);
    platform::waitForThread(s_music.thread);
    platform::closeThreadHandle(s_music.thread);
    s_music.running = false;
    s_music.stop.store(false);
    if (s_music.texture != nullptr)
        s_music.texture->closeFilm();
    s_music.texture = nullptr;
}

void BinkTexture::musicThread(void* argument)
{
    auto* self = static_cast<BinkTexture*>(argument);
    platform::setThreadPriority(platform::currentThreadHandle(), platform::c_threadPriorityTimeCritical);
    platform::ManualResetEvent tick;
    platform::PeriodicTimer timer;
    // Without a timer the thread ends here, but running stays true, so stopMusic() still waits for
    // it and closes its handle.
    if (!timer.start(c_musicTickMilliseconds, [&tick] { tick.set(); }))
        return;
    while (!s_music.stop.load()) {
        // Bounded, so a stop is seen even if the timer stalls.
        tick.waitFor(c_musicTickMilliseconds * 4);
        // Reset before the work, so a tick that arrives during decoding stays set and the next
        // wait returns at once.
        tick.reset();
        // Held for one step only, so that a pause falls between frames and never inside one.
        std::lock_guard<std::mutex> lock(self->m_filmMutex);
        platform::Film* film = self->m_film.get();
        if (film == nullptr)
            continue;
        film->setVolume(self->m_volume.load());
        if (!film->wait()) {
            film->doFrame();
            self->feedSound();
            film->nextFrame();
        }
    }
    // The callback refers to the local event, so the timer must stop before the event goes out of
    // scope.
    timer.stop();
}

ITexture* TextureHandlerBink::createTexture(const std::string& fileName)
{
    auto* texture = new BinkTexture();
    if (!texture->open(fileName)) {
        // Releasing the only reference destroys the half-opened texture, along with any film it
        // still holds.
        texture->release();
        return nullptr;
    }
    return static_cast<IBinkTexture*>(texture);
}

ITextureDesc* TextureHandlerBink::getInfo(const std::string& fileName)
{
    std::string error;
    // Opened just to read the size and closed again on return. This works for music names too, as
    // openFilm() does not treat them differently.
    std::unique_ptr<platform::Film> film = openFilm(fileName, error);
    if (film == nullptr) {
        DebugMessage(DTDebug, c_textureHandlerBinkSource, __LINE__)
            << "Error opening bink file " << quotedText(fileName) << " for info retrieval";
        return nullptr;
    }
    // The size is the film's own, not rounded up. The format is that of the film texture updated
    // last, whichever file it plays, and TF_XRGB_8888 before any update.
    return new TextureDesc2D(BinkTexture::currentFormat(), 1, int32_t(film->getWidth()), int32_t(film->getHeight()));
}

} // namespace tovi::kov2::rend
