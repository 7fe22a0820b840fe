/*
 * Streamed sound: 16-bit samples that a producer makes as it goes (a film's
 * sound track) and a 2D voice plays as they come. The producer asks
 * createStreamSound for a stream of its format and writes to it; the sound
 * layer above installs the maker (a process without sound has none, and its
 * films stay silent). Deleting the stream ends its sound at once.
 *
 *     std::unique_ptr<IStreamSound> sound = createStreamSound(2, 44100);
 *     if (sound) { sound->setVolume(0.8f); sound->write(samples, count); }
 *
 * StreamBuffer2dData is the buffer such a stream plays through: its ring is
 * filled from a queue of samples instead of a loaded sample, resampled to the
 * ring's rate. When the queue
 * runs dry the ring gets silence, and as much of the next samples is skipped,
 * so the sound keeps in step with the clock its producer follows.
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Engine/SfxPc/BufferData.h"

namespace tovi::kov2::sfx {

class IStreamSound {
public:
    virtual ~IStreamSound() = default;
    // Appends interleaved frames of the stream's channels; any thread.
    virtual void write(const int16_t* samples, size_t count) = 0;
    // 0 .. 1, heard from the next sound update.
    virtual void setVolume(float volume) = 0;
    // A paused stream plays silence and skips nothing afterwards.
    virtual void setPaused(bool paused) = 0;
};

using StreamSoundMaker = std::function<std::unique_ptr<IStreamSound>(int channels, int rate)>;
void setStreamSoundMaker(StreamSoundMaker maker);
// Null without a maker or for a format outside 1-2 channels, 1000-192000 Hz.
std::unique_ptr<IStreamSound> createStreamSound(int channels, int rate);

class StreamBuffer2dData final : public Buffer2dData {
public:
    // Samples beyond this many seconds queued are dropped, oldest first.
    static constexpr int c_maxQueuedSeconds = 4;

    StreamBuffer2dData(int channels, int rate);

    // Any thread; takes its own lock, not the buffer's.
    void push(const int16_t* samples, size_t count);
    void setPaused(bool paused) { m_paused.store(paused); }
    size_t queuedSamples();

    bool isStereo() const override { return m_channels == 2; }
    // Primes the ring from the queue and plays; null stops at once.
    bool attachVoice(IVoiceRing* voice) override;
    void streamUpdate() override;

private:
    // The next quarter of the ring in the voice's channels.
    void fillQuarter(std::vector<uint8_t>& out);

    const int m_channels;
    const int m_rate;
    std::mutex m_queueMutex;
    std::deque<int16_t> m_queue;
    size_t m_owedFrames = 0; // played as silence while the queue was dry
    double m_phase = 0.0;    // of the next ring frame, in queued frames
    bool m_received = false;
    std::atomic<bool> m_paused{false};
    std::vector<uint8_t> m_ringScratch;
};

} // namespace tovi::kov2::sfx
