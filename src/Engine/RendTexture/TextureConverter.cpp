/*
 * Converts blocks of pixels between texture formats in plain memory. A job names both formats,
 * pitches and the size; identical layouts are copied whole, compressed sources go to a block
 * decoder, and the rest is converted row by row. The decoders build a small palette for each 4 x 4
 * block and write texels through a common helper. The converter keeps no state between jobs, and
 * the caller must supply buffers large enough for the pitches and height given.
 */
#include "Engine/RendTexture/TextureConverter.h"

#include <cstring>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_textureConverterSource = "Engine\\RendTexture\\TextureConverter";

// Words are put together byte by byte, low byte first, so the result depends neither on the host's
// byte order nor on the pointer's alignment.
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift; a top byte of 128 or more shifted by 24 would
// not fit a signed int.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void write16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

struct Colour {
    uint32_t red, green, blue;
};

// DXT1 expands its end points with bit replication.
Colour expandReplicated(uint16_t c)
{
    // Copying the top bits into the empty low bits makes the range reach both ends: a 5-bit 31
    // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    uint32_t r5 = c >> 11 & 31, g6 = c >> 5 & 63, b5 = c & 31;
    return {r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2};
}

// DXT3 and DXT5 take the fields' top bits and leave the low bits clear.
Colour expandPlain(uint16_t c) { return {uint32_t(c >> 8) & 0xF8, uint32_t(c >> 5) << 2 & 0xFC, uint32_t(c) << 3 & 0xF8}; }

// Weighted average of two end points. The weights must add up to the divisor to keep channels
// within 0 to 255. With 255 and 0, weights 2 and 1, round 1 and divisor 3, the result is 511 / 3 =
// 170.
Colour mix(const Colour& a, uint32_t wa, const Colour& b, uint32_t wb, uint32_t round, uint32_t divisor)
{
    return {(wa * a.red + wb * b.red + round) / divisor, (wa * a.green + wb * b.green + round) / divisor,
            (wa * a.blue + wb * b.blue + round) / divisor};
}

