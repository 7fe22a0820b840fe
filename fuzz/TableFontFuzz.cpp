// ".font" menu fonts from arbitrary bytes: font folders come with mods. The
// reader must accept a file or refuse it whole, and every glyph it keeps
// must lie inside the picture of its texture, so that no glyph samples past
// it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Engine/GameMenu/MenuFont.h"
#include "FuzzTarget.h"

namespace {

using halvo::fuzz::require;

} // namespace

HALVO_FUZZ_TARGET(table_font)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2::menu;
    // A 200 x 60 picture in a 256 x 64 texture; names of 255 characters at most.
    const float scaleU = 1.0f / 256.0f, scaleV = 1.0f / 64.0f;
    auto texture = [&](const std::string& name, TableFontTexture& out) {
        require(!name.empty() && name.size() <= 255, "a texture name beyond a token");
        out = {scaleU, scaleV, 200, 60};
        return name[0] != '!';
    };
    TableFontFile file;
    if (!readTableFont(std::string_view(reinterpret_cast<const char*>(data), size), file, texture))
        return 0;
    require(file.hasTexture, "a font without its texture");
    require(std::isfinite(file.characterHeight), "a height that is no number");
    const float eps = 1e-6f;
    for (size_t code = 0; code < file.table.size(); ++code) {
        if (!file.present.test(code))
            continue;
        const TableFontGlyph& g = file.table[code];
        require(g.x >= 0 && g.y >= 0 && g.w >= 0 && g.h >= 0, "a glyph of negative place or size");
        require(g.x + g.w <= 200 * scaleU + eps, "a glyph past the picture's width");
        require(g.y + g.h <= 60 * scaleV + eps, "a glyph past the picture's height");
    }
    return 0;
}
