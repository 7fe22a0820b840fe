/*
 * Stream tones: the voice side of streamed sound (a film's sound track). A
 * stream tone owns a streamed 2D buffer and plays it on a 2D voice of its
 * channels in the "Music" volume group; each sound update of the main thread
 * asks a voice for the streams that have none (requestVoices, run by the voice
 * manager's update), so a stream whose voice was taken gets one back. The
 * sound set-up installs the makers with install():
 *
 *     StreamTone::install();                         // with a sound driver
 *     auto sound = kov2::sfx::createStreamSound(2, 44100);
 *     sound->write(samples, count);                  // any thread
 */
#pragma once

#include <atomic>
#include <memory>

#include "Engine/SfxPc/StreamSound.h"
#include "TWSoundEngine/VoiceManager.h"

namespace tovi::tw::sound {

class StreamTone final : public IVoiceTone, public kov2::sfx::IStreamSound {
public:
    static constexpr const char* c_group = "Music";
    // Streams outrank every script's tone: a film's sound is not stolen.
    static constexpr int c_priority = 1 << 30;

    // Makes the "Music" group and installs the stream maker; uninstall
    // removes it (films made later stay silent).
    static void install();
    static void uninstall();
    static std::unique_ptr<kov2::sfx::IStreamSound> make(int channels, int rate);
    // Main thread: every living stream without a voice asks for one.
    static void requestVoices();
    static size_t liveCount();

    StreamTone(int channels, int rate);
    ~StreamTone() override;
    StreamTone(const StreamTone&) = delete;
    StreamTone& operator=(const StreamTone&) = delete;

    // IStreamSound
    void write(const int16_t* samples, size_t count) override { m_buffer.push(samples, count); }
    void setVolume(float volume) override { m_volume.store(volume); }
    void setPaused(bool paused) override { m_buffer.setPaused(paused); }

    // IVoiceTone
    bool is3d() const override { return false; }
    bool isStereo() const override { return m_buffer.isStereo(); }
    int getPriority() const override { return c_priority; }
    float getDistance() const override { return 0.0f; }
    bool isPlaying() const override;
    void stop() override;
    void update(float dt) override;
    void play(Voice* voice) override;
    kov2::sfx::BufferData* getSampleBuffer() override { return &m_buffer; }

private:
    mutable kov2::sfx::StreamBuffer2dData m_buffer;
    std::atomic<float> m_volume{1.0f};
};

} // namespace tovi::tw::sound
