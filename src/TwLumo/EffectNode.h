/*
 * Effect nodes put an Effect over the rest of their chain: always, at a
 * level read from a variable, while a screen transition runs (the words a
 * PathNode writes into the effect links below it), or while the node's
 * state moves between normal, focused and pressed. The node draws nothing;
 * it changes the EffectLink its chain is drawn with, so every picture and
 * glyph further down passes through the effect, with the link's weight
 * saying how strongly. Nested effect nodes compose from the inside out.
 *
 * A node's update is its effect's update: an effect that answers false
 * stops the update of the rest of the chain.
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class EffectNode : public Node {
    LUMO_CLASS(EffectNode)
public:
    EffectNode() = default;
    explicit EffectNode(Effect* withEffect) : effect(withEffect) {}

    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Effect* effect = nullptr;

protected:
    // Whether the effect applies, and at which weight.
    virtual bool applies(System* system, const NodeState* state, const EffectLink* link, float* weight);
    // Whether the effect may go into an incoming link that has none.
    virtual bool sharesLink() const { return true; }
};

class VariableEffectNode : public EffectNode {
    LUMO_CLASS(VariableEffectNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    Data* effectLevel = nullptr;

protected:
    bool applies(System* system, const NodeState* state, const EffectLink* link, float* weight) override;
};

// While the transition level is not 1, at that level.
class TransitionalEffectNode : public EffectNode {
    LUMO_CLASS(TransitionalEffectNode)
protected:
    bool applies(System* system, const NodeState* state, const EffectLink* link, float* weight) override;
    bool sharesLink() const override { return false; }
    // The transition direction it needs; 0 for either.
    virtual float direction() const { return 0.0f; }
};

// The old name of TransitionalEffectNode: says so when read or created.
class ShowEffectNode : public TransitionalEffectNode {
    LUMO_CLASS(ShowEffectNode)
public:
    bool onCreate(System* system) override;
    bool read(System* system, IStream* stream) override;
};

class TransitionalShowEffectNode : public TransitionalEffectNode {
    LUMO_CLASS(TransitionalShowEffectNode)
protected:
    float direction() const override { return 1.0f; }
};

class TransitionalHideEffectNode : public TransitionalEffectNode {
    LUMO_CLASS(TransitionalHideEffectNode)
protected:
    float direction() const override { return -1.0f; }
};

// Between normal (1) and focused (2): the weight is level - 1.
class NormalToFocusEffectNode : public EffectNode {
    LUMO_CLASS(NormalToFocusEffectNode)
protected:
    bool applies(System* system, const NodeState* state, const EffectLink* link, float* weight) override;
    bool sharesLink() const override { return false; }
    // The weight at a share of the way from min to max.
    virtual float weightAt(float share) const { return share; }
    virtual float from() const { return 1.0f; }
};

class FocusEffectNode : public EffectNode {
    LUMO_CLASS(FocusEffectNode)
protected:
    bool applies(System* system, const NodeState* state, const EffectLink* link, float* weight) override;
    bool sharesLink() const override { return false; }
};

class NotFocusEffectNode : public EffectNode {
    LUMO_CLASS(NotFocusEffectNode)
protected:
    bool applies(System* system, const NodeState* state, const EffectLink* link, float* weight) override;
    bool sharesLink() const override { return false; }
};

class ExtendedNormalToFocusEffectNode : public NormalToFocusEffectNode {
    LUMO_CLASS(ExtendedNormalToFocusEffectNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float minValue = 0.0f;
    float maxValue = 1.0f;

protected:
    float weightAt(float share) const override { return minValue + share * (maxValue - minValue); }
};

// Between focused (2) and pressed (3): the weight is level - 2.
class FocusToPressedEffectNode : public NormalToFocusEffectNode {
    LUMO_CLASS(FocusToPressedEffectNode)
protected:
    float from() const override { return 2.0f; }
};

class ExtendedFocusToPressedEffectNode : public FocusToPressedEffectNode {
    LUMO_CLASS(ExtendedFocusToPressedEffectNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float minValue = 0.0f;
    float maxValue = 1.0f;

protected:
    float weightAt(float share) const override { return minValue + share * (maxValue - minValue); }
};

} // namespace tovi::lumo
