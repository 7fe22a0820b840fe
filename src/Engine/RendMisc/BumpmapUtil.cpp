/*
 * Fills cube textures with encoded directions and turns height textures into normal maps with
 * their own mipmaps. The cube makers share one helper that creates the texture and hands it to
 * calcCubeMap, which walks the faces, asks cubeFaceDirection for each texel's direction and stores
 * the result through encodeDirection. heightToNormalMap replaces level 0 and then passes the
 * texture to generateNormalMipmaps, where each level is read back as the source of the next, so
 * levels must be finished from the top down. Texels are reached through a locked level and
 * texelRow, which takes them as 32-bit words, so callers check the bit depth first.
 */
#include "Engine/RendMisc/BumpmapUtil.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/MemTexture.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_source = "Engine\\RendMisc\\BumpmapUtil";

// A length of zero, or one that is not a number, skips the division. This happens in normal use,
// for instance when a lookup direction and the light cancel out; a zero vector then encodes as the
// neutral texel 0xFF808080.
Vec3 normalisedOrZero(const Vec3& v)
{
    float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : Vec3();
}

// Rows are stepped in bytes by the lock's pitch, which may be wider than the texels in use. A
// pitch too small for the row counts as tightly packed: with width 64 and pitch 0, row 2 starts at
// byte 512.
uint32_t* texelRow(const TextureLock& lock, int32_t row, int32_t width)
{
    const size_t pitch = lock.pitch >= 4 * width ? static_cast<size_t>(lock.pitch) : 4 * static_cast<size_t>(width);
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.data) + static_cast<size_t>(row) * pitch);
}

// Creates a one-level cube and fills it at once. The light is passed on by reference, so the
// caller's vector comes back normalised.
ITextureCube* makeCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces, int32_t type)
{
    if (renderer == nullptr) {
        DebugMessage(DTError, c_source, __LINE__) << "No renderer available....aborting.";
        return nullptr;
    }
    if (!renderer->supportsCubeTextures())
        return nullptr;
    ITextureCube* cube = renderer->createCubeTexture(edge, 1, format, 0, "");
    if (cube == nullptr) {
        // A null device may well make no cube texture, so the failure is logged only when the
        // renderer does not answer to that interface.
        if (renderer->queryInterface(IRenderer::c_iidNullDevice) == nullptr)
            DebugMessage(DTError, c_source, __LINE__) << "makeNormalizedHalfVectorCubeMap() Failed to create cubemap";
        return nullptr;
    }
    calcCubeMap(cube, edge, light, saveFaces, type);
    return cube;
}

} // namespace

uint32_t encodeDirection(const Vec3& v)
{
    // Maps -1 to 1, 0 to 128 and 1 to 255; 0.5 gives 191.5 and is cut to 191. The step through a
    // signed integer keeps negative values defined, and the mask stops a channel from spilling
    // into its neighbour. Components beyond the range wrap instead of clamping: 1.1 gives 267,
    // stored as 11.
    auto channel = [](float c) { return static_cast<uint32_t>(static_cast<int32_t>(c * 127.0f + 128.0f)) & 0xFFu; };
    return 0xFF000000u | (channel(v.x) << 16) | (channel(v.y) << 8) | channel(v.z);
}

Vec3 decodeDirection(uint32_t texel)
{
    // This is not the exact inverse of encodeDirection: 255 comes back as 0.5 and 128 as about
    // 0.002, so a unit vector returns at roughly half its length. Only the direction is usable,
    // which is enough for summing and renormalising.
    return Vec3(static_cast<float>((texel >> 16) & 0xFFu) / 255.0f - 0.5f,
                static_cast<float>((texel >> 8) & 0xFFu) / 255.0f - 0.5f,
                static_cast<float>(texel & 0xFFu) / 255.0f - 0.5f);
}

