// The input of the bit stream fuzz target, shared with the seed writer:
//
//   u16 packet size P, u8 setup (bit 0: the stream works on a caller's buffer;
//   bits 4-7: spare capacity in bytes), P packet bytes, then field reads,
//   each a kind byte and its parameters (widths one byte, u32 and float
//   values little-endian, a vector three floats).
//
// Bytes missing at the end read as 0, so every input is a valid program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace halvo::fuzz {

enum class BitRead : uint8_t {
    Bits,                // width (u8): raw bits into a buffer of exactly the bytes they need
    UInt,                // width (u8)
    Bool,                //
    Range,               // min (u32), max (u32)
    SignedInt,           // width (u8)
    UnitFloat,           // width (u8)
    SignedUnitFloat,     // width (u8)
    ScaledFloat,         // width (u8), scale (f32)
    ScaledUnsignedFloat, // width (u8), scale (f32)
    Vec3,                //
    Normal,              // width (u8)
    Quaternion,          // width (u8)
    Vec3Near,            // origin (3 x f32), scale (f32)
    Vec3NearFine,        // origin (3 x f32), scale (f32)
    Vec3Relative,        // scale (f32)
    SetReference,        // reference (3 x f32)
    ResetReference,      //
    Skip,                // bits (u16)
    Seek,                // origin (u8)
    SavePosition,        //
    RestorePosition,     // offset (u8) added to the saved position
    Count
};

// Reads the input front to back; past the end every value is 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t remaining() const { return m_size - m_position; }
    uint8_t u8() { return m_position < m_size ? m_data[m_position++] : 0; }
    uint16_t u16() { return uint16_t(u8() | u8() << 8); }
    uint32_t u32() { return uint32_t(u16()) | uint32_t(u16()) << 16; }
    float f32()
    {
        uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    const uint8_t* take(size_t n, size_t& got)
    {
        got = n < remaining() ? n : remaining();
        const uint8_t* p = m_data + m_position;
        m_position += got;
        return p;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// Builds inputs for the seed corpus.
class InputWriter {
public:
    InputWriter& u8(uint8_t v)
    {
        m_bytes += char(v);
        return *this;
    }
    InputWriter& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    InputWriter& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    InputWriter& f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    InputWriter& read(BitRead kind) { return u8(uint8_t(kind)); }
    InputWriter& bytes(const void* data, size_t n)
    {
        m_bytes.append(static_cast<const char*>(data), n);
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace halvo::fuzz
