/*
 * Reads and writes volume and cube textures in a simple container: kind, format, sizes and level
 * count as 32-bit little-endian numbers, then one block of bytes for each level. A cube stores the
 * whole chain of one face before the next face begins. Block sizes follow a rule of their own and
 * often differ from what a level really holds, so reading skips the surplus and writing fills it
 * with zeros. Both directions go through the same lock, move and unlock step, which keeps their
 * layouts alike.
 */
#include "Engine/RendTexture/TextureHandlerRTX.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend {

using namespace TextureIo;

namespace {

const char* const c_textureHandlerRTXSource = "Engine\\RendTexture\\TextureHandlerRTX";

struct RtxHeader {
    // The interface id of the texture type, as getKind returns it. It decides which size fields
    // follow in the file.
    uint32_t kind = 0;
    int32_t format = TF_NOT_SUPPORTED;
    uint32_t width = 0; // the edge of a cube
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t levels = 0;
};

bool readUint(IStream* stream, uint32_t& value)
{
    uint8_t bytes[4];
    if (!read(stream, bytes, 4))
        return false;
    // Reached only after a complete read, so a failure leaves the caller's value as it was.
    value = get32(bytes);
    return true;
}

bool writeUint(IStream* stream, uint32_t value)
{
    uint8_t bytes[4];
    put32(bytes, value);
    return write(stream, bytes, 4);
}

// Kept apart from the sizes so that load can compare the kind with its texture before reading
// fields whose number depends on that kind.
bool readKindAndFormat(IStream* stream, RtxHeader& header)
{
    uint32_t format = 0;
    if (!readUint(stream, header.kind) || !readUint(stream, format))
        return false;
    header.format = int32_t(format);
    return true;
}

// The sizes after kind and format, checked against what a texture can be.
bool readSizes(IStream* stream, RtxHeader& header)
{
    uint32_t side = c_maxTextureSide;
    // A volume stores three sides and a cube only its edge; the level count follows in both. save
    // must write the fields in this same order.
    if (header.kind == ITextureVolume::c_iid) {
        side = c_maxVolumeSide;
        if (!readUint(stream, header.width) || !readUint(stream, header.height) || !readUint(stream, header.depth))
            return false;
    } else if (header.kind == ITextureCube::c_iid) {
        if (!readUint(stream, header.width))
            return false;
        // Filling in the other two sides lets the size formulas below treat one cube face as a
        // volume of depth 1.
        header.height = header.width;
        header.depth = 1;
    } else {
        return false;
    }
    if (!readUint(stream, header.levels))
        return false;
    // The format number comes straight from the file, so it is checked before it is used to work
    // out sizes. One value inside the range is refused too.
    bool known = header.format >= TF_RGB_888 && header.format <= TF_S3TC5 && header.format != 11;
    // Sides are tested before the level count, so fullChain sees usable ones. A cube with an edge
    // of 64 may have up to 7 levels.
    return known && header.width >= 1 && header.height >= 1 && header.depth >= 1 && header.width <= side &&
           header.height <= side && header.depth <= side && header.levels >= 1 &&
           header.levels <= fullChain(header.width, header.height, header.depth);
}

// Gives a level's true side, never below 1; the first test avoids an undefined shift by 32 or
// more.
uint32_t halvedSide(uint32_t size, uint32_t times) { return times >= 32 ? 1 : std::max(1u, size >> times); }

// Level n's block in the file: the level-0 size shifted right by n.
uint64_t blockSize(const RtxHeader& header, uint32_t level)
{
    // Each block is half the one before, although a level's texels shrink faster. An 8 x 8 x 8
    // volume at 32 bits has blocks of 2048 and 1024 bytes, while its level 1 holds only 4 x 4 x 4
    // texels, or 256 bytes. Both load and save depend on this rule, so changing it would make
    // existing files unreadable. The product is taken in 64 bits before the shift.
    return (uint64_t(header.width) * header.height * header.depth * getBitsPerPixel(header.format) / 8) >> level;
}

uint64_t texelBytes(const RtxHeader& header, uint32_t level)
{
    // What the level really holds, with each side halved on its own. It can exceed the block: a 4
    // x 4 face at 4 bits per texel has a block of 4 bytes at level 1, but S3TC data still needs a
    // whole 8-byte block.
    return levelBytes(header.format, halvedSide(header.width, level), halvedSide(header.height, level),
                      halvedSide(header.depth, level));
}

// Bytes of every block the header describes: six faces of a cube.
uint64_t bodyBytes(const RtxHeader& header)
{
    // An 8 x 8 face at 32 bits with 4 levels adds up to 256 + 128 + 64 + 32 = 480 bytes, so the
    // cube needs 2880.
    uint64_t total = 0;
    for (uint32_t level = 0; level < header.levels; ++level)
        total += blockSize(header, level);
    return header.kind == ITextureCube::c_iid ? total * 6 : total;
}

// Locks one level in `mode`, moves its block with `move(lock, block bytes,
// texel bytes)` and unlocks it. `failure`, when given, is logged when the
// move fails.
template <class Texture, class Move>
bool moveBlock(const RtxHeader& header, Texture* texture, uint32_t level, int32_t mode, const char* failure, Move move)
{
    TextureLock lock;
    if (!texture->lock(nullptr, header.format, int32_t(level), lock, mode)) {
        DebugMessage(DTDebug, c_textureHandlerRTXSource, __LINE__) << "Error locking mipmap " << level;
        return false;
    }
    // The result is kept rather than returned at once, so that the level is unlocked after a
    // failed move as well. A failed unlock makes the whole step fail even when the bytes were
    // moved.
    bool ok = move(lock, blockSize(header, level), texelBytes(header, level));
    if (!texture->unlock(int32_t(level))) {
        DebugMessage(DTDebug, c_textureHandlerRTXSource, __LINE__) << "Error unlocking mipmap " << level;
        return false;
    }
    if (!ok && failure != nullptr)
        DebugMessage(DTDebug, c_textureHandlerRTXSource, __LINE__) << failure << level;
    return ok;
}

// Reads one block into the level: what the level holds, then the surplus
// skipped.
template <class Texture>
bool readBlock(IStream* stream, const RtxHeader& header, Texture* texture, uint32_t level)
{
    return moveBlock(header, texture, level, TLWrite, "Error reading mipmap ",
                     [&](TextureLock& lock, uint64_t block, uint64_t texels) {
                         // Skipping the surplus leaves the stream at the start of the next block.
                         // For the 8 x 8 x 8 volume at 32 bits, level 1 reads 256 bytes and skips
                         // 768.
                         return texels <= block ? readLevel(stream, lock, header.format, halvedSide(header.width, level),
                                                            halvedSide(header.height, level), halvedSide(header.depth, level)) &&
                                                      skip(stream, block - texels)
                                                : read(stream, lock.data, block); // a block smaller than one S3TC block
                     });
}

template <class Texture>
bool writeBlock(IStream* stream, const RtxHeader& header, Texture* texture, uint32_t level)
{
    // Mirrors readBlock: the zeros take the place of the bytes it skips, and a block smaller than
    // the level's data gets just its first bytes. No failure text is passed, so a failed write is
    // reported through the result alone.
    return moveBlock(header, texture, level, TLRead, nullptr, [&](TextureLock& lock, uint64_t block, uint64_t texels) {
        return texels <= block ? writeLevel(stream, lock, header.format, halvedSide(header.width, level),
                                            halvedSide(header.height, level), halvedSide(header.depth, level)) &&
                                     writeZeros(stream, block - texels)
                               : write(stream, lock.data, block);
    });
}

bool sameSize(ITextureVolume* texture, const RtxHeader& header)
{
    // No levels are left out here, so the texture must have the file's full size.
    return texture->getWidth() == header.width && texture->getHeight() == header.height &&
           texture->getDepth() == header.depth;
}

// A load or a save needs both; a missing one is the caller's fault.
bool haveStreamAndTexture(IStream* stream, ITexture* texture)
{
    if (stream == nullptr) {
        DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "stream != 0");
        return false;
    }
    if (texture == nullptr) {
        DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "texture != 0");
        return false;
    }
    return true;
}

} // namespace

