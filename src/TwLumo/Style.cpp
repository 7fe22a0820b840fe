/*
 * Turns text into glyph boxes by walking a pen over the characters and sends each box through the
 * effect chain. The drawStyled functions wrap plain strings in a Data view, pick the style and
 * call its drawText; the styles differ in how the pen moves and when a line ends. Characters are
 * fetched by index until getCharAt gives 0. Layouts that snap must call updateScale first, since
 * the box helper reads the scale stored in the style. A refused glyph stops the layout with false,
 * an answer the entry points drop.
 */
#include "TwLumo/Style.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Style, Object, "tovi::lumo::Style")
LUMO_DEFINE_CLASS(SingleLineStyle, Style, "tovi::lumo::SingleLineStyle")
LUMO_DEFINE_CLASS(CenterAlignedStyle, Style, "tovi::lumo::CenterAlignedStyle")
LUMO_DEFINE_CLASS(RightAlignedStyle, Style, "tovi::lumo::RightAlignedStyle")
LUMO_DEFINE_CLASS(SizeStyle, Style, "tovi::lumo::SizeStyle")
LUMO_DEFINE_CLASS(SingleLineSizeStyle, SizeStyle, "tovi::lumo::SingleLineSizeStyle")
LUMO_DEFINE_CLASS(RowDistanceStyle, Style, "tovi::lumo::RowDistanceStyle")

namespace {

constexpr int c_carriageReturn = 13;
constexpr int c_lineFeed = 10;

// Halves round up, as the pixel grid wants.
float roundHalfUp(float v) { return std::floor(v + 0.5f); }

float fontHeight(System* system, MenuFont* font) { return system != nullptr ? system->getFontHeight(font) : 0.0f; }

} // namespace

bool Style::streamFields(System* system, FieldStream* stream)
{
    return Object::streamFields(system, stream) && stream->font(system, &m_font, "Font handle");
}

GlyphMetrics Style::metricsOf(System* system, int code) const { return glyphMetrics(system, code, m_font); }

bool Style::drawGlyph(System* system, int code, int position, const Rect& box, Rect* clip, EffectLink* effects) const
{
    Quad quad(box, clip);
    return drawGlyphThroughEffects(effects, system, code, m_font, position, &quad);
}

float Style::measureChar(System* system, int code) { return glyphAdvance(metricsOf(system, code)); }

// Line feeds and carriage returns are measured like other characters, and a text of several lines
// gives the sum of its lines, not the widest one.
float Style::measureDataAt(System* system, Data* text, int index)
{
    float width = 0;
    if (text == nullptr)
        return 0;
    for (int i = 0;; ++i) {
        int c = text->getCharAt(system, index, i);
        if (c == 0)
            return width;
        width += measureChar(system, c);
    }
}

float Style::measureString(System* system, const char* text)
{
    float width = 0;
    // The cast keeps bytes from 128 up from becoming negative codes where char is signed: byte
    // 0xE9 is looked up as 233, not -23.
    for (; text != nullptr && *text != 0; ++text)
        width += measureChar(system, static_cast<unsigned char>(*text));
    return width;
}

void Style::updateScale(System* system)
{
    // A name that is not null implies a System and a font, which the next line relies on when it
    // asks for the scale. The ".dif" may stand anywhere in the name.
    const char* name = system != nullptr && m_font != nullptr ? system->getFontName(m_font) : nullptr;
    m_scale = name != nullptr && std::strstr(name, ".dif") != nullptr ? system->getFontScale(m_font) : 1.0f;
    // A scale of a broken font must not make positions NaN.
    if (!std::isfinite(m_scale) || m_scale <= 0)
        m_scale = 1.0f;
    // Kept in step with m_scale, because snapping multiplies by one and then by the other; the
    // check above rules out a division by 0.
    m_inverseScale = 1.0f / m_scale;
}

void Style::snapToPixels(float out[2], const GlyphMetrics* metrics, float* x, float* y) const
{
    // At scale 2 a pen at (10.3, 20.2) snaps to (10.5, 20), and a yOffset of 7 then puts the
    // glyph's top at 13. The offset comes off after rounding, so the glyphs of a line share one
    // snapped baseline. The snapped x goes back to the caller and the pen advances from it; y is
    // not written back, so the baseline does not drift.
    if (m_scale != 1.0f) {
        *x = roundHalfUp(*x * m_scale) * m_inverseScale;
        out[0] = *x;
        out[1] = roundHalfUp(*y * m_scale) * m_inverseScale - metrics->yOffset;
    } else {
        out[0] = *x;
        out[1] = *y - metrics->yOffset;
    }
}

