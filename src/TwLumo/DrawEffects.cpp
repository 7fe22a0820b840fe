/*
 * Adjusts a quad on its way from a drawing node out to the System's primitives: its corner colours
 * and positions, its clip pointer or its blend factors. The drawGlyph and drawPicture overrides do
 * the same work for text and images and then call the matching pass-on function with the next
 * link, so a change must be made before that call to be seen. How strongly an effect acts often
 * comes from the weight of the link it was reached through. Clip effects also share a file-level
 * pointer that marks whose rectangle is in force, and split effects build temporary links on the
 * stack.
 */
#include "TwLumo/DrawEffects.h"

#include <cmath>

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Node.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(ColorEffect, Effect, "tovi::lumo::ColorEffect")
LUMO_DEFINE_CLASS(MultiplyColorEffect, ColorEffect, "tovi::lumo::MultiplyColorEffect")
LUMO_DEFINE_CLASS(AlphaFadeEffect, Effect, "tovi::lumo::AlphaFadeEffect")
LUMO_DEFINE_CLASS(VertexColorEffect, Effect, "tovi::lumo::VertexColorEffect")
LUMO_DEFINE_CLASS(MultiplyVertexColorEffect, VertexColorEffect, "tovi::lumo::MultiplyVertexColorEffect")
LUMO_DEFINE_CLASS(RotateEffect, Effect, "tovi::lumo::RotateEffect")
LUMO_DEFINE_CLASS(RotateAroundCoordinateEffect, RotateEffect, "tovi::lumo::RotateAroundCoordinateEffect")
LUMO_DEFINE_CLASS(ClipEffect, Effect, "tovi::lumo::ClipEffect")
LUMO_DEFINE_CLASS(MoveClipEffect, ClipEffect, "tovi::lumo::MoveClipEffect")
LUMO_DEFINE_CLASS(BlendFuncEffect, Effect, "tovi::lumo::BlendFuncEffect")
LUMO_DEFINE_CLASS(SplitEffect, Effect, "tovi::lumo::SplitEffect")
LUMO_DEFINE_CLASS(HideDisableEffect, Effect, "tovi::lumo::HideDisableEffect")

namespace {

// Without a link an effect acts at full weight, the same value a default EffectLink holds.
float weightOf(const EffectLink* link) { return link != nullptr ? link->weight : 1.0f; }
EffectLink* nextOf(EffectLink* link) { return link != nullptr ? link->next : nullptr; }
// A field with no Data reads as 0, so a rotation without data turns by nothing and a missing
// coordinate lies on the axis.
float valueOf(System* system, Data* data) { return data != nullptr ? data->getFloat(system) : 0.0f; }

// Replaces colour and alpha and leaves the position alone. What effects further in did to the
// colour is lost: a corner faded to alpha 0.5 comes out with alpha 1 if color[3] is 1.
void setCorner(Vertex* corner, const float color[4])
{
    corner->r = color[0];
    corner->g = color[1];
    corner->b = color[2];
    corner->a = color[3];
}

// Builds on the colour already there, so several of these combine: alpha 0.5 times 0.5 leaves
// 0.25. Results are not clamped.
void multiplyCorner(Vertex* corner, const float color[4])
{
    corner->r *= color[0];
    corner->g *= color[1];
    corner->b *= color[2];
    corner->a *= color[3];
}

// The rows follow the index of VertexColorEffect::corners, which paint copies one to one onto the
// quad's corners. Reordering rows would attach the labels to other corners.
const char* const c_cornerLabels[4][4] = {
    {"Top left red", "Top left green", "Top left blue", "Top left alpha"},
    {"Top right red", "Top right green", "Top right blue", "Top right alpha"},
    {"Bottom right red", "Bottom right green", "Bottom right blue", "Bottom right alpha"},
    {"Bottom left red", "Bottom left green", "Bottom left blue", "Bottom left alpha"},
};

} // namespace

// Corner effects

bool CornerEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    // Painting comes first because the pass-on call runs the rest of the chain, the final drawing
    // included, before it returns.
    paint(system, quad, link);
    return drawGlyphThroughEffects(nextOf(link), system, code, font, position, quad);
}

bool CornerEffect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    paint(system, quad, link);
    return drawThroughEffects(nextOf(link), system, picture, quad);
}

