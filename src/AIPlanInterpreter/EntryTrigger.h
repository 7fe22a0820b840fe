/*
 * The entries that serve every vehicle kind alike: a trigger presses an
 * input channel for one step, a continuous trigger holds it while its
 * conditions say so, and sense waits for its condition and then drops the
 * bot's scout weight. The pressed flags live in the statements.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"

namespace tovi::tw {

class EntryTrigger final : public BAPEntryBase {
public:
    EntryTrigger() : BAPEntryBase(ai::BAPSTTrigger) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

class EntryTriggerContinously final : public BAPEntryBase {
public:
    EntryTriggerContinously() : BAPEntryBase(ai::BAPSTTriggerContinously) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

class EntrySense final : public BAPEntryBase {
public:
    EntrySense() : BAPEntryBase(ai::BAPSTSense) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

} // namespace tovi::tw
