/*
 * The sound engine behind the application's sound set-up: the driver on the
 * platform's sound device, the game's 3D listener, and the set-up's own
 * sound engine (its voice manager and the sound thread's tick, the volume
 * groups and the front). The set-up's values (reservations, buffer cache,
 * hardware limit, sound options) are read at each voice allocation:
 *
 *     SoundServices services(soundSetup);
 *     setSoundServices(&services);
 *     soundSetup.initSound(window);       // opens the device
 *     soundSetup.initVoiceManager();      // after the settings files
 *     ...
 *     soundSetup.shutdownSound();         // then setSoundServices(nullptr)
 */
#pragma once

#include <map>
#include <string>

#include "Engine/SfxPc/Driver.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWSoundEngine/SoundEngine.h"

namespace tovi::tw {

class SoundServices final : public ISoundServices {
public:
    // Plays through the set-up's sound engine, which outlives it.
    explicit SoundServices(const SoundSetup& setup) : m_setup(setup), m_engine(setup.soundEngine()) {}

    bool createDriver() override;
    bool initDriver(void* windowHandle) override;
    void createListener() override;
    void addRunTimeDirectory(const std::string& id, const std::string& path) override;
    void addVolumeGroup(const std::string& name, float volume) override;
    void setGroupVolume(const std::string& name, float volume) override;
    void clearVolumeGroups() override;
    void voiceThreadUpdate() override;
    void updateFrame(float seconds) override;
    void reallocateVoices() override;
    void setMaxVoices(int count) override;
    void createVoiceManagerMutex() override;
    bool initVoiceManager(int quality) override;
    void shutdown() override;
    void handOnCapture() override;
    bool readSoundInfo(SoundInfoValues& values) override;
    bool readSoundSources(std::vector<kov2::Vec3>& positions) override;
    void drawVoiceStatistics() override;

    // A volume group's volume; -1 for a group that does not exist.
    float getGroupVolume(const std::string& name) const;
    const std::map<std::string, std::string>& getRunTimeDirectories() const { return m_directories; }

    // Whether a process of this kind opens a sound device: never a dedicated
    // server; a client without a display only to write a capture file.
    static bool wantsDevice(bool dedicated, bool headlessClient);

    // Where a restart leaves the counter its capture file began at, for the
    // process it re-executes; that process takes it out of the environment.
    static constexpr const char* c_captureOriginVariable = "HALVO_SOUND_CAPTURE_ORIGIN";

private:
    // The set-up's values into the voice manager's settings.
    void applySettings();

    const SoundSetup& m_setup;
    sound::SoundEngine& m_engine;
    kov2::sfx::SoundFileSource m_files;
    std::map<std::string, std::string> m_directories;
};

} // namespace tovi::tw
