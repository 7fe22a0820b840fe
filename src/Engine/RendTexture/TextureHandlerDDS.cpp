/*
 * Turns DDS files into flat or volume textures, optionally without their largest levels. The
 * header is parsed and checked once to describe the texture and again to load it, each time from
 * the start of the file. The description applies the manager's skip level to the size and level
 * count; loading does not ask the manager again but finds the skip by comparing the file's levels
 * with the size of the texture it is given. Levels lie in the file from largest to smallest, so
 * skipped ones are passed over in the stream before the first is read.
 */
#include "Engine/RendTexture/TextureHandlerDDS.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend {

using namespace TextureIo;

namespace {

const char* const c_textureHandlerDDSSource = "Engine\\RendTexture\\TextureHandlerDDS";
// Read little-endian, the lowest byte 0x44 is the "D" that comes first in the file.
constexpr uint32_t c_magic = 0x20534444; // "DDS "
constexpr uint32_t c_descriptionSize = 124;
constexpr uint32_t c_flagPitch = 0x8;
constexpr uint32_t c_flagLinearSize = 0x80000;
constexpr uint32_t c_flagDepth = 0x800000;

struct DdsHeader {
    uint32_t flags = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipCount = 0;     // as stored
    uint32_t levels = 0;       // at least 1
    int32_t format = TF_NOT_SUPPORTED;

