/*
 * The Targa handler ("tovi.kov2.rend.TextureHandler.Targa", extension
 * "TGA"): reads uncompressed (types 1, 2, 3) and run-length (type 10)
 * files of 8, 16, 24 and 32 bits, bottom-up or top-down (run-length files
 * always fill from the top row), colour-mapped files with a 256-entry
 * 24-bit map; writes RGB 888, ARGB/XRGB 8888, RGB 565 (as 24 bits), L 8
 * and P 8 (with a grey map) bottom row first. The screenshot and the
 * light-map code save through it.
 *
 * A caller may give the handler a palette (256 entries of blue, green,
 * red, kept alive by the caller while set) that replaces the map of the
 * colour-mapped files it reads.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/RendTexture/TextureHandlerBase.h"

namespace tovi::kov2::rend {

class TextureHandlerTarga final : public TextureStreamHandler {
public:
    static constexpr uint32_t c_classId = c_classIdTextureHandlerTarga;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureHandler.Targa";

    TextureHandlerTarga() : TextureStreamHandler("TGA", true, true) {}

    bool load(IStream* stream, ITexture* texture) override;
    bool save(IStream* stream, ITexture* texture) override;
    ITextureDesc* getInfo(IStream* stream) override;

    // Null goes back to the files' own maps.
    void setPalette(const uint8_t* palette) { m_palette = palette; }
    const uint8_t* getPalette() const { return m_palette; }

private:
    const uint8_t* m_palette = nullptr;
};

} // namespace tovi::kov2::rend
