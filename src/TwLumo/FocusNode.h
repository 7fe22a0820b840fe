/*
 * Focus follows the pointer: a node is focused while the pointer is over
 * it. Two nodes bend that rule for their chain. A FocusNode makes its chain
 * see the pointer at a point given by data ("Focus X", "Focus Y"), so a
 * pad or the keyboard can focus items without a mouse. A StickyNode gives
 * its chain a state of its own that stays at level 4 (one above pressed)
 * while "Variable" equals "Data", which keeps the current choice of a menu
 * lit.
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class FocusNode : public Node {
    LUMO_CLASS(FocusNode)
public:
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* focusX = nullptr;
    Data* focusY = nullptr;
};

class StickyNode : public Node {
    LUMO_CLASS(StickyNode)
public:
    static constexpr float c_stickyLevel = 4.0f;

    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    const NodeState& ownState() const { return m_ownState; }

    Data* variable = nullptr;
    Data* value = nullptr;

private:
    NodeState m_ownState;
};

// A link below parent without an effect of its own that carries a node
// state's level and direction (what containers hand their children when
// the parent link has an effect).
EffectLink stateLink(EffectLink* parent, const NodeState& state);
// Whether the System's pointer lies in the rectangle, edges included.
bool pointerInRect(System* system, const Rect& rect);
// A node and its chain drawn under a state of its own: through a stateLink
// when the incoming link carries an effect.
bool drawChainInState(Node* node, System* system, NodeState* own, Rect* area, Rect* clip, EffectLink* link);

} // namespace tovi::lumo
