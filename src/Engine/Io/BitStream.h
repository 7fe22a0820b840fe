/*
 * The bit-packed buffer of every network payload.
 *
 * A stream is either in write mode (after construction or reset) or in read
 * mode. Values take exactly the bits the caller names, lowest bit first: stream
 * bit p is bit (p mod 8) of byte p / 8. On top of raw bits it packs ranged and
 * sign-magnitude integers, fixed-point floats in [0, 1], [-1, 1] and
 * [-scale, scale], unit normals as two angles, unit quaternions as three
 * components and a sign, and positions near an origin in four size classes.
 *
 * Errors never throw: a failed write or read sets the error flag and an error
 * code (c_errorOverflow, c_errorUnderrun, c_errorRange) that the packet code
 * tests after a batch. While the flag is set every write is refused; reads go
 * on. A marked write can be cancelled (an update that no longer fits), and a
 * saved write position lets a field written earlier be patched.
 *
 * Typical sender:   BitStream s(1400); s.writeRange(id, 0, 63); ...; send(s.getData(), s.getSizeInBytes());
 * Typical receiver: s.reset(); s.setData(bytes, n); s.seek(0); s.setMode(BitStream::c_modeRead); ...
 */
#pragma once

#include <bit>
#include <cstdint>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Math/Quat.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

// atan2(y, x), sqrt and fabs of floats, as the bit stream's angle and
// quaternion encodings compute them.
float floatAtan2(float y, float x);
float floatSqrt(float x);
float floatFabs(float x);

struct BitStreamPosition {
    uint32_t position = 0; // bit position
    uint32_t mode = 0;     // BitStream::c_modeWrite or c_modeRead
};

class BitStream {
public:
    static constexpr uint32_t c_modeWrite = 0;
    static constexpr uint32_t c_modeRead = 1;

    static constexpr int c_errorNone = 0;
    static constexpr int c_errorOverflow = 1; // write past the capacity or the write limit
    static constexpr int c_errorUnderrun = 2; // read or skip past the size
    static constexpr int c_errorRange = 4;    // value out of range for its encoding

    // Process-wide: whether writeVec3Near may use the compact size classes.
    static bool relativeCompressionEnabled;
    // Component bits of the position size classes 1..3 (class 0 is raw floats).
    static uint32_t positionWidths[4];
    static uint32_t positionWidthsFine[4];

    // Allocates and owns a buffer of the given size.
    explicit BitStream(uint32_t capacity);
    // Works on the caller's buffer, which must outlive the stream.
    BitStream(void* buffer, uint32_t capacity);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    void freeBuffer();
    // Back to an empty write stream; zeroes the buffer, keeps the write limit.
    void reset();
    // Copies n bytes to the start of the buffer and makes them the size.
    bool setData(const void* bytes, uint32_t n);
    const uint8_t* getData() const { return m_data; }
    uint8_t* getData() { return m_data; }
    uint32_t getCapacity() const { return m_capacity; }

    void setMode(uint32_t mode)
    {
        m_mode = mode;
        updateFastEnds();
    }
    uint32_t getMode() const { return m_mode; }
    // 0 removes the limit.
    void setWriteLimit(uint32_t bytes);
    uint32_t getWriteLimit() const { return m_writeLimit; }
    void setSize(uint32_t bytes);
    uint32_t getSizeInBytes() const { return (m_size + 7) / 8; }
    uint32_t getSizeInBits() const { return m_size; }
    uint32_t getBitPosition() const;
    uint32_t getRemainingBits() const;
    // Origin 0: both positions to the start; 2: both to the size.
    bool seek(int origin);
    bool getPosition(BitStreamPosition& position) const;
    bool setPosition(const BitStreamPosition& position);
    bool skipBits(uint32_t n);

