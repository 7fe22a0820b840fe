/*
 * The BMP handler ("tovi.kov2.rend.TextureHandler.BMP", extension "BMP",
 * load only): uncompressed 24-bit files, bottom row first, each row padded
 * to four bytes, read as RGB 888. A registered class the texture manager
 * is not given by start-up.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/RendTexture/TextureHandlerBase.h"

namespace tovi::kov2::rend {

class TextureHandlerBMP final : public TextureStreamHandler {
public:
    static constexpr uint32_t c_classId = c_classIdTextureHandlerBMP;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureHandler.BMP";

    TextureHandlerBMP() : TextureStreamHandler("BMP", true, false) {}

    bool load(IStream* stream, ITexture* texture) override;
    bool save(IStream*, ITexture*) override { return false; }
    ITextureDesc* getInfo(IStream* stream) override;
};

} // namespace tovi::kov2::rend
