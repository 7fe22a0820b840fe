/*
 * Effects change how things are drawn without the drawing node knowing.
 * Nodes never draw a picture or a glyph directly: they hand a screen quad to
 * the effect chain of the current EffectLink; each effect adjusts the quad
 * (its vertices, its clip rectangle) and passes it on, and the last link
 * hands it to the System's drawing primitive.
 *
 *     EffectLink link = EffectLink::derived(parent, &m_effect);   // an effect node's own link
 *     drawThroughEffects(&link, system, picture, &quad);
 */
#pragma once

#include "TwLumo/Object.h"
#include "TwLumo/Quad.h"

namespace tovi::lumo {

struct EffectLink {
    // The enclosing link; null at the root.
    EffectLink* next = nullptr;
    Effect* effect = nullptr;
    // +1 for a screen being shown, -1 for one being hidden.
    float transitionDirection = 0;
    // Progress of a screen transition; 1 when none runs.
    float transitionLevel = 1;
    // The enclosing node's level direction (-3, 0 or +3) and current level.
    float direction = 0;
    float level = 1;
    float weight = 1;

    // A link below parent with an effect of its own (weight 1).
    static EffectLink derived(EffectLink* parent, Effect* effect);
};

class Effect : public Object {
    LUMO_CLASS(Effect)
public:
    virtual bool update(System* system, float dt);
    // position: the character's index in its text.
    virtual bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link);
    virtual bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link);
};

// From the link outwards to the first link with an effect; the System's
// primitive when there is none.
bool drawGlyphThroughEffects(EffectLink* link, System* system, int code, MenuFont* font, int position, Quad* quad);
bool drawThroughEffects(EffectLink* link, System* system, MenuTexture* picture, Quad* quad);

// Moves quads by "Move length" (scaled by 1 - the link's weight) in the
// direction "Move direction" (radians; 0 moves towards negative x).
class MoveEffect : public Effect {
    LUMO_CLASS(MoveEffect)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;

    Data* moveLength = nullptr;
    Data* moveDirection = nullptr;

protected:
    // The share of the length that applies at the link's weight.
    virtual float share(float weight) const { return 1.0f - weight; }

private:
    template <class Pass>
    bool moved(System* system, Quad* quad, EffectLink* link, Pass pass);
};

// The same with the share 1 - sin(weight x 1.57075).
class SinMoveEffect : public MoveEffect {
    LUMO_CLASS(SinMoveEffect)

protected:
    float share(float weight) const override;
};

// Fields and helpers the effect and style classes share.
bool streamColor(FieldStream* stream, float color[4]);
bool streamPair(FieldStream* stream, float pair[2], const char* label1, const char* label2);
bool streamRect(FieldStream* stream, Rect* rect);
void lerpVertex(Vertex* out, const Vertex* a, const Vertex* b, float t);
// Null beyond 11.
const char* blendFactorName(int factor);
// The twelve names in order, as the enumeration of a blend factor field.
const char* const* blendFactorNames();
void quadCentre(const Quad* quad, float out[3]);
void rotateQuad(Quad* quad, const float centre[2], float angle);

} // namespace tovi::lumo
