/*
 * Puts an effect into the link chain while a node's content is drawn. The shared drawChain asks
 * the virtual applies whether the effect counts right now and with what weight, then either fills
 * an empty link it was handed or adds one of its own; the subclasses mostly just answer that
 * question from data, the screen transition, the node's level or its focus. The effect itself runs
 * later, when something drawn below sends a quad through the chain.
 */
#include "TwLumo/EffectNode.h"

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(EffectNode, Node, "tovi::lumo::EffectNode")
LUMO_DEFINE_CLASS(VariableEffectNode, EffectNode, "tovi::lumo::VariableEffectNode")
LUMO_DEFINE_CLASS(TransitionalEffectNode, EffectNode, "tovi::lumo::TransitionalEffectNode")
LUMO_DEFINE_CLASS(ShowEffectNode, EffectNode, "tovi::lumo::ShowEffectNode")
LUMO_DEFINE_CLASS(TransitionalShowEffectNode, EffectNode, "tovi::lumo::TransitionalShowEffectNode")
LUMO_DEFINE_CLASS(TransitionalHideEffectNode, EffectNode, "tovi::lumo::TransitionalHideEffectNode")
LUMO_DEFINE_CLASS(NormalToFocusEffectNode, EffectNode, "tovi::lumo::NormalToFocusEffectNode")
LUMO_DEFINE_CLASS(FocusEffectNode, EffectNode, "tovi::lumo::FocusEffectNode")
LUMO_DEFINE_CLASS(NotFocusEffectNode, EffectNode, "tovi::lumo::NotFocusEffectNode")
LUMO_DEFINE_CLASS(ExtendedNormalToFocusEffectNode, NormalToFocusEffectNode,
                  "tovi::lumo::ExtendedNormalToFocusEffectNode")
LUMO_DEFINE_CLASS(FocusToPressedEffectNode, EffectNode, "tovi::lumo::FocusToPressedEffectNode")
LUMO_DEFINE_CLASS(ExtendedFocusToPressedEffectNode, FocusToPressedEffectNode,
                  "tovi::lumo::ExtendedFocusToPressedEffectNode")

namespace {

const char* const c_showEffectNodeWarning =
    "Lumo: Warning: ShowEffectNode is deprecated and will be removed, use TransitionalEffectNode instead!\r\n";

} // namespace

// The answer false leaves the effect out for this drawing, and the weight is then ignored. An
// override that returns true should have set the weight.
bool EffectNode::applies(System*, const NodeState*, const EffectLink*, float* weight)
{
    *weight = 1.0f;
    return true;
}

bool EffectNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    float weight = 1.0f;
    // The content is still drawn when the effect is missing or does not apply; it then sees the
    // enclosing links alone.
    if (effect == nullptr || !applies(system, state, link, &weight))
        return Node::drawChain(system, state, area, clip, link);
    // A link that already carries an effect is not overwritten; such a node falls through and gets
    // its own link, so both effects run.
    if (sharesLink() && link != nullptr && link->effect == nullptr) {
        link->effect = effect;
        link->weight = weight;
        bool drawn = Node::drawChain(system, state, area, clip, link);
        // The link belongs to the caller, so the effect has to leave it before anything else is
        // drawn through it. The weight can stay, as a link without an effect is skipped and the
        // next user sets its own.
        link->effect = nullptr;
        return drawn;
    }
    EffectLink own = EffectLink::derived(link, effect);
    own.weight = weight;
    return Node::drawChain(system, state, area, clip, &own);
}

bool EffectNode::update(System* system, NodeState*, Rect*, float dt)
{
    // Does not ask applies, so an effect advances here even while it is left out of the drawing.
    return effect != nullptr ? effect->update(system, dt) : true;
}

bool EffectNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->effect(system, &effect, "Effect");
}

// The level is not limited to 0 to 1. A value of 1.5 gives a MoveEffect the share -0.5, which
// shifts the quad the opposite way.
bool VariableEffectNode::applies(System* system, const NodeState*, const EffectLink*, float* weight)
{
    *weight = effectLevel != nullptr ? effectLevel->getFloat(system) : 1.0f;
    return true;
}

bool VariableEffectNode::streamFields(System* system, FieldStream* stream)
{
    return EffectNode::streamFields(system, stream) && stream->data(system, &effectLevel, "Effect level");
}

bool TransitionalEffectNode::applies(System*, const NodeState*, const EffectLink* link, float* weight)
{
    // Exactly 1 means no transition is running, so the effect drops out and costs nothing at rest.
    if (link == nullptr || link->transitionLevel == 1.0f)
        return false;
    // A direction() of 0 accepts showing and hiding alike. With direction() 1 a screen being
    // hidden, whose link holds -1, is refused.
    if (direction() != 0.0f && link->transitionDirection != direction())
        return false;
    *weight = link->transitionLevel;
    return true;
}

bool ShowEffectNode::onCreate(System* system)
{
    // A failed creation returns before the warning is logged.
    if (!TransitionalEffectNode::onCreate(system))
        return false;
    if (system != nullptr)
        system->log("%s", c_showEffectNodeWarning);
    return true;
}

bool ShowEffectNode::read(System* system, IStream* stream)
{
    // Logged before reading, so the warning appears even if the read then fails.
    if (system != nullptr)
        system->log("%s", c_showEffectNodeWarning);
    return TransitionalEffectNode::read(system, stream);
}

bool NormalToFocusEffectNode::applies(System*, const NodeState* state, const EffectLink*, float* weight)
{
    float s = state != nullptr ? state->currentLevel() : 1.0f;
    // The range is half open: with from() at 1, level 1.25 passes 0.25 to weightAt, while level 2
    // is already outside. Ranges one apart therefore never apply together. Written as a negation,
    // the test also refuses a NaN level.
    if (!(s >= from() && s < from() + 1.0f))
        return false;
    *weight = weightAt(s - from());
    return true;
}

bool FocusEffectNode::applies(System*, const NodeState* state, const EffectLink*, float* weight)
{
    *weight = 1.0f;
    // No state counts as not focused, the reverse of NotFocusEffectNode, so for a given state
    // exactly one of the two conditions holds.
    return state != nullptr && state->hasFocus();
}

bool NotFocusEffectNode::applies(System*, const NodeState* state, const EffectLink*, float* weight)
{
    *weight = 1.0f;
    return state == nullptr || !state->hasFocus();
}

bool ExtendedNormalToFocusEffectNode::streamFields(System* system, FieldStream* stream)
{
    // The two values are taken as they come; nothing here requires the minimum to be the smaller
    // one.
    return NormalToFocusEffectNode::streamFields(system, stream) && stream->float_(&minValue, "Min value") &&
           stream->float_(&maxValue, "Max value");
}

bool ExtendedFocusToPressedEffectNode::streamFields(System* system, FieldStream* stream)
{
    return FocusToPressedEffectNode::streamFields(system, stream) && stream->float_(&minValue, "Min value") &&
           stream->float_(&maxValue, "Max value");
}

} // namespace tovi::lumo
