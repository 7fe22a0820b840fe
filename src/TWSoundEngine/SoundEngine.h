/*
 * The front of the script-driven sound engine: the table of tone pools (one
 * per sample and playback flags, loaded on first use), the tone handles
 * through which patch players reach their tones (with the last lookup
 * cached), the list of active patches that the sound update drives, and a
 * few engine-wide settings. Main thread only:
 *
 *     int index = SoundEngine::getToneBufferIndex({"shot.wav", true, false, false});
 *     ToneHandle handle;
 *     SoundEngine::makeToneHandle(index, handle);
 *     if (SoundEngine::refreshToneHandle(handle)) {
 *         SoundEngine::getCachedTone(handle)->setVolume(0.5f);
 *         SoundEngine::playToneHandle(handle);
 *     }
 *     // each sound update: SoundEngine::update(seconds); SoundEngine::updateVoices(seconds);
 *
 * Index 0 means "no tone pool" and tone id 0 "no tone".
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "TWSoundEngine/ToneBuffer.h"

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
    // Tone pools
    static int getToneBufferIndex(const ToneBufferKey& key);
    // 0 when the sample does not load; nothing is kept then.
    static int createToneBuffer(const ToneBufferKey& key);
    static void releaseToneBuffers();
    // Null for 0 and indices past the table.
    static ToneBuffer* getToneBuffer(int index);
    // Entries including the empty entry 0.
    static int getToneBufferCount();

    // Tone handles
    static void makeToneHandle(int index, ToneHandle& handle);
    // Finds the handle's tone (a new one when it has none; a loop starts at
    // once) and caches it; false when the pool is gone or a one-shot ended.
    static bool refreshToneHandle(ToneHandle& handle);
    static void playToneHandle(const ToneHandle& handle);
    static ToneStream* getCachedTone(const ToneHandle& handle);
    static void stopToneHandle(ToneHandle& handle);
    static void clearToneCache();

    // The pools in which a tone was started; updateVoices runs them and drops
    // those without tones.
    static void updateActiveToneBuffers();
    static void updateActiveToneBufferStates();
    static size_t getActiveToneBufferCount();

    // The sound update's voice pass, after the patches: the voice manager's
    // beginFrame, the active pools and the streams without a voice ask for
    // voices, the voice manager's updateVoices, then the pools' states.
    static void updateVoices(float seconds);

    // The voice manager's playback mode, with every pool moved to it.
    static void playInHardware();
    static void playInSoftware();
    static void playInAvailable();

    // Active patches: newest first. A removal asked for during update takes
    // effect at the end of that pass.
    static PatchRegistration* registerPatchPlayer(IActivePatch* player);
    static void unregisterPatchPlayerLater(PatchRegistration* registration);
    static void unregisterPatchPlayerNow(PatchRegistration* registration);
    static void update(float seconds);
    static int getActivePatchCount();
    // Where the playing 3D tones sound (the sound objects' debug view).
    static std::vector<kov2::Vec3> playingSourcePositions();

    // Pitch sources are applied n times a second; 0: never by time.
    static void setPitchChangeRate(unsigned rate);
    static float getPitchChangeRate();
    // What every tone volume is multiplied by (the master volume).
    static void setToneVolumeFactor(float factor);
    // The sound options' master volume, clamped to 0..1; it becomes the tone
    // volume factor.
    static void setMasterVolume(float volume);
    static float getMasterVolume();

    // Empty ones; null when out of memory.
    static SoundPatchContainer* createSoundPatchContainer();
    static PatchPlayerSet* createPatchPlayerSet();

    // One line per sounding tone, "<sample> group <g> vol <v> pitch <p> 3d
    // <0|1>", sorted, between newlines; empty when none sounds.
    static std::string listPlaying();
};

} // namespace tovi::tw::sound
