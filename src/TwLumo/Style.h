/*
 * Styles: named text renderers. A Style holds a font and lays the characters
 * of a Data value out in a rectangle glyph by glyph, handing every glyph quad
 * to the effect chain, so effects apply to text as to pictures. Nodes draw
 * text through the entry points at the end of this header; a node that names
 * no style uses the System's style named "System".
 *
 *     drawStyledData(system, textNode->style, &rect, clip, link, text, 0);
 *     drawStyledFormat(system, nullptr, &rect, clip, link, "%d kills", kills);
 *
 * The base Style wraps at the right edge after the character that reaches
 * it (words are never kept together), starts a line at carriage return plus
 * line feed and stops at the bottom. With a ".dif" font, glyph positions
 * snap to the screen's pixels (the System's getFontScale). No style applies
 * kerning.
 */
#pragma once

#include "TwLumo/Object.h"
#include "TwLumo/Quad.h"

namespace tovi::lumo {

class Style : public Object {
    LUMO_CLASS(Style)
public:
    Style() = default;
    Style(const char* name, MenuFont* font) : m_font(font), m_name(name) {}

    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }
    bool streamFields(System* system, FieldStream* stream) override;

    // The advance of one character: before + width + after.
    virtual float measureChar(System* system, int code);
    // The advances of the characters of element index of text; 0 for none.
    virtual float measureDataAt(System* system, Data* text, int index);
    virtual float measureString(System* system, const char* text);
    // Lays out and draws element index of text; false when a glyph was refused.
    virtual bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects);
    // Snapping follows the font: its scale with a ".dif" font, else 1.
    virtual void updateScale(System* system);
    // The glyph's position (out) for a pen at (x, y); x becomes the snapped x.
    virtual void snapToPixels(float out[2], const GlyphMetrics* metrics, float* x, float* y) const;
    virtual void snapToPixelsInt(System* system, const GlyphMetrics* metrics, int* x, int* y) const;

    MenuFont* getFont() const { return m_font; }
    void setFont(MenuFont* font) { m_font = font; }
    float getScale() const { return m_scale; }

protected:
    // The metrics of a character, all 0 when the System has none.
    GlyphMetrics metricsOf(System* system, int code) const;
    // The wrapping layout: a line feed steps down by lineFeedStep, a line
    // that reaches the right edge by the font's height.
    bool wrapText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects,
                  float lineFeedStep);
    // The snapped box of a glyph for a pen at (*x, *y); *x becomes the snapped x.
    Rect glyphBox(const GlyphMetrics& metrics, float* x, float* y, float z) const;
    // Draws one glyph quad at (x, y) of the given size through the effects.
    bool drawGlyph(System* system, int code, int position, const Rect& box, Rect* clip, EffectLink* effects) const;

    MenuFont* m_font = nullptr;
    float m_scale = 1;
    float m_inverseScale = 1;

private:
    ObjectName m_name;
};

// One line of text: line feeds draw as spaces, carriage returns are
// skipped, nothing snaps. An old class: every draw logs that it was used.
class SingleLineStyle : public Style {
    LUMO_CLASS(SingleLineStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;
};

// Each line (split at line feeds) centred in the area; lines never wrap.
class CenterAlignedStyle : public Style {
    LUMO_CLASS(CenterAlignedStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;
};

// Laid out from the right edge, last character first: a text too long for
// the width goes on, right-aligned, below with its earlier characters.
class RightAlignedStyle : public Style {
    LUMO_CLASS(RightAlignedStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;
};

// One line, every glyph scaled by "Size constant" (measurements are not).
class SizeStyle : public Style {
    LUMO_CLASS(SizeStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;
    bool streamFields(System* system, FieldStream* stream) override;

    float sizeConstant = 1.0f;

protected:
    // Draws from the start; answers false when a glyph was refused. The pen
    // ends where the last glyph left it; *atEdge tells whether it stopped
    // at the right edge.
    bool drawScaled(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects, float* pen,
                    float baseline, bool* atEdge, int* lastPosition);
};

// SizeStyle that marks a text reaching the right edge with "...".
class SingleLineSizeStyle : public SizeStyle {
    LUMO_CLASS(SingleLineSizeStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;
};

// Wrapping lines; a line feed steps down by "Row distance" (not a line).
class RowDistanceStyle : public Style {
    LUMO_CLASS(RowDistanceStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;
    bool streamFields(System* system, FieldStream* stream) override;

    float rowDistance = 0.0f;
};

// Text drawing for nodes: style null means the System's style. A null text
// or format draws nothing. The formatted forms have room for 255
// characters; a longer result is cut there.
void drawStyledData(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, Data* text, int index);
void drawStyledString(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, const char* text);
void drawStyledFormat(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
void drawStyledWstring(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link, const wchar16* text);
// The format's conversions are those of the C library's wide formatting
// (a %ls argument is a wchar_t text).
void drawStyledWformat(System* system, Style* style, const Rect* area, Rect* clip, EffectLink* link,
                       const wchar16* format, ...);

} // namespace tovi::lumo
