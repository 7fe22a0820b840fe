/*
 * The entries that steer boats at full detail: to a position or after an
 * object through the boat controls, onto a line with its own heading and
 * speed control, and releasing controls. A boat brakes to a stop on
 * arrival: a move finishes once it has stopped on its last leg. The boat
 * keeps its last heading and speed in the move statement.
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

// Onto the line of a direction statement (through its point along its
// direction): a hard turn until it tracks the line, then steering by its
// error, slower in turns and in narrow water.
class EntryBoatMoveToDirection final : public BAPEntryBase {
public:
    EntryBoatMoveToDirection() : BAPEntryBase(ai::BAPSTMoveToDirection) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// A movement reset brakes: it finishes once the boat has stopped.
class EntryBoatResetControls final : public BAPEntryBase {
public:
    EntryBoatResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

} // namespace tovi::tw
