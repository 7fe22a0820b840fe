/*
 * Memory textures: 2D ("tovi.kov2.rend.Texture.Memory.2D") and volume
 * ("tovi.kov2.rend.Texture.Memory.3D") textures that live in system memory
 * only. Light-map, billboard and cube-map dump code build pixels in them and
 * hand them to the texture manager to save, or to the renderer to copy; the
 * readers' fuzz targets load into them. One data block holds every level,
 * level 0 first; level n is (width >> n) x (height >> n) texels (at least
 * one on a side), rows bits per pixel x width / 8 bytes apart, slices one
 * level's rows apart.
 *
 *     MemTexture* texture = new MemTexture();
 *     texture->create(256, 256, 0, TF_ARGB_8888);   // 0 levels: the whole chain
 *
 * A 2D texture locked in another format hands out a converted copy of the
 * level and writes it back at unlock (with the texture converter).
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/TextureUtil.h"

namespace tovi::kov2::rend {

class ITextureConverter;

class IMemTexture2D : public ITexture2D {
public:
    static constexpr uint32_t c_iid = 500020;
    using ParentInterface = ITexture2D;

    // levels 0 makes the whole chain. False (and an empty texture) when the
    // sizes are invalid or the block cannot be allocated.
    virtual bool create(int32_t width, int32_t height, int32_t levels, int32_t format) = 0;
    virtual uint8_t* getData() = 0;

protected:
    ~IMemTexture2D() = default;
};

class IMemTexture3D : public ITextureVolume {
public:
    static constexpr uint32_t c_iid = 500021;
    using ParentInterface = ITextureVolume;

    virtual bool create(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t format) = 0;
    virtual uint8_t* getData() = 0;

protected:
    ~IMemTexture3D() = default;
};

// The level sizes and the block both memory textures share.
class MemTextureStorage {
public:
    // The largest block a memory texture allocates.
    static constexpr uint64_t c_maxBytes = uint64_t(1) << 30;

    bool create(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t format, const char* source);
    bool hasLevel(int32_t level) const { return level >= 0 && level < m_levels; }
    // Level n's first byte, row pitch and slice pitch.
    uint8_t* levelData(int32_t level) const { return m_data.get() + m_offsets[size_t(level)]; }
    int32_t levelPitch(int32_t level) const;
    int32_t levelSlicePitch(int32_t level) const;
    uint32_t levelWidth(int32_t level) const;
    uint32_t levelHeight(int32_t level) const;
    uint32_t levelDepth(int32_t level) const;

    int32_t m_format = TF_RGB_888;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    int32_t m_levels = 0;
    uint64_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_data;
    std::vector<uint64_t> m_offsets;
};

// What both memory textures answer from their storage alone.
template <class Interface>
class MemTextureBase : public RefCounted<Interface> {
public:
    uint32_t getKind() override { return Interface::ParentInterface::c_iid; }
    int32_t getFormat() override { return m_storage.m_format; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return m_storage.m_levels; }
    int32_t updateLod() override { return -1; }
    uint32_t getWidth() override { return uint32_t(m_storage.m_width); }
    uint32_t getHeight() override { return uint32_t(m_storage.m_height); }
    uint32_t getBitsPerPixel() override { return rend::getBitsPerPixel(m_storage.m_format); }
    uint8_t* getData() override { return m_storage.m_data.get(); }
    // Bytes of the data block.
    uint64_t getSize() const { return m_storage.m_size; }

protected:
    ~MemTextureBase() override = default;

    MemTextureStorage m_storage;
};

class MemTexture final : public MemTextureBase<IMemTexture2D> {
public:
    static constexpr uint32_t c_classId = c_classIdMemTexture2D;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.Texture.Memory.2D";

    MemTexture();

    bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) override;
    bool unlock(int32_t level) override;
    bool create(int32_t width, int32_t height, int32_t levels, int32_t format) override;

protected:
    ~MemTexture() override;

private:
    // A level locked in another format than the texture's.
    struct Staging {
        int32_t format;
        int32_t pitch;
        int32_t mode;
        std::vector<uint8_t> bytes;
    };

    bool lockConverted(int32_t format, int32_t level, TextureLock& lock, int32_t mode);

    std::map<int32_t, Staging> m_staging;
    RefPtr<ITextureConverter> m_converter;
};

class MemTexture3D final : public MemTextureBase<IMemTexture3D> {
public:
    static constexpr uint32_t c_classId = c_classIdMemTexture3D;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.Texture.Memory.3D";

    bool lock(const void* area, int32_t format, int32_t level, TextureLock& lock, int32_t mode) override;
    bool unlock(int32_t) override { return true; }
    uint32_t getDepth() override { return uint32_t(m_storage.m_depth); }
    bool create(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t format) override;
};

} // namespace tovi::kov2::rend
