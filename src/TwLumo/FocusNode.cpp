/*
 * Runs a node's chain either with the pointer moved to a point given by data, or under a state
 * that the node owns. For the first, a scoped object overwrites the System's pointer position
 * around a call to the Node base and puts it back on return, so sending, drawing and updating see
 * the same point. For the second, updateChain refreshes the node's own state, and sending and
 * drawing pass that state on instead of the caller's. The free functions help nodes that hand such
 * a state down.
 */
#include "TwLumo/FocusNode.h"

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(FocusNode, Node, "tovi::lumo::FocusNode")
LUMO_DEFINE_CLASS(StickyNode, Node, "tovi::lumo::StickyNode")

EffectLink stateLink(EffectLink* parent, const NodeState& state)
{
    EffectLink link = EffectLink::derived(parent, nullptr);
    link.level = state.currentLevel();
    link.direction = state.direction();
    return link;
}

bool pointerInRect(System* system, const Rect& r)
{
    const float* p = system->getPointerPosition();
    return p[0] >= r.x && p[0] <= r.x + r.w && p[1] >= r.y && p[1] <= r.y + r.h;
}

bool drawChainInState(Node* node, System* system, NodeState* own, Rect* area, Rect* clip, EffectLink* link)
{
    if (link != nullptr && link->effect != nullptr) {
        // The derived link lives in this stack frame, so it is valid just until the draw returns.
        EffectLink derived = stateLink(link, *own);
        // The qualified call bypasses the override: StickyNode::drawChain calls this function, and
        // a virtual call would come back here without end.
        return node->Node::drawChain(system, own, area, clip, &derived);
    }
    return node->Node::drawChain(system, own, area, clip, link);
}

namespace {

// Puts the pointer at the focus point while it lives (only the coordinates
// that have data) and back afterwards.
class FocusPoint {
public:
    FocusPoint(System* system, Data* x, Data* y) : m_position(system->getPointerPosition())
    {
        m_saved[0] = m_position[0];
        m_saved[1] = m_position[1];
        // Both are read before either moves: a focus data may read the pointer.
        float fx = x != nullptr ? x->getFloat(system) : m_saved[0];
        float fy = y != nullptr ? y->getFloat(system) : m_saved[1];
        m_position[0] = fx;
        m_position[1] = fy;
    }
    // A copy would put the pointer back a second time when it is destroyed.
    FocusPoint(const FocusPoint&) = delete;
    FocusPoint& operator=(const FocusPoint&) = delete;
    ~FocusPoint()
    {
        // Nested focus points end in reverse order, so an inner one restores the point that the
        // outer one had set.
        m_position[0] = m_saved[0];
        m_position[1] = m_saved[1];
    }

private:
    float* m_position;
    float m_saved[2];
};

} // namespace

void FocusNode::sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender)
{
    FocusPoint focus(system, focusX, focusY);
    Node::sendToLinks(system, state, rect, sender);
}

bool FocusNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    FocusPoint focus(system, focusX, focusY);
    return Node::drawChain(system, state, area, clip, link);
}

bool FocusNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    FocusPoint focus(system, focusX, focusY);
    return Node::updateChain(system, state, rect, dt);
}

bool FocusNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &focusX, "Focus X") &&
           stream->data(system, &focusY, "Focus Y");
}

void StickyNode::sendToLinks(System* system, NodeState*, Rect* rect, EventSender* sender)
{
    sender->deliver(system, &m_next, rect, &m_ownState);
}

bool StickyNode::drawChain(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    return drawChainInState(this, system, &m_ownState, area, clip, link);
}

bool StickyNode::updateChain(System* system, NodeState* state, Rect* rect, float dt)
{
    // Built from the caller's state; the result goes into m_ownState, which the chain is then
    // updated with.
    NodeState::UpdateArgs args = NodeState::UpdateArgs::within(*state, system, &m_next, rect, dt);
    // The comparison is exact, and with either data missing the state follows the ordinary update.
    if (variable != nullptr && value != nullptr && variable->getFloat(system) == value->getFloat(system))
        m_ownState.updateSticky(args, c_stickyLevel);
    else
        m_ownState.update(args);
    return Node::updateChain(system, &m_ownState, rect, dt);
}

bool StickyNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->data(system, &value, "Data");
}

} // namespace tovi::lumo