// Texels are stored blue first in memory. Alpha is written for ARGB 8888 alone. The default case
// relies on callers passing no format other than the three handled here.
void putColour(uint8_t* out, int32_t format, const Colour& c, uint32_t alpha)
{
    switch (format) {
    case TF_RGB_888:
        out[0] = uint8_t(c.blue), out[1] = uint8_t(c.green), out[2] = uint8_t(c.red);
        break;
    case TF_ARGB_8888:
        out[0] = uint8_t(c.blue), out[1] = uint8_t(c.green), out[2] = uint8_t(c.red), out[3] = uint8_t(alpha);
        break;
    default: // TF_RGB_565
        write16(out, (c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3);
        break;
    }
}

bool isArgb(int32_t format) { return format == TF_ARGB_8888 || format == TF_XRGB_8888; }

// One row of width texels from one uncompressed format into another; false
// for a pair without a rule.
bool convertRow(int32_t from, int32_t to, const uint8_t* s, uint8_t* d, int32_t width)
{
    if (from == TF_RGB_565) {
        if (to == TF_RGB_565) {
            std::memcpy(d, s, size_t(width) * 2);
            return true;
        }
        if (to != TF_RGB_888 && !isArgb(to))
            return false;
        // Both targets share the loop; the step is the texel size and also tells whether there is
        // a fourth byte to fill.
        int step = to == TF_RGB_888 ? 3 : 4;
        for (int32_t x = 0; x < width; ++x, s += 2, d += step) {
            uint32_t word = read16(s);
            // The low byte holds three green bits above the five blue ones; multiplying by 8 and
            // cutting to a byte drops the green. Low bits stay clear here, so the word 0xFFFF
            // becomes 248, 252, 248, unlike the replicated DXT1 end points.
            d[0] = uint8_t(s[0] * 8);
            d[1] = uint8_t(word >> 3 & 0xFC);
            d[2] = uint8_t(s[1] & 0xF8);
            if (step == 4)
                d[3] = 255;
        }
        return true;
    }
    if (from == TF_RGB_888) {
        switch (to) {
        case TF_RGB_888:
            std::memcpy(d, s, size_t(width) * 3);
            return true;
        case TF_ARGB_8888:
        case TF_XRGB_8888:
            for (int32_t x = 0; x < width; ++x, s += 3, d += 4)
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            return true;
        case TF_RGB_565:
            // Packing cuts the low bits without rounding: red 255, green 128, blue 7 give 31, 32
            // and 0, the word 0xFC00.
            for (int32_t x = 0; x < width; ++x, s += 3, d += 2)
                write16(d, uint32_t(s[2] >> 3) << 11 | uint32_t(s[1] >> 2) << 5 | s[0] >> 3);
            return true;
        case TF_RGB_555:
            for (int32_t x = 0; x < width; ++x, s += 3, d += 2)
                write16(d, uint32_t(s[2] >> 3) << 10 | uint32_t(s[1] >> 3) << 5 | s[0] >> 3);
            return true;
        default:
            return false;
        }
    }
    if (isArgb(from)) {
        switch (to) {
        case TF_ARGB_8888:
        case TF_XRGB_8888:
            std::memcpy(d, s, size_t(width) * 4);
            return true;
        case TF_ARGB_4444:
            // The top four bits of each channel are kept, alpha highest. Alpha 255, red 128, green
            // 64 and blue 16 pack into 0xF841.
            for (int32_t x = 0; x < width; ++x, s += 4, d += 2)
                write16(d, uint32_t(s[3] >> 4) << 12 | uint32_t(s[2] >> 4) << 8 | uint32_t(s[1] >> 4) << 4 | s[0] >> 4);
            return true;
        case TF_ARGB_1555:
            // Alpha shrinks to its top bit, so 128 and above count as opaque and 127 and below as
            // transparent.
            for (int32_t x = 0; x < width; ++x, s += 4, d += 2)
                write16(d, uint32_t(s[3] >> 7) << 15 | uint32_t(s[2] >> 3) << 10 | uint32_t(s[1] >> 3) << 5 | s[0] >> 3);
            return true;
        case TF_RGB_888:
            for (int32_t x = 0; x < width; ++x, s += 4, d += 3)
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
            return true;
        default:
            return false;
        }
    }
    if (from == TF_L_8) {
        switch (to) {
        case TF_ARGB_8888:
            // The luminance goes into alpha as well as into the three colours: 100 gives four
            // bytes of 100.
            for (int32_t x = 0; x < width; ++x, d += 4)
                d[0] = d[1] = d[2] = d[3] = s[x];
            return true;
        case TF_RGB_565:
            for (int32_t x = 0; x < width; ++x, d += 2)
                write16(d, uint32_t(s[x] >> 3) << 11 | uint32_t(s[x] >> 2) << 5 | s[x] >> 3);
            return true;
        case TF_A_8:
        case TF_P_8:
            std::memcpy(d, s, size_t(width));
            return true;
        default:
            return false;
        }
    }
    if (from == TF_A_8) {
        switch (to) {
        case TF_ARGB_8888:
            // An alpha-only texel becomes white with that alpha.
            for (int32_t x = 0; x < width; ++x, d += 4)
                d[0] = d[1] = d[2] = 0xFF, d[3] = s[x];
            return true;
        case TF_ARGB_4444:
            // The OR sets the twelve colour bits to white and also covers the low half of the
            // alpha byte, which needs no masking: 0x5A becomes 0x5A00 | 0x0FFF = 0x5FFF.
            for (int32_t x = 0; x < width; ++x, d += 2)
                write16(d, uint32_t(s[x]) << 8 | 0x0FFF);
            return true;
        case TF_L_8:
        case TF_P_8:
            std::memcpy(d, s, size_t(width));
            return true;
        default:
            return false;
        }
    }
    return false;
}

} // namespace

ITextureConverter* createTextureConverter()
{
    // Prefers the registered class, and builds the converter directly when there is no class
    // manager or it yields nothing, so callers get a converter either way. The cast relies on the
    // instance having been requested by the same interface id.
    IBase* made = classManager != nullptr
                      ? classManager->createInstance(c_classIdTextureConverter, ITextureConverter::c_iid, nullptr)
                      : nullptr;
    if (made == nullptr)
        return new TextureConverter();
    return static_cast<ITextureConverter*>(made);
}

// Answers from a table of its own, which convert does not consult. A new pair therefore has to be
// added here as well as in convertRow or a block decoder.
bool TextureConverter::canConvert(int32_t sourceFormat, int32_t destFormat)
{
    auto among = [destFormat](std::initializer_list<int32_t> formats) {
        for (int32_t format : formats)
            if (format == destFormat)
                return true;
        return false;
    };
    switch (sourceFormat) {
    case TF_RGB_888:
        return among({TF_RGB_888, TF_ARGB_8888, TF_XRGB_8888, TF_RGB_565, TF_RGB_555});
    case TF_ARGB_8888:
    case TF_XRGB_8888:
        return among({TF_RGB_888, TF_ARGB_8888, TF_ARGB_4444, TF_ARGB_1555});
    case TF_RGB_565:
        return among({TF_RGB_888, TF_ARGB_8888, TF_XRGB_8888, TF_RGB_565});
    case TF_A_8:
        return among({TF_ARGB_8888, TF_ARGB_4444, TF_L_8, TF_P_8});
    case TF_L_8:
        return among({TF_ARGB_8888, TF_RGB_565, TF_A_8, TF_P_8});
    case TF_S3TC1:
        return among({TF_RGB_888, TF_ARGB_8888, TF_RGB_565});
    case TF_S3TC3:
    case TF_S3TC5:
        return destFormat == TF_ARGB_8888;
    default:
        return false;
    }
}

