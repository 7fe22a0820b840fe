/*
 * Functions and actions. Menu files hold no game logic; they call it. A
 * Function is a named callable that the game registers under a path
 * ("Join/Lan/StartLanJoin"); menu files reach it by name through the call
 * actions, and System::callFunction calls it by path. The game's functions
 * derive from Function and call a member of one of its components:
 *
 *     class StartLanJoin : public Function { ... bool call(System*) override { return m_join->start(); } };
 *     system.registerObject(new StartLanJoin(...), "Join/Lan");
 *
 * An Action is what event-handling nodes run when an event arrives; its
 * answer tells the caller that the event was consumed (a true answer stops
 * a button press there, and an action list at that action).
 */
#pragma once

#include "TwLumo/Object.h"

namespace tovi::lumo {

class Function : public Object {
    LUMO_CLASS(Function)
public:
    Function() = default;
    explicit Function(const char* name) : m_name(name) {}

    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }
    // Logs the call with the function's name (nothing when unnamed).
    virtual bool call(System* system);

private:
    ObjectName m_name;
};

class Action : public Object {
    LUMO_CLASS(Action)
public:
    // True when the event was consumed.
    virtual bool execute(System* system, Rect* area, NodeState* state, const EventRecord* event);
};

// Consumes the event and does nothing else.
class RemoveEventAction : public Action {
    LUMO_CLASS(RemoveEventAction)
public:
    bool execute(System*, Rect*, NodeState*, const EventRecord*) override { return true; }
};

} // namespace tovi::lumo
