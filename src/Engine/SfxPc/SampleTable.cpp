// The table of sample data shared by the sample buffers.
#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/SfxPc/Sample.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_tableSource = "Engine\\SfxPc\\BufferData";
// Keyed by the name an entry was created under. Buffers keep iterators into this map, which
// std::map leaves valid while other entries come and go.
SampleTable s_loadedBuffers;
// Raised in copySampleData and lowered in freeSampleData, so sample bytes should be allocated and
// dropped through those two.
int s_soundMemory = 0;

} // namespace

SampleTable& loadedBuffers() { return s_loadedBuffers; }
int getSoundMemory() { return s_soundMemory; }

std::string frequencyName(uint32_t rate)
{
    switch (rate) {
    case 11025: return "11kHz";
    case 22050: return "22kHz";
    case 44100: return "44kHz";
    default:
        DebugMessage(DTError, c_tableSource, __LINE__) << "Invalid frequency.";
        return "";
    }
}

// A rate unlike the primary buffer's is only reported; the copy is made anyway. The size is
// overwritten and the new bytes are added to the total, so a caller replacing data must call
// freeSampleData first, while the old size is still known.
bool copySampleData(const Sample& sample, std::unique_ptr<uint8_t[]>& data, uint32_t& size)
{
    const uint32_t primary = IDriver::getDriver() ? IDriver::getDriver()->getPrimaryBufferFrequency() : 0;
    if (sample.m_waveFormat.nSamplesPerSec != primary) {
        DebugMessage(DTAssert, c_tableSource, __LINE__,
                     "sample->m_waveFormat.nSamplesPerSec == IDriver::getDriver()->getPrimaryBufferFrequency()")
            << "\n\t\tSound: Possible performance decrease." << "\n\t\tCause: Wave file < " << sample.m_name
            << " > has different sample rate (" << sample.m_waveFormat.nSamplesPerSec
            << "Hz) than the primary buffer (" << primary << "Hz).";
    }
    size = uint32_t(sample.m_data.size());
    data = std::make_unique<uint8_t[]>(size);
    if (size > 0)
        std::memcpy(data.get(), sample.m_data.data(), size);
    s_soundMemory += int(size);
    return true;
}

// Succeeds only for an entry that holds data, and then counts the buffer as one more user. On
// false nothing has changed, and the buffer's iterator is untouched.
bool acquireSample(const std::string& name, BufferData& buffer)
{
    auto it = s_loadedBuffers.find(name);
    if (it == s_loadedBuffers.end() || !it->second.buffer)
        return false;
    ++it->second.refCount;
    buffer.m_bufferIterator = it;
    return true;
}

// The count starts at 1 for the caller, who has to keep the returned iterator itself; unlike
// acquireSample, this does not attach a buffer.
SampleTable::iterator createSampleEntry(const std::string& name, const Sample& sample)
{
    SampleEntry entry;
    entry.frequency = sample.m_waveFormat.nSamplesPerSec;
    entry.channels = sample.m_waveFormat.nChannels;
    copySampleData(sample, entry.buffer, entry.size);
    entry.refCount = 1;
    entry.name = name;
    return s_loadedBuffers.insert_or_assign(name, std::move(entry)).first;
}

// Leaves the entry in the table with its size unchanged; only the bytes and their share of the
// total go.
void freeSampleData(SampleEntry& entry)
{
    KOV2_ASSERT_MSG(c_tableSource, entry.buffer, "No data in buffer..");
    if (!entry.buffer)
        return;
    entry.buffer.reset();
    s_soundMemory -= int(entry.size);
}

void releaseSample(BufferData& buffer)
{
    // The end iterator marks a buffer that holds no sample, so releasing twice does not lower the
    // count twice.
    if (buffer.m_bufferIterator == s_loadedBuffers.end())
        return;
    SampleEntry& entry = buffer.m_bufferIterator->second;
    if (entry.refCount == 1) {
        if (!entry.buffer)
            DebugMessage(DTAssert, c_tableSource, __LINE__, "m_bufferIterator->second.buffer") << "No buffer data...";
        DebugMessage(DTDebug, c_tableSource, __LINE__) << "Release sample memory refCnt: 0  Sample: " << buffer.m_sampleName;
        // Erasing the entry would free the bytes too, but only this call takes them off the memory
        // total.
        if (entry.buffer)
            freeSampleData(entry);
        // The entry reference dangles from here on, so nothing after this may use it.
        s_loadedBuffers.erase(buffer.m_bufferIterator);
    } else {
        --entry.refCount;
    }
    buffer.m_bufferIterator = s_loadedBuffers.end();
}

// An entry already at the new rate is skipped and the rest still reloaded.
bool reloadAllSamples(uint32_t rate)
{
    // Entries change in place: the key stays as it was while entry.name moves to the new file, so
    // the iterators held by buffers still lead to their sample.
    for (auto& [key, entry] : s_loadedBuffers) {
        if (entry.frequency == rate) {
            DebugMessage(DTDebug, c_tableSource, __LINE__) << "Reloading not neccessary, already correct. " << entry.name;
            continue;
        }
        DebugMessage(DTDebug, c_tableSource, __LINE__) << "Init reload: " << entry.name;
        if (!entry.buffer) {
            DebugMessage(DTError, c_tableSource, __LINE__) << "RZ: No sampledata loaded. This should not be..";
            return false;
        }
        const std::string from = frequencyName(entry.frequency);
        const std::string to = frequencyName(rate);
        // Swaps the rate tag inside the name: from 22050 to 44100, "shot_22kHz.wav" becomes
        // "shot_44kHz.wav". A name without the tag stays, and the same file is read again.
        const size_t at = from.empty() ? std::string::npos : entry.name.find(from);
        if (at != std::string::npos && !to.empty())
            entry.name.replace(at, from.size(), to);
        Sample sample;
        // Loading comes before freeing, so a failed load leaves this entry's old data in place.
        // Entries handled earlier keep their new data.
        if (!sample.load(entry.name))
            return false;
        freeSampleData(entry);
        copySampleData(sample, entry.buffer, entry.size);
        DebugMessage(DTDebug, c_tableSource, __LINE__) << "Reloaded: " << entry.name;
        // Takes the rate found in the file, which need not be the one asked for.
        entry.frequency = sample.m_waveFormat.nSamplesPerSec;
        if (entry.channels != sample.m_waveFormat.nChannels) {
            DebugMessage(DTAssert, c_tableSource, __LINE__, "sampleData.channels == sample.m_waveFormat.nChannels")
                << "Channels in new sample did not match channels in old!";
        }
    }
    // Reached only when no entry failed; after an early return the buffers keep their old
    // frequency.
    for (BufferData* buffer : BufferData::allBuffers())
        buffer->m_frequency = rate;
    return true;
}

} // namespace tovi::kov2::sfx
