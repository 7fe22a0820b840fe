// The WAVE reader. Chunks are walked by their sizes, so a chunk of another
// kind anywhere before or after the format is skipped, and nothing is read
// or allocated past the end of the file.
#include "Engine/SfxPc/Sample.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Driver.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_sampleSource = "Engine\\SfxPc\\Sample";

void report(int line, const char* expression, const std::string& name, const char* text)
{
    DebugMessage(DTAssert, c_sampleSource, line, expression) << name << text;
}

// Returns the number of bytes read, so callers compare it with 4. The array starts zeroed, so
// after a short read the missing high bytes count as 0 in the value.
uint32_t readU32(ISoundFileSource& source, uint32_t& value)
{
    uint8_t bytes[4] = {};
    const uint32_t got = source.read(bytes, 4);
    // Bytes are widened to unsigned before the shift; a plain uint8_t would promote to int, and a
    // top byte of 128 or more shifted by 24 would not fit it.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return got;
}

uint16_t u16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

// Resets the previous contents first, so one Sample can load several files in turn. Any failure
// leaves m_data empty, but m_waveFormat may still hold what the file's format chunk said, so
// callers must go by the result.
bool Sample::load(const std::string& name)
{
    m_name = name;
    m_waveFormat = WaveFormat{};
    m_data.clear();
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr) {
        report(__LINE__, "IDriver::getDriver()", "", " Sound driver not initialized.");
        return false;
    }
    ISoundFileSource* source = driver->getFileSource();
    if (source == nullptr || !source->open(name))
        return false;
    const bool read = readChunks(*source);
    // Closed before the result is looked at, so a failed read also releases the driver's file
    // source.
    source->close();
    if (!read || !acceptFormat()) {
        m_data.clear();
        return false;
    }
    return true;
}

// Mismatches in the twelve-byte RIFF header are reported and reading goes on; the result depends
// on finding both a full format chunk and a data chunk. The format must come first, because the
// walk ends at the data.
bool Sample::readChunks(ISoundFileSource& source)
{
    const uint32_t length = source.length();
    char id[4] = {};
    if (source.read(id, 4) != 4 || std::memcmp(id, "RIFF", 4) != 0)
        report(__LINE__, "chunkID == \"RIFF\"", m_name, " is not a RIFF file.");
    uint32_t riffSize = 0;
    if (readU32(source, riffSize) != 4)
        report(__LINE__, "readBytes == 4", m_name, " is corrupt.");
    else if (uint64_t(riffSize) + 8 != length)
        report(__LINE__, "chunkSize == ( stream->length() - 8 )", m_name, " is corrupt. Error: Wrong chunk size.");
    char format[4] = {};
    if (source.read(format, 4) != 4 || std::memcmp(format, "WAVE", 4) != 0)
        report(__LINE__, "format == \"WAVE\"", m_name, " is not a WAVE file.");

    bool haveFormat = false;
    bool haveData = false;
    // A chunk needs eight bytes for its id and size, so a shorter tail ends the walk.
    while (!haveData && source.position() + 8 <= length) {
        char chunkId[4] = {};
        source.read(chunkId, 4);
        uint32_t chunkSize = 0;
        readU32(source, chunkSize);
        // The loop condition left room for the id and size just read, so this subtraction does not
        // wrap below zero.
        const uint32_t remaining = length - source.position();
        if (std::memcmp(chunkId, "fmt ", 4) == 0 && !haveFormat) {
            if (chunkSize != 16)
                report(__LINE__, "chunkSize == ( sizeof(WAVEFORMATEX) - 2 )", m_name, " Error: Non PCM format.");
            uint8_t bytes[16] = {};
            // A longer format chunk is accepted for its first 16 bytes; a shorter one fails below,
            // before any field is decoded.
            const uint32_t want = std::min<uint32_t>(chunkSize, 16);
            if (source.read(bytes, want) != want || want < 16) {
                report(__LINE__, "readBytes == chunkSize", m_name, " is corrupt. Error: Read failed.");
                return false;
            }
            m_waveFormat.wFormatTag = u16At(bytes);
            m_waveFormat.nChannels = u16At(bytes + 2);
            m_waveFormat.nSamplesPerSec = u32At(bytes + 4);
            m_waveFormat.nAvgBytesPerSec = u32At(bytes + 8);
            m_waveFormat.nBlockAlign = u16At(bytes + 12);
            m_waveFormat.wBitsPerSample = u16At(bytes + 14);
            m_waveFormat.cbSize = 18;
            haveFormat = true;
            // Steps over the rest of the chunk and the pad byte of an odd size. A size of 18 skips
            // 2 bytes; a size of 17 skips 1 plus 1 pad.
            source.skip(std::min<uint32_t>(chunkSize - want + (chunkSize & 1), length - source.position()));
        } else if (std::memcmp(chunkId, "data", 4) == 0) {
            if (chunkSize > remaining)
                report(__LINE__, "chunkSize <= ( stream->length() - 44 )", m_name, " is corrupt. Error: Data size to large.");
            // Only what the file holds.
            m_data.resize(std::min(chunkSize, remaining));
            // A short read shrinks the vector to the bytes that really arrived, so no zero filling
            // is taken for sound.
            m_data.resize(m_data.empty() ? 0 : source.read(m_data.data(), uint32_t(m_data.size())));
            haveData = true;
        } else {
            // Chunks of other kinds (lists, cues, facts) carry nothing we play.
            source.skip(std::min<uint32_t>(chunkSize, remaining));
            // RIFF pads odd-sized chunks to an even length; without this step the next id would be
            // read one byte early.
            if ((chunkSize & 1) != 0)
                source.skip(1);
        }
    }
    if (!haveFormat) {
        report(__LINE__, "chunkID == \"fmt \"", m_name, " is corrupt. Error: Keyword 'fmt ' not found.");
        return false;
    }
    if (!haveData) {
        report(__LINE__, "chunkID == \"data\"", m_name, " is corrupt. Error: Keyword 'data' not found.");
        return false;
    }
    return true;
}

// Only PCM that the voices can play: 16-bit, or 8-bit widened to 16, in one
// or two channels at a rate above 0, with the block align those give.
bool Sample::acceptFormat()
{
    WaveFormat& f = m_waveFormat;
    const bool pcm = f.wFormatTag == 1 && (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec > 0 &&
                     (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
                     f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
    // Leaving here for other formats also keeps nBlockAlign at 1 or more below, so the remainder
    // never divides by zero. With an align of 4, ten bytes of data become eight.
    if (!pcm) {
        report(__LINE__, "wFormatTag == WAVE_FORMAT_PCM", m_name, " Error: Non PCM format.");
        return false;
    }
    // A cut-off last frame is dropped.
    m_data.resize(m_data.size() - m_data.size() % f.nBlockAlign);
    if (f.wBitsPerSample == 8) {
        std::vector<uint8_t> wide(m_data.size() * 2);
        for (size_t i = 0; i < m_data.size(); ++i) {
            // 8-bit WAVE samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            const int16_t value = int16_t((int(m_data[i]) - 128) * 256);
            // Low byte first, the same order in which 16-bit files store their samples.
            wide[2 * i] = uint8_t(value & 0xff);
            wide[2 * i + 1] = uint8_t((value >> 8) & 0xff);
        }
        m_data.swap(wide);
        // The format has to follow the widened data: stereo goes from an align of 2 to 4, and the
        // bytes per second are recomputed from the new align.
        f.wBitsPerSample = 16;
        f.nBlockAlign = uint16_t(f.nChannels * 2);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    }
    return true;
}

} // namespace tovi::kov2::sfx
