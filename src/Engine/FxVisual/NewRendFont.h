/*
 * The renderer's bitmap font ("tovi.kov2.fx.Font.NewRend"): a glyph texture,
 * a font description file that says where each glyph lies in it, and one
 * draw of pre-transformed quads per line of text. All fonts share one
 * dynamic vertex block of 6144 vertices (1024 glyphs); a longer text is
 * drawn in pieces of 1024 characters.
 *
 * The description file is text, one value a line:
 *
 *     Texture = font/Halvo.tga
 *     TextureWidth = 256
 *     TextureHeight = 128
 *     BetweenWidth = 1
 *     SpaceWidth = 4
 *     Height = 12
 *     AlphaTest = 1
 *     AlphaBlend = 0
 *     <any text>
 *     A 10 20 17          <- character, left x, top y, right x (inclusive), in texels
 *
 * parseFontDescription reads it without touching the renderer, so that a
 * file can be checked (and fuzzed) on its own.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/FxVisual/IFont.h"

namespace tovi::kov2::rend {
class ITexture2D;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::fx {

struct FontGlyph {
    float u = 0.0f;
    float v = 0.0f;
    float width = 0.0f;
};

struct FontDescription {
    std::string texture;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t betweenWidth = 0;
    int32_t spaceWidth = 0;
    int32_t height = 0;
    bool alphaTest = false;
    bool alphaBlend = false;
    std::array<FontGlyph, 256> glyphs{};
};

// A pre-transformed vertex of the font's block (format c_fontVertexFormat).
struct FontVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// Transformed position, diffuse colour, one pair of texture coordinates.
constexpr uint32_t c_fontVertexFormat = 0x444;
constexpr uint32_t c_fontBlockVertices = 6144;
constexpr uint32_t c_fontGlyphsPerDraw = c_fontBlockVertices / 6;
// The largest texture side and line metric a description may give.
constexpr int32_t c_fontMaxTexels = 4096;
// Font descriptions are a few kilobytes; anything past this is not one.
constexpr uint32_t c_fontMaxFileBytes = 1u << 20;

// False, with the reason in why, when the text is not a font description:
// a header line missing or not of its form, a number out of range, or a
// glyph that lies past the texture. Glyph lines end at the first line that
// is empty or not a character and three numbers.
bool parseFontDescription(std::string_view text, FontDescription& description, std::string& why);

class NewRendFont final : public IFont {
public:
    static constexpr uint32_t c_classId = c_classIdFont;
    static constexpr const char* c_classIdentifier = "tovi.kov2.fx.Font.NewRend";

    NewRendFont();
    NewRendFont(const NewRendFont&) = delete;
    NewRendFont& operator=(const NewRendFont&) = delete;

    int addRef() override { return ++m_refCount; }
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    bool load(const std::string& fileName) override;
    void draw(float x, float y, const std::string& text) override;
    int32_t getHeight() override { return m_description.height; }
    int32_t getCharWidth(char c) override;
    int32_t getTextWidth(const std::string& text) override;
    void setScale(float x, float y) override
    {
        m_scaleX = x;
        m_scaleY = y;
    }
    void getScale(float& x, float& y) override
    {
        x = m_scaleX;
        y = m_scaleY;
    }
    void setColor(uint32_t colour) override { m_colour = colour; }
    uint32_t getColor() override { return m_colour; }

    // Loads a description from text already read (the texture as load does).
    bool loadDescription(const std::string& fileName, std::string_view text);
    const FontDescription& getDescription() const { return m_description; }
    rend::ITexture2D* getTexture() const { return m_texture; }
    // The block all fonts share; null before the first font or without a renderer.
    static rend::VertexBlock* getSharedBlock();

private:
    ~NewRendFont();
    // Writes and draws up to c_fontGlyphsPerDraw characters; the pen moves on.
    void drawPiece(float& penX, float y, std::string_view piece);
    void setDrawStates();

    int m_refCount = 1;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_depth = 0.0f;
    uint32_t m_colour = 0xFF000000u;
    FontDescription m_description;
    rend::ITexture2D* m_texture = nullptr;
    bool m_holdsBlock = false;
};

} // namespace tovi::kov2::fx
