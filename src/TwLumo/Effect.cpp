/*
 * Carries quads along a linked chain of effects and supplies the moving effects and the maths and
 * streaming helpers other effects use. A draw call enters through one of the two pass-on
 * functions, which find the nearest link with an effect and call it; that effect changes the quad
 * and calls the same function with its next link, until no effect is left and the System draws.
 * The recursion keeps the links and temporary clip rectangles on the stack valid until the drawing
 * is done.
 */
#include "TwLumo/Effect.h"

#include <cmath>

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Effect, Object, "tovi::lumo::Effect")
LUMO_DEFINE_CLASS(MoveEffect, Effect, "tovi::lumo::MoveEffect")
LUMO_DEFINE_CLASS(SinMoveEffect, MoveEffect, "tovi::lumo::SinMoveEffect")

EffectLink EffectLink::derived(EffectLink* parent, Effect* effect)
{
    EffectLink link;
    link.next = parent;
    link.effect = effect;
    // Without a parent the defaults stay: no direction, both levels 1, which reads as no
    // transition running.
    if (parent != nullptr) {
        link.transitionDirection = parent->transitionDirection;
        link.transitionLevel = parent->transitionLevel;
        link.direction = parent->direction;
        link.level = parent->level;
    }
    // The parent's weight belongs to the parent's effect and is not inherited. A caller that wants
    // another weight sets it after this call, as EffectNode::drawChain does.
    link.weight = 1.0f;
    return link;
}

// Nothing to advance here. True counts as success, so SplitEffect::update goes on to its next
// effect.
bool Effect::update(System*, float) { return true; }

// Passes the quad on unchanged, so a subclass that overrides one of the two draw methods still
// lets the other kind of quad through.
bool Effect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    return drawGlyphThroughEffects(link != nullptr ? link->next : nullptr, system, code, font, position, quad);
}

bool Effect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    return drawThroughEffects(link != nullptr ? link->next : nullptr, system, picture, quad);
}

namespace {

// The first link from here outwards that carries an effect. Links live on
// the stack, one per enclosing node, so the walk is as deep as the nodes.
EffectLink* firstEffectLink(EffectLink* link)
{
    // Links without an effect are normal, so callers must not assume link->effect is set.
    while (link != nullptr && link->effect == nullptr)
        link = link->next;
    return link;
}

} // namespace

bool drawGlyphThroughEffects(EffectLink* link, System* system, int code, MenuFont* font, int position, Quad* quad)
{
    EffectLink* with = firstEffectLink(link);
    // The effect gets the link it was found on, not the one passed in, so that it reads its own
    // weight and continues from the right place.
    if (with != nullptr)
        return with->effect->drawGlyph(system, code, font, position, quad, with);
    return system != nullptr && system->drawGlyph(code, font, quad);
}

bool drawThroughEffects(EffectLink* link, System* system, MenuTexture* picture, Quad* quad)
{
    EffectLink* with = firstEffectLink(link);
    if (with != nullptr)
        return with->effect->drawPicture(system, picture, quad, with);
    return system != nullptr && system->drawPicture(picture, quad);
}

// MoveEffect

bool MoveEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && stream->data(system, &moveLength, "Move length") &&
           stream->data(system, &moveDirection, "Move direction");
}

template <class Pass>
bool MoveEffect::moved(System* system, Quad* quad, EffectLink* link, Pass pass)
{
    float angle = moveDirection != nullptr ? moveDirection->getFloat(system) : 0.0f;
    // With length 100, weight 0.25 and direction 0 the base share is 0.75 and x drops by 75. At
    // weight 0.5 the base share is 0.5, while SinMoveEffect gives about 0.29.
    float length = (moveLength != nullptr ? moveLength->getFloat(system) : 0.0f) * share(link != nullptr ? link->weight : 1.0f);
    float dx = -std::cos(angle) * length;
    float dy = std::sin(angle) * length;
    for (Vertex& corner : quad->corners) {
        corner.x += dx;
        corner.y += dy;
    }
    // The clip moves with the quad for the rest of the chain only.
    Rect* ownClip = quad->clip;
    // A copy, because the rectangle belongs to someone else and may serve further quads; shifting
    // it in place would add up from quad to quad.
    Rect movedClip;
    if (ownClip != nullptr) {
        movedClip = *ownClip;
        movedClip.x += dx;
        movedClip.y += dy;
        quad->clip = &movedClip;
    }
    bool drawn = pass(link != nullptr ? link->next : nullptr);
    // movedClip ends with this call, so the pointer must not outlive it. The corners stay moved.
    quad->clip = ownClip;
    return drawn;
}

