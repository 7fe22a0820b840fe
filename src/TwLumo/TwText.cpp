/*
 * Lays text out glyph by glyph and replays the captured quads while they still hold.
 * TwTextNode::draw decides whether a new capture is due and, if so, runs its drawText between
 * beginCapture and endCapture. That draws the text through a style, once when plain and nine times
 * when outlined. TwStyle sends out glyphs as it walks the characters, while TwCenterStyle collects
 * a line first, because where a line starts depends on its full width. The remaining styles only
 * change the virtual switches these two loops ask.
 */
#include "TwLumo/TwText.h"

#include <cmath>
#include <vector>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwTextNode, Node, "tovi::lumo::TwTextNode")
LUMO_DEFINE_CLASS(TwStyle, Style, "tovi::lumo::TwStyle")
LUMO_DEFINE_CLASS(TwCenterStyle, Style, "tovi::lumo::TwCenterStyle")
LUMO_DEFINE_CLASS(TwStyle2, Style, "tovi::lumo::TwStyle2")
LUMO_DEFINE_CLASS(TwOutlineStyle, Style, "tovi::lumo::TwOutlineStyle")
LUMO_DEFINE_CLASS(TwLeftOutlineStyle, Style, "tovi::lumo::TwLeftOutlineStyle")

namespace {
namespace twTextLocal {

constexpr int c_space = 32;
constexpr int c_lineFeed = 10;
constexpr int c_carriageReturn = 13;
// Depths of the captured text and of its rim behind it.
constexpr float c_textDepth = -0.33f;
constexpr float c_rimDepth = -0.55f;

// One glyph quad through the effects; tested quads are unblended and drawn
// only where the glyph's alpha is above 0 and nearer than what is there.
bool drawTwGlyph(System* system, int code, MenuFont* font, int position, const Rect& box, Rect* clip,
                 EffectLink* effects, bool tested)
{
    Quad quad(box, clip);
    if (tested) {
        quad.blendEnable = 0;
        quad.alphaFunc = 6;
        quad.alphaRef = 0;
        quad.depthFunc = 2;
    }
    return drawGlyphThroughEffects(effects, system, code, font, position, &quad);
}

} // namespace twTextLocal
} // namespace

// TwTextNode

TwTextNode::~TwTextNode() { delete m_cache; }

bool TwTextNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &text, "String") &&
           stream->style(system, &style, "Style") && stream->data(system, &type, "Type");
}

void TwTextNode::invalidate()
{
    // m_dirty stays set until a capture succeeds, so repeated calls before the next draw do
    // nothing.
    if (m_dirty)
        return;
    if (m_cache != nullptr)
        m_cache->clear();
    m_dirty = true;
}

bool TwTextNode::read(System* system, IStream* stream)
{
    bool done = Node::read(system, stream);
    invalidate();
    return done;
}

void TwTextNode::reset() { invalidate(); }

void TwTextNode::drawText(System* system, Style* used, Rect* area, Rect* clip, EffectLink* link, bool outlined)
{
    if (!outlined) {
        Rect lowered = *area;
        lowered.y += 1.0f;
        drawStyledData(system, used, &lowered, clip, link, text, 0);
        return;
    }
    Rect moved = *area;
    moved.z = twTextLocal::c_textDepth;
    // The text goes first, at the nearer depth. With a style whose glyphs are depth-tested, the
    // rim passes that follow then lose wherever they overlap the letters.
    drawStyledData(system, used, &moved, clip, link, text, 0);
    float scale = used != nullptr ? system->getFontScale(used->getFont()) : 1.0f;
    // A font scale of 2 gives an offset of 0.5, which keeps the rim one pixel wide. A scale that
    // is zero, negative or not finite falls back to 1 instead of being divided by.
    float g = std::isfinite(scale) && scale > 0 ? 1.0f / scale : 1.0f;
    EffectLink rim;
    // The rim has a link of its own with the dark effect, so the caller's effects are passed to
    // the text but not to the rim.
    rim.effect = &m_outlineEffect;
    const float offsets[8][2] = {{-g, 0}, {g, 0}, {0, -g}, {0, g}, {g, g}, {g, -g}, {-g, g}, {-g, -g}};
    for (const auto& offset : offsets) {
        // Each pass starts again from area, so the offsets do not add up.
        moved = *area;
        moved.x += offset[0];
        moved.y += offset[1];
        moved.z = twTextLocal::c_rimDepth;
        drawStyledData(system, used, &moved, clip, &rim, text, 0);
    }
}

