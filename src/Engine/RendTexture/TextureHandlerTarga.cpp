/*
 * Reads and writes Targa images for 2D textures. A load goes through readHeader, which fills a
 * TargaHeader, derives its format and leaves the stream just past the image ID; the colour map is
 * then read or skipped, and readPixels sends the texels through readRows or readRunLength.
 * Colour-mapped files bound for RGB 888 or RGB 565 textures take the separate way of loadMapped,
 * which turns indexes into colours. These steps share the stream's position, so their order has to
 * follow the file's layout. Writing needs no TargaHeader: save builds the 18 bytes itself and
 * sends the rows bottom first.
 */
#include "Engine/RendTexture/TextureHandlerTarga.h"

#include <cstring>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend {

using namespace TextureIo;

namespace {

const char* const c_textureHandlerTargaSource = "Engine\\RendTexture\\TextureHandlerTarga";
constexpr uint32_t c_headerSize = 18;
constexpr uint32_t c_mapEntries = 256;
constexpr uint32_t c_mapBytes = c_mapEntries * 3;
// Descriptor bit that says the first row in the file is the top one; without it readRows turns the
// rows over.
constexpr uint8_t c_topDown = 0x20;

enum TargaType : uint8_t { TTColourMapped = 1, TTTrueColour = 2, TTGrey = 3, TTRunLength = 10 };

struct TargaHeader {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t type = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
    int32_t format = TF_NOT_SUPPORTED;

    uint32_t pixelBytes() const { return depth / 8u; }
    // Bytes of the colour map that lies before the pixels.
    uint32_t mapSize() const { return mapType == 1 ? uint32_t(mapLength) * ((mapEntryBits + 7u) / 8u) : 0; }
};

// For files without a map the depth alone decides: 8 bits give TF_L_8 for types 2, 3 and 10 alike.
// A colour-mapped file passes with 8-bit indexes only.
int32_t formatOf(const TargaHeader& header)
{
    if (header.type == TTColourMapped)
        return header.depth == 8 ? TF_P_8 : TF_NOT_SUPPORTED;
    switch (header.depth) {
    case 8:
        return TF_L_8;
    case 16:
        return TF_RGB_555;
    case 24:
        return TF_RGB_888;
    case 32:
        return TF_ARGB_8888;
    default:
        return TF_NOT_SUPPORTED;
    }
}

// Reads the header and the image ID after it; false for a file this reader
// does not take.
bool readHeader(IStream* stream, TargaHeader& header)
{
    uint8_t bytes[c_headerSize];
    if (stream == nullptr || !read(stream, bytes, sizeof(bytes)))
        return false;
    // Fields are taken from fixed offsets, since TargaHeader has its own order and padding and
    // cannot be read in one piece. Bytes 8 to 11 are passed over.
    header.idLength = bytes[0];
    header.mapType = bytes[1];
    header.type = bytes[2];
    header.mapFirst = get16(bytes + 3);
    header.mapLength = get16(bytes + 5);
    header.mapEntryBits = bytes[7];
    header.width = get16(bytes + 12);
    header.height = get16(bytes + 14);
    header.depth = bytes[16];
    header.descriptor = bytes[17];
    header.format = formatOf(header);
    if (header.type != TTColourMapped && header.type != TTTrueColour && header.type != TTGrey &&
        header.type != TTRunLength)
        return false;
    // Empty images and sides above c_maxTextureSide stop here, so the later size products work on
    // bounded values and readRunLength can divide by the width.
    if (header.format == TF_NOT_SUPPORTED || header.width == 0 || header.height == 0 ||
        header.width > c_maxTextureSide || header.height > c_maxTextureSide)
        return false;
    // Indexes are read against a map of 256 blue, green, red entries; any
    // other map would be misread.
    if (header.type == TTColourMapped &&
        (header.mapType != 1 || header.mapFirst != 0 || header.mapLength != c_mapEntries || header.mapEntryBits != 24)) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Only colour maps of 256 entries of 24 bits are supported";
        return false;
    }
    // Leaves the stream at the colour map or, without one, at the pixels; load and loadMapped
    // count on that position.
    return skip(stream, header.idLength);
}

// Reads the index rows of a colour-mapped file top row first.
bool readRows(IStream* stream, const TargaHeader& header, uint8_t* data, int64_t pitch)
{
    uint32_t rowBytes = uint32_t(header.width) * header.pixelBytes();
    bool topDown = (header.descriptor & c_topDown) != 0;
    for (uint32_t row = 0; row < header.height; ++row) {
        // In a bottom-up file of 4 rows the first row read lands in row 3 and the last in row 0.
        uint32_t target = topDown ? row : header.height - 1 - row;
        if (!read(stream, data + target * pitch, rowBytes))
            return false;
    }
    return true;
}

