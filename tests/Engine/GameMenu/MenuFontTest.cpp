// The menus' bitmap fonts: the ".dif" reader and its snapping to screen
// widths, the ".font" reader, the factory's folders and extensions, and the
// glyphs they hand to the quad batch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/FxVisual/NewRendFont.h"
#include "Engine/GameMenu/DifFont.h"
#include "Engine/GameMenu/MenuFont.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "MenuTestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::menu;
namespace lumo = tovi::lumo;

namespace {

DifFont parsed(const std::string& text)
{
    DifFont font;
    font.parse(text.data(), text.size());
    return font;
}

const char* const c_oneGlyph = "header 1 Test\n10 12.0\nglyphs 1\n65 2 7 1 3 10 20 17 32\n";

TEST(DifFontReader, ReadsItsSectionsInAnyOrder)
{
    DifFont font = parsed("kerning 2\n65 86 -1.5\n65 86 9\nglyphs 2\n65 2 7 1 3 10 20 17 32\n65 0 0 0 0 0 0 0 0\n"
                          "comment words are passed over\n"
                          "header 2\n  Outlined Name\n10 11 12.5\nheader 1 Second\n4 1\n");
    EXPECT_EQ(font.getVersion(), 1u);
    EXPECT_EQ(font.getFontName(), "Outlined NameSecond");
    EXPECT_FLOAT_EQ(font.getHeight(), 1.0f);
    // A pair and a code keep their first record.
    EXPECT_FLOAT_EQ(font.getKerning(65, 86), -1.5f);
    EXPECT_EQ(font.getKerningTable().count(65u | 86u << 16), 1u);
    EXPECT_FLOAT_EQ(font.getKerning(86, 65), 0.0f);
    const DifGlyph* a = font.findGlyph(65);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->width, 7.0f);
    EXPECT_FLOAT_EQ(a->yOffset, 3.0f);
    EXPECT_EQ(a->x1, 17);
    EXPECT_FLOAT_EQ(a->height, 12.0f);
    EXPECT_EQ(font.getResolutionIndex(), 2);
}

TEST(DifFontReader, BadInputEndsTheParse)
{
    struct Case {
        const char* what;
        std::string text;
        size_t glyphs;
        std::string name;
    } cases[] = {
        // Text where a number belongs ends the parse: the header after it is never read.
        {"a word for a number", "glyphs 2\n65 1 2 3 4 5 6 7 8\nsixty-six 1 2 3 4 5 6 7 8\nheader 1 Late\n8 8\n", 1, ""},
        {"a count beyond the data", "glyphs 4000000000\n65 1 2 3 4 5 6 7 8\n", 1, ""},
        {"a header cut short", "header 3\nName", 0, "Name"},
        {"a name past 32 characters", "header 1 " + std::string(40, 'n') + "\n9 9\n", 0, std::string(32, 'n')},
        {"no bytes", "", 0, ""},
    };
    for (const Case& c : cases) {
        DifFont font = parsed(c.text);
        EXPECT_EQ(font.getGlyphs().size(), c.glyphs) << c.what;
        EXPECT_EQ(font.getFontName(), c.name) << c.what;
        EXPECT_FLOAT_EQ(font.getScale(), 1.0f) << c.what;
    }
    // 16-bit fields keep their low bits; values that are no number count as 0.
    DifFont wide = parsed("glyphs 1\n65601 nan inf 1 -2 70000 0 10 5\n");
    const DifGlyph* g = wide.findGlyph(65);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->before, 0.0f);
    EXPECT_EQ(g->width, 0.0f);
    EXPECT_EQ(g->x0, 70000 & 0xFFFF);
    EXPECT_FLOAT_EQ(g->height, 5.0f);
}