Vec3 cubeFaceDirection(int32_t face, int32_t s, int32_t t, int32_t n)
{
    // The first and last texels lie exactly on the face's borders: for n = 4 the columns give -1,
    // -1/3, 1/3 and 1. Adjoining faces therefore compute the same direction along a shared edge;
    // face 4 at u = 1 and face 0 at u = -1 both give (1, -v, 1). A face of one texel uses its
    // centre, which avoids dividing by zero.
    float u = n > 1 ? static_cast<float>(s) / static_cast<float>(n - 1) * 2.0f - 1.0f : 0.0f;
    float v = n > 1 ? static_cast<float>(t) / static_cast<float>(n - 1) * 2.0f - 1.0f : 0.0f;
    // The faces run +x, -x, +y, -y, +z, -z. On the four side faces v is negated because row 0 is
    // the top, so t = 0 gives y = +1. Any number outside 0 to 4 is treated as the -z face.
    switch (face) {
    case 0: return Vec3(1.0f, -v, -u);
    case 1: return Vec3(-1.0f, -v, u);
    case 2: return Vec3(u, 1.0f, v);
    case 3: return Vec3(u, -1.0f, -v);
    case 4: return Vec3(u, -v, 1.0f);
    default: return Vec3(-u, -v, -1.0f);
    }
}

ITextureCube* makeNormalizedHalfVectorCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces)
{
    return makeCubeMap(edge, format, light, saveFaces, CMLHalfVector);
}

ITextureCube* makeDotProductCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces)
{
    return makeCubeMap(edge, format, light, saveFaces, CMLDotProduct);
}

// The light does not enter these texels, yet it is still normalised in place like the others'.
ITextureCube* makeNormalizationCubeMap(int32_t edge, int32_t format, Vec3& light, bool saveFaces)
{
    return makeCubeMap(edge, format, light, saveFaces, CMLNormalization);
}

// Faces are written one after another, so a false result can leave the earlier ones already
// updated and the rest as they were.
bool calcCubeMap(ITextureCube* cube, int32_t edge, Vec3& light, bool saveFaces, int32_t type)
{
    if (cube == nullptr || edge < 1)
        return false;
    // Done once before the loop because the texel formulas expect a unit light. A zero light stays
    // zero: the half vector then equals the lookup direction, and the dot product is 0 everywhere.
    light = normalisedOrZero(light);
    RefPtr<IMemTexture2D> memory;
    if (saveFaces && classManager != nullptr) {
        // The memory texture serves only the saved files. If it can't be made, the pointer stays
        // null and the cube is filled without saving.
        memory.reset(static_cast<IMemTexture2D*>(
            classManager->createInstance(c_classIdMemTexture2D, IMemTexture2D::c_iid, nullptr)));
        if (memory.get() != nullptr && !memory->create(edge, edge, std::max(1, cube->getMipLevels()), cube->getFormat()))
            memory.reset();
    }
    Vec3 vector;
    for (int32_t face = 0; face < 6; ++face) {
        ITexture2D* texture = cube->getFace(face);
        if (texture == nullptr) {
            DebugMessage(DTError, c_source, __LINE__) << "calcCubeMap() could not get cube face " << face
                                                      << "...aborting.";
            return false;
        }
        TextureLock lock;
        // Texels are written as 32-bit words: a face of another depth is not touched.
        if (texture->getBitsPerPixel() != 32 ||
            !texture->lock(nullptr, texture->getFormat(), 0, lock, TLWrite) || lock.data == nullptr) {
            DebugMessage(DTWarning, c_source, __LINE__) << "Could not retrieve face data...aborting";
            return false;
        }
        // The face is written at its own size, whatever edge was asked for.
        const int32_t n = std::min<int32_t>(edge, static_cast<int32_t>(texture->getWidth()));
        // Both limits keep the loops inside the locked face as well as inside the edge asked for.
        const int32_t rows = std::min<int32_t>(n, static_cast<int32_t>(texture->getHeight()));
        TextureLock saved;
        // Decided anew for each face: when the memory texture can't be locked, that face is still
        // written to the cube and just its file is skipped.
        bool saving = memory.get() != nullptr &&
                      memory->lock(nullptr, texture->getFormat(), 0, saved, TLWrite) && saved.data != nullptr;
        for (int32_t t = 0; t < rows; ++t) {
            uint32_t* row = texelRow(lock, t, n);
            // The copy was created edge texels wide, so its rows are measured by edge and not by
            // n, which can be smaller.
            uint32_t* savedRow = saving ? texelRow(saved, t, edge) : nullptr;
            for (int32_t s = 0; s < n; ++s) {
                // The direction is spread over n, the size really written. With edge 64 on a face
                // 32 wide, s = 31 gives u = 1, so the full range is still covered.
                Vec3 d = normalisedOrZero(cubeFaceDirection(face, s, t, n));
                switch (type) {
                case CMLHalfVector: vector = normalisedOrZero(d + light); break;
                case CMLDotProduct: {
                    // The call is qualified because the local variable of the same name hides the
                    // function.
                    float dot = tovi::kov2::dot(d, light);
                    vector = Vec3(dot, dot, dot);
                    break;
                }
                case CMLNormalization: vector = d; break;
                default: DebugMessage(DTError, c_source, __LINE__) << "unknown cubemap lookup type specified!!!"; break;
                }
                row[s] = encodeDirection(vector);
                if (savedRow != nullptr)
                    savedRow[s] = row[s];
            }
        }
        texture->unlock(0);
        if (saving) {
            // One memory texture is reused for all the faces, so it is unlocked and saved here
            // before the next face overwrites it.
            memory->unlock(0);
            char name[32];
            std::snprintf(name, sizeof name, "ctexface%d.tga", static_cast<int>(face));
            if (textureManager != nullptr)
                textureManager->save(name, memory.get());
        }
    }
    return true;
}