Rect Style::glyphBox(const GlyphMetrics& metrics, float* x, float* y, float z) const
{
    float at[2];
    snapToPixels(at, &metrics, x, y);
    return Rect(at[0], at[1], metrics.width, metrics.height, z);
}

void Style::snapToPixelsInt(System*, const GlyphMetrics* metrics, int* x, int* y) const
{
    // The integers receive the glyph's corner, not the pen: y comes back with the glyph's yOffset
    // already taken off.
    float fx = static_cast<float>(*x);
    float fy = static_cast<float>(*y);
    float out[2];
    snapToPixels(out, metrics, &fx, &fy);
    *x = truncateToInt(out[0]);
    *y = truncateToInt(out[1]);
}

bool Style::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects)
{
    // Must come before wrapText, whose glyph boxes use the scale set here. Passing the font's
    // height makes a line feed step as far as a wrap.
    updateScale(system);
    return wrapText(system, text, index, area, clip, effects, fontHeight(system, m_font));
}

bool Style::wrapText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects,
                     float lineFeedStep)
{
    if (text == nullptr)
        return true;
    float h = fontHeight(system, m_font);
    float x = area->x;
    // y is the baseline, one font height below the top. The bottom is tested only after a step
    // down, so the first line is drawn even in an area lower than the font. With height 12 in an
    // area 30 high, baselines 12 and 24 are used and 36 stops the layout.
    float y = area->y + h;
    float bottom = area->y + area->h;
    float right = area->x + area->w;
    for (int i = 0;; ++i) {
        int c = text->getCharAt(system, index, i);
        if (c == 0)
            return true;
        // A carriage return moves only x and a line feed only y, so a line feed alone goes on one
        // line lower at the current x.
        if (c == c_carriageReturn) {
            x = area->x;
            continue;
        }
        if (c == c_lineFeed) {
            y += lineFeedStep;
        } else {
            GlyphMetrics m = metricsOf(system, c);
            // The space before the glyph is added first, since glyphBox replaces x with its
            // snapped value and the advance continues from there. The index handed to the effects
            // counts control characters too.
            x += m.before;
            if (!drawGlyph(system, c, i, glyphBox(m, &x, &y, area->z), clip, effects))
                return false;
            x += m.width + m.after;
            // The glyph that crosses the edge is already drawn. In a width of 100 with advances of
            // 30, glyphs start at 0, 30, 60 and 90; the pen is then at 120 and the fifth starts
            // the next line.
            if (x < right)
                continue;
            x = area->x;
            y += h;
        }
        if (y >= bottom)
            return true;
    }
}

bool SingleLineStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects)
{
    // Logged on every call: finding its users is the point.
    if (system != nullptr)
        system->log("Lumo: Error: RZ: Who/Where/Why uses this??\r\n");
    if (text == nullptr)
        return true;
    float h = fontHeight(system, m_font);
    float x = area->x;
    float y = area->y + h;
    for (int i = 0;; ++i) {
        int c = text->getCharAt(system, index, i);
        if (c == 0)
            return true;
        if (c == c_carriageReturn)
            continue;
        // The feed takes the advance of a space and is drawn through the effects like one.
        if (c == c_lineFeed)
            c = ' ';
        GlyphMetrics m = metricsOf(system, c);
        // The box is built from the bare pen position, so this layout needs no updateScale.
        if (!drawGlyph(system, c, i, Rect(x + m.before, y - m.yOffset, m.width, m.height, area->z), clip, effects))
            return false;
        x += glyphAdvance(m);
        // Text that reaches the right edge goes on one font height lower, until a baseline meets
        // the bottom.
        if (x >= area->x + area->w) {
            x = area->x;
            y += h;
            if (y >= area->y + area->h)
                return true;
        }
    }
}