bool TwTextNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (text == nullptr || type == nullptr)
        return false;
    int length = text->getLength(system);
    if (length == 0) {
        // Makes the next non-empty text differ in length, which forces a capture even if it is as
        // long as the one captured before.
        m_capturedLength = 0;
        return false;
    }
    // Only the length is compared. With a cache, a changed area, clip, style, type or effect does
    // not cause a capture by itself; it shows once something else has set m_dirty.
    if (length != m_capturedLength)
        invalidate();
    bool outlined = truncateToInt(type->getFloat(system)) != 0;
    Style* used = style != nullptr ? style : system->getSystemStyle();
    // Records the attempt, not its success: a System that gives no cache is asked once, and the
    // text is then laid out at every draw.
    if (!m_cacheMade) {
        m_cacheMade = true;
        m_cache = system->createQuadCache(c_cacheVertices, 1);
    }
    if (m_cache == nullptr) {
        m_capturedLength = length;
        drawText(system, used, area, clip, link, outlined);
        return true;
    }
    if (m_dirty) {
        m_capturedLength = length;
        m_cache->beginCapture();
        drawText(system, used, area, clip, link, outlined);
        // A result of -1 leaves m_dirty set, so the next draw tries the capture again.
        if (m_cache->endCapture() != -1)
            m_dirty = false;
    }
    m_cache->draw();
    return true;
}

// TwStyle

bool TwStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects)
{
    if (text == nullptr)
        return true;
    if (snaps())
        updateScale(system);
    float h = system != nullptr ? system->getFontHeight(m_font) : 0.0f;
    float pen = area->x;
    float line = area->y + h;
    const float right = area->x + area->w;
    const float bottom = area->y + area->h;
    for (int i = 0;; ++i) {
        int c = text->getCharAt(system, index, i);
        if (c == 0)
            return true;
        // Each of the two breaks on its own, so a carriage return followed by a line feed steps
        // two lines.
        bool breaks = c == twTextLocal::c_lineFeed || c == twTextLocal::c_carriageReturn;
        if (c == twTextLocal::c_space) {
            // The space and the next word, from the pen, with what ends it:
            // a word that fits only without its space goes to the next line too.
            float reach = pen + measureChar(system, c);
            for (int j = i + 1;; ++j) {
                int next = text->getCharAt(system, index, j);
                if (next == 0)
                    break;
                reach += measureChar(system, next);
                if (next == twTextLocal::c_lineFeed || next == twTextLocal::c_carriageReturn || next == twTextLocal::c_space)
                    break;
            }
            // With the pen at 80, right at 100, spaces of 5 and a word of 14, reach is 104 if
            // another space follows and the line breaks; at the end of the text it is 99 and the
            // word stays.
            breaks = reach > right;
        }
        GlyphMetrics m = metricsOf(system, c);
        // A glyph that would cross the right edge starts the next line (the
        // first glyph of a line is drawn whatever its width); a space there
        // only breaks the line.
        if (!breaks && pen > area->x && pen + m.before + m.width > right) {
            // A word wider than the line is split here. breaks goes back to false for a glyph, so
            // it is still drawn in this turn, on the new line; a space leaves it true and is
            // dropped.
            breaks = true;
            if (c != twTextLocal::c_space) {
                pen = area->x;
                line += lineStep() * h;
                if (line >= bottom)
                    return true;
                breaks = false;
            }
        }
        if (!breaks) {
            pen += m.before;
            float at[2] = {pen, line - m.yOffset};
            if (snaps()) {
                // A throwaway copy: whatever snapping does to it, line keeps its value, so
                // rounding cannot build up along the line.
                float y = line;
                snapToPixels(at, &m, &pen, &y);
            }
            if (!twTextLocal::drawTwGlyph(system, c, m_font, i, Rect(at[0], at[1], m.width, m.height, area->z), clip, effects,
                             testedGlyphs()))
                return false;
            pen += m.width + m.after;
            breaks = pen >= right;
        }
        if (breaks) {
            pen = area->x;
            // With the area's y at 0, a font height of 20 and a step of 1.5, lines lie at 20, 50
            // and 80, and an area 60 high ends the text before the third. Running out of room
            // returns true; false is kept for a glyph that failed to draw. The first line is not
            // tested against bottom.
            line += lineStep() * h;
            if (line >= bottom)
                return true;
        }
    }
}

