/*
 * The game's small animated and tinted classes: two nodes that move a
 * number towards a target in two linear phases once "Go" is set (panels
 * slide, values fade), two colour effects that take their colour from data
 * at draw time, the game's two sliders (the value held in range, a lost
 * release noticed, fixed steps), a counter that counts a data down or up in
 * whole steps, two credits rolls and a dark panel with a light rim.
 *
 *     "Value" 0, "End value" 100, "Start time" 1, "Start percentage" 0.8,
 *     "End time" 4: once "Go" reads non-zero the value climbs 80 a second
 *     for a second, then 5 a second for four, ends at 100 and "Go" is 0.
 */
#pragma once

#include "TwLumo/BasicNodes.h"
#include "TwLumo/DrawEffects.h"
#include "TwLumo/EffectNode.h"

namespace tovi::lumo {

class TwAddSubEffectNode : public EffectNode {
    LUMO_CLASS(TwAddSubEffectNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    // False (the chain behind stops) while a reference is missing.
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

    Data* value = nullptr;
    Data* endValue = nullptr;
    Data* startTime = nullptr;
    Data* startPercentage = nullptr;
    Data* endTime = nullptr;
    Data* delay = nullptr;
    Data* up = nullptr;
    Data* go = nullptr;

protected:
    bool streamMoveFields(System* system, FieldStream* stream, Action** nextAction);
    virtual void onDone(System*, NodeState*, Rect*) {}

    float m_delayLeft = 0;
    float m_elapsed = 0;
    float m_total = 0;
    float m_firstPart = 0;
    float m_secondPart = 0;
    float m_firstRate = 0;
    float m_secondRate = 0;
    bool m_armed = true;
};

// Runs "Next action" when a move ends.
class TwAddSubNextEffectNode : public TwAddSubEffectNode {
    LUMO_CLASS(TwAddSubNextEffectNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    Action* nextAction = nullptr;

protected:
    void onDone(System* system, NodeState* state, Rect* rect) override;
};

// Every corner becomes (r x r, g x g, b x b, a x a) of the four data (1
// each without its data).
class TwMultiplyColorEffect : public ColorEffect {
    LUMO_CLASS(TwMultiplyColorEffect)
public:
    TwMultiplyColorEffect() = default;
    TwMultiplyColorEffect(Data* r, Data* g, Data* b, Data* a) : red(r), green(g), blue(b), alpha(a) {}

    bool streamFields(System* system, FieldStream* stream) override;

    Data* red = nullptr;
    Data* green = nullptr;
    Data* blue = nullptr;
    Data* alpha = nullptr;

protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

// Every corner multiplied by a fixed red, green and blue and the alpha of
// "Alpha".
class TwMultiplyColorEffect2 : public ColorEffect {
    LUMO_CLASS(TwMultiplyColorEffect2)
public:
    TwMultiplyColorEffect2() = default;
    TwMultiplyColorEffect2(float r, float g, float b) : ColorEffect(r, g, b, 1.0f) {}

    bool streamFields(System* system, FieldStream* stream) override;

    Data* alpha = nullptr;

protected:
    void paint(System* system, Quad* quad, const EffectLink* link) override;
};

// A SliderNode whose value stays in its range after every update and whose
// knob is let go within a quarter of a second when the pointer's button is
// found up (a release that never arrived).
class TwSliderNode : public SliderNode {
    LUMO_CLASS(TwSliderNode)
public:
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

protected:
    // Applied to a value the player dragged to.
    virtual void snap(System*) {}

private:
    float m_releaseCheckTimer = 0;
};

// Moves in steps of "Interval": a dragged value rounds up to the next
// whole step; a value of 0 or below becomes 0.
class TwFixedSliderNode : public TwSliderNode {
    LUMO_CLASS(TwFixedSliderNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float interval = 1.0f;

protected:
    void snap(System* system) override;
};

// Moves "Value" in whole steps at the rate that reaches "End value" in
// "Time" seconds (fixed at the first update with "Go" set) and puts it back
// to "Reset value" once it has passed below "End value".
class TwCreditsNode : public Node {
    LUMO_CLASS(TwCreditsNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

    Data* value = nullptr;
    float endValue = 0;
    float resetValue = 0;
    float time = 0;
    Data* go = nullptr;

private:
    float m_total = 0;
    float m_rate = 0;
    float m_carry = 0;
    bool m_armed = true;
};

// Scrolls "Text" upwards through its rectangle, each line centred, starting
// one line below the bottom; when the whole text has passed the top it
// starts again and flips "Restart toggle".
class TwVerticalScrollNode : public Node {
    LUMO_CLASS(TwVerticalScrollNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool onPreShow(System* system, Rect* rect, NodeState* state) override;

    float scrollOffset() const { return m_scrollOffset; }

    Data* text = nullptr;
    MenuFont* font = nullptr;
    float scrollSpeed = 1.0f;
    Data* scrollSpeedMultiplier = nullptr;
    Data* restartToggle = nullptr;

protected:
    virtual MenuFont* drawingFont() const { return font; }

private:
    float m_scrollOffset = 0;
};

// The same with the font of "Style"; its records carry a version, 1.
class TwVerticalScrollExNode : public TwVerticalScrollNode {
    LUMO_CLASS(TwVerticalScrollExNode)
public:
    static constexpr int c_version = 1;

    bool streamFields(System* system, FieldStream* stream) override;

    Style* style = nullptr;

protected:
    MenuFont* drawingFont() const override;

private:
    int m_version = c_version;
};

// A translucent dark panel with a white rim two units wide, both fading
// with the screen's transition; "Thickness" is kept and not used.
class TwRectangle : public Node {
    LUMO_CLASS(TwRectangle)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    float thickness = 1.0f;
};

} // namespace tovi::lumo
