/*
 * Mixed frames go through write, which converts them to the file's rate if needed, and on to
 * append, which puts them behind the data already there. All file access is by explicit offset,
 * and m_dataBytes is both the length written so far and the place of the next write. Both open and
 * resume end in start, which sets this state and writes a first header. The header is rewritten as
 * the data grows and once more in close.
 */
#include "Engine/SfxPc/SoundCapture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformFile.h"

namespace tovi::kov2::sfx {

namespace {

const char* const c_captureSource = "Engine\\SfxPc\\SoundCapture";
// Two channels of two bytes each.
constexpr uint32_t c_frameBytes = 4;
// A RIFF size is 32 bits: the file stops growing below that.
constexpr uint64_t c_maxDataBytes = 0xFFFFFFFFull - 36 - 0xFFFFull;

// Shifting out the low byte first gives WAVE's little-endian order on any host.
void put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

void put16(uint8_t* at, uint16_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

} // namespace

void SoundCapture::makeHeader(uint8_t header[44], int rate, uint32_t dataBytes)
{
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own eight bytes: 44 of header plus the data, less 8.
    put32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);  // PCM
    put16(header + 22, 2);  // stereo
    put32(header + 24, uint32_t(rate));
    put32(header + 28, uint32_t(rate) * c_frameBytes);
    put16(header + 32, uint16_t(c_frameBytes));
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, dataBytes);
}

// Reads the rate from its place in the header, rebuilds a header from it and compares the two, so
// any change to makeHeader also changes which files resume accepts.
int SoundCapture::captureRate(const uint8_t header[44])
{
    const uint32_t rate = uint32_t(header[24]) | uint32_t(header[25]) << 8 | uint32_t(header[26]) << 16 |
                          uint32_t(header[27]) << 24;
    // Keeps the rate positive as an int and its bytes per second, four times the rate, within 32
    // bits.
    if (rate == 0 || rate > 0x7FFFFFFFu / c_frameBytes)
        return 0;
    uint8_t expected[44];
    makeHeader(expected, int(rate), 0);
    // The two sizes are the only bytes that differ from file to file.
    const bool same = std::memcmp(header, expected, 4) == 0 && std::memcmp(header + 8, expected + 8, 32) == 0;
    return same ? int(rate) : 0;
}

void SoundCapture::start(int file, int rate, uint64_t dataBytes)
{
    m_file = file;
    m_rate = rate;
    m_dataBytes = dataBytes;
    m_convertPosition = 0.0;
    writeHeader();
}

bool SoundCapture::open(const std::string& path, int rate)
{
    close();
    if (rate <= 0)
        return false;
    const int file = platform::openFile(path, platform::FileDisposition::CreateAlways, false, true);
    if (file == platform::c_invalidFile) {
        DebugMessage(DTWarning, c_captureSource, __LINE__) << "Cannot write the sound capture file " << path;
        return false;
    }
    start(file, rate, 0);
    return true;
}

// The given rate counts only where this falls back to open. The data length comes from the file's
// size, not from its header: 1050 bytes hold 1006 after the header, of which 1004 are whole
// frames.
bool SoundCapture::resume(const std::string& path, int rate)
{
    close();
    if (rate <= 0)
        return false;
    const int file = platform::openFile(path, platform::FileDisposition::OpenExisting, true, true);
    if (file == platform::c_invalidFile)
        return open(path, rate);
    uint8_t header[44];
    uint64_t size = 0;
    // The size is asked for only after all 44 header bytes were read, so taking the header off it
    // below cannot wrap.
    const int ownRate = platform::readFileAt(file, header, sizeof header, 0) == int64_t(sizeof header) &&
                                platform::fileSize(file, size)
                            ? captureRate(header)
                            : 0;
    if (ownRate == 0) {
        // Closed first, because open creates the same path anew.
        platform::closeFile(file);
        DebugMessage(DTWarning, c_captureSource, __LINE__)
            << "The sound capture file " << path << " is no capture to go on with: it starts again";
        return open(path, rate);
    }
    // A cut-off last frame is written over.
    start(file, ownRate, std::min((size - sizeof header) / c_frameBytes * c_frameBytes, c_maxDataBytes));
    return true;
}

bool SoundCapture::isOpen() const { return m_file != platform::c_invalidFile; }

void SoundCapture::writeHeader()
{
    uint8_t header[44];
    // The cast loses nothing, as append and resume hold m_dataBytes to c_maxDataBytes.
    makeHeader(header, m_rate, uint32_t(m_dataBytes));
    platform::writeFileAt(m_file, header, sizeof header, 0);
    m_headerAt = m_dataBytes;
}

void SoundCapture::append(const int16_t* frames, size_t count)
{
    uint64_t bytes = uint64_t(count) * c_frameBytes;
    // At the limit only the whole frames that still fit are written; once full, further calls do
    // nothing.
    if (m_dataBytes + bytes > c_maxDataBytes)
        bytes = (c_maxDataBytes - m_dataBytes) / c_frameBytes * c_frameBytes;
    if (bytes == 0)
        return;
    // After a failed or partial write m_dataBytes stays put, so the next append writes over the
    // same place.
    if (platform::writeFileAt(m_file, frames, uint32_t(bytes), 44 + m_dataBytes) != int64_t(bytes))
        return;
    m_dataBytes += bytes;
    // One second of data since the last header: 88200 bytes at 22050 Hz.
    if (m_dataBytes - m_headerAt >= uint64_t(m_rate) * c_frameBytes)
        writeHeader();
}

void SoundCapture::write(const int16_t* frames, size_t count, int rate)
{
    if (!isOpen() || count == 0 || rate <= 0)
        return;
    if (rate == m_rate) {
        append(frames, count);
        return;
    }
    // Nearest frame: the capture is for checks of level and length, not for listening.
    const double step = double(rate) / double(m_rate);
    std::vector<int16_t> converted;
    converted.reserve(size_t(double(count) / step + 2.0) * 2);
    for (; m_convertPosition < double(count); m_convertPosition += step) {
        const size_t at = size_t(m_convertPosition);
        converted.push_back(frames[2 * at]);
        converted.push_back(frames[2 * at + 1]);
    }
    // Carries the overshoot into the next block so that no drift builds up. Five frames at step 2
    // use 0, 2 and 4 and stop at 6, so the next block starts at frame 1.
    m_convertPosition -= double(count);
    append(converted.data(), converted.size() / 2);
}

void SoundCapture::writeSilence(size_t count)
{
    if (!isOpen())
        return;
    // One fixed block is reused, so long silences need no large buffer: 10000 frames go out as
    // 4096, 4096 and 1808.
    const std::vector<int16_t> silence(4096 * 2, 0);
    while (count > 0) {
        const size_t part = count < 4096 ? count : 4096;
        append(silence.data(), part);
        count -= part;
    }
}

void SoundCapture::close()
{
    if (!isOpen())
        return;
    // Needs the file still open; it brings the sizes up to the data appended since the last
    // rewrite.
    writeHeader();
    platform::closeFile(m_file);
    // Makes isOpen false, so a second close, such as the destructor's, does nothing.
    m_file = platform::c_invalidFile;
}

} // namespace tovi::kov2::sfx
