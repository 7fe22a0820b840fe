/*
 * Turns device input into queued System events and draws and updates a cursor node at the pointer
 * position. That position lives in the System: moves write it, and drawing and updating read it
 * back. In the dynamic variant, button events first pass through a table of player numbers, so the
 * queued event carries a player number instead of the device's input index. The lock actions reset
 * that table and switch numbering on or off through the System's current pointer.
 */
#include "TwLumo/Pointer.h"

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Function, Object, "tovi::lumo::Function")
LUMO_DEFINE_CLASS(Action, Object, "tovi::lumo::Action")
LUMO_DEFINE_CLASS(RemoveEventAction, Action, "tovi::lumo::RemoveEventAction")
LUMO_DEFINE_CLASS(Pointer, Object, "tovi::lumo::Pointer")
LUMO_DEFINE_CLASS(DynamicIndexPointer, Pointer, "tovi::lumo::DynamicIndexPointer")
LUMO_DEFINE_CLASS(LockPointerAction, Action, "tovi::lumo::LockPointerAction")
LUMO_DEFINE_CLASS(UnlockPointerAction, Action, "tovi::lumo::UnlockPointerAction")

bool Function::call(System* system)
{
    if (getName() != nullptr && system != nullptr)
        system->log("Lumo: FunctionCall: %s\r\n", getName());
    return true;
}

bool Action::execute(System*, Rect*, NodeState*, const EventRecord*) { return false; }

// Pointer

void Pointer::setCursor(System* system, Node* cursor)
{
    // The old cursor goes first: an unnamed one is given up for destruction, a named one is only
    // unlinked because the node tree owns it.
    release(system, &m_cursor);
    m_cursor = cursor;
}

namespace {

// The pointer position becomes the rectangle's x and y corner, not its centre: a 20 by 20 cursor
// at (100, 50) spans 100 to 120 and 50 to 70.
Rect cursorRect(System* system, const float size[2])
{
    const float* position = system->getPointerPosition();
    return Rect(position, size, 0);
}

} // namespace

bool Pointer::draw(System* system)
{
    if (m_cursor == nullptr)
        return true;
    Rect rect = cursorRect(system, cursorSize);
    // State and link are fresh on each call, so the cursor inherits no transition or state from
    // the menu's screens.
    NodeState state;
    EffectLink link;
    m_cursor->drawChain(system, &state, &rect, nullptr, &link);
    return true;
}

bool Pointer::update(System* system, float dt)
{
    // Copied before the cursor test, so the previous position is kept current without a cursor
    // too. A move that arrives after this update shows up as the difference between the two
    // positions.
    float* previous = system->getPreviousPointerPosition();
    previous[0] = system->getPointerPosition()[0];
    previous[1] = system->getPointerPosition()[1];
    if (m_cursor == nullptr)
        return true;
    Rect rect = cursorRect(system, cursorSize);
    NodeState state;
    return m_cursor->updateChain(system, &state, &rect, dt);
}

bool Pointer::pointerMove(System* system, float x, float y)
{
    system->getPointerPosition()[0] = x;
    system->getPointerPosition()[1] = y;
    return true;
}

bool Pointer::buttonPress(System* system, int button, int inputIndex, int repeat)
{
    // The first argument is the event kind: 1 button press, 2 button release, 4 character press, 5
    // character release. Releases pass 0 where presses pass the repeat count.
    system->queueInput(1, inputIndex, static_cast<float>(button), static_cast<float>(repeat), 0);
    return true;
}

bool Pointer::buttonRelease(System* system, int button, int inputIndex)
{
    system->queueInput(2, inputIndex, static_cast<float>(button), 0, 0);
    return true;
}

bool Pointer::unicodePress(System* system, int character, int inputIndex, int repeat)
{
    system->queueInput(4, inputIndex, static_cast<float>(character), static_cast<float>(repeat), 0);
    return true;
}

bool Pointer::unicodeRelease(System* system, int character, int inputIndex)
{
    system->queueInput(5, inputIndex, static_cast<float>(character), 0, 0);
    return true;
}

