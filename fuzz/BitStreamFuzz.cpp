// Network payloads from arbitrary bytes: the packet is handed to a bit
// stream the way the transport does it, then read as a sequence of fields
// chosen by the input. A reference reader that takes the packet bit by bit
// says where each read must end, what raw values it must give and which
// error code it must leave; decoded values must stay in their ranges.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BitStreamInput.h"
#include "Engine/Io/BitStream.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using halvo::fuzz::BitRead;
using halvo::fuzz::InputReader;

namespace {

using halvo::fuzz::require;

// What the stream must do, worked out one bit at a time.
class Reference {
public:
    // The size is widened to 64 bits before the multiplication, so a large byte count cannot wrap
    // when turned into bits.
    Reference(const uint8_t* packet, uint32_t bytes) : m_packet(packet), m_size(uint64_t(bytes) * 8) {}

    uint64_t position() const { return m_position; }
    uint64_t size() const { return m_size; }
    bool error() const { return m_error; }
    int code() const { return m_code; }

    // There is no bounds check here: callers pass only positions up to the size, which the
    // subtraction for the remaining bits in the main loop relies on.
    void setPosition(uint64_t position) { m_position = position; }
    // An error is sticky: nothing clears it, not even a seek, while a later error of another kind
    // replaces the code.
    void flag(int code)
    {
        m_error = true;
        m_code = code;
    }

