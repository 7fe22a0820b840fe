/*
 * The DDS handler ("tovi.kov2.rend.TextureHandler.DDS", extension "DDS",
 * load only): DXT1 to DXT5 (DXT2 and DXT4 are refused at load), 16-bit
 * ARGB 4444, ARGB 1555 and RGB 565, 24-bit and 32-bit files with their mip
 * chains, and volume files. It leaves out the largest levels by the texture
 * manager's effective skip level, and while the content check is on adds
 * the last level it reads to the texture content checksum.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/RendTexture/TextureHandlerBase.h"

namespace tovi::kov2::rend {

class TextureHandlerDDS final : public TextureStreamHandler {
public:
    static constexpr uint32_t c_classId = c_classIdTextureHandlerDDS;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureHandler.DDS";

    TextureHandlerDDS() : TextureStreamHandler("DDS", true, false) {}

    bool load(IStream* stream, ITexture* texture) override;
    bool save(IStream*, ITexture*) override { return false; }
    ITextureDesc* getInfo(IStream* stream) override;
};

} // namespace tovi::kov2::rend
