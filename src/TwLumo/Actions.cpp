/*
 * Carries out the effects a menu can ask for: running other actions, writing Data objects, moving
 * the pointer and playing sounds. The two compound actions hand the same area, state and event to
 * their members and combine the answers. Most of the others ignore those arguments;
 * LastInputIndexAction reads the input index, and the gliding actions need an update event, whose
 * code is the frame time. SetVariableSoftAction and SoundAction keep the work in execute and leave
 * one number, the step or the volume, to a virtual method, so their subclasses change that number
 * alone.
 */
#include "TwLumo/Actions.h"

#include <cmath>

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Node.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(ActionListAction, Action, "tovi::lumo::ActionListAction")
LUMO_DEFINE_CLASS(SplitAction, Action, "tovi::lumo::SplitAction")
LUMO_DEFINE_CLASS(SetFocusAction, Action, "tovi::lumo::SetFocusAction")
LUMO_DEFINE_CLASS(LastInputIndexAction, Action, "tovi::lumo::LastInputIndexAction")
LUMO_DEFINE_CLASS(SetVariableAction, Action, "tovi::lumo::SetVariableAction")
LUMO_DEFINE_CLASS(SetStringAction, Action, "tovi::lumo::SetStringAction")
LUMO_DEFINE_CLASS(ToggleVariableAction, Action, "tovi::lumo::ToggleVariableAction")
LUMO_DEFINE_CLASS(ModifyVariableAction, Action, "tovi::lumo::ModifyVariableAction")
LUMO_DEFINE_CLASS(SetVariableSoftAction, SetVariableAction, "tovi::lumo::SetVariableSoftAction")
LUMO_DEFINE_CLASS(SetVariableSineAction, SetVariableSoftAction, "tovi::lumo::SetVariableSineAction")
LUMO_DEFINE_CLASS(SetVariableSinusAction, SetVariableSineAction, "tovi::lumo::SetVariableSinusAction")
LUMO_DEFINE_CLASS(SetVariableArrayAction, SetVariableAction, "tovi::lumo::SetVariableArrayAction")
LUMO_DEFINE_CLASS(SoundAction, Action, "tovi::lumo::SoundAction")
LUMO_DEFINE_CLASS(VolumedSoundAction, SoundAction, "tovi::lumo::VolumedSoundAction")

// Compound actions

ActionListAction::ActionListAction() : list(Action::classDescriptor()) {}

bool ActionListAction::execute(System* system, Rect* area, NodeState* state, const EventRecord* event)
{
    // A list may hold itself (a damaged file).
    ChainWalk walk(system);
    // False, as if no member had consumed the event.
    if (walk.tooDeep())
        return false;
    for (ObjectList::Element* e = list.firstElement(); e != nullptr; e = list.nextElement(e)) {
        // The unchecked cast relies on the constructor, which sets the list up with Action's class
        // descriptor.
        auto* action = static_cast<Action*>(list.objectOf(e));
        // Empty entries are skipped. If three members would answer false, true and false, the
        // third does not run, so the order in the list matters.
        if (action != nullptr && action->execute(system, area, state, event))
            return true;
    }
    return false;
}

bool ActionListAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->list(system, &list, "Action list");
}

bool SplitAction::execute(System* system, Rect* area, NodeState* state, const EventRecord* event)
{
    ChainWalk walk(system);
    if (walk.tooDeep())
        return false;
    // Both answers are stored before they are combined. Written as one || expression, a true from
    // Action 1 would keep Action 2 from running.
    bool first = action1 != nullptr && action1->execute(system, area, state, event);
    bool second = action2 != nullptr && action2->execute(system, area, state, event);
    return first || second;
}

bool SplitAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->action(system, &action1, "Action 1") &&
           stream->action(system, &action2, "Action 2");
}

bool SetFocusAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    // The present position is the fallback for each coordinate. With the pointer at (100, 200), x
    // reading 320 and no y, the move goes to (320, 200).
    float px = system->getPointerPosition()[0];
    float py = system->getPointerPosition()[1];
    if (x != nullptr)
        px = x->getFloat(system);
    if (y != nullptr)
        py = y->getFloat(system);
    system->pointerMove(px, py);
    return false;
}

bool SetFocusAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &x, "x") && stream->data(system, &y, "y");
}

bool LastInputIndexAction::execute(System* system, Rect*, NodeState*, const EventRecord* event)
{
    // An input index of 0 means the event has none, so the stored value stays as it was. An index
    // of 3 is stored as 2.
    if (event != nullptr && event->inputIndex != 0 && lastInputIndex != nullptr)
        lastInputIndex->setFloat(system, static_cast<float>(event->inputIndex - 1));
    return false;
}

bool LastInputIndexAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &lastInputIndex, "Last input index");
}

// Variable actions

bool SetVariableAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    // This copies the number only; SetStringAction is the one that copies text.
    if (variable != nullptr && data != nullptr)
        variable->setFloat(system, data->getFloat(system));
    return false;
}

bool SetVariableAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->data(system, &data, "Data");
}

bool SetStringAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    if (variable == nullptr || data == nullptr)
        return false;
    char text[1024];
    // text is an array, so sizeof gives its full size and follows any change to it. It would not
    // if text became a pointer.
    data->getString(system, text, sizeof(text));
    variable->setString(system, text);
    return false;
}