ITextureDesc* TextureHandlerRTX::getInfo(IStream* stream)
{
    if (stream == nullptr) {
        DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "stream != 0");
        return nullptr;
    }
    RtxHeader header;
    if (!readKindAndFormat(stream, header) || !readSizes(stream, header)) {
        DebugMessage(DTDebug, c_textureHandlerRTXSource, __LINE__) << "Not an RTX volume or cube file this reader takes";
        return nullptr;
    }
    // Runs after readSizes has limited the sides and levels, which keeps the sum within 64 bits.
    if (!holdsBody(stream, bodyBytes(header), c_textureHandlerRTXSource, __LINE__))
        return nullptr;
    if (header.kind == ITextureVolume::c_iid)
        return new TextureDescVolume(header.format, int32_t(header.levels), int32_t(header.width),
                                     int32_t(header.height), int32_t(header.depth));
    // readSizes accepts two kinds only, so what is not a volume here is a cube.
    return new TextureDescCube(header.format, int32_t(header.levels), int32_t(header.width));
}

bool TextureHandlerRTX::load(IStream* stream, ITexture* texture)
{
    if (!haveStreamAndTexture(stream, texture))
        return false;
    RtxHeader header;
    if (!readKindAndFormat(stream, header))
        return false;
    if (auto* volume = queryInterfaceAs<ITextureVolume>(texture)) {
        // The order matters: the kind is compared first, then the sizes are read, and only then
        // can they be compared with the texture.
        if (header.kind != ITextureVolume::c_iid || !readSizes(stream, header) || !sameSize(volume, header))
            return false;
        for (uint32_t level = 0; level < header.levels; ++level)
            if (!readBlock(stream, header, volume, level))
                return false;
        return true;
    }
    if (auto* cube = queryInterfaceAs<ITextureCube>(texture)) {
        if (header.kind != ITextureCube::c_iid || !readSizes(stream, header) || cube->getSize() != header.width)
            return false;
        // The stream is read straight through, so faces must be the outer loop and levels the
        // inner one, as in save.
        for (int32_t face = 0; face < 6; ++face) {
            ITexture2D* texFace = cube->getFace(face);
            if (texFace == nullptr) {
                DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "texFace != 0");
                return false;
            }
            for (uint32_t level = 0; level < header.levels; ++level)
                if (!readBlock(stream, header, texFace, level))
                    return false;
            // Done face by face, as the filter works on 2D textures. Faces that come with more
            // than one level keep what the file holds.
            if (header.levels == 1)
                buildMipmaps(texFace);
        }
        return true;
    }
    return false;
}

