// WAVE files built byte by byte for the sound tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tovi::test {

inline void putU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}
inline void putTag(std::vector<uint8_t>& out, const char* tag)
{
    // Byte by byte: g++ 12 at -O3 takes a four-byte insert here for an overflow.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

struct WaveSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlign = -1;      // -1: channels * bits / 8
    uint32_t formatSize = 16;
    int claimedDataSize = -1; // -1: the real size
    bool listChunk = false;   // a "LIST" chunk between "fmt " and "data"
};

inline std::vector<uint8_t> makeWave(const std::vector<uint8_t>& data, const WaveSpec& spec = {})
{
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    putU32(out, 0);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, spec.formatSize);
    const uint16_t align = uint16_t(spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * spec.bits / 8);
    putU16(out, spec.formatTag);
    putU16(out, spec.channels);
    putU32(out, spec.rate);
    putU32(out, spec.rate * align);
    putU16(out, align);
    putU16(out, spec.bits);
    for (uint32_t i = 16; i < spec.formatSize; ++i)
        out.push_back(0);
    if (spec.listChunk) {
        putTag(out, "LIST");
        putU32(out, 7);
        out.insert(out.end(), {'I', 'N', 'F', 'O', 'a', 'b', 'c', 0}); // odd size, padded
    }
    putTag(out, "data");
    putU32(out, spec.claimedDataSize >= 0 ? uint32_t(spec.claimedDataSize) : uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    const uint32_t riff = uint32_t(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

// 16-bit little-endian bytes of the samples.
inline std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    for (int16_t s : samples)
        putU16(out, uint16_t(s));
    return out;
}

// A 16-bit stereo PCM WAVE as the sound capture writes it: valid when every
// header field and both sizes agree with the file.
struct StereoWave {
    bool valid = false;
    int rate = 0;
    std::vector<int16_t> frames; // interleaved left, right
};

inline StereoWave readStereoWave(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    StereoWave wave;
    if (bytes.size() < 44)
        return wave;
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
    };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    const uint32_t dataBytes = u32(40);
    wave.valid = std::memcmp(bytes.data(), "RIFF", 4) == 0 && u32(4) == bytes.size() - 8 &&
                 std::memcmp(bytes.data() + 8, "WAVEfmt ", 8) == 0 && u32(16) == 16 && u16(20) == 1 && u16(22) == 2 &&
                 u32(28) == u32(24) * 4 && u16(32) == 4 && u16(34) == 16 &&
                 std::memcmp(bytes.data() + 36, "data", 4) == 0 && dataBytes == bytes.size() - 44;
    wave.rate = int(u32(24));
    wave.frames.resize((bytes.size() - 44) / 2);
    std::memcpy(wave.frames.data(), bytes.data() + 44, wave.frames.size() * 2);
    return wave;
}

} // namespace tovi::test
