#include "Engine/Io/BitStream.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Math/MathUtil.h"

namespace tovi::kov2 {

#define BITSTREAM_MESSAGE(type) DebugMessage(type, "Engine\\Io\\BitStream", __LINE__, "")

float floatAtan2(float y, float x) { return std::atan2(y, x); }
float floatSqrt(float x) { return std::sqrt(x); }
float floatFabs(float x) { return std::fabs(x); }

bool BitStream::relativeCompressionEnabled = true;
uint32_t BitStream::positionWidths[4] = {32, 20, 16, 12};
uint32_t BitStream::positionWidthsFine[4] = {32, 12, 10, 8};

namespace {

ConsoleObjectScope s_bitStreamScope("BitStream", c_fullAccess);
auto s_relativeCompressionEnabled =
    consoleVariable(ioConsoleMethods(), "relativeCompressionEnabled", &BitStream::relativeCompressionEnabled);

// The float pi that the angle encodings scale by.
constexpr float c_bitStreamPi = 3.1415927f;

// Largest value of an n-bit unit float: 2^n - 1.
uint32_t unitFloatMax(uint32_t n) { return n >= 32 ? 0xffffffffu : (1u << n) - 1; }

uint32_t lowBits(uint32_t value, uint32_t n) { return n >= 32 ? value : value & ((1u << n) - 1); }

// x * max truncated toward zero. The product is formed in double so that it is
// exact for every width; values below 0 (and NaN) give 0, which fits any width.
uint32_t quantizeUnit(float x, uint32_t n)
{
    double product = double(x) * double(unitFloatMax(n));
    return product > 0.0 ? uint32_t(product) : 0;
}

// readSignedUnitFloat's value of a field q whose largest value is max (not 0).
float signedUnitOf(uint32_t q, uint32_t max) { return 2.0f * float(double(q) / double(max)) - 1.0f; }

} // namespace

BitStream::BitStream(uint32_t capacity) : m_data(new uint8_t[capacity]), m_capacity(capacity), m_ownsBuffer(true)
{
    updateWriteEnd();
    reset();
}

BitStream::BitStream(void* buffer, uint32_t capacity)
    : m_data(static_cast<uint8_t*>(buffer)), m_capacity(buffer != nullptr ? capacity : 0)
{
    updateWriteEnd();
    reset();
}

BitStream::~BitStream() { freeBuffer(); }

void BitStream::freeBuffer()
{
    if (m_ownsBuffer && m_data != nullptr) {
        delete[] m_data;
        m_data = nullptr;
        // Without a buffer nothing fits any more.
        m_capacity = 0;
        updateWriteEnd();
        m_size = 0;
        m_readPosition = 0;
        m_writePosition = 0;
        updateFastEnds();
    }
}

void BitStream::reset()
{
    m_mode = c_modeWrite;
    m_error = false;
    m_errorCode = c_errorNone;
    m_markedWrite = false;
    m_writePositionSet = false;
    m_hasReference = false;
    m_reference = Vec3(0.0f, 0.0f, 0.0f);
    m_readPosition = 0;
    m_writePosition = 0;
    m_size = 0;
    m_savedWritePosition = BitStreamPosition();
    updateFastEnds();
    if (m_data != nullptr && m_capacity > 0)
        std::memset(m_data, 0, m_capacity);
}

bool BitStream::setData(const void* bytes, uint32_t n)
{
    if (n > m_capacity)
        return false;
    if (n > 0)
        std::memcpy(m_data, bytes, n);
    setSize(n);
    return true;
}

void BitStream::setWriteLimit(uint32_t bytes)
{
    m_writeLimit = bytes;
    m_writeLimitBits = uint64_t(bytes) * 8;
    updateWriteEnd();
}

void BitStream::updateWriteEnd()
{
    const uint64_t capacityBits = uint64_t(m_capacity) * 8;
    m_writeEndBits = m_writeLimitBits != 0 && m_writeLimitBits < capacityBits ? m_writeLimitBits : capacityBits;
    updateFastEnds();
}

void BitStream::updateFastEnds()
{
    // A field starting at bit p loads or stores the 8 bytes from p / 8 on: a
    // field ending at or before 8 (capacity - 7) starts at most at byte
    // capacity - 8.
    const uint64_t loadable = m_capacity >= 8 ? (uint64_t(m_capacity) - 7) * 8 : 0;
    m_readFastEndBits = m_mode != c_modeRead ? 0 : m_size < loadable ? m_size : loadable;
    m_writeFastEndBits =
        m_mode != c_modeWrite || m_error ? 0 : m_writeEndBits < loadable ? m_writeEndBits : loadable;
}

void BitStream::setSize(uint32_t bytes)
{
    if (bytes > m_capacity) {
        BITSTREAM_MESSAGE(DTError) << "Invalid size set";
        return;
    }
    m_size = bytes * 8;
    updateFastEnds();
}

uint32_t BitStream::getBitPosition() const { return m_mode == c_modeRead ? m_readPosition : m_writePosition; }

uint32_t BitStream::getRemainingBits() const
{
    if (m_mode == c_modeRead)
        return m_readPosition < m_size ? m_size - m_readPosition : 0;
    uint64_t limit = m_writeLimitBits != 0 ? m_writeLimitBits : uint64_t(m_capacity) * 8;
    return m_writePosition < limit ? uint32_t(limit - m_writePosition) : 0;
}

bool BitStream::seek(int origin)
{
    if (origin == 0) {
        m_readPosition = 0;
        m_writePosition = 0;
    } else if (origin == 2) {
        m_readPosition = m_size;
        m_writePosition = m_size;
    }
    return true;
}

bool BitStream::getPosition(BitStreamPosition& position) const
{
    position.position = getBitPosition();
    position.mode = m_mode;
    return true;
}

bool BitStream::setPosition(const BitStreamPosition& position)
{
    if (position.position > m_size)
        return false;
    if (m_mode == c_modeRead)
        m_readPosition = position.position;
    else
        m_writePosition = position.position;
    m_mode = position.mode;
    updateFastEnds();
    return true;
}

void BitStream::setError(int code)
{
    m_error = true;
    m_errorCode = code;
    updateFastEnds();
}

bool BitStream::skipBits(uint32_t n)
{
    if (n == 0)
        return false;
    if (m_mode == c_modeRead) {
        if (uint64_t(m_readPosition) + n > m_size) {
            setError(c_errorUnderrun);
            return false;
        }
        m_readPosition += n;
        return true;
    }
    uint64_t end = uint64_t(m_writePosition) + n;
    if (end > m_writeEndBits) {
        setError(c_errorOverflow);
        return false;
    }
    m_writePosition = uint32_t(end);
    if (m_writePosition > m_size)
        m_size = m_writePosition;
    return true;
}

// --- raw bits ---------------------------------------------------------------

namespace {

// The messages of refused fields, out of the way of the fields' code.
[[gnu::cold, gnu::noinline]] void reportWriteInReadMode()
{
    BITSTREAM_MESSAGE(DTError) << "cant writeBits when stream in readMode";
}

[[gnu::cold, gnu::noinline]] void reportUnderrun(uint32_t n)
{
    // A packet that ends too early comes from a peer: a warning, since an
    // error may end a server that shows no error windows.
    BITSTREAM_MESSAGE(DTWarning) << formatString("Buffer underrun numBits %d", int(n));
}

} // namespace

// canWrite, putBits and the put helpers are inline: a field's encoding then
// costs no chain of calls. Only this file uses them.
[[gnu::always_inline]] inline bool BitStream::canWrite(uint32_t n)
{
    if (m_mode != c_modeWrite) [[unlikely]]
        reportWriteInReadMode();
    if (n == 0 || m_error)
        return false;
    if (uint64_t(m_writePosition) + n > m_writeEndBits) [[unlikely]] {
        setError(c_errorOverflow);
        return false;
    }
    return true;
}

// Stores the low n bits (1..32) of value at the write position. Bits of the
// stream outside the field keep their values, so a field can be patched in
// place. The caller has checked room.
[[gnu::always_inline]] inline void BitStream::putBits(uint32_t value, uint32_t n)
{
    value = lowBits(value, n);
    uint8_t* p = m_data + (m_writePosition >> 3);
    uint32_t offset = m_writePosition & 7;
    const bool appending = m_writePosition == m_size;
    m_writePosition += n;
    if (m_writePosition > m_size)
        m_size = m_writePosition;

    // Away from the end of the buffer the field goes in with one 64-bit
    // store (offset + n is at most 39 bits).
    if (m_capacity - (p - m_data) >= 8) {
        if (appending) {
            // Nothing of the stream lies past its end: only the first byte's
            // bits below the field are kept, and the 64-bit word is not read
            // back (a read of the bytes the last field stored stalls).
            uint64_t below = uint64_t(*p) & ((1u << offset) - 1);
            writeLE64(p, below | (uint64_t(value) << offset));
            return;
        }
        uint64_t mask = ((uint64_t(1) << n) - 1) << offset;
        writeLE64(p, (readLE64(p) & ~mask) | (uint64_t(value) << offset));
        return;
    }
    uint32_t room = 8 - offset;
    if (n <= room) {
        uint32_t mask = ((1u << n) - 1) << offset;
        *p = uint8_t((*p & ~mask) | (value << offset));
        return;
    }
    *p = uint8_t((*p & ((1u << offset) - 1)) | (value << offset));
    value >>= room;
    n -= room;
    ++p;
    while (n >= 8) {
        *p++ = uint8_t(value);
        value >>= 8;
        n -= 8;
    }
    if (n > 0) {
        uint32_t mask = (1u << n) - 1;
        *p = uint8_t((*p & ~mask) | value);
    }
}

// The next n bits (1..32) at the read position, reading only the bytes that
// hold them. The caller has checked that they lie within the size.
inline uint32_t BitStream::takeBits(uint32_t n)
{
    const uint8_t* p = m_data + (m_readPosition >> 3);
    uint32_t offset = m_readPosition & 7;
    m_readPosition += n;
    if (m_capacity - (p - m_data) >= 8)
        return lowBits(uint32_t(readLE64(p) >> offset), n);
    uint32_t value = uint32_t(*p++) >> offset;
    uint32_t got = 8 - offset;
    while (got < n) {
        value |= uint32_t(*p++) << got;
        got += 8;
    }
    return lowBits(value, n);
}

bool BitStream::writeBits(const void* source, uint32_t n)
{
    if (!canWrite(n))
        return false;
    const uint8_t* s = static_cast<const uint8_t*>(source);
    while (n >= 32) {
        putBits(readLE32(s), 32);
        s += 4;
        n -= 32;
    }
    // Only the bytes that hold the remaining bits are read.
    uint32_t value = 0;
    for (uint32_t i = 0; i * 8 < n; ++i)
        value |= uint32_t(s[i]) << (8 * i);
    if (n > 0)
        putBits(value, n);
    return true;
}

bool BitStream::readBits(void* destination, uint32_t n)
{
    if (m_mode != c_modeRead)
        BITSTREAM_MESSAGE(DTError) << "cant readBits when stream in writeMode";
    if (n == 0)
        return false;
    if (uint64_t(m_readPosition) + n > m_size) {
        setError(c_errorUnderrun);
        return false;
    }
    uint8_t* d = static_cast<uint8_t*>(destination);
    while (n >= 32) {
        writeLE32(d, takeBits(32));
        d += 4;
        n -= 32;
    }
    if (n > 0) {
        uint32_t v = takeBits(n);
        for (uint32_t i = 0; i * 8 < n; ++i)
            d[i] = uint8_t(v >> (8 * i));
    }
    return true;
}

// Whether count fields of n bits (1..32) can be appended by appendBits: in
// write mode, without an error, at the end of the stream and away from the
// buffer's end. When not, the field by field path gives the refusals and
// messages and patches fields in place.
[[gnu::always_inline]] inline bool BitStream::hasRoom(uint32_t n, uint32_t count) const
{
    return n - 1 < 32 && m_writePosition == m_size &&
           uint64_t(m_writePosition) + uint64_t(n) * count <= m_writeFastEndBits;
}

// Appends the low n bits (1..32) of value with one 64-bit store that keeps
// only the first byte's bits below the field. The caller has asked hasRoom.
[[gnu::always_inline]] inline void BitStream::appendBits(uint32_t value, uint32_t n)
{
    const uint32_t at = m_writePosition;
    uint8_t* p = m_data + (at >> 3);
    const uint32_t offset = at & 7;
    writeLE64(p, (uint64_t(*p) & ((1u << offset) - 1)) | (uint64_t(lowBits(value, n)) << offset));
    m_writePosition = m_size = at + n;
}

[[gnu::always_inline]] inline bool BitStream::putUInt(uint32_t value, uint32_t n)
{
    if (hasRoom(n, 1)) [[likely]] {
        appendBits(value, n);
        return true;
    }
    // Wider fields have no 32-bit source; refusing them keeps every access in bounds.
    if (n > 32)
        return false;
    if (!canWrite(n))
        return false;
    putBits(value, n);
    return true;
}

bool BitStream::writeUInt(uint32_t value, uint32_t n) { return putUInt(value, n); }

uint32_t BitStream::readUIntChecked(uint32_t n)
{
    if (m_mode == c_modeRead && n - 1 < 32 && uint64_t(m_readPosition) + n <= m_size)
        return takeBits(n);
    uint32_t value = 0;
    if (n > 32 || !readBits(&value, n)) {
        reportUnderrun(n);
        return 0;
    }
    // readBits filled the bytes little-endian.
    return readLE32(reinterpret_cast<const uint8_t*>(&value));
}

bool BitStream::writeBool(bool b) { return writeUInt(b ? 1u : 0u, 1); }

bool BitStream::readBool() { return readUInt(1) == 1; }

// --- integers ---------------------------------------------------------------

void BitStream::reportOutOfRange(uint32_t value, uint32_t min, uint32_t max)
{
    setError(c_errorRange);
    BITSTREAM_MESSAGE(DTWarning) << "Value out of bounds val: " << value << " lower " << min << " upper: " << max;
}

bool BitStream::writeRange(uint32_t value, uint32_t min, uint32_t max)
{
    if (value < min || value > max) [[unlikely]] {
        reportOutOfRange(value, min, max);
        return false;
    }
    return putUInt(value - min, rangeBits(min, max));
}

bool BitStream::writeSignedInt(int32_t value, uint32_t n)
{
    bool negative = value < 0;
    uint32_t magnitude = negative ? 0u - uint32_t(value) : uint32_t(value);
    if (!writeBool(negative))
        return false;
    return writeUInt(magnitude, n - 1);
}

int32_t BitStream::readSignedInt(uint32_t n)
{
    bool negative = readBool();
    uint32_t magnitude = readUInt(n - 1);
    return negative ? int32_t(0u - magnitude) : int32_t(magnitude);
}

// --- fixed-point floats -----------------------------------------------------

inline bool BitStream::putUnitFloat(float x, uint32_t n)
{
    if (x > 1.0f) {
        setError(c_errorRange);
        BITSTREAM_MESSAGE(DTDebug) << "float value out of range > 1: " << x;
        return false;
    }
    return putUInt(quantizeUnit(x, n), n);
}

bool BitStream::writeUnitFloat(float x, uint32_t n) { return putUnitFloat(x, n); }

inline bool BitStream::putSignedUnitFloat(float x, uint32_t n)
{
    if (x < -1.0f || x > 1.0f) {
        setError(c_errorRange);
        BITSTREAM_MESSAGE(DTDebug) << "float value out of range (-1, 1): " << x;
        return false;
    }
    return putUnitFloat((x + 1.0f) * 0.5f, n);
}

bool BitStream::writeSignedUnitFloat(float x, uint32_t n) { return putSignedUnitFloat(x, n); }

[[gnu::always_inline]] inline void BitStream::putSignedUnitUnchecked(float x, uint32_t n)
{
    appendBits(quantizeUnit((x + 1.0f) * 0.5f, n), n);
}

void BitStream::reportScaled(float x, float scale, const char* message)
{
    setError(c_errorRange);
    BITSTREAM_MESSAGE(DTDebug) << message << scale << " value = " << x;
}

[[gnu::always_inline]] inline bool BitStream::checkScaled(float x, float scale, const char* message)
{
    if (!(x < -scale || x > scale)) [[likely]]
        return true;
    reportScaled(x, scale, message);
    return false;
}

bool BitStream::writeScaledFloat(float x, uint32_t n, float scale)
{
    if (!checkScaled(x, scale, "float value out of range (-scale, scale): scale = "))
        return false;
    // Within -scale .. scale, x / scale lies in [-1, 1] (or is NaN, which
    // goes out as 0): only the room is left to check.
    if (hasRoom(n, 1)) {
        putSignedUnitUnchecked(x / scale, n);
        return true;
    }
    return putSignedUnitFloat(x / scale, n);
}

bool BitStream::writeScaledUnsignedFloat(float x, uint32_t n, float scale)
{
    if (!checkScaled(x, scale, "Value out of range -scale > scale scale = "))
        return false;
    // A negative value has no unsigned form; it goes out as 0.
    return putUnitFloat(x / scale, n);
}

float BitStream::readScaledUnsignedFloat(uint32_t n, float scale) { return readUnitFloat(n) * scale; }

float BitStream::quantizeUnitFloat(float x, uint32_t n)
{
    if (x > 1.0f) {
        setError(c_errorRange);
        BITSTREAM_MESSAGE(DTDebug) << "float value out of range > 1: " << x;
        return 0.0f;
    }
    return unitFloatOf(lowBits(quantizeUnit(x, n), n), n);
}

float BitStream::quantizeSignedUnitFloat(float x, uint32_t n)
{
    if (x < -1.0f || x > 1.0f) {
        setError(c_errorRange);
        BITSTREAM_MESSAGE(DTDebug) << "float value out of range (-1, 1): " << x;
        return 0.0f;
    }
    return 2.0f * quantizeUnitFloat((x + 1.0f) * 0.5f, n) - 1.0f;
}

// --- vectors and rotations --------------------------------------------------

bool BitStream::writeVec3(const Vec3& v)
{
    float c[3] = {v.x, v.y, v.z};
    bool ok = true;
    for (float f : c) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        ok = writeUInt(bits, 32) && ok;
    }
    return ok;
}

