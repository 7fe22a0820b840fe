/*
 * Little-endian integers in byte buffers. File and wire formats store their
 * fields low byte first whatever the host's order; readers and writers of
 * those formats go through these. Each takes a pointer to at least the
 * field's size.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tovi::kov2 {

inline uint16_t readLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void writeLE16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void writeLE32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// The 64-bit forms are one load or store on a little-endian host: the byte
// by byte form is merged into one only where the optimiser inlines it, and
// at -O2 it is left a call in large translation units.
inline uint64_t readLE64(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    return readLE32(p) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

inline void writeLE64(uint8_t* p, uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, sizeof value);
        return;
    }
    writeLE32(p, static_cast<uint32_t>(value));
    writeLE32(p + 4, static_cast<uint32_t>(value >> 32));
}

} // namespace tovi::kov2
