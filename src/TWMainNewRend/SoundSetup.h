/*
 * The application's side of sound: start-up, the per-frame update, the
 * sound thread that clocks the voice manager, the sound.* values and the
 * shutdown. The set-up owns the process's sound engine (its tone pools,
 * patches, voices, volume groups and streams), made with it and gone with
 * it; the driver's side is reached through ISoundServices. A process
 * without those (no sound driver) runs silent and every call here does
 * nothing:
 *
 *     SoundSetup sound;
 *     if (sound.initSound(window))        // false: "Failed to create sound driver."
 *         sound.updateSound(frameTime);   // at most updateFrequency times a second
 *     sound.shutdownSound();
 */
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"
#include "TWGame/MenuOptionValues.h"

namespace tovi::platform {
class ManualResetEvent;
class PeriodicTimer;
} // namespace tovi::platform

namespace tovi::tw::sound {
class SoundEngine;
}

namespace tovi::tw {

// What the sound info view shows, read from the running engine.
struct SoundInfoValues {
    int voices = 0;             // made by the voice manager
    int freeVoices = 0;
    int hardwareVoices = 0;     // the driver's own 3D sources
    int freeHardwareVoices = 0;
    int primaryRate = 0;
    int sample2dBytes = 0;
    int sample3dBytes = 0;
    int activePatches = 0;
    kov2::Vec3 listenerPosition;
    kov2::Vec3 listenerVelocity;
};

// What the application asks of the sound engine (driver, 3D listener, voice
// manager, volume groups).
class ISoundServices {
public:
    virtual ~ISoundServices() = default;
    // The driver singleton; false when no driver class exists.
    virtual bool createDriver() = 0;
    virtual bool initDriver(void* windowHandle) = 0;
    virtual void createListener() = 0;
    virtual void addRunTimeDirectory(const std::string& id, const std::string& path) = 0;
    virtual void addVolumeGroup(const std::string& name, float volume) = 0;
    virtual void setGroupVolume(const std::string& name, float volume) = 0;
    virtual void clearVolumeGroups() = 0;
    // The voice manager's work on the sound thread.
    virtual void voiceThreadUpdate() = 0;
    // The main thread's update: listener, patches, voice manager, buffers.
    virtual void updateFrame(float seconds) = 0;
    // Release every voice and allocate them anew.
    virtual void reallocateVoices() = 0;
    // The voice manager's own mutex, made once the sound thread runs.
    virtual void createVoiceManagerMutex() {}
    // Sets the primary format for the quality (0, 1, 2); when the driver
    // takes it, every voice is released and allocated anew.
    virtual bool initVoiceManager(int) { return false; }
    virtual void setMaxVoices(int count) = 0;
    // Sound engine, listener and driver.
    virtual void shutdown() = 0;
    // Before a restart re-executes the program: the new process goes on
    // with this one's capture file, if it writes one.
    virtual void handOnCapture() {}
    // The sound info view's values; false without a driver.
    virtual bool readSoundInfo(SoundInfoValues&) { return false; }
    // Where the playing 3D sounds are; false without a 3D listener.
    virtual bool readSoundSources(std::vector<kov2::Vec3>&) { return false; }
    // The voice manager's statistics graphs, once its first voice pass made
    // them: a column of this frame's counts, then the counts start again.
    virtual void drawVoiceStatistics() {}
};

// The sound engine of the process; null when it has none.
ISoundServices* getSoundServices();
void setSoundServices(ISoundServices* services);

class SoundSetup {
public:
    static constexpr const char* c_threadName = "VoiceManager_update_thread";

    SoundSetup();
    ~SoundSetup();
    SoundSetup(const SoundSetup&) = delete;
    SoundSetup& operator=(const SoundSetup&) = delete;

    // The sound engine this set-up owns; it lives as long as the set-up.
    sound::SoundEngine& soundEngine() const { return *m_soundEngine; }