bool dumpNormalizedHalfVectorCubeMap(ITextureCube* cube, int32_t edge)
{
    if (cube == nullptr)
        return false;
    for (int32_t face = 0; face < 6; ++face) {
        ITexture2D* texture = cube->getFace(face);
        if (texture == nullptr) {
            DebugMessage(DTError, c_source, __LINE__) << "dumpNormalizedHalfVectorCubeMap() could not get cube face "
                                                      << face << "...aborting.";
            return false;
        }
        char name[32];
        std::snprintf(name, sizeof name, "ctexfile%d.raw", static_cast<int>(face));
        // The file is opened before the face is locked, so a failed open can return with nothing
        // to unlock. A missing file manager counts as a failed open.
        INonlinearStream* file = io::fileManager != nullptr ? io::fileManager->open(name, OMCreate, OAWrite, 0) : nullptr;
        if (file == nullptr) {
            DebugMessage(DTDebug, c_source, __LINE__) << "Error opening texdumpfile\n";
            return false;
        }
        TextureLock lock;
        if (texture->getBitsPerPixel() != 32 || !texture->lock(nullptr, texture->getFormat(), 0, lock, TLRead) ||
            lock.data == nullptr) {
            DebugMessage(DTError, c_source, __LINE__) << "Could not read face data...aborting";
            // The stream is already open at this point and has to be released on this way out too.
            file->release();
            return false;
        }
        const int32_t n = std::min<int32_t>(edge, static_cast<int32_t>(texture->getWidth()));
        const int32_t rows = std::min<int32_t>(n, static_cast<int32_t>(texture->getHeight()));
        // An edge of zero or less gives an empty buffer, and the row loop below does not run.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 0)) * 4);
        for (int32_t t = 0; t < rows; ++t) {
            const uint32_t* row = texelRow(lock, t, n);
            for (int32_t s = 0; s < n; ++s) {
                uint32_t texel = row[s];
                // Shifting the word fixes the byte order whatever the machine's own is: 0xFF804020
                // is written as 80 40 20 FF.
                bytes[size_t(s) * 4 + 0] = uint8_t(texel >> 16);
                bytes[size_t(s) * 4 + 1] = uint8_t(texel >> 8);
                bytes[size_t(s) * 4 + 2] = uint8_t(texel);
                bytes[size_t(s) * 4 + 3] = uint8_t(texel >> 24);
            }
            // Writing row by row keeps the padding of the pitch out of the file; a 64 by 64 face
            // takes 16384 bytes.
            file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        texture->unlock(0);
        file->release();
    }
    return true;
}

// The heights are used up: every texel ends with alpha 255, so a second call on the same texture
// would read level heights and produce a flat map.
void heightToNormalMap(ITexture2D* texture)
{
    if (texture == nullptr)
        return;
    if (texture->getBitsPerPixel() != 32) {
        DebugMessage(DTWarning, c_source, __LINE__) << "Normal map bit depth is not as expected, aborting. bitdepth == "
                                                    << texture->getBitsPerPixel();
        return;
    }
    TextureLock lock;
    if (!texture->lock(nullptr, texture->getFormat(), 0, lock, TLReadWriteRaw) || lock.data == nullptr) {
        DebugMessage(DTWarning, c_source, __LINE__) << "Failed to lock height texture for mipmap generation...aborting.";
        return;
    }
    const int32_t width = static_cast<int32_t>(texture->getWidth());
    const int32_t height = static_cast<int32_t>(texture->getHeight());
    // Normals are collected apart from the texture because the last column and row read column 0
    // and row 0 again. Written in place, those would already have lost their heights to alpha 255.
    std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    if (buffer == nullptr) {
        DebugMessage(DTWarning, c_source, __LINE__) << "failed to allocate memory";
        texture->unlock(0);
        return;
    }
    auto heightAt = [&](int32_t x, int32_t y) { return static_cast<float>(texelRow(lock, y, width)[x] >> 24); };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            float h = heightAt(x, y);
            // Slopes are differences to the next texel right and down, wrapping at the borders so
            // that a tiled texture has no seam.
            float dx = heightAt((x + 1) % width, y) - h;
            float dy = heightAt(x, (y + 1) % height) - h;
            // y is the component out of the surface, and 900 against 30 sets the steepness. Flat
            // ground gives (0, 1, 0), stored as 0xFF80FF80. A rise of 30 to the right gives (-900,
            // 900, 0), a 45 degree tilt stored as 0xFF26D980.
            buffer[size_t(y) * size_t(width) + size_t(x)] =
                encodeDirection(normalisedOrZero(Vec3(-30.0f * dx, 900.0f, -30.0f * dy)));
        }
    // Copied by rows because the texture's pitch may be wider than the packed buffer's.
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(&buffer[size_t(y) * size_t(width)], width, texelRow(lock, y, width));
    // Level 0 is unlocked before the lower levels read it.
    texture->unlock(0);
    if (texture->getMipLevels() > 1)
        generateNormalMipmaps(texture, 1);
}

