// Text layout of the styles: wrapping, line ends, alignment, sizes, row
// distances, pixel snapping with ".dif" fonts and the text entry points.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/Effect.h"
#include "TwLumo/Style.h"
#include "TwLumo/TextData.h"
#include "TwLumo/TwText.h"

namespace lumotest {

// A recording System whose fonts named "*.dif" snap at `scale` and that
// refuses every glyph after the first `accepted`.
class TextSystem : public halvo::test::RecordingLumoSystem {
public:
    using RecordingLumoSystem::RecordingLumoSystem;
    // Answers the same for any font. Choosing which fonts snap is left to the style, so
    // "Menu.font" keeps a scale of 1 even while this returns 1.28.
    float getFontScale(MenuFont*) override { return scale; }
    bool drawGlyph(int code, MenuFont* font, Quad* quad) override
    {
        // Counted before the check, so the refused attempt counts as well. With two accepted, a
        // style that stops at the first refusal ends at 3. The count runs on across draws until a
        // test resets it.
        ++attempts;
        return attempts <= accepted && RecordingLumoSystem::drawGlyph(code, font, quad);
    }
    float scale = 1.0f;
    int accepted = 1 << 30;
    int attempts = 0;
};

class LumoStyles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before init and compared after shutdown, so objects that the System creates for
        // itself have to be gone as well.
        baseline = ClassDescriptor::totalInstanceCount();
        system.init();
    }
    void TearDown() override
    {
        system.shutdown();
        EXPECT_EQ(ClassDescriptor::totalInstanceCount(), baseline);
    }
    // "code x,y" for each glyph drawn, space separated.
    std::string glyphs() const
    {
        std::string out;
        for (const auto& d : system.draws) {
            char one[64];
            // %g drops trailing zeros, so 10 prints as "10" and 22.5 as "22.5". A drawn space
            // prints as a blank, which is why some expected texts have two blanks in a row: the
            // separator and the glyph.
            std::snprintf(one, sizeof(one), "%s%c%g,%g", out.empty() ? "" : " ", static_cast<char>(d.glyph), d.rect.x,
                          d.rect.y);
            out += one;
        }
        return out;
    }
    void drawWith(Style* style, const char* text, const Rect& area)
    {
        // Clears the recorded draws but not the log, so messages add up over a whole test.
        system.draws.clear();
        EffectLink root;
        drawStyledString(&system, style, &area, nullptr, &root, text);
    }

    // Declared before the System, which is constructed from its path; members are constructed in
    // the order of their declaration.
    Folder folder;
    TextSystem system{folder.path()};
    int baseline = 0;
};

// S has to be named at the call, since it can't be deduced from the lambda. That lets `set` reach
// fields that only the derived style has, while the tables can hold any style as a Style.
template <class S>
std::unique_ptr<Style> styleOf(MenuFont* font, std::function<void(S*)> set = nullptr)
{
    auto style = std::make_unique<S>();
    style->setFont(font);
    if (set)
        set(style.get());
    return style;
}

