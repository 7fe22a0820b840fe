/*
 * The effects that change how quads are drawn: colours and fades, rotation,
 * clip rectangles, blend factors, two effects as one, and hiding what a
 * disabled node draws. Each changes the quad (or its clip rectangle) and
 * hands it on along its link; a clip rectangle it set is put back after the
 * quad has passed, while colours, positions and blend factors stay for the
 * effects further out and the System.
 *
 *     EffectNode fade(new AlphaFadeEffect);   // under a TransitionalEffectNode: fades with the screen
 */
#pragma once

#include "TwLumo/Effect.h"

namespace tovi::lumo {

// The effects that change the quad's corners, then pass it on (a helper
// base; the classes report Effect as their base).
class CornerEffect : public Effect {
public:
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;

protected:
    virtual void paint(System* system, Quad* quad, const EffectLink* link) = 0;
};

// Every corner takes the colour.
class ColorEffect : public CornerEffect {
    LUMO_CLASS(ColorEffect)
public:
    ColorEffect() = default;
    ColorEffect(float r, float g, float b, float a) : color{r, g, b, a} {}

    bool streamFields(System* system, FieldStream* stream) override;

    float color[4] = {1, 1, 1, 1};

protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

// Every corner's colour is multiplied by the colour.
class MultiplyColorEffect : public ColorEffect {
    LUMO_CLASS(MultiplyColorEffect)
public:
    MultiplyColorEffect() = default;
    MultiplyColorEffect(float r, float g, float b, float a) : ColorEffect(r, g, b, a) {}

protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

// Alpha multiplied by the link's weight.
class AlphaFadeEffect : public CornerEffect {
    LUMO_CLASS(AlphaFadeEffect)
protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

// A colour per corner: top left, top right, bottom right, bottom left.
class VertexColorEffect : public CornerEffect {
    LUMO_CLASS(VertexColorEffect)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float corners[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};

protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

class MultiplyVertexColorEffect : public VertexColorEffect {
    LUMO_CLASS(MultiplyVertexColorEffect)
protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

// Rotates by weight x "Angle multiplyer" + "Start angle" (radians) about
// the quad's centre.
class RotateEffect : public CornerEffect {
    LUMO_CLASS(RotateEffect)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    Data* startAngle = nullptr;
    Data* angleMultiplyer = nullptr;

protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
    virtual void centreOf(System* system, const Quad* quad, float centre[2]);
};

// Rotates about the point ("X", "Y"; 0 without data).
class RotateAroundCoordinateEffect : public RotateEffect {
    LUMO_CLASS(RotateAroundCoordinateEffect)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    Data* x = nullptr;
    Data* y = nullptr;

protected:
    void centreOf(System* system, const Quad* quad, float centre[2]) override;
};

// Clips to its own rectangle for the quads that pass, in place of the
// node's clip; of nested clip effects the innermost one clips.
class ClipEffect : public Effect {
    LUMO_CLASS(ClipEffect)
public:
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Rect rect;

protected:
    virtual Rect clipFor(const EffectLink*) const { return rect; }

private:
    template <class Pass>
    bool clipped(Quad* quad, EffectLink* link, Pass pass);
};

// The clip window slides in from "Move length" away as the weight goes to 1.
class MoveClipEffect : public ClipEffect {
    LUMO_CLASS(MoveClipEffect)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float moveLength = 0.0f;
    float moveDirection = 0.0f;

protected:
    Rect clipFor(const EffectLink* link) const override;
};

// Sets the quad's source and destination blend factors.
class BlendFuncEffect : public Effect {
    LUMO_CLASS(BlendFuncEffect)
public:
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;
    bool streamFields(System* system, FieldStream* stream) override;

    int sourceBlend = 7;
    int destinationBlend = 8;
};

// "Effect 2", then "Effect 1", then the rest of the chain.
class SplitEffect : public Effect {
    LUMO_CLASS(SplitEffect)
public:
    bool update(System* system, float dt) override;
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Effect* effect1 = nullptr;
    Effect* effect2 = nullptr;

private:
    template <class Pass>
    bool split(System* system, EffectLink* link, Pass pass);
};

// Draws nothing while its link's level is exactly 0 (a disabled node).
class HideDisableEffect : public Effect {
    LUMO_CLASS(HideDisableEffect)
public:
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;
};

} // namespace tovi::lumo
