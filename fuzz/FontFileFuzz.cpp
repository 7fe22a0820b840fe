// Font description files from arbitrary bytes: a font folder may hold
// anything. The reader must stay inside the text and accept only glyphs that
// lie inside a texture of a size it allows, so that drawing never samples
// past the glyph texture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Engine/FxVisual/NewRendFont.h"
#include "FuzzTarget.h"

namespace {

using halvo::fuzz::require;

} // namespace

HALVO_FUZZ_TARGET(font_file)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2::fx;
    FontDescription description;
    std::string why;
    if (!parseFontDescription(std::string_view(reinterpret_cast<const char*>(data), size), description, why)) {
        require(!why.empty(), "a refusal without a reason");
        return 0;
    }
    require(!description.texture.empty(), "no texture name");
    require(description.textureWidth >= 1 && description.textureWidth <= c_fontMaxTexels, "texture width");
    require(description.textureHeight >= 1 && description.textureHeight <= c_fontMaxTexels, "texture height");
    require(description.height >= 1 && description.height <= description.textureHeight, "line height");
    for (const FontGlyph& g : description.glyphs) {
        require(std::isfinite(g.u) && std::isfinite(g.v) && std::isfinite(g.width), "a glyph that is no number");
        require(g.width >= 0.0f, "a glyph narrower than nothing");
        if (g.width == 0.0f && g.u == 0.0f && g.v == 0.0f)
            continue;
        // u and v name the first texel's centre, so the glyph's last texel
        // ends half a texel short of u + width: that edge stays inside.
        const float halfU = 0.5f / float(description.textureWidth);
        const float halfV = 0.5f / float(description.textureHeight);
        require(g.u >= 0.0f && g.u - halfU + g.width / float(description.textureWidth) <= 1.0f + 1e-5f,
                "a glyph past u");
        require(g.v >= 0.0f && g.v - halfV + float(description.height) / float(description.textureHeight) <= 1.0f + 1e-5f,
                "a glyph past v");
    }
    return 0;
}