// Run-length packets fill the rows from the top, running on across row
// ends; a packet that would pass the last texel refuses the file.
bool readRunLength(IStream* stream, const TargaHeader& header, uint8_t* data, int64_t pitch)
{
    const uint32_t bytes = header.pixelBytes();
    const uint64_t total = uint64_t(header.width) * header.height;
    uint64_t done = 0;
    uint8_t pixel[4];
    // The texel number is split by the image width, not the pitch, so padding at the row ends is
    // left alone. With width 100, texel 250 goes to row 2, column 50.
    auto put = [&](const uint8_t* from) {
        uint64_t y = done / header.width, x = done % header.width;
        std::memcpy(data + int64_t(y) * pitch + int64_t(x * bytes), from, bytes);
        ++done;
    };
    while (done < total) {
        uint8_t packet = 0;
        if (!read(stream, &packet, 1))
            return false;
        // The top bit marks a repeated pixel and the low seven bits hold the count less one: 0x83
        // is 131 - 127 = 4 copies of one pixel, 0x03 is 3 + 1 = 4 separate pixels.
        uint32_t count = (packet & 0x80) != 0 ? packet - 127u : packet + 1u;
        // Checked before the packet writes anything, as put has no bounds test of its own. The
        // subtraction cannot wrap, since done is below total inside the loop.
        if (count > total - done) {
            DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Run-length packet runs past the image";
            return false;
        }
        if ((packet & 0x80) != 0) {
            if (!read(stream, pixel, bytes))
                return false;
            for (uint32_t i = 0; i < count; ++i)
                put(pixel);
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                if (!read(stream, pixel, bytes))
                    return false;
                put(pixel);
            }
        }
    }
    return true;
}

bool readPixels(IStream* stream, const TargaHeader& header, uint8_t* data, int64_t pitch)
{
    if (header.type == TTRunLength)
        return readRunLength(stream, header, data, pitch);
    return readRows(stream, header, data, pitch);
}

// The fewest bytes after the image ID that hold the map and every texel: a
// run-length file needs at least one full packet per 128 texels.
uint64_t bodyBytes(const TargaHeader& header)
{
    // For 300 texels of 24 bits a run-length file needs (300 + 127) / 128 = 3 packets of 1 + 3
    // bytes, so 12 bytes at least, against 900 uncompressed.
    uint64_t texels = uint64_t(header.width) * header.height;
    uint64_t pixels = header.type == TTRunLength ? (texels + 127) / 128 * (1 + header.pixelBytes())
                                                 : texels * header.pixelBytes();
    return header.mapSize() + pixels;
}

bool unlockTop(ITexture2D* texture)
{
    if (texture->unlock(0))
        return true;
    DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Unable to unlock mipmap 0";
    return false;
}

// A colour-mapped file into an RGB 888 or RGB 565 texture of its size:
// indexes through the map (or the palette the handler was given).
bool loadMapped(IStream* stream, const TargaHeader& header, ITexture2D* texture, const uint8_t* palette)
{
    if (texture->getWidth() != header.width || texture->getHeight() != header.height)
        return false;
    int32_t format = texture->getFormat();
    TextureLock lock;
    if (!texture->lock(nullptr, format, 0, lock, TLWrite)) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Unable to lock mipmap 0";
        return false;
    }
    uint8_t map[c_mapBytes];
    // The map lies in the stream even when the handler's palette replaces it. Without the skip its
    // 768 bytes would be taken for indexes.
    bool ok = palette != nullptr ? skip(stream, c_mapBytes) : read(stream, map, c_mapBytes);
    const uint8_t* entries = palette != nullptr ? palette : map;
    // One byte per index without padding, while the texture's texels are two or three bytes wide.
    // readPixels puts the top row first here, so the loop below needs no turning.
    std::vector<uint8_t> indexes(size_t(header.width) * header.height);
    ok = ok && readPixels(stream, header, indexes.data(), header.width);
    if (ok) {
        auto* data = static_cast<uint8_t*>(lock.data);
        for (uint32_t y = 0; y < header.height; ++y) {
            uint8_t* row = data + int64_t(y) * lock.pitch;
            const uint8_t* from = indexes.data() + size_t(y) * header.width;
            for (uint32_t x = 0; x < header.width; ++x) {
                const uint8_t* entry = entries + from[x] * 3;
                // Entries are blue, green, red. Blue 255, green 128, red 8 shrink to 31, 32 and 1,
                // which pack to 1 x 2048 + 32 x 32 + 31 = 3103.
                if (format == TF_RGB_565)
                    put16(row + x * 2, uint32_t(entry[2] >> 3) << 11 | uint32_t(entry[1] >> 2) << 5 | entry[0] >> 3);
                else
                    std::memcpy(row + x * 3, entry, 3);
            }
        }
    }
    // The unlock comes before the look at ok, so a file that ends early does not leave the texture
    // locked.
    if (!unlockTop(texture) || !ok)
        return false;
    if ((texture->getFlags() & 0x20) == 0)
        buildMipmaps(texture);
    return true;
}

} // namespace

ITextureDesc* TextureHandlerTarga::getInfo(IStream* stream)
{
    TargaHeader header;
    if (!readHeader(stream, header)) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Not a Targa file this reader takes";
        return nullptr;
    }
    if (!holdsBody(stream, bodyBytes(header), c_textureHandlerTargaSource, __LINE__))
        return nullptr;
    return new TextureDesc2D(header.format, 0, header.width, header.height);
}