bool MoveEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    return moved(system, quad, link, [&](EffectLink* next) {
        return drawGlyphThroughEffects(next, system, code, font, position, quad);
    });
}

bool MoveEffect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    return moved(system, quad, link,
                 [&](EffectLink* next) { return drawThroughEffects(next, system, picture, quad); });
}

// Not the exact half of pi: the moves keep the slight overshoot they have.
float SinMoveEffect::share(float weight) const { return 1.0f - std::sin(weight * 1.57075f); }

// Shared helpers

bool streamColor(FieldStream* stream, float color[4])
{
    return stream->float_(&color[0], "Red") && stream->float_(&color[1], "Green") &&
           stream->float_(&color[2], "Blue") && stream->float_(&color[3], "Alpha");
}

bool streamPair(FieldStream* stream, float pair[2], const char* label1, const char* label2)
{
    return stream->float_(&pair[0], label1) && stream->float_(&pair[1], label2);
}

bool streamRect(FieldStream* stream, Rect* rect)
{
    // Starting from the current values means a member that is not reached after a failure gets its
    // old value back below.
    float position[2] = {rect->x, rect->y};
    float size[2] = {rect->w, rect->h};
    bool streamed = streamPair(stream, position, "X", "Y") && streamPair(stream, size, "Width", "Height");
    rect->x = position[0];
    rect->y = position[1];
    rect->w = size[0];
    rect->h = size[1];
    return streamed;
}

// t is not clamped: 0 gives a, 1 gives b, and 1.5 runs past b. With x from 10 to 30 and t 0.25 the
// result is 15. Each member depends just on its own pair, so out may be a or b itself.
void lerpVertex(Vertex* out, const Vertex* a, const Vertex* b, float t)
{
    out->x = a->x + t * (b->x - a->x);
    out->y = a->y + t * (b->y - a->y);
    out->z = a->z + t * (b->z - a->z);
    out->r = a->r + t * (b->r - a->r);
    out->g = a->g + t * (b->g - a->g);
    out->b = a->b + t * (b->b - a->b);
    out->a = a->a + t * (b->a - a->a);
}

const char* const* blendFactorNames()
{
    // The position in the table is the stored factor value, so entries must not be reordered.
    // Static storage keeps the returned pointer valid.
    static const char* const c_names[] = {"ERROR",
                                          "Zero",
                                          "One",
                                          "Source color",
                                          "One minus source color",
                                          "Dest color",
                                          "One minus dest color",
                                          "Source alpha",
                                          "One minus source alpha",
                                          "Dest alpha",
                                          "One minus dest alpha",
                                          "Source alpha saturate"};
    return c_names;
}

// Factor 0 yields "ERROR", 7 yields "Source alpha", and -1 or 12 yield null, so callers have to
// expect null.
const char* blendFactorName(int factor) { return factor >= 0 && factor <= 11 ? blendFactorNames()[factor] : nullptr; }

void quadCentre(const Quad* quad, float out[3])
{
    // The sums are built up in out, so it has to start at zero.
    out[0] = out[1] = out[2] = 0;
    for (const Vertex& corner : quad->corners) {
        out[0] += corner.x * 0.25f;
        out[1] += corner.y * 0.25f;
        out[2] += corner.z * 0.25f;
    }
}

void rotateQuad(Quad* quad, const float centre[2], float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    for (Vertex& corner : quad->corners) {
        // Both offsets are taken before the corner is written, since the new y needs the old x. A
        // corner 10 to the right of the centre ends, at a quarter turn, at the centre's x and 10
        // below its y value.
        float dx = corner.x - centre[0];
        float dy = corner.y - centre[1];
        corner.x = c * dx + s * dy + centre[0];
        corner.y = c * dy - s * dx + centre[1];
    }
}

} // namespace tovi::lumo
