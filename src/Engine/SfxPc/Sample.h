/*
 * WAVE samples: a file read whole into memory, checked and reported, and
 * the process-wide table of sample data that every sample buffer playing
 * the same file shares by reference count. Sample files exist once per
 * sound quality, named with the rate tag "11kHz", "22kHz" or "44kHz"; a
 * quality change reloads every entry from the file with the new tag.
 *
 *     Sample sample;
 *     if (sample.load("sound/shot_22kHz.wav")) ... sample.m_waveFormat ...
 *
 * Only PCM mono or stereo at 16 bits loads; 8-bit data is widened to 16.
 * Main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovi::kov2::sfx {

// The format record of a WAVE file (little-endian on disk).
struct WaveFormat {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

class Sample {
public:
    bool load(const std::string& name);

    WaveFormat m_waveFormat;
    std::vector<uint8_t> m_data;
    std::string m_name;

private:
    bool readChunks(class ISoundFileSource& source);
    bool acceptFormat();
};

class BufferData;

struct SampleEntry {
    uint32_t frequency = 0;
    uint16_t channels = 0;
    std::unique_ptr<uint8_t[]> buffer;
    int refCount = 0;
    uint32_t size = 0;
    std::string name;
};

using SampleTable = std::map<std::string, SampleEntry>;

// The table of loaded samples and the bytes they hold.
SampleTable& loadedBuffers();
int getSoundMemory();

// "11kHz", "22kHz", "44kHz"; empty (and an error) for any other rate.
std::string frequencyName(uint32_t rate);
// Copies the sample's data out; reports a rate unlike the primary buffer's.
bool copySampleData(const Sample& sample, std::unique_ptr<uint8_t[]>& data, uint32_t& size);
bool acquireSample(const std::string& name, BufferData& buffer);
SampleTable::iterator createSampleEntry(const std::string& name, const Sample& sample);
void releaseSample(BufferData& buffer);
void freeSampleData(SampleEntry& entry);
// Reloads every entry from its file at the new rate.
bool reloadAllSamples(uint32_t rate);

} // namespace tovi::kov2::sfx
