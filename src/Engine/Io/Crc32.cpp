#include "Engine/Io/Crc32.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/FileUtil.h"

namespace tovi::kov2 {

namespace {

constexpr uint32_t c_polynomial = 0x04C11DB7;

// Table k gives the register contribution of a byte that still has k bytes
// after it in an 8-byte block; table 0 is the one-byte step's table.
// Slicing-by-8 takes eight bytes per round with the same result.
struct CrcTables {
    uint32_t t[8][256];
};

const CrcTables& tables()
{
    static const CrcTables* built = [] {
        CrcTables* c = new CrcTables;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ c_polynomial : (r << 1);
            c->t[0][i] = r;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                c->t[k][i] = (c->t[k - 1][i] << 8) ^ c->t[0][c->t[k - 1][i] >> 24];
        return c;
    }();
    return *built;
}

inline uint32_t step(const CrcTables& c, uint32_t r, uint8_t b) { return c.t[0][(r >> 24) ^ b] ^ (r << 8); }

uint32_t run(uint32_t r, const uint8_t* p, size_t n)
{
    const CrcTables& c = tables();
    while (n >= 8) {
        uint32_t word = r ^ (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
        r = c.t[7][word >> 24] ^ c.t[6][(word >> 16) & 0xff] ^ c.t[5][(word >> 8) & 0xff] ^ c.t[4][word & 0xff] ^
            c.t[3][p[4]] ^ c.t[2][p[5]] ^ c.t[1][p[6]] ^ c.t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        r = step(c, r, *p++);
    return r;
}

} // namespace

void updateCrc32(uint32_t& crc, const void* bytes, int32_t length)
{
    if (length <= 0 || bytes == nullptr)
        return;
    crc = ~run(~crc, static_cast<const uint8_t*>(bytes), size_t(length));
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
    uint32_t r = 0xFFFFFFFFu;
    // Read in pieces; an early end or a failed read ends the CRC there.
    uint8_t buffer[4096];
    while (n > 0) {
        uint32_t want = n < sizeof(buffer) ? n : uint32_t(sizeof(buffer));
        uint32_t got = file.read(buffer, want);
        r = run(r, buffer, got);
        n -= got;
        if (got < want)
            break;
    }
    crc = ~r;
    file.close();
    return true;
}

} // namespace tovi::kov2
