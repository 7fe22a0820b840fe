// WAVE files: headers cut short, sizes past the end, zero channels or rate,
// odd block aligns, chunks in any order, through the sample reader and the
// sample table: refused with a report or loaded, never a read past the data
// or an allocation above the file's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Sample.h"
#include "FuzzTarget.h"

namespace {

tovi::kov2::sfx::MemorySoundFileSource* files()
{
    static tovi::kov2::sfx::MemorySoundFileSource* source = [] {
        // The loopback device: no sound card is needed.
        ::setenv("HALVO_SOUND_CAPTURE", "unused.wav", 1);
        auto* memory = new tovi::kov2::sfx::MemorySoundFileSource();
        tovi::kov2::sfx::IDriver::createDriver();
        tovi::kov2::sfx::IDriver::getDriver()->init(nullptr, memory);
        tovi::kov2::sfx::IDriver::getDriver()->setPrimaryBufferFormat(1);
        return memory;
    }();
    return source;
}

} // namespace

HALVO_FUZZ_TARGET(wave_file)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2::sfx;
    files()->addFile("fuzz.wav", std::vector<uint8_t>(data, data + size));
    Sample sample;
    if (!sample.load("fuzz.wav"))
        return 0;
    if (sample.m_data.size() > 2 * size) // 8-bit data doubles when widened
        std::abort();
    BufferData buffer;
    buffer.m_sampleName = "fuzz.wav";
    buffer.m_bufferIterator = createSampleEntry("fuzz.wav", sample);
    releaseSample(buffer);
    return 0;
}
