/*
 * Decides when a node in a chain runs its action, and lets actions and functions call each other.
 * Events enter through handleEvent, where subclasses put their filter, and those that pass go on
 * to ActionNode::run. ActionNode::update feeds a per-frame record through the same virtual
 * handleEvent, so the filters apply to it too, while the timer nodes call run directly when their
 * time is up. Because actions can call functions whose body is again an action, the places that
 * hand over control first open a ChainWalk and give up when it is too deep.
 */
#include "TwLumo/ActionNode.h"

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

// The second argument is the direct base from the header, so CullEventTimeoutActionNode names
// CullEventActionNode here and not ActionNode.
LUMO_DEFINE_CLASS(ActionNode, Node, "tovi::lumo::ActionNode")
LUMO_DEFINE_CLASS(IfElseEventActionNode, ActionNode, "tovi::lumo::IfElseEventActionNode")
LUMO_DEFINE_CLASS(TimeoutActionNode, ActionNode, "tovi::lumo::TimeoutActionNode")
LUMO_DEFINE_CLASS(CullActionNode, ActionNode, "tovi::lumo::CullActionNode")
LUMO_DEFINE_CLASS(CullEventActionNode, ActionNode, "tovi::lumo::CullEventActionNode")
LUMO_DEFINE_CLASS(CullVariableActionNode, ActionNode, "tovi::lumo::CullVariableActionNode")
LUMO_DEFINE_CLASS(CullVariableAndEventActionNode, ActionNode, "tovi::lumo::CullVariableAndEventActionNode")
LUMO_DEFINE_CLASS(CullEventTimeoutActionNode, CullEventActionNode, "tovi::lumo::CullEventTimeoutActionNode")
LUMO_DEFINE_CLASS(CallFunctionAction, Action, "tovi::lumo::CallFunctionAction")
LUMO_DEFINE_CLASS(CallFunctionVariableAction, CallFunctionAction, "tovi::lumo::CallFunctionVariableAction")
LUMO_DEFINE_CLASS(ActionFunction, Function, "tovi::lumo::ActionFunction")

EventRecord emptyEvent() { return EventRecord(); }

EventRecord selectPressEvent()
{
    // The fields not set below keep the defaults of EventRecord. Here code carries a button, but
    // in an update record it carries the frame time, so it has to be read together with type.
    EventRecord press;
    press.type = ETButtonPress;
    press.code = BTSelect;
    press.repeat = 1;
    return press;
}

namespace {

// A null variable is not zero, so a node without one is not held back. The comparison is exact:
// 0.001 counts as set.
bool isZero(System* system, Data* variable) { return variable != nullptr && variable->getFloat(system) == 0.0f; }

// Adds a frame to a timer; true (the timer restarted at 0) when it ran out.
bool timerRunsOut(float* elapsed, float timeout, float dt)
{
    *elapsed += dt;
    // With a timeout of 30 and 29.99 elapsed, a frame of 0.02 gives 30.01: the timer fires and
    // restarts at 0, not at 0.01. A frame longer than several periods still fires once.
    if (!(*elapsed >= timeout))
        return false;
    *elapsed = 0.0f;
    return true;
}

} // namespace

// ActionNode

bool ActionNode::run(System* system, Rect* rect, NodeState* state, const EventRecord* event)
{
    if (action == nullptr)
        return false;
    // An action may reach this node again (a function calling back).
    ChainWalk walk(system);
    // The depth is tested before the action runs, so a cycle ends with false instead of recursing
    // without end.
    return !walk.tooDeep() && action->execute(system, rect, state, event);
}

bool ActionNode::handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event)
{
    // No filter here: the update record from update() runs the action as well.
    return run(system, rect, state, event);
}

bool ActionNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    // The base update comes first, then the tick goes through the virtual handleEvent. Its answer
    // is dropped, since a frame update has nobody to consume it for.
    Node::update(system, state, rect, dt);
    EventRecord tick;
    tick.type = ETUpdate;
    // SetVariableSoftAction reads the frame time from this field; its glides depend on it.
    tick.code = dt;
    handleEvent(system, rect, state, &tick);
    return true;
}

bool ActionNode::streamFields(System* system, FieldStream* stream)
{
    // The base fields come first and the chain stops at the first field that fails. The other
    // streamFields below follow the same pattern, so their order is that of the class hierarchy.
    return Node::streamFields(system, stream) && stream->action(system, &action, "Action");
}

bool IfElseEventActionNode::handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* record)
{
    if (!eventMatches(system, event, record))
        return false;
    // Without a Variable a matching event takes the Action, so the Else Action can be reached only
    // when a Variable is set.
    if (variable == nullptr)
        return run(system, rect, state, record);
    if (variable->getFloat(system) != 0.0f)
        return run(system, rect, state, record);
    if (elseAction == nullptr)
        return false;
    // run() knows only the main action, so this branch needs its own depth check.
    ChainWalk walk(system);
    return !walk.tooDeep() && elseAction->execute(system, rect, state, record);
}

bool IfElseEventActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->action(system, &elseAction, "Else Action") && stream->event(system, &event, "Event");
}

