/*
 * Nodes that change how the rest of their chain is drawn, updated or
 * reached: ClipNode clips everything after it to its own rectangle,
 * ZoomNode moves it in depth by "Z", DisableNode enables and disables it
 * from "Disable data" (0 disables), and EditNode is a one-line text field
 * that edits the text of "String" with the menu buttons and typed
 * characters while it is in edit mode (Select toggles it, and locks the
 * System's focus meanwhile).
 */
#pragma once

#include "TwLumo/Node.h"

namespace tovi::lumo {

class ClipNode : public Node {
    LUMO_CLASS(ClipNode)
public:
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
};

class ZoomNode : public Node {
    LUMO_CLASS(ZoomNode)
public:
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* z = nullptr;

private:
    Rect zoomed(System* system, const Rect* rect) const;
};

class DisableNode : public Node {
    LUMO_CLASS(DisableNode)
public:
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    NodeState* getChildState() override { return &m_ownState; }
    bool read(System* system, IStream* stream) override;
    bool streamFields(System* system, FieldStream* stream) override;

    bool isEnabled() const { return m_enabled; }

    Data* disableData = nullptr;

private:
    void readEnabled(System* system);

    bool m_enabled = true;
    NodeState m_ownState;
};

class EditNode : public Node {
    LUMO_CLASS(EditNode)
public:
    static constexpr float c_blinkTime = 0.4f;

    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    // Only input index 1 edits.
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    // Inserts the character's low byte at the cursor (no length limit).
    bool onUnicodePress(System* system, Rect* rect, NodeState* state, int character, int inputIndex,
                        int repeat) override;
    bool streamFields(System* system, FieldStream* stream) override;

    bool isEditing() const { return m_editing; }
    int cursor() const { return m_cursor; }
    int scroll() const { return m_scroll; }

    MenuFont* font = nullptr;
    Data* string = nullptr;
    // Streamed and kept; no limit is set with it.
    int maxCharacters = -1;

private:
    // Holds the cursor and scroll inside the text first: the text may have
    // been shortened from elsewhere.
    void adjustScroll(System* system, const Rect* rect);
    float advance(System* system, int code);

    int m_scroll = 0;
    int m_cursor = 0;
    float m_blink = -c_blinkTime;
    bool m_editing = false;
};

} // namespace tovi::lumo
