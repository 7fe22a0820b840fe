/*
 * A vertical list of nodes with a selection moved by the menu buttons
 * (NodeListNode), a node that scales the rectangle of its chain by two
 * variables (ScaleNode), and the text of a localised text number
 * (LocaleStringData, through the System's lexicon).
 */
#pragma once

#include <string>

#include "TwLumo/Node.h"
#include "TwLumo/ObjectList.h"
#include "TwLumo/TextData.h"

namespace tovi::lumo {

// Its entries in rows of "Item height" from the top of its rectangle; the
// current entry draws pressed, the others normal. Up and down move the
// current entry (writing its position into "Index"); Select presses it.
class NodeListNode : public Node {
    LUMO_CLASS(NodeListNode)
public:
    NodeListNode();

    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool streamFields(System* system, FieldStream* stream) override;

    ObjectList list;
    Data* index = nullptr;
    float itemHeight = 15.0f;
    // Streamed and kept; the node plays neither.
    Sound* selectSound = nullptr;
    Sound* upDownSound = nullptr;

private:
    template <class Visit>
    void forEachRow(const Rect& area, Visit visit);
};

class ScaleNode : public Node {
    LUMO_CLASS(ScaleNode)
public:
    void sendToLinks(System* system, NodeState* state, Rect* rect, EventSender* sender) override;
    bool drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool updateChain(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* widthScale = nullptr;
    Data* heightScale = nullptr;

private:
    Rect scaled(System* system, const Rect& rect) const;
};

// The System's localised text of "Int", fetched on first use after the
// number changed or invalidate.
class LocaleStringData : public StringData {
    LUMO_CLASS(LocaleStringData)
public:
    LocaleStringData() = default;
    explicit LocaleStringData(int id) : textId(id) {}

    // The number becomes x + 0.5 truncated toward zero.
    bool setFloat(System* system, float value) override;
    // The text read as a decimal number.
    bool setString(System* system, const char* text) override;
    float getFloat(System*) override { return static_cast<float>(textId); }
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;
    virtual void invalidate() { m_loaded = false; }

    int textId = 0;

private:
    std::u16string m_text;
    bool m_loaded = false;
};

} // namespace tovi::lumo