void ColorEffect::paint(System*, Quad* quad, const EffectLink*)
{
    for (Vertex& corner : quad->corners)
        setCorner(&corner, color);
}

bool ColorEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && streamColor(stream, color);
}

void MultiplyColorEffect::paint(System*, Quad* quad, const EffectLink*)
{
    for (Vertex& corner : quad->corners)
        multiplyCorner(&corner, color);
}

void AlphaFadeEffect::paint(System*, Quad* quad, const EffectLink* link)
{
    float weight = weightOf(link);
    for (Vertex& corner : quad->corners)
        corner.a *= weight;
}

void VertexColorEffect::paint(System*, Quad* quad, const EffectLink*)
{
    for (int i = 0; i < 4; ++i)
        setCorner(&quad->corners[i], corners[i]);
}

bool VertexColorEffect::streamFields(System* system, FieldStream* stream)
{
    if (!Effect::streamFields(system, stream))
        return false;
    // Corner by corner, red to alpha within each. The first failure ends the loop, so the corners
    // after it are not streamed.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            if (!stream->float_(&corners[i][c], c_cornerLabels[i][c]))
                return false;
    return true;
}

void MultiplyVertexColorEffect::paint(System*, Quad* quad, const EffectLink*)
{
    for (int i = 0; i < 4; ++i)
        multiplyCorner(&quad->corners[i], corners[i]);
}

// Takes the average of the corners as they stand now, so moves made by effects further in are
// included and the quad turns on the spot.
void RotateEffect::centreOf(System*, const Quad* quad, float centre[2])
{
    float c[3];
    quadCentre(quad, c);
    centre[0] = c[0];
    centre[1] = c[1];
}

void RotateEffect::paint(System* system, Quad* quad, const EffectLink* link)
{
    // With weight 0.5, a multiplier of 2 and a start angle of 1 the quad turns by 0.5 x 2 + 1 = 2
    // radians. At weight 0 the start angle alone remains.
    float angle = weightOf(link) * valueOf(system, angleMultiplyer) + valueOf(system, startAngle);
    float centre[2];
    // Virtual, so a subclass can choose another pivot and keep this angle calculation.
    centreOf(system, quad, centre);
    rotateQuad(quad, centre, angle);
}

bool RotateEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && stream->data(system, &startAngle, "Start angle") &&
           stream->data(system, &angleMultiplyer, "Angle multiplyer");
}

// Ignores the quad, so quads drawn through this effect turn about one shared point and keep their
// arrangement to each other.
void RotateAroundCoordinateEffect::centreOf(System* system, const Quad*, float centre[2])
{
    centre[0] = valueOf(system, x);
    centre[1] = valueOf(system, y);
}

bool RotateAroundCoordinateEffect::streamFields(System* system, FieldStream* stream)
{
    return RotateEffect::streamFields(system, stream) && stream->data(system, &x, "X") && stream->data(system, &y, "Y");
}

// Clip effects

namespace {

// The clip rectangle the innermost clip effect of the drawing under way set.
const Rect* s_effectClip = nullptr;

} // namespace

// The innermost clip effect decides: effects pass quads outwards, so an
// outer clip effect finds the inner one's rectangle set and keeps it.
template <class Pass>
bool ClipEffect::clipped(Quad* quad, EffectLink* link, Pass pass)
{
    // The null test matters: with no clip and no clip effect active both pointers are null, and
    // comparing them alone would look as if an inner effect had already set a rectangle.
    if (quad->clip != nullptr && quad->clip == s_effectClip)
        return pass(nextOf(link));
    Rect own = clipFor(link);
    Rect* saved = quad->clip;
    const Rect* savedEffectClip = s_effectClip;
    // Both pointers refer to a local of this call, so they hold just while pass runs and have to
    // be put back before returning. Saving the old values lets drawings nest.
    quad->clip = &own;
    s_effectClip = &own;
    bool drawn = pass(nextOf(link));
    quad->clip = saved;
    s_effectClip = savedEffectClip;
    return drawn;
}

bool ClipEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    return clipped(quad, link, [&](EffectLink* next) {
        return drawGlyphThroughEffects(next, system, code, font, position, quad);
    });
}

bool ClipEffect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    return clipped(quad, link, [&](EffectLink* next) { return drawThroughEffects(next, system, picture, quad); });
}

