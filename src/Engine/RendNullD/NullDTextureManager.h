/*
 * The device-side texture manager of the null renderer: it stands where the
 * device renderer's texture manager makes device textures and makes none.
 * Every creation answers null without a message, its counters of loaded
 * textures stay 0, and no texture format maps to a device format.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::rend {

class IRendererImpl;
class ITexture2D;
class ITextureVolume;
class ITextureCube;

class NullDTextureManager {
public:
    explicit NullDTextureManager(IRendererImpl* owner) : m_owner(owner) {}

    ITexture2D* createTexture2D(int32_t, int32_t, int32_t, int32_t, uint32_t, const std::string&, ITexture2D*)
    {
        return nullptr;
    }
    ITextureVolume* createTexture3D(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, const std::string&)
    {
        return nullptr;
    }
    ITextureCube* createTextureCube(int32_t, int32_t, int32_t, uint32_t, const std::string&) { return nullptr; }
    ITexture2D* createDepthTexture(int32_t, int32_t, int32_t, int32_t, uint32_t, ITexture2D*) { return nullptr; }
    ITexture2D* createTextureFromStream(IStream*, const std::string&) { return nullptr; }
    int32_t getTexturesLoaded() const { return 0; }
    int32_t getTexturesLoadedBytes() const { return 0; }
    // The engine format of a device format; the null device has none.
    int32_t toTextureFormat(int32_t) const { return 0; }
    IRendererImpl* getOwner() const { return m_owner; }

private:
    IRendererImpl* m_owner;
};

} // namespace tovi::kov2::rend
