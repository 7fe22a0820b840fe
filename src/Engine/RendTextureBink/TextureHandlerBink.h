/*
 * The film handler ("tovi.kov2.rend.TextureHandler.Bink", extension "OGV"):
 * films are Ogg Theora files shown as textures. The texture manager finds a
 * film by its name without extension, so a request for "movies/intro.bik"
 * plays "movies/intro.ogv"; the handler itself serves a name ending ".bik"
 * from the ".ogv" file of the same base name, and a file that is not a
 * Theora film (an old ".bik") is refused with "Error opening bink file ".
 *
 * A film texture copies each due frame into a render texture of the film's
 * size rounded up to powers of two (32 bits, or 16 after fifteen stalls in a
 * row); a name holding "music/" is a music player instead: no picture, its
 * film runs on a thread of its own at 33 ms ticks between playMusic(true)
 * and playMusic(false). A film's sound plays through a sound stream
 * (createStreamSound) fed as its frames are decoded, at the film's volume
 * (100 .. 65535 for silent .. full); without sound in the process, or when
 * the film's sound does not decode (a Warning with the reason), the film
 * plays silent.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IBinkTexture.h"
#include "Engine/Rend/IDeviceTexture.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::platform {
class Film;
}
namespace tovi::kov2::sfx {
class IStreamSound;
}

namespace tovi::kov2::rend {

class BinkTexture final : public RefCounted<IBinkTexture, ITextureProxy> {
public:
    static constexpr uint32_t c_createFlags = 0x42;
    static constexpr int c_slowFrames = 15;
    static constexpr int c_firstFrames = 3;
    static constexpr uint32_t c_minVolume = 100;
    static constexpr uint32_t c_maxVolume = 65535;

    BinkTexture();
    ~BinkTexture();

    bool open(const std::string& fileName);

    uint32_t getKind() override { return ITexture2D::c_iid; }
    int32_t getFormat() override;
    uint32_t getFlags() override;
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    bool lock(const void*, int32_t, int32_t, TextureLock&, int32_t) override { return false; }
    bool unlock(int32_t) override { return false; }
    uint32_t getWidth() override;
    uint32_t getHeight() override;
    uint32_t getBitsPerPixel() override;

    int32_t getLength() override;
    uint32_t getFilmWidth() override;
    uint32_t getFilmHeight() override;
    float getProgress() override;
    void playMusic(bool on) override;
    void control(float value) override;

    // One step of the film, then the texture that shows it.
    ITexture* getTexture() override;
    void update();

    bool isMusic() const { return m_music; }
    uint32_t getVolume() const { return m_volume.load(); }
    // The copy layout: 3 (32 bits) or 10 (16-bit 565).
    uint32_t getSurfaceType() const { return m_surfaceType; }

    // The format of the texture that updated last; getInfo reports it.
    static int32_t currentFormat();
    // The music texture whose thread runs, or null.
    static BinkTexture* playingMusic();
    // The stream the film's sound plays through; null while silent.
    sfx::IStreamSound* getSound() const { return m_sound.get(); }

private:
    bool createRenderTexture();
    void closeFilm();
    // A stream for the film's sound, when it has sound and the process plays any.
    void startSound();
    // Hands the samples decoded since the last step to the stream.
    void feedSound();
    static void musicThread(void* argument);
    static void stopMusic();

    std::unique_ptr<platform::Film> m_film;
    std::unique_ptr<sfx::IStreamSound> m_sound;
    std::vector<int16_t> m_samples;
    RefPtr<ITexture2D> m_renderTexture;
    std::string m_fileName;
    int m_firstFrames = 0;
    // The number of the frame last decoded (1 for the first), 0 before it.
    uint32_t m_shownFrame = 0;
    int32_t m_format = TF_XRGB_8888;
    uint32_t m_surfaceType = 3;
    std::atomic<uint32_t> m_volume{0};
    int m_slowFrames = c_slowFrames;
    double m_lastSlowFrame = 0.0;
    bool m_paused = false;
    bool m_music = false;
    // Held by the music thread over each step of the film, and by a pause
    // from another thread: both change the film's timing and m_paused.
    std::mutex m_filmMutex;
};

class TextureHandlerBink final : public RefCounted<ITextureMakingHandler> {
public:
    static constexpr uint32_t c_classId = c_classIdTextureHandlerBink;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureHandler.Bink";

    const std::string& getExtension() override { return m_extension; }
    bool canLoad() override { return true; }
    bool canSave() override { return false; }
    ITexture* createTexture(const std::string& fileName) override;
    ITextureDesc* getInfo(const std::string& fileName) override;

private:
    std::string m_extension = "OGV";
};

// Opens a film through the file manager: a ".bik" name is served from the
// ".ogv" file of the same base name when there is one. Null with a reason.
std::unique_ptr<platform::Film> openFilm(const std::string& fileName, std::string& error);

} // namespace tovi::kov2::rend