    // One field of 1..32 bits, or an underrun that leaves the position.
    uint32_t field(uint32_t n)
    {
        // The whole field is checked before its first bit is taken. With 5 bits left, an 8-bit
        // read gives 0 and moves nothing, so a 5-bit read after it still succeeds.
        if (m_position + n > m_size) {
            flag(BitStream::c_errorUnderrun);
            return 0;
        }
        uint32_t value = 0;
        // Bits leave each byte lowest first and fill the value from its lowest bit up. From byte
        // 0x06 at position 1, a field of 2 takes bits 1 and 2, both set, and gives 3.
        for (uint32_t i = 0; i < n; ++i, ++m_position)
            value |= uint32_t((m_packet[m_position / 8] >> (m_position % 8)) & 1) << i;
        return value;
    }
    // readUInt: widths outside 1..32 read nothing.
    uint32_t uint(uint32_t n) { return n >= 1 && n <= 32 ? field(n) : 0; }
    // The width counts a leading sign bit, then n - 1 bits of magnitude: for n = 4, a set sign and
    // magnitude 3 give -3. Width 0 still consumes the sign bit, because n - 1 wraps to a width
    // that uint refuses. Width 33 reads a full 32-bit magnitude, so the negation is done unsigned
    // to avoid signed overflow.
    int32_t signedInt(uint32_t n)
    {
        bool negative = uint(1) == 1;
        uint32_t magnitude = uint(n - 1);
        return negative ? int32_t(0u - magnitude) : int32_t(magnitude);
    }
    // A skip moves by all n bits or not at all. Zero bits is no error here, though the caller
    // expects skipBits to return false for it.
    void skip(uint32_t n)
    {
        if (n == 0)
            return;
        if (m_position + n > m_size)
            flag(BitStream::c_errorUnderrun);
        else
            m_position += n;
    }

private:
    const uint8_t* m_packet;
    uint64_t m_size;
    uint64_t m_position = 0;
    bool m_error = false;
    int m_code = BitStream::c_errorNone;
};

uint32_t rangeBits(uint32_t min, uint32_t max)
{
    // The full 32-bit range wraps the count to 0, hence the special case. Otherwise the width is
    // that of the count, not of the largest offset: 0..7 has count 8 and takes 4 bits, so offsets
    // beyond the range can arrive and must be caught by the reader.
    uint32_t count = max - min + 1;
    return count == 0 ? 32 : uint32_t(std::bit_width(count));
}

// Comparing bytes lets equal NaN patterns match and tells -0 from +0, which == would not.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool finiteVector(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 vec3(InputReader& in)
{
    // Three statements fix the order of the reads; as arguments of one call they could be
    // evaluated in any order.
    float x = in.f32();
    float y = in.f32();
    float z = in.f32();
    return Vec3(x, y, z);
}

void checkVec3Raw(Reference& ref, const Vec3& got)
{
    // A braced list is evaluated left to right, so the three fields are taken in x, y, z order.
    uint32_t bits[3] = {ref.uint(32), ref.uint(32), ref.uint(32)};
    float c[3];
    std::memcpy(c, bits, sizeof c);
    require(sameBits(got.x, c[0]) && sameBits(got.y, c[1]) && sameBits(got.z, c[2]), "raw vector differs");
}

void checkNear(Reference& ref, const Vec3& got, const uint32_t* widths)
{
    // Class 0 means a raw vector, compared without origin or scale; classes 1 to 3 pick a
    // component width. If fewer than 2 bits are left, the class reads as 0 and the three raw
    // fields underrun too, so a zero vector is expected.
    uint32_t sizeClass = ref.uint(2);
    if (sizeClass == 0) {
        checkVec3Raw(ref, got);
        return;
    }
    // Only the bits consumed are followed here; the decoded components are not compared.
    for (int i = 0; i < 3; ++i)
        ref.signedInt(widths[sizeClass]);
}

// One field read; the reference follows it and the results are compared.
void readField(BitStream& s, Reference& ref, InputReader& in, BitStreamPosition& saved)
{
    auto kind = BitRead(in.u8() % uint8_t(BitRead::Count));
    switch (kind) {
    case BitRead::Bits: {
        uint32_t n = in.u8();
        size_t bytes = (n + 7) / 8;
        // Exactly the bytes the bits need, so that a longer write is caught.
        std::unique_ptr<uint8_t[]> got(new uint8_t[bytes > 0 ? bytes : 1]);
        // The fill is not zero, so a byte the stream fails to write does not pass for an expected
        // 0.
        std::memset(got.get(), 0xA5, bytes > 0 ? bytes : 1);
        bool ok = s.readBits(got.get(), n);
        uint64_t before = ref.position();
        // Zero bits must return false but raise no error, unlike a read that does not fit.
        bool fits = n > 0 && before + n <= ref.size();
        require(ok == fits, "readBits result", n);
        if (n > 0 && !fits)
            ref.flag(BitStream::c_errorUnderrun);
        if (fits) {
            std::vector<uint8_t> want(bytes, 0);
            // The expected bytes are built one at a time, the last from what remains: n = 11 gives
            // 8 bits and then 3. The unused high bits of that last byte must come out as 0.
            for (uint32_t i = 0; i < n; i += 8) {
                uint32_t w = n - i < 8 ? n - i : 8;
                want[i / 8] = uint8_t(ref.field(w));
            }
            require(std::memcmp(got.get(), want.data(), bytes) == 0, "readBits bytes", n);
        }
        break;
    }
    case BitRead::UInt: {
        // Widths run from 0 to 39, so the refused ones, 0 and 33 to 39, are tried as well.
        uint32_t n = in.u8() % 40;
        uint32_t got = s.readUInt(n);
        require(got == ref.uint(n), "readUInt value", n);
        break;
    }
    case BitRead::Bool: {
        bool got = s.readBool();
        require(got == (ref.uint(1) == 1), "readBool value");
        break;
    }
    case BitRead::Range: {
        uint32_t min = in.u32();
        uint32_t max = in.u32();
        uint32_t got = s.readRange(min, max);
        uint32_t offset = ref.uint(rangeBits(min, max));
        uint32_t want = min + offset;
        // Comparing the offset with max - min avoids an overflow in min + offset. For 10..14 the
        // field has 3 bits; a raw 6 exceeds 4, so the result must be 10 with the range error. When
        // min > max, this error also replaces an underrun from the same read.
        if (min > max || offset > max - min) {
            ref.flag(BitStream::c_errorRange);
            want = min;
        }
        require(got == want, "readRange value", got);
        break;
    }
    case BitRead::SignedInt: {
        uint32_t n = in.u8() % 40;
        int32_t got = s.readSignedInt(n);
        require(got == ref.signedInt(n), "readSignedInt value", n);
        break;
    }
    case BitRead::UnitFloat: {
        uint32_t n = in.u8() % 40;
        float got = s.readUnitFloat(n);
        ref.uint(n);
        require(got >= 0.0f && got <= 1.0f, "readUnitFloat out of [0, 1]", n);
        break;
    }
    case BitRead::SignedUnitFloat: {
        uint32_t n = in.u8() % 40;
        float got = s.readSignedUnitFloat(n);
        ref.uint(n);
        require(got >= -1.0f && got <= 1.0f, "readSignedUnitFloat out of [-1, 1]", n);
        break;
    }
    case BitRead::ScaledFloat:
    case BitRead::ScaledUnsignedFloat: {
        uint32_t n = in.u8() % 40;
        float scale = in.f32();
        float got = kind == BitRead::ScaledFloat ? s.readScaledFloat(n, scale) : s.readScaledUnsignedFloat(n, scale);
        ref.uint(n);
        // An infinite or NaN scale gives no usable bound, so then only the position and error
        // state are checked.
        if (std::isfinite(scale))
            require(std::fabs(got) <= std::fabs(scale), "scaled float beyond its scale", n);
        break;
    }
    case BitRead::Vec3:
        checkVec3Raw(ref, s.readVec3());
        break;
    case BitRead::Normal: {
        uint32_t n = in.u8() % 40;
        Vec3 got = s.readNormalVector(n);
        ref.uint(n);
        ref.uint(n);
        float length = std::sqrt(got.x * got.x + got.y * got.y + got.z * got.z);
        // Unit length is required even when the width is refused or the packet has run out.
        require(finiteVector(got) && std::fabs(length - 1.0f) < 1e-3f, "normal not of unit length", n);
        break;
    }
    case BitRead::Quaternion: {
        uint32_t n = in.u8() % 40;
        Quat got = s.readQuaternion(n);
        bool negative = ref.uint(1) == 1;
        ref.uint(n);
        ref.uint(n);
        ref.uint(n);
        require(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z) && std::isfinite(got.w),
                "quaternion not finite", n);
        require(std::fabs(got.x) <= 1.0f && std::fabs(got.y) <= 1.0f && std::fabs(got.z) <= 1.0f &&
                    got.w >= -1.0f && got.w <= 1.0f,
                "quaternion component beyond 1", n);
        // The negated comparisons accept a w of zero, of either sign, whatever the sign bit says.
        require(negative ? !(got.w > 0.0f) : !(got.w < 0.0f), "quaternion w has the wrong sign", n);
        break;
    }
    case BitRead::Vec3Near:
    case BitRead::Vec3NearFine: {
        Vec3 origin = vec3(in);
        float scale = in.f32();
        bool fine = kind == BitRead::Vec3NearFine;
        Vec3 got = fine ? s.readVec3NearFine(origin, scale) : s.readVec3Near(origin, scale);
        checkNear(ref, got, fine ? BitStream::positionWidthsFine : BitStream::positionWidths);
        break;
    }
    case BitRead::Vec3Relative: {
        float scale = in.f32();
        checkNear(ref, s.readVec3Relative(scale), BitStream::positionWidths);
        break;
    }
    case BitRead::SetReference:
        s.setVec3Reference(vec3(in));
        break;
    case BitRead::ResetReference:
        s.resetVec3Reference();
        break;
    case BitRead::Skip: {
        uint32_t n = in.u16();
        bool ok = s.skipBits(n);
        uint64_t before = ref.position();
        ref.skip(n);
        // The reference has not moved when "before" is taken, so this demands success exactly when
        // a nonzero skip fitted.
        require(ok == (n > 0 && ref.position() == before + n), "skipBits result", n);
        break;
    }
    case BitRead::Seek: {
        // Origin 0 is the start and 2 the end; 1 must leave the position where it is.
        int origin = in.u8() % 3;
        s.seek(origin);
        if (origin == 0)
            ref.setPosition(0);
        else if (origin == 2)
            ref.setPosition(ref.size());
        break;
    }
    case BitRead::SavePosition:
        s.getPosition(saved);
        require(saved.mode == BitStream::c_modeRead && saved.position == ref.position(), "saved position");
        break;
    case BitRead::RestorePosition: {
        BitStreamPosition target = saved;
        // The offset goes on a copy, so repeated restores do not add up. A target exactly at the
        // end is accepted; one beyond it must be refused without moving the stream or raising an
        // error.
        target.position += in.u8();
        bool ok = s.setPosition(target);
        require(ok == (target.position <= ref.size()), "setPosition result", target.position);
        if (ok)
            ref.setPosition(target.position);
        break;
    }
    case BitRead::Count:
        break;
    }
}

} // namespace