Vec3 BitStream::readVec3()
{
    float c[3] = {0.0f, 0.0f, 0.0f};
    for (float& f : c) {
        uint32_t bits = readUInt(32);
        std::memcpy(&f, &bits, 4);
    }
    return Vec3(c[0], c[1], c[2]);
}

void BitStream::reportAngles(float phi, float theta)
{
    setError(c_errorRange);
    BITSTREAM_MESSAGE(DTDebug) << "writeNormalVector value out of range phi > PI || theta > PI: phi " << phi
                               << " theta: " << theta;
}

bool BitStream::writeNormalVector(const Vec3& v, uint32_t n)
{
    float phi = floatAtan2(v.y, v.x);
    float theta = safeAcos(v.z);
    if (floatFabs(phi) > c_bitStreamPi || floatFabs(theta) > c_bitStreamPi) [[unlikely]] {
        reportAngles(phi, theta);
        return false;
    }
    // Both angles are within [-pi, pi] (or NaN) here: when both fields fit,
    // one check of the room covers them.
    if (hasRoom(n, 2)) {
        putSignedUnitUnchecked(phi / c_bitStreamPi, n);
        putSignedUnitUnchecked(theta / c_bitStreamPi, n);
        return true;
    }
    bool ok = putSignedUnitFloat(phi / c_bitStreamPi, n);
    return putSignedUnitFloat(theta / c_bitStreamPi, n) && ok;
}

