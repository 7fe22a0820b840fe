/*
 * Films: Ogg Theora streams decoded frame after frame. The engine's video
 * textures drive a film with the operations a film player library offers:
 * wait (false when the next frame is due by the film's frame rate and the
 * clock), decode the current frame, copy it into a locked buffer with a
 * pitch, go to the next frame (after the last one the film starts again),
 * pause, volume, and sound and video on or off. A film's first Vorbis
 * stream is its sound: it is decoded with the pages the pictures need, at
 * least a little ahead of the picture on show, and handed out as 16-bit
 * samples for the caller to play. A sound stream that does not decode leaves
 * the film silent with a reason (getAudioError); the pictures still play.
 *
 * The bytes come through a FilmSource the caller gives (the engine's file
 * system), so archives and mod folders apply:
 *
 *     std::string error;
 *     std::unique_ptr<Film> film = Film::open(std::move(source), error);
 *     if (film && !film->wait()) { film->doFrame(); film->copyToBuffer(...); film->nextFrame(); }
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi::platform {

// A seekable run of bytes.
class FilmSource {
public:
    virtual ~FilmSource() = default;
    // Up to count bytes at the current position; 0 at the end or on error.
    virtual size_t read(void* buffer, size_t count) = 0;
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t size() = 0;
};

// Pixel layouts copyToBuffer writes.
enum FilmSurface : uint32_t {
    FSXrgb8888 = 3, // 32 bits, x r g b from the high byte down
    FSRgb565 = 10,  // 16 bits
};

// One picture row from video-range Y'CbCr (a chroma sample per column) to
// x r g b words, as films copy it out.
void convertFilmPixels(const unsigned char* luma, const unsigned char* blue, const unsigned char* red, uint32_t* out,
                       size_t width);

class Film {
public:
    // The largest picture side a film may have.
    static constexpr uint32_t c_maxSide = 4096;

    // Null with a reason in error when the bytes hold no Theora video, the
    // headers are broken or the picture is 0 or above c_maxSide on a side.
    static std::unique_ptr<Film> open(std::unique_ptr<FilmSource> source, std::string& error);
    virtual ~Film() = default;

    // The picture's size (not the coded frame's).
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    virtual uint32_t getFrameCount() const = 0;
    // 1 for the first frame.
    virtual uint32_t getCurrentFrame() const = 0;
    // Frames a second (never 0).
    virtual double getFrameRate() const = 0;

    // True while it is not yet time for the next frame (or while paused).
    virtual bool wait() = 0;
    // Decodes the current frame; a damaged frame keeps the last picture.
    virtual void doFrame() = 0;
    // Writes the last decoded picture (rows down to height) in the surface
    // layout; false for an unknown layout or too small a pitch.
    virtual bool copyToBuffer(void* destination, uint32_t pitch, uint32_t height, uint32_t surface) const = 0;
    virtual void nextFrame() = 0;
    virtual void pause(bool paused) = 0;
    virtual void setVolume(uint32_t volume) = 0;
    virtual uint32_t getVolume() const = 0;
    virtual void setSoundOn(bool on) = 0;
    // A film with its video off (music) decodes no pictures.
    virtual void setVideoOn(bool on) = 0;

    // The sound track: 1 or 2 channels (more are mixed down to two), 0 when
    // the film has none or its sound does not decode.
    virtual uint32_t getAudioChannels() const = 0;
    // Samples a second of one channel; 0 without sound.
    virtual uint32_t getAudioRate() const = 0;
    // Why a film that has a sound stream plays silent; empty otherwise.
    virtual const std::string& getAudioError() const = 0;
    // Appends the samples decoded since the last call (interleaved frames)
    // to out. With the sound off nothing is decoded.
    virtual void takeAudio(std::vector<int16_t>& out) = 0;
};

} // namespace tovi::platform
