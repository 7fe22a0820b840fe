/*
 * Three small framework classes that live with the engine's menu System:
 * an effect that colours what passes through it by four Data, a node that
 * shows the picture a Data names, and a node that hides its chain while two
 * Data differ. Menu files name them "tovi::lumo::VariableColorEffect",
 * "tovi::lumo::VariablePictureNode" and "tovi::lumo::CullVariableNode".
 */
#pragma once

#include "TwLumo/Effect.h"
#include "TwLumo/Node.h"

namespace tovi::lumo {

// Sets the colour of every quad that passes to (Red, Green, Blue, Alpha),
// each the value of its Data or 1 without one.
class VariableColorEffect : public Effect {
    LUMO_CLASS(VariableColorEffect)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad, EffectLink* link) override;
    bool drawPicture(System* system, MenuTexture* picture, Quad* quad, EffectLink* link) override;

    Data* red = nullptr;
    Data* green = nullptr;
    Data* blue = nullptr;
    Data* alpha = nullptr;

private:
    void colour(System* system, Quad* quad) const;
};

// Shows the picture named by the texts of its three parts joined, over the
// node's whole rectangle.
class VariablePictureNode : public Node {
    LUMO_CLASS(VariablePictureNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    Data* firstPart = nullptr;
    Data* middlePart = nullptr;
    Data* lastPart = nullptr;
    // Not streamed: found again at every update.
    MenuTexture* picture = nullptr;
};

// While both Data are set and their values differ, neither the node nor the
// nodes after it draw.
class CullVariableNode : public Node {
    LUMO_CLASS(CullVariableNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    Data* variable = nullptr;
    Data* data = nullptr;
};

} // namespace tovi::lumo
