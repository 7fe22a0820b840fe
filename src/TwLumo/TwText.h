/*
 * The game's text node and its five text styles. A TwTextNode draws its
 * "String" with a Style, plain or with a dark one-pixel rim ("Type" not 0),
 * and keeps the result in a captured-quad cache of the System, so that an
 * unchanged text costs one draw a frame; it captures again after a reset,
 * after it was read and when the text's length changes (a change that keeps
 * the length shows after the next reset). On a System without captured
 * quads it draws every frame.
 *
 * The styles word-wrap or centre lines with the game's line spacing:
 * TwStyle (left, 1.5 lines), TwLeftOutlineStyle (the same, glyphs
 * alpha-tested and depth-tested instead of blended), TwStyle2 (left,
 * 1.25 lines, glyphs not snapped to pixels), TwCenterStyle (centred lines
 * wrapped at words) and TwOutlineStyle (centred lines broken only at line
 * feeds, glyphs tested).
 */
#pragma once

#include "TwLumo/DrawEffects.h"
#include "TwLumo/Node.h"
#include "TwLumo/Style.h"

namespace tovi::lumo {

class TwTextNode : public Node {
    LUMO_CLASS(TwTextNode)
public:
    // The slot of the captured text.
    static constexpr int c_cacheVertices = 5400;

    ~TwTextNode() override;

    bool streamFields(System* system, FieldStream* stream) override;
    bool read(System* system, IStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    void reset() override;

    bool isDirty() const { return m_dirty; }

    Style* style = nullptr;
    Data* text = nullptr;
    Data* type = nullptr;

private:
    // Lays the text out once through the effects (the rim with it).
    void drawText(System* system, Style* used, Rect* area, Rect* clip, EffectLink* link, bool outlined);
    void invalidate();

    ColorEffect m_outlineEffect{0, 0, 0, 1};
    QuadCache* m_cache = nullptr;
    bool m_cacheMade = false;
    bool m_dirty = true;
    int m_capturedLength = 0;
};

// Left-aligned lines wrapped at words; line feeds and carriage returns
// break lines, which step 1.5 font heights.
class TwStyle : public Style {
    LUMO_CLASS(TwStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;

protected:
    // Glyph quads unblended, alpha-tested and depth-tested.
    virtual bool testedGlyphs() const { return false; }
    virtual float lineStep() const { return 1.5f; }
    virtual bool snaps() const { return true; }
};

class TwLeftOutlineStyle : public TwStyle {
    LUMO_CLASS(TwLeftOutlineStyle)
protected:
    bool testedGlyphs() const override { return true; }
};

class TwStyle2 : public TwStyle {
    LUMO_CLASS(TwStyle2)
protected:
    float lineStep() const override { return 1.25f; }
    bool snaps() const override { return false; }
};

// Each line centred; lines break at words that would leave less than one
// unit of margin, and at line feeds.
class TwCenterStyle : public Style {
    LUMO_CLASS(TwCenterStyle)
public:
    bool drawText(System* system, Data* text, int index, const Rect* area, Rect* clip, EffectLink* effects) override;

protected:
    virtual bool wraps() const { return true; }
    virtual bool testedGlyphs() const { return false; }
};

class TwOutlineStyle : public TwCenterStyle {
    LUMO_CLASS(TwOutlineStyle)
protected:
    bool wraps() const override { return false; }
    bool testedGlyphs() const override { return true; }
};

} // namespace tovi::lumo