TEST_F(LumoStyles, StylesPlaceGlyphs)
{
    MenuFont* font = system.getFont("Test.font");
    auto size2 = [](SizeStyle* s) { s->sizeConstant = 2.0f; };
    // Returns a setter for one distance. The distance is captured by value because the setter is
    // used after this call has returned.
    auto rows = [](float distance) { return [distance](RowDistanceStyle* s) { s->rowDistance = distance; }; };
    struct Case {
        const char* what;
        std::unique_ptr<Style> style;
        // The plain style tests the edge after drawing: at width 20 the third glyph covers 16 to
        // 24, is drawn, and then the line wraps. Right aligned text is drawn from its last
        // character to its first, which is why "12:30" begins with 0 at 290.
        const char* text;
        Rect area;
        // In order: space before the glyph, width, space after it, height, and how far it is
        // raised. With {2, 8, 1, 10, 3} in an area at 5,5 the glyph lands at 5 + 2 = 7 and 5 + 10
        // - 3 = 12. The first line sits one height below the area's top.
        GlyphMetrics metrics;
        // Centring 10 glyphs of 10 in 300 starts at (300 - 100) / 2 = 100. With a row distance of
        // 5 the second line is at 10 + 5 = 15, as the distance replaces the line height. The dots
        // of the single line size follow the three glyphs that fill width 24, so they lie beyond
        // the right edge.
        const char* expected;
    } cases[] = {
        {"CR LF returns to the left edge", styleOf<Style>(font), "AB\r\nC", Rect(0, 0, 300, 100), {0, 8, 0, 10, 0},
         "A0,10 B8,10 C0,20"},
        {"a lone LF goes on at the pen", styleOf<Style>(font), "AB\nC", Rect(0, 0, 300, 100), {0, 8, 0, 10, 0},
         "A0,10 B8,10 C16,20"},
        {"wraps after the glyph reaching the edge", styleOf<Style>(font), "ABCD", Rect(0, 0, 20, 100),
         {0, 8, 0, 10, 0}, "A0,10 B8,10 C16,10 D0,20"},
        {"stops below a one-line area", styleOf<Style>(font), "ABCD", Rect(0, 0, 20, 10), {0, 8, 0, 10, 0},
         "A0,10 B8,10 C16,10"},
        {"glyphs sit yOffset above the pen", styleOf<Style>(font), "A", Rect(5, 5, 100, 100), {2, 8, 1, 10, 3},
         "A7,12"},
        {"a centred line of width 100 in 300", styleOf<CenterAlignedStyle>(font), "ABCDEFGHIJ", Rect(0, 0, 300, 40),
         {0, 10, 0, 10, 0}, "A100,10 B110,10 C120,10 D130,10 E140,10 F150,10 G160,10 H170,10 I180,10 J190,10"},
        {"centred lines split at LF", styleOf<CenterAlignedStyle>(font), "AB\nC", Rect(0, 0, 40, 40),
         {0, 10, 0, 10, 0}, "A10,10 B20,10 C15,20"},
        {"right aligned ends at the right edge", styleOf<RightAlignedStyle>(font), "12:30", Rect(0, 0, 300, 40),
         {0, 10, 0, 10, 0}, "0290,10 3280,10 :270,10 2260,10 1250,10"},
        {"right aligned CR starts over at the right edge", styleOf<RightAlignedStyle>(font), "AB\rCD",
         Rect(0, 0, 300, 40), {0, 10, 0, 10, 0}, "D290,10 C280,10 B290,10 A280,10"},
        {"size 2 doubles glyphs, advances and the baseline", styleOf<SizeStyle>(font, size2), "AB",
         Rect(0, 0, 300, 40), {0, 8, 0, 10, 0}, "A0,20 B16,20"},
        {"single line size: three glyphs, then dots", styleOf<SingleLineSizeStyle>(font), "ABCDE", Rect(0, 0, 24, 40),
         {0, 8, 0, 10, 0}, "A0,10 B8,10 C16,10 .24,10 .32,10 .40,10"},
        {"single line size: a text that fits has no dots", styleOf<SingleLineSizeStyle>(font), "AB",
         Rect(0, 0, 100, 40), {0, 8, 0, 10, 0}, "A0,10 B8,10"},
        {"row distance 0 keeps the baseline", styleOf<RowDistanceStyle>(font, rows(0)), "AB\nC", Rect(0, 0, 300, 100),
         {0, 8, 0, 10, 0}, "A0,10 B8,10 C16,10"},
        {"row distance: CR LF to the left, one row down", styleOf<RowDistanceStyle>(font, rows(5)), "AB\r\nC",
         Rect(0, 0, 300, 100), {0, 8, 0, 10, 0}, "A0,10 B8,10 C0,15"},
        {"row distance: a low area still draws its first line", styleOf<RowDistanceStyle>(font, rows(5)), "AB",
         Rect(0, 0, 300, 4), {0, 8, 0, 10, 0}, "A0,10 B8,10"},
        {"single line: LF draws as a space, CR is skipped", styleOf<SingleLineStyle>(font), "A\r\nB",
         Rect(0, 0, 300, 40), {0, 8, 0, 10, 0}, "A0,10  8,10 B16,10"},
    };
    for (Case& c : cases) {
        // Set for each row before drawing, since the System keeps the metrics of the row before.
        system.glyphMetrics = c.metrics;
        drawWith(c.style.get(), c.text, c.area);
        EXPECT_EQ(glyphs(), c.expected) << c.what;
    }
    // The log holds the messages of all sixteen draws, so a count of 1 means that the message came
    // from one row alone.
    EXPECT_EQ(system.loggedCount("Lumo: Error: RZ: Who/Where/Why uses this??"), 1) << "logged on each draw";
}

