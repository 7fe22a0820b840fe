/*
 * How the render states reach a texture's device object: a device texture
 * answers IDeviceTexture (1100030) with the address of its device handle; a
 * texture that shows another one (a film's current frame) answers
 * ITextureProxy (500008) with the texture it shows now. The states follow
 * proxies until a device texture answers (States::resolveTextureHandle).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::rend {

class ITexture;

class IDeviceTexture : public IBase {
public:
    static constexpr uint32_t c_iid = 1100030;

    // The device texture handle; 0 while the texture has none.
    virtual uint32_t* getDeviceTextureAddress() = 0;

protected:
    ~IDeviceTexture() = default;
};

class ITextureProxy : public IBase {
public:
    static constexpr uint32_t c_iid = 500008;

    // The texture shown now (brought up to date first); no reference added.
    virtual ITexture* getTexture() = 0;

protected:
    ~ITextureProxy() = default;
};

} // namespace tovi::kov2::rend