bool TextureHandlerRTX::save(IStream* stream, ITexture* texture)
{
    if (!haveStreamAndTexture(stream, texture))
        return false;
    RtxHeader header;
    header.kind = texture->getKind();
    header.format = texture->getFormat();
    // A negative count becomes 0 here; cast directly it would turn into a huge number of levels.
    header.levels = uint32_t(std::max(0, texture->getMipLevels()));
    bool ok = writeUint(stream, header.kind) && writeUint(stream, uint32_t(header.format));
    if (header.kind == ITextureVolume::c_iid) {
        auto* volume = queryInterfaceAs<ITextureVolume>(texture);
        if (volume == nullptr) {
            DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "tex3d != 0");
            return false;
        }
        header.width = volume->getWidth();
        header.height = volume->getHeight();
        header.depth = volume->getDepth();
        // Once ok is false the remaining writes are not attempted, and the level loop below does
        // not start.
        ok = ok && writeUint(stream, header.width) && writeUint(stream, header.height) &&
             writeUint(stream, header.depth) && writeUint(stream, header.levels);
        for (uint32_t level = 0; ok && level < header.levels; ++level)
            ok = writeBlock(stream, header, volume, level);
        return ok;
    }
    if (header.kind == ITextureCube::c_iid) {
        auto* cube = queryInterfaceAs<ITextureCube>(texture);
        if (cube == nullptr) {
            DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "texCube != 0");
            return false;
        }
        // Only the edge goes into the file. Height and depth are set because the block sizes are
        // worked out from all three sides.
        header.width = header.height = cube->getSize();
        header.depth = 1;
        ok = ok && writeUint(stream, header.width) && writeUint(stream, header.levels);
        for (int32_t face = 0; ok && face < 6; ++face) {
            ITexture2D* texFace = cube->getFace(face);
            if (texFace == nullptr) {
                DebugMessage(DTAssert, c_textureHandlerRTXSource, __LINE__, "texFace != 0");
                return false;
            }
            // Testing ok in both loops ends the save at the first block that fails, and that
            // result is what the caller gets.
            for (uint32_t level = 0; ok && level < header.levels; ++level)
                ok = writeBlock(stream, header, texFace, level);
        }
        return ok;
    }
    return false;
}

} // namespace tovi::kov2::rend
