// 64 sounds updated at 15 Hz on the loopback device with 32 voices: 32
// patch player sets of a looping patch and 32 of a one-shot patch played
// again each second (two samples, each line with one Volume and one Pitch
// block), through the patch players, the front, the tone pools, the voice
// manager and the sound thread's refills. Beside it in the same run, the
// same 32 sources driven directly: static buffers, the same gains and
// pitches set every update, the same mix. CPU time per second of sound.
// Goal: the sound engine costs at most twice the direct sources.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "support/SoundSignal.h"
#include "support/WaveFile.h"

namespace {

using namespace tovi::kov2::sfx;
using namespace tovi::tw::sound;

constexpr int c_rate = 22050;
constexpr int c_sounds = 32; // of each kind
constexpr int c_updates = 15;
constexpr int c_updateFrames = c_rate / c_updates;
constexpr float c_seconds = 1.0f / float(c_updates);

MemorySoundFileSource& files()
{
    static MemorySoundFileSource source;
    return source;
}

SoundEngine& soundEngine()
{
    static SoundEngine engine;
    return engine;
}

const std::vector<int16_t>& loopSamples()
{
    static const std::vector<int16_t> samples = tovi::test::makeTone(c_rate, 440.0, 2.0, 0.02);
    return samples;
}

const std::vector<int16_t>& shotSamples()
{
    static const std::vector<int16_t> samples = tovi::test::makeTone(c_rate, 300.0, 0.5, 0.02);
    return samples;
}

void startSound()
{
    if (IDriver::getDriver())
        return;
    ::setenv("HALVO_SOUND_CAPTURE", "unused.wav", 1);
    files().addFile("loop.wav", tovi::test::makeWave(tovi::test::pcmBytes(loopSamples()), {.rate = c_rate}));
    files().addFile("shot.wav", tovi::test::makeWave(tovi::test::pcmBytes(shotSamples()), {.rate = c_rate}));
    IDriver::createDriver();
    IDriver::getDriver()->init(nullptr, &files());
    IDriver::getDriver()->setPrimaryBufferFormat(1);
    VoiceManagerSettings settings;
    for (int i = 0; i < 3; ++i)
        settings.reserve2dMono[i] = settings.reserve2dStereo[i] = settings.relaxHwReservations[i] = 0.0f;
    settings.options = VoiceOptions{1, 100, false};
    soundEngine().voices().setSettings(settings);
    soundEngine().voices().createMutex();
    soundEngine().voices().setMaxVoices(c_sounds);
    soundEngine().groups().addGroup("Default");
}

// One line of the sample with a Volume and a Pitch block, both over an
// extern value the owner sets.
SoundPatchContainer* container(const char* sample, bool loop)
{
    auto* patch = new SoundPatchTemplate();
    patch->load(sample);
    if (loop)
        patch->setLoop();
    const int blocks[][2] = {{CSExtern, CDVolume}, {CSExtern, CDPitch}};
    for (const auto& block : blocks) {
        patch->beginEffect();
        patch->controlSource(block[0], "0");
        patch->controlDestination(block[1], "");
        patch->envelope(ETLinear);
        patch->param(block[1] == CDVolume ? 0.7f : 0.8f);
        patch->param(0.1f);
        patch->endEffect();
    }
    auto* made = new SoundPatchContainer();
    made->addPatch(patch);
    return made;
}

// The gain and pitch each sound gets, as the blocks give them.
constexpr float c_extern = 1.0f;
constexpr float c_gain = 0.7f + 0.1f * c_extern;
constexpr float c_pitch = 0.8f + 0.1f * c_extern;

void Engine(benchmark::State& state)
{
    startSound();
    std::unique_ptr<SoundPatchContainer> loops(container("loop.wav", true));
    std::unique_ptr<SoundPatchContainer> shots(container("shot.wav", false));
    std::vector<std::unique_ptr<PatchPlayerSet>> sets;
    for (int i = 0; i < 2 * c_sounds; ++i) {
        sets.push_back(std::make_unique<PatchPlayerSet>(soundEngine()));
        sets.back()->build(i < c_sounds ? loops.get() : shots.get());
        sets.back()->setExternAll(0, c_extern);
    }
    for (int index = 1; index < soundEngine().getToneBufferCount(); ++index)
        soundEngine().getToneBuffer(index)->setMaxTones(c_sounds);
    std::vector<int16_t> out(size_t(c_updateFrames) * 2);
    for (auto _ : state) {
        for (auto& set : sets)
            set->playAll(); // loops keep playing; one-shots start again
        for (int update = 0; update < c_updates; ++update) {
            soundEngine().update(c_seconds);
            soundEngine().updateVoices(c_seconds);
            // The sound thread's ticks at 20 Hz over the update's span.
            for (int tick = 0; tick < 2; ++tick)
                soundEngine().voices().threadUpdate();
            soundDevice()->render(out.data(), c_updateFrames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    int playing = 0;
    for (int index = 1; index < soundEngine().getToneBufferCount(); ++index)
        playing += soundEngine().getToneBuffer(index)->getPlayingCount();
    state.counters["tones"] = double(playing); // sounding at the end of the last second
    sets.clear();
    soundEngine().update(0.0f);
    soundEngine().releaseToneBuffers();
}

void Direct(benchmark::State& state)
{
    startSound();
    tovi::platform::SoundDevice* device = soundDevice();
    const std::vector<int16_t>* samples[2] = {&loopSamples(), &shotSamples()};
    uint32_t buffers[2];
    for (int kind = 0; kind < 2; ++kind) {
        buffers[kind] = device->createBuffer();
        device->bufferData(buffers[kind], 1, 16, samples[kind]->data(), samples[kind]->size() * 2, c_rate);
    }
    std::vector<uint32_t> sources;
    for (int i = 0; i < c_sounds; ++i) {
        sources.push_back(device->createSource());
        device->setRelative(sources.back(), true);
        device->setSourceBuffer(sources.back(), buffers[i < c_sounds / 2 ? 0 : 1]);
        device->setLooping(sources.back(), i < c_sounds / 2);
    }
    std::vector<int16_t> out(size_t(c_updateFrames) * 2);
    float time = 0.0f;
    for (auto _ : state) {
        for (int i = c_sounds / 2; i < c_sounds; ++i)
            device->play(sources[size_t(i)]);
        for (int update = 0; update < c_updates; ++update) {
            time += c_seconds;
            for (uint32_t source : sources) {
                device->setGain(source, c_gain);
                device->setPitch(source, c_pitch);
            }
            if (time <= c_seconds * 1.5f)
                for (int i = 0; i < c_sounds / 2; ++i)
                    device->play(sources[size_t(i)]);
            device->render(out.data(), c_updateFrames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    for (uint32_t source : sources) {
        device->stop(source);
        device->deleteSource(source);
    }
    for (uint32_t buffer : buffers)
        device->deleteBuffer(buffer);
}

BENCHMARK(Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(Direct)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The ratio is the direct sources over the engine: at least 1 / 2.
    return halvo::bench::runWithRatios(argc, argv, {{"sound update", "Engine", "Direct", 0.5}});
}
