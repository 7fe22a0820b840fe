/*
 * A bot's plan debugger: the interpreter enters each statement before it
 * runs and leaves it when it ends; a statement with a break point for the
 * place (before or after) has its debug text written to the log at the
 * smallest of the given level, the break point's and the debugger's own.
 *
 *     debugger.setBreakPoint(3, plan, BotScriptDebugger::Before, -1);
 *     debugger.debug(debugger.getLevel(), plan, BotScriptDebugger::Before, bot);
 *
 * Detail 0 writes nothing, 1 a Debug line, 2 an Error, 3 an Assert. The
 * debugger does not own the statements it names.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "AI/IPlanInterpreter.h"

namespace tovi::tw {

class BAPDebugger final : public BotScriptDebugger {
public:
    void debug(int32_t level, const BAPStatement* statement, int32_t place, int32_t bot) override;
    void reset() override;
    int32_t getImplementation() const override { return BotScriptDebugger::BAPDebugger; }
    void enter(const BAPStatement* statement) override;
    bool leave(const BAPStatement* statement) override;
    int32_t getLevel() const override { return m_level; }
    void setLevel(int32_t level) { m_level = level; }
    // An existing break point of the statement at that place stays; bot -1 means every bot.
    void setBreakPoint(int32_t level, const BAPStatement* statement, int32_t place, int32_t bot);
    size_t getStackSize() const { return m_stack.size(); }

private:
    struct BreakPoint {
        int32_t level;
        int32_t bot;
    };
    std::map<const BAPStatement*, BreakPoint> m_breakPoints[2];
    std::vector<const BAPStatement*> m_stack;
    int32_t m_level = 3;
};

} // namespace tovi::tw
