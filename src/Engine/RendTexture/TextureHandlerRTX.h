/*
 * The RTX handler ("tovi.kov2.rend.TextureHandler.RTX", extension "RTX"):
 * the engine's raw format for volume and cube textures with their mip
 * chains. All fields are little-endian uint32:
 *
 *     volume: 500006, format, width, height, depth, levels, then per level n
 *             a block of (width x height x depth x bits per pixel / 8) >> n bytes
 *     cube:   500007, format, edge, levels, then per face 0-5 and level n
 *             a block of (edge x edge x bits per pixel / 8) >> n bytes
 *
 * A block is larger than its level's texels beyond level 0: the reader
 * skips the surplus, the writer fills it with zeros. A registered class the
 * texture manager is not given by start-up.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/RendTexture/TextureHandlerBase.h"

namespace tovi::kov2::rend {

class TextureHandlerRTX final : public TextureStreamHandler {
public:
    static constexpr uint32_t c_classId = c_classIdTextureHandlerRTX;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureHandler.RTX";

    TextureHandlerRTX() : TextureStreamHandler("RTX", true, true) {}

    bool load(IStream* stream, ITexture* texture) override;
    bool save(IStream* stream, ITexture* texture) override;
    ITextureDesc* getInfo(IStream* stream) override;
};

} // namespace tovi::kov2::rend