    bool isError() const { return m_error; }
    int getErrorCode() const { return m_errorCode; }
    // Forgets an error once its reader or writer has dealt with it; the
    // positions stay where the failed field left them.
    void clearError()
    {
        m_error = false;
        m_errorCode = c_errorNone;
        updateFastEnds();
    }

    // Raw bits; multi-byte buffers are taken little-endian.
    bool writeBits(const void* source, uint32_t n);
    bool readBits(void* destination, uint32_t n);
    bool writeUInt(uint32_t value, uint32_t n);
    // Inline: a field of 1 to 32 bits within the size, in read mode and away
    // from the buffer's end is one check and one load; anything else takes
    // the checked path.
    uint32_t readUInt(uint32_t n)
    {
        if (n - 1 < 32 && uint64_t(m_readPosition) + n <= m_readFastEndBits) [[likely]] {
            uint64_t word = readLE64(m_data + (m_readPosition >> 3)) >> (m_readPosition & 7);
            m_readPosition += n;
            return uint32_t(word & ((uint64_t(1) << n) - 1));
        }
        return readUIntChecked(n);
    }
    bool writeBool(bool b);
    bool readBool();

    // Ranged integer in bitsForValue(max - min + 1) bits.
    bool writeRange(uint32_t value, uint32_t min, uint32_t max);
    uint32_t readRange(uint32_t min, uint32_t max)
    {
        uint32_t offset = readUInt(rangeBits(min, max));
        // A width holds more values than the range (a range of 2^k values
        // takes k + 1 bits), so a garbled packet can carry one above max:
        // flag it and give min, so that no caller indexes with it.
        if (min > max || offset > max - min) [[unlikely]] {
            setError(c_errorRange);
            return min;
        }
        return min + offset;
    }
    // Sign bit, then the magnitude in n - 1 bits.
    bool writeSignedInt(int32_t value, uint32_t n);
    int32_t readSignedInt(uint32_t n);

    bool writeUnitFloat(float x, uint32_t n);
    float readUnitFloat(uint32_t n) { return unitFloatOf(readUInt(n), n); }
    bool writeSignedUnitFloat(float x, uint32_t n);
    float readSignedUnitFloat(uint32_t n) { return 2.0f * readUnitFloat(n) - 1.0f; }
    bool writeScaledFloat(float x, uint32_t n, float scale);
    float readScaledFloat(uint32_t n, float scale) { return readSignedUnitFloat(n) * scale; }
    // The unit float of an n-bit field q: q / (2^n - 1), formed in double.
    static float unitFloatOf(uint32_t q, uint32_t n)
    {
        uint32_t max = n >= 32 ? 0xffffffffu : (1u << n) - 1;
        return max == 0 ? 0.0f : float(double(q) / double(max));
    }
    bool writeScaledUnsignedFloat(float x, uint32_t n, float scale);
    float readScaledUnsignedFloat(uint32_t n, float scale);
    // The value a reader would get for x; nothing is written.
    float quantizeUnitFloat(float x, uint32_t n);
    float quantizeSignedUnitFloat(float x, uint32_t n);

    // Three raw IEEE floats.
    bool writeVec3(const Vec3& v);
    Vec3 readVec3();
    // Two angles of n bits each.
    bool writeNormalVector(const Vec3& v, uint32_t n);
    Vec3 readNormalVector(uint32_t n);
    Vec3 quantizeNormalVector(const Vec3& v, uint32_t n);
    // Sign of w, then x, y, z of n bits each.
    bool writeQuaternion(const Quat& q, uint32_t n);
    Quat readQuaternion(uint32_t n);

    // A 2-bit size class, then the offset from origin in units of scale.
    bool writeVec3Near(const Vec3& v, const Vec3& origin, float scale);
    Vec3 readVec3Near(const Vec3& origin, float scale);
    bool writeVec3NearFine(const Vec3& v, const Vec3& origin, float scale);
    Vec3 readVec3NearFine(const Vec3& origin, float scale);
    void setVec3Reference(const Vec3& v);
    void resetVec3Reference();
    // Near the reference when one is set, else class 0 with the raw vector.
    bool writeVec3Relative(const Vec3& v, float scale);
    Vec3 readVec3Relative(float scale);