bool CenterAlignedStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip,
                                  EffectLink* effects)
{
    if (text == nullptr)
        return true;
    updateScale(system);
    float h = fontHeight(system, m_font);
    float y = area->y + h;
    // Each round handles one line: the first inner loop finds its end and its width, the second
    // draws it. Nothing tests the bottom, so lines continue below the area until the text ends.
    for (int start = 0;;) {
        float width = 0;
        int end = start;
        for (int c; (c = text->getCharAt(system, index, end)) != 0 && c != c_lineFeed; ++end)
            if (c != c_carriageReturn)
                width += measureChar(system, c);
        // A line wider than the area sticks out equally on both sides: width 140 in an area of 100
        // at x 0 starts at -20.
        float x = area->x + (area->w - width) / 2;
        for (int i = start; i < end; ++i) {
            int c = text->getCharAt(system, index, i);
            if (c == c_carriageReturn)
                continue;
            GlyphMetrics m = metricsOf(system, c);
            x += m.before;
            if (!drawGlyph(system, c, i, glyphBox(m, &x, &y, area->z), clip, effects))
                return false;
            x += m.width + m.after;
        }
        y += h;
        // end rests on a line feed or on the closing 0. An empty line draws nothing but has still
        // moved y down.
        if (text->getCharAt(system, index, end) == 0)
            return true;
        start = end + 1;
    }
}

bool RightAlignedStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip,
                                 EffectLink* effects)
{
    if (text == nullptr)
        return true;
    updateScale(system);
    float h = fontHeight(system, m_font);
    float right = area->x + area->w;
    float bottom = area->y + area->h;
    float x = right;
    float y = area->y + h;
    // The layout runs backward, so it needs the length first, and the closing 0 is the one sign of
    // the end.
    int length = 0;
    while (text->getCharAt(system, index, length) != 0)
        ++length;
    for (int i = length - 1; i >= 0; --i) {
        int c = text->getCharAt(system, index, i);
        // Read backward, a carriage return and line feed pair shows its line feed first. That one
        // steps down; the carriage return then only sets x to the right edge again, so the pair
        // counts as one line.
        if (c == c_carriageReturn) {
            x = right;
            continue;
        }
        if (c != c_lineFeed) {
            GlyphMetrics m = metricsOf(system, c);
            // The advance is undone in mirror order. From a pen at 100, a glyph with before 1,
            // width 8 and after 2 gets its box at 90 and leaves the pen at 89, apart from
            // snapping. A glyph that crosses the left edge is drawn before the line changes.
            x -= m.width + m.after;
            if (!drawGlyph(system, c, i, glyphBox(m, &x, &y, area->z), clip, effects))
                return false;
            x -= m.before;
            if (x >= area->x)
                continue;
        }
        x = right;
        y += h;
        if (y >= bottom)
            return true;
    }
    // Reached when the text is empty or its first character is placed before the bottom is met.
    return true;
}

bool SizeStyle::streamFields(System* system, FieldStream* stream)
{
    // The base class's fields come first, and a failure there leaves the own field unstreamed.
    return Style::streamFields(system, stream) && stream->float_(&sizeConstant, "Size constant");
}

bool SizeStyle::drawScaled(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects,
                           float* pen, float baseline, bool* atEdge, int* lastPosition)
{
    float s = sizeConstant;
    float right = area->x + area->w;
    *atEdge = false;
    for (int i = 0;; ++i) {
        int c = text->getCharAt(system, index, i);
        if (c == 0)
            return true;
        // Carriage returns and line feeds get no special treatment here; they are looked up and
        // drawn like other characters.
        GlyphMetrics m = metricsOf(system, c);
        // All metrics are scaled, the pen is not: at scale 2 a pen at 10 with before 1, width 8
        // and after 1 gives a box at 12, 16 wide, and leaves the pen at 30.
        float x = *pen + s * m.before;
        if (!drawGlyph(system, c, i, Rect(x, baseline - s * m.yOffset, s * m.width, s * m.height, area->z), clip,
                       effects))
            return false;
        *pen = x + s * m.width + s * m.after;
        *lastPosition = i;
        // Does not look whether characters remain, so a text that ends exactly at the edge also
        // counts as having reached it.
        if (*pen >= right) {
            *atEdge = true;
            return true;
        }
    }
}

bool SizeStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects)
{
    if (text == nullptr)
        return true;
    float pen = area->x;
    bool atEdge = false;
    int last = 0;
    // The edge flag and last index are required by drawScaled but not used here: the text simply
    // stops at the edge.
    return drawScaled(system, text, index, area, clip, effects, &pen, area->y + sizeConstant * fontHeight(system, m_font),
                      &atEdge, &last);
}

