/*
 * The named interpreter entries the AI console keeps (aiSettings.
 * addInterpreterEntry names them): the soldier's entries and the
 * information wrapper's are their own; until the other vehicle kinds' entries
 * exist, each of their names is a stand-in entry of its statement type that
 * hands the statement to its own execute: an input-driving action then fails
 * and finishes as it would without an entry, a self-executing one runs.
 *
 * Linking this folder installs the interpreter and entry factories.
 */
#pragma once

#include <string>

#include "AI/IPlanInterpreter.h"

namespace tovi::tw {

class BAPStandInEntry final : public BAPEntry {
public:
    explicit BAPStandInEntry(ai::BAPStatementType type) : m_type(type) {}
    ai::BAPStatementType getStatementId() const override { return m_type; }
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

private:
    ai::BAPStatementType m_type;
};

namespace AI {

// The AI console's entries, in table order.
InterpreterEntryTable makeInterpreterEntries();

} // namespace AI

} // namespace tovi::tw
