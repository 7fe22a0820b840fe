/*
 * Texture descriptions and the texture converter. A file reader describes a
 * file before the texture exists (kind, format, level count, sizes; a level
 * count of 0 means the whole chain); the texture manager creates a texture
 * that matches and lets the reader fill it:
 *
 *     ITextureDesc* desc = handler->getInfo(stream);
 *     if (auto* flat = queryInterfaceAs<ITextureDesc2D>(desc)) ... flat->getWidth() ...
 *     desc->release();
 *
 * The converter turns rows of texels from one format into another and
 * decodes the S3TC block formats; it is created by class id wherever a
 * conversion is needed.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Rend/ITexture.h"

namespace tovi::kov2::rend {

class ITextureDesc : public IBase {
public:
    static constexpr uint32_t c_iid = 500014;

    // ITexture2D::c_iid, ITextureVolume::c_iid or ITextureCube::c_iid.
    virtual uint32_t getKind() = 0;

protected:
    ~ITextureDesc() = default;
};

class ITextureDesc2D : public ITextureDesc {
public:
    static constexpr uint32_t c_iid = 500015;
    using ParentInterface = ITextureDesc;

    virtual int32_t getFormat() = 0;
    virtual int32_t getMipLevels() = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;

protected:
    ~ITextureDesc2D() = default;
};

class ITextureDescVolume : public ITextureDesc {
public:
    static constexpr uint32_t c_iid = 500016;
    using ParentInterface = ITextureDesc;

    virtual int32_t getFormat() = 0;
    virtual int32_t getMipLevels() = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual int32_t getDepth() = 0;

protected:
    ~ITextureDescVolume() = default;
};

class ITextureDescCube : public ITextureDesc {
public:
    static constexpr uint32_t c_iid = 500017;
    using ParentInterface = ITextureDesc;

    virtual int32_t getFormat() = 0;
    virtual int32_t getMipLevels() = 0;
    virtual int32_t getSize() = 0;

protected:
    ~ITextureDescCube() = default;
};

class TextureDesc2D final : public RefCounted<ITextureDesc2D> {
public:
    TextureDesc2D() = default;
    TextureDesc2D(int32_t format, int32_t levels, int32_t width, int32_t height)
        : m_format(format), m_levels(levels), m_width(width), m_height(height)
    {
    }
    uint32_t getKind() override { return ITexture2D::c_iid; }
    int32_t getFormat() override { return m_format; }
    int32_t getMipLevels() override { return m_levels; }
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }

private:
    int32_t m_format = TF_RGB_888;
    int32_t m_levels = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class TextureDescVolume final : public RefCounted<ITextureDescVolume> {
public:
    TextureDescVolume() = default;
    TextureDescVolume(int32_t format, int32_t levels, int32_t width, int32_t height, int32_t depth)
        : m_format(format), m_levels(levels), m_width(width), m_height(height), m_depth(depth)
    {
    }
    uint32_t getKind() override { return ITextureVolume::c_iid; }
    int32_t getFormat() override { return m_format; }
    int32_t getMipLevels() override { return m_levels; }
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    int32_t getDepth() override { return m_depth; }

private:
    int32_t m_format = TF_RGB_888;
    int32_t m_levels = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
};

class TextureDescCube final : public RefCounted<ITextureDescCube> {
public:
    TextureDescCube() = default;
    TextureDescCube(int32_t format, int32_t levels, int32_t size) : m_format(format), m_levels(levels), m_size(size) {}
    uint32_t getKind() override { return ITextureCube::c_iid; }
    int32_t getFormat() override { return m_format; }
    int32_t getMipLevels() override { return m_levels; }
    int32_t getSize() override { return m_size; }

private:
    int32_t m_format = TF_RGB_888;
    int32_t m_levels = 0;
    int32_t m_size = 0;
};

// One call of the converter. For the S3TC formats a pitch counts the bytes
// of one texel row (half the width for DXT1), not of a block row.
struct TextureConversion {
    int32_t width = 0;
    int32_t height = 0;
    int32_t sourceFormat = TF_NOT_SUPPORTED;
    int32_t sourcePitch = 0;
    const void* sourceData = nullptr;
    int32_t destFormat = TF_NOT_SUPPORTED;
    int32_t destPitch = 0;
    void* destData = nullptr;
    uint32_t unused = 0;
    bool swizzle = false;
};

class ITextureConverter : public IBase {
public:
    static constexpr uint32_t c_iid = 500019;

    // Converts width x height texels; false (nothing written) for a pair it
    // does not convert.
    virtual bool convert(const TextureConversion& job) = 0;
    // The pairs callers may rely on; narrower than what convert does.
    virtual bool canConvert(int32_t sourceFormat, int32_t destFormat) = 0;

protected:
    ~ITextureConverter() = default;
};

} // namespace tovi::kov2::rend
