// 32 voices streaming 2 s samples through 100 ms rings on the loopback
// device (the sound thread's ticks at 20 Hz and the mixing), beside the same
// 32 sources playing the samples from whole static buffers in the same run.
// Goal: streaming costs at most 1.5 times the static playback.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Platform/Sound/PlatformSound.h"
#include "TWSoundEngine/Voice.h"
#include "support/SoundSignal.h"
#include "support/WaveFile.h"

namespace {

using namespace tovi::kov2::sfx;
using tovi::tw::sound::Voice;
using tovi::tw::sound::VoiceOptions;

constexpr int c_rate = 44100;
constexpr int c_voices = 32;
// 44100 / 100 divides evenly to 441 frames, so the 200 steps render 88200 frames, as many as the 2
// s tone holds at this rate.
constexpr int c_stepFrames = c_rate / 100; // 10 ms
constexpr int c_steps = 200;               // 2 s

MemorySoundFileSource& files()
{
    static MemorySoundFileSource source;
    return source;
}

const std::vector<int16_t>& tone()
{
    static const std::vector<int16_t> samples = tovi::test::makeTone(c_rate, 440.0, 2.0, 0.02);
    return samples;
}

// The driver is shared by the whole process. Both benchmarks call this, and the library may enter
// each one several times while it settles the iteration count, so calls after the first return at
// once and both measure on the same device.
void startDriver()
{
    if (IDriver::getDriver())
        return;
    ::setenv("HALVO_SOUND_CAPTURE", "unused.wav", 1);
    files().addFile("tone.wav", tovi::test::makeWave(tovi::test::pcmBytes(tone()), {.rate = c_rate}));
    IDriver::createDriver();
    IDriver::getDriver()->init(nullptr, &files());
    IDriver::getDriver()->setPrimaryBufferFormat(2);
}

void Streaming(benchmark::State& state)
{
    startDriver();
    // Voices are declared before the buffers that get raw pointers to them: locals are destroyed
    // in reverse, so the buffers go first while their voices still exist.
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<std::unique_ptr<Buffer2dData>> buffers;
    for (int i = 0; i < c_voices; ++i) {
        voices.push_back(std::make_unique<Voice>(Voice::c_2dMono, VoiceOptions{2, 100, false}));
        buffers.push_back(std::make_unique<Buffer2dData>());
        buffers.back()->loadSample("tone.wav");
    }
    std::vector<int16_t> out(size_t(c_stepFrames) * 2);
    for (auto _ : state) {
        // Attached anew in each iteration, because the previous one ended by stopping every
        // buffer.
        for (int i = 0; i < c_voices; ++i)
            buffers[size_t(i)]->attachVoice(voices[size_t(i)].get());
        for (int step = 0; step < c_steps; ++step) {
            // Every fifth 10 ms step is a refill, so one comes each 50 ms: 40 rounds per
            // iteration, the first at step 0, before anything is rendered.
            if (step % 5 == 0)
                for (auto& buffer : buffers)
                    buffer->streamUpdate();
            soundDevice()->render(out.data(), c_stepFrames);
        }
        for (auto& buffer : buffers)
            buffer->stop();
        benchmark::DoNotOptimize(out.data());
    }
}

void Static(benchmark::State& state)
{
    startDriver();
    tovi::platform::SoundDevice* device = soundDevice();
    std::vector<uint32_t> sources, samples;
    for (int i = 0; i < c_voices; ++i) {
        samples.push_back(device->createBuffer());
        // The size is in bytes, two for each 16-bit mono sample.
        device->bufferData(samples.back(), 1, 16, tone().data(), tone().size() * 2, c_rate);
        sources.push_back(device->createSource());
        device->setRelative(sources.back(), true);
        device->setDistances(sources.back(), 1.0f, 1.0f, 0.0f);
        device->setPosition(sources.back(), 0.0f, 0.0f, -1.0f);
        device->setSourceBuffer(sources.back(), samples.back());
    }
    std::vector<int16_t> out(size_t(c_stepFrames) * 2);
    for (auto _ : state) {
        for (uint32_t source : sources)
            device->play(source);
        for (int step = 0; step < c_steps; ++step)
            device->render(out.data(), c_stepFrames);
        for (uint32_t source : sources)
            device->stop(source);
        benchmark::DoNotOptimize(out.data());
    }
    // The device outlives this function, so sources and buffers are given back here. Each source
    // goes before the sample buffer set on it.
    for (int i = 0; i < c_voices; ++i) {
        device->deleteSource(sources[size_t(i)]);
        device->deleteBuffer(samples[size_t(i)]);
    }
}

BENCHMARK(Streaming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Static)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Worked example: static at 10 ms and streaming at 15 ms give 10 / 15 = 0.67, just at the bound;
// slower streaming lowers the ratio.
int main(int argc, char** argv)
{
    // The ratio is static over streaming: at least 1 / 1.5.
    return halvo::bench::runWithRatios(argc, argv, {{"streaming", "Streaming", "Static", 1.0 / 1.5}});
}