    // Undo of a partial write: cancel returns to the mark and clears the error.
    bool beginMarkedWrite();
    bool endMarkedWrite();
    bool cancelMarkedWrite();
    // Patching: jump back to a saved position, write, then reset to return.
    bool setWritePosition(const BitStreamPosition& position);
    bool resetWritePosition();

private:
    // Bits of a ranged integer. A range of all 2^32 values has no 33-bit
    // form; it takes 32 bits so that no value is dropped.
    static uint32_t rangeBits(uint32_t min, uint32_t max)
    {
        uint32_t count = max - min + 1;
        return count == 0 ? 32 : uint32_t(std::bit_width(count));
    }
    bool writeVec3NearWith(const Vec3& v, const Vec3& origin, float scale, const uint32_t* widths);
    Vec3 readVec3NearWith(const Vec3& origin, float scale, const uint32_t* widths);
    bool canWrite(uint32_t n);
    bool hasRoom(uint32_t n, uint32_t count) const;
    // The room writes may fill: the capacity, or the write limit when it is smaller.
    void updateWriteEnd();
    // See m_readFastEndBits and m_writeFastEndBits; called wherever the
    // mode, the size, the error, the write limit or the buffer changes.
    void updateFastEnds();
    void putBits(uint32_t value, uint32_t n);
    void appendBits(uint32_t value, uint32_t n);
    uint32_t takeBits(uint32_t n);
    // readUInt past its inline case: the mode, the width and the size
    // checked, a refusal reported.
    uint32_t readUIntChecked(uint32_t n);
    // The writers' shared steps (writeUInt, writeUnitFloat and
    // writeSignedUnitFloat), inlined into each encoding in BitStream.cpp.
    bool putUInt(uint32_t value, uint32_t n);
    bool putUnitFloat(float x, uint32_t n);
    bool putSignedUnitFloat(float x, uint32_t n);
    // A signed unit float already known to lie in [-1, 1] (or NaN), appended where hasRoom allows.
    void putSignedUnitUnchecked(float x, uint32_t n);
    // True within -scale .. scale; else a range error, logged as the message
    // followed by the scale and the value.
    bool checkScaled(float x, float scale, const char* message);
    void reportScaled(float x, float scale, const char* message);
    void reportOutOfRange(uint32_t value, uint32_t min, uint32_t max);
    void reportAngles(float phi, float theta);
    void setError(int code);

    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_writeLimit = 0;
    uint64_t m_writeLimitBits = 0; // 8 x the byte limit, wide enough for any capacity
    uint64_t m_writeEndBits = 0;   // see updateWriteEnd
    // A read of 1 to 32 bits ending at or before this bit needs no other
    // check: 0 outside read mode, never past the size, and short enough of
    // the capacity for a 64-bit load at the field's first byte. Only ever
    // too small (a write in read mode grows the size): reads beyond it take
    // the checked path.
    uint64_t m_readFastEndBits = 0;
    // An appended field of 1 to 32 bits ending at or before this bit needs
    // no other check: 0 outside write mode or after an error, never past
    // the write end, and short enough of the capacity for a 64-bit store.
    uint64_t m_writeFastEndBits = 0;
    bool m_ownsBuffer = false;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_size = 0;
    bool m_error = false;
    int m_errorCode = c_errorNone;
    BitStreamPosition m_savedWritePosition;
    uint32_t m_mode = c_modeWrite;
    bool m_markedWrite = false;
    BitStreamPosition m_markedPosition;
    uint32_t m_markedSize = 0;
    bool m_writePositionSet = false;
    Vec3 m_reference;
    bool m_hasReference = false;
};

} // namespace tovi::kov2
