/*
 * The menus' bitmap fonts. A font is a texture of characters and a table of
 * where each lies in it; two file kinds are told apart by their extension:
 * ".dif" (DifFont, metrics snapped to the screen's pixels, a Targa texture
 * of the same stem beside it) and ".font" (a texture name, one character
 * height and a line per character, read into 256 rectangles). Both are used
 * through MenuFont, whose glyphs go to the quad batch through the font's
 * texture (drawn as a mask: colour from the quad, alpha from the texture).
 *
 *     MenuFont* font = loadMenuFont("Halvo.font");   // Font/<language>/Halvo.font, else Font/Halvo.font
 *     GlyphMetrics m;
 *     if (font != nullptr && font->getGlyphMetrics('A', &m))
 *         font->drawGlyph('A', quad);
 *     delete font;
 *
 * Character codes arrive as sign-extended bytes: a negative code c means
 * c & 0xFF. The engine System counts the Systems that hold a font (refCount).
 */
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/GameMenu/DifFont.h"
#include "TwLumo/Lumo.h"
#include "TwLumo/Quad.h"

namespace tovi::kov2::menu {

class MenuTexture;

class MenuFont : public lumo::MenuFont {
public:
    explicit MenuFont(std::string name) : m_name(std::move(name)) {}

    // Batches the glyph's picture over the quad; false without a glyph.
    virtual bool drawGlyph(int code, const lumo::Quad& quad);
    virtual float getHeight();
    // Leaves out untouched without a glyph (false).
    virtual bool getGlyphMetrics(int code, lumo::GlyphMetrics* out);
    virtual float getKerning(int first, int second);

    // The name it was requested by, extension included.
    const std::string& getName() const { return m_name; }

    int refCount = 0;

private:
    std::string m_name;
};

class DifMenuFont : public MenuFont {
public:
    DifMenuFont(std::string name, std::unique_ptr<MenuTexture> texture, std::unique_ptr<DifFont> dif);
    ~DifMenuFont() override;

    bool drawGlyph(int code, const lumo::Quad& quad) override;
    float getHeight() override { return m_dif->getHeight(); }
    bool getGlyphMetrics(int code, lumo::GlyphMetrics* out) override;
    float getKerning(int first, int second) override { return m_dif->getKerning(first, second); }

    DifFont& getDif() { return *m_dif; }
    MenuTexture* getTexture() const { return m_texture.get(); }

private:
    std::unique_ptr<MenuTexture> m_texture;
    std::unique_ptr<DifFont> m_dif;
};

// One character of a ".font" file, in texture coordinates.
struct TableFontGlyph {
    float x = 0, y = 0, w = 0, h = 0;
};

// What a texture line of a ".font" file resolves to: the factors that turn
// texture pixels into texture coordinates and the picture's size, which
// bounds the glyph rectangles.
struct TableFontTexture {
    float scaleU = 0;
    float scaleV = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

struct TableFontFile {
    float characterHeight = 0;
    std::array<TableFontGlyph, 256> table{};
    // The codes some line gave a glyph.
    std::bitset<256> present;
    TableFontTexture texture;
    bool hasTexture = false;
};

// Loads the texture a "Texture" line names; false when it does not load.
using TableFontTextureLoader = std::function<bool(const std::string& name, TableFontTexture& out)>;

// Reads a ".font" file: false (the file fails whole) for a "Version" other
// than 1, a glyph line before any texture, a texture that does not load, or
// no texture at all. Tokens are cut at 255 characters, codes above 255 are
// passed over, and rectangles are kept inside the picture.
bool readTableFont(std::string_view text, TableFontFile& out, const TableFontTextureLoader& loadTexture);

class TableMenuFont : public MenuFont {
public:
    TableMenuFont(std::string name, std::unique_ptr<MenuTexture> texture, const TableFontFile& file);
    ~TableMenuFont() override;

    bool drawGlyph(int code, const lumo::Quad& quad) override;
    float getHeight() override { return m_characterHeight; }
    bool getGlyphMetrics(int code, lumo::GlyphMetrics* out) override;
    float getKerning(int, int) override { return 0.0f; }

    MenuTexture* getTexture() const { return m_texture.get(); }

private:
    // The entry of the code, null for a code no line gave a glyph.
    const TableFontGlyph* entry(int code) const;

    std::unique_ptr<MenuTexture> m_texture;
    float m_characterHeight;
    std::array<TableFontGlyph, 256> m_table;
    std::bitset<256> m_present;
    // Turns widths in texture coordinates back into pixels.
    float m_scaleU;
};

// A new font of the name (found in Font/<language>/, else Font/), or null:
// no such file, an extension other than "dif" or "font" (any case), or a
// file or texture that does not load. The caller owns it.
MenuFont* loadMenuFont(const std::string& name);

} // namespace tovi::kov2::menu