bool ClipEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && streamRect(stream, &rect);
}

Rect MoveClipEffect::clipFor(const EffectLink* link) const
{
    // The distance still to go. With weight 0.25 and length 100 it is 75, so direction 0 puts the
    // window 75 to the left in x; at weight 1 it sits exactly on rect.
    float d = (1.0f - weightOf(link)) * moveLength;
    Rect moved = rect;
    moved.x -= std::cos(moveDirection) * d;
    moved.y += std::sin(moveDirection) * d;
    return moved;
}

bool MoveClipEffect::streamFields(System* system, FieldStream* stream)
{
    return ClipEffect::streamFields(system, stream) && stream->float_(&moveLength, "Move length") &&
           stream->float_(&moveDirection, "Move direction");
}

// Blend

bool BlendFuncEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    // The factors are overwritten, not combined, so with two blend effects in a chain the outer
    // one, which runs later, decides.
    quad->srcBlend = sourceBlend;
    quad->dstBlend = destinationBlend;
    return drawGlyphThroughEffects(nextOf(link), system, code, font, position, quad);
}

bool BlendFuncEffect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    quad->srcBlend = sourceBlend;
    quad->dstBlend = destinationBlend;
    return drawThroughEffects(nextOf(link), system, picture, quad);
}

bool BlendFuncEffect::streamFields(System* system, FieldStream* stream)
{
    // The 12 is the length of the blendFactorNames table and has to change with it. The defaults 7
    // and 8 are its "Source alpha" and "One minus source alpha" entries.
    return Effect::streamFields(system, stream) &&
           stream->enumeration(&sourceBlend, blendFactorNames(), 12, "Source blend func") &&
           stream->enumeration(&destinationBlend, blendFactorNames(), 12, "Destination blend func");
}

// Split

bool SplitEffect::update(System* system, float dt)
{
    ChainWalk walk(system);
    // Ends the recursion when effects contain each other. Returning true lets the && chains of the
    // enclosing calls carry on with their second effect.
    if (walk.tooDeep())
        return true;
    return Effect::update(system, dt) && (effect1 == nullptr || effect1->update(system, dt)) &&
           (effect2 == nullptr || effect2->update(system, dt));
}

// Puts the two effects into the chain as links of their own and starts at the right one. With both
// set the order is second, first, rest; with one missing its link is skipped, and with neither the
// quad goes straight to rest.
template <class Pass>
bool SplitEffect::split(System* system, EffectLink* link, Pass pass)
{
    // A split effect may hold itself (a damaged file).
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    EffectLink* rest = nextOf(link);
    // Copying the whole link gives both effects the weight, levels and directions this effect was
    // reached with; next and effect alone differ.
    auto copy = [&](Effect* effect, EffectLink* next) {
        EffectLink made = link != nullptr ? *link : EffectLink();
        made.next = next;
        made.effect = effect;
        return made;
    };
    EffectLink first = copy(effect1, rest);
    EffectLink* afterSecond = effect1 != nullptr ? &first : rest;
    EffectLink second = copy(effect2, afterSecond);
    // first and second live on this stack frame, so pass has to finish its drawing before
    // returning and must not keep the links.
    return pass(effect2 != nullptr ? &second : afterSecond);
}

bool SplitEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    return split(system, link, [&](EffectLink* from) {
        return drawGlyphThroughEffects(from, system, code, font, position, quad);
    });
}

bool SplitEffect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    return split(system, link, [&](EffectLink* from) { return drawThroughEffects(from, system, picture, quad); });
}

bool SplitEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && stream->effect(system, &effect1, "Effect 1") &&
           stream->effect(system, &effect2, "Effect 2");
}

// Hide while disabled

bool HideDisableEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link)
{
    // Reports success although nothing is drawn, so callers do not take hiding for a failure. The
    // comparison is exact: at level 0.01 the quad still goes on. Without a link it is drawn too.
    if (link != nullptr && link->level == 0.0f)
        return true;
    return drawGlyphThroughEffects(nextOf(link), system, code, font, position, quad);
}

bool HideDisableEffect::drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link)
{
    if (link != nullptr && link->level == 0.0f)
        return true;
    return drawThroughEffects(nextOf(link), system, picture, quad);
}

} // namespace tovi::lumo
