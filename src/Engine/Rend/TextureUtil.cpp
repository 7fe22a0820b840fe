/*
 * Answers size questions about texture formats with plain switches and no state. The level size
 * builds on the bit count and the compressed test, so a format without bits gives a level of 0
 * bytes.
 */
#include "Engine/Rend/TextureUtil.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITexture.h"

namespace tovi::kov2::rend {

namespace {
const char* const c_textureUtilSource = "Engine\\Rend\\TextureUtil";
}

uint32_t getBitsPerPixel(int32_t format)
{
    switch (format) {
    case TF_RGB_888:
        return 24;
    case TF_ARGB_8888:
    case TF_XRGB_8888:
    case TF_D24S8:
    case TF_D32:
        return 32;
    case TF_ARGB_4444:
    case TF_ARGB_1555:
    case TF_RGB_565:
    case TF_RGB_555:
    case TF_D16:
        return 16;
    case TF_A_8:
    case TF_L_8:
    case TF_P_8:
    case TF_S3TC2:
    case TF_S3TC3:
    case TF_S3TC4:
    case TF_S3TC5:
        return 8;
    case TF_S3TC1:
        return 4;
    default:
        DebugMessage(DTError, c_textureUtilSource, __LINE__) << "Unknown format: " << format;
        return 0;
    }
}

// Counts the bytes of the written pixel, not of the stored one: TF_RGB_565 takes 2 bytes in memory
// but gives 3 here. Depth formats fall to the default and return 0 without a message.
int32_t getTargaBytesPerPixel(int32_t format)
{
    switch (format) {
    case TF_RGB_888:
    case TF_RGB_565:
    case TF_RGB_555:
        return 3;
    case TF_ARGB_8888:
    case TF_XRGB_8888:
    case TF_ARGB_4444:
    case TF_ARGB_1555:
    case TF_S3TC1:
    case TF_S3TC2:
    case TF_S3TC3:
    case TF_S3TC4:
    case TF_S3TC5:
        return 4;
    case TF_A_8:
    case TF_L_8:
    case TF_P_8:
        return 1;
    default:
        return 0;
    }
}

// A range test: the S3TC codes must stay consecutive in the enum, with no other format between
// them.
bool isCompressedFormat(int32_t format) { return format >= TF_S3TC1 && format <= TF_S3TC5; }

uint64_t getLevelByteSize(int32_t format, uint32_t width, uint32_t height)
{
    uint64_t bits = getBitsPerPixel(format);
    if (isCompressedFormat(format) && (width < 4 || height < 4)) {
        // Sixteen texels of bits / 8 bytes each: 8 bytes for TF_S3TC1, 16 for the others. A 16 x 2
        // TF_S3TC1 level is 8 * 4 = 32 bytes, where the plain product below would give 16.
        uint64_t bytes = bits * 2; // one block
        if (width > 4)
            bytes *= width / 4;
        if (height > 4)
            bytes *= height / 4;
        return bytes;
    }
    // Widened before multiplying, so that large sides don't overflow 32 bits.
    return uint64_t(width) * height * bits / 8;
}

} // namespace tovi::kov2::rend