bool TimeoutActionNode::handleEvent(System*, Rect*, NodeState*, const EventRecord*) { return false; }

bool TimeoutActionNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    // The timer calls run() itself and sends no update record, which is why handleEvent can refuse
    // everything.
    if (timerRunsOut(&elapsed, timeoutTime, dt)) {
        EventRecord none = emptyEvent();
        run(system, rect, state, &none);
    }
    return true;
}

bool TimeoutActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) && stream->float_(&timeoutTime, "Timeout time");
}

bool CullActionNode::handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* event)
{
    // Only the low byte of the type counts, so 0x101 matches an eventType of 1, and a code of 1.9
    // matches an eventData of 1. The update record is tested the same way, with the frame time as
    // its code.
    if (static_cast<uint8_t>(event->type & 0xff) != eventType || truncateToInt(event->code) != eventData)
        return false;
    return run(system, rect, state, event);
}

bool CullActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) &&
           stream->ubyte(&eventType, "Event type (OBS; DO NOT USE!, OLD CLASS)") &&
           stream->int_(&eventData, "Event data(OBS; DO NOT USE!, OLD CLASS)");
}

bool CullActionNode::read(System* system, IStream* stream)
{
    // The base read comes first, so a failed read returns without the warning.
    if (!ActionNode::read(system, stream))
        return false;
    if (system != nullptr)
        system->log("Lumo: DEPRECATED: CullActionNode\r\n");
    return true;
}

bool CullEventActionNode::handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* record)
{
    // The action is tested first, so a node without one spends no time on matching.
    return action != nullptr && eventMatches(system, event, record) && run(system, rect, state, record);
}

bool CullEventActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) && stream->event(system, &event, "Event");
}

bool CullVariableActionNode::handleEvent(System* system, Rect* rect, NodeState* state, const EventRecord* record)
{
    // The event itself is not tested: while the Variable is not 0, the action runs on every event,
    // the per-frame update included.
    return action != nullptr && !isZero(system, variable) && run(system, rect, state, record);
}

bool CullVariableActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) && stream->data(system, &variable, "Variable");
}

bool CullVariableAndEventActionNode::handleEvent(System* system, Rect* rect, NodeState* state,
                                                 const EventRecord* record)
{
    // Both conditions must hold; a Variable at 0 ends the test before the event is matched.
    return action != nullptr && !isZero(system, variable) && eventMatches(system, event, record) &&
           run(system, rect, state, record);
}

bool CullVariableAndEventActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->event(system, &event, "Event");
}

bool CullEventTimeoutActionNode::handleEvent(System* system, Rect*, NodeState*, const EventRecord* record)
{
    // A match only restarts the timer. The action is left to update(), and false lets the event go
    // on to others.
    if (eventMatches(system, event, record))
        elapsed = 0.0f;
    return false;
}

bool CullEventTimeoutActionNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    // This sends the update record through handleEvent before the frame is added. An Event that
    // matches updates therefore resets the timer each frame, and elapsed then never exceeds one
    // frame's dt.
    ActionNode::update(system, state, rect, dt);
    if (timerRunsOut(&elapsed, timeoutTime, dt)) {
        EventRecord none = emptyEvent();
        run(system, rect, state, &none);
    }
    return true;
}

bool CullEventTimeoutActionNode::streamFields(System* system, FieldStream* stream)
{
    return CullEventActionNode::streamFields(system, stream) && stream->float_(&timeoutTime, "Timeout time");
}

// Calls

bool CallFunctionAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    // The function may be an ActionFunction whose action leads back here.
    ChainWalk walk(system);
    if (function != nullptr && !walk.tooDeep())
        function->call(system);
    return false;
}

bool CallFunctionAction::streamFields(System* system, FieldStream* stream)
{
    return Action::streamFields(system, stream) && stream->function(system, &function, "Function");
}

bool CallFunctionVariableAction::execute(System* system, Rect*, NodeState*, const EventRecord*)
{
    ChainWalk walk(system);
    // Leaving here keeps the old value in Result data; 0 is stored only when the function really
    // answered false.
    if (function == nullptr || walk.tooDeep())
        return false;
    bool answer = function->call(system);
    if (resultData != nullptr)
        resultData->setFloat(system, answer ? 1.0f : 0.0f);
    return false;
}

bool CallFunctionVariableAction::streamFields(System* system, FieldStream* stream)
{
    return CallFunctionAction::streamFields(system, stream) && stream->data(system, &resultData, "Result data");
}

bool ActionFunction::call(System* system)
{
    // True even though nothing ran, so a CallFunctionVariableAction calling this stores 1 in any
    // case.
    if (action == nullptr || system == nullptr)
        return true;
    ChainWalk walk(system);
    if (walk.tooDeep())
        return true;
    EventRecord press = selectPressEvent();
    // A call brings no area, state or event of its own, so the System's area and root state and a
    // made-up press stand in. The action's answer is ignored.
    action->execute(system, system->getAreaRect(), system->getRootState(), &press);
    return true;
}

bool ActionFunction::streamFields(System* system, FieldStream* stream)
{
    return Function::streamFields(system, stream) && stream->action(system, &action, "Action");
}

} // namespace tovi::lumo
