/*
 * The front of the script-driven sound engine: the table of tone pools (one
 * per sample and playback flags, loaded on first use), the tone handles
 * through which patch players reach their tones (with the last lookup
 * cached), the list of active patches that the sound update drives, and a
 * few engine-wide settings. It owns the rest of the engine's running state
 * too: the voice manager, the volume groups and the living streams. The
 * program's sound set-up owns one and hands it to the parts that play
 * through it; the lock order of the voices is in VoiceManager.h. Main
 * thread only:
 *
 *     SoundEngine engine;
 *     int index = engine.getToneBufferIndex({"shot.wav", true, false, false});
 *     ToneHandle handle;
 *     engine.makeToneHandle(index, handle);
 *     if (engine.refreshToneHandle(handle)) {
 *         engine.getCachedTone(handle)->setVolume(0.5f);
 *         engine.playToneHandle(handle);
 *     }
 *     // each sound update: engine.update(seconds); engine.updateVoices(seconds);
 *
 * Index 0 means "no tone pool" and tone id 0 "no tone".
 */
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/StreamTone.h"
#include "TWSoundEngine/ToneBuffer.h"
#include "TWSoundEngine/VoiceManager.h"

namespace tovi::tw::sound {

class SoundPatchContainer;
class PatchPlayerSet;

// Ordered by loop, then 3D, then streaming (false first), then the name's bytes.
struct ToneBufferKeyLess {
    bool operator()(const ToneBufferKey& a, const ToneBufferKey& b) const;
};

struct ToneHandle {
    int toneBufferIndex = 0;
    int toneId = 0;
    bool operator==(const ToneHandle&) const = default;
};

// What the active-patch list drives once per sound update.
class IActivePatch {
public:
    virtual ~IActivePatch() = default;
    virtual void update(float seconds) = 0;
};

// A place in the active-patch list; the patch that registered holds it.
struct PatchRegistration;

class SoundEngine {
public:
    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // The parts of the engine its players, tones and streams go through.
    VoiceManager& voices() { return m_voices; }
    GroupVolumeManager& groups() { return m_groups; }
    StreamTones& streams() { return m_streams; }
    ToneContext& toneContext() { return m_tones; }

    // Tone pools
    int getToneBufferIndex(const ToneBufferKey& key);
    // 0 when the sample does not load; nothing is kept then.
    int createToneBuffer(const ToneBufferKey& key);
    void releaseToneBuffers();
    // Null for 0 and indices past the table.
    ToneBuffer* getToneBuffer(int index) const;
    // Entries including the empty entry 0.
    int getToneBufferCount() const { return int(m_table.size()); }

    // Tone handles
    static void makeToneHandle(int index, ToneHandle& handle) { handle = ToneHandle{index, 0}; }
    // Finds the handle's tone (a new one when it has none; a loop starts at
    // once) and caches it; false when the pool is gone or a one-shot ended.
    bool refreshToneHandle(ToneHandle& handle);
    void playToneHandle(const ToneHandle& handle);
    ToneStream* getCachedTone(const ToneHandle& handle);
    void stopToneHandle(ToneHandle& handle);
    void clearToneCache();

    // The pools in which a tone was started; updateVoices runs them and drops
    // those without tones.
    void updateActiveToneBuffers();
    void updateActiveToneBufferStates();
    size_t getActiveToneBufferCount() const { return m_activeBuffers.size(); }

    // The sound update's voice pass, after the patches: the voice manager's
    // beginFrame, the active pools and the streams without a voice ask for
    // voices, the voice manager's updateVoices, then the pools' states.
    void updateVoices(float seconds);

    // The voice manager's playback mode, with every pool moved to it.
    void playInHardware() { setPlaybackMode(true, false); }
    void playInSoftware() { setPlaybackMode(false, true); }
    void playInAvailable() { setPlaybackMode(false, false); }

    // Active patches: newest first. A removal asked for during update takes
    // effect at the end of that pass.
    PatchRegistration* registerPatchPlayer(IActivePatch* player);
    void unregisterPatchPlayerLater(PatchRegistration* registration);
    void unregisterPatchPlayerNow(PatchRegistration* registration);
    void update(float seconds);
    int getActivePatchCount() const { return int(m_patches.size()); }
    // Where the playing 3D tones sound (the sound objects' debug view).
    std::vector<kov2::Vec3> playingSourcePositions() const;

    // Pitch sources are applied n times a second; 0: never by time.
    void setPitchChangeRate(unsigned rate);
    float getPitchChangeRate() const;
    // What every tone volume is multiplied by (the master volume).
    void setToneVolumeFactor(float factor) { m_tones.volumeFactor = factor; }
    float getToneVolumeFactor() const { return m_tones.volumeFactor; }
    // The sound options' master volume, clamped to 0..1; it becomes the tone
    // volume factor.
    void setMasterVolume(float volume);
    float getMasterVolume() const { return m_masterVolume; }

    // Empty ones; null when out of memory. A set plays through this engine.
    static SoundPatchContainer* createSoundPatchContainer();
    PatchPlayerSet* createPatchPlayerSet();

    // One line per sounding tone, "<sample> group <g> vol <v> pitch <p> 3d
    // <0|1>", sorted, between newlines; empty when none sounds.
    std::string listPlaying() const;

private:
    // A change moves the pools, then releases every voice.
    void setPlaybackMode(bool hardware, bool software);
    void eraseRegistration(PatchRegistration* registration);

    // Declared before what holds them: tones give their voices back as the
    // table goes.
    VoiceManager m_voices;
    GroupVolumeManager m_groups;
    ToneContext m_tones;
    StreamTones m_streams;
    std::vector<std::unique_ptr<ToneBuffer>> m_table; // entry 0 stays empty
    std::map<ToneBufferKey, int, ToneBufferKeyLess> m_keys;
    ToneHandle m_cachedHandle;
    ToneStream* m_cachedTone = nullptr;
    std::set<int> m_activeBuffers; // table indices: a stable update order
    std::list<PatchRegistration*> m_patches; // newest first; owned
    std::vector<PatchRegistration*> m_pendingRemovals;
    bool m_updating = false;
    float m_masterVolume = 1.0f;
};

// The process's sound engine, for the callers that reach it from anywhere
// (the menus' options, the world's sound makers): the one the program's
// sound set-up owns; null while none is set.
SoundEngine* getSoundEngine();
void setSoundEngine(SoundEngine* engine);

} // namespace tovi::tw::sound
