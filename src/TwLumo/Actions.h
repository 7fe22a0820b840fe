/*
 * The compound actions (a list that stops at the first action that consumes
 * the event, and a pair that always runs both), the actions that feed input
 * state into menus (move the pointer to a focus point, remember the last
 * input index), the variable actions that write into Data objects, and the
 * sound actions.
 *
 * Every action of this header but the two compound ones answers false, so
 * an action list goes on after it. Missing references make an action do
 * nothing.
 */
#pragma once

#include "TwLumo/Function.h"
#include "TwLumo/ObjectList.h"

namespace tovi::lumo {

class ActionListAction : public Action {
    LUMO_CLASS(ActionListAction)
public:
    ActionListAction();

    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    ObjectList list;
};

// "Action 1", then "Action 2"; true when either consumed the event.
class SplitAction : public Action {
    LUMO_CLASS(SplitAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Action* action1 = nullptr;
    Action* action2 = nullptr;
};

// Moves the pointer to ("x", "y"); a coordinate without data stays.
class SetFocusAction : public Action {
    LUMO_CLASS(SetFocusAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* x = nullptr;
    Data* y = nullptr;
};

// Writes the event's input index - 1 (when it has one) into its data.
class LastInputIndexAction : public Action {
    LUMO_CLASS(LastInputIndexAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* lastInputIndex = nullptr;
};

// "Variable" takes the value of "Data".
class SetVariableAction : public Action {
    LUMO_CLASS(SetVariableAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
    Data* data = nullptr;
};

// "Variable" takes the text of "Data" (at most 1,023 characters).
class SetStringAction : public Action {
    LUMO_CLASS(SetStringAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
    Data* data = nullptr;
};

// 0 becomes 1, anything else 0.
class ToggleVariableAction : public Action {
    LUMO_CLASS(ToggleVariableAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
};

// Adds "Modify value", held at "Limit value" (an upper bound for
// increments, a lower one for decrements).
class ModifyVariableAction : public Action {
    LUMO_CLASS(ModifyVariableAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
    float modifyValue = 0.0f;
    float limitValue = 0.0f;
};

// On each update event, moves "Variable" towards "Data" at "Speed" units a
// second without overshooting.
class SetVariableSoftAction : public SetVariableAction {
    LUMO_CLASS(SetVariableSoftAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    float speed = 100.0f;

protected:
    // The step for a distance to go in a frame of dt.
    virtual float step(float /*distance*/, float dt) const { return dt * speed; }
};

// Slows down like a sine inside "Braking distance" of the target.
class SetVariableSineAction : public SetVariableSoftAction {
    LUMO_CLASS(SetVariableSineAction)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float brakingDistance = 0.0f;

protected:
    float step(float distance, float dt) const override;
};

// The old name of SetVariableSineAction: says so when created and read.
class SetVariableSinusAction : public SetVariableSineAction {
    LUMO_CLASS(SetVariableSinusAction)
public:
    bool onCreate(System* system) override;
    bool read(System* system, IStream* stream) override;
};

// Writes "Data" into element "Index" (truncated) of "Variable".
class SetVariableArrayAction : public SetVariableAction {
    LUMO_CLASS(SetVariableArrayAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* index = nullptr;
};

// Plays "Sound" through the System at volume 1. The Systems of this game
// resolve no sound names, so these stay silent.
class SoundAction : public Action {
    LUMO_CLASS(SoundAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Sound* sound = nullptr;

protected:
    virtual float volume() const { return 1.0f; }
};

// At "Volume (0-1)", passed on as it stands.
class VolumedSoundAction : public SoundAction {
    LUMO_CLASS(VolumedSoundAction)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    float volumeValue = 1.0f;

protected:
    float volume() const override { return volumeValue; }
};

} // namespace tovi::lumo
