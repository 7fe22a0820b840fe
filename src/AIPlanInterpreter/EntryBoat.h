/*
 * The entries that steer boats at full detail: to a position or after an
 * object through the boat controls, and releasing controls. A boat brakes
 * to a stop on arrival: a move finishes once it has stopped on its last
 * leg. The boat keeps its last heading and speed in the move statement.
 * Following a line is a plain function of the boat controls
 * (boatLineSteering): no plan statement describes a line for a boat.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"

namespace tovi::tw {

// With followObject it chases the statement's target: a target gone ends
// the chase with success, and it never finishes by itself.
class EntryBoatMoveTo : public BAPEntryBase {
public:
    EntryBoatMoveTo() : EntryBoatMoveTo(ai::BAPSTMoveTo, false, "AIPlanInterpreter\\EntryBoatMoveTo") {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

protected:
    EntryBoatMoveTo(ai::BAPStatementType type, bool followObject, const char* source)
        : BAPEntryBase(type), m_followObject(followObject), m_source(source)
    {
    }

private:
    bool m_followObject;
    const char* m_source;
};

class EntryBoatMoveToObject final : public EntryBoatMoveTo {
public:
    EntryBoatMoveToObject() : EntryBoatMoveTo(ai::BAPSTMoveToObject, true, "AIPlanInterpreter\\EntryBoatMoveToObject")
    {
    }
};

// A movement reset brakes: it finishes once the boat has stopped.
class EntryBoatResetControls final : public BAPEntryBase {
public:
    EntryBoatResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

} // namespace tovi::tw