    // Both the flag and a depth are needed; a file with the flag and a depth of 0 is handled as a
    // flat texture.
    bool isVolume() const { return (flags & c_flagDepth) != 0 && depth != 0; }
};

int32_t formatOf(const uint8_t* description)
{
    // Offsets count from the start of the description, after the magic: the four-character code at
    // 80, the bits per pixel at 84 and the green mask at 92. A code that is not zero decides
    // alone, and the bit count is then not looked at.
    uint32_t fourCC = get32(description + 80);
    if (fourCC != 0) {
        // The digit is the code's last character and so its top byte: "DXT1" reads as 0x31545844.
        // The returned value relies on the five S3TC formats having consecutive numbers.
        for (int32_t n = 1; n <= 5; ++n)
            if (fourCC == (0x00545844u | uint32_t('0' + n) << 24)) // "DXTn"
                return TF_S3TC1 + n - 1;
        return TF_NOT_SUPPORTED;
    }
    // Green is enough to tell the 16-bit layouts apart, as it has a different width in each: four
    // bits in ARGB 4444, five in ARGB 1555 and six in RGB 565.
    uint32_t bits = get32(description + 84), green = get32(description + 92);
    if (bits == 16)
        return green == 0x00F0 ? TF_ARGB_4444 : green == 0x03E0 ? TF_ARGB_1555 : green == 0x07E0 ? TF_RGB_565 : TF_NOT_SUPPORTED;
    if (bits == 24)
        return TF_RGB_888;
    if (bits == 32)
        return TF_ARGB_8888;
    return TF_NOT_SUPPORTED;
}

// The magic and the description, checked against each other and against
// the sizes this reader takes.
bool readHeader(IStream* stream, DdsHeader& header)
{
    uint8_t bytes[4 + c_descriptionSize];
    if (stream == nullptr || !read(stream, bytes, sizeof(bytes)) || get32(bytes) != c_magic)
        return false;
    const uint8_t* description = bytes + 4;
    header.flags = get32(description + 4);
    header.height = get32(description + 8);
    header.width = get32(description + 12);
    header.depth = get32(description + 20);
    header.mipCount = get32(description + 24);
    // A stored count of 0 still means the top level is there. Code that subtracts 1 from the level
    // count relies on this minimum.
    header.levels = std::max(1u, header.mipCount);
    header.format = formatOf(description);
    uint32_t pitch = get32(description + 16);
    // Volumes are held to the smaller side limit, which applies to their depth as well.
    uint32_t side = header.isVolume() ? c_maxVolumeSide : c_maxTextureSide;
    if (get32(description) != c_descriptionSize || header.format == TF_NOT_SUPPORTED || header.width == 0 ||
        header.height == 0 || header.width > side || header.height > side || (header.isVolume() && header.depth > side))
        return false;
    // A 256 x 64 flat file may have up to 9 levels. The bound also keeps the loops over the levels
    // short, whatever count the file states.
    if (header.levels > fullChain(header.width, header.height, header.isVolume() ? header.depth : 1)) {
        DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "More mipmaps than the size has: " << header.mipCount;
        return false;
    }
    // A pitch or linear size the flags announce must be the level's.
    bool compressed = isCompressedFormat(header.format);
    // The same field holds a row's bytes or the whole level's, depending on the flag. For a 16-bit
    // file 256 texels wide the pitch must be 512. A value of 0 counts as not given and passes.
    if ((header.flags & c_flagPitch) != 0 && pitch != 0 && !compressed &&
        pitch != getBitsPerPixel(header.format) * header.width / 8)
        return false;
    if ((header.flags & c_flagLinearSize) != 0 && pitch != 0 && compressed &&
        pitch != getLevelByteSize(header.format, header.width, header.height))
        return false;
    return true;
}

// Shifting a 32-bit value by 32 or more is undefined, hence the first test. Sides stop at 1, so in
// a 256 x 4 file level 3 is 32 x 1.
uint32_t halved(uint32_t size, uint32_t times) { return times >= 32 ? 1 : std::max(1u, size >> times); }

// How many top levels the description leaves out.
uint32_t skipLevels(const DdsHeader& header)
{
    int32_t wanted = textureManager != nullptr ? textureManager->getSkipMipmaps() : 0;
    // Files at most 64 texels wide keep all their levels, whatever the manager asks for.
    if (wanted <= 0 || header.width <= 64)
        return 0;
    uint32_t skip = uint32_t(wanted);
    if (isCompressedFormat(header.format)) {
        uint32_t halvings = 0;
        // Compressed files are not skipped past the point where a side has come down to 4 texels,
        // the edge of an S3TC block. A 256 x 16 file goes through 128 x 8 to 64 x 4, so at most 2
        // levels are left out.
        while ((header.width >> halvings) > 4 && (header.height >> halvings) > 4)
            ++halvings;
        skip = std::min(skip, halvings);
    }
    // At least one level has to remain, so a file with a single level is never reduced.
    return std::min(skip, header.levels - 1);
}

// Bytes of every level the header describes, slices and all.
uint64_t bodyBytes(const DdsHeader& header)
{
    // Flat files use a depth of 1, which stays 1 through the halving. In a volume the depth
    // shrinks as well: 16 x 16 x 4 at 32 bits takes 4096 bytes, and its next level, 8 x 8 x 2,
    // takes 512.
    uint32_t depth = header.isVolume() ? header.depth : 1;
    uint64_t total = 0;
    for (uint32_t n = 0; n < header.levels; ++n)
        total += levelBytes(header.format, halved(header.width, n), halved(header.height, n), halved(depth, n));
    return total;
}

void addToContentCrc(const TextureLock& lock, int32_t format, uint32_t width, uint32_t height)
{
    // The checksum covers the texels only. Bytes between the end of a row and the next pitch are
    // left out, so the result does not depend on the pitch the lock happened to give.
    uint64_t rowBytes = uint64_t(getBitsPerPixel(format)) * width / 8;
    const auto* data = static_cast<const uint8_t*>(lock.data);
    if (isCompressedFormat(format) || int64_t(lock.pitch) == int64_t(rowBytes)) {
        updateCrc32(textureContentCrc, data, int32_t(getLevelByteSize(format, width, height)));
        return;
    }
    for (uint32_t y = 0; y < height; ++y)
        updateCrc32(textureContentCrc, data + int64_t(y) * lock.pitch, int32_t(rowBytes));
}

bool load2D(IStream* stream, const DdsHeader& header, ITexture2D* texture)
{
    // The texture may be smaller by the skip level: find the file level
    // that matches its top.
    uint32_t skip = 0;
    // With a 512 x 256 file and a 128 x 64 texture the search ends at skip 2. It gives up once
    // both sides are below the texture's, since further halving cannot bring them back, or when
    // the file has no more levels.
    while (halved(header.width, skip) != texture->getWidth() || halved(header.height, skip) != texture->getHeight()) {
        if ((halved(header.width, skip) < texture->getWidth() && halved(header.height, skip) < texture->getHeight()) ||
            skip + 1 >= header.levels)
            return false;
        ++skip;
    }
    auto textureLevels = uint32_t(std::max(0, texture->getMipLevels()));
    // n counts file levels and n - skip texture levels. The loop ends with whichever chain is
    // shorter, so surplus small levels in the file stay unread.
    for (uint32_t n = 0; n < header.levels && n < textureLevels + skip; ++n) {
        uint32_t width = halved(header.width, n), height = halved(header.height, n);
        uint64_t size = getLevelByteSize(header.format, width, height);
        if (n < skip) {
            // The namespace is spelled out because the local variable skip hides the function.
            if (!TextureIo::skip(stream, size)) {
                DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__)
                    << "Couldn't skip mipmap " << n << " in stream mipMapSize:" << size;
                return false;
            }
            continue;
        }
        TextureLock lock;
        if (!texture->lock(nullptr, header.format, int32_t(n - skip), lock, TLWrite))
            break;
        if (!readLevel(stream, lock, header.format, width, height, 1)) {
            DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "Error reading mipmap " << n << " from stream";
            // The level is still locked here and must be released before leaving.
            texture->unlock(int32_t(n - skip));
            return false;
        }
        // True for the last level that will be read, whether the file's or the texture's chain
        // ends first. The checksum is taken before the unlock because it reads through the locked
        // pointer.
        if ((n + 1 == header.levels || n - skip + 1 == textureLevels) && textureContentCheck)
            addToContentCrc(lock, header.format, width, height);
        if (!texture->unlock(int32_t(n - skip))) {
            DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "Unable to unlock mipmap " << n;
            return false;
        }
    }
    // A file without a chain of its own gets the texture's lower levels from the filter; stored
    // levels are never overwritten by it.
    if (header.levels == 1)
        buildMipmaps(texture);
    return true;
}

