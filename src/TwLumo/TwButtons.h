/*
 * The game's picture buttons. Each draws one of its pictures over the
 * rectangle its chain gives it, tests the pointer against its own "Width"
 * and "Height" from that rectangle's top left corner (edges outside), and
 * runs its "Action" when Select is pressed over it. TwButtonNode is the
 * plain button and consumes every press that reaches it;
 * TwNavigationButtonNode publishes the index of the button under the
 * pointer and shows the clicked one of its group; TwSelectButtonNode is a
 * radio button: the one whose "Index" the shared "Current clicked index"
 * holds shows its clicked picture.
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class TwButtonNode : public Node {
    LUMO_CLASS(TwButtonNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;

    // Strictly inside Width x Height from the rectangle's top left corner.
    bool pointerInside(System* system, const Rect& rect) const;
    MenuTexture* currentPicture() const { return m_current; }

    MenuTexture* picture = nullptr;
    MenuTexture* mouseOverPicture = nullptr;
    Action* action = nullptr;
    float width = 20.0f;
    float height = 20.0f;

protected:
    void runAction(System* system, Rect* rect, NodeState* state);
    bool drawCurrent(System* system, Rect* area, Rect* clip, EffectLink* link);

    MenuTexture* m_current = nullptr;
};

class TwNavigationButtonNode : public TwButtonNode {
    LUMO_CLASS(TwNavigationButtonNode)
public:
    enum State { SNormal = 0, SHidden = 1, SHighlighted = 2, SClicked = 3 };

    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;

    int buttonState() const { return m_state; }

    MenuTexture* clickedPicture = nullptr;
    bool mouseOverButton = false;
    int index = 0;
    Data* currentMouseOverIndex = nullptr;
    Data* currentClickedIndex = nullptr;
    Data* mouseOverActive = nullptr;

private:
    bool m_inside = false;
    bool m_wasInside = false;
    int m_state = SNormal;
};

class TwSelectButtonNode : public TwButtonNode {
    LUMO_CLASS(TwSelectButtonNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;

    MenuTexture* clickedPicture = nullptr;
    int index = 0;
    Data* currentClickedIndex = nullptr;

private:
    bool m_inside = false;
};

} // namespace tovi::lumo
