// The sound of world objects heard in tests: the loopback device at 22050 Hz
// with a sound engine of its own, the process's while it lives, the sound
// module's makers and the templates' script loader, so objects made while it
// lives get real sound objects; samples in memory. Objects with sound go
// before it does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "WorldObjTemplSoundTW/SoundObject.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundSignal.h"
#include "support/WaveFile.h"

namespace halvo::test {

class LoopbackSound {
public:
    LoopbackSound()
    {
        halvo::test::ScopedEnvironment capture("HALVO_SOUND_CAPTURE", "unused.wav");
        using tovi::kov2::sfx::IDriver;
        EXPECT_TRUE(IDriver::createDriver());
        EXPECT_TRUE(IDriver::getDriver()->init(nullptr, &m_samples));
        EXPECT_TRUE(IDriver::getDriver()->setPrimaryBufferFormat(1));
        // A 0.1 s ping at 1 kHz.
        m_samples.addFile("ping.wav", tovi::test::makeWave(tovi::test::pcmBytes(tovi::test::makeTone(22050, 1000.0, 0.1))));
        using namespace tovi::tw::sound;
        VoiceManagerSettings settings;
        settings.options = VoiceOptions{1, 100, false};
        m_engine.voices().setSettings(settings);
        m_engine.voices().createMutex();
        m_engine.voices().setMaxVoices(8);
        m_engine.groups().addGroup("Default");
        setSoundEngine(&m_engine);
        createSoundObjectPool();
        installSoundObjectMakers();
        installSoundScriptLoader();
    }
    ~LoopbackSound()
    {
        using namespace tovi::tw::sound;
        removeSoundScriptLoader();
        removeSoundObjectMakers();
        setSoundEngine(nullptr);
        m_engine.update(0.0f);
        m_engine.voices().setMaxVoices(0);
        m_engine.releaseToneBuffers();
        m_engine.voices().destroyMutex();
        tovi::kov2::sfx::IDriver::destroyDriver();
        m_engine.groups().clear();
    }

    tovi::tw::sound::SoundEngine& engine() { return m_engine; }

    // 50 ms sound updates with their mix; the rms of the whole run.
    double run(float seconds)
    {
        using namespace tovi::tw::sound;
        std::vector<int16_t> mix, block(2 * 1102);
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) {
            m_engine.update(0.05f);
            m_engine.updateVoices(0.05f);
            m_engine.voices().threadUpdate();
            tovi::kov2::sfx::soundDevice()->render(block.data(), 1102);
            mix.insert(mix.end(), block.begin(), block.end());
        }
        return tovi::test::rmsOf(tovi::test::channelOf(mix, 0, 0, mix.size() / 2));
    }

    void addSample(const std::string& name, std::vector<uint8_t> bytes) { m_samples.addFile(name, std::move(bytes)); }

private:
    tovi::tw::sound::SoundEngine m_engine;
    tovi::kov2::sfx::MemorySoundFileSource m_samples;
};

} // namespace halvo::test