void generateNormalMipmaps(ITexture2D* texture, int32_t level)
{
    // Level 0 has no level above it to average. Starting at a higher level relies on the one
    // before it being up to date.
    if (texture == nullptr || level < 1)
        return;
    DebugMessage(DTDebug, c_source, __LINE__) << "generating mipmaplevel";
    const int32_t width = static_cast<int32_t>(texture->getWidth());
    const int32_t height = static_cast<int32_t>(texture->getHeight());
    for (; level < texture->getMipLevels(); ++level) {
        // Each level is averaged from the one above it, four texels two apart
        // as level 1 takes them from level 0.
        const int32_t sourceWidth = std::max(1, width >> (level - 1));
        // Sides halve separately and stop at 1: a 64 by 16 texture has a level 5 of 2 by 1.
        const int32_t sourceHeight = std::max(1, height >> (level - 1));
        const int32_t targetWidth = std::max(1, width >> level);
        const int32_t targetHeight = std::max(1, height >> level);
        TextureLock source, target;
        if (texture->getBitsPerPixel() != 32 ||
            !texture->lock(nullptr, texture->getFormat(), level - 1, source, TLRead) || source.data == nullptr) {
            DebugMessage(DTWarning, c_source, __LINE__) << "Failed to lock height texture for mipmap generation...aborting.";
            return;
        }
        if (!texture->lock(nullptr, texture->getFormat(), level, target, TLWrite) || target.data == nullptr) {
            // The source level is already locked here and must be given back before leaving.
            texture->unlock(level - 1);
            DebugMessage(DTWarning, c_source, __LINE__) << "Failed to lock height texture for mipmap generation...aborting.";
            return;
        }
        // Coordinates wrap, since the samples reach past the border: in a source 4 wide, x = 1
        // reads columns 2 and 4, and 4 becomes 0. A side of 1 reads index 0 each time.
        auto at = [&](int32_t x, int32_t y) {
            return decodeDirection(texelRow(source, y % sourceHeight, sourceWidth)[x % sourceWidth]);
        };
        for (int32_t y = 0; y < targetHeight; ++y) {
            uint32_t* row = texelRow(target, y, targetWidth);
            for (int32_t x = 0; x < targetWidth; ++x) {
                // The sum needs no division by four, as normalising removes the scale, including
                // the half length left by decodeDirection.
                Vec3 sum = at(2 * x, 2 * y) + at(2 * x + 2, 2 * y) + at(2 * x, 2 * y + 2) + at(2 * x + 2, 2 * y + 2);
                row[x] = encodeDirection(normalisedOrZero(sum));
            }
        }
        // Both levels are released before the next pass locks this one as its source.
        texture->unlock(level);
        texture->unlock(level - 1);
    }
}

} // namespace tovi::kov2::rend
