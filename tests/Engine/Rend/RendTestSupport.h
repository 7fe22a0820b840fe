/*
 * Shared fakes of the renderer tests: a 2D texture in memory, a renderer
 * built on the null renderer whose display mode and texture creation a test
 * chooses, and a scope that installs a renderer as rend::renderer.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"

#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendNullD/NullDRenderer.h"

namespace halvo::test {

using namespace tovi::kov2;

// A 2D texture over a byte array; counts its locks.
class FakeTexture2D : public RefCounted<rend::ITexture2D> {
public:
    FakeTexture2D(uint32_t width, uint32_t height, int32_t format, uint32_t bitsPerPixel, int32_t pitchPadding = 0)
        : m_width(width), m_height(height), m_format(format), m_bits(bitsPerPixel),
          m_pitch(int32_t(width * bitsPerPixel / 8) + pitchPadding), m_bytes(size_t(m_pitch) * height, 0xCD)
    {
    }

    uint32_t getKind() override { return c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    int32_t getMipLevels() override { return 1; }
    int32_t updateLod() override { return -1; }
    bool lock(const void*, int32_t, int32_t level, rend::TextureLock& lock, int32_t) override
    {
        ++locks;
        if (level != 0 || failLock)
            return false;
        lock.data = m_bytes.data();
        lock.pitch = m_pitch;
        return true;
    }
    bool unlock(int32_t) override
    {
        ++unlocks;
        return true;
    }
    uint32_t getWidth() override { return m_width; }
    uint32_t getHeight() override { return m_height; }
    uint32_t getBitsPerPixel() override { return m_bits; }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    int32_t pitch() const { return m_pitch; }

    int locks = 0;
    int unlocks = 0;
    bool failLock = false;

private:
    uint32_t m_width;
    uint32_t m_height;
    int32_t m_format;
    uint32_t m_bits;
    int32_t m_pitch;
    std::vector<uint8_t> m_bytes;
};

// The null renderer with a chosen display mode, and textures that creation
// and loading hand out when a test asks for them.
class TestRenderer : public rend::NullDRenderer {
public:
    TestRenderer(int32_t width = 0, int32_t height = 0)
    {
        m_mode.width = width;
        m_mode.height = height;
    }

    const rend::DisplayMode* getDisplayMode() override { return &m_mode; }
    rend::ITexture2D* createTexture(int32_t width, int32_t height, int32_t, int32_t format, uint32_t,
                                    const std::string&, rend::ITexture2D*) override
    {
        createdTextures.push_back(format);
        createdSizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        if (!makeTextures)
            return nullptr;
        auto* texture = new FakeTexture2D(uint32_t(width), uint32_t(height), format,
                                          format == rend::TF_RGB_888 ? 24 : 32, texturePitchPadding);
        texture->failLock = failTextureLocks;
        return texture;
    }
    rend::ITextureVolume* createVolumeTexture(int32_t width, int32_t height, int32_t depth, int32_t mipLevels,
                                              int32_t format, uint32_t flags, const std::string& name) override
    {
        createdSizes.push_back(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth));
        return NullDRenderer::createVolumeTexture(width, height, depth, mipLevels, format, flags, name);
    }
    rend::ITextureCube* createCubeTexture(int32_t edge, int32_t mipLevels, int32_t format, uint32_t flags,
                                          const std::string& name) override
    {
        createdSizes.push_back("cube " + std::to_string(edge));
        return NullDRenderer::createCubeTexture(edge, mipLevels, format, flags, name);
    }
    rend::ITexture2D* loadTexture(IStream*, const std::string& name) override
    {
        loadedTextures.push_back(name);
        return makeTextures ? new FakeTexture2D(4, 4, rend::TF_ARGB_8888, 32) : nullptr;
    }
    void preloadTexture(rend::ITexture* texture) override { preloaded.push_back(texture); }

    bool makeTextures = false;
    bool failTextureLocks = false;
    int32_t texturePitchPadding = 0;
    std::vector<int32_t> createdTextures;
    // Every texture asked for, made or not: "WxH", "WxHxD" or "cube E".
    std::vector<std::string> createdSizes;
    std::vector<std::string> loadedTextures;
    std::vector<rend::ITexture*> preloaded;

private:
    rend::DisplayMode m_mode;
};

// Installs a renderer as rend::renderer for one scope, adopting the
// caller's reference.
class ScopedRenderer {
public:
    explicit ScopedRenderer(rend::IRenderer* r) : m_previous(rend::renderer), m_renderer(r) { rend::renderer = r; }
    ~ScopedRenderer()
    {
        rend::renderer = m_previous;
        if (m_renderer != nullptr)
            m_renderer->release();
    }
    ScopedRenderer(const ScopedRenderer&) = delete;
    ScopedRenderer& operator=(const ScopedRenderer&) = delete;

private:
    rend::IRenderer* m_previous;
    rend::IRenderer* m_renderer;
};

// A module's class registrations, checked against the expected class ids
// and identifiers in registration order. The module is released.
inline std::vector<ClassInfo> moduleClasses(IModule* module,
                                            const std::vector<std::pair<uint32_t, std::string>>& expected)
{
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    module->release();
    EXPECT_EQ(classes.size(), expected.size());
    for (size_t i = 0; i < classes.size() && i < expected.size(); ++i) {
        EXPECT_EQ(classes[i].classId, expected[i].first) << i;
        EXPECT_EQ(classes[i].classIdentifier, expected[i].second) << i;
    }
    return classes;
}

} // namespace halvo::test
