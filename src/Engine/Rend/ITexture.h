/*
 * Textures: counted objects made by the renderer (device textures) or by
 * the texture readers (memory textures) and held by name in the texture
 * manager. Every texture answers ITexture (500004); a 2D texture also
 * ITexture2D (500005), a volume texture ITextureVolume (500006) and a cube
 * texture ITextureCube (500007). Levels are written through lock/unlock:
 *
 *     TextureLock lock;
 *     if (tex->lock(nullptr, tex->getFormat(), 0, lock, TLWrite)) {
 *         ... write rows of lock.pitch bytes at lock.data ...
 *         tex->unlock(0);
 *     }
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::rend {

// Pixel formats; other values count as not supported.
enum TextureFormat : int32_t {
    TF_NOT_SUPPORTED = 0,
    TF_RGB_888 = 1,
    TF_ARGB_8888 = 2,
    TF_XRGB_8888 = 3,
    TF_ARGB_4444 = 4,
    TF_ARGB_1555 = 5,
    TF_RGB_565 = 6,
    TF_RGB_555 = 7,
    TF_A_8 = 8,
    TF_L_8 = 9,
    TF_P_8 = 10,
    TF_S3TC1 = 12,
    TF_S3TC2 = 13,
    TF_S3TC3 = 14,
    TF_S3TC4 = 15,
    TF_S3TC5 = 16,
    TF_D24S8 = 17,
    TF_D16 = 18,
    TF_D32 = 19,
};

// Lock modes.
enum TextureLockMode : int32_t {
    TLWrite = 0,
    TLRead = 1,
    TLReadWriteRaw = 2,
};

// What a lock hands out: the level's first byte, the bytes from one row to
// the next and, for volume textures, from one slice to the next.
struct TextureLock {
    void* data = nullptr;
    int32_t pitch = 0;
    int32_t slicePitch = 0;
};

class ITexture : public IBase {
public:
    static constexpr uint32_t c_iid = 500004;

    // 500005, 500006 or 500007.
    virtual uint32_t getKind() = 0;
    virtual int32_t getFormat() = 0;
    // Creation flags; 0x20 marks a texture kept at a size that is not a power of two.
    virtual uint32_t getFlags() = 0;
    // One integer kept for the device side.
    virtual int32_t getUserValue() = 0;
    virtual void setUserValue(int32_t value) = 0;
    virtual int32_t getMipLevels() = 0;
    // A new top level to use by the renderer's texture detail factor, or -1.
    virtual int32_t updateLod() = 0;

protected:
    ~ITexture() = default;
};

class ITexture2D : public ITexture {
public:
    static constexpr uint32_t c_iid = 500005;
    using ParentInterface = ITexture;

    // area must be null (the whole level); format names the layout wanted.
    virtual bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) = 0;
    virtual bool unlock(int32_t level) = 0;
    virtual uint32_t getWidth() = 0;
    virtual uint32_t getHeight() = 0;
    virtual uint32_t getBitsPerPixel() = 0;

protected:
    ~ITexture2D() = default;
};

class ITextureVolume : public ITexture {
public:
    static constexpr uint32_t c_iid = 500006;
    using ParentInterface = ITexture;

    virtual bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) = 0;
    virtual bool unlock(int32_t level) = 0;
    virtual uint32_t getWidth() = 0;
    virtual uint32_t getHeight() = 0;
    virtual uint32_t getDepth() = 0;
    virtual uint32_t getBitsPerPixel() = 0;

protected:
    ~ITextureVolume() = default;
};

class ITextureCube : public ITexture {
public:
    static constexpr uint32_t c_iid = 500007;
    using ParentInterface = ITexture;

    // Face 0-5, a 2D texture; no reference added.
    virtual ITexture2D* getFace(int32_t index) = 0;
    // Edge length of level 0.
    virtual uint32_t getSize() = 0;
    virtual void setFace(int32_t index, ITexture2D* face) = 0;

protected:
    ~ITextureCube() = default;
};

// Scales texture levels; the texture manager makes mipmap chains with one.
class IScaleFilter : public IBase {
public:
    static constexpr uint32_t c_iid = 500026;

    virtual bool scale(ITexture2D* source, int32_t sourceLevel, ITexture2D* destination, int32_t destinationLevel) = 0;
    virtual bool generateMipmaps(ITexture2D* texture) = 0;

protected:
    ~IScaleFilter() = default;
};

} // namespace tovi::kov2::rend
