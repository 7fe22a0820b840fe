#include "Engine/Io/Crc32.h"

#include <zlib.h>

#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/FileUtil.h"

namespace tovi::kov2 {

namespace {

// zlib's crc32 is the same polynomial taken least significant bit first. Fed
// with every byte's bits mirrored, its register is this CRC's register
// mirrored, so zlib's fast loop computes ours: mirror the bytes in pieces
// (16 at a time with vector operations), let zlib run, mirror the result.
using Block = uint64_t __attribute__((vector_size(16)));

Block mirrorBitsOfBytes(Block x)
{
    const Block ones = {0x5555555555555555ull, 0x5555555555555555ull};
    const Block pairs = {0x3333333333333333ull, 0x3333333333333333ull};
    const Block nibbles = {0x0F0F0F0F0F0F0F0Full, 0x0F0F0F0F0F0F0F0Full};
    x = ((x >> 1) & ones) | ((x & ones) << 1);
    x = ((x >> 2) & pairs) | ((x & pairs) << 2);
    return ((x >> 4) & nibbles) | ((x & nibbles) << 4);
}

uint8_t mirrorByte(uint8_t b)
{
    b = uint8_t((b >> 1 & 0x55) | (b & 0x55) << 1);
    b = uint8_t((b >> 2 & 0x33) | (b & 0x33) << 2);
    return uint8_t(b >> 4 | b << 4);
}

uint32_t mirror32(uint32_t x)
{
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    return __builtin_bswap32(x);
}

} // namespace

void updateCrc32(uint32_t& crc, const void* bytes, int32_t length)
{
    if (length <= 0 || bytes == nullptr)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    size_t left = size_t(length);
    uLong mirrored = mirror32(crc);
    alignas(16) uint8_t piece[4096];
    while (left > 0) {
        size_t n = left < sizeof(piece) ? left : sizeof(piece);
        size_t whole = n / sizeof(Block) * sizeof(Block);
        for (size_t i = 0; i < whole; i += sizeof(Block)) {
            Block x;
            std::memcpy(&x, p + i, sizeof(Block));
            x = mirrorBitsOfBytes(x);
            std::memcpy(piece + i, &x, sizeof(Block));
        }
        for (size_t i = whole; i < n; ++i)
            piece[i] = mirrorByte(p[i]);
        mirrored = ::crc32(mirrored, piece, uInt(n));
        p += n;
        left -= n;
    }
    crc = mirror32(uint32_t(mirrored));
}

uint32_t crc32OfIntPair(int32_t a, int32_t b)
{
    uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = uint8_t(uint32_t(a) >> (8 * i));
        bytes[4 + i] = uint8_t(uint32_t(b) >> (8 * i));
    }
    uint32_t crc = 0;
    updateCrc32(crc, bytes, 8);
    return crc;
}

bool computeFileCrc32(const std::string& fileName, uint32_t& crc, uint16_t offset, uint16_t length)
{
    File file;
    if (!file.open(fileName, 2, 0, 0)) {
        DebugMessage(DTWarning, "Engine\\Io\\Crc32", __LINE__) << "Failed to open file:" << fileName;
        return false;
    }
    uint32_t n = length != 0 ? length : file.getSize();
    file.seek(0, offset);
    uint32_t sum = 0;
    // Read in pieces; an early end or a failed read ends the CRC there.
    uint8_t buffer[4096];
    while (n > 0) {
        uint32_t want = n < sizeof(buffer) ? n : uint32_t(sizeof(buffer));
        uint32_t got = file.read(buffer, want);
        updateCrc32(sum, buffer, int32_t(got));
        n -= got;
        if (got < want)
            break;
    }
    crc = sum;
    file.close();
    return true;
}

} // namespace tovi::kov2