namespace {

Vec3 normalFromAngles(float phi, float theta)
{
    float sinTheta = safeSin(theta);
    return Vec3(clampedCos(phi) * sinTheta, safeSin(phi) * sinTheta, clampedCos(theta));
}

} // namespace

Vec3 BitStream::readNormalVector(uint32_t n)
{
    // Both angles through one load and one check when they fit in it.
    if (n - 1 < 28 && uint64_t(m_readPosition) + 2 * n <= m_readFastEndBits) [[likely]] {
        uint64_t word = readLE64(m_data + (m_readPosition >> 3)) >> (m_readPosition & 7);
        m_readPosition += 2 * n;
        uint32_t max = (1u << n) - 1;
        float phi = signedUnitOf(uint32_t(word) & max, max) * c_bitStreamPi;
        float theta = signedUnitOf(uint32_t(word >> n) & max, max) * c_bitStreamPi;
        return normalFromAngles(phi, theta);
    }
    float phi = readSignedUnitFloat(n) * c_bitStreamPi;
    float theta = readSignedUnitFloat(n) * c_bitStreamPi;
    return normalFromAngles(phi, theta);
}

Vec3 BitStream::quantizeNormalVector(const Vec3& v, uint32_t n)
{
    float phi = floatAtan2(v.y, v.x);
    float theta = safeAcos(v.z);
    if (floatFabs(phi) > c_bitStreamPi || floatFabs(theta) > c_bitStreamPi) {
        reportAngles(phi, theta);
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    phi = quantizeSignedUnitFloat(phi / c_bitStreamPi, n) * c_bitStreamPi;
    theta = quantizeSignedUnitFloat(theta / c_bitStreamPi, n) * c_bitStreamPi;
    return normalFromAngles(phi, theta);
}

bool BitStream::writeQuaternion(const Quat& q, uint32_t n)
{
    float x = q.x, y = q.y, z = q.z;
    if (!(floatFabs(x) <= 1.0f && floatFabs(y) <= 1.0f && floatFabs(z) <= 1.0f)) {
        BITSTREAM_MESSAGE(DTDebug) << "quat values out of range (not normalized? " << q.w << "/" << Vec3(x, y, z);
        // The sender's rescaling divides by x² + y² + z² + w (w not squared),
        // which is 0 for quaternions such as (2, 0, 0, -4). Those take the
        // true length instead: it is above 1 here, so the division is safe
        // and the components land within [-1, 1]. Other values keep the old
        // scale, so what goes on the wire for them is unchanged.
        float s = 1.0f / (x * x + y * y + z * z + q.w);
        if (!std::isfinite(s))
            s = 1.0f / floatSqrt(x * x + y * y + z * z + q.w * q.w);
        x *= s;
        y *= s;
        z *= s;
    }
    bool ok = writeBool(q.w < 0.0f);
    ok = putSignedUnitFloat(x, n) && ok;
    ok = putSignedUnitFloat(y, n) && ok;
    return putSignedUnitFloat(z, n) && ok;
}

Quat BitStream::readQuaternion(uint32_t n)
{
    bool negative = readBool();
    float x = readSignedUnitFloat(n);
    float y = readSignedUnitFloat(n);
    float z = readSignedUnitFloat(n);
    float squares = x * x + y * y + z * z;
    float w = floatSqrt(1.0f - (squares < 1.0f ? squares : 1.0f));
    return Quat(x, y, z, negative ? -w : w);
}

// --- positions near an origin -----------------------------------------------

bool BitStream::writeVec3NearWith(const Vec3& v, const Vec3& origin, float scale, const uint32_t* widths)
{
    Vec3 d(v.x - origin.x, v.y - origin.y, v.z - origin.z);
    float inverse = 1.0f / scale;
    float m = d.length() * inverse;
    uint32_t sizeClass = 0;
    if (relativeCompressionEnabled) {
        // NaN and infinite offsets fall through to the raw class 0.
        for (uint32_t c = 3; c >= 1; --c) {
            if (widths[c] >= 1 && widths[c] <= 32 && m < std::ldexp(1.0f, int(widths[c]) - 1)) {
                sizeClass = c;
                break;
            }
        }
    }
    bool ok = writeUInt(sizeClass, 2);
    if (sizeClass == 0)
        return writeVec3(v) && ok;
    float c[3] = {d.x, d.y, d.z};
    for (float f : c)
        ok = writeSignedInt(int32_t(f * inverse), widths[sizeClass]) && ok;
    return ok;
}

Vec3 BitStream::readVec3NearWith(const Vec3& origin, float scale, const uint32_t* widths)
{
    uint32_t sizeClass = readUInt(2);
    if (sizeClass == 0)
        return readVec3();
    uint32_t width = widths[sizeClass];
    float x = origin.x + float(readSignedInt(width)) * scale;
    float y = origin.y + float(readSignedInt(width)) * scale;
    float z = origin.z + float(readSignedInt(width)) * scale;
    return Vec3(x, y, z);
}

bool BitStream::writeVec3Near(const Vec3& v, const Vec3& origin, float scale)
{
    return writeVec3NearWith(v, origin, scale, positionWidths);
}

Vec3 BitStream::readVec3Near(const Vec3& origin, float scale) { return readVec3NearWith(origin, scale, positionWidths); }

bool BitStream::writeVec3NearFine(const Vec3& v, const Vec3& origin, float scale)
{
    return writeVec3NearWith(v, origin, scale, positionWidthsFine);
}

Vec3 BitStream::readVec3NearFine(const Vec3& origin, float scale)
{
    return readVec3NearWith(origin, scale, positionWidthsFine);
}

void BitStream::setVec3Reference(const Vec3& v)
{
    m_reference = v;
    m_hasReference = true;
}

void BitStream::resetVec3Reference()
{
    m_reference = Vec3(0.0f, 0.0f, 0.0f);
    m_hasReference = false;
}

bool BitStream::writeVec3Relative(const Vec3& v, float scale)
{
    if (m_hasReference)
        return writeVec3Near(v, m_reference, scale);
    bool ok = writeUInt(0, 2);
    return writeVec3(v) && ok;
}

Vec3 BitStream::readVec3Relative(float scale) { return readVec3Near(m_reference, scale); }

// --- undo and patching ------------------------------------------------------

bool BitStream::beginMarkedWrite()
{
    if (m_markedWrite) {
        BITSTREAM_MESSAGE(DTError) << "Cannot begin a new marked write whilst another is in progress";
        return false;
    }
    m_markedWrite = true;
    getPosition(m_markedPosition);
    m_markedSize = m_size;
    return true;
}

bool BitStream::endMarkedWrite()
{
    if (!m_markedWrite) {
        BITSTREAM_MESSAGE(DTError) << "Cannot end a non existant marked write";
        return false;
    }
    m_markedWrite = false;
    return true;
}

bool BitStream::cancelMarkedWrite()
{
    if (!m_markedWrite) {
        BITSTREAM_MESSAGE(DTError) << "Cannot cancel a non existant marked write";
        return false;
    }
    setPosition(m_markedPosition);
    m_size = m_markedSize;
    m_markedWrite = false;
    m_error = false;
    m_errorCode = c_errorNone;
    updateFastEnds();
    return true;
}

bool BitStream::setWritePosition(const BitStreamPosition& position)
{
    if (m_mode == c_modeRead) {
        BITSTREAM_MESSAGE(DTDebug) << "mode == read";
        return false;
    }
    if (m_writePositionSet) {
        BITSTREAM_MESSAGE(DTError) << "SetWritePosition without matching call to resetWritePosition";
        return false;
    }
    m_writePositionSet = true;
    getPosition(m_savedWritePosition);
    return setPosition(position);
}

bool BitStream::resetWritePosition()
{
    if (!m_writePositionSet) {
        BITSTREAM_MESSAGE(DTError) << "Call to resetWritePosition without prior call to setPosition";
        return false;
    }
    m_writePositionSet = false;
    return setPosition(m_savedWritePosition);
}

} // namespace tovi::kov2
