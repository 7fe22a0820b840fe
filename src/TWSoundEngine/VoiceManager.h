/*
 * The voice manager: a fixed pool of voices that tones borrow by kind (3D,
 * 2D mono, 2D stereo) and priority, and the sound thread's refill of the
 * voices in use. It calls nothing above it: once per sound update the sound
 * engine front (SoundEngine::updateVoices) runs beginFrame, lets the tone
 * pools and streams request voices, then updateVoices, which hands the
 * voices in use to the sound thread; threadUpdate (the thread's tick)
 * streams their buffers. The sound engine owns one; its tones and streams
 * hold it for the voices they give back.
 *
 * Lock order, outermost first; no code takes an earlier one while holding a
 * later one:
 *   1. the sound set-up's voice mutex (SoundSetup::voiceManagerMutex): held
 *      by the frame's sound update, the thread's tick and the console rows
 *      that change voices;
 *   2. the manager's mutex (createMutex): the voices the thread serves and
 *      their owners;
 *   3. one sample buffer's mutex (BufferData::getMutex);
 *   4. a stream buffer's queue mutex, under its buffer's or alone when a
 *      film writes samples;
 *   5. the sound device's error mutex, under any of these; nothing is taken
 *      under it.
 * The set-up's timer mutex is taken alone.
 *
 *     VoiceManager& voices = engine.voices();
 *     voices.setSettings(settings);   // reservations, detail, options
 *     voices.createMutex();
 *     voices.setMaxVoices(24);
 *     voices.beginFrame(); ... requestVoice(tone, loop) ...; voices.updateVoices(dt);
 */
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "TWSoundEngine/Voice.h"

namespace tovi::kov2::rend {
class SimpleBlockGraphD3D;
}

namespace tovi::kov2::sfx {
class BufferData;
}

namespace tovi::tw::sound {

// What the voice manager asks of a tone.
class IVoiceTone {
public:
    virtual ~IVoiceTone() = default;
    virtual bool is3d() const = 0;
    virtual bool isStereo() const = 0;
    virtual int getPriority() const = 0;
    virtual float getDistance() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
    virtual void update(float dt) = 0;
    virtual void play(Voice* voice) = 0;
    // The sample buffer the sound thread streams; null when none.
    virtual kov2::sfx::BufferData* getSampleBuffer() = 0;
};

// The game's settings the pool is laid out by.
struct VoiceManagerSettings {
    float reserve2dMono[3] = {4, 4, 4};
    float reserve2dStereo[3] = {2, 2, 2};
    float relaxHwReservations[3] = {0.5f, 0.5f, 0.5f};
    int soundDetail = 3; // 1 to 3
    VoiceOptions options;
};

struct VoiceCounters {
    int used[3] = {};    // 3D, 2D mono, 2D stereo
    int refused[3] = {};
};

class VoiceManager {
public:
    VoiceManager();
    ~VoiceManager();
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    void setSettings(const VoiceManagerSettings& settings) { m_settings = settings; }
    const VoiceManagerSettings& getSettings() const { return m_settings; }
    // The mutex the sound set-up makes; without it the manager does nothing.
    void createMutex();
    void destroyMutex();

    void allocateVoices();
    void releaseAllVoices();
    // A tone that goes away: its voice returns to the free list at once and
    // the sound thread stops serving it.
    void releaseTone(IVoiceTone* tone);
    void setMaxVoices(unsigned count);
    unsigned getMaxVoices() const { return m_maxVoices; }
    // 0, 1, 2: 11025, 22050, 44100 Hz; reloads every sample at the rate.
    void setQuality(int quality);

    // Where the voices' buffers go: the device's own sources, the mixer, or
    // either. A change releases every voice (they are made anew later); the
    // sound engine front's own playIn* also moves its tone pools.
    void playInHardware() { setPlaybackMode(true, false); }
    void playInSoftware() { setPlaybackMode(false, true); }
    void playInAvailable() { setPlaybackMode(false, false); }
    bool isPlayingInHardware() const { return m_hardware; }
    bool isPlayingInSoftware() const { return m_software; }

    // A sound update's voice pass, between beginFrame and updateVoices.
    void requestVoice(IVoiceTone* tone, bool loop);
    void beginFrame();
    void updateVoices(float dt);
    // The sound thread's tick.
    void threadUpdate();

    unsigned getVoiceCount() const { return m_voiceCount; }
    unsigned getFreeVoiceCount() const { return m_voiceCount - unsigned(m_updated.size()); }
    const std::vector<std::unique_ptr<Voice>>& getAllVoices() const { return m_all; }
    VoiceCounters takeCounters();

    // The statistics overlay: one sample of the counters per call into four
    // graphs (all kinds, 3D, 2D mono, 2D stereo; green in use, red refused),
    // drawn, then the counters start again from zero.
    static constexpr int c_statisticsGraphs = 4;
    void drawStatistics();
    // The graph by that order; null before the first update or draw.
    const kov2::rend::SimpleBlockGraphD3D* getStatisticsGraph(int index) const;

private:
    void createStatisticsGraphs();
    void setPlaybackMode(bool hardware, bool software);
    // The sound thread reads owners under the manager's mutex.
    void setOwner(Voice* voice, IVoiceTone* tone);

    VoiceManagerSettings m_settings;
    std::unique_ptr<std::recursive_mutex> m_mutex;
    unsigned m_maxVoices = 0;
    unsigned m_voiceCount = 0;
    std::vector<std::unique_ptr<Voice>> m_all;
    std::list<Voice*> m_freeVoices;
    std::list<Voice*> m_active;
    std::vector<Voice*> m_updated;
    // What the sound thread serves; under the manager's mutex.
    std::vector<Voice*> m_threadVoices;
    VoiceCounters m_counters;
    bool m_hardware = false;
    bool m_software = false;
    // All kinds, 3D, 2D mono, 2D stereo: voices in use and refused requests.
    std::array<std::unique_ptr<kov2::rend::SimpleBlockGraphD3D>, c_statisticsGraphs> m_graphs;
};

} // namespace tovi::tw::sound
