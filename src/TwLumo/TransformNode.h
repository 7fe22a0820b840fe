/*
 * Nodes that shape the walk of a chain. A TransformNode places its
 * "Transformed node" subtree in a rectangle of its own (offset by X, Y from
 * the incoming one, sized Width x Height) and gives it a state of its own:
 * this is where pointer focus is decided. A TranslateNode shifts the rest
 * of its chain by data; WindowNode and DragWindowNode are transforms the
 * player drags with Select. A CullNode fades the rest of its chain in and
 * out under a data condition, and a NavigateViewNode prints the path of a
 * navigation tree with its current entry highlighted.
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class TransformNode : public Node {
    LUMO_CLASS(TransformNode)
public:
    int getLinkCount() const override { return 2; }
    Node** getLinkField(int index) override;
    void setLink(int index, Node* node) override;
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    void resetChain() override;
    NodeState* getChildState() override { return &m_ownState; }
    bool streamFields(System* system, FieldStream* stream) override;

    // The subtree's rectangle inside the incoming one.
    Rect subtreeRect(const Rect& rect) const;
    const NodeState& ownState() const { return m_ownState; }

    float x = 0.0f;
    float y = 0.0f;
    float width = 20.0f;
    float height = 20.0f;
    Node* transformedNode = nullptr;

protected:
    NodeState m_ownState;
};

class TranslateNode : public Node {
    LUMO_CLASS(TranslateNode)
public:
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    NodeState* getChildState() override { return &m_ownState; }
    bool streamFields(System* system, FieldStream* stream) override;

    Data* x = nullptr;
    Data* y = nullptr;

private:
    Rect translated(System* system, const Rect& rect) const;

    NodeState m_ownState;
};

class WindowNode : public TransformNode {
    LUMO_CLASS(WindowNode)
};

// Follows the pointer while Select is held down on it.
class DragWindowNode : public WindowNode {
    LUMO_CLASS(DragWindowNode)
public:
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool onButtonRelease(System* system, Rect* rect, NodeState* state, int button, int inputIndex) override;
    bool onPointerMove(System* system, Rect* rect, NodeState* state) override;
    bool onPointerMoveOut(System* system, Rect* rect, NodeState* state) override;

    bool isDragging() const { return m_dragging; }

private:
    bool m_dragging = false;
    float m_last[2] = {0, 0};
};

// Visible while "Data" reads non-zero (or is none), faded over "In time"
// and "Out time" seconds; fully faded out, the rest of the chain is neither
// drawn, updated nor sent anything.
class CullNode : public Node {
    LUMO_CLASS(CullNode)
public:
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    float visibility() const { return m_visibility; }

    Data* data = nullptr;
    float inTime = 0.0f;
    float outTime = 0.0f;

private:
    float m_visibility = 0.0f;
    bool m_fadingOut = false;
};

// The breadcrumb "root - ... - current - highlighted child - ...", each
// line centred, the current entry's text yellow and underlined.
class NavigateViewNode : public Node {
    LUMO_CLASS(NavigateViewNode)
public:
    static constexpr int c_textRoom = 512;

    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Tree* navigateTree = nullptr;
    MenuFont* font = nullptr;
};

} // namespace tovi::lumo
