/*
 * The game's one-line text fields (player and server names, passwords,
 * ports, chat and filters). A field edits the text of its "String" while
 * it is editing: Select inside starts editing and locks the System's focus,
 * Select outside ends it; typed characters go in at the cursor, the menu
 * buttons move the cursor and delete.
 *
 * TwEditNode runs its "Select action" on Enter and registers itself with a
 * TwEditData, through which the game queues input for it, clears it, ends
 * editing and sets options (every second character dropped for keyboards
 * that report each twice, a text kept to the field's width, hidden text).
 * TwEditNodeInt takes digits only and keeps an integer data in step with
 * its text and within its limits. TwEditNodeNew belongs to a numbered
 * group: "Current index" names the field being edited, Tab moves on, and
 * the pointer is moved onto the chosen field.
 *
 * Pasted text (the character 22) comes from the System's clipboard: at most
 * c_maxPaste characters of it, each also held to "Max characters".
 */
#pragma once

#include <string>
#include <vector>

#include "TwLumo/Data.h"
#include "TwLumo/Node.h"

namespace tovi::lumo {

class TwEditNode;

class TwEditData : public Data {
    LUMO_CLASS(TwEditData)
public:
    TwEditData() = default;
    explicit TwEditData(const char* name) : Data(name) {}

    // The field becomes the current one; a field registers once.
    void registerField(TwEditNode* field);
    void unregisterField(TwEditNode* field);

    // Each addresses the current field and does nothing without one.
    void queueButton(int button);
    void queueCharacter(int code);
    void clearText(System* system);
    void setDoubledInput(bool on);
    void setFitWidth(bool on);
    void setMaxDigits(int count);
    void setHideText(bool on) { hideText = on; }
    void setEditing(bool on);
    void endEditing(System* system);
    void endEditingAll(System* system);

    TwEditNode* currentField() const { return m_current; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }

    bool integerFields = false;
    bool hideText = false;

private:
    std::vector<TwEditNode*> m_fields;
    TwEditNode* m_current = nullptr;
};

class TwEditNode : public Node {
    LUMO_CLASS(TwEditNode)
public:
    static constexpr float c_blinkTime = 0.4f;
    // The most characters one paste inserts.
    static constexpr int c_maxPaste = 1023;

    bool streamFields(System* system, FieldStream* stream) override;
    // Registers the field with its "Editbox data".
    bool read(System* system, IStream* stream) override;
    // Gives the registration up while the data still exists.
    bool visitRelease(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    // Only input index 1 edits.
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool onUnicodePress(System* system, Rect* rect, NodeState* state, int character, int inputIndex,
                        int repeat) override;
    bool onPostHide(System* system, Rect* rect, NodeState* state) override;

    // What TwEditData asks of its current field.
    void queueButton(int button);
    void queueCharacter(int code);
    void clearText(System* system);
    void setEditing(bool on) { editing = on; }
    // Clears the editing flag; the System's lock goes only when this field
    // took it.
    void endEditing(System* system);
    void startEditing(System* system);

    int cursor() const { return m_cursor; }
    int scroll() const { return m_scroll; }
    bool holdsLock() const { return m_holdsLock; }

    MenuFont* font = nullptr;
    Data* string = nullptr;
    int maxCharacters = -1;
    Action* selectAction = nullptr;
    TwEditData* editData = nullptr;
    // The editing flag ("Focus").
    bool editing = false;
    bool doubledInput = false;
    bool fitWidth = false;

protected:
    std::string textOf(System* system) const;
    float advance(System* system, int code) const;
    void adjustScroll(System* system, const Rect* rect);
    void placeCursor(System* system, const Rect* rect);
    void blink(float dt, float period);
    bool pointerInside(System* system, const Rect* rect) const;
    // The movement and deletion buttons; false for the others.
    bool editButton(System* system, int button, std::string* text, bool* changed);
    // The glyphs from the scroll index on and the cursor.
    bool drawField(System* system, Rect* area, EffectLink* link, bool snapDif, bool stopAtReturn, bool hidden);
    void runPending(System* system, Rect* rect, NodeState* state);
    bool insertTyped(System* system, const Rect* rect, int character, bool fit);
    bool paste(System* system, Rect* rect, NodeState* state, int inputIndex);

    int m_scroll = 0;
    int m_cursor = 0;
    float m_blink = -c_blinkTime;
    int m_pendingKind = 0;
    int m_pendingButton = 0;
    int m_pendingCharacter = 0;
    bool m_doubledPhase = false;
    bool m_holdsLock = false;
};

class TwEditNodeInt : public TwEditNode {
    LUMO_CLASS(TwEditNodeInt)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool onUnicodePress(System* system, Rect* rect, NodeState* state, int character, int inputIndex,
                        int repeat) override;

    Data* intData = nullptr;
    int minValue = -1;
    int maxValue = -1;
    int maxDigits = 4;

private:
    // The minimum, or 0 without one.
    int floor() const { return minValue != -1 ? minValue : 0; }
    void writeInt(System* system, int value);
    void syncInt(System* system, const std::string& text);

    bool m_refreshPending = true;
    float m_lastInt = 0;
};

class TwEditNodeNew : public TwEditNode {
    LUMO_CLASS(TwEditNodeNew)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool onUnicodePress(System* system, Rect* rect, NodeState* state, int character, int inputIndex,
                        int repeat) override;
    bool onPostHide(System*, Rect*, NodeState*) override { return false; }

    int index = 0;
    int maxIndex = 0;
    Data* currentIndex = nullptr;

private:
    bool m_firstUpdate = true;
    bool m_pointerMoved = false;
    float m_savedPointer[2] = {0, 0};
    bool m_restorePointer = false;
};

} // namespace tovi::lumo
