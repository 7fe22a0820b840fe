/*
 * Shrinks texture levels by averaging boxes of texels. Both public methods check the format first,
 * lock the levels they need, describe the locked memory as planes and let one shared routine do
 * the averaging. The filter keeps no state between calls. Every lock is taken in the source's own
 * format, so both planes have the same texel layout, and the error paths release the locks already
 * held.
 */
#include "Engine/RendTexture/ScaleFilterSimple.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/RendConsole.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_scaleFilterSimpleSource = "Engine\\RendTexture\\ScaleFilterSimple";

// 0 after the message for a format the filter does not average.
uint32_t bytesPerPixel(int32_t format)
{
    switch (format) {
    case TF_RGB_888:
        return 3;
    case TF_ARGB_8888:
        return 4;
    case TF_A_8:
    case TF_L_8:
    case TF_P_8:
        return 1;
    default:
        DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unsupported texture format " << textureFormatName(format);
        return 0;
    }
}

// A view of one locked level. The pitch is the byte distance between rows and may exceed width
// times texel size. The memory belongs to the texture, so a plane is of use only until the level
// is unlocked.
struct Plane {
    uint8_t* data;
    int32_t pitch;
    uint32_t width;
    uint32_t height;
};

// Each destination texel (x / box, y / box) is the average of a box x box
// block of the source (clamped to the source's size); texels that fall
// outside the destination are left out.
void averageBoxes(const Plane& from, const Plane& to, uint32_t boxWidth, uint32_t boxHeight, uint32_t bytes)
{
    // Box sides must be at least 1 whenever the source is not empty, or the loop would not
    // advance. Callers clamp them to the source size, which also keeps y + boxHeight small.
    for (uint32_t y = 0; y < from.height; y += boxHeight) {
        uint32_t ty = y / boxHeight;
        if (ty >= to.height)
            break;
        // Boxes at the bottom and right edges can be cut short. A source 5 wide with boxes of 2
        // gives columns 2, 2 and 1, and a destination 2 wide drops the last one.
        uint32_t rows = std::min(boxHeight, from.height - y);
        for (uint32_t x = 0; x < from.width; x += boxWidth) {
            uint32_t tx = x / boxWidth;
            if (tx >= to.width)
                break;
            uint32_t columns = std::min(boxWidth, from.width - x);
            for (uint32_t channel = 0; channel < bytes; ++channel) {
                // 64 bits, because a box of 8192 x 8192 texels at 255 would overflow a 32-bit sum.
                uint64_t sum = 0;
                for (uint32_t by = 0; by < rows; ++by) {
                    const uint8_t* row = from.data + int64_t(y + by) * from.pitch + int64_t(x) * bytes + channel;
                    for (uint32_t bx = 0; bx < columns; ++bx)
                        sum += row[bx * bytes];
                }
                // Dividing by the texels really summed keeps a cut box from turning darker. Values
                // 10, 20, 30 and 41 sum to 101 and give 25.
                to.data[int64_t(ty) * to.pitch + int64_t(tx) * bytes + channel] = uint8_t(sum / (uint64_t(rows) * columns));
            }
        }
    }
}

// Shifting a 32-bit value by 32 or more is undefined, hence the early answer. A side never drops
// below 1: 256 x 1 at level 3 is 32 x 1.
uint32_t atLevel(uint32_t size, int32_t level) { return level >= 32 ? 1 : std::max(1u, size >> level); }

} // namespace

bool ScaleFilterSimple::generateMipmaps(ITexture2D* texture)
{
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_scaleFilterSimpleSource, __LINE__, "texture != 0");
        return false;
    }
    uint32_t width = texture->getWidth(), height = texture->getHeight();
    int32_t format = texture->getFormat();
    uint32_t bytes = bytesPerPixel(format);
    if (bytes == 0)
        return false;
    // Level 0 stays locked during the whole loop, since each level is averaged straight from it
    // and rounding losses do not add up from level to level.
    TextureLock top;
    if (!texture->lock(nullptr, format, 0, top, TLRead)) {
        DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to lock first mipmap";
        return false;
    }
    Plane from{static_cast<uint8_t*>(top.data), top.pitch, width, height};
    int32_t levels = texture->getMipLevels();
    // The bound of 32 keeps the shift that computes the box valid.
    for (int32_t level = 1; level < levels && level < 32; ++level) {
        TextureLock lock;
        if (!texture->lock(nullptr, format, level, lock, TLWrite)) {
            DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to lock mipmap " << level;
            texture->unlock(0);
            return false;
        }
        uint32_t box = 1u << level;
        Plane to{static_cast<uint8_t*>(lock.data), lock.pitch, atLevel(width, level), atLevel(height, level)};
        // Clamping matters once one side has shrunk to 1. For an 8 x 2 texture, level 2 uses boxes
        // of 4 x 2 and fills 2 x 1 texels.
        averageBoxes(from, to, std::min(box, width), std::min(box, height), bytes);
        if (!texture->unlock(level)) {
            DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to unlock mipmap " << level;
            texture->unlock(0);
            return false;
        }
    }
    texture->unlock(0);
    return true;
}

bool ScaleFilterSimple::scale(ITexture2D* source, int32_t sourceLevel, ITexture2D* destination, int32_t destinationLevel)
{
    if (source == nullptr) {
        DebugMessage(DTAssert, c_scaleFilterSimpleSource, __LINE__, "sourceTexture != 0");
        return false;
    }
    if (destination == nullptr) {
        DebugMessage(DTAssert, c_scaleFilterSimpleSource, __LINE__, "destTexture != 0");
        return false;
    }
    int32_t format = source->getFormat();
    uint32_t bytes = bytesPerPixel(format);
    if (bytes == 0 || sourceLevel < 0 || destinationLevel < 0)
        return false;
    uint32_t width = atLevel(source->getWidth(), sourceLevel), height = atLevel(source->getHeight(), sourceLevel);
    TextureLock from;
    if (!source->lock(nullptr, format, sourceLevel, from, TLRead)) {
        DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to lock source texture mipmap " << sourceLevel;
        return false;
    }
    TextureLock to;
    // The destination is asked for the source's format, whatever its own is, because the averaging
    // copies channels byte for byte.
    if (!destination->lock(nullptr, format, destinationLevel, to, TLWrite)) {
        DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to lock destination texture mipmap " << destinationLevel;
        source->unlock(sourceLevel);
        return false;
    }
    // The box side is 2 to the number of levels between the two: level 1 to level 3 gives 4. A
    // destination level at or above the source in the chain gives 1, a plain texel copy.
    int32_t steps = std::max(0, destinationLevel - sourceLevel);
    uint32_t box = steps >= 32 ? 0x80000000u : 1u << steps;
    Plane fromPlane{static_cast<uint8_t*>(from.data), from.pitch, width, height};
    Plane toPlane{static_cast<uint8_t*>(to.data), to.pitch, atLevel(destination->getWidth(), destinationLevel),
                  atLevel(destination->getHeight(), destinationLevel)};
    averageBoxes(fromPlane, toPlane, std::min(box, width), std::min(box, height), bytes);
    // Both unlocks are tried even when the first fails, so neither texture is left locked without
    // an attempt.
    bool ok = true;
    if (!source->unlock(sourceLevel)) {
        DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to unlock source texture mipmap " << sourceLevel;
        ok = false;
    }
    if (!destination->unlock(destinationLevel)) {
        DebugMessage(DTDebug, c_scaleFilterSimpleSource, __LINE__) << "Unable to unlock destination texture mipmap " << destinationLevel;
        ok = false;
    }
    return ok;
}

} // namespace tovi::kov2::rend
