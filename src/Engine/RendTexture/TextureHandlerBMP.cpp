/*
 * Reads 24-bit BMP files bottom row first into RGB 888 textures. Both entry points parse the
 * headers from the stream's current position, so the stream must stand at the file's first byte
 * for each of them. The description comes from the headers and a length check alone, while loading
 * also needs a 2D texture of exactly the header's size, fills its top level and then has the lower
 * ones built.
 */
#include "Engine/RendTexture/TextureHandlerBMP.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureDesc.h"

namespace tovi::kov2::rend {

using namespace TextureIo;

namespace {

const char* const c_textureHandlerBMPSource = "Engine\\RendTexture\\TextureHandlerBMP";
constexpr uint32_t c_fileHeaderSize = 14;
constexpr uint32_t c_infoHeaderSize = 40;
constexpr uint16_t c_signature = 19778; // "BM"

struct BmpHeader {
    uint32_t width = 0;
    uint32_t height = 0;
};

bool readHeaders(IStream* stream, BmpHeader& header)
{
    uint8_t bytes[c_fileHeaderSize + c_infoHeaderSize];
    if (stream == nullptr || !read(stream, bytes, sizeof(bytes)))
        return false;
    const uint8_t* info = bytes + c_fileHeaderSize;
    // The sizes are stored signed and are tested as such first, so the casts to unsigned below see
    // positive values only.
    auto width = int32_t(get32(info + 4)), height = int32_t(get32(info + 8));
    if (get16(bytes) != c_signature || get16(info + 14) != 24 || get32(info + 16) != 0)
        return false;
    // A negative height (rows top-down) is not read.
    if (width <= 0 || height <= 0 || uint32_t(width) > c_maxTextureSide || uint32_t(height) > c_maxTextureSide)
        return false;
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    return true;
}

} // namespace

ITextureDesc* TextureHandlerBMP::getInfo(IStream* stream)
{
    BmpHeader header;
    if (!readHeaders(stream, header)) {
        DebugMessage(DTDebug, c_textureHandlerBMPSource, __LINE__) << "Not a 24-bit uncompressed BMP file";
        return nullptr;
    }
    // Rows padded to four bytes; the last row's padding may be missing.
    uint64_t rowBytes = uint64_t(header.width) * 3;
    // Five pixels take 15 bytes and a stride of 16, so a 5 x 3 image needs at least 16 * 2 + 15 =
    // 47 bytes.
    uint64_t stride = (rowBytes + 3) / 4 * 4;
    if (!holdsBody(stream, stride * (header.height - 1) + rowBytes, c_textureHandlerBMPSource, __LINE__))
        return nullptr;
    return new TextureDesc2D(TF_RGB_888, 0, int32_t(header.width), int32_t(header.height));
}

bool TextureHandlerBMP::load(IStream* stream, ITexture* texture)
{
    auto* flat = queryInterfaceAs<ITexture2D>(texture);
    BmpHeader header;
    if (flat == nullptr || !readHeaders(stream, header) || flat->getWidth() != header.width ||
        flat->getHeight() != header.height)
        return false;
    TextureLock lock;
    if (!flat->lock(nullptr, TF_RGB_888, 0, lock, TLWrite)) {
        DebugMessage(DTDebug, c_textureHandlerBMPSource, __LINE__) << "Unable to lock mipmap 0";
        return false;
    }
    // Rows are stored padded to a multiple of four bytes, blue, green, red:
    // the memory order of RGB 888.
    uint32_t rowBytes = header.width * 3;
    // The outer remainder turns 4 into 0 for rows that already fit: 12 bytes get no padding, 15
    // get one byte.
    uint32_t padding = (4 - rowBytes % 4) % 4;
    auto* data = static_cast<uint8_t*>(lock.data);
    bool ok = true;
    for (uint32_t row = 0; ok && row < header.height; ++row) {
        uint8_t* target = data + int64_t(header.height - 1 - row) * lock.pitch;
        // The last row's padding may be missing from a file.
        ok = read(stream, target, rowBytes) && (row + 1 == header.height || skip(stream, padding));
    }
    // A failed read only ends the loop, so the level is unlocked on that path too.
    if (!flat->unlock(0)) {
        DebugMessage(DTDebug, c_textureHandlerBMPSource, __LINE__) << "Unable to unlock mipmap 0";
        return false;
    }
    if (ok)
        buildMipmaps(flat);
    return ok;
}

} // namespace tovi::kov2::rend
