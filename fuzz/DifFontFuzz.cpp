// ".dif" menu fonts from arbitrary bytes: font folders come with mods. The
// reader must end on any input (a number that does not read ends it), keep
// only finite metrics, and snap at every screen width without trouble.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Engine/GameMenu/DifFont.h"
#include "FuzzTarget.h"

namespace {

using halvo::fuzz::require;

bool finite(const tovi::kov2::menu::DifGlyph& g)
{
    return std::isfinite(g.before) && std::isfinite(g.width) && std::isfinite(g.after) && std::isfinite(g.yOffset) &&
           std::isfinite(g.height);
}

} // namespace

HALVO_FUZZ_TARGET(dif_font)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2::menu;
    DifFont font;
    font.parse(reinterpret_cast<const char*>(data), size);
    // Every glyph record takes at least nine numbers of one character each.
    require(font.getGlyphs().size() <= size / 9 + 1, "more glyphs than the bytes hold");
    require(font.getKerningTable().size() <= size / 3 + 1, "more kerning pairs than the bytes hold");
    require(std::isfinite(font.getHeight()), "a height that is no number");
    for (int width : {640, 800, 1024, 1152, 1280, 1600, 1920, 2048, 1366}) {
        font.setResolution(width, true);
        require(font.getSnappedGlyphs().size() == font.getGlyphs().size(), "snapping lost glyphs");
        for (const auto& [code, glyph] : font.getSnappedGlyphs()) {
            require(finite(glyph), "a snapped metric that is no number");
            require(font.findGlyph(code) == &glyph, "a glyph lookup missed");
        }
    }
    require(font.findGlyph(-1) == font.findGlyph(255), "a negative code is not its byte");
    return 0;
}