bool TextureConverter::convert(const TextureConversion& job)
{
    if (job.destData == nullptr) {
        DebugMessage(DTAssert, c_textureConverterSource, __LINE__, "destData != 0");
        return false;
    }
    if (job.sourceData == nullptr) {
        DebugMessage(DTAssert, c_textureConverterSource, __LINE__, "sourceData != 0");
        return false;
    }
    if (job.width < 0 || job.height < 0)
        return false;
    // A local copy, because the job is const and the swizzle flag may have to be cleared below.
    TextureConversion work = job;
    if (work.swizzle && isCompressedFormat(work.destFormat)) {
        DebugMessage(DTDebug, c_textureConverterSource, __LINE__) << "Can't swizzle format: " << work.destFormat;
        work.swizzle = false;
    }
    // This is the only path that yields compressed output. A DXT1 to DXT1 job with different
    // pitches misses it and is refused by the decoder, which writes uncompressed formats only.
    if (work.sourceFormat == work.destFormat && int64_t(work.sourcePitch) * work.height == int64_t(work.destPitch) * work.height &&
        !work.swizzle) {
        // A negative pitch or height turned into size_t would become a huge length, so the copy
        // needs both to be positive. An empty job still succeeds.
        if (work.destPitch > 0 && work.height > 0)
            std::memcpy(work.destData, work.sourceData, size_t(work.destPitch) * size_t(work.height));
        return true;
    }
    switch (work.sourceFormat) {
    case TF_S3TC1:
        return decodeDxt1(work);
    case TF_S3TC3:
        return decodeDxt35(work, false);
    case TF_S3TC5:
        return decodeDxt35(work, true);
    default:
        return convertRows(work);
    }
}

bool TextureConverter::convertRows(const TextureConversion& job)
{
    const auto* source = static_cast<const uint8_t*>(job.sourceData);
    auto* dest = static_cast<uint8_t*>(job.destData);
    // An empty job still answers whether the pair has a rule.
    uint8_t probe[4] = {};
    uint8_t probeOut[4];
    // Whether a rule exists depends on the formats alone, so one call with width 0 settles it. The
    // loop below can then ignore the result, and an unsupported pair fails before any output is
    // written.
    if (!convertRow(job.sourceFormat, job.destFormat, probe, probeOut, 0))
        return false;
    // Row offsets are computed in 64 bits, as y times pitch can exceed 32 bits for large images.
    for (int32_t y = 0; y < job.height; ++y)
        convertRow(job.sourceFormat, job.destFormat, source + int64_t(y) * job.sourcePitch,
                   dest + int64_t(y) * job.destPitch, job.width);
    return true;
}

bool TextureConverter::decodeDxt1(const TextureConversion& job)
{
    // A block takes 8 bytes for 16 texels, half a byte each, so the pitch per texel row is width /
    // 2. Blocks are read without gaps, which is why a padded source is refused: at width 256 only
    // 128 passes.
    if (job.sourcePitch != job.width / 2)
        return false;
    if (job.destFormat != TF_RGB_888 && job.destFormat != TF_ARGB_8888 && job.destFormat != TF_RGB_565)
        return false;
    auto* dest = static_cast<uint8_t*>(job.destData);
    // Only whole 4 x 4 blocks are decoded, so row padding and texels beyond the last whole block
    // keep this zero.
    std::memset(dest, 0, size_t(job.destPitch) * size_t(job.height));
    const uint32_t texelBytes = getBitsPerPixel(job.destFormat) / 8;
    const auto* block = static_cast<const uint8_t*>(job.sourceData);
    for (int32_t blockRow = 0; blockRow < job.height / 4; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < job.width / 4; ++blockColumn, block += 8) {
            uint16_t c0 = read16(block), c1 = read16(block + 2);
            uint32_t indexes = read32(block + 4);
            Colour palette[4] = {expandReplicated(c0), expandReplicated(c1)};
            // The order of the packed end points selects the mode. When the first is greater, the
            // two extra colours lie at one and two thirds: reds 255 and 0 give 170 and 85.
            // Otherwise the third is the midpoint, 127, and the fourth is black.
            if (c0 > c1) {
                palette[2] = mix(palette[0], 2, palette[1], 1, 1, 3);
                palette[3] = mix(palette[0], 1, palette[1], 2, 1, 3);
            } else {
                palette[2] = mix(palette[0], 1, palette[1], 1, 0, 2);
                palette[3] = {0, 0, 0};
            }
            for (int r = 0; r < 4; ++r) {
                // Each block covers four destination rows, so its row r lies at 4 * blockRow + r.
                uint8_t* row = dest + int64_t(4 * blockRow + r) * job.destPitch + int64_t(4 * blockColumn) * texelBytes;
                // Texel k of row r has its two index bits at 8 * r + 2 * k: row 1, column 2 starts
                // at bit 12.
                for (int k = 0; k < 4; ++k)
                    putColour(row + k * texelBytes, job.destFormat, palette[indexes >> (8 * r + 2 * k) & 3], 255);
            }
        }
    }
    return true;
}