// The game's styles wrap at words with their own line steps; no glyph
// crosses the right edge, and a word too long for a line breaks before it.
TEST_F(LumoStyles, GameStylesWrapAtWordsWithinTheirArea)
{
    // The rows share one set of metrics: glyphs 8 wide and 10 high. A step of 1.5 lines is
    // therefore 15, giving baselines 10, 25 and 40, and a step of 1.25 lines is 12.5.
    MenuFont* font = system.getFont("Test.font");
    system.glyphMetrics = {0, 8, 0, 10, 0};
    struct Case {
        const char* what;
        std::unique_ptr<Style> style;
        // The blank belongs to the word after it. In "AB CD" the second word needs 24 from x 16
        // and ends at 40: it stays at width 40, and at width 36 it moves down and its blank is not
        // drawn.
        const char* text;
        Rect area;
        // Centring works on each line's own width: in 40, "A" starts at (40 - 8) / 2 = 16 and "BC"
        // at (40 - 16) / 2 = 12. An area 30 high takes the baselines 10 and 25 but not 40, so "EF"
        // is dropped.
        const char* expected;
    } cases[] = {
        {"a word that fits only without its space moves whole", styleOf<TwStyle>(font), "AB CD", Rect(0, 0, 36, 100),
         "A0,10 B8,10 C0,25 D8,25"},
        {"a word and its space that fit stay", styleOf<TwStyle>(font), "AB CD", Rect(0, 0, 40, 100),
         "A0,10 B8,10  16,10 C24,10 D32,10"},
        {"a long word breaks before the glyph crossing the edge", styleOf<TwStyle>(font), "ABCDEF",
         Rect(0, 0, 20, 100), "A0,10 B8,10 C0,25 D8,25 E0,40 F8,40"},
        {"the bottom ends the text", styleOf<TwStyle>(font), "ABCDEF", Rect(0, 0, 20, 30),
         "A0,10 B8,10 C0,25 D8,25"},
        {"line feeds step 1.5 lines", styleOf<TwStyle>(font), "A\nB", Rect(0, 0, 100, 100), "A0,10 B0,25"},
        {"the second style steps 1.25 lines", styleOf<TwStyle2>(font), "A\nB", Rect(0, 0, 100, 100), "A0,10 B0,22.5"},
        {"centred lines, each on its own", styleOf<TwCenterStyle>(font), "A\nBC", Rect(0, 0, 40, 100),
         "A16,10 B12,25 C20,25"},
        {"centred words wrap", styleOf<TwCenterStyle>(font), "AB CD", Rect(0, 0, 36, 100), "A10,10 B18,10 C10,25 D18,25"},
    };
    for (Case& c : cases) {
        drawWith(c.style.get(), c.text, c.area);
        EXPECT_EQ(glyphs(), c.expected) << c.what;
    }
}