TEST(DifFontResolution, SnapsTheMetricsToTheScreensPixels)
{
    struct Case {
        int width;
        float scale;
        float before, glyphWidth, after, yOffset, height;
    } cases[] = {
        // 1.25 x: 2.5 -> 3, 8.75 -> 9, 1.25 -> 1, 3.75 -> 4, 15 -> 15 pixels, back in 800ths.
        {1024, 1.28f, 2.34375f, 7.03125f, 0.78125f, 3.125f, 11.71875f},
        {1600, 2.0f, 2, 7, 1, 3, 12},
        {800, 1.0f, 2, 7, 1, 3, 12},
        // Widths without a place of their own count as 800.
        {1366, 1.0f, 2, 7, 1, 3, 12},
        // 0.95 x: 1.9 -> 2, 6.65 -> 7, 0.95 -> 1, 2.85 -> 3, 11.4 -> 11 pixels.
        {640, 0.8f, 2.5f, 8.75f, 1.25f, 3.75f, 13.75f},
    };
    DifFont font = parsed(c_oneGlyph);
    for (const Case& c : cases) {
        font.setResolution(c.width, false);
        const DifGlyph* g = font.findGlyph('A');
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(font.getScale(), c.scale) << c.width;
        EXPECT_FLOAT_EQ(g->before, c.before) << c.width;
        EXPECT_FLOAT_EQ(g->width, c.glyphWidth) << c.width;
        EXPECT_FLOAT_EQ(g->after, c.after) << c.width;
        EXPECT_FLOAT_EQ(g->yOffset, c.yOffset) << c.width;
        EXPECT_FLOAT_EQ(g->height, c.height) << c.width;
        // The rectangle is the file's.
        EXPECT_EQ(g->x0, 10);
        EXPECT_EQ(g->y1, 32);
    }
    // The same width again keeps the glyphs built for it unless forced:
    // a new size factor shows only after a forced rebuild.
    font.setResolution(1024, false);
    DifFontSizeFactors& factors = difFontSizeFactors();
    const float kept = factors.at1024;
    factors.at1024 = 2.0f;
    font.setResolution(1024, false);
    EXPECT_FLOAT_EQ(font.findGlyph('A')->width, 7.03125f);
    font.setResolution(1024, true);
    EXPECT_FLOAT_EQ(font.findGlyph('A')->width, 14.0f * 0.78125f);
    factors.at1024 = kept;
}

