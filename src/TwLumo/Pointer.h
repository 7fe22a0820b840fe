/*
 * The pointer objects. The System's Pointer keeps the menu cursor (a node
 * drawn at the pointer position) and turns button and character input into
 * queued events. A DynamicIndexPointer hands out player numbers to input
 * devices in the order in which they first press a button while the order
 * is locked (LockPointerAction, UnlockPointerAction).
 */
#pragma once

#include "TwLumo/Function.h"
#include "TwLumo/Object.h"

namespace tovi::lumo {

class Pointer : public Object {
    LUMO_CLASS(Pointer)
public:
    // Releases the current cursor and keeps the node, which it then owns.
    void setCursor(System* system, Node* cursor);
    Node* getCursor() const { return m_cursor; }

    // The cursor at the pointer position.
    virtual bool draw(System* system);
    virtual bool update(System* system, float dt);
    virtual bool pointerMove(System* system, float x, float y);
    virtual bool buttonPress(System* system, int button, int inputIndex, int repeat);
    virtual bool buttonRelease(System* system, int button, int inputIndex);
    virtual bool unicodePress(System* system, int character, int inputIndex, int repeat);
    virtual bool unicodeRelease(System* system, int character, int inputIndex);

    bool visitRelease(System* system, FieldStream* stream) override;

    float cursorSize[2] = {20, 20};

private:
    Node* m_cursor = nullptr;
};

class DynamicIndexPointer : public Pointer {
    LUMO_CLASS(DynamicIndexPointer)
public:
    static constexpr int c_noOrder = 100;

    bool buttonPress(System* system, int button, int inputIndex, int repeat) override;
    bool buttonRelease(System* system, int button, int inputIndex) override;
    bool visitRelink(System* system, FieldStream* stream) override;

    // All numbers taken back; locked or not.
    void resetOrder(bool locked);
    // Takes the number of a device slot (0-3) back; later numbers move down.
    void releaseDevice(int slot);
    // The device slot (0-3) that has number order + 1, else 0.
    int deviceOfOrder(int order) const;

    bool isLocked = false;
    // The player number of each device slot, c_noOrder for none.
    int indexOrder[4] = {c_noOrder, c_noOrder, c_noOrder, c_noOrder};
    int assignedCount = 0;

private:
    // The input index the press is queued with.
    int order(int inputIndex);
};

class LockPointerAction : public Action {
    LUMO_CLASS(LockPointerAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    // Streamed only; the action does not read it.
    Data* inputIndexData = nullptr;
};

class UnlockPointerAction : public Action {
    LUMO_CLASS(UnlockPointerAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
};

} // namespace tovi::lumo