bool loadVolume(IStream* stream, const DdsHeader& header, ITextureVolume* texture)
{
    if (header.mipCount == 0)
        return true;
    uint32_t skip = 0;
    auto matches = [&](uint32_t s) {
        return halved(header.width, s) == texture->getWidth() || halved(header.height, s) == texture->getHeight() ||
               halved(header.depth, s) == texture->getDepth();
    };
    while (!matches(skip)) {
        if ((halved(header.width, skip) < texture->getWidth() && halved(header.height, skip) < texture->getHeight() &&
             halved(header.depth, skip) < texture->getDepth()) ||
            skip + 1 >= header.levels)
            return false;
        ++skip;
    }
    // Slices are read whole into the texture's levels: all three sides must
    // be the texture's.
    if (halved(header.width, skip) != texture->getWidth() || halved(header.height, skip) != texture->getHeight() ||
        halved(header.depth, skip) != texture->getDepth()) {
        DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "Volume texture size differs from the file's";
        return false;
    }
    auto textureLevels = uint32_t(std::max(0, texture->getMipLevels()));
    for (uint32_t n = 0; n < header.levels && n < textureLevels + skip; ++n) {
        uint32_t width = halved(header.width, n), height = halved(header.height, n), depth = halved(header.depth, n);
        // Only ARGB 8888 volumes carry texels this reader takes.
        uint64_t slice = header.format == TF_ARGB_8888 ? uint64_t(width) * height * 4 : 0;
        if (n < skip) {
            if (!TextureIo::skip(stream, slice * depth)) {
                DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "Couldn't skip mipmap " << n << " in stream";
                return false;
            }
            continue;
        }
        TextureLock lock;
        if (!texture->lock(nullptr, header.format, int32_t(n - skip), lock, TLWrite))
            break;
        for (uint32_t k = 0; slice != 0 && k < depth; ++k) {
            // The copy points at one slice, and readLevel with a depth of 1 then deals with the
            // row pitch alone. The original lock keeps the base address the next slice is counted
            // from.
            TextureLock sliceLock = lock;
            sliceLock.data = static_cast<uint8_t*>(lock.data) + int64_t(k) * lock.slicePitch;
            if (!readLevel(stream, sliceLock, header.format, width, height, 1)) {
                DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__)
                    << "Error reading mipmap " << n << " slice " << k << " from stream";
                texture->unlock(int32_t(n - skip));
                return false;
            }
        }
        if (!texture->unlock(int32_t(n - skip))) {
            DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "Unable to unlock mipmap " << n;
            return false;
        }
    }
    return true;
}

} // namespace

ITextureDesc* TextureHandlerDDS::getInfo(IStream* stream)
{
    DdsHeader header;
    if (!readHeader(stream, header)) {
        DebugMessage(DTDebug, c_textureHandlerDDSSource, __LINE__) << "Not a DDS file this reader takes";
        return nullptr;
    }
    // The check covers the full chain, including levels about to be skipped, because load still
    // has to move past them.
    if (!holdsBody(stream, bodyBytes(header), c_textureHandlerDDSSource, __LINE__))
        return nullptr;
    // Skipping 2 levels of a 512 x 512 file with 10 levels describes a 128 x 128 texture with 8.
    uint32_t skip = skipLevels(header);
    auto levels = int32_t(header.levels - skip);
    auto width = int32_t(halved(header.width, skip)), height = int32_t(halved(header.height, skip));
    if (header.isVolume())
        return new TextureDescVolume(header.format, levels, width, height, int32_t(halved(header.depth, skip)));
    return new TextureDesc2D(header.format, levels, width, height);
}

bool TextureHandlerDDS::load(IStream* stream, ITexture* texture)
{
    DdsHeader header;
    if (texture == nullptr || !readHeader(stream, header))
        return false;
    // getInfo does describe these two formats, so a texture may already exist when the load is
    // refused.
    if (header.format == TF_S3TC2 || header.format == TF_S3TC4) {
        DebugMessage(DTWarning, c_textureHandlerDDSSource, __LINE__) << "DXT2 and DXT4 is not supported!";
        return false;
    }
    if (auto* flat = queryInterfaceAs<ITexture2D>(texture))
        return load2D(stream, header, flat);
    if (auto* volume = queryInterfaceAs<ITextureVolume>(texture))
        return loadVolume(stream, header, volume);
    return false;
}

} // namespace tovi::kov2::rend