TEST(TableFontReader, ReadsKeywordsAndGlyphLines)
{
    int loads = 0;
    auto texture = [&loads](const std::string& name, TableFontTexture& out) {
        ++loads;
        EXPECT_EQ(name, "menu.tga");
        out = {1.0f / 256.0f, 1.0f / 64.0f, 200, 60};
        return true;
    };
    TableFontFile file;
    ASSERT_TRUE(readTableFont("# a comment line: Version 7 0x41 is not read\nVersion = 1\nSomething else\n"
                              "Texture menu menu.tga\nCharacterHeight = 16\n0x41 12 16 10 trailing words 0x42 1 1 1\n"
                              "0x1FF 0 0 8\n0xE9 190 50 30\n" + std::string(300, 'x') + "\n",
                              file, texture));
    EXPECT_EQ(loads, 1);
    EXPECT_FLOAT_EQ(file.characterHeight, 16.0f);
    EXPECT_TRUE(file.present.test(0x41));
    EXPECT_FALSE(file.present.test(0x42));
    EXPECT_EQ(file.present.count(), 2u);
    EXPECT_FLOAT_EQ(file.table[0x41].x, 12.0f / 256.0f);
    EXPECT_FLOAT_EQ(file.table[0x41].y, 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(file.table[0x41].w, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(file.table[0x41].h, 16.0f / 64.0f);
    // A rectangle past the 200 x 60 picture ends at its edge.
    EXPECT_FLOAT_EQ(file.table[0xE9].w, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(file.table[0xE9].h, 10.0f / 64.0f);

    struct Refused {
        const char* what;
        const char* text;
    } refused[] = {
        {"Version 2", "Texture = menu.tga\nVersion = 2\n0x41 0 0 8\n"},
        {"a glyph before the texture", "0x41 0 0 8\nTexture = menu.tga\n"},
        {"no texture", "CharacterHeight = 8\n"},
        {"a texture line without its name", "Texture ="},
    };
    for (const Refused& r : refused) {
        TableFontFile none;
        EXPECT_FALSE(readTableFont(r.text, none, texture)) << r.what;
    }
    TableFontFile missing;
    EXPECT_FALSE(readTableFont("Texture = gone.tga\n", missing,
                               [](const std::string&, TableFontTexture&) { return false; }));
}

using MenuFontFiles = menutest::MenuFixture;

// One folder each on the disk: the code's "Font/" and "font/" find it alike.
TEST_F(MenuFontFiles, TheLanguageFolderComesFirst)
{
    folder.writeFile("font/English/a.dif", c_oneGlyph);
    folder.writeFile("font/English/a.tga", menutest::targa(32, 32));
    folder.writeFile("font/b.dif", c_oneGlyph);
    folder.writeFile("font/b.tga", menutest::targa(64, 32));
    folder.writeFile("font/noext", "glyphs 0");
    struct Case {
        const char* name;
        int textureWidth; // 0: no font
    } cases[] = {{"a.dif", 32}, {"A.DIF", 32}, {"b.dif", 64}, {"noext", 0}, {"missing.dif", 0}};
    for (const Case& c : cases) {
        std::unique_ptr<MenuFont> font(loadMenuFont(c.name));
        ASSERT_EQ(font != nullptr, c.textureWidth != 0) << c.name;
        if (font == nullptr)
            continue;
        auto* dif = dynamic_cast<DifMenuFont*>(font.get());
        ASSERT_NE(dif, nullptr) << c.name;
        EXPECT_EQ(dif->getTexture()->textureWidth, c.textureWidth) << c.name;
        EXPECT_TRUE(dif->getTexture()->alphaMask) << c.name;
        EXPECT_EQ(font->getName(), c.name);
        EXPECT_NE(dif->getDif().findGlyph('A'), nullptr) << c.name;
    }
}

TEST_F(MenuFontFiles, GlyphsReachTheBatchWithTheirTextureCoordinates)
{
    folder.writeFile("font/a.dif", std::string(c_oneGlyph) + "glyphs 2\n233 0 5 0 0 40 0 300 99\n32 0 4 0 0 0 0 4 4\n");
    folder.writeFile("font/a.tga", menutest::targa(64, 32));
    std::unique_ptr<MenuFont> font(loadMenuFont("a.dif"));
    ASSERT_NE(font, nullptr);
    lumo::Quad quad(lumo::Rect(0, 0, 7, 12), nullptr);
    ASSERT_TRUE(font->drawGlyph('A', quad));
    ASSERT_EQ(batch().vertexCount, 6);
    // Corner 0 is the second batch vertex, corner 2 the fifth; a quarter
    // texel of point filtering on top.
    const BatchVertex* v = batch().getVertices();
    EXPECT_FLOAT_EQ(v[1].u, (10.0f + 0.25f) / 64.0f);
    EXPECT_FLOAT_EQ(v[1].v, (20.0f + 0.25f) / 32.0f);
    EXPECT_FLOAT_EQ(v[4].u, (17.0f + 0.25f) / 64.0f);
    // The rectangle's bottom lies past the 32 texels: it ends there.
    EXPECT_FLOAT_EQ(v[4].v, (32.0f + 0.25f) / 32.0f);
    // -23 is the byte 233; its rectangle past the picture is cut to it too.
    ASSERT_TRUE(font->drawGlyph(-23, quad));
    EXPECT_FLOAT_EQ(v[10].u, (64.0f + 0.25f) / 64.0f);
    // The space answers without drawing; a code without a glyph answers false.
    EXPECT_TRUE(font->drawGlyph(' ', quad));
    lumo::GlyphMetrics untouched{9, 9, 9, 9, 9};
    EXPECT_FALSE(font->drawGlyph('B', quad));
    EXPECT_FALSE(font->getGlyphMetrics('B', &untouched));
    EXPECT_EQ(untouched.width, 9.0f);
    EXPECT_EQ(batch().vertexCount, 12);
    batch().reset();
}

TEST_F(MenuFontFiles, TheDemosRendererFontAndMenuFontsAllLoad)
{
    menutest::writeGenerated(folder.path(), "font_files");
    // The renderer's font of the same name, a description of its own kind.
    RefPtr<fx::NewRendFont> rendererFont(new fx::NewRendFont());
    EXPECT_TRUE(rendererFont->load("font/Halvo.font"));
    EXPECT_NE(rendererFont->getTexture(), nullptr);

    std::unique_ptr<MenuFont> table(loadMenuFont("Halvo.font"));
    ASSERT_NE(dynamic_cast<TableMenuFont*>(table.get()), nullptr);
    std::unique_ptr<MenuFont> dif(loadMenuFont("Menu.dif"));
    ASSERT_NE(dynamic_cast<DifMenuFont*>(dif.get()), nullptr);
    for (MenuFont* font : {table.get(), dif.get()}) {
        EXPECT_FLOAT_EQ(font->getHeight(), 16.0f) << font->getName();
        lumo::GlyphMetrics a, lower, space;
        ASSERT_TRUE(font->getGlyphMetrics('A', &a)) << font->getName();
        ASSERT_TRUE(font->getGlyphMetrics('a', &lower)) << font->getName();
        ASSERT_TRUE(font->getGlyphMetrics(' ', &space)) << font->getName();
        EXPECT_FLOAT_EQ(a.before + a.width + a.after, 12.0f) << font->getName();
        EXPECT_FLOAT_EQ(lower.width, a.width) << font->getName();
        EXPECT_GT(space.before + space.width + space.after, 0.0f) << font->getName();
    }
    EXPECT_FLOAT_EQ(dif->getKerning('A', 'V'), -1.0f);
    // The list boxes' font: a row's text stands on the row's line, in its band.
    lumo::GlyphMetrics onLine;
    ASSERT_TRUE(dif->getGlyphMetrics('A', &onLine));
    EXPECT_FLOAT_EQ(onLine.yOffset, onLine.height);
}

} // namespace
