/*
 * The cube-map handler ("tovi.kov2.rend.TextureHandler.Cube", extension
 * "RCM", load only): a small text file that names the six faces of a cube
 * texture, each a 2D texture file loaded through the texture manager.
 *
 *     [CubeMap]
 *     face0 = texture/sky_east
 *     ... five more lines, any text before the "="
 *
 * Lines end in "\n" (a "\r" before it is dropped) and hold at most 4095
 * characters. A face is a flat texture: one that is a cube map is refused
 * with a Warning.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/RendTexture/TextureHandlerBase.h"

namespace tovi::kov2::rend {

class TextureHandlerCube final : public TextureStreamHandler {
public:
    static constexpr uint32_t c_classId = c_classIdTextureHandlerCube;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureHandler.Cube";
    static constexpr size_t c_maxLineLength = 4095;

    TextureHandlerCube() : TextureStreamHandler("RCM", true, false) {}

    bool load(IStream* stream, ITexture* texture) override;
    bool save(IStream*, ITexture*) override { return false; }
    ITextureDesc* getInfo(IStream* stream) override;

    // The six face names, or false after "Error parsing stream".
    static bool parse(IStream* stream, std::array<std::string, 6>& faces);

private:
    // Set while the first face is described through the texture manager.
    bool m_describingFace = false;
};

} // namespace tovi::kov2::rend