// The cursor is not streamed, but it belongs to the pointer.
bool Pointer::visitRelease(System* system, FieldStream* stream)
{
    bool released = Object::visitRelease(system, stream);
    release(system, &m_cursor);
    return released;
}

// DynamicIndexPointer

int DynamicIndexPointer::order(int inputIndex)
{
    // Input index n (1-4) is device slot n; any other index counts as none.
    int slot = inputIndex >= 1 && inputIndex <= 4 ? inputIndex - 1 : -1;
    if (isLocked && slot >= 0) {
        // A slot takes the next number only if that is lower than the one it holds. After a reset,
        // slot 2 pressing first compares 1 with 100 and gets 1; slot 0 then gets 2; slot 2
        // pressing again compares 3 with 1 and keeps 1.
        if (assignedCount + 1 < indexOrder[slot])
            indexOrder[slot] = ++assignedCount;
        return indexOrder[slot];
    }
    // While unlocked, the pressing device becomes player 1 and the other slots lose their number.
    // assignedCount stays as it is, since it counts only numbers handed out under the lock.
    for (int i = 0; i < 4; ++i)
        indexOrder[i] = i == slot ? 1 : c_noOrder;
    return 1;
}

bool DynamicIndexPointer::buttonPress(System* system, int button, int inputIndex, int repeat)
{
    system->queueInput(1, order(inputIndex), static_cast<float>(button), static_cast<float>(repeat), 0);
    return true;
}

bool DynamicIndexPointer::buttonRelease(System* system, int button, int inputIndex)
{
    // A release only looks the number up and does not assign one; handing out numbers is left to
    // presses. While unlocked it is 1, as for presses.
    int index = isLocked && inputIndex >= 1 && inputIndex <= 4 ? indexOrder[inputIndex - 1] : 1;
    system->queueInput(2, index, static_cast<float>(button), 0, 0);
    return true;
}

bool DynamicIndexPointer::visitRelink(System* system, FieldStream* stream)
{
    if (!Object::streamFields(system, stream))
        return false;
    for (int& order : indexOrder)
        if (!stream->int_(&order, "Index order"))
            return false;
    return stream->boolean(&isLocked, "Is locked");
}

void DynamicIndexPointer::resetOrder(bool locked)
{
    for (int& order : indexOrder)
        order = c_noOrder;
    assignedCount = 0;
    isLocked = locked;
}

void DynamicIndexPointer::releaseDevice(int slot)
{
    if (slot < 0 || slot > 3 || indexOrder[slot] == c_noOrder)
        return;
    int released = indexOrder[slot];
    // Closing the gap keeps the numbers consecutive. With orders 2, 1, 3, none and a count of 3,
    // releasing slot 1 leaves 1, none, 2, none and a count of 2, so the next new device gets 3.
    for (int& order : indexOrder)
        if (order != c_noOrder && order > released)
            --order;
    indexOrder[slot] = c_noOrder;
    // The count can be 0 here, because an unlocked press marks its slot with 1 without counting
    // it.
    if (assignedCount > 0)
        --assignedCount;
}

int DynamicIndexPointer::deviceOfOrder(int order) const
{
    // The argument counts from 0 while the table counts from 1: with orders 2, 1, none, none,
    // order 0 gives slot 1. A result of 0 can mean slot 0 or no match.
    for (int slot = 0; slot < 4; ++slot)
        if (indexOrder[slot] == order + 1)
            return slot;
    return 0;
}

// The lock actions answer false: an action list goes on past them.

namespace {

void resetPointerOrder(System* system, bool locked)
{
    if (system == nullptr)
        return;
    // The System may hold a plain Pointer, which has no numbers to reset; the action then has no
    // effect.
    if (auto* pointer = lumoCast<DynamicIndexPointer>(*system->getPointer()))
        pointer->resetOrder(locked);
}

} // namespace

bool LockPointerAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    resetPointerOrder(system, true);
    return false;
}

bool LockPointerAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &inputIndexData, "Input index data");
}

bool UnlockPointerAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    resetPointerOrder(system, false);
    return false;
}

} // namespace tovi::lumo