bool TextureHandlerTarga::load(IStream* stream, ITexture* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_textureHandlerTargaSource, __LINE__, "texture != 0");
        return false;
    }
    auto* flat = queryInterfaceAs<ITexture2D>(texture);
    TargaHeader header;
    if (flat == nullptr || !readHeader(stream, header))
        return false;
    int32_t own = flat->getFormat();
    // Textures of other formats go on below, where the map is skipped and the raw indexes are
    // written as TF_P_8.
    if (header.type == TTColourMapped && (own == TF_RGB_888 || own == TF_RGB_565))
        return loadMapped(stream, header, flat, m_palette);
    // The rows are written at the file's size: the texture must hold them.
    if (flat->getWidth() < header.width || flat->getHeight() < header.height)
        return false;
    int32_t format = header.format == TF_L_8 && own == TF_A_8 ? TF_A_8 : header.format;
    TextureLock lock;
    if (!flat->lock(nullptr, format, 0, lock, TLWrite)) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Unable to lock mipmap 0";
        return false;
    }
    auto* data = static_cast<uint8_t*>(lock.data);
    // Clears whole rows up to the pitch, so that the part to the right of a narrower image is zero
    // and not left-over memory.
    std::memset(data, 0, size_t(header.height) * size_t(lock.pitch));
    bool ok = skip(stream, header.mapSize()) && readPixels(stream, header, data, lock.pitch);
    if (!unlockTop(flat) || !ok)
        return false;
    if ((flat->getFlags() & 0x20) == 0)
        buildMipmaps(flat);
    return true;
}

bool TextureHandlerTarga::save(IStream* stream, ITexture* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_textureHandlerTargaSource, __LINE__, "texture != 0");
        return false;
    }
    auto* flat = queryInterfaceAs<ITexture2D>(texture);
    if (flat == nullptr) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Targa only supports 2D textures";
        return false;
    }
    int32_t format = flat->getFormat();
    uint8_t type = 0;
    switch (format) {
    case TF_RGB_888:
    case TF_ARGB_8888:
    case TF_XRGB_8888:
    case TF_RGB_565:
    case TF_L_8:
        type = TTTrueColour;
        break;
    case TF_P_8:
        type = TTColourMapped;
        break;
    default:
        DebugMessage(DTWarning, c_textureHandlerTargaSource, __LINE__) << "Format not supported!";
        return false;
    }
    uint32_t bytes = uint32_t(getTargaBytesPerPixel(format));
    uint32_t width = flat->getWidth(), height = flat->getHeight();
    // Bytes not set below stay zero: no image ID, map origin 0 and a descriptor without the
    // top-down bit, which fits the bottom-first rows.
    uint8_t header[c_headerSize] = {};
    header[2] = type;
    put16(header + 12, width);
    put16(header + 14, height);
    header[16] = uint8_t(bytes * 8);
    if (format == TF_P_8) {
        header[1] = 1;
        put16(header + 5, c_mapEntries);
        header[7] = 24;
    }
    TextureLock lock;
    if (!flat->lock(nullptr, format, 0, lock, TLRead)) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Texture lock failed";
        return false;
    }
    bool ok = write(stream, header, sizeof(header));
    if (format == TF_P_8) {
        uint8_t map[c_mapBytes];
        for (uint32_t i = 0; i < c_mapEntries; ++i)
            map[i * 3] = map[i * 3 + 1] = map[i * 3 + 2] = uint8_t(i);
        ok = ok && write(stream, map, sizeof(map));
    }
    std::vector<uint8_t> out(size_t(width) * bytes);
    const auto* data = static_cast<const uint8_t*>(lock.data);
    // The test comes before the decrement, so the unsigned y runs from height - 1 down to 0 and
    // stops there. A failed write ends the loop, and the unlock below still happens.
    for (uint32_t y = height; ok && y-- > 0;) {
        const uint8_t* row = data + int64_t(y) * lock.pitch;
        if (format == TF_RGB_565) {
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t texel = get16(row + x * 2);
                // Undoes the packing of loadMapped, less the bits lost there: 3103 (0x0C1F) gives
                // blue 248, green 128, red 8. The cast to eight bits drops the green bits that
                // share the low byte.
                out[x * 3] = uint8_t(row[x * 2] << 3);
                out[x * 3 + 1] = uint8_t(texel >> 3 & 0xFC);
                out[x * 3 + 2] = uint8_t(texel >> 8 & 0xF8);
            }
            ok = write(stream, out.data(), out.size());
        } else {
            ok = write(stream, row, out.size());
        }
    }
    if (!flat->unlock(0)) {
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Texture unlock failed";
        return false;
    }
    if (!ok)
        DebugMessage(DTDebug, c_textureHandlerTargaSource, __LINE__) << "Error writing the Targa file";
    return ok;
}

} // namespace tovi::kov2::rend
