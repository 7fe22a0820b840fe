/*
 * Stream tones: the voice side of streamed sound (a film's sound track). A
 * stream tone owns a streamed 2D buffer and plays it on a 2D voice of its
 * channels in the "Music" volume group; each sound update of the main thread
 * asks a voice for the streams that have none (requestVoices, run by the voice
 * pass of the sound engine that keeps them), so a stream whose voice was taken
 * gets one back. The sound set-up installs its engine's maker with install():
 *
 *     engine.streams().install();                    // with a sound driver
 *     auto sound = kov2::sfx::createStreamSound(2, 44100);
 *     sound->write(samples, count);                  // any thread
 */
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Engine/SfxPc/StreamSound.h"
#include "TWSoundEngine/VoiceManager.h"

namespace tovi::tw::sound {

class GroupVolumeManager;
class StreamTone;
struct ToneContext;

// The living streams of one sound engine, made and deleted on the main
// thread; it outlives them.
class StreamTones {
public:
    StreamTones(ToneContext& tones, GroupVolumeManager& groups) : m_tones(tones), m_groups(groups) {}
    // A maker still installed goes with it: no film reaches a stream set that is gone.
    ~StreamTones();
    StreamTones(const StreamTones&) = delete;
    StreamTones& operator=(const StreamTones&) = delete;

    // Makes the "Music" group and installs this engine's stream maker;
    // uninstall removes it (films made later stay silent).
    void install();
    void uninstall();
    std::unique_ptr<kov2::sfx::IStreamSound> make(int channels, int rate);
    // Main thread: every living stream without a voice asks for one.
    void requestVoices();
    size_t liveCount() const { return m_live.size(); }

private:
    friend class StreamTone;

    ToneContext& m_tones;
    GroupVolumeManager& m_groups;
    std::vector<StreamTone*> m_live;
    bool m_installed = false;
};

class StreamTone final : public IVoiceTone, public kov2::sfx::IStreamSound {
public:
    static constexpr const char* c_group = "Music";
    // Streams outrank every script's tone: a film's sound is not stolen.
    static constexpr int c_priority = 1 << 30;

    StreamTone(StreamTones& streams, int channels, int rate);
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
    StreamTones& m_streams;
    mutable kov2::sfx::StreamBuffer2dData m_buffer;
    std::atomic<float> m_volume{1.0f};
};

} // namespace tovi::tw::sound
