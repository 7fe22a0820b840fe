// Sound scripts from arbitrary bytes, played: each container the parser
// builds becomes a player set that plays, runs ten sound updates on the
// loopback device, releases and is deleted. No crash, no NaN volume or pitch
// reaching a buffer, and no tone playing without a voice, during play and
// once the set is gone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "FuzzSupport.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "TWSoundEngine/VoiceManager.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "tests/support/SoundSignal.h"
#include "tests/support/WaveFile.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw::sound;

namespace {

// The sound engine of the runs; never deleted, as the driver.
SoundEngine& engine()
{
    static SoundEngine* made = new SoundEngine();
    return *made;
}

// The loopback device with three samples the seeds name; made once.
void startSound()
{
    static bool started = [] {
        ::setenv("HALVO_SOUND_CAPTURE", "unused.wav", 1);
        auto* samples = new sfx::MemorySoundFileSource();
        using namespace tovi::test;
        samples->addFile("a.wav", makeWave(pcmBytes(makeTone(11025, 440.0, 0.1))));
        samples->addFile("b.wav", makeWave(pcmBytes(makeTone(11025, 300.0, 0.3))));
        samples->addFile("sound/silence.wav", makeWave(pcmBytes(makeTone(11025, 0.0, 0.1))));
        sfx::IDriver::createDriver();
        sfx::IDriver::getDriver()->init(nullptr, samples);
        sfx::IDriver::getDriver()->setPrimaryBufferFormat(0);
        engine().voices().createMutex();
        engine().voices().setMaxVoices(8);
        engine().groups().addGroup("Default");
        engine().groups().addGroup("Menu");
        return true;
    }();
    (void)started;
}

// Every tone of every pool: finite values, and no more tones playing than
// voices in use, each playing tone holding one.
void checkTones()
{
    unsigned playing = 0;
    for (int index = 1; index < engine().getToneBufferCount(); ++index) {
        tovi::tw::sound::ToneBuffer* pool = engine().getToneBuffer(index);
        for (size_t i = 0; ToneStream* tone = pool->getToneAt(i); ++i) {
            sfx::BufferData* buffer = tone->getSampleBuffer();
            if (!std::isfinite(tone->getVolume()) || !std::isfinite(tone->getPitch()))
                __builtin_trap();
            if (buffer == nullptr)
                continue;
            if (!std::isfinite(buffer->getVolume()) || !std::isfinite(buffer->getPitch()))
                __builtin_trap();
            playing += tone->isPlaying() ? 1 : 0;
        }
    }
    if (playing > engine().voices().getVoiceCount() - engine().voices().getFreeVoiceCount())
        __builtin_trap();
}

// A sound update of 50 ms, the sound thread's refill and the mix of that span.
void update()
{
    static std::vector<int16_t> mix(2 * 551);
    engine().update(0.05f);
    engine().updateVoices(0.05f);
    engine().voices().threadUpdate();
    sfx::soundDevice()->render(mix.data(), 551);
}

} // namespace

HALVO_FUZZ_TARGET(patch_player)(const uint8_t* data, size_t size)
{
    halvo::fuzz::registerStreamClasses();
    startSound();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("sound/fuzz.ssc", data, size);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    SoundPatchContainer container;
    SoundScriptParser::parseSoundScript("sound/fuzz.ssc", &container);
    {
        PatchPlayerSet set(engine());
        if (set.build(&container)) {
            set.setExternAll(0, 0.5f);
            set.playAll();
            for (int i = 0; i < 10; ++i) {
                if (i == 6)
                    set.releaseAll();
                update();
                checkTones();
            }
        }
    }
    // The set is gone: its loops stop or finish their pass (at a random start
    // pitch near 0 that takes long), one-shots play out on their voices.
    for (int i = 0; i < 8; ++i)
        update();
    checkTones();
    if (engine().getActivePatchCount() != 0)
        __builtin_trap();
    engine().releaseToneBuffers();
    io::fileManager = nullptr;
    return 0;
}