bool SetStringAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->data(system, &data, "Data");
}

bool ToggleVariableAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    // The test is exact, so 0.5 becomes 0 first and 1 on the next run.
    if (variable != nullptr)
        variable->setFloat(system, variable->getFloat(system) == 0.0f ? 1.0f : 0.0f);
    return false;
}

bool ToggleVariableAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &variable, "Variable");
}

bool ModifyVariableAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    if (variable == nullptr)
        return false;
    float value = variable->getFloat(system) + modifyValue;
    // The sign of the step picks the side of the limit. With +3 and a limit of 10, 9 becomes 12
    // and is held at 10; with -3 and a limit of 0, 2 becomes -1 and is held at 0. A value already
    // past the limit is pulled back to it, while a step of 0 leaves the value alone.
    if ((modifyValue > 0 && value > limitValue) || (modifyValue < 0 && value < limitValue))
        value = limitValue;
    variable->setFloat(system, value);
    return false;
}

bool ModifyVariableAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->float_(&modifyValue, "Modify value") && stream->float_(&limitValue, "Limit value");
}

bool SetVariableSoftAction::execute(System* system, Rect*, NodeState*, const EventRecord* event)
{
    // Only in an update event is code a frame time. For a press it is a button, which would be
    // taken for seconds below.
    if (event == nullptr || event->type != ETUpdate || variable == nullptr || data == nullptr)
        return false;
    float current = variable->getFloat(system);
    float target = data->getFloat(system);
    float moved;
    if (current < target) {
        // step() gets the distance as a positive number in both directions; the sign is applied
        // here. At speed 100 and a frame of 0.016 the plain step is 1.6, so from 9 towards 10 it
        // reaches 10.6 and is cut to 10.
        moved = current + step(target - current, event->code);
        if (moved > target)
            moved = target;
    } else if (current > target) {
        moved = current - step(current - target, event->code);
        if (moved < target)
            moved = target;
    } else {
        // The cut above lands exactly on the target, so a finished glide ends up here and the
        // variable is no longer written.
        return false;
    }
    variable->setFloat(system, moved);
    return false;
}

bool SetVariableSoftAction::streamFields(System* system, FieldStream* stream)
{
    return SetVariableAction::streamFields(system, stream) && stream->float_(&speed, "Speed");
}

// Not the exact half of pi: the glides keep the shape they have.
float SetVariableSineAction::step(float distance, float dt) const
{
    // The factor falls from 1 at the edge of the braking distance towards 0 at the target. With
    // speed 100 and a braking distance of 50, a distance of 25 gives cos(0.785), about 0.71, so
    // some 71 units a second. At the target itself a tiny positive factor is left, because the
    // constant is just under half of pi. Testing for a positive braking distance also avoids a
    // division by zero; at 0 the speed is constant.
    if (brakingDistance > 0 && distance < brakingDistance)
        return speed * dt * std::cos(1.57075f - (distance / brakingDistance) * 1.57075f);
    return speed * dt;
}

bool SetVariableSineAction::streamFields(System* system, FieldStream* stream)
{
    // With the base classes first, the order is Variable, Data, Speed, Braking distance.
    return SetVariableSoftAction::streamFields(system, stream) && stream->float_(&brakingDistance, "Braking distance");
}

namespace {

const char* const c_sinusWarning =
    "Lumo: Warning: DEPRECATED, SetVariableSinusAction should be replaced with SetVariableSineAction\r\n";

} // namespace

bool SetVariableSinusAction::onCreate(System* system)
{
    // The text is passed as an argument, not as the format, so a percent sign in it would do no
    // harm.
    if (system != nullptr)
        system->log("%s", c_sinusWarning);
    return true;
}

bool SetVariableSinusAction::read(System* system, IStream* stream)
{
    // Logged before the read, so the warning appears even when reading fails. CullActionNode does
    // it the other way round.
    if (system != nullptr)
        system->log("%s", c_sinusWarning);
    return SetVariableSineAction::read(system, stream);
}

bool SetVariableArrayAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    // All three references are needed; without an Index nothing is written, not even to the first
    // element.
    if (variable == nullptr || data == nullptr || index == nullptr)
        return false;
    float value = data->getFloat(system);
    // An Index of 2.9 addresses element 2.
    variable->setFloatAt(system, truncateToInt(index->getFloat(system)), value);
    return false;
}

bool SetVariableArrayAction::streamFields(System* system, FieldStream* stream)
{
    return SetVariableAction::streamFields(system, stream) && stream->data(system, &index, "Index");
}

// Sound actions

bool SoundAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    // volume() is virtual, so VolumedSoundAction needs no execute of its own.
    if (sound != nullptr && system != nullptr)
        system->playSound(sound, volume());
    return false;
}

bool SoundAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->sound(system, &sound, "Sound");
}

bool VolumedSoundAction::streamFields(System* system, FieldStream* stream)
{
    // The range in the label is not enforced here: the value is streamed like any other float.
    return SoundAction::streamFields(system, stream) && stream->float_(&volumeValue, "Volume (0-1)");
}

} // namespace tovi::lumo