HALVO_FUZZ_TARGET(bit_stream)(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    uint32_t packetSize = in.u16();
    uint8_t setup = in.u8();
    size_t got = 0;
    const uint8_t* packet = in.take(packetSize, got);
    // The high four bits of setup add 0 to 15 spare bytes. Reads must still stop at the packet's
    // end, not at the capacity.
    uint32_t capacity = uint32_t(got) + (setup >> 4);

    // Heap blocks of exactly the capacity, so that reading past it is caught.
    std::unique_ptr<uint8_t[]> callerBuffer;
    // Declared after the caller's buffer, the stream is destroyed before the memory it was given.
    std::unique_ptr<BitStream> stream;
    if (setup & 1) {
        callerBuffer.reset(new uint8_t[capacity > 0 ? capacity : 1]);
        stream = std::make_unique<BitStream>(callerBuffer.get(), capacity);
    } else {
        stream = std::make_unique<BitStream>(capacity);
    }
    BitStream& s = *stream;
    // As the transport hands a packet to its receiver.
    s.reset();
    require(s.setData(packet, uint32_t(got)), "setData refused a packet within the capacity");
    s.seek(0);
    s.setMode(BitStream::c_modeRead);

    // The reference reads the input itself, not the stream's buffer, so a packet altered by
    // setData would show up.
    Reference ref(packet, uint32_t(got));
    BitStreamPosition saved;
    // Taken once up front so that a restore before any save has a valid position.
    s.getPosition(saved);
    // Each pass consumes at least the kind byte, so the loop ends even when the packet is
    // exhausted.
    while (in.remaining() > 0) {
        readField(s, ref, in, saved);
        require(s.getBitPosition() == ref.position(), "read position", s.getBitPosition());
        require(s.getBitPosition() <= s.getSizeInBits(), "read past the size", s.getBitPosition());
        require(s.getRemainingBits() == ref.size() - ref.position(), "remaining bits", s.getRemainingBits());
        require(s.isError() == ref.error(), "error flag", s.getErrorCode());
        require(s.getErrorCode() == ref.code(), "error code", s.getErrorCode());
    }
    return 0;
}