TEST_F(LumoStyles, DifFontsSnapToThePixelGrid)
{
    system.scale = 1.28f; // a screen 1024 wide
    struct Case {
        const char* font;
        float x;
        float expected;
    } cases[] = {
        {"Menu.dif", 10.2f, 10.15625f}, // round(13.056) / 1.28
        {"Menu.dif", 10.0f, 10.15625f}, // 12.8 rounds up to 13
        {"Menu.font", 10.2f, 10.2f},    // not a ".dif" font: no snapping
    };
    for (const Case& c : cases) {
        // Gets its font through the constructor, where the other tables use setFont; the scale has
        // to be right by this way too.
        Style style("Snap", system.getFont(c.font));
        drawWith(&style, "A", Rect(c.x, 0, 100, 100));
        ASSERT_EQ(system.draws.size(), 1u) << c.font;
        // Snapping scales up to pixels, rounds, and scales back, so a glyph moves by at most half
        // a pixel, here 0.5 / 1.28 units.
        EXPECT_FLOAT_EQ(system.draws[0].rect.x, c.expected) << c.font << " " << c.x;
        EXPECT_FLOAT_EQ(style.getScale(), std::string(c.font).find(".dif") != std::string::npos ? 1.28f : 1.0f);
    }
}

TEST_F(LumoStyles, RefusedGlyphEndsTheText)
{
    MenuFont* font = system.getFont("Test.font");
    std::unique_ptr<Style> styles[] = {styleOf<Style>(font), styleOf<SingleLineStyle>(font),
                                       styleOf<CenterAlignedStyle>(font), styleOf<RightAlignedStyle>(font),
                                       styleOf<SizeStyle>(font), styleOf<SingleLineSizeStyle>(font),
                                       styleOf<RowDistanceStyle>(font)};
    // The text has six characters, so a style that skipped the refused glyph and went on would
    // make more than three attempts. Right aligned text starts from its other end but comes to the
    // same count.
    for (auto& style : styles) {
        system.attempts = 0;
        system.accepted = 2;
        drawWith(style.get(), "ABCDEF", Rect(0, 0, 300, 100));
        EXPECT_EQ(system.attempts, 3) << style->getClassDescriptor()->getShortName();
    }
}

TEST_F(LumoStyles, EntryPointsAndTheSystemStyle)
{
    StringData text("Text", "Hi");
    TextNode node;
    node.string = &text;
    Rect area(0, 0, 300, 100);
    EffectLink root;
    node.draw(&system, system.getRootState(), &area, nullptr, &root);
    ASSERT_EQ(system.draws.size(), 2u) << "a text node without a style draws in the System's style";
    EXPECT_EQ(system.draws[0].glyph, 'H');
    EXPECT_EQ(system.draws[0].font, "") << "the System's style has no font";

    Style style("Wide", system.getFont("Test.font"));
    std::string longText(300, 'x');
    system.draws.clear();
    drawStyledFormat(&system, &style, &area, nullptr, &root, "%s", longText.c_str());
    EXPECT_EQ(system.draws.size(), 255u) << "a formatted text is cut at 255 characters";
    system.draws.clear();
    // The wide format gives "1-2", three glyphs with the dash in the middle.
    drawStyledWformat(&system, &style, &area, nullptr, &root, u"%d-%d", 1, 2);
    ASSERT_EQ(system.draws.size(), 3u);
    EXPECT_EQ(system.draws[1].glyph, '-');
    system.draws.clear();
    // A null text and a null format are both accepted and draw nothing.
    drawStyledString(&system, &style, &area, nullptr, &root, nullptr);
    drawStyledFormat(&system, &style, &area, nullptr, &root, nullptr);
    EXPECT_TRUE(system.draws.empty());

    // A glyph now measures 1 + 8 + 1 = 10, so "abc" is 30 and "Hi" is 20. The spaces on both sides
    // count, also at the ends of the text. Null data measures 0.
    system.glyphMetrics = {1, 8, 1, 10, 0};
    EXPECT_EQ(style.measureString(&system, "abc"), 30);
    EXPECT_EQ(style.measureDataAt(&system, &text, 0), 20);
    EXPECT_EQ(style.measureDataAt(&system, nullptr, 0), 0);
}

} // namespace lumotest