bool SingleLineSizeStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip,
                                   EffectLink* effects)
{
    if (text == nullptr)
        return true;
    float s = sizeConstant;
    float baseline = area->y + s * fontHeight(system, m_font);
    float pen = area->x;
    bool atEdge = false;
    int last = 0;
    if (!drawScaled(system, text, index, area, clip, effects, &pen, baseline, &atEdge, &last))
        return false;
    if (!atEdge)
        return true;
    // The dots start where the last glyph left the pen, which is at or past the right edge, so
    // they stand outside the area. The effects get the index of the last drawn character for all
    // three.
    GlyphMetrics m = metricsOf(system, '.');
    for (int dot = 0; dot < 3; ++dot) {
        float x = pen + s * m.before;
        if (!drawGlyph(system, '.', last, Rect(x, baseline - s * m.yOffset, s * m.width, s * m.height, area->z), clip,
                       effects))
            return false;
        pen = x + s * m.width + s * m.after;
    }
    return true;
}

bool RowDistanceStyle::streamFields(System* system, FieldStream* stream)
{
    return Style::streamFields(system, stream) && stream->float_(&rowDistance, "Row distance");
}

bool RowDistanceStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip,
                                EffectLink* effects)
{
    // Unscaled glyphs: nothing snaps.
    m_scale = m_inverseScale = 1.0f;
    // With font height 12 and row distance 20, a line feed takes the baseline from 12 to 32, while
    // a wrap at the edge takes it to 24.
    return wrapText(system, text, index, area, clip, effects, rowDistance);
}

// The entry points

namespace {

Style* styleOrSystem(System* system, Style* style)
{
    // May still be null, when there is no System or it has no style yet; the caller tests for
    // that.
    return style != nullptr ? style : (system != nullptr ? system->getSystemStyle() : nullptr);
}

constexpr int c_formatRoom = 256;

} // namespace

void drawStyledData(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, Data* text, int index)
{
    Style* used = styleOrSystem(system, style);
    if (text != nullptr && used != nullptr)
        used->drawText(system, text, index, area, clip, link);
}

void drawStyledString(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, const char* text)
{
    if (text == nullptr)
        return;
    // The view lives on the stack for this one draw, so a style must not keep the Data pointer
    // after drawText.
    TextViewData view(text);
    drawStyledData(system, style, area, clip, link, &view, 0);
}

void drawStyledFormat(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, const char* format, ...)
{
    if (format == nullptr)
        return;
    char buffer[c_formatRoom];
    va_list args;
    va_start(args, format);
    // Cuts and terminates by itself: of a 300 character result the first 255 are drawn.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    drawStyledString(system, style, area, clip, link, buffer);
}

void drawStyledWstring(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, const wchar16* text)
{
    if (text == nullptr)
        return;
    WtextViewData view(text);
    drawStyledData(system, style, area, clip, link, &view, 0);
}

void drawStyledWformat(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link,
                       const wchar16* format, ...)
{
    if (format == nullptr)
        return;
    // The host's wide characters are 32 bits: the format and the result
    // cross over unit by unit.
    wchar_t hostFormat[c_formatRoom];
    int n = 0;
    // Leaves room for the closing 0, so at most 255 units of the format are used.
    for (; n < c_formatRoom - 1 && format[n] != 0; ++n)
        hostFormat[n] = static_cast<wchar_t>(format[n]);
    hostFormat[n] = 0;
    // Zero filled, so that the buffer holds an ended text even if the formatting fails before it
    // writes anything.
    wchar_t hostText[c_formatRoom] = {};
    va_list args;
    va_start(args, format);
    if (std::vswprintf(hostText, c_formatRoom, hostFormat, args) < 0)
        hostText[c_formatRoom - 1] = 0; // too long: what fit stays, cut at the end
    va_end(args);
    wchar16 text[c_formatRoom];
    int i = 0;
    for (; i < c_formatRoom - 1 && hostText[i] != 0; ++i)
        text[i] = static_cast<wchar16>(hostText[i]);
    text[i] = 0;
    drawStyledWstring(system, style, area, clip, link, text);
}

} // namespace tovi::lumo