    bool initSound(void* windowHandle);
    // After the settings files: the quality of the options (2 and 1 as they
    // are, anything else 0) sets the primary format and the voices are made.
    bool initVoiceManager();
    // The options' voice count becomes the voice manager's, once set.
    void applyVoiceCount();
    bool isStarted() const { return m_started; }
    void updateSound(float seconds);
    void shutdownSound();
    // Sets the volume of a group; nothing while sound is not started.
    void setGroupVolume(const std::string& name, float volume);

    // The sound thread's rate; a rate of 0 or below keeps the old one.
    void setStreamUpdateFrequency(int frequency);
    int getStreamUpdateFrequency() const { return m_streamUpdateFrequency.load(); }
    // 1000 / rate ms (integer division); 0 while no timer runs.
    uint32_t getTimerPeriod() const;
    // The voice manager's thread updates so far.
    uint64_t getThreadUpdates() const { return m_threadUpdates.load(); }

    // Rate of the main-thread update; 0 stops it.
    void setUpdateFrequency(float frequency);
    float getUpdateFrequency() const;
    void setBufferCacheSize(int size);
    int getBufferCacheSize() const { return m_bufferCacheSize; }
    void setReserve2dMonoChans(const kov2::Vec3& value);
    void setReserve2dStereoChans(const kov2::Vec3& value);
    void setRelaxHwReservations(const kov2::Vec3& value);
    // A negative limit keeps the old one.
    void setHardwareVoiceLimit(int limit)
    {
        if (limit >= 0)
            m_hardwareVoiceLimit = limit;
    }
    int getHardwareVoiceLimit() const { return m_hardwareVoiceLimit; }

    // The debug views of the frame render. The sound info: with sound
    // started and showSoundInfo on, the voice manager's graphs and eight
    // lines at x 100, y 355 .. 460 (the engine's voices, sample memory,
    // active patches and the listener). The sound objects: with drawSoundObjects on and a 3D
    // listener, a white circle of radius 0.3 at each playing 3D sound.
    static constexpr float c_soundCircleRadius = 0.3f;
    static constexpr uint32_t c_soundCircleColour = 0xffffffffu;
    using TextDrawer = std::function<void(int x, int y, const std::string& text)>;
    using CircleDrawer = std::function<void(const kov2::Vec3& centre, float radius, uint32_t colour)>;
    void drawSoundInfo(const TextDrawer& drawText);
    void drawSoundObjects(const CircleDrawer& drawCircle);
    // The listener position the sound info showed last.
    const kov2::Vec3& getShownListenerPosition() const { return m_listenerPosition; }

    SoundOptionValues m_options;
    bool m_showSoundInfo = false;
    bool m_drawSoundObjects = false;
    kov2::Vec3 m_reserve2dMonoChans;
    kov2::Vec3 m_reserve2dStereoChans;
    kov2::Vec3 m_relaxHwReservations;

    // Serialises the voice manager between the sound thread and the main
    // thread; the outermost sound lock (the order is in VoiceManager.h).
    std::recursive_mutex& voiceManagerMutex() { return m_voiceMutex; }

private:
    static void threadEntry(void* argument);
    void threadLoop();
    bool startTimer();
    void reallocateVoices();
    void stopSound();

    // Outlives the sound thread, which the destructor joins first.
    std::unique_ptr<sound::SoundEngine> m_soundEngine;
    bool m_started = false;
    kov2::Vec3 m_listenerPosition;
    // Read by the sound thread as it starts its timer and mixes the capture.
    std::atomic<int> m_streamUpdateFrequency{20};
    int m_bufferCacheSize = 0;
    int m_hardwareVoiceLimit = 32;
    float m_updatePeriod = 1.0f / 15.0f;
    float m_accumulatedTime = 0.0f;

    uint32_t m_thread = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<uint64_t> m_threadUpdates{0};
    std::unique_ptr<platform::ManualResetEvent> m_event;
    std::unique_ptr<platform::PeriodicTimer> m_timer;
    std::mutex m_timerMutex;
    std::recursive_mutex m_voiceMutex;
};

} // namespace tovi::tw