// TwCenterStyle

bool TwCenterStyle::drawText(System* system, Data* text, int index, const Rect* area, Rect* clip,
                             EffectLink* effects)
{
    if (text == nullptr)
        return true;
    updateScale(system);
    float h = system != nullptr ? system->getFontHeight(m_font) : 0.0f;
    float line = area->y + h;
    // The characters of the line being collected and their positions.
    std::vector<std::pair<int, int>> collected;
    float width = 0;
    auto flush = [&]() {
        // A line of 60 in an area 100 wide starts 20 from the left edge. A line wider than the
        // area gets a negative margin and sticks out equally on both sides.
        float pen = area->x + (area->w - width) / 2;
        for (const auto& [c, position] : collected) {
            // Carriage returns are collected but not counted in width, so they must not move the
            // pen either.
            if (c == twTextLocal::c_carriageReturn || c == twTextLocal::c_lineFeed)
                continue;
            GlyphMetrics m = metricsOf(system, c);
            pen += m.before;
            float y = line;
            if (!twTextLocal::drawTwGlyph(system, c, m_font, position, glyphBox(m, &pen, &y, area->z), clip, effects,
                                          testedGlyphs()))
                return false;
            pen += m.width + m.after;
        }
        collected.clear();
        width = 0;
        // The step is taken for an empty line too, so two line feeds in a row leave a blank line.
        // Unlike TwStyle there is no test against the bottom of the area.
        line += 1.5f * h;
        return true;
    };
    for (int i = 0;; ++i) {
        int c = text->getCharAt(system, index, i);
        // The last line has no line feed to send it out, so the end of the text does.
        if (c == 0)
            return flush();
        if (c == twTextLocal::c_lineFeed) {
            if (!flush())
                return false;
            continue;
        }
        if (c == twTextLocal::c_space && wraps()) {
            float withWord = width + measureChar(system, c);
            for (int j = i + 1;; ++j) {
                int next = text->getCharAt(system, index, j);
                if (next == 0 || next == twTextLocal::c_space || next == twTextLocal::c_lineFeed)
                    break;
                if (next != twTextLocal::c_carriageReturn)
                    withWord += measureChar(system, next);
            }
            // This amounts to withWord > area->w - 2: at a width of 100, 98 leaves a margin of 1
            // and stays, while 99 leaves 0.5 and breaks. The space is dropped at a break. Words
            // are never split, so a single word that is too wide stays whole.
            if (area->x + 1 > area->x + (area->w - withWord) / 2) {
                if (!flush())
                    return false;
                continue;
            }
        }
        if (c != twTextLocal::c_carriageReturn)
            width += measureChar(system, c);
        // i counts in the whole text, not in the line, so the effects get the same positions as
        // from TwStyle.
        collected.emplace_back(c, i);
    }
}

} // namespace tovi::lumo
