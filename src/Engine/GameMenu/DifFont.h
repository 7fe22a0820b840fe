/*
 * The ".dif" bitmap font of the menus: a text file of sections ("header",
 * "kerning", "glyphs") that gives, for each character, its box and spacing
 * on an 800-wide reference screen and its rectangle in the font's Targa
 * texture. setResolution snaps the metrics to the pixel grid of a screen
 * width; every lookup reads the snapped glyphs.
 *
 *     DifFont font("Outlands_2.dif");     // font/<language>/Outlands_2.dif, else font/Outlands_2.dif
 *     font.setResolution(1024, false);    // metrics in whole 1024-wide pixels
 *     const DifGlyph* a = font.findGlyph('A');
 *
 * The reader takes one word at a time; a number that does not read ends the
 * parse, so that any bytes give a bounded font.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace tovi::kov2::menu {

struct DifGlyph {
    float before = 0;
    float width = 0;
    float after = 0;
    // The glyph's rectangle in texture pixels.
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float yOffset = 0;
    float height = 0;
};

// The process-wide size factors of the snapped widths: 640, 1024, 1152
// (also 1920 and 2048) and 1280 wide. The video options may change them and
// then call setResolution with force on every ".dif" font.
struct DifFontSizeFactors {
    float at640 = 0.95f;
    float at1024 = 1.25f;
    float at1152 = 1.5f;
    float at1280 = 1.5f;
};
DifFontSizeFactors& difFontSizeFactors();
// The factor a display width reads: 640, 1024 and 1280 their own, 1152,
// 1920 and 2048 the shared one, any other width 1.
float fontSizeFactorAt(const DifFontSizeFactors& factors, int width);
// Sets the factor of 640, 1024, 1152 (the shared one) or 1280; false, and
// nothing changes, for any other width.
bool setFontSizeFactorAt(DifFontSizeFactors& factors, int width, float value);

class DifFont {
public:
    // An empty font (no glyphs, scale 1); parse fills it.
    DifFont() = default;
    // Reads "font/<language>/<stem>.dif", else "font/<stem>.dif", and snaps to 800.
    explicit DifFont(const std::string& fileName);

    // Reads the sections from memory (the fields of an earlier parse stay)
    // and snaps to 800 again.
    void parse(const char* data, size_t size);
    // Snaps the glyphs to the width (one of 640, 800, 1024, 1152, 1280, 1600,
    // 1920, 2048; any other counts as 800); the same width again changes
    // nothing unless forced.
    void setResolution(int screenWidth, bool force);
    // The screen width over 800 (1 until the first setResolution).
    float getScale() const { return m_scale; }
    // The snapped glyph, or null.
    const DifGlyph* findGlyph(int code) const;
    // 0 when the pair has no entry.
    float getKerning(int first, int second) const;

    // The file's name without folders and its last extension.
    const std::string& getStem() const { return m_stem; }
    const std::string& getFontName() const { return m_fontName; }
    float getHeight() const { return m_height; }
    uint32_t getVersion() const { return m_version; }
    int getResolutionIndex() const { return m_resolutionIndex; }
    const std::map<uint16_t, DifGlyph>& getGlyphs() const { return m_glyphs; }
    const std::map<uint16_t, DifGlyph>& getSnappedGlyphs() const { return m_snappedGlyphs; }
    const std::map<uint32_t, float>& getKerningTable() const { return m_kerning; }

    // The longest name a header line gives.
    static constexpr size_t c_maxNameLength = 32;

private:
    class Reader;
    bool readHeader(Reader& reader);
    bool readKerning(Reader& reader);
    bool readGlyphs(Reader& reader);

    std::map<uint16_t, DifGlyph> m_glyphs;
    std::map<uint16_t, DifGlyph> m_snappedGlyphs;
    int m_resolutionIndex = 0;
    float m_scale = 1.0f;
    std::map<uint32_t, float> m_kerning;
    uint32_t m_version = 0;
    uint32_t m_sizeA = 0;
    uint32_t m_sizeB = 0;
    std::string m_fontName;
    float m_height = 0;
    std::string m_stem;
};

// The installation language's name that fonts look for first ("English"
// until a language is chosen).
std::string menuFontLanguage();
// name without its folders and its last extension.
std::string fontStem(const std::string& name);

} // namespace tovi::kov2::menu