bool TextureConverter::decodeDxt35(const TextureConversion& job, bool interpolatedAlpha)
{
    // Blocks are read one after the other: the source must hold them all.
    if (job.destFormat != TF_ARGB_8888 || job.sourcePitch < job.width)
        return false;
    auto* dest = static_cast<uint8_t*>(job.destData);
    // As in the DXT1 decoder, whatever no whole block covers stays zero, here including alpha.
    std::memset(dest, 0, size_t(job.destPitch) * size_t(job.height));
    const auto* block = static_cast<const uint8_t*>(job.sourceData);
    for (int32_t blockRow = 0; blockRow < job.height / 4; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < job.width / 4; ++blockColumn, block += 16) {
            uint32_t alphas[16];
            if (interpolatedAlpha) {
                uint32_t a[8] = {block[0], block[1]};
                // The order of the alpha end points selects the mode too. 200 and 100 give six
                // steps between them, the first (6 * 200 + 100 + 3) / 7 = 186. 100 and 200 give
                // four steps, starting with 602 / 5 = 120, and the last two entries become 0 and
                // 255.
                if (a[0] > a[1]) {
                    for (uint32_t i = 1; i < 7; ++i)
                        a[i + 1] = ((7 - i) * a[0] + i * a[1] + 3) / 7;
                } else {
                    for (uint32_t i = 1; i < 5; ++i)
                        a[i + 1] = ((5 - i) * a[0] + i * a[1] + 2) / 5;
                    a[6] = 0;
                    a[7] = 255;
                }
                // Sixteen 3-bit codes fill six bytes and cross byte borders; texel 2 uses bits 6
                // to 8. Gathering all 48 bits in one integer makes each code a simple shift.
                uint64_t bits = 0;
                for (int i = 0; i < 6; ++i)
                    bits |= uint64_t(block[2 + i]) << (8 * i);
                for (int t = 0; t < 16; ++t)
                    alphas[t] = a[bits >> (3 * t) & 7];
            } else {
                // Explicit alpha has four bits per texel, eight texels to a word: texel 9 is bits
                // 4 to 7 of the second word. The value moves to the high half of the byte, so 15
                // becomes 240.
                uint32_t words[2] = {read32(block), read32(block + 4)};
                for (int t = 0; t < 16; ++t)
                    alphas[t] = (words[t / 8] >> (4 * (t % 8)) & 0xF) << 4;
            }
            // The alpha half fills the first 8 bytes of the 16-byte block, and the colour half
            // follows.
            const uint8_t* colourBlock = block + 8;
            uint16_t c0 = read16(colourBlock), c1 = read16(colourBlock + 2);
            uint32_t indexes = read32(colourBlock + 4);
            Colour palette[4] = {expandPlain(c0), expandPlain(c1)};
            // The end points are not compared here, as these formats always use four colours.
            // Without a rounding term, reds 248 and 0 give 165 and 82.
            palette[2] = mix(palette[0], 2, palette[1], 1, 0, 3);
            palette[3] = mix(palette[0], 1, palette[1], 2, 0, 3);
            for (int r = 0; r < 4; ++r) {
                uint8_t* row = dest + int64_t(4 * blockRow + r) * job.destPitch + int64_t(16 * blockColumn);
                // Colour and alpha meet here: the 2-bit index picks the colour, while the alpha
                // comes from the table filled above, in the same row-by-row texel order.
                for (int k = 0; k < 4; ++k)
                    putColour(row + 4 * k, TF_ARGB_8888, palette[indexes >> (8 * r + 2 * k) & 3], alphas[4 * r + k]);
            }
        }
    }
    return true;
}

} // namespace tovi::kov2::rend
