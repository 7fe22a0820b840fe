/*
 * Gives the texture handlers bounded stream access, little-endian number packing and the copying
 * of whole texture levels between a stream and a locked texture. Level copies walk the locked
 * memory through one row visitor, which hands each run of bytes to the plain read or write, so
 * both directions share the same layout rules. Failures come back as false and stop the copy at
 * that point.
 */
#include "Engine/RendTexture/TextureHandlerBase.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend::TextureIo {

bool read(IStream* stream, void* buffer, uint64_t count)
{
    if (count == 0)
        return true;
    // Checking first means a short stream loses no bytes to a request it cannot fill.
    if (count > stream->getBytesLeft())
        return false;
    return stream->read(buffer, uint32_t(count)) == count;
}

bool skip(IStream* stream, uint64_t count)
{
    if (count == 0)
        return true;
    if (count > stream->getBytesLeft())
        return false;
    return stream->skip(uint32_t(count));
}

bool write(IStream* stream, const void* buffer, uint64_t count)
{
    if (count == 0)
        return true;
    // The limit keeps the cast to 32 bits from cutting the count.
    return count <= 0xFFFFFFFFu && stream->write(buffer, uint32_t(count)) == count;
}

bool writeZeros(IStream* stream, uint64_t count)
{
    static const uint8_t zeros[4096] = {};
    while (count > 0) {
        // Zeros go out in pieces of at most 4096 bytes: 10000 become 4096, 4096 and 1808.
        uint64_t part = std::min<uint64_t>(count, sizeof(zeros));
        if (!write(stream, zeros, part))
            return false;
        count -= part;
    }
    return true;
}

uint16_t get16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

uint32_t get32(const uint8_t* bytes)
{
    // Each byte is widened before its shift, as shifting a promoted int by 24 could reach the sign
    // bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void put16(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}

void put32(uint8_t* bytes, uint32_t value)
{
    // put16 keeps the low 16 bits of what it is given, so the whole value can be passed.
    put16(bytes, value);
    put16(bytes + 2, value >> 16);
}

uint64_t levelBytes(int32_t format, uint32_t width, uint32_t height, uint32_t depth)
{
    return getLevelByteSize(format, width, height) * depth;
}

namespace {

// Calls move(row address, bytes) for every row of the level in order.
template <class Move>
bool eachRow(const TextureLock& lock, int32_t format, uint32_t width, uint32_t height, uint32_t depth, Move move)
{
    auto* data = static_cast<uint8_t*>(lock.data);
    if (data == nullptr)
        return false;
    uint64_t rowBytes = uint64_t(getBitsPerPixel(format)) * width / 8;
    // Compressed data has rows of blocks rather than of texels, so it is moved a slice at a time,
    // whatever the pitch says.
    if (isCompressedFormat(format) || int64_t(lock.pitch) == int64_t(rowBytes)) {
        // Tightly packed: slices may still lie apart.
        uint64_t slice = getLevelByteSize(format, width, height);
        for (uint32_t z = 0; z < depth; ++z) {
            // With a depth of 1 the slice pitch is not used, so the lock of a flat texture need
            // not give a meaningful one.
            int64_t offset = depth > 1 ? int64_t(z) * lock.slicePitch : 0;
            if (!move(data + offset, slice))
                return false;
        }
        return true;
    }
    for (uint32_t z = 0; z < depth; ++z)
        for (uint32_t y = 0; y < height; ++y)
            if (!move(data + int64_t(z) * lock.slicePitch + int64_t(y) * lock.pitch, rowBytes))
                return false;
    return true;
}

} // namespace

bool readLevel(IStream* stream, const TextureLock& lock, int32_t format, uint32_t width, uint32_t height, uint32_t depth)
{
    // The whole level is checked before its first row, so a short stream leaves both the texels
    // and the stream position as they were.
    if (levelBytes(format, width, height, depth) > stream->getBytesLeft())
        return false;
    return eachRow(lock, format, width, height, depth,
                   [stream](uint8_t* row, uint64_t bytes) { return read(stream, row, bytes); });
}

bool writeLevel(IStream* stream, const TextureLock& lock, int32_t format, uint32_t width, uint32_t height,
                uint32_t depth)
{
    return eachRow(lock, format, width, height, depth,
                   [stream](uint8_t* row, uint64_t bytes) { return write(stream, row, bytes); });
}

void buildMipmaps(ITexture2D* texture)
{
    if (texture == nullptr || texture->getMipLevels() <= 1 || textureManager == nullptr)
        return;
    if (IScaleFilter* filter = textureManager->getMipmapFilter())
        filter->generateMipmaps(texture);
}

uint32_t fullChain(uint32_t width, uint32_t height, uint32_t depth)
{
    // The largest side decides: 256 x 64 has 9 levels, and 5 x 1 has 3 (5, 2, 1).
    uint32_t largest = std::max({width, height, depth});
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool holdsBody(IStream* stream, uint64_t needed, const char* source, int line)
{
    // Only the bytes after the current position count, so the header must have been read already.
    // Extra bytes after the body are accepted.
    uint64_t left = stream->getBytesLeft();
    if (needed <= left)
        return true;
    DebugMessage(DTWarning, source, line) << "File shorter than its header describes: " << left << " of " << needed
                                          << " bytes";
    return false;
}

} // namespace tovi::kov2::rend::TextureIo
