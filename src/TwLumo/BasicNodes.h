/*
 * The basic visible nodes: TextNode prints a Data's text in a style,
 * PictureNode stretches a picture over its rectangle, SplitNode forks a
 * chain so that a second chain is drawn and updated in the same place, and
 * SliderNode is a horizontal slider whose knob (its "Cursor node" chain)
 * shows "Data" between "Minimum value" and "Maximum value" and writes it
 * back while the player drags it with Select. "Number visible" sets the
 * knob's share of the track.
 *
 * A slider needs a range (maximum other than minimum) and a knob shorter
 * than its track and longer than 0: outside that it keeps its knob at the
 * left end and writes no value, and a press only takes the drag.
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class TextNode : public Node {
    LUMO_CLASS(TextNode)
public:
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* string = nullptr;
    Style* style = nullptr;
};

class PictureNode : public Node {
    LUMO_CLASS(PictureNode)
public:
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool streamFields(System* system, FieldStream* stream) override;

    MenuTexture* picture = nullptr;
};

class SplitNode : public Node {
    LUMO_CLASS(SplitNode)
public:
    int getLinkCount() const override { return 2; }
    Node** getLinkField(int index) override;
    void setLink(int index, Node* node) override;
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    // The split chain first: when it stops, this chain is not updated.
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    void resetChain() override;
    bool streamFields(System* system, FieldStream* stream) override;

    Node* splitNode = nullptr;
};

class SliderNode : public Node {
    LUMO_CLASS(SliderNode)
public:
    int getLinkCount() const override { return 2; }
    Node** getLinkField(int index) override;
    void setLink(int index, Node* node) override;
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool onButtonRelease(System* system, Rect* rect, NodeState* state, int button, int inputIndex) override;
    bool onButtonReleaseOutside(System* system, Rect* rect, NodeState* state, int button, int inputIndex) override;
    bool streamFields(System* system, FieldStream* stream) override;

    // The knob's length along a track of width trackWidth.
    float knobLength(float trackWidth) const;
    Rect knobRect(const Rect& rect) const;
    float knobPosition() const { return m_position; }
    float grabOffset() const { return m_grab; }
    const NodeState& ownState() const { return m_ownState; }

    Node* cursorNode = nullptr;
    Data* data = nullptr;
    float minimumValue = 0.0f;
    float maximumValue = 1.0f;
    float numberVisible = 1.0f;

private:
    // Whether the geometry of a track of this width is usable.
    bool valid(float trackWidth) const;
    void followValue(System* system, const Rect& rect);
    void page(float c, float trackWidth);
    bool letGo(System* system, const Rect& rect, int button);
    // Set while a press of this slider holds the System's lock.
    bool m_holdsLock = false;

    float m_position = 0.0f;
    float m_grab = 0.0f;
    NodeState m_ownState;
};

} // namespace tovi::lumo
