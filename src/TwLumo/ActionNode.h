/*
 * Action nodes: the glue between node chains and behaviour. An action node
 * sits in a chain, draws nothing and runs its "Action" when events reach it
 * (every event for a plain ActionNode, the update event it sends itself
 * each frame included), when a condition holds, or when a timer runs out.
 * The call actions run a named Function of the game from a menu file, and
 * an ActionFunction is a Function whose body is an Action written in a
 * menu file, run as if Select had been pressed on it.
 *
 * References are plain: what they point to belongs to the System or to the
 * object that owns it. Missing references make the node or action do
 * nothing (a missing Variable is no condition).
 */
#pragma once

#include "TwLumo/Function.h"
#include "TwLumo/Node.h"

namespace tovi::lumo {

class ActionNode : public Node {
    LUMO_CLASS(ActionNode)
public:
    // Replaces the dispatch by type: every event runs the action.
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    // Sends the node the update event {Update, 0, dt, 0, 0}.
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Action* action = nullptr;

protected:
    // The action's answer; false without one.
    bool run(System* system, Rect* rect, NodeState* state, const EventRecord* event);
};

// On a matching Event: the Action, or the Else Action while Variable reads 0.
class IfElseEventActionNode : public ActionNode {
    LUMO_CLASS(IfElseEventActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
    Action* elseAction = nullptr;
    Event* event = nullptr;
};

// Runs the action every "Timeout time" seconds of updates; ignores events.
class TimeoutActionNode : public ActionNode {
    LUMO_CLASS(TimeoutActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    float timeoutTime = 30.0f;
    float elapsed = 0.0f;
};

// An old class: the low byte of the event type and the truncated code.
class CullActionNode : public ActionNode {
    LUMO_CLASS(CullActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;
    // Logs its deprecation once the fields are read.
    bool read(System* system, IStream* stream) override;

    uint8_t eventType = 1;
    int eventData = 1;
};

class CullEventActionNode : public ActionNode {
    LUMO_CLASS(CullEventActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Event* event = nullptr;
};

class CullVariableActionNode : public ActionNode {
    LUMO_CLASS(CullVariableActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
};

class CullVariableAndEventActionNode : public ActionNode {
    LUMO_CLASS(CullVariableAndEventActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* variable = nullptr;
    Event* event = nullptr;
};

// Runs its action after "Timeout time" seconds in which no event matched
// its Event (a match restarts the timer), and again every such period.
class CullEventTimeoutActionNode : public CullEventActionNode {
    LUMO_CLASS(CullEventTimeoutActionNode)
public:
    bool handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool streamFields(System* system, FieldStream* stream) override;

    float timeoutTime = 30.0f;
    float elapsed = 0.0f;
};

// Calls its Function; never consumes the event.
class CallFunctionAction : public Action {
    LUMO_CLASS(CallFunctionAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Function* function = nullptr;
};

// Calls its Function and stores 1 or 0 (its answer) in "Result data".
class CallFunctionVariableAction : public CallFunctionAction {
    LUMO_CLASS(CallFunctionVariableAction)
public:
    bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* resultData = nullptr;
};

// A Function whose body is an Action: run over the System's area and root
// state with a press of Select; always answers true.
class ActionFunction : public Function {
    LUMO_CLASS(ActionFunction)
public:
    bool call(System* system) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Action* action = nullptr;
};

// The record a timer fires with, and the one run as a press of Select.
EventRecord emptyEvent();
EventRecord selectPressEvent();

} // namespace tovi::lumo
